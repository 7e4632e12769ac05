#include "updater/update_package.h"

#include "platform/net/streams.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace tovix::updater {

QString TextBefore(const QString &text, const QString &separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? QString() : text.left(at);
}

QString TextAfter(const QString &text, const QString &separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? QString() : text.mid(at + separator.size());
}

namespace {

bool inside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

QString entryTarget(const QString &folder, const QString &name, QString *why)
{
    auto refuse = [why](const QString &text) {
        if (why)
            *why = text;
        return QString();
    };
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty())
        return refuse(QStringLiteral("文件名为空"));
    if (n.startsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("绝对路径"));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(n).hasMatch())
        return refuse(QStringLiteral("带盘符的路径"));
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return refuse(QStringLiteral("路径中有空的部分或 \".\"、\"..\""));
    }
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return refuse(QStringLiteral("程序文件夹不存在"));
    // Every folder on the way that exists (or is a link) must lead back inside.
    QString prefix = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        prefix += QLatin1Char('/') + parts[i];
        const QFileInfo fi(prefix);
        if (!fi.exists() && !fi.isSymLink())
            break;
        const QString real = fi.canonicalFilePath();
        if (real.isEmpty() || !inside(real, root))
            return refuse(QStringLiteral("经过链接指到程序文件夹以外"));
    }
    return root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

qint64 InflateStreamToFile(const QString &file, QIODevice *stream, qint64 size, QString *error, qint64 maxOutput)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return qint64(-1);
    };
    if (!stream)
        return -1;
    const QFileInfo target(file);
    if (!QDir().mkpath(target.absolutePath()))
        return fail(QStringLiteral("不能建立文件夹 %1").arg(target.absolutePath()));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("不能写入 %1: %2").arg(file, out.errorString()));
    if (size == 0)
        return 0;
    qint64 written = 0;
    const bool ok = net::InflateStream(*stream, size, [&out](const char *data, qsizetype n) {
        return out.write(data, n) == n;
    }, maxOutput, &written);
    if (!ok || !out.flush()) {
        const bool tooLarge = maxOutput >= 0 && written > maxOutput;
        const bool writeFailed = out.error() != QFileDevice::NoError;
        const QString why = writeFailed ? QStringLiteral("写入失败: %1").arg(out.errorString())
            : tooLarge                  ? QStringLiteral("解压后超过 %1 字节").arg(maxOutput)
                                        : QStringLiteral("压缩数据损坏或不完整");
        out.remove();
        return fail(why);
    }
    return written;
}

namespace {

QByteArray localPath(const QString &path)
{
    return QFile::encodeName(path);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Creates a new empty hidden file beside target, ".name.<random>.<suffix>";
// answers its open descriptor (-1 on failure) and its name.
int createBeside(const QString &target, const char *suffix, QString *name)
{
    const QFileInfo fi(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = fi.absolutePath() + QStringLiteral("/.") + fi.fileName()
            + QStringLiteral(".%1.%2")
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                  .arg(QLatin1String(suffix));
        const int fd = ::open(localPath(*name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool ReplaceFiles(const std::vector<StagedFile> &files, QString *why, const RenameFunction &rename)
{
    const RenameFunction move = rename ? rename : RenameFunction([](const char *from, const char *to) {
        return std::rename(from, to);
    });
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    for (const StagedFile &f : files) {
        struct stat st{};
        if (::lstat(localPath(f.target).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return fail(QStringLiteral("%1 是文件夹，不能替换").arg(f.target));
    }

    struct Moved {
        const StagedFile *file;
        QString kept;  // what the target held, empty when it was new
    };
    std::vector<Moved> moved;
    auto putBack = [&](QString reason) {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            const QByteArray target = localPath(it->file->target);
            const bool back = it->kept.isEmpty() ? ::unlink(target.constData()) == 0
                                                 : move(localPath(it->kept).constData(), target.constData()) == 0;
            if (!back) {
                reason += QStringLiteral("；%1 未能恢复").arg(it->file->target);
                if (!it->kept.isEmpty())
                    reason += QStringLiteral("，原文件在 %1").arg(it->kept);
            }
        }
        return fail(reason);
    };
    for (const StagedFile &f : files) {
        const QByteArray target = localPath(f.target);
        Moved m{&f, {}};
        struct stat st{};
        if (::lstat(target.constData(), &st) == 0) {
            const int fd = createBeside(f.target, "old", &m.kept);
            if (fd < 0)
                return putBack(QStringLiteral("%1 不能备份: %2").arg(f.target, errnoText(errno)));
            ::close(fd);
            if (move(target.constData(), localPath(m.kept).constData()) != 0) {
                const int error = errno;
                ::unlink(localPath(m.kept).constData());
                return putBack(QStringLiteral("%1 不能备份: %2").arg(f.target, errnoText(error)));
            }
        } else if (errno != ENOENT) {
            return putBack(QStringLiteral("%1 不能读取: %2").arg(f.target, errnoText(errno)));
        }
        if (move(localPath(f.temp).constData(), target.constData()) != 0) {
            const int error = errno;
            if (!m.kept.isEmpty())
                moved.push_back(m);
            return putBack(QStringLiteral("%1 不能替换: %2").arg(f.target, errnoText(error)));
        }
        moved.push_back(m);
    }
    for (const Moved &m : moved) {
        if (!m.kept.isEmpty())
            ::unlink(localPath(m.kept).constData());
    }
    return true;
}

namespace {

struct Entry {
    QString name;    // as in the table
    QString target;  // the file it replaces
    qint64 offset = 0;
    qint64 size = 0;
};

// The temporary files beside their targets and the folders made for them,
// removed again unless the package is in place.
class Staging {
public:
    ~Staging()
    {
        if (committed_)
            return;
        for (const StagedFile &f : files_)
            QFile::remove(f.temp);
        for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it)
            QDir().rmdir(*it);
    }

    // Makes target's missing folders, remembering them.
    bool makeFolders(const QString &target)
    {
        QString dir = QFileInfo(target).absolutePath();
        QStringList missing;
        while (!QFileInfo::exists(dir) && !QFileInfo(dir).isSymLink()) {
            missing.prepend(dir);
            dir = QFileInfo(dir).absolutePath();
        }
        for (const QString &d : missing) {
            if (!QDir().mkdir(d))
                return false;
            madeFolders_.push_back(d);
        }
        return true;
    }

    // A new empty temporary file beside target, with the target's permissions
    // when it exists (a program stays executable), else the usual ones for a
    // new file; empty on failure.
    QString temporaryFor(const QString &target)
    {
        struct stat old{};
        const bool replaces = ::stat(localPath(target).constData(), &old) == 0;
        QString name;
        const int fd = createBeside(target, "part", &name);
        if (fd < 0)
            return {};
        if (replaces)
            ::fchmod(fd, old.st_mode & 07777);
        ::close(fd);
        files_.push_back({.temp = name, .target = target});
        return name;
    }

    // Every temporary file over its target, or none.
    bool commit(QString *why)
    {
        committed_ = ReplaceFiles(files_, why);
        return committed_;
    }

private:
    std::vector<StagedFile> files_;
    std::vector<QString> madeFolders_;
    bool committed_ = false;
};

UnpackResult damaged(int result, const QString &reason)
{
    return {.result = result, .damaged = true, .reason = reason};
}

} // namespace

UnpackResult UnpackUpdatePackage(const QString &folder, const QString &packageFile)
{
    QElapsedTimer phase;
    phase.start();
    QFile package(packageFile);
    if (!package.exists())
        return {};
    if (!package.open(QIODevice::ReadOnly))
        return damaged(0, QStringLiteral("更新文件不能读取: %1").arg(package.errorString()));
    const qint64 total = package.size();
    if (total < 5)
        return damaged(0, QStringLiteral("更新文件不足 5 个字节"));
    const QByteArray head = package.read(5);
    if (head.size() != 5)
        return damaged(0, QStringLiteral("更新文件不能读取"));
    if (head[4] != '\x01')
        return damaged(-2, QStringLiteral("更新文件版本不对"));
    if (head.left(4) != QByteArray("\x03kpw", 4))
        return damaged(-1, QStringLiteral("更新文件标志不对"));
    const QByteArray n = package.read(4);
    if (n.size() != 4)
        return damaged(0, QStringLiteral("更新文件在文件头中结束"));
    const qint32 tableSize = qint32(quint32(uchar(n[0])) | quint32(uchar(n[1])) << 8 | quint32(uchar(n[2])) << 16
                                    | quint32(uchar(n[3])) << 24);
    if (tableSize < 0)
        return damaged(0, QStringLiteral("文件列表长度为负数"));
    if (tableSize > total - 9)
        return damaged(0, QStringLiteral("更新文件在文件列表中结束"));
    if (tableSize == 0)
        return {};
    const QString table = text::fromGbk(package.read(tableSize));
    QStringList lines = table.split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();  // the last line break ends the last line

    std::vector<Entry> entries;
    qint64 offset = 9 + qint64(tableSize);
    for (const QString &line : lines) {
        if (!line.contains(QLatin1Char('|')))
            return damaged(int(lines.size()), QStringLiteral("文件列表的行 \"%1\" 没有 \"|\"").arg(line));
        Entry e;
        e.name = TextBefore(line, QStringLiteral("|"));
        bool isNumber = false;
        e.size = TextAfter(line, QStringLiteral("|")).trimmed().toLongLong(&isNumber);
        if (!isNumber)
            e.size = 0;
        if (e.size < 0)
            return damaged(int(lines.size()), QStringLiteral("%1: 长度为负数").arg(e.name));
        if (e.size > total - offset)
            return damaged(int(lines.size()), QStringLiteral("%1: 更新文件在这个文件的数据中结束").arg(e.name));
        QString why;
        e.target = entryTarget(folder, e.name, &why);
        if (e.target.isEmpty())
            return damaged(int(lines.size()), QStringLiteral("%1: 文件名被拒绝 (%2)").arg(e.name, why));
        e.offset = offset;
        offset += e.size;
        entries.push_back(e);
    }

    const int count = int(lines.size());
    const double checkMs = phase.nsecsElapsed() / 1e6;
    phase.restart();
    Staging staging;
    for (const Entry &e : entries) {
        if (!staging.makeFolders(e.target))
            return damaged(count, QStringLiteral("%1: 不能建立文件夹").arg(e.name));
        const QString temp = staging.temporaryFor(e.target);
        if (temp.isEmpty())
            return damaged(count, QStringLiteral("%1: 不能建立临时文件").arg(e.name));
        if (!package.seek(e.offset))
            return damaged(count, QStringLiteral("%1: 更新文件不能读取").arg(e.name));
        QString why;
        if (InflateStreamToFile(temp, &package, e.size, &why) < 0)
            return damaged(count, QStringLiteral("%1: %2").arg(e.name, why));
    }
    const double inflateMs = phase.nsecsElapsed() / 1e6;
    phase.restart();
    QString why;
    if (!staging.commit(&why))
        return damaged(count, why);
    return {.result = count, .damaged = false, .reason = {}, .checkMs = checkMs, .inflateMs = inflateMs,
            .moveMs = phase.nsecsElapsed() / 1e6};
}

} // namespace tovix::updater
