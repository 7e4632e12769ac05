// Unpacking the update package: results, the checks that stop a damaged
// package before anything is replaced, and the entry names.
#include "updater/tests/package_builder.h"
#include "updater/update_package.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace tovix::updater;
using namespace tovix::updater::testing;

namespace {

// Every file below dir with its content (links not followed).
std::map<QString, QByteArray> tree(const QString &dir)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out[QDir(dir).relativeFilePath(f)] = readFile(f);
    }
    return out;
}

QStringList folders(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

TEST(UpdatePackage, ResultsAndDamage)
{
    const QByteArray two = package({{QStringLiteral("sub\\dir\\a.txt"), "new a"}, {QStringLiteral("empty.txt"), {}}});
    const QByteArray good = deflated("new a");
    QByteArray flipped = good;
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x20);
    const QByteArray oneEntry = package({{QStringLiteral("a.txt"), "new a"}});

    struct Case {
        const char *what;
        std::optional<QByteArray> bytes;  // none: no file
        int result;
        bool damaged;
        std::map<QString, QByteArray> written;  // besides the package and a.txt ("old")
        QByteArray a = "old";
    };
    const Case cases[] = {
        {"missing file", std::nullopt, 0, false, {}},
        {"empty file", QByteArray(), 0, true, {}},
        {"4 bytes", QByteArray("\x03kpw", 4), 0, true, {}},
        {"wrong magic", packageHeader(0, "\x03kpx"), -1, true, {}},
        {"wrong version", packageHeader(0, QByteArray("\x03kpw", 4), 2), -2, true, {}},
        {"both wrong", packageHeader(0, "\x03xyz", 2), -2, true, {}},
        {"empty table", packageHeader(0), 0, false, {}},
        {"two entries", two, 2, false, {{"sub/dir/a.txt", "new a"}, {"empty.txt", ""}}},
        {"trailing line break", package({{QStringLiteral("b.txt"), "b"}}, true), 1, false, {{"b.txt", "b"}}},
        {"size not a number", rawPackage(QStringLiteral("a.txt|x\r\nb.txt|"), {}), 2, false, {{"b.txt", ""}}, ""},
        {"named twice", package({{QStringLiteral("a.txt"), "first"}, {QStringLiteral("a.txt"), "second"}}), 2, false,
         {}, "second"},
        {"a replaced file", oneEntry, 1, false, {}, "new a"},
        {"ends inside the header", packageHeader(4).left(7), 0, true, {}},
        {"truncated table", oneEntry.left(12), 0, true, {}},
        {"truncated entry", oneEntry.left(oneEntry.size() - 2), 1, true, {}},
        {"damaged zlib stream", rawPackage(QStringLiteral("c.txt|%1\r\na.txt|%1").arg(good.size()), good + flipped), 2,
         true, {}},
        {"cut zlib stream", rawPackage(QStringLiteral("a.txt|%1").arg(good.size() - 4), good.left(good.size() - 4)), 1,
         true, {}},
        {"line without |", rawPackage(QStringLiteral("c.txt|%1\r\na.txt").arg(good.size()), good), 2, true, {}},
        {"negative length", rawPackage(QStringLiteral("c.txt|%1\r\na.txt|-1").arg(good.size()), good), 2, true, {}},
        {"negative table length", packageHeader(-1) + "xxxx", 0, true, {}},
        {"a name leaving the folder", package({{QStringLiteral("c.txt"), "c"}, {QStringLiteral("..\\a.txt"), "x"}}), 2,
         true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("update"));
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("a.txt")), "old"));
        if (c.bytes) {
            ASSERT_TRUE(writeFile(file, *c.bytes));
        }
        const std::map<QString, QByteArray> before = tree(dir.path());

        const UnpackResult r = UnpackUpdatePackage(dir.path(), file);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.damaged, c.damaged) << r.reason.toStdString();
        if (c.damaged) {
            EXPECT_FALSE(r.reason.isEmpty());
            EXPECT_EQ(tree(dir.path()), before);  // nothing replaced, no temporary file left
            EXPECT_TRUE(folders(dir.path()).isEmpty());
            continue;
        }
        std::map<QString, QByteArray> expected = c.written;
        expected["a.txt"] = c.a;
        if (c.bytes)
            expected["update"] = *c.bytes;  // the package stays
        EXPECT_EQ(tree(dir.path()), expected);
    }
}

TEST(UpdatePackage, ReplacedProgramKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("tovix-cashier"));
    ASSERT_TRUE(writeFile(program, "old"));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup));
    const QFile::Permissions before = QFile::permissions(program);
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("update")),
                          package({{QStringLiteral("tovix-cashier"), "new"}, {QStringLiteral("new.txt"), "n"}})));
    ASSERT_EQ(UnpackUpdatePackage(dir.path(), dir.filePath(QStringLiteral("update"))).result, 2);
    EXPECT_EQ(readFile(program), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(program), before);
    EXPECT_FALSE(QFile::permissions(dir.filePath(QStringLiteral("new.txt"))) & QFile::ExeOwner);
}

TEST(UpdatePackage, EntryNames)
{
    QTemporaryDir dir, outside;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/inner")));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(QStringLiteral("out"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a/inner")), dir.filePath(QStringLiteral("in"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("dangling"))));
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const struct {
        const char *name;
        QString target;  // empty: refused
    } cases[] = {
        {"..\\x", {}},
        {"a\\..\\..\\x", {}},
        {"/etc/x", {}},
        {"\\x", {}},
        {"C:\\x", {}},
        {"", {}},
        {"a\\.\\b", {}},
        {"a\\\\b", {}},
        {"a\\", {}},
        {"out\\x", {}},
        {"out\\deeper\\x", {}},
        {"dangling\\x", {}},
        {"a\\b.txt", root + "/a/b.txt"},
        {"in\\x", root + "/in/x"},
        {"out", root + "/out"},  // the link itself is replaced, not followed
        {"新\\文件.txt", root + "/新/文件.txt"},
    };
    for (const auto &c : cases) {
        QString why;
        const QString target = entryTarget(dir.path(), QString::fromUtf8(c.name), &why);
        EXPECT_EQ(target, c.target) << c.name;
        EXPECT_EQ(why.isEmpty(), !c.target.isEmpty()) << c.name;
    }
}

TEST(UpdatePackage, TextBeforeAndAfterAndInflateWithoutStream)
{
    EXPECT_EQ(TextBefore(QStringLiteral("a\\b|12|3"), QStringLiteral("|")), QStringLiteral("a\\b"));
    EXPECT_EQ(TextAfter(QStringLiteral("a\\b|12|3"), QStringLiteral("|")), QStringLiteral("12|3"));
    EXPECT_EQ(TextBefore(QStringLiteral("abc"), QStringLiteral("|")), QString());
    EXPECT_EQ(TextAfter(QStringLiteral("abc"), QStringLiteral("|")), QString());
    EXPECT_EQ(TextAfter(QStringLiteral("abc|"), QStringLiteral("|")), QString());

    QTemporaryDir dir;
    EXPECT_EQ(InflateStreamToFile(dir.filePath(QStringLiteral("x")), nullptr, 10), -1);
    QBuffer stream;
    stream.setData(deflated(QByteArray(5000, 'q')));
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_EQ(InflateStreamToFile(dir.filePath(QStringLiteral("d/x")), &stream, stream.size()), 5000);
    stream.seek(0);
    QString why;
    EXPECT_EQ(InflateStreamToFile(dir.filePath(QStringLiteral("big")), &stream, stream.size(), &why, 4999), -1);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("big"))));
}

// A target that is a folder cannot be replaced: found before the first
// rename, so none of the package's files is put in place.
TEST(UpdatePackage, AFolderAsTargetReplacesNothing)
{
    struct Case {
        const char *what;
        QStringList folders;  // there before
        QList<PackageEntry> entries;
    };
    const QList<PackageEntry> three = {{QStringLiteral("a.txt"), "new a"},
                                       {QStringLiteral("sub\\b.txt"), "new b"},
                                       {QStringLiteral("d"), "a file"}};
    const Case cases[] = {
        {"an empty folder, last", {QStringLiteral("d")}, three},
        {"a folder with a file, last", {QStringLiteral("d/inner")}, three},
        {"a folder, first", {QStringLiteral("d")}, {three[2], three[0], three[1]}},
        {"a folder the package makes", {},
         {{QStringLiteral("a.txt"), "new a"}, {QStringLiteral("x"), "x"}, {QStringLiteral("x\\y.txt"), "y"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("a.txt")), "old"));
        for (const QString &f : c.folders) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(f));
        }
        if (c.folders.contains(QStringLiteral("d/inner"))) {
            ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("d/kept.txt")), "kept"));
        }
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("update")), package(c.entries)));
        const std::map<QString, QByteArray> before = tree(dir.path());
        const QStringList foldersBefore = folders(dir.path());

        const UnpackResult r = UnpackUpdatePackage(dir.path(), dir.filePath(QStringLiteral("update")));
        EXPECT_TRUE(r.damaged);
        EXPECT_TRUE(r.reason.contains(QStringLiteral("是文件夹"))) << r.reason.toStdString();
        EXPECT_EQ(tree(dir.path()), before);
        EXPECT_EQ(folders(dir.path()), foldersBefore);
    }
}

// A rename that fails at any point puts every target back as it was.
TEST(UpdatePackage, ReplaceFilesPutsEverythingBack)
{
    // The renames: a.txt kept, a.txt placed; b.txt placed; a.txt again kept
    // and placed; sub/c.txt kept and placed.
    constexpr int kRenames = 7;
    for (int failing = -1; failing < kRenames; ++failing) {
        SCOPED_TRACE(failing);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("a.txt")), "old a"));
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("sub/c.txt")), "old c"));
        const std::map<QString, QByteArray> before = tree(dir.path());
        std::vector<StagedFile> files;
        const struct {
            const char *target, *content;
        } staged[] = {{"a.txt", "new a"}, {"b.txt", "new b"}, {"a.txt", "second a"}, {"sub/c.txt", "new c"}};
        for (const auto &s : staged) {
            const QString temp = dir.filePath(QStringLiteral(".staged%1.part").arg(files.size()));
            ASSERT_TRUE(writeFile(temp, s.content));
            files.push_back({.temp = temp, .target = dir.filePath(QString::fromLatin1(s.target))});
        }
        int calls = 0;
        auto rename = [&](const char *from, const char *to) {
            if (calls++ == failing) {
                errno = EACCES;
                return -1;
            }
            return std::rename(from, to);
        };

        QString why;
        const bool ok = ReplaceFiles(files, &why, rename);
        EXPECT_EQ(ok, failing < 0);
        std::map<QString, QByteArray> after = tree(dir.path());
        std::erase_if(after, [](const auto &f) { return f.first.startsWith(QStringLiteral(".staged")); });
        if (ok) {
            EXPECT_EQ(calls, kRenames);
            EXPECT_EQ(after, (std::map<QString, QByteArray>{
                                 {"a.txt", "second a"}, {"b.txt", "new b"}, {"sub/c.txt", "new c"}}));
        } else {
            EXPECT_FALSE(why.isEmpty());
            EXPECT_FALSE(why.contains(QStringLiteral("未能恢复"))) << why.toStdString();
            EXPECT_EQ(after, before);  // nothing kept aside is left either
        }
    }
}

// The script beside the README makes a package the updater unpacks into
// the folder it was made from.
TEST(UpdatePackage, MadeByTheScript)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    QTemporaryDir source, target;
    const std::map<QString, QByteArray> files = {
        {"a.txt", "new a"}, {"empty", ""}, {"U.sql", "SELECT 1\r\nGO\r\n"}, {"lib/sub/b.so", QByteArray(70000, 'b')},
        {"新/文件.txt", "中文"},
    };
    for (const auto &[name, content] : files) {
        ASSERT_TRUE(QDir(source.path()).mkpath(QFileInfo(name).path()));
        ASSERT_TRUE(writeFile(source.filePath(name), content));
    }
    QProcess p;
    p.start(python, {QStringLiteral(TOVIX_MAKE_PACKAGE_SCRIPT), source.path(), target.filePath(QStringLiteral("update"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();

    const UnpackResult r = UnpackUpdatePackage(target.path(), target.filePath(QStringLiteral("update")));
    EXPECT_FALSE(r.damaged) << r.reason.toStdString();
    EXPECT_EQ(r.result, int(files.size()));
    std::map<QString, QByteArray> unpacked = tree(target.path());
    unpacked.erase(QStringLiteral("update"));
    EXPECT_EQ(unpacked, files);
}
