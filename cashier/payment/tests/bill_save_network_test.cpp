// The bill save in the networked edition when the connection drops after the
// data server stored the bill and before its answer reached the till: the
// sale counts as stored and reaches the server once, also after the next
// upload of what the till stored offline.
#include "cashier/payment/bill_save.h"
#include "cashier/store/tests/networked_fixture.h"
#include "cashier/sync/sync_engine.h"

#include "platform/basekit/messages.h"
#include "platform/dataserver/protocol.h"
#include "tests/support/local_server.h"
#include "tests/support/qt_printers.h"

#include <QDateTime>

#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::testing::Rows;

namespace {

// A loopback hop in front of the data server that passes every frame both
// ways, except that once an execute call holding `marker` went through, the
// server's answer to it is swallowed and the till's connection closed.
class DroppingHop {
public:
    DroppingHop(quint16 serverPort, QString marker) : serverPort_(serverPort), marker_(std::move(marker))
    {
        thread_ = std::thread([this] { run(); });
    }
    ~DroppingHop()
    {
        stop_ = true;
        thread_.join();
    }
    quint16 port() const { return quint16(listener_.port()); }
    bool dropped() const { return dropped_; }

private:
    struct Pipe {
        int till = -1, server = -1;
        QByteArray fromTill, fromServer;
        qint64 dropAnswerTo = -1; // the id of the call whose answer is swallowed
    };

    void run()
    {
        std::vector<Pipe> pipes;
        while (!stop_) {
            std::vector<pollfd> fds{{listener_.listeningFd(), POLLIN, 0}};
            for (const Pipe &p : pipes) {
                fds.push_back({p.till, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            const size_t polled = pipes.size();
            if (fds[0].revents & POLLIN)
                pipes.push_back(open());
            for (size_t i = 0; i < polled; ++i) {
                Pipe &p = pipes[i];
                bool alive = true;
                if (fds[1 + 2 * i].revents)
                    alive = pass(p.till, p.server, p.fromTill, p, true);
                if (alive && fds[2 + 2 * i].revents)
                    alive = pass(p.server, p.till, p.fromServer, p, false);
                if (!alive) {
                    ::close(p.till);
                    ::close(p.server);
                    p.till = p.server = -1;
                }
            }
            std::erase_if(pipes, [](const Pipe &p) { return p.till < 0; });
        }
        for (Pipe &p : pipes) {
            ::close(p.till);
            ::close(p.server);
        }
    }

    Pipe open()
    {
        Pipe p;
        p.till = listener_.acceptConnection(0);
        p.server = tovix::testing::connectToLocalPort(serverPort_);
        if (p.till < 0 || p.server < 0) {
            for (int fd : {p.till, p.server})
                if (fd >= 0)
                    ::close(fd);
            p.till = p.server = -1;
        }
        return p;
    }

    // Reads what arrived on from and passes its complete frames to to; false
    // when the pipe is to be closed.
    bool pass(int from, int to, QByteArray &buffer, Pipe &p, bool tillSide)
    {
        char buf[65536];
        const ssize_t n = ::recv(from, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        buffer.append(buf, n);
        for (;;) {
            quint32 length = 0;
            if (buffer.size() < 4 || !tovix::data::frameLength(buffer.constData(), &length)
                || buffer.size() < 4 + qsizetype(length))
                return true;
            const QByteArray frame = buffer.left(4 + qsizetype(length));
            buffer.remove(0, frame.size());
            const auto inbound = tovix::data::classifyFrame(frame.mid(4));
            if (inbound.kind == tovix::data::InboundFrame::Message) {
                try {
                    if (tillSide) {
                        const auto q = tovix::data::decodeRequest(inbound.payload);
                        if (!dropped_ && q.type == tovix::data::MessageType::Exec && q.sql.contains(marker_))
                            p.dropAnswerTo = q.id;
                    } else if (p.dropAnswerTo >= 0
                               && tovix::data::decodeResponse(inbound.payload).id == quint32(p.dropAnswerTo)) {
                        dropped_ = true; // stored on the server; the till never hears of it
                        return false;
                    }
                } catch (const tovix::data::ProtocolError &) {
                }
            }
            if (::send(to, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) != frame.size())
                return false;
        }
    }

    tovix::testing::LocalServer listener_;
    quint16 serverPort_;
    QString marker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropped_{false};
    std::thread thread_;
};

class LostAnswerTest : public tovix::testing::NetworkedStoreTest {
protected:
    void SetUp() override
    {
        NetworkedStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        auto &g = U_glo();
        g.GPOSPARAM19 = 2;
        till.TerminalId = till.BillPrefix = QStringLiteral("001");
        till.WarehouseId = QStringLiteral("01");
        till.BillCounter = 10000001;
        server->run("INSERT INTO D702 (VIPID, VIPNAME, VIPF, VIPM, VIPC) VALUES ('V1', '张三', 100, 50, 5)");
        // The till talks to the data server through the hop.
        hop = std::make_unique<DroppingHop>(tcp->port(), QStringLiteral("INSERT INTO D712 "));
        client.disconnect();
        connectClient(hopClient, hop->port());
        g.ftj = false;
    }
    void TearDown() override
    {
        tovix::basekit::resetDataConnections();
        U_glo().G_DBTCP = &client;
        hopClient.disconnect();
        hop.reset();
        NetworkedStoreTest::TearDown();
    }

    // Two lines, 95 due, paid with cash and maybe stored value.
    SaleBill bill(const QString &storedValue)
    {
        SaleBill b;
        b.billNumber = till.BillPrefix + QString::number(till.BillCounter);
        b.warehouseId = till.WarehouseId;
        b.terminalId = till.TerminalId;
        b.userId = U_glo().G_UserId;
        b.memberCard = QStringLiteral("V1");
        b.billDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        b.lines = {{QStringLiteral("1001"), QStringLiteral("6901"), 1, 2, 30, 30, 60, 1, 0},
                   {QStringLiteral("1002"), QStringLiteral("6902"), 2, 1, 35, 35, 35, 1, 0}};
        b.total = 95;
        const double cash = 100 - storedValue.toDouble();
        b.pay = {QStringLiteral("95.00"), QStringLiteral("0"), QStringLiteral("0"), storedValue,
                 QStringLiteral("0"), QString::number(cash, 'f', 2), QStringLiteral("5.00")};
        return b;
    }
    SaleContext context()
    {
        SaleContext c;
        c.online = true;
        c.pointsRate = 10;
        return c;
    }

    TillState till;
    std::unique_ptr<DroppingHop> hop;
    tovix::net::TcpClient hopClient;
};

} // namespace

TEST_F(LostAnswerTest, ASaleStoredBeforeTheConnectionDroppedIsStoredOnce)
{
    struct Case {
        const char *name;
        QString storedValue;
        Rows head;  // NOID, points, S4, S6
        const char *vipm; // the member's balance after the sale
        const char *keptOffline; // copies in the local store (a stored-value sale needs the server)
    };
    const Case cases[] = {
        {"cash", "0", {{"00110000001", "9", "0", "100"}}, "50", "1"},
        {"stored value", "20.00", {{"00110000001", "9", "20", "80"}}, "30", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SaleBill b = bill(c.storedValue);
        const SaveOutcome out = saveSale(till, b, context(), SaveCalls::standard());
        EXPECT_TRUE(hop->dropped());
        EXPECT_EQ(out.answer, QStringLiteral("Y")) << out.stop.toStdString();
        EXPECT_EQ(b.billNumber, QStringLiteral("00110000001"));
        EXPECT_EQ(remote("select NOID,VIPF,S4,S6 from D712"), c.head);
        EXPECT_EQ(remote("select count(*) from D712A"), (Rows{{"2"}}));
        EXPECT_EQ(remote("select VIPF,VIPM from D702"), (Rows{{"109", QString::fromLatin1(c.vipm)}}));
        EXPECT_TRUE(U_glo().ftj); // the dropped connection took the till offline
        EXPECT_EQ(local("select count(*) from D712"), (Rows{{QString::fromLatin1(c.keptOffline)}}));

        // Back online, the upload of what the till kept offline adds nothing.
        U_glo().ftj = false;
        SyncCalls calls;
        SyncEngine sync(calls, till.WarehouseId, till.TerminalId);
        EXPECT_TRUE(sync.upload()) << sync.error().toStdString();
        EXPECT_EQ(remote("select NOID,F,TJ from D712"), (Rows{{"00110000001", "1", "0"}}));
        EXPECT_EQ(remote("select count(*) from D712A"), (Rows{{"2"}}));
        EXPECT_EQ(local("select count(*) from D712"), (Rows{{"0"}}));

        server->run("DELETE FROM D712; UPDATE D702 SET VIPF=100, VIPM=50");
        hop = std::make_unique<DroppingHop>(tcp->port(), QStringLiteral("INSERT INTO D712 "));
        hopClient.disconnect();
        connectClient(hopClient, hop->port());
    }
}
