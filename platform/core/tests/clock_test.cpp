// The program's clock and the wall-clock date-times.
#include "platform/core/clock.h"
#include "platform/core/wall_clock.h"

#include "tests/support/time_zone.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using tovix::testing::ScopedTimeZone;

TEST(Clock, InstalledClockIsReadUntilTheScopeEnds)
{
    const QDateTime lateEvening(QDate(2026, 3, 28), QTime(23, 59, 59));
    {
        auto fixed = std::make_shared<tovix::FixedClock>(lateEvening);
        tovix::ScopedClock pinned(fixed);
        EXPECT_EQ(tovix::now().toString(Qt::ISODate), "2026-03-28T23:59:59Z");
        EXPECT_EQ(tovix::today(), QDate(2026, 3, 28));
        fixed->advanceSecs(1);
        EXPECT_EQ(tovix::today(), QDate(2026, 3, 29));
        {
            tovix::ScopedClock inner(std::make_shared<tovix::FixedClock>(QDateTime(QDate(2030, 1, 1), QTime(8, 0))));
            EXPECT_EQ(tovix::today(), QDate(2030, 1, 1));
        }
        EXPECT_EQ(tovix::today(), QDate(2026, 3, 29));
    }
    // the system's again
    EXPECT_LE(qAbs(tovix::now().secsTo(tovix::toWallClock(QDateTime::currentDateTime()))), 5);
}

// A wall-clock value keeps its date and time of day in every zone, in the
// hour daylight saving skips and in the one it repeats.
TEST(WallClock, HoldsTimesTheZoneSkipsOrRepeats)
{
    for (const char *zone : {"Europe/Berlin", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);
        // in force: a local time in the skipped hour is no time at all
        EXPECT_EQ(QDateTime(QDate(2026, 3, 29), QTime(2, 30)).isValid(), std::string(zone) != "Europe/Berlin");
        const struct {
            QDate date;
            QTime time;
            const char *text;
        } cases[] = {
            {{2026, 3, 29}, {2, 30}, "2026-03-29 02:30:00"},   // skipped in Berlin
            {{2026, 3, 8}, {2, 30}, "2026-03-08 02:30:00"},    // skipped in New York
            {{2026, 10, 25}, {2, 30}, "2026-10-25 02:30:00"},  // repeated in Berlin
            {{2026, 12, 31}, {23, 59, 59}, "2026-12-31 23:59:59"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.text);
            const QDateTime dt = tovix::wallClock(c.date, c.time);
            ASSERT_TRUE(dt.isValid());
            EXPECT_EQ(dt.toString("yyyy-MM-dd hh:mm:ss"), c.text);
            EXPECT_EQ(tovix::parseWallClock(c.text), dt);
            EXPECT_EQ(tovix::toWallClock(dt), dt);
            EXPECT_EQ(dt.addSecs(3600).secsTo(dt), -3600); // an hour is an hour on the wall
        }
        // a local time becomes its own fields, whatever its offset
        const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0));
        EXPECT_EQ(tovix::toWallClock(summer).toString("yyyy-MM-dd hh:mm:ss"), "2026-07-01 12:00:00");
        tovix::ScopedClock pinned(std::make_shared<tovix::FixedClock>(tovix::wallClock({2026, 3, 29}, {2, 30})));
        EXPECT_EQ(tovix::now().toString("yyyy-MM-dd hh:mm:ss"), "2026-03-29 02:30:00");
    }
    EXPECT_FALSE(tovix::parseWallClock("2026-02-30").isValid());
    EXPECT_FALSE(tovix::parseWallClock("29.03.2026").isValid());
    EXPECT_EQ(tovix::parseWallClock("2026-03-29 02:30:00.250").time(), QTime(2, 30, 0, 250));
}

} // namespace
