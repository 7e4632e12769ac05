#pragma once
// The program's clock: every read of the current date and time goes through
// now() and today(). Each program installs the system clock first thing in
// its main(); tests pin it to one instant (TestDatabase does, for the engine
// too), so nothing they check changes when a run crosses midnight.
//
// Times are wall-clock values, as SQL datetimes are (see wall_clock.h): the
// local date and time of day, with no zone that could make them invalid.
#include <QDateTime>
#include <memory>
#include <mutex>

namespace tovix {

class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time as a wall-clock value.
    virtual QDateTime now() const = 0;
};

// The machine's clock.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

// A clock that stands still until it is set or moved (tests).
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime &at);
    QDateTime now() const override;
    void set(const QDateTime &at);
    void advanceSecs(qint64 seconds);

private:
    mutable std::mutex mutex_;
    QDateTime at_;
};

// The clock in use (the system's unless one was installed).
std::shared_ptr<const Clock> clock();
// Installs a clock (null: the system's again); returns the one it replaces.
std::shared_ptr<const Clock> installClock(std::shared_ptr<const Clock> clock);

QDateTime now();
QDate today();

// Installs a clock for a scope and puts the earlier one back after it.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<const Clock> clock) : previous_(installClock(std::move(clock))) {}
    ~ScopedClock() { installClock(std::move(previous_)); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    std::shared_ptr<const Clock> previous_;
};

} // namespace tovix
