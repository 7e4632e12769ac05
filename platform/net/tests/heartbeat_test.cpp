#include "platform/net/frame.h"
#include "platform/net/heartbeat.h"
#include "tests/support/frame_commands.h"
#include "tests/support/local_server.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <future>
#include <thread>

using namespace tovix::net;
using tovix::net::TcpClient;
using tovix::testing::LocalServer;

namespace {

// The commands written, every byte in a whole frame.
QStringList commandsIn(const QByteArray &bytes)
{
    QByteArray rest;
    const QStringList out = tovix::testing::frameCommands(bytes, &rest);
    EXPECT_TRUE(rest.isEmpty()) << "undecoded bytes: " << rest.size();
    return out;
}

// Holds the client's lock on a thread of its own, as a data call in progress does.
class CallInProgress {
public:
    explicit CallInProgress(TcpClient &client)
        : thread_([this, &client] {
              std::lock_guard guard(client.lock());
              held_.set_value();
              release_.get_future().wait();
          })
    {
        held_.get_future().wait();
    }
    ~CallInProgress()
    {
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> held_, release_;
    std::thread thread_;
};

} // namespace

TEST(Heartbeat, NeverWaitsForACallAndSaysWhetherTheServerAnswers)
{
    struct Case {
        const char *name;
        bool connected;      // the shared client is up before the beat
        bool callRunning;    // another thread holds the shared client
        bool listening;      // the server takes new connections
        HeartbeatResult result;
        QStringList shared;  // frames the shared connection carries
        QStringList aside;   // frames on a connection of the heartbeat's own
    };
    const Case cases[] = {
        {"idle connection", true, false, true, HeartbeatResult::Sent, {"0"}, {}},
        {"connection down", false, false, true, HeartbeatResult::Sent, {"Connect", "0"}, {}},
        {"call in progress", true, true, true, HeartbeatResult::SentAside, {}, {"0"}},
        {"call in progress, server gone", true, true, false, HeartbeatResult::Failed, {}, {}},
        {"connection down, server gone", false, false, false, HeartbeatResult::Failed, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server;
        TcpClient client;
        client.setHost("127.0.0.1");
        client.setPort(server.port());
        if (c.connected) {
            ASSERT_TRUE(client.connectWithTimeout(5000));
            ASSERT_TRUE(server.accept());
        }
        if (!c.listening)
            server.stopListening();
        HeartbeatResult result;
        {
            std::unique_ptr<CallInProgress> call = c.callRunning ? std::make_unique<CallInProgress>(client) : nullptr;
            result = sendHeartbeat(client);
            // The call keeps its connection whatever the heartbeat found.
            if (c.callRunning) {
                EXPECT_TRUE(client.connected());
            }
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(client.connected(), result == HeartbeatResult::Sent || c.callRunning);
        if (!c.connected && c.listening) {
            ASSERT_TRUE(server.accept());
        }
        if (c.connected || c.listening) {
            EXPECT_EQ(commandsIn(server.readAll(200)), c.shared);
        }
        if (c.listening && c.callRunning) {
            ASSERT_TRUE(server.accept(1000));
            EXPECT_EQ(commandsIn(server.readAll()), c.aside);
        }
    }
}
