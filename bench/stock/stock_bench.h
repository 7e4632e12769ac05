#pragma once
// The parts of tovix-bench-stock beside the stock documents: the month-end
// close and the cost recompute, the balance check, the stock counts and the
// system settings.
#include "bench/common/bench_support.h"
#include "bench/common/form_support.h"

#include <QDate>
#include <QStringList>
#include <memory>

namespace tovix::bench::stock {

// The counts the runs work on, made in the working copy before it is served:
// a full count of a warehouse whose every stock row the summary lists, with
// entries holding part of them; a partial count whose entry holds the lines
// a count save sends. Neither is approved.
struct CountSet {
    QString fullNumber, fullWarehouse;
    int fullRows = 0, fullCounted = 0; // stock rows of the warehouse, items in its entries
    QString partNumber, partWarehouse;
    int partLines = 0;
};
CountSet prepareCounts(tovix::sql::Session &s, const QDate &day);

// The statements the dialogs and count forms sent, for the bare runs.
struct StockSent {
    QString settingsBatch;
    std::vector<StatementLog::Exec> countChunks; // one save of the partial count
};

// The forms through the data calls as they stand (in-process or loopback):
// the count summary and save, the balance check on 242, the settings dialog
// 901 opened and confirmed (as ADMIN: the settings batch writes the menu
// rows). log: the forms' data calls; sent (when given) keeps what they sent.
void measureStockForms(const QString &where, int runs, const Options &o, const CountSet &counts,
                       const std::shared_ptr<StatementLog> &log, StockSent *sent);

// The bare statements through call (engine or loopback): the summary of the
// full and partial count, the count save's chunks, the balance check, the
// settings dialog's reads and batch.
void measureStockStatements(const QString &where, int runs, const Call &call, const CountSet &counts,
                            const StockSent &sent);

// The month-end close, each run on a private copy of the set: the bare
// statements through the engine (Tag 3 on the last month of the set, the
// start state alone, a stream of about 100 000 lines, Tag 1 over the whole
// set) and Tag 3 from the dialog's button to its message.
void measureMonthEnd(const Options &o, const QDate &day);
// The routine close (the costs already current) of the same month beside
// its floor: its SQLite statements replayed in plain SQLite.
void measureRoutineCloseAtFloor(const Options &o, const QDate &day);
// Only the full recompute with the till's bills, on a copy a first full
// recompute has brought up to date.
void measureRecomputeAgainWithBills(const Options &o);

} // namespace tovix::bench::stock
