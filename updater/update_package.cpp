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

struct Entry {
    QString name;    // as in the table
    QString target;  // the file it replaces
    qint64 offset = 0;
    qint64 size = 0;
};

// The temporary files beside their targets and the folders made for them,
// removed again unless the package is complete.
class Staging {
public:
    ~Staging()
    {
        if (committed_)
            return;
        for (const auto &t : temps_)
            QFile::remove(t.first);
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
        const QFileInfo fi(target);
        struct stat old{};
        const bool replaces = ::stat(QFile::encodeName(target).constData(), &old) == 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = fi.absolutePath() + QStringLiteral("/.") + fi.fileName()
                + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return {};
            }
            if (replaces)
                ::fchmod(fd, old.st_mode & 07777);
            ::close(fd);
            temps_.push_back({name, target});
            return name;
        }
        return {};
    }

    // Renames every temporary file over its target, in table order.
    bool commit(QString *why)
    {
        for (std::size_t i = 0; i < temps_.size(); ++i) {
            const auto &[temp, target] = temps_[i];
            if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
                *why = QStringLiteral("%1 不能替换: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
                for (std::size_t j = i; j < temps_.size(); ++j)
                    QFile::remove(temps_[j].first);
                committed_ = true;
                return false;
            }
        }
        committed_ = true;
        return true;
    }

private:
    std::vector<std::pair<QString, QString>> temps_;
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
