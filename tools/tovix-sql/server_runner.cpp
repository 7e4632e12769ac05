#include "tools/tovix-sql/server_runner.h"

#include "platform/basekit/utils.h"
#include "platform/dataserver/client.h"

#include <QSysInfo>

namespace tovix::sql::cli {

ServerRunner::ServerRunner() : channel_(std::make_unique<data::TcpChannel>()) {}

ServerRunner::~ServerRunner() = default;

bool ServerRunner::open(const QString &server, const QString &user, const QString &password, QString *error)
{
    QString host = server.trimmed();
    quint16 port = 8601;
    // host:port; a bracketed IPv6 address keeps its colons.
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && (host.count(QLatin1Char(':')) == 1 || host.startsWith(QLatin1Char('[')))) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (!ok || p <= 0 || p > 65535) {
            *error = QStringLiteral("端口不对: %1").arg(server);
            return false;
        }
        port = quint16(p);
        host = host.left(colon);
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    channel_->setEndpoint(host, port);
    data::Request q;
    q.type = data::MessageType::Login;
    q.user = user;
    q.digest = basekit::GetMD5(password);
    q.computer = QStringLiteral("tovix-sql:") + QSysInfo::machineHostName();
    const data::Response a = channel_->call(q);
    if (a.status == data::Status::Transport) {
        *error = QStringLiteral("连接服务器失败: %1 (%2)").arg(server, a.text);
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
    data::Request q;
    q.type = data::MessageType::Query; // one batch, one transaction; rows when it returns any
    q.sql = batch;
    const data::Response a = channel_->call(q);
    CallResult r;
    r.ok = a.ok();
    r.error = a.ok() ? QString() : a.text;
    if (a.ok() && a.rows && !a.rows->columns.empty())
        r.rows = a.rows;
    return r;
}

} // namespace tovix::sql::cli
