#pragma once
// The groups of tovix-bench-pos, one source file each. A group takes the
// options and the day the program's clock stands at, makes the copies of the
// set it needs and prints its figures.
#include "bench/common/bench_support.h"

#include <QDate>
#include <memory>

namespace tovix::bench::pos {

// --only: the sales reports' cases timed are those whose name holds it.
extern QString g_only;

// A copy of the set for one destructive run (or a prepared state), gone with
// it.
struct PrivateCopy {
    QTemporaryDir dir;
    std::unique_ptr<tovix::sql::Database> db;
    explicit PrivateCopy(const QString &source);
    // The copy's file; close db before another copy is made from it.
    QString path() const;
};

// Pins the program's clock (and the engine's GETDATE) to 10:00 of the day
// after the newest till bill of the set; returns that day.
QDate pinClockToBills(tovix::sql::Session &s);

// The daily close: its terminal list over every bill line open, and the
// close of about 50 000 open lines from "日结(F2)" to "日结完成!!" beside its
// bare batch.
void measureDailyClose(const Options &o);

// The member list and its searches on 100 000 members (added to a copy
// where the set has fewer), bare and in the list form, and a member's
// purchase history.
void measureMembers(const Options &o);
// The POS bills (719): the list with its default filter, whole and paged, a
// bill's view and a member bill's delete with its reversal.
void measureBills(const Options &o);
// The promotions (704): list, editor, the item search and a 500-item save.
void measurePromotions(const Options &o);
// The POS sales summary (722) and detail (721), beside their bare statements.
void measureSalesReports(const Options &o);
// 254 over a month and the POS summary hourly by each preset in parts: to the
// first part and to the last, in-process and on loopback, beside the floor
// and its plan.
void measureResultParts(const Options &o);

} // namespace tovix::bench::pos
