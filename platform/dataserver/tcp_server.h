#pragma once
// The data server's TCP side: one thread per connection, one ClientSession each.
#include "platform/dataserver/service.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace tovix::dataserver {

struct TcpServerOptions {
    QString bindAddress;     // empty: all interfaces
    quint16 port = 8601;     // 0: an ephemeral port (tests)
    // Connections at once. When all are taken, a new one closes the
    // connection that has waited longest without logging in; when all are
    // logged in, the new one is closed.
    int maxClients = 1000;
    int maxPendingPerAddress = 16; // connections not logged in from one address (0: no limit)
    int loginTimeoutMs = 5000;     // a connection not logged in this long after connecting is closed (0: never)
    int frameTimeoutMs = 30000;    // a frame once begun must arrive within this time, header and body
    qint64 frameMemoryBytes = qint64(1) << 30; // frames and their inflated messages, all connections together
    int sendTimeoutMs = 30000;
    int stopGraceMs = 2000;  // on stop, calls in progress may answer this long before they are interrupted
    quint32 plainFrameBytes = kMaxPlainBody; // a larger plain answer goes in several frames (tests make it small)
};

// Bytes that threads take and give back, with a bound on the total.
class ByteBudget {
public:
    using Clock = std::chrono::steady_clock;
    explicit ByteBudget(qint64 total) : total_(total) {}
    qint64 total() const { return total_; }
    qint64 inUse() const;
    // Waits until n bytes are free or the deadline passes; false also when n
    // exceeds the whole budget or after close().
    bool take(qint64 n, Clock::time_point deadline);
    void give(qint64 n);
    void setClosed(bool closed); // closed: wakes and refuses every waiting take()

private:
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    const qint64 total_;
    qint64 used_ = 0;
    bool closed_ = false;
};

class TcpServer {
public:
    TcpServer(DataService &service, TcpServerOptions options);
    ~TcpServer();
    TcpServer(const TcpServer &) = delete;
    TcpServer &operator=(const TcpServer &) = delete;

    bool start(QString *error);
    quint16 port() const { return port_; }
    // Stops accepting, lets running calls answer, closes every connection, joins the threads.
    void stop();
    // Bytes of frames held now (tests).
    qint64 frameMemoryInUse() const { return memory_.inUse(); }

private:
    struct Connection {
        int fd = -1;
        QString address; // the peer's, without the port
        bool local = false; // the peer is on this host
        std::chrono::steady_clock::time_point connectedAt;
        std::thread thread;
        std::atomic<bool> done{false};
        std::atomic<bool> loggedIn{false};
        std::atomic<bool> busy{false};    // a request is being handled
        std::atomic<bool> evicted{false}; // closed to make room
        std::unique_ptr<ClientSession> session; // guarded by connectionsMutex_ once the thread runs
        std::chrono::steady_clock::time_point interruptedAt{}; // the accept thread's, and stop()'s
    };
    void acceptLoop();
    void admit(int fd);
    void serve(Connection *c);
    void reap(bool all);
    void interruptCall(Connection &c);
    bool allFinished();

    DataService &service_;
    TcpServerOptions options_;
    ByteBudget memory_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex connectionsMutex_;
    std::list<std::unique_ptr<Connection>> connections_;
};

} // namespace tovix::dataserver
