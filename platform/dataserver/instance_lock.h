#pragma once
// Single-instance lock by name: an flock(2) on "<dir>/<name>.lock".
// dir is $TOVIX_LOCK_DIR, else $XDG_RUNTIME_DIR, else /tmp. The lock is held
// while the process lives and released by the kernel when it dies.
#include <QString>

namespace tovix::data {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // False when another process holds the lock or the file cannot be made.
    bool acquire(const QString &name, const QString &dir, QString *error);
    void release();
    // True when some process holds the lock (probed without keeping it).
    static bool isHeld(const QString &name, const QString &dir = {});
    static QString defaultDir();
    static QString path(const QString &name, const QString &dir = {});

private:
    int fd_ = -1;
};

inline const QString kServerLockName = QStringLiteral("Tovix Server");

} // namespace tovix::data
