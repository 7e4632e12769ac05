#include "tools/tovix-sql/server_runner.h"

#include "platform/basekit/utils.h"
#include "platform/dataserver/client.h"
#include "platform/net/server_address.h"
#include "platform/net/tcp_client.h"

#include <QSysInfo>

namespace tovix::sql::cli {

ServerRunner::ServerRunner() : channel_(std::make_unique<dataserver::TcpChannel>()) {}

ServerRunner::~ServerRunner() = default;

namespace {

QString connectFailureText(const QString &host, int port, const net::TcpClient &client)
{
    const QString where = host + QLatin1Char(':') + QString::number(port);
    switch (client.lastConnectFailure()) {
    case net::TcpClient::ConnectFailure::UnknownHost:
        return QStringLiteral("连接服务器失败: 找不到主机 %1 (%2)").arg(host, client.lastError());
    case net::TcpClient::ConnectFailure::Refused:
        return QStringLiteral("连接服务器失败: %1 拒绝连接 (那里没有运行数据服务器,或端口不对)").arg(where);
    case net::TcpClient::ConnectFailure::TimedOut:
        return QStringLiteral("连接服务器失败: %1 连接超时 (主机不可达,或被防火墙挡住)").arg(where);
    default:
        return QStringLiteral("连接服务器失败: %1 (%2)").arg(where, client.lastError());
    }
}

} // namespace

bool ServerRunner::open(const QString &server, const QString &user, const QString &password, QString *error)
{
    const net::ServerAddress address = net::parseServerAddress(server);
    if (address.host.isEmpty() || address.badPort) {
        *error = QStringLiteral("服务器地址不对: %1").arg(server);
        return false;
    }
    const int port = address.port ? address.port : kDefaultPort;
    channel_->setEndpoint(address.host, quint16(port));
    QString ignored;
    if (!channel_->connectNow(&ignored)) {
        *error = connectFailureText(address.host, port, channel_->client());
        return false;
    }
    dataserver::Request q;
    q.type = dataserver::MessageType::Login;
    q.user = user;
    q.digest = basekit::GetMD5(password);
    q.computer = QStringLiteral("tovix-sql:") + QSysInfo::machineHostName();
    const dataserver::Response a = channel_->call(q);
    if (a.status == dataserver::Status::Transport) {
        *error = QStringLiteral("连接服务器失败: %1:%2 (%3; 那里运行的是数据服务器吗?)").arg(address.host, QString::number(port), a.text);
        return false;
    }
    if (!a.ok() || !a.authenticated) {
        *error = a.ok() ? QStringLiteral("用户或密码错误") : a.text;
        return false;
    }
    return true;
}

CallResult ServerRunner::run(const QString &batch)
{
    dataserver::Request q;
    q.type = dataserver::MessageType::Query; // one batch, one transaction; rows when it returns any
    q.sql = batch;
    const dataserver::Response a = channel_->call(q);
    CallResult r;
    r.ok = a.ok();
    r.error = a.ok() ? QString() : a.text;
    if (a.ok() && a.rows && !a.rows->columns.empty())
        r.rows = a.rows;
    return r;
}

} // namespace tovix::sql::cli
