#include "platform/net/tcp_client.h"
#include "tests/support/local_server.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <thread>

using tovix::net::TcpClient;
using tovix::testing::LocalServer;

namespace {

class TcpClientTest : public ::testing::Test {
protected:
    LocalServer server;
    TcpClient client;
    int connects = 0;
    int disconnects = 0;

    void SetUp() override
    {
        client.setHost("127.0.0.1");
        client.setPort(server.port());
        client.setOnConnected([this] { ++connects; });
        client.setOnDisconnected([this] { ++disconnects; });
    }
};

TEST_F(TcpClientTest, ConnectsWritesAndDisconnects)
{
    EXPECT_FALSE(client.connected());
    ASSERT_TRUE(client.connectWithTimeout(5000)) << client.lastError().toStdString();
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(client.connectionSerial(), 1u);

    const QByteArray data(100000, 'x');
    ASSERT_TRUE(client.writeAll(QByteArray("head") + data));
    EXPECT_EQ(server.read(4 + data.size()), QByteArray("head") + data);

    client.disconnect();
    client.disconnect();
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(client.writeAll("x"));
    EXPECT_EQ(client.connectionSerial(), 1u);
    ASSERT_TRUE(client.connectWithTimeout(5000)); // a new connection
    EXPECT_EQ(client.connectionSerial(), 2u);
}

TEST_F(TcpClientTest, ReadsWithTimeOut)
{
    ASSERT_TRUE(client.connectWithTimeout(5000));
    ASSERT_TRUE(server.accept());
    bool closed = true;
    EXPECT_TRUE(client.readSome(10, 50, &closed).isEmpty());
    EXPECT_FALSE(closed);

    ASSERT_TRUE(server.write("hello world"));
    QByteArray got;
    ASSERT_TRUE(client.readExactly(5, 2000, &got));
    EXPECT_EQ(got, QByteArray("hello"));
    EXPECT_FALSE(client.readExactly(10, 100, &got));  // only 6 more bytes come
}

TEST_F(TcpClientTest, SeesThePeerClose)
{
    ASSERT_TRUE(client.connectWithTimeout(5000));
    ASSERT_TRUE(server.accept());
    server.closePeer();
    bool closed = false;
    client.readSome(10, 2000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(client.connected());
}

TEST_F(TcpClientTest, RefusedConnectFails)
{
    server.stopListening();
    EXPECT_FALSE(client.connectWithTimeout(2000));
    EXPECT_FALSE(client.lastError().isEmpty());
    EXPECT_EQ(client.lastConnectFailure(), TcpClient::ConnectFailure::Refused);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(client.connectionSerial(), 0u);
}

TEST_F(TcpClientTest, UnknownHostSaysSo)
{
    client.setHost("no-such-host.invalid"); // the .invalid domain never resolves
    EXPECT_FALSE(client.connectWithTimeout(2000));
    EXPECT_EQ(client.lastConnectFailure(), TcpClient::ConnectFailure::UnknownHost);
}

TEST_F(TcpClientTest, NoHostFails)
{
    client.setHost("");
    EXPECT_FALSE(client.connectWithTimeout(100));
    client.setHost("127.0.0.1");
    client.setPort(0);
    EXPECT_FALSE(client.connectWithTimeout(100));
}

TEST_F(TcpClientTest, TwoThreadsTakeTheLock)
{
    ASSERT_TRUE(client.connectWithTimeout(5000));
    ASSERT_TRUE(server.accept());
    // Each thread writes its 4-byte records under the lock; nothing interleaves.
    auto writer = [this](char c) {
        for (int i = 0; i < 200; ++i) {
            std::lock_guard guard(client.lock());
            ASSERT_TRUE(client.writeAll(QByteArray(2, c)));
            ASSERT_TRUE(client.writeAll(QByteArray(2, c)));
        }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    const QByteArray got = server.read(1600);
    ASSERT_EQ(got.size(), 1600);
    for (qsizetype i = 0; i < got.size(); i += 4)
        EXPECT_EQ(got.mid(i, 4), QByteArray(4, got[i])) << i;
}

} // namespace
