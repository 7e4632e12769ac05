#pragma once
// tovix-sql -S host[,port] -U user [-P password]: batches run on a data server.
#include "tools/tovix-sql/cli.h"

#include <memory>

namespace tovix::dataserver {
class TcpChannel;
}

namespace tovix::sql::cli {

// The password comes from -P, else from this environment variable (so it does
// not show in the process list).
inline constexpr const char *kPasswordVariable = "TOVIX_SQL_PASSWORD";
inline constexpr int kDefaultPort = 8601; // the data port

class ServerRunner : public BatchRunner {
public:
    ServerRunner();
    ~ServerRunner() override;
    // Connects to server (host, host,port or host:port) and logs in; false
    // with a message saying why in *error.
    bool open(const QString &server, const QString &user, const QString &password, QString *error);
    CallResult run(const QString &batch) override;

private:
    std::unique_ptr<dataserver::TcpChannel> channel_;
};

} // namespace tovix::sql::cli
