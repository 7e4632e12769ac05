// The stock counts (the summary of a full count, a count saved in chunks),
// the balance check on the month-end dialog and the settings dialog: the
// forms, then the statements they sent bare.
#include "bench/common/data_calls.h"
#include "bench/stock/stock_bench.h"
#include "modules/stock/closing/closing_forms.h"
#include "modules/stock/closing/closing_logic.h"
#include "modules/stock/counts/count_forms.h"
#include "modules/stock/counts/count_logic.h"
#include "modules/stock/settings/settings_forms.h"
#include "modules/stock/settings/settings_logic.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>
#include <QPushButton>
#include <chrono>
#include <cstdio>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

namespace tovix::bench::stock {

namespace {

using Steady = std::chrono::steady_clock;
using tovix::basekit::QuotedStr;

// The full count has 10 entries of 2 000 codes each, so 20 000 codes are counted. The partial
// count is one entry of 2 000 lines.
constexpr int kFullEntries = 10, kPerFullEntry = 2000, kPartLines = 2000;

// What the settings dialog reads when it opens, before the menu rows.
const char *const kSettingsReads[] = {"select * from d1999 where mtype=7190 and t=1", "select top 1 * from d712",
                                      "select * from sys_co"};

// An entry of count over the stock rows of warehouse from lo (inclusive) to
// hi (exclusive; empty: to the end), counted as booked.
void addEntry(tovix::sql::Session &s, const QString &entry, const QString &count, const QString &warehouse,
              const QDate &day, const QString &lo, const QString &hi)
{
    // The entry's head row ties the entry to its count (D8301NOID) and its warehouse, dated on
    // day.
    mustRun(s, QStringLiteral("INSERT INTO D8300 (NOID, D8301NOID, CK_ID, BDATE, STRPARAM1, USER_ID, NOTE) VALUES "
                              "(%1, %2, %3, %4, '盘点组', 'ADMIN', '')")
                   .arg(QuotedStr(entry), QuotedStr(count), QuotedStr(warehouse), QuotedStr(day.toString(Qt::ISODate))));
    // Copies each stock row of the warehouse whose WL_ID lies from lo up to but not including hi,
    // and only for items with a D1801DW row where T = 1. An entry can therefore hold fewer lines
    // than it has codes. The booked quantity KC is counted as is, a negative KC as 0, and price
    // and money are 0.
    mustRun(s, QStringLiteral("INSERT INTO D8300A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY, NOTE) SELECT %1, r.CK_ID, "
                              "r.WL_ID, w.ADW, CASE WHEN r.KC > 0 THEN r.KC ELSE 0 END, 0, 0, '' FROM D1802 r INNER "
                              "JOIN D1801DW w ON w.WL_ID = r.WL_ID AND w.T = 1 WHERE r.CK_ID = %2 AND r.WL_ID >= %3%4")
                   .arg(QuotedStr(entry), QuotedStr(warehouse), QuotedStr(lo),
                        hi.isEmpty() ? QString() : QStringLiteral(" AND r.WL_ID < ") + QuotedStr(hi)));
}

// kind goes into the count's ca column; prepareCounts passes 1 for the full count and 0 for the
// partial one, and countSummarySql later gets the same value.
void addCount(tovix::sql::Session &s, const QString &number, const QString &warehouse, const QDate &day, int kind)
{
    mustRun(s, QStringLiteral("INSERT INTO D8301 (NOID, T, CK_ID, BDATE, STRPARAM1, USER_ID, ca, NOTE) VALUES "
                              "(%1, 0, %2, %3, '盘点组', 'ADMIN', %4, '')")
                   .arg(QuotedStr(number), QuotedStr(warehouse), QuotedStr(day.toString(Qt::ISODate)))
                   .arg(kind));
}

// The item codes of a warehouse's stock rows, in order, from the first or the last.
QStringList stockedItems(tovix::sql::Session &s, const QString &warehouse, int count, bool last)
{
    // With last set, the order is DESC. The list then runs from the highest code down, and its
    // back() is the lowest of those last codes.
    const auto r = s.run(QStringLiteral("SELECT TOP %1 WL_ID FROM D1802 WHERE CK_ID = %2 ORDER BY WL_ID %3")
                             .arg(count)
                             .arg(QuotedStr(warehouse), last ? QStringLiteral("DESC") : QString()));
    // Only a failed query dies here. A short or empty result comes back as is, and the callers
    // check its size.
    if (!r.ok || !r.rows)
        die(r.error.left(300));
    QStringList items;
    for (const auto &row : r.rows->rows)
        items << row[0].toString();
    return items;
}

// A single host, created on first use and kept for the program's life, serves every dialog opened
// through openDialog.
tovix::testing::RecordingHost &dialogHost()
{
    static tovix::testing::RecordingHost host;
    return host;
}

// Opens the dialog module code as the host does; drive works it while it shows.
void openDialog(int code, const std::function<void(tovix::basekit::TFrm_Base &)> &drive)
{
    // The record carries every right. While the driver is in scope, drive gets the forms the
    // module shows, and ProcDLL2 returns once they are closed.
    const tovix::basekit::Trecord r = tovix::testing::moduleRecord(code, tovix::testing::kAllRights);
    tovix::basekit::ScopedModalDriver driver(drive);
    ProcDLL2(&r, &dialogHost());
}

// The count of number in its list (opened with its filter's default), in
// "Edit"; work drives its editor.
void editCount(tovix::documents::DocumentList &list, const QString &number,
               const std::function<void(tovix::stock::TCK231_1 &)> &work)
{
    // The count must be visible under the list's default filter. locate also makes it the current
    // row, which Act_Edit then opens.
    if (!list.AdoQry_Main->locate(QStringLiteral("NOID"), number))
        die(QStringLiteral("the count list does not show %1").arg(number));
    tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) {
        auto *e = qobject_cast<tovix::stock::TCK231_1 *>(&f);
        // Any other form the editor shows modally is passed over untouched.
        if (!e)
            return;
        work(*e);
    });
    list.Act_Edit->trigger();
}

void measureCountForms(const QString &where, int runs, const CountSet &c, const std::shared_ptr<StatementLog> &log,
                       StockSent *sent)
{
    // openList writes a time into its third argument, which is not used here.
    double ignored = 0;
    auto list = openList(231, false, ignored);
    Timings summary;
    int rows = 0;
    for (int i = 0; i < runs; ++i)
        editCount(*list, c.fullNumber, [&](tovix::stock::TCK231_1 &e) {
            // Time runs from the summary action to the grid's viewport painted. The editor is then
            // cancelled, so each run reopens it from the list.
            const auto t0 = Steady::now();
            e.Act_Other->trigger();
            paintNow(e.DBGridEh->view()->viewport());
            summary.add(msSince(t0));
            rows = e.AdoQry_Main->recordCount();
            e.setModalResult(tovix::basekit::mrCancel);
        });
    // The summary gives a line per stock row of the warehouse (the same join as fullRows), counted
    // or not. So the check is against fullRows, not against the 20 000 counted.
    if (rows != c.fullRows)
        die(QStringLiteral("the full count's summary gave %1 lines, not %2").arg(rows).arg(c.fullRows));
    print(QStringLiteral("count: 汇总 of a full count, %1 counted (%2)").arg(c.fullCounted).arg(where), summary, rows);

    Timings save;
    for (int i = 0; i < runs; ++i)
        editCount(*list, c.partNumber, [&](tovix::stock::TCK231_1 &e) {
            e.Act_Other->trigger();
            if (e.AdoQry_Main->recordCount() != c.partLines)
                die(QStringLiteral("the partial count's summary gave %1 lines").arg(e.AdoQry_Main->recordCount()));
            // With the pauses between chunks made empty, the time covers only the chunks' work.
            // before marks where this save's statements start in the log.
            e.ChunkPause = [](int) {}; // the pauses are not timed
            const size_t before = log->execs.size();
            const auto t0 = Steady::now();
            e.Act_Save->trigger();
            save.add(msSince(t0));
            // mrNone means the save did not close the editor, so it did not complete.
            if (e.ModalResult() == tovix::basekit::mrNone)
                die(QStringLiteral("the count's save left the editor open"));
            // Only the first run's statements are kept. measureStockStatements replays them bare
            // as the count's chunks.
            if (sent && i == 0)
                sent->countChunks.assign(log->execs.begin() + std::ptrdiff_t(before), log->execs.end());
        });
    print(QStringLiteral("count: save of %1 lines in chunks, beyond the pauses (%2)").arg(c.partLines).arg(where),
          save, c.partLines);
}

void measureBalanceForm(const QString &where, int runs)
{
    Timings t;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        std::chrono::steady_clock::time_point t0;
        bool seen = false;
        tovix::basekit::ScopedRecordingSink sink;
        openDialog(242, [&](tovix::basekit::TFrm_Base &f) {
            // Every form the driver sees is marked cancelled first, so each closes as soon as
            // drive returns. This includes the rows form that the check may open inside the click.
            f.setModalResult(tovix::basekit::mrCancel);
            // When the check finds rows, its rows form opens modally during the click. It is timed
            // from the same t0, and seen keeps the message path from adding a second figure.
            if (auto *rowsShown = qobject_cast<tovix::stock::TCK342_1 *>(&f)) {
                // The first rows shown.
                paintNow(rowsShown->DBGridEh->view()->viewport());
                t.add(msSince(t0));
                // With no temporary query, the run counts 0 rows.
                rows = rowsShown->AdoQry_Tmp ? rowsShown->AdoQry_Tmp->recordCount() : 0;
                seen = true;
                return;
            }
            auto *d = qobject_cast<tovix::stock::TCK342 *>(&f);
            if (!d)
                die(QStringLiteral("242 opened no month-end dialog"));
            t0 = Steady::now();
            d->bsSkinButton4->click();
            // If no rows form appeared, the time to the message is the figure. The message must
            // then be the balanced text, or the data set is not as expected.
            if (!seen) {
                t.add(msSince(t0));
                if (sink->lastText() != tovix::stock::balancedText())
                    die(QStringLiteral("the balance check said ") + sink->lastText());
            }
        });
    }
    // rows stays 0 when every run was balanced.
    print(QStringLiteral("balance check, to the rows or the message (%1)").arg(where), t, rows);
}

void measureSettingsForm(const QString &where, int runs, const std::shared_ptr<StatementLog> &log, StockSent *sent)
{
    Timings opened, confirmed;
    for (int i = 0; i < runs; ++i) {
        // t0 is taken before the module opens. The "opens" figure therefore includes the dialog's
        // reads and its first paint.
        const auto t0 = Steady::now();
        openDialog(901, [&](tovix::basekit::TFrm_Base &f) {
            auto *d = qobject_cast<tovix::stock::TRVsys_co *>(&f);
            if (!d)
                die(QStringLiteral("901 opened no settings dialog"));
            paintNow(d);
            opened.add(msSince(t0));
            const auto t1 = Steady::now();
            d->btn_ok->click();
            confirmed.add(msSince(t1));
            if (d->ModalResult() != tovix::basekit::mrOk)
                die(QStringLiteral("the settings dialog stayed open"));
            // The last statement logged by the time OK returns is taken as the batch, once, from
            // the first run.
            if (sent && i == 0 && !log->execs.empty())
                sent->settingsBatch = log->execs.back().sql;
        });
    }
    print(QStringLiteral("settings 901: opens filled (%1)").arg(where), opened, 1);
    print(QStringLiteral("settings 901: confirmed, the batch stored (%1)").arg(where), confirmed, 1);
}

// One statement through call, runs times: its median and percentiles.
void timeStatement(const QString &name, int runs, const Call &call, const QString &sql, const QString &operation = {})
{
    Timings t;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        const Answer a = call(sql, operation);
        t.add(msSince(t0));
        if (!a.ok)
            die(name + QStringLiteral(": ") + a.error.left(300));
        rows = a.rows;
    }
    print(name, t, rows);
}

} // namespace

// Sets up two counts with fixed numbers: a full one of warehouse 01 and a partial one of warehouse
// 02, with their entries under BPL numbers.
CountSet prepareCounts(tovix::sql::Session &s, const QDate &day)
{
    CountSet c;
    c.fullNumber = QStringLiteral("BPD0000001");
    c.fullWarehouse = QStringLiteral("01");
    c.partNumber = QStringLiteral("BPD0000002");
    c.partWarehouse = QStringLiteral("02");
    // Rows left by an earlier run with these prefixes are removed, lines before heads, so the
    // inserts below do not meet existing numbers.
    mustRun(s, QStringLiteral("DELETE FROM D8300A WHERE NOID LIKE 'BPL%'; DELETE FROM D8300 WHERE NOID LIKE 'BPL%'; "
                              "DELETE FROM D8301A WHERE NOID LIKE 'BPD%'; DELETE FROM D8301 WHERE NOID LIKE 'BPD%'"));
    c.fullRows = firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D1802 INNER JOIN D1801DW ON D1801DW.WL_ID = "
                                              "D1802.WL_ID AND D1801DW.T = 1 WHERE D1802.CK_ID = %1")
                                   .arg(QuotedStr(c.fullWarehouse)))
                     .toInt();
    // A full count of the warehouse: entries of 2 000 items each, in item order.
    const QStringList items = stockedItems(s, c.fullWarehouse, kFullEntries * kPerFullEntry + 1, false);
    // 20 001 codes are needed, so that items[20000] exists as the tenth entry's exclusive upper
    // bound.
    if (items.size() <= kFullEntries * kPerFullEntry)
        die(QStringLiteral("warehouse %1 stocks fewer than %2 items").arg(c.fullWarehouse).arg(items.size()));
    addCount(s, c.fullNumber, c.fullWarehouse, day, 1);
    for (int e = 0; e < kFullEntries; ++e)
        addEntry(s, QStringLiteral("BPL%1").arg(e + 1, 7, 10, QLatin1Char('0')), c.fullNumber, c.fullWarehouse, day,
                 items[e * kPerFullEntry], items[(e + 1) * kPerFullEntry]);
    c.fullCounted = kFullEntries * kPerFullEntry;
    // A partial count of another warehouse: one entry of its last items.
    const QStringList last = stockedItems(s, c.partWarehouse, kPartLines, true);
    if (last.size() < kPartLines)
        die(QStringLiteral("warehouse %1 stocks fewer than %2 items").arg(c.partWarehouse).arg(kPartLines));
    addCount(s, c.partNumber, c.partWarehouse, day, 0);
    // lo is the lowest of the 2 000 last codes and hi is empty, so the entry runs to the end of
    // the warehouse. Its number BPL0000099 stays clear of the full count's entries.
    addEntry(s, QStringLiteral("BPL0000099"), c.partNumber, c.partWarehouse, day, last.back(), {});
    c.partLines = kPartLines;
    return c;
}

void measureStockForms(const QString &where, int runs, const Options &o, const CountSet &counts,
                       const std::shared_ptr<StatementLog> &log, StockSent *sent)
{
    measureCountForms(where, runs, counts, log, sent);
    measureBalanceForm(where, runs);
    // The settings batch writes the menu rows: only a user with the settings right may.
    Options admin = o;
    // After the settings are measured, the session logs back in as the options' user, so later
    // measurements run as that user.
    admin.user = QStringLiteral("ADMIN");
    login(admin);
    measureSettingsForm(where, runs, log, sent);
    login(o);
}

void measureStockStatements(const QString &where, int runs, const Call &call, const CountSet &c, const StockSent &sent)
{
    // The kinds 1 and 0 match what addCount stored for the full and the partial count.
    timeStatement(QStringLiteral("count: the full summary, the query (%1)").arg(where), runs, call,
                  tovix::stock::countSummarySql(1, c.fullNumber, c.fullWarehouse));
    timeStatement(QStringLiteral("count: the partial summary, the query (%1)").arg(where), runs, call,
                  tovix::stock::countSummarySql(0, c.partNumber, c.partWarehouse));
    // Skipped when the form run recorded no chunks. In each timed run, the chunks are sent in
    // order with their operations.
    if (!sent.countChunks.empty()) {
        Timings t;
        for (int i = 0; i < runs; ++i) {
            const auto t0 = Steady::now();
            for (const StatementLog::Exec &e : sent.countChunks) {
                const Answer a = call(e.sql, e.operation);
                if (!a.ok)
                    die(QStringLiteral("a count chunk: ") + a.error.left(300));
            }
            t.add(msSince(t0));
        }
        print(QStringLiteral("count: the save's %1 chunks of %2 lines (%3)")
                  .arg(sent.countChunks.size())
                  .arg(c.partLines)
                  .arg(where),
              t, c.partLines);
    }
    timeStatement(QStringLiteral("balance check, the view (%1)").arg(where), runs, call,
                  tovix::stock::balanceCheckSql());
    Timings reads;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        QStringList queries;
        // Three fixed reads plus the menu boxes make the four reads the label names, all in one
        // timed run.
        for (const char *q : kSettingsReads)
            queries << QString::fromLatin1(q);
        queries << tovix::stock::menuBoxesSql();
        for (const QString &q : queries) {
            const Answer a = call(q, {});
            if (!a.ok)
                die(q + QStringLiteral(": ") + a.error.left(300));
        }
        reads.add(msSince(t0));
    }
    print(QStringLiteral("settings 901: its four reads (%1)").arg(where), reads, 1);
    // The stored batch is sent with operation "E". It is timed only when the settings form run
    // captured it.
    if (!sent.settingsBatch.isEmpty())
        timeStatement(QStringLiteral("settings 901: its batch (%1)").arg(where), runs, call, sent.settingsBatch,
                      QStringLiteral("E"));
}

} // namespace tovix::bench::stock
