#pragma once
// Single-instance lock by name: an flock(2) on "<dir>/<name>.lock".
// dir is $TOVIX_LOCK_DIR, else $XDG_RUNTIME_DIR, else /tmp. The lock is held
// while the process lives and released by the kernel when it dies.
#include <QString>
#include <optional>

namespace tovix::dataserver {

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

// The lock a data server holds on its database: an exclusive flock(2) on the
// database file itself, so every path to the file (a link, a second mount)
// finds it, and a note "<file>-server" beside the file's real path saying
// which server holds it. Tools that would write the file probe it first.
class DatabaseLock {
public:
    DatabaseLock() = default;
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    // False when another server holds it (error names that server) or the
    // file cannot be opened. Take it before the process opens the database:
    // closing another descriptor of the file would drop SQLite's locks.
    bool acquire(const QString &database, QString *error);
    // Writes the note: host, pid and the port the server listens on.
    void announce(quint16 port);
    void release();
    // Which server holds the database's lock ("主机 H, 进程号 P, 端口 N"), or
    // nothing when none does. Probe before opening the file in this process.
    static std::optional<QString> holder(const QString &database);

private:
    int fd_ = -1;
    QString note_;
};

inline const QString kServerLockName = QStringLiteral("Tovix Server");

} // namespace tovix::dataserver
