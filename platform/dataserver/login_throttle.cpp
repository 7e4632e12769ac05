/*
 * Throttles login attempts per key with exponential delays. A caller takes a turn for all keys of
 * an attempt, blocking while any key that has failed is being checked or is still inside its
 * delay. It then calls finish with the outcome, which ends the turn, updates the failure count and
 * wakes the waiters. Records live in records_ under mutex_, and time comes from the clock in the
 * options or, without one, a shared steady clock.
 */
#include "platform/dataserver/login_throttle.h"

#include <algorithm>

namespace tovix::dataserver {

namespace {

class SteadyLoginClock : public LoginClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &woken, TimePoint deadline) override
    {
        // max() stands for no deadline, so it waits for a notification alone.
        if (deadline == TimePoint::max())
            woken.wait(lock);
        else
            woken.wait_until(lock, deadline);
    }
};

// Caps each key's failure count, so delay(kMaxFailures) is the longest delay any key can have.
constexpr int kMaxFailures = 1000;
// Besides the longest delay, a turn may wait this long for the check in progress.
constexpr auto kCheckTime = std::chrono::seconds(1);

} // namespace

std::shared_ptr<LoginClock> steadyLoginClock()
{
    static const std::shared_ptr<LoginClock> clock = std::make_shared<SteadyLoginClock>();
    return clock;
}

LoginThrottle::LoginThrottle(LoginThrottleOptions options)
    : options_(std::move(options)), clock_(options_.clock ? options_.clock : steadyLoginClock())
{
}

std::chrono::milliseconds LoginThrottle::delay(int failures) const
{
    if (failures <= 0 || options_.delayMs <= 0)
        return std::chrono::milliseconds(0);
    qint64 ms = options_.delayMs;
    // Doubles once per failure after the first, stopping at the maximum: with delayMs 500 and
    // delayMaxMs 4000, failures 1 to 5 give 500, 1000, 2000, 4000 and 4000.
    for (int i = 1; i < failures && ms < options_.delayMaxMs; ++i)
        ms *= 2;
    // The cap is the larger of the two, so a maximum set below the base delay leaves the base
    // delay in force.
    return std::chrono::milliseconds(std::min<qint64>(ms, std::max(options_.delayMs, options_.delayMaxMs)));
}

LoginThrottle::Turn LoginThrottle::take(const QStringList &keys, const std::function<bool()> &interrupted)
{
    std::unique_lock lock(mutex_);
    // One bound for the whole call: the longest possible delay plus kCheckTime, after which the
    // caller gets TooLong.
    const LoginClock::TimePoint giveUp = clock_->now() + delay(kMaxFailures) + kCheckTime;
    for (;;) {
        if (interrupted && interrupted())
            return Turn::Interrupted;
        const LoginClock::TimePoint now = clock_->now();
        // A key that failed is checked once at a time: the next attempt waits
        // for the outcome of the one in progress, then for its delay.
        bool busy = false;
        LoginClock::TimePoint allowed{};
        for (const QString &k : keys) {
            const auto it = records_.find(k);
            // Keys with no failures never block, even while another attempt on them is in
            // progress.
            if (it != records_.end() && it->second.failures > 0) {
                busy = busy || it->second.checking > 0;
                allowed = std::max(allowed, it->second.allowed);
            }
        }
        if (!busy && now >= allowed) {
            for (const QString &k : keys) {
                // makeRoom skips keys that are being checked, so keys already counted in this turn
                // are not evicted.
                if (!records_.contains(k))
                    makeRoom(now);
                ++records_[k].checking;
            }
            return Turn::Granted;
        }
        if (now >= giveUp)
            return Turn::TooLong;
        // The check in progress wakes the waiters when it ends.
        clock_->waitUntil(lock, changed_, busy ? LoginClock::TimePoint::max() : std::min(allowed, giveUp));
    }
}

int LoginThrottle::finish(const QStringList &keys, Outcome outcome)
{
    int most = 0;
    {
        std::lock_guard lock(mutex_);
        const LoginClock::TimePoint now = clock_->now();
        for (const QString &k : keys) {
            Record &r = records_[k];
            // Clamped at zero, so a finish without a matching take cannot make the count negative.
            r.checking = std::max(0, r.checking - 1);
            if (outcome == Outcome::Succeeded)
                r.failures = 0;
            if (outcome == Outcome::Failed) {
                // The new delay runs from now: a failure 1 s into a 2 s delay gives the next,
                // doubled delay in full.
                r.failures = std::min(r.failures + 1, kMaxFailures);
                r.last = now;
                r.allowed = now + delay(r.failures);
                most = std::max(most, r.failures);
            }
            // A key with no failures and no check in progress carries no state, so its record is
            // dropped.
            if (r.failures == 0 && r.checking == 0)
                records_.erase(k);
        }
    }
    // Notified after the lock is released, so woken waiters need not block on mutex_ at once.
    changed_.notify_all();
    // The highest failure count among the keys after a failure, and 0 after any other outcome.
    return most;
}

void LoginThrottle::wake()
{
    std::lock_guard lock(mutex_);
    // Lets take re-check interrupted(), which it tests only when woken or timed out.
    changed_.notify_all();
}

int LoginThrottle::records() const
{
    std::lock_guard lock(mutex_);
    return int(records_.size());
}

// Called with mutex_ held, before a new key is added.
void LoginThrottle::makeRoom(LoginClock::TimePoint now)
{
    if (int(records_.size()) < options_.maxRecords)
        return;
    // Keys whose delay has long run out first, then the one that failed longest ago.
    const auto stale = delay(kMaxFailures) * 4;
    auto oldest = records_.end();
    for (auto it = records_.begin(); it != records_.end();) {
        // A key in the middle of a check keeps its record.
        if (it->second.checking > 0) {
            ++it;
            continue;
        }
        if (now >= it->second.allowed && now - it->second.last > stale) {
            it = records_.erase(it);
            continue;
        }
        if (oldest == records_.end() || it->second.last < oldest->second.last)
            oldest = it;
        ++it;
    }
    // If the sweep freed no slot, the idle key that failed longest ago goes; when every key is
    // being checked, none does and the map grows past maxRecords.
    if (int(records_.size()) >= options_.maxRecords && oldest != records_.end())
        records_.erase(oldest);
}

} // namespace tovix::dataserver
