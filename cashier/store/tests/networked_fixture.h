#pragma once
// The store's fixture in the networked edition: the server database's
// in-process service behind a real data server on loopback, a data
// connection logged in as the test user.
#include "cashier/store/tests/store_fixture.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/utils.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/net/tcp_client.h"

namespace tovix::testing {

class NetworkedStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (HasFatalFailure())
            return;
        startServer(0);
        connectClient(client);
    }
    void TearDown() override
    {
        holder.reset(); // its heartbeat first
        client.setOnConnected({});
        client.setOnDisconnected({});
        tovix::basekit::resetDataConnections();
        tovix::basekit::U_glo().G_DBTCP = nullptr;
        client.disconnect();
        tcp.reset();
        StoreTest::TearDown();
    }
    // Makes c the data connection to the server (or to what listens on port
    // in front of it) and logs in as the test user.
    void connectClient(tovix::net::TcpClient &c, quint16 port = 0)
    {
        c.setHost(QStringLiteral("127.0.0.1"));
        c.setPort(port ? port : tcp->port());
        auto &g = tovix::basekit::U_glo();
        g.g_net = 0;
        g.G_DBTCP = &c;
        tovix::basekit::resetDataConnections();
        tovix::ResultSet login;
        ASSERT_EQ(tovix::basekit::ThrGetLogin(login, QStringLiteral("TEST"),
                                              tovix::basekit::GetMD5(QStringLiteral("test")), QStringLiteral("TEST"),
                                              QStringLiteral("TEST")),
                  1)
            << tovix::basekit::lastDataError().toStdString();
        ASSERT_EQ(login.rows.size(), 1u);
        g.floginflag = true;
        g.ftjlogin = true;
    }
    // port 0: a new one; the client's port: the same server again.
    void startServer(quint16 port)
    {
        tovix::dataserver::TcpServerOptions o;
        o.bindAddress = QStringLiteral("127.0.0.1");
        o.port = port;
        tcp = std::make_unique<tovix::dataserver::TcpServer>(*tovix::basekit::TDmServer()->service(), o);
        QString error;
        ASSERT_TRUE(tcp->start(&error)) << error.toStdString();
    }
    void stopServer()
    {
        tcp->stop();
        tcp.reset();
    }

    tovix::net::TcpClient client;
    std::unique_ptr<tovix::dataserver::TcpServer> tcp;
};

} // namespace tovix::testing
