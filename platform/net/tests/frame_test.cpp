#include "platform/os/adapter.h"
#include "platform/os/cipher.h"
#include "platform/net/frame.h"
#include "platform/core/silent_abort.h"
#include "tests/support/local_server.h"
#include "tests/support/qt_printers.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace tovix::net;
using namespace tovix::os;
using tovix::net::TcpClient;
using tovix::testing::LocalServer;

namespace {

const MessageFields kNoFields{};

// Splits received bytes into frames.
QList<FrameMessage> decodeAll(QByteArray bytes)
{
    QList<FrameMessage> out;
    for (;;) {
        FrameMessage m;
        qsizetype used = 0;
        if (decodeFrame(bytes, &m, &used) != FrameStatus::Complete)
            break;
        out << m;
        bytes.remove(0, used);
    }
    EXPECT_TRUE(bytes.isEmpty()) << "undecoded bytes: " << bytes.size();
    return out;
}

} // namespace

TEST(Frame, HeartbeatFramesAreTenBodyBytes)
{
    struct Case { const char *command; const char *hex; };
    const Case cases[] = {
        {"0", "0000000a789c33b0b1b2c385005d"},
        {"00", "0000000a789c3330b0b1b2c38500"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(encodeFrame(c.command, kNoFields).toHex(), QByteArray(c.hex)) << c.command;
        FrameMessage m;
        qsizetype used = 0;
        ASSERT_EQ(decodeFrame(QByteArray::fromHex(c.hex), &m, &used), FrameStatus::Complete);
        EXPECT_EQ(m.command, c.command);
        EXPECT_TRUE(m.shortFrame);
        EXPECT_EQ(used, 14);
    }
    EXPECT_EQ(messageText("0", kNoFields), QByteArray("0<:><:><:><:><:><:><:><:><:>"));
}

TEST(Frame, ConnectFrameDecodesBack)
{
    ConnectInfo info;
    info.userId = "001";
    info.userName = QString::fromUtf8("张三");
    info.dbName = "TOVIX";
    info.version = "5.2";
    info.pos = "*";
    info.guid = "{A1B2}";
    const MessageFields fields = connectFields(info, 3, "001A2B3C4D5E-");
    EXPECT_EQ(fields[0], QString::fromUtf8("001 张三"));
    EXPECT_EQ(fields[1], "TOVIX 5.2");
    EXPECT_EQ(fields[2], "3");
    EXPECT_EQ(DeCryptStr(fields[3], "QUERN"), "001A2B3C4D5E-");
    EXPECT_EQ(fields[4], "*");
    EXPECT_EQ(fields[5], "{A1B2}");

    const QByteArray frame = encodeFrame("Connect", fields);
    EXPECT_EQ(qFromBigEndian<qint32>(frame.constData()), frame.size() - 4);
    FrameMessage m;
    qsizetype used = 0;
    ASSERT_EQ(decodeFrame(frame, &m, &used), FrameStatus::Complete);
    EXPECT_EQ(used, frame.size());
    EXPECT_FALSE(m.shortFrame);
    EXPECT_EQ(m.command, "Connect");
    EXPECT_EQ(m.fields, fields);
}

TEST(Frame, DecoderStatus)
{
    const QByteArray a = encodeFrame("UPDATE", {"1", "2"});
    const QByteArray b = encodeFrame("0", kNoFields);
    QByteArray badBody = a;
    badBody[6] = static_cast<char>(badBody[6] ^ 0x40);

    struct Case { const char *what; QByteArray bytes; FrameStatus status; qsizetype used; };
    const Case cases[] = {
        {"empty", QByteArray(), FrameStatus::Incomplete, 0},
        {"length only", a.left(4), FrameStatus::Incomplete, 0},
        {"cut body", a.left(a.size() - 1), FrameStatus::Incomplete, 0},
        {"two frames", a + b, FrameStatus::Complete, a.size()},
        {"negative length", QByteArray::fromHex("ffffffff00"), FrameStatus::Invalid, 0},
        {"zero length", QByteArray::fromHex("00000000"), FrameStatus::Invalid, 0},
        {"huge length", QByteArray::fromHex("7fffffff"), FrameStatus::Invalid, 0},
        {"damaged body", badBody, FrameStatus::Invalid, 0},
        {"ten bytes, not a heartbeat", QByteArray::fromHex("0000000a") + QByteArray(10, 'x'),
         FrameStatus::Invalid, 0},
    };
    for (const Case &c : cases) {
        FrameMessage m;
        qsizetype used = 0;
        EXPECT_EQ(decodeFrame(c.bytes, &m, &used), c.status) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
    }
}

TEST(Frame, MessageTextParts)
{
    struct Case { QByteArray text; const char *command; MessageFields fields; };
    const Case cases[] = {
        {"A<:>1<:>2<:><:><:><:><:><:><:>9", "A", {"1", "2", "", "", "", "", "", "", "9"}},
        {"A<:>1", "A", {"1"}},
        {"A", "A", {}},
        {"A<:>1<:>2<:>3<:>4<:>5<:>6<:>7<:>8<:>9<:>10", "A",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9<:>10"}},
    };
    for (const Case &c : cases) {
        const FrameMessage m = parseMessageText(c.text);
        EXPECT_EQ(m.command, c.command) << c.text.constData();
        EXPECT_EQ(m.fields, c.fields) << c.text.constData();
    }
}

class TcpSendTest : public ::testing::Test {
protected:
    LocalServer server;
    TcpClient client;
    int disconnects = 0;

    void SetUp() override
    {
        SendFailed = false;
        client.setHost("127.0.0.1");
        client.setPort(server.port());
        client.setTag(7);
        client.setOnDisconnected([this] { ++disconnects; });
        setConnectInfoProvider([] {
            ConnectInfo info;
            info.userId = "01";
            info.userName = QString::fromUtf8("收银员");
            info.dbName = "DB";
            info.version = "V1";
            info.pos = "*";
            info.guid = "G-1";
            info.cipherKey = "KEY2";
            return info;
        });
    }
    void TearDown() override { setConnectInfoProvider(nullptr); }
};

TEST_F(TcpSendTest, ConnectsOnDemandAndAnnouncesFirst)
{
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    TCPsend(client, "0");
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(client.connected());
    EXPECT_GE(LastFrameTime(), before);

    TCPsend(client, "SQL", QString::fromUtf8("select '甲'"), "x");  // already connected
    const QList<FrameMessage> frames = decodeAll(server.readAll());
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0].command, "Connect");
    EXPECT_EQ(frames[0].fields[0], QString::fromUtf8("01 收银员"));
    EXPECT_EQ(frames[0].fields[1], "DB V1");
    EXPECT_EQ(frames[0].fields[2], "7");
    EXPECT_EQ(DeCryptStr(frames[0].fields[3], "KEY2"), GetAdapterAddress(0));
    EXPECT_EQ(frames[0].fields[4], "*");
    EXPECT_EQ(frames[0].fields[5], "G-1");
    EXPECT_EQ(frames[1].command, "0");
    EXPECT_TRUE(frames[1].shortFrame);
    EXPECT_EQ(frames[2].command, "SQL");
    EXPECT_EQ(frames[2].fields[0], QString::fromUtf8("select '甲'"));
    EXPECT_FALSE(SendFailed);
}

TEST_F(TcpSendTest, ShortHeartbeatHasItsOwnTime)
{
    TCPsend(client, "1");
    const QDateTime frameTime = LastFrameTime();
    TCPsend(client, "00");
    EXPECT_EQ(LastFrameTime(), frameTime);
    EXPECT_GE(LastShortFrameTime(), frameTime);
}

TEST_F(TcpSendTest, FailureSetsSendFailedAndAbortsSilently)
{
    server.stopListening();
    bool after = false;
    auto caller = [&] {
        TCPsend(client, "0");
        after = true;  // must not run
    };
    EXPECT_THROW(caller(), tovix::SilentAbort);
    EXPECT_FALSE(after);
    EXPECT_TRUE(SendFailed);
    EXPECT_FALSE(client.connected());
}

TEST_F(TcpSendTest, ReconnectsAndAnnouncesAgainAfterThePeerLeft)
{
    TCPsend(client, "0");
    ASSERT_TRUE(server.accept());
    ASSERT_EQ(decodeAll(server.readAll()).size(), 2);
    server.closePeer();

    TCPsend(client, "0");
    ASSERT_TRUE(server.accept());
    const QList<FrameMessage> frames = decodeAll(server.readAll());
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].command, "Connect");
    EXPECT_EQ(frames[1].command, "0");
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(SendFailed);
}

TEST_F(TcpSendTest, LostPeerWithoutServerFails)
{
    TCPsend(client, "0");
    ASSERT_TRUE(server.accept());
    server.closePeer();
    server.stopListening();
    EXPECT_THROW(TCPsend(client, "SQL", "x"), tovix::SilentAbort);
    EXPECT_TRUE(SendFailed);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(disconnects, 1);
}
