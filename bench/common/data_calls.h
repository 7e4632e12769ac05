#pragma once
// What the benchmarks of forms and tills share: Basekit's data calls served
// by an in-process data server or, as the networked edition reaches it, by a
// data server on loopback, logged in as the options' user; the till's local
// store made from the schema.
#include "bench/common/bench_support.h"

#include <memory>

namespace tovix::net {
class TcpClient;
}

namespace tovix::bench {

// Sets QT_QPA_PLATFORM to offscreen unless it names a platform already; call
// it before the QApplication is made.
void preferOffscreen();

// Basekit's data calls served by an in-process data server over db (the
// stand-alone edition); a server that does not start ends the program.
void serveInProcess(std::unique_ptr<sql::Database> db);
// Drops the data calls' connections and their server.
void stopServing();

// Logs the data calls in as the options' user, who becomes G_UserId; a
// refused login ends the program with the reason.
void login(const Options &o);

// While it lives, the data calls go over TCP to a data server on loopback
// that serves the in-process server's service; log in again after making it
// and after it is gone.
class LoopbackDataCalls {
public:
    LoopbackDataCalls();
    ~LoopbackDataCalls();
    LoopbackDataCalls(const LoopbackDataCalls &) = delete;
    LoopbackDataCalls &operator=(const LoopbackDataCalls &) = delete;

private:
    std::unique_ptr<dataserver::TcpServer> server_;
    std::unique_ptr<net::TcpClient> client_;
    int net_ = 1;
};

// The till's local store TOVIXZ, empty, made in dir from the local schema.
void makeLocalStore(const QString &dir);

} // namespace tovix::bench
