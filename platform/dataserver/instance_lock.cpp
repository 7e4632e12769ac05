#include "platform/dataserver/instance_lock.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tovix::data {

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::defaultDir()
{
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
    int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = QStringLiteral("cannot open lock file %1: %2").arg(QString::fromLocal8Bit(file), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = QStringLiteral("another process holds %1").arg(QString::fromLocal8Bit(file));
        ::close(fd);
        return false;
    }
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
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace tovix::data
