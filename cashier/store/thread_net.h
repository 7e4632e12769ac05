#pragma once
// The heartbeat of the data connection: while a user is logged in online it
// sends "0" when the connection is down or has been quiet too long, and
// switches the till online or offline by the outcome.
#include "cashier/store/sys_global.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovix::cashier {

class TThread_Net {
public:
    enum class Pass { Skipped, Online, Offline };

    // showState runs on the heartbeat's thread and must hand the change on
    // (TFrm_Sys_Global::showConnectionState does). logFailure is told, on
    // the same thread, why a pass failed; the heartbeat goes on.
    TThread_Net(HeartbeatOptions options, std::function<void(bool online)> showState,
                std::function<void(const QString &why)> logFailure = {});
    ~TThread_Net(); // stops and waits
    TThread_Net(const TThread_Net &) = delete;
    TThread_Net &operator=(const TThread_Net &) = delete;

    void start();
    // Ends the loop at its next wake-up (it is woken at once).
    void Terminate();
    void waitFor();
    bool running() const { return running_; }

    // One pass of the loop after its sleep.
    Pass runPass();

private:
    void Execute();

    HeartbeatOptions options_;
    std::function<void(bool)> showState_;
    std::function<void(const QString &)> logFailure_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool terminated_ = false;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace tovix::cashier
