// The host's data calls through Basekit: the in-process data server on the
// database file (stand-alone) or the data server at the configured address.
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "backoffice/host_session.h"
#include "platform/dataserver/inprocess.h"
#include "platform/net/server_address.h"

#include <QFileInfo>

namespace tovix::host {

namespace {

class BasekitData : public HostData {
public:
    bool connect(const HostSettings &s, QString *error) override
    {
        basekit::GlobalState &g = basekit::U_glo();
        g.g_net = s.net;
        g.G_DbName = s.dbName;
        if (s.net != 0) {
            if (s.databasePath.isEmpty() || !QFileInfo(s.databasePath).isFile()) {
                if (error)
                    *error = dataserver::missingDatabaseText(s.databasePath);
                return false;
            }
            basekit::createTDmServer(s.databasePath);
            return true;
        }
        const net::ServerAddress address = net::parseServerAddress(s.server);
        if (address.host.isEmpty()) {
            if (error)
                *error = QStringLiteral("请输入服务器名称或IP地址!");
            return false;
        }
        basekit::getserver(address.host);
        g.G_SocketConnPort = address.port > 100 ? address.port : s.port;
        return true;
    }

    int login(ResultSet &rows, const QString &user, const QString &digest, const QString &dbName,
              const QString &adapter) override
    {
        return basekit::ThrGetLogin(rows, user, digest, dbName, adapter);
    }

    int open(ResultSet &rows, const QString &modId, const QString &sql) override
    {
        return basekit::opensql(rows, modId, sql);
    }

    QString exec(const QString &modId, const QString &key, const QString &op, const QString &sql) override
    {
        return basekit::ExecSql(modId, key, op, sql);
    }

    void disconnect() override { basekit::resetDataConnections(); }
};

} // namespace

std::unique_ptr<HostData> makeBasekitData()
{
    return std::make_unique<BasekitData>();
}

} // namespace tovix::host
