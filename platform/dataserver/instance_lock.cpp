/*
 * Implements two advisory flock locks: InstanceLock on a named lock file in a runtime directory,
 * and DatabaseLock on the database file itself, with a note file beside it naming the holder. Each
 * acquire first releases any lock the object already holds, then opens the file and takes a
 * non-blocking exclusive lock. The descriptor stays open in fd_ until release or destruction. The
 * static probes take a shared lock for a moment to learn whether someone else holds the exclusive
 * one.
 */
#include "platform/dataserver/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tovix::dataserver {

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::defaultDir()
{
    // The first non-empty variable wins, and an unset or empty one falls through, so with neither
    // set the lock lives in /tmp.
    for (const char *var : {"TOVIX_LOCK_DIR", "XDG_RUNTIME_DIR"}) {
        const QByteArray v = qgetenv(var);
        if (!v.isEmpty())
            return QString::fromLocal8Bit(v);
    }
    return QStringLiteral("/tmp");
}

QString InstanceLock::path(const QString &name, const QString &dir)
{
    return QDir(dir.isEmpty() ? defaultDir() : dir).filePath(name + QStringLiteral(".lock"));
}

bool InstanceLock::acquire(const QString &name, const QString &dir, QString *error)
{
    release();
    const QByteArray file = path(name, dir).toLocal8Bit();
    // O_CREAT makes the file on first use; release closes the descriptor but leaves the file in
    // place.
    int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = QStringLiteral("无法打开锁文件 %1: %2").arg(QString::fromLocal8Bit(file), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of blocking the caller.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = QStringLiteral("另一个进程正占用 %1").arg(QString::fromLocal8Bit(file));
        ::close(fd);
        return false;
    }
    // The pid is only informational: the flock decides who holds the lock, so a failed truncate or
    // write is ignored.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        [[maybe_unused]] ssize_t w = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    fd_ = fd;
    return true;
}

void InstanceLock::release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

bool InstanceLock::isHeld(const QString &name, const QString &dir)
{
    const QByteArray file = path(name, dir).toLocal8Bit();
    int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    // No lock file means nobody has taken the lock.
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK counts as held; any other flock failure reads as not held, and closing the
    // descriptor drops a shared lock that did succeed.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

namespace {

QString notePath(const QString &database)
{
    // canonicalFilePath resolves links but is empty for a path that does not exist, so the
    // absolute path is used then; /data/a.db gives /data/a.db-server.
    const QString real = QFileInfo(database).canonicalFilePath();
    return (real.isEmpty() ? QFileInfo(database).absoluteFilePath() : real) + QStringLiteral("-server");
}

// The note of the server holding the lock; a stale note says nothing when
// its pid is not the holder (the lock is probed, not the note).
QString describeHolder(const QString &database)
{
    QFile f(notePath(database));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("一个数据服务器");
    // At most 512 bytes, with runs of whitespace collapsed, so the note reads as one line inside
    // the error text.
    const QString text = QString::fromUtf8(f.read(512)).simplified();
    return text.isEmpty() ? QStringLiteral("一个数据服务器") : text;
}

} // namespace

DatabaseLock::~DatabaseLock()
{
    release();
}

bool DatabaseLock::acquire(const QString &database, QString *error)
{
    release();
    const QByteArray file = QFile::encodeName(database);
    // Read-only is enough for flock; without O_CREAT the database must already exist.
    int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("无法打开 %1: %2").arg(database, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = QStringLiteral("数据库 %1 正由 %2 使用").arg(database, describeHolder(database));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    note_ = notePath(database);
    return true;
}

void DatabaseLock::announce(quint16 port)
{
    if (fd_ < 0)
        return;
    // Zeroed, and gethostname is given one byte less than the buffer, so the name stays terminated
    // even if it is cut short.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    QFile f(note_);
    // Truncate replaces any note left by an earlier holder.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QStringLiteral("主机 %1, 进程号 %2, 端口 %3\n")
                    .arg(QString::fromLocal8Bit(host), QString::number(::getpid()), QString::number(port))
                    .toUtf8());
}

void DatabaseLock::release()
{
    if (fd_ < 0)
        return;
    // The note is removed before unlocking, so a server that takes the lock next cannot have its
    // fresh note deleted by this one.
    QFile::remove(note_);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

std::optional<QString> DatabaseLock::holder(const QString &database)
{
    const QByteArray file = QFile::encodeName(database);
    int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (!held)
        return std::nullopt;
    return describeHolder(database);
}

} // namespace tovix::dataserver
