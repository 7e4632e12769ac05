#pragma once
// The data server's TCP side: one thread per connection, one ClientSession each.
#include "platform/dataserver/service.h"

#include <QString>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace tovix::data {

struct TcpServerOptions {
    QString bindAddress;     // empty: all interfaces
    quint16 port = 8601;     // 0: an ephemeral port (tests)
    int maxClients = 1000;   // connections beyond it are closed at once
    int frameTimeoutMs = 30000; // a frame once begun must arrive within this time
    int loginIdleTimeoutMs = 10000; // a connection not logged in is dropped after this long without a frame (0: never)
    int sendTimeoutMs = 30000;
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

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
        std::unique_ptr<ClientSession> session;
    };
    void acceptLoop();
    void serve(Connection *c);
    void reap(bool all);

    DataService &service_;
    TcpServerOptions options_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex connectionsMutex_;
    std::list<std::unique_ptr<Connection>> connections_;
};

} // namespace tovix::data
