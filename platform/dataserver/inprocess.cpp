/*
 * Runs the data service on an engine database inside the client's own process. Each constructor
 * either opens the file or takes a database object, then starts the service; if it cannot, it
 * records the reason in startError_ and leaves service_ null.
 */
#include "platform/dataserver/inprocess.h"

namespace tovix::dataserver {

InProcessServer::InProcessServer(const QString &databasePath, ServiceOptions options)
{
    QString error;
    auto db = openDatabase(databasePath, &error);
    if (!db) {
        startError_ = error;
        return;
    }
    start(std::move(db), std::move(options));
}

InProcessServer::InProcessServer(std::unique_ptr<sql::Database> database, ServiceOptions options)
{
    if (!database) {
        startError_ = QStringLiteral("没有数据库");
        return;
    }
    start(std::move(database), std::move(options));
}

InProcessServer::~InProcessServer() = default;

QString InProcessServer::databasePath() const { return database_ ? database_->path() : QString(); }

void InProcessServer::start(std::unique_ptr<sql::Database> database, ServiceOptions options)
{
    database_ = std::move(database);
    // The session factory captures this raw pointer, so database_ must outlive service_; it does,
    // because members are destroyed in reverse order and service_ is declared after database_.
    sql::Database *db = database_.get();
    service_ = std::make_unique<DataService>([db] { return db->newSession(); }, std::move(options));
}

std::unique_ptr<Channel> InProcessServer::connect()
{
    if (!service_)
        return nullptr;
    return std::make_unique<InProcessChannel>(*service_);
}

} // namespace tovix::dataserver
