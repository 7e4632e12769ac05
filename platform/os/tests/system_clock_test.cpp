#include "platform/os/system_clock.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tovix::os;

// The system's clock is never set by a test: only the refusal of a time that
// does not exist, which is decided before the system is asked.
TEST(SystemClock, InvalidTimeIsRefusedWithAReason)
{
    PosixSystemClock clock;
    QString error;
    EXPECT_FALSE(clock.SetLocalTime(QDateTime(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SystemClock, InstalledClockIsUsedUntilReplaced)
{
    auto fake = std::make_shared<RecordingSystemClock>();
    fake->refusal = QStringLiteral("Operation not permitted");
    const auto old = setSystemClock(fake);
    const QDateTime t(QDate(2026, 12, 13), QTime(8, 0));
    QString error;
    EXPECT_FALSE(systemClock().SetLocalTime(t, &error));
    EXPECT_EQ(error, "Operation not permitted");
    EXPECT_EQ(fake->times, QList<QDateTime>{t});
    setSystemClock(old);
    EXPECT_NE(&systemClock(), fake.get());
}
