#pragma once
// Runs a test under a time zone ("Europe/Berlin") and puts the earlier one
// back after it.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace tovix::testing {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool had_;
    QByteArray old_;
};

} // namespace tovix::testing
