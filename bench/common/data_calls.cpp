#include "bench/common/data_calls.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/net/tcp_client.h"

#include <QDir>

namespace tovix::bench {

void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void serveInProcess(std::unique_ptr<sql::Database> db)
{
    auto server = std::make_unique<dataserver::InProcessServer>(std::move(db));
    if (!server->started())
        die(server->startError());
    basekit::U_glo().g_net = 1;
    basekit::resetDataConnections();
    basekit::setTDmServer(std::move(server));
}

void stopServing()
{
    basekit::resetDataConnections();
    basekit::setTDmServer(nullptr);
}

void login(const Options &o)
{
    tovix::ResultSet row;
    const bool answered = basekit::ThrGetLogin(row, o.user, basekit::GetMD5(o.password), QStringLiteral("RV"),
                                               QStringLiteral("BENCH"))
                          != 0;
    // A server that cannot be reached answers a row of ERRID and ERRMSG.
    const int reason = row.columnIndex(QStringLiteral("ERRMSG"));
    if (!answered || row.rows.size() != 1 || row.columnIndex(QStringLiteral("ERRID")) >= 0) {
        const QString why = reason >= 0 && !row.rows.empty() ? row.rows[0][size_t(reason)].toString()
                                                             : basekit::lastDataError();
        die(QStringLiteral("login of %1 refused").arg(o.user) + (why.isEmpty() ? QString() : ": " + why));
    }
    basekit::U_glo().G_UserId = o.user;
}

LoopbackDataCalls::LoopbackDataCalls()
{
    dataserver::InProcessServer *inProcess = basekit::TDmServer();
    if (!inProcess)
        die(QStringLiteral("no in-process data server to serve on loopback"));
    dataserver::TcpServerOptions options;
    options.bindAddress = QStringLiteral("127.0.0.1");
    options.port = 0;
    server_ = std::make_unique<dataserver::TcpServer>(*inProcess->service(), options);
    QString error;
    if (!server_->start(&error))
        die(error);
    client_ = std::make_unique<net::TcpClient>();
    client_->setHost(QStringLiteral("127.0.0.1"));
    client_->setPort(server_->port());
    auto &g = basekit::U_glo();
    net_ = g.g_net;
    g.g_net = 0;
    g.G_DBTCP = client_.get();
    basekit::resetDataConnections();
}

LoopbackDataCalls::~LoopbackDataCalls()
{
    basekit::resetDataConnections();
    basekit::U_glo().G_DBTCP = nullptr;
    basekit::U_glo().g_net = net_; // the in-process server again
    client_->disconnect();
    server_->stop();
}

void makeLocalStore(const QString &dir)
{
    sql::OpenOptions create;
    create.create = true;
    auto store = sql::Database::open(QDir(dir).filePath(QStringLiteral("TOVIXZ")), create);
    store->loadSchema(sql::findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), true));
}

} // namespace tovix::bench
