#include "platform/core/clock.h"

#include "platform/core/wall_clock.h"

namespace tovix {

namespace {

std::mutex installed_mutex;
std::shared_ptr<const Clock> installed;

const std::shared_ptr<const Clock> &systemClock()
{
    static const std::shared_ptr<const Clock> system = std::make_shared<SystemClock>();
    return system;
}

} // namespace

QDateTime SystemClock::now() const
{
    return toWallClock(QDateTime::currentDateTime());
}

FixedClock::FixedClock(const QDateTime &at) : at_(toWallClock(at)) {}

QDateTime FixedClock::now() const
{
    std::lock_guard lock(mutex_);
    return at_;
}

void FixedClock::set(const QDateTime &at)
{
    std::lock_guard lock(mutex_);
    at_ = toWallClock(at);
}

void FixedClock::advanceSecs(qint64 seconds)
{
    std::lock_guard lock(mutex_);
    at_ = at_.addSecs(seconds);
}

std::shared_ptr<const Clock> clock()
{
    std::lock_guard lock(installed_mutex);
    return installed ? installed : systemClock();
}

std::shared_ptr<const Clock> installClock(std::shared_ptr<const Clock> clock)
{
    std::lock_guard lock(installed_mutex);
    std::swap(installed, clock);
    return clock;
}

QDateTime now()
{
    return clock()->now();
}

QDate today()
{
    return now().date();
}

} // namespace tovix
