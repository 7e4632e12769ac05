/*
 * Sets the machine's wall clock through a replaceable SystemClock. PosixSystemClock reads the
 * given date and time as local wall time, turns it into milliseconds since the epoch and hands
 * that to clock_settime. RecordingSystemClock only records the requests. systemClock and
 * setSystemClock share one pointer under a mutex, which is filled with a PosixSystemClock on first
 * use whenever it is empty.
 */
#include "platform/os/system_clock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

namespace tovix::os {

namespace {

// Guards g_clock in both systemClock and setSystemClock; it is not held while the returned clock
// is used.
std::mutex g_mutex;
std::shared_ptr<SystemClock> g_clock;

} // namespace

bool PosixSystemClock::SetLocalTime(const QDateTime &localTime, QString *error)
{
    // the date and time of day on the wall, in the machine's zone (a
    // wall-clock value carries no zone of its own)
    const QDateTime local(localTime.date(), localTime.time(), Qt::LocalTime);
    if (!localTime.isValid() || !local.isValid()) {
        if (error)
            *error = QStringLiteral("无效的时间");
        return false;
    }
    // For ms = 1700000000123 this gives tv_sec 1700000000 and tv_nsec 123000000.
    const qint64 ms = local.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    if (::clock_settime(CLOCK_REALTIME, &ts) != 0) {
        // errno is copied at once so that building the message cannot change it.
        const int e = errno;
        if (error)
            *error = QStringLiteral("系统拒绝设置时钟: %1").arg(QString::fromLocal8Bit(std::strerror(e)));
        return false;
    }
    return true;
}

bool RecordingSystemClock::SetLocalTime(const QDateTime &localTime, QString *error)
{
    // Kept even when refused, so tests see every attempt.
    times.push_back(localTime);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    return true;
}

SystemClock &systemClock()
{
    std::lock_guard lock(g_mutex);
    // This also refills the pointer after setSystemClock(nullptr), which is how null brings the
    // system clock back.
    if (!g_clock)
        g_clock = std::make_shared<PosixSystemClock>();
    return *g_clock;
}

std::shared_ptr<SystemClock> setSystemClock(std::shared_ptr<SystemClock> clock)
{
    std::lock_guard lock(g_mutex);
    std::shared_ptr<SystemClock> old = std::move(g_clock);
    g_clock = std::move(clock);
    return old;
}

} // namespace tovix::os
