/*
 * Exercises TcpClient against a LocalServer on the loopback address. The fixture points the client
 * at the server's port and counts the connect and disconnect callbacks. Each test then drives
 * connects, writes, reads and disconnects, and checks the client's state, its connection serial,
 * its failure kind and its error text. A test calls server.accept() after connectWithTimeout and
 * before the server reads or writes. The table test runs several failing calls in turn on one
 * fixture, and the last test checks that client.lock() keeps two threads' records whole.
 */
#include "platform/net/tcp_client.h"
#include "tests/support/local_server.h"
#include "tests/support/qt_printers.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using tovix::net::TcpClient;
using tovix::testing::LocalServer;

namespace {

class TcpClientTest : public ::testing::Test {
protected:
    LocalServer server;
    TcpClient client;
    // These counters are bumped only by the callbacks set in SetUp, so tests can check that each
    // callback fires once per real change of state.
    int connects = 0;
    int disconnects = 0;

    void SetUp() override
    {
        client.setHost("127.0.0.1");
        // The port comes from the running server, so no test depends on a fixed port being free.
        client.setPort(server.port());
        client.setOnConnected([this] { ++connects; });
        client.setOnDisconnected([this] { ++disconnects; });
    }
};

TEST_F(TcpClientTest, ConnectsWritesAndDisconnects)
{
    EXPECT_FALSE(client.connected());
    // Streaming lastError makes a failed connect show its reason in the test output.
    ASSERT_TRUE(client.connectWithTimeout(5000)) << client.lastError().toStdString();
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(connects, 1);
    // The serial is 0 before any connection, as RefusedConnectFails shows, and the first
    // successful connect makes it 1.
    EXPECT_EQ(client.connectionSerial(), 1u);

    const QByteArray data(100000, 'x');
    ASSERT_TRUE(client.writeAll(QByteArray("head") + data));
    // 4 + 100000 bytes are sent in one writeAll, and the server must read exactly that many, in
    // order.
    EXPECT_EQ(server.read(4 + data.size()), QByteArray("head") + data);

    client.disconnect();
    // A second disconnect must do nothing: disconnects stays at 1.
    client.disconnect();
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(client.writeAll("x"));
    // Disconnecting keeps the serial. Only the next successful connect raises it, here to 2.
    EXPECT_EQ(client.connectionSerial(), 1u);
    ASSERT_TRUE(client.connectWithTimeout(5000)); // a new connection
    EXPECT_EQ(client.connectionSerial(), 2u);
}

TEST_F(TcpClientTest, ReadsWithTimeOut)
{
    ASSERT_TRUE(client.connectWithTimeout(5000));
    ASSERT_TRUE(server.accept());
    bool closed = true;
    // closed is preset to true, so the next check proves that a plain time-out with the link still
    // open clears it.
    EXPECT_TRUE(client.readSome(10, 50, &closed).isEmpty());
    EXPECT_FALSE(closed);

    ASSERT_TRUE(server.write("hello world"));
    QByteArray got;
    ASSERT_TRUE(client.readExactly(5, 2000, &got));
    EXPECT_EQ(got, QByteArray("hello"));
    // 11 bytes were sent and 5 taken, so a read of 10 within 100 ms cannot complete.
    EXPECT_FALSE(client.readExactly(10, 100, &got));  // only 6 more bytes come
}

TEST_F(TcpClientTest, SeesThePeerClose)
{
    ASSERT_TRUE(client.connectWithTimeout(5000));
    ASSERT_TRUE(server.accept());
    server.closePeer();
    // closed is preset to false, so only readSome can set it.
    bool closed = false;
    client.readSome(10, 2000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(client.connected());
}

TEST_F(TcpClientTest, RefusedConnectFails)
{
    // With no listener the connect is refused at once rather than timing out.
    server.stopListening();
    EXPECT_FALSE(client.connectWithTimeout(2000));
    EXPECT_FALSE(client.lastError().isEmpty());
    EXPECT_EQ(client.lastConnectFailure(), TcpClient::ConnectFailure::Refused);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(disconnects, 0);
    // A failed connect fires neither callback and leaves the serial at 0.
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
    // An empty host fails, and so does port 0 with a valid host.
    EXPECT_FALSE(client.connectWithTimeout(100));
    client.setHost("127.0.0.1");
    client.setPort(0);
    EXPECT_FALSE(client.connectWithTimeout(100));
}

// The failures a user may read, each in Chinese; a time-out says it is one.
TEST_F(TcpClientTest, FailuresAreSaidInChinese)
{
    // Each case has a trace name, a call that should fail and return its result, a fragment the
    // error text must hold, and whether the failure is a time-out.
    const struct {
        const char *name;
        std::function<bool(TcpClient &, LocalServer &)> fail; // false when the call failed
        const char *says;
        bool timedOut;
    } cases[] = {
        {"no host",
         [](TcpClient &c, LocalServer &) {
             c.setHost("");
             return c.connectWithTimeout(100);
         },
         "没有设置服务器地址或端口", false},
        {"write without a connection", [](TcpClient &c, LocalServer &) { return c.writeAll("x"); }, "没有连接到服务器", false},
        {"unknown host",
         [](TcpClient &c, LocalServer &) {
             c.setHost("no-such-host.invalid");
             return c.connectWithTimeout(2000);
         },
         "主机名", false},
        {"read timed out",
         [](TcpClient &c, LocalServer &s) {
             QByteArray got;
             // Connect and accept succeed, but nothing is sent, so the 4-byte read times out after
             // 50 ms. This is the only case expecting lastErrorTimedOut.
             return c.connectWithTimeout(5000) && s.accept() && c.readExactly(4, 50, &got);
         },
         "接收超时", true},
        {"peer closed",
         [](TcpClient &c, LocalServer &s) {
             QByteArray got;
             // If the setup itself fails, returning true makes the EXPECT_FALSE below flag the
             // case.
             if (!c.connectWithTimeout(5000) || !s.accept())
                 return true;
             s.closePeer();
             return c.readExactly(4, 5000, &got);
         },
         "对方关闭了连接", false},
        {"refused",
         [](TcpClient &c, LocalServer &s) {
             // The server stays closed for the rest of the loop, so this case must come last,
             // after every case that needs to connect.
             s.stopListening();
             return c.connectWithTimeout(2000);
         },
         "对方拒绝连接", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // This clears the previous case's connection and host.
        client.disconnect();
        client.setHost("127.0.0.1");
        EXPECT_FALSE(c.fail(client, server));
        EXPECT_TRUE(client.lastError().contains(QString::fromUtf8(c.says))) << client.lastError().toStdString();
        // No Latin letter may appear anywhere, so no untranslated text can leak into the message.
        EXPECT_FALSE(client.lastError().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << client.lastError().toStdString();
        EXPECT_EQ(client.lastErrorTimedOut(), c.timedOut);
    }
}

TEST_F(TcpClientTest, TwoThreadsTakeTheLock)
{
    ASSERT_TRUE(client.connectWithTimeout(5000));
    ASSERT_TRUE(server.accept());
    // Each thread writes its 4-byte records under the lock; nothing interleaves.
    auto writer = [this](char c) {
        for (int i = 0; i < 200; ++i) {
            // Holding the lock across both 2-byte writes keeps each thread's 4-byte record
            // contiguous on the wire.
            std::lock_guard guard(client.lock());
            ASSERT_TRUE(client.writeAll(QByteArray(2, c)));
            ASSERT_TRUE(client.writeAll(QByteArray(2, c)));
        }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    // 2 threads × 200 records × 4 bytes = 1600 bytes.
    const QByteArray got = server.read(1600);
    ASSERT_EQ(got.size(), 1600);
    for (qsizetype i = 0; i < got.size(); i += 4)
        EXPECT_EQ(got.mid(i, 4), QByteArray(4, got[i])) << i;
}

} // namespace
