/*
 * Runs the heartbeat on its own std::thread. Execute sleeps for the interval or until Terminate
 * wakes it, then calls runPass. runPass reads the login flags and the data connection from U_glo,
 * sends a heartbeat when one is needed, and records the outcome in G_JMPTIME and ftj before
 * passing it to showState.
 */
#include "cashier/store/thread_net.h"

#include "platform/core/clock.h"
#include "platform/basekit/u_glo.h"
#include "platform/net/heartbeat.h"
#include "platform/net/tcp_client.h"

#include <cmath>

namespace tovix::cashier {

using tovix::basekit::U_glo;

TThread_Net::TThread_Net(HeartbeatOptions options, std::function<void(bool online)> showState,
                         std::function<void(const QString &why)> logFailure)
    : options_(options), showState_(std::move(showState)), logFailure_(std::move(logFailure))
{
}

TThread_Net::~TThread_Net()
{
    // Terminate wakes the sleep first, so the join below does not wait out an interval.
    Terminate();
    waitFor();
}

void TThread_Net::start()
{
    if (thread_.joinable())
        return;
    running_ = true;
    thread_ = std::thread([this] { Execute(); });
}

void TThread_Net::Terminate()
{
    {
        std::lock_guard lock(mutex_);
        // Setting the flag under the mutex means the wait predicate in Execute cannot miss it
        // between its check and its sleep.
        terminated_ = true;
    }
    wake_.notify_all();
}

void TThread_Net::waitFor()
{
    // Joining from the heartbeat's own thread would throw std::system_error, so that case is
    // skipped.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TThread_Net::Execute()
{
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, options_.interval, [this] { return terminated_; });
            if (terminated_)
                break;
        }
        // a failed pass never ends the heartbeat, and leaves a line in the log
        QString failure;
        try {
            runPass();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown exception");
        }
        // A logger that throws is swallowed as well, so it cannot end the loop either.
        if (!failure.isNull() && logFailure_) {
            try {
                logFailure_(QStringLiteral("heartbeat pass failed: ") + failure);
            } catch (...) {
            }
        }
    }
    running_ = false;
}

TThread_Net::Pass TThread_Net::runPass()
{
    auto &g = U_glo();
    auto onlineLogin = [&g] { return g.floginflag.load() && g.ftjlogin.load(); };
    if (!onlineLogin())
        return Pass::Skipped;
    net::TcpClient *client = g.G_DBTCP;
    if (!client)
        return Pass::Skipped;
    const QDateTime last = g.G_JMPTIME.load();
    // Elapsed seconds are rounded. With quietSeconds 30, a last success 30.4 s ago rounds to 30
    // and the pass is skipped, while 30.6 s rounds to 31 and a heartbeat is sent. A down
    // connection or no recorded success also sends.
    if (client->connected() && last.isValid()
        && std::llround(double(last.msecsTo(tovix::now())) / 1000.0) <= options_.quietSeconds)
        return Pass::Skipped;
    const bool sent = net::sendHeartbeat(*client) != net::HeartbeatResult::Failed;
    // gone offline by hand, or logged out, while the frame went
    if (!onlineLogin())
        return Pass::Skipped;
    if (sent)
        g.G_JMPTIME = tovix::now();
    // ftj marks the till as offline, and the bill lists read it to choose the local store.
    g.ftj = !sent;
    showState_(sent);
    return sent ? Pass::Online : Pass::Offline;
}

} // namespace tovix::cashier
