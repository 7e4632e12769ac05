#pragma once
// Failed logins slow the next ones down, per key (a user code, a peer
// address), across all connections: after a failure the key's next attempt
// waits its delay, and one attempt of a key that failed is checked at a
// time, so parallel connections gain nothing over one.
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tovix::dataserver {

// The time of the login waits; tests step it by hand.
class LoginClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~LoginClock() = default;
    virtual TimePoint now() const = 0;
    // Waits on woken (lock held) until it is notified or the deadline passes
    // (TimePoint::max(): until notified). May return early.
    virtual void waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &woken, TimePoint deadline) = 0;
};

// The steady clock.
std::shared_ptr<LoginClock> steadyLoginClock();

struct LoginThrottleOptions {
    int delayMs = 500;     // after the first failure
    int delayMaxMs = 15000; // doubling up to this
    // Keys remembered at most (besides those being checked): the stalest go first.
    int maxRecords = 10000;
    std::shared_ptr<LoginClock> clock; // null: the steady clock
};

class LoginThrottle {
public:
    explicit LoginThrottle(LoginThrottleOptions options);

    enum class Turn { Granted, Interrupted, TooLong };
    // Waits for the turn of an attempt with these keys: no key that failed
    // being checked by another attempt, and the delay of each run out. Keys
    // without failures are checked side by side (a morning's logins). Gives up
    // after delayMaxMs of waiting (TooLong), or when interrupted() turns true
    // (checked again after wake()). A granted turn ends with finish().
    Turn take(const QStringList &keys, const std::function<bool()> &interrupted);
    enum class Outcome { Failed, Succeeded, Undecided };
    // The end of a granted turn: a failure counts for every key and returns
    // the highest count; a success forgets the keys; an attempt that could
    // not be checked (the database failed) changes no count.
    int finish(const QStringList &keys, Outcome outcome);
    // Waiting takers look at interrupted() again.
    void wake();

    std::chrono::milliseconds delay(int failures) const;
    int records() const;

private:
    struct Record {
        int failures = 0;
        LoginClock::TimePoint last{};   // last failure
        LoginClock::TimePoint allowed{}; // the next attempt not before
        int checking = 0; // attempts being checked
    };
    void makeRoom(LoginClock::TimePoint now);

    const LoginThrottleOptions options_;
    std::shared_ptr<LoginClock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<QString, Record> records_;
};

} // namespace tovix::dataserver
