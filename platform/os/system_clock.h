#pragma once
// Setting the machine's clock (the till takes the data server's time at an
// online login). Setting it needs the privilege to do so (CAP_SYS_TIME on
// Linux); without it the call fails with the system's reason and the clock is
// left as it was.
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace tovix::os {

class SystemClock {
public:
    virtual ~SystemClock() = default;
    // Sets the clock to a local time; false with the reason in *error when
    // the system refuses or the time is invalid.
    virtual bool SetLocalTime(const QDateTime &localTime, QString *error) = 0;
};

// The system's clock through clock_settime(CLOCK_REALTIME).
class PosixSystemClock : public SystemClock {
public:
    bool SetLocalTime(const QDateTime &localTime, QString *error) override;
};

// Tests: keeps every time asked for and leaves the clock alone; refuses with
// `refusal` when it is set.
class RecordingSystemClock : public SystemClock {
public:
    bool SetLocalTime(const QDateTime &localTime, QString *error) override;

    QList<QDateTime> times;
    QString refusal;
};

// The clock the program sets (PosixSystemClock unless replaced).
SystemClock &systemClock();
// Installs a clock (null: the system's again); returns the one it replaces.
std::shared_ptr<SystemClock> setSystemClock(std::shared_ptr<SystemClock> clock);

} // namespace tovix::os
