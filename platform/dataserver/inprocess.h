#pragma once
// The in-process data server of the stand-alone edition: the engine in the
// client's own process, no socket, one engine session per client channel.
#include "platform/dataserver/client.h"
#include "platform/dataserver/service.h"

#include <memory>

namespace tovix::dataserver {

// What every program says of a database file that is not there: the path and
// how a new database is made.
QString missingDatabaseText(const QString &path);

// Opens the database file through the engine; null and a text on failure.
std::unique_ptr<sql::Database> openDatabase(const QString &path, QString *error, const sql::OpenOptions &options = {});

class InProcessServer {
public:
    // Never throws: a database that cannot be opened leaves the server
    // unstarted, with the reason in startError().
    explicit InProcessServer(const QString &databasePath, ServiceOptions options = {});
    explicit InProcessServer(std::unique_ptr<sql::Database> database, ServiceOptions options = {});
    ~InProcessServer();

    bool started() const { return service_ != nullptr; }
    // The database file it serves; empty when not started.
    QString databasePath() const;
    QString startError() const { return startError_; }
    DataService *service() { return service_.get(); }
    // A new client channel with its own session; null when not started.
    std::unique_ptr<Channel> connect();

private:
    void start(std::unique_ptr<sql::Database> database, ServiceOptions options);

    std::unique_ptr<sql::Database> database_;
    std::unique_ptr<DataService> service_;
    QString startError_;
};

} // namespace tovix::dataserver
