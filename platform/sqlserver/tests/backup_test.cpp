// BACKUP DATABASE: where it may write, who may run it, and that bill saves go
// on while it copies.
#include "platform/sqlserver/backup_file.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/engine_testing.h"
#include "platform/sqltext/sql_literal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace tovix::sql;
using tovix::sqltext::QuotedStr;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A database with bills and sys_co.BACKPATH, large enough for a copy of
// several steps; "other" is a folder outside the database's.
class BackupFixture {
public:
    explicit BackupFixture(std::optional<QStringList> folders = std::nullopt)
    {
        path = dir.filePath(QStringLiteral("pos.db"));
        OpenOptions o;
        o.create = true;
        o.backupFolders = std::move(folders);
        db = Database::open(path, o);
        db->loadSchemaText(QStringLiteral("CREATE TABLE sys_co (BACKPATH varchar(200) NULL)\nGO\n"
                                          "CREATE TABLE D712 (NOID varchar(20) NOT NULL PRIMARY KEY, S1 money NULL)\nGO\n"
                                          "INSERT INTO sys_co (BACKPATH) VALUES ('')\nGO\n"
                                          "INSERT INTO D712 (NOID, S1) VALUES ('B1', 1)"));
        sqlite3 *raw = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &raw);
        sqlite3_exec(raw,
                     "CREATE TABLE filler (b BLOB); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                     "WHERE i < 3000) INSERT INTO filler SELECT randomblob(4000) FROM c",
                     nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        session = db->newSession();
    }
    CallResult backup(const QString &target, const CallOptions &o = {})
    {
        return session->run(QStringLiteral("BACKUP DATABASE pos TO DISK = ") + QuotedStr(target), o);
    }
    // The bills a backup holds.
    static long long bills(const QString &file)
    {
        auto copy = Database::open(file);
        const CallResult r = copy->newSession()->run(QStringLiteral("SELECT COUNT(*) FROM D712"));
        return r.ok && r.rows ? r.rows->rows.at(0).at(0).toLongLong() : -1;
    }

    QTemporaryDir dir, other;
    QString path;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;
};

struct TargetCase {
    const char *name;
    // makes what the case needs; returns the target as the statement gives it
    std::function<QString(BackupFixture &)> prepare;
    const char *error; // nullptr: the backup is written
};

const TargetCase kTargets[] = {
    {"new file beside the database", [](BackupFixture &f) { return f.dir.filePath("b.bak"); }, nullptr},
    {"relative name lands beside the database", [](BackupFixture &) { return QStringLiteral("rel.bak"); }, nullptr},
    {"folder named by sys_co.BACKPATH",
     [](BackupFixture &f) {
         EXPECT_TRUE(f.session->run("UPDATE sys_co SET BACKPATH = " + QuotedStr(f.other.path() + "/")).ok);
         return f.other.filePath("b.bak");
     },
     nullptr},
    {"first of two folders named by sys_co.BACKPATH",
     [](BackupFixture &f) {
         EXPECT_TRUE(f.session->run("UPDATE sys_co SET BACKPATH = " + QuotedStr(f.other.path() + "/;" + f.dir.path() + "/")).ok);
         return f.other.filePath("b.bak");
     },
     nullptr},
    {"second of two folders named by sys_co.BACKPATH",
     [](BackupFixture &f) {
         EXPECT_TRUE(f.session->run("UPDATE sys_co SET BACKPATH = " + QuotedStr("bak/; " + f.other.path() + "/ ")).ok);
         return f.other.filePath("b.bak");
     },
     nullptr},
    {"outside the allowed folders", [](BackupFixture &f) { return f.other.filePath("b.bak"); }, "允许的备份文件夹"},
    {"up and out of the folder", [](BackupFixture &f) { return f.dir.path() + "/../escaped.bak"; }, "允许的备份文件夹"},
    {"through a link to a folder elsewhere",
     [](BackupFixture &f) {
         EXPECT_TRUE(QFile::link(f.other.path(), f.dir.filePath("out")));
         return f.dir.filePath("out/b.bak");
     },
     "允许的备份文件夹"},
    {"the live file by its name", [](BackupFixture &f) { return f.path; }, "正在使用"},
    {"the live file by a symbolic link",
     [](BackupFixture &f) {
         EXPECT_TRUE(QFile::link(f.path, f.dir.filePath("alias.db")));
         return f.dir.filePath("alias.db");
     },
     "正在使用"},
    {"the live file by a hard link",
     [](BackupFixture &f) {
         EXPECT_EQ(::link(QFile::encodeName(f.path).constData(), QFile::encodeName(f.dir.filePath("hard.db")).constData()), 0);
         return f.dir.filePath("hard.db");
     },
     "正在使用"},
    {"the live file through a link to its folder",
     [](BackupFixture &f) {
         EXPECT_TRUE(QFile::link(f.dir.path(), f.other.filePath("via")));
         EXPECT_TRUE(f.session->run("UPDATE sys_co SET BACKPATH = " + QuotedStr(f.other.path())).ok);
         return f.other.filePath("via/pos.db");
     },
     "正在使用"},
    {"the live journal's name before it exists", [](BackupFixture &f) { return f.path + "-journal"; }, "正在使用"},
    {"an unrelated file",
     [](BackupFixture &f) {
         write(f.dir.filePath("notes.txt"), "keep");
         return f.dir.filePath("notes.txt");
     },
     "不是以前的备份"},
    {"another SQLite database",
     [](BackupFixture &f) {
         sqlite3 *raw = nullptr;
         sqlite3_open(QFile::encodeName(f.dir.filePath("shop2.db")).constData(), &raw);
         sqlite3_exec(raw, "CREATE TABLE t (a)", nullptr, nullptr, nullptr);
         sqlite3_close(raw);
         return f.dir.filePath("shop2.db");
     },
     "不是以前的备份"},
    {"a symbolic link to an earlier backup",
     [](BackupFixture &f) {
         EXPECT_TRUE(f.backup(f.dir.filePath("first.bak")).ok);
         EXPECT_TRUE(QFile::link(f.dir.filePath("first.bak"), f.dir.filePath("link.bak")));
         return f.dir.filePath("link.bak");
     },
     "不是以前的备份"},
    {"a folder",
     [](BackupFixture &f) {
         EXPECT_TRUE(QDir(f.dir.path()).mkdir("sub"));
         return f.dir.filePath("sub");
     },
     "拒绝访问"},
    {"a missing folder", [](BackupFixture &f) { return f.dir.filePath("none/b.bak"); }, "找不到指定的路径"},
    {"an earlier backup is replaced",
     [](BackupFixture &f) {
         EXPECT_TRUE(f.backup(f.dir.filePath("b.bak")).ok);
         EXPECT_TRUE(f.session->run(QStringLiteral("INSERT INTO D712 (NOID, S1) VALUES ('B2', 2)")).ok);
         return f.dir.filePath("b.bak");
     },
     nullptr},
    {"a file named like its part file is left alone",
     [](BackupFixture &f) {
         write(f.dir.filePath("b.bak.part"), "mine");
         return f.dir.filePath("b.bak");
     },
     nullptr},
};

class BackupTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(BackupTargets, WrittenOnlyWhereAllowed)
{
    const TargetCase &c = GetParam();
    BackupFixture f;
    const QString target = c.prepare(f);
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
    QMap<QString, QByteArray> others;
    for (const QString &name : before)
        if (name.startsWith(QLatin1String("b.bak.")) || name == QLatin1String("notes.txt"))
            others[name] = contents(f.dir.filePath(name));
    const CallResult r = f.backup(target);
    if (c.error) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral("BACKUP DATABASE 正在异常终止"))) << r.error.toStdString();
        EXPECT_EQ(r.errorNumber, 3201) << "a refused target carries SQL Server's number";
        EXPECT_EQ(QFileInfo(f.other.filePath("b.bak")).exists(), false);
        EXPECT_FALSE(QFile::exists(f.dir.path() + "/../escaped.bak"));
    } else {
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const QString written = QDir(f.dir.path()).absoluteFilePath(target);
        EXPECT_TRUE(isEarlierBackup(written));
        const long long live = f.session->run(QStringLiteral("SELECT COUNT(*) FROM D712")).rows->rows.at(0).at(0).toLongLong();
        EXPECT_EQ(BackupFixture::bills(written), live);
    }
    for (auto it = others.begin(); it != others.end(); ++it)
        EXPECT_EQ(contents(f.dir.filePath(it.key())), it.value()) << it.key().toStdString();
    // the live database is untouched and no part file is left behind
    EXPECT_EQ(BackupFixture::bills(f.path), f.session->run(QStringLiteral("SELECT COUNT(*) FROM D712")).rows->rows.at(0).at(0).toLongLong());
    EXPECT_TRUE(QDir(f.dir.path()).entryList({QStringLiteral("*.??????.part")}, QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backup, BackupTargets, ::testing::ValuesIn(kTargets), [](const auto &info) {
    std::string n;
    for (const char *p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(Backup, ServerSettingReplacesTheDefaultFolders)
{
    QTemporaryDir setting;
    BackupFixture f(QStringList{setting.path()});
    ASSERT_TRUE(f.session->run("UPDATE sys_co SET BACKPATH = " + QuotedStr(f.other.path() + ";" + f.dir.path())).ok);
    for (const QString &refused : {f.dir.filePath("b.bak"), f.other.filePath("b.bak")}) {
        const CallResult r = f.backup(refused);
        EXPECT_TRUE(r.error.contains(QStringLiteral("允许的备份文件夹")) && r.error.contains(setting.path())) << r.error.toStdString();
    }
    EXPECT_TRUE(f.backup(setting.filePath("b.bak")).ok);
}

TEST(Backup, RefusedWithoutTheRight)
{
    BackupFixture f;
    CallOptions o;
    o.mayBackup = false;
    const CallResult r = f.backup(f.dir.filePath("b.bak"), o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("拒绝了 BACKUP DATABASE 权限"))) << r.error.toStdString();
    EXPECT_EQ(r.errorNumber, 262);
    EXPECT_FALSE(QFile::exists(f.dir.filePath("b.bak")));
}

// A bill saved while the copy runs is neither held until the copy ends nor in
// the copy, which holds the state at its start.
TEST(Backup, SavesGoOnWhileItCopies)
{
    BackupFixture f;
    auto till = f.db->newSession();
    int steps = 0;
    CallResult saved;
    double savedMs = 0;
    detail::setBackupStepHook([&] {
        if (steps++ != 0)
            return;
        CallOptions o;
        o.timeoutSeconds = 3;
        const auto t0 = std::chrono::steady_clock::now();
        saved = till->run(QStringLiteral("INSERT INTO D712 (NOID, S1) VALUES ('B2', 2)"), o);
        savedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    });
    const CallResult r = f.backup(f.dir.filePath("b.bak"));
    detail::setBackupStepHook({});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_GT(steps, 1);
    EXPECT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_LT(savedMs, 2000);
    EXPECT_EQ(BackupFixture::bills(f.dir.filePath("b.bak")), 1);
    EXPECT_EQ(BackupFixture::bills(f.path), 2);
}

TEST(Backup, InterruptedCopyLeavesNoFile)
{
    BackupFixture f;
    detail::setBackupStepHook([&] { f.session->interrupt(); });
    const CallResult r = f.backup(f.dir.filePath("b.bak"));
    detail::setBackupStepHook({});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("取消"))) << r.error.toStdString();
    EXPECT_EQ(QDir(f.dir.path()).entryList({QStringLiteral("b.bak*")}, QDir::Files), QStringList());
}

// A disk that fills during the copy (a file-size limit stands in for it):
// neither the part file nor the journal SQLite kept beside it is left.
TEST(Backup, CopyOnAFullDiskLeavesNoFile)
{
    BackupFixture f;
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1 << 20; // the database is about 12 MB
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const CallResult r = f.backup(f.dir.filePath("b.bak"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("备份数据库失败"))) << r.error.toStdString();
    EXPECT_EQ(QDir(f.dir.path()).entryList({QStringLiteral("b.bak*")}, QDir::Files), QStringList());
    EXPECT_EQ(BackupFixture::bills(f.path), 1);
}

} // namespace
