// tovix-bench-stock: the stock documents on a year of stock documents. How
// long the material-issue and transfer lists take to open (the default
// filter and a whole year), from the module's action to the rows shown; how
// long the opening-stock list takes with its filter's default (active items,
// every warehouse) for the whole result; how long a 200-line save takes, from
// the save action to the list row written, "Add" and "Edit" (20 lines
// changed, 5 removed, 5 added): a material issue and a goods-into-stock
// document (their re-pricing included), a transfer, an assembly (its head
// totals included); and the arrival check of an approved 200-line transfer,
// from "全数收货" through "确认" to the list row written. Beside the forms,
// the statements they sent go bare through the engine.
//
// Then the stock counts, month-end and settings: "汇总" on a full count of a
// warehouse (every stock row, 20 000 items in its entries) to the lines
// shown; a count of 2 000 lines saved in chunks, the pauses between them not
// timed; the balance check on 242 to the rows or the message; the settings
// dialog 901 opened filled and confirmed (as ADMIN). Their statements bare
// through the engine and, with --server, through a data server on loopback
// (as ADMIN). Last, each run on a private copy of the set: the month-end
// close (Tag 3) of the month the set ends in, bare and from the dialog's
// button to its message (as ADMIN), the recompute's start state alone, a recompute of
// about 100 000 movement rows and the full recompute (Tag 1), alone and
// with a till saving a bill every two seconds (the bills' waits); at most 5
// runs each, 3 of the full recompute; with the bills also on a copy a first
// recompute has brought up to date. --month-end runs only these,
// --bills-again only the last. --month-end --floor runs only the routine
// close (on a copy a first close has brought up to date) beside its floor:
// the SQLite statements of its call replayed in plain SQLite on a copy in
// the same state, with the slowest of them and the engine's time over the
// floor's.
//
//   tovix-bench-stock --db FILE [--runs 10] [--server [--user 01] [--password bench]] [--month-end [--floor]]
//
// FILE is a database with the large data set (tovix-demo-data --size
// large); it is copied into a temporary folder and only the copy is used.
// The program's clock stands at the day after the set's last delivery. New
// documents await approval (approval on, G_SKSTR "0"). Prints the median,
// the 95th and 99th percentiles and the maximum in milliseconds; the
// password is also ADMIN's.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "bench/common/form_support.h"
#include "bench/common/raw_sqlite.h"
#include "bench/stock/stock_bench.h"
#include "modules/documents/document_forms.h"
#include "modules/stock/arrival/arrival_forms.h"
#include "modules/stock/documents/stock_forms.h"
#include "modules/stock/opening/opening_stock_forms.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::bench;
using namespace tovix::documents;
using tovix::basekit::QuotedStr;
using tovix::basekit::TFrm_Base;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kLines = 200;

// What the runs share.
struct Data {
    QString warehouse = QStringLiteral("01"), receiving; // the transfer's receiving warehouse
    QStringList items;                                   // kLines + 5, stocked in the warehouse
    QString mainItem, mainUnit, mainUnitRow;             // the assembly's main item, its base unit
};

Data readData(tovix::sql::Session &s)
{
    Data d;
    if (firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D8401")).toInt() < 1000 ||
        firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D8303")).toInt() < 1000)
        die(QStringLiteral("the data set has no year of stock documents (tovix-demo-data --size large)"));
    d.receiving = firstValue(
        s, QStringLiteral("SELECT TOP 1 CK_ID FROM D1007 WHERE CK_ID <> %1 ORDER BY CK_ID").arg(QuotedStr(d.warehouse)));
    if (d.receiving.isEmpty())
        die(QStringLiteral("the data set has one warehouse only"));
    const auto items = s.run(QStringLiteral("SELECT TOP %1 D1801.WL_ID, D1801DW.ADW, D1801DW.DW_ID FROM D1801 INNER "
                                            "JOIN D1801DW ON D1801DW.WL_ID = D1801.WL_ID AND D1801DW.T = 1 INNER JOIN "
                                            "D1802 ON D1802.WL_ID = D1801.WL_ID AND D1802.CK_ID = %2 WHERE "
                                            "D1801.WL_YS = 1 ORDER BY D1801.WL_ID DESC")
                                 .arg(kLines + 6)
                                 .arg(QuotedStr(d.warehouse)));
    if (!items.ok || !items.rows)
        die(items.error);
    if (int(items.rows->rows.size()) < kLines + 6)
        die(QStringLiteral("warehouse %1 stocks fewer than %2 items").arg(d.warehouse).arg(kLines + 6));
    for (const auto &r : items.rows->rows)
        d.items << r[0].toString();
    const auto &main = items.rows->rows.back();
    d.items.removeLast();
    d.mainItem = main[0].toString();
    d.mainUnitRow = main[1].toString();
    d.mainUnit = main[2].toString();
    return d;
}

// The statements the forms sent, kept from the in-process runs for the
// engine's turn.
struct Sent {
    std::vector<std::pair<QString, QString>> lists; // name, query
    struct Save {
        QString name;
        std::vector<QString> numbers;
        std::vector<StatementLog::Exec> adds, edits;
    };
    std::vector<Save> saves;
    std::vector<StatementLog::Exec> checks; // the arrival checks' batches
};

std::shared_ptr<StatementLog> g_log;

// ---------------------------------------------------------------- lists

struct ListCase {
    int code;
    const char *name;
    bool built; // the form exists yet
};
const ListCase kLists[] = {
    {217, "material-issue list", true},
    {233, "transfer list", true},
    {234, "arrival-check list", true},
};

void notBuilt(const QString &name) { std::printf("%-62s not built yet, not timed\n", qPrintable(name)); }

void measureLists(const QString &where, int runs, Sent *sent)
{
    for (const ListCase &c : kLists)
        for (const bool year : {false, true}) {
            const QString name = QStringLiteral("%1 opens, %2")
                                     .arg(QString::fromLatin1(c.name), year ? QStringLiteral("a year")
                                                                             : QStringLiteral("default filter"));
            if (!c.built) {
                notBuilt(QStringLiteral("%1 (%2)").arg(name, where));
                continue;
            }
            Timings t;
            int rows = 0;
            for (int i = 0; i < runs; ++i) {
                double ms = 0;
                auto list = openList(c.code, year, ms);
                t.add(ms);
                rows = list->AdoQry_Main->recordCount();
                if (sent && i == 0)
                    sent->lists.emplace_back(name, list->ListSql());
            }
            if (rows == 0)
                die(QStringLiteral("the %1 showed no rows").arg(QString::fromLatin1(c.name)));
            print(QStringLiteral("%1 (%2)").arg(name, where), t, rows);
        }
}

// The opening-stock list opened as from the menu, its filter confirmed as it
// stands; ms: until its rows are painted.
std::unique_ptr<tovix::stock::Tck341> openOpeningStock(double &ms)
{
    const auto t0 = Steady::now();
    auto list = tovix::testing::openModule<tovix::stock::Tck341>(&ProcDLL2, 241, [](TFrm_Base &f) {
        auto *filter = dynamic_cast<tovix::basekit::TFrm_Base_Dialog *>(&f);
        if (!filter)
            die(QStringLiteral("the opening-stock list opened no filter"));
        filter->btn_ok->click();
    });
    if (!list)
        die(QStringLiteral("module 241 opened no list"));
    list->show();
    paintNow(list->DBGridEh->view()->viewport());
    ms = msSince(t0);
    return list;
}

void measureOpeningStock(const QString &where, int runs, Sent *sent)
{
    Timings t;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        double ms = 0;
        auto list = openOpeningStock(ms);
        t.add(ms);
        rows = list->AdoQry_Main->recordCount();
        if (sent && i == 0)
            sent->lists.emplace_back(QStringLiteral("opening-stock list opens, filter's default"), list->ListSql());
    }
    if (rows == 0)
        die(QStringLiteral("the opening-stock list showed no rows"));
    print(QStringLiteral("opening-stock list opens, filter's default (%1)").arg(where), t, rows);
}

// ---------------------------------------------------------------- saves

enum class SaveKind { Plain, Transfer, Assembly };
struct SaveCase {
    SaveKind kind;
    int code;
    const char *name;
    bool built;
};
const SaveCase kSaves[] = {
    {SaveKind::Plain, 217, "material issue", true},
    {SaveKind::Plain, 219, "goods into stock", true},
    {SaveKind::Transfer, 233, "transfer", true},
    {SaveKind::Assembly, 221, "assembly", true},
};

// A line typed: the item, then its quantity and price.
void typeLine(DocumentEditor &e, const QString &item, const QString &quantity, const QString &price)
{
    auto &l = *e.AdoQry_Main;
    l.append();
    l.fieldByName("WL_ID")->setText(item);
    if (l.state() == tovix::data::DataSetState::Browse)
        l.edit();
    l.fieldByName("SL")->setText(quantity);
    l.fieldByName("DJ")->setText(price);
    l.post();
}

void fillNew(DocumentEditor &e, SaveKind kind, const Data &data)
{
    auto &w = *qobject_cast<WarehouseEditor *>(&e);
    w.CK_ID->setText(data.warehouse);
    if (kind == SaveKind::Transfer)
        qobject_cast<tovix::stock::TCK233_1 *>(&e)->CK_ID_IN->setText(data.receiving);
    if (kind == SaveKind::Assembly) {
        auto &a = *qobject_cast<tovix::stock::AssemblyEditor *>(&e);
        a.wl_id->setText(data.mainItem);
        a.DW_ID->setText(data.mainUnit);
        a.ADW->setText(data.mainUnitRow); // as the unit lookup's pick leaves it
        a.sl->setText(QStringLiteral("4"));
    }
    for (int n = 0; n < kLines; ++n)
        typeLine(e, data.items[n], QString::number(1 + n % 9), QStringLiteral("%1.50").arg(2 + n % 40));
}

// 20 lines changed, 5 removed, 5 added.
void fillEdit(DocumentEditor &e, const Data &data)
{
    auto &ds = *e.AdoQry_Main;
    if (ds.recordCount() != kLines)
        die(QStringLiteral("the document came back with %1 lines").arg(ds.recordCount()));
    for (int n = 1; n <= 20; ++n) {
        ds.setRecNo(n);
        ds.edit();
        ds.fieldByName("SL")->setText(QStringLiteral("1"));
        ds.post();
    }
    for (int n = 0; n < 5; ++n) {
        ds.setRecNo(21);
        ds.deleteRecord();
    }
    for (int n = 0; n < 5; ++n)
        typeLine(e, data.items[kLines + n], QStringLiteral("2"), QStringLiteral("3.50"));
}

void measureSaves(const QString &where, int runs, const Data &data, Sent *sent)
{
    for (const SaveCase &c : kSaves) {
        const QString name = QString::fromLatin1(c.name);
        if (!c.built) {
            notBuilt(QStringLiteral("%1: save (%2)").arg(name, where));
            continue;
        }
        double ignored = 0;
        auto list = openList(c.code, false, ignored);
        Timings add, edit;
        QString number;
        Sent::Save kept{name, {}, {}, {}};
        tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *e = qobject_cast<DocumentEditor *>(&f);
            if (!e)
                return; // another dialog: left as it is
            const bool adding = e->EntryMode == tovix::basekit::kModeAdd;
            if (adding)
                fillNew(*e, c.kind, data);
            else
                fillEdit(*e, data);
            const size_t before = g_log->execs.size();
            const auto t0 = Steady::now();
            e->Act_Save->trigger();
            (adding ? add : edit).add(msSince(t0));
            if (e->ModalResult() == tovix::basekit::mrNone)
                die(QStringLiteral("the save left the editor open"));
            number = e->Edit1->text();
            if (g_log->execs.size() == before)
                die(QStringLiteral("the save sent no batch"));
            (adding ? kept.adds : kept.edits).push_back(g_log->execs.back());
            if (adding)
                kept.numbers.push_back(number);
        });
        for (int i = 0; i < runs; ++i) {
            list->Act_Add->trigger();
            if (list->AdoQry_Main->fieldByName("NOID")->asString() != number)
                die(QStringLiteral("the list row of %1 was not written").arg(number));
            list->Act_Edit->trigger();
        }
        print(QStringLiteral("%1: save, Add of %2 lines (%3)").arg(name).arg(kLines).arg(where), add, kLines);
        print(QStringLiteral("%1: save, Edit 20/-5/+5 lines (%2)").arg(name, where), edit, kLines);
        if (sent)
            sent->saves.push_back(std::move(kept));
    }
}

// ---------------------------------------------------------------- arrival check

const QString kArrivalNumber = QStringLiteral("BENCHARRIVAL");

// An approved transfer of kLines lines from the warehouse into the receiving
// one, dated day, for the arrival check to confirm.
void seedArrivalTransfer(tovix::sql::Session &s, const Data &d, const QDate &day)
{
    QStringList items;
    for (int n = 0; n < kLines; ++n)
        items << QuotedStr(d.items[n]);
    const QString user = firstValue(s, QStringLiteral("SELECT MIN(USER_ID) FROM sys_user"));
    const auto r = s.run(QStringLiteral("DELETE FROM D8303 WHERE NOID = %1;"
                                        "INSERT INTO D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE, USER_ID) "
                                        "VALUES (%1, 1, %2, %3, %4, %5);"
                                        "INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY) "
                                        "SELECT %1, %2, WL_ID, ADW, 3, 2.5, 7.5 FROM D1801DW "
                                        "WHERE T = 1 AND WL_ID IN (%6);")
                             .arg(QuotedStr(kArrivalNumber), QuotedStr(d.warehouse), QuotedStr(d.receiving),
                                  QuotedStr(day.toString(Qt::ISODate)), QuotedStr(user), items.join(u',')));
    if (!r.ok)
        die(QStringLiteral("the transfer to check: ") + r.error);
}

// The arrival check of the seeded transfer, opened from the arrival list:
// "全数收货", then "确认", until the list row is written.
void measureArrivalCheck(const QString &where, int runs, Sent *sent)
{
    double ignored = 0;
    auto list = openList(234, false, ignored);
    if (!list->AdoQry_Main->locate(QStringLiteral("NOID"), kArrivalNumber))
        die(QStringLiteral("the arrival-check list does not show transfer %1").arg(kArrivalNumber));
    Timings t;
    std::vector<StatementLog::Exec> batches;
    tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
        auto *e = qobject_cast<tovix::stock::TCK234_1 *>(&f);
        if (!e)
            return; // another dialog: left as it is
        if (e->AdoQry_Main->recordCount() != kLines)
            die(QStringLiteral("the transfer came with %1 lines").arg(e->AdoQry_Main->recordCount()));
        const size_t before = g_log->execs.size();
        const auto t0 = Steady::now();
        e->Act_Other->trigger();
        e->Act_Save->trigger();
        t.add(msSince(t0));
        if (e->ModalResult() == tovix::basekit::mrNone)
            die(QStringLiteral("the check left the editor open"));
        if (g_log->execs.size() == before)
            die(QStringLiteral("the check sent no batch"));
        batches.push_back(g_log->execs.back());
    });
    for (int i = 0; i < runs; ++i) {
        list->Act_Edit->trigger();
        if (list->AdoQry_Main->fieldByName("NOID")->asString() != kArrivalNumber ||
            !list->AdoQry_Main->fieldByName("Y")->asBoolean())
            die(QStringLiteral("the list row of the check was not written"));
    }
    print(QStringLiteral("arrival check of %1 lines: all received, confirmed (%2)").arg(kLines).arg(where), t, kLines);
    if (sent)
        sent->checks = std::move(batches);
}

// ---------------------------------------------------------------- engine

void measureEngine(tovix::sql::Database &db, int runs, const Sent &sent)
{
    const Call call = engineCall(db);
    for (const auto &[name, sql] : sent.lists) {
        Timings t;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            const auto t0 = Steady::now();
            const Answer a = call(sql, {});
            t.add(msSince(t0));
            if (!a.ok)
                die(name + QStringLiteral(": ") + a.error.left(300));
            rows = a.rows;
        }
        print(name + QStringLiteral(", the query (engine)"), t, rows);
    }
    for (const Sent::Save &s : sent.saves) {
        Timings add, edit;
        for (size_t i = 0; i < s.adds.size(); ++i) {
            // The Add batch for a document of its own number, then the Edit
            // batch again on the document the form saved.
            const QString &number = s.numbers[i];
            const QString fresh = QStringLiteral("B%1").arg(number.mid(1));
            auto t0 = Steady::now();
            Answer a = call(renumbered(s.adds[i], number, fresh), s.adds[i].operation);
            add.add(msSince(t0));
            if (!a.ok)
                die(s.name + QStringLiteral(", Add: ") + a.error.left(300));
            if (i < s.edits.size()) {
                t0 = Steady::now();
                a = call(s.edits[i].sql, s.edits[i].operation);
                edit.add(msSince(t0));
                if (!a.ok)
                    die(s.name + QStringLiteral(", Edit: ") + a.error.left(300));
            }
        }
        print(QStringLiteral("%1: save batch, Add of %2 lines (engine)").arg(s.name).arg(kLines), add, kLines);
        print(QStringLiteral("%1: save batch, Edit 20/-5/+5 lines (engine)").arg(s.name), edit, kLines);
    }
    Timings checks;
    for (const StatementLog::Exec &b : sent.checks) {
        const auto t0 = Steady::now();
        const Answer a = call(b.sql, b.operation);
        checks.add(msSince(t0));
        if (!a.ok)
            die(QStringLiteral("arrival check: ") + a.error.left(300));
    }
    print(QStringLiteral("arrival check of %1 lines: the batch (engine)").arg(kLines), checks, kLines);
}

void measureForms(const QString &where, int runs, const Data &data, Sent *sent)
{
    measureLists(where, runs, sent);
    measureOpeningStock(where, runs, sent);
    measureSaves(where, runs, data, sent);
    measureArrivalCheck(where, runs, sent);
}

void setApproval()
{
    auto &g = tovix::basekit::U_glo();
    g.G_SK = true;
    g.G_SKSTR = QStringLiteral("0");
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-stock",
               "tovix-bench-stock --db FILE [--runs 10] [--server [--user 01] [--password bench]] [--month-end | "
               "--bills-again] [--floor]");
    QStringList args = app.arguments();
    // --month-end: only the month-end close and the cost recompute
    const bool monthEndOnly = args.removeAll(QStringLiteral("--month-end")) > 0;
    // --bills-again: only the full recompute with a till's bills, the costs up to date
    const bool billsAgainOnly = args.removeAll(QStringLiteral("--bills-again")) > 0;
    // --floor (with --month-end): only the routine close beside its floor
    const bool atFloor = takeFlag(args, QStringLiteral("--floor"));
    const Options o = parseOptions(args, 10);
    if (atFloor && !monthEndOnly)
        die(QStringLiteral("--floor goes with --month-end"));
    if (atFloor)
        installStatementCapture(); // before the copies' connections open
    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    tovix::sql::Database &raw = *db;
    auto session = raw.newSession();
    const QDate day = pinClockToData(*session);
    if (billsAgainOnly) {
        session.reset();
        db.reset();
        stock::measureRecomputeAgainWithBills(o);
        return 0;
    }
    if (monthEndOnly) {
        session.reset();
        db.reset();
        if (atFloor)
            stock::measureRoutineCloseAtFloor(o, day);
        else
            stock::measureMonthEnd(o, day);
        return 0;
    }
    const Data data = readData(*session);
    seedArrivalTransfer(*session, data, day);
    const stock::CountSet counts = stock::prepareCounts(*session, day);

    serveInProcess(std::move(db));
    login(o);
    setApproval();
    g_log = std::make_shared<StatementLog>();
    tovix::basekit::setDataAccess(g_log);
    tovix::basekit::setMessageSink(std::make_shared<DyingSink>(g_log));
    std::printf("today %s; warehouse %s, receiving %s, main item %s\n", qPrintable(day.toString(Qt::ISODate)),
                qPrintable(data.warehouse), qPrintable(data.receiving), qPrintable(data.mainItem));
    std::printf("counts, balance check and settings, offscreen, through the in-process data server\n");
    // The counts, balance check and settings first: the stock documents'
    // saves below move stock (an assembly needs no approval), and the
    // balance check is to find the set balanced.
    stock::StockSent stockSent;
    stock::measureStockForms(QStringLiteral("in-process"), o.runs, o, counts, g_log, &stockSent);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        setApproval();
        std::printf("counts, balance check and settings, offscreen, through a data server on loopback\n");
        stock::measureStockForms(QStringLiteral("loopback"), o.runs, o, counts, g_log, nullptr);
    }
    std::printf("their bare statements, in-process on the engine\n");
    stock::measureStockStatements(QStringLiteral("engine"), o.runs, engineCall(raw), counts, stockSent);
    if (o.server) {
        std::printf("their bare statements through a data server on loopback, as ADMIN\n");
        LoopbackServer server(raw, dir.path());
        stock::measureStockStatements(QStringLiteral("loopback"), o.runs,
                                      server.login(QStringLiteral("ADMIN"), o.password, QStringLiteral("242")), counts,
                                      stockSent);
    }

    std::printf("stock document forms, offscreen, through the in-process data server\n");
    login(o);
    setApproval();
    Sent sent;
    measureForms(QStringLiteral("in-process"), o.runs, data, &sent);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        setApproval();
        std::printf("stock document forms, offscreen, through a data server on loopback\n");
        measureForms(QStringLiteral("loopback"), o.runs, data, nullptr);
    }
    std::printf("the bare statements, in-process on the engine\n");
    measureEngine(raw, o.runs, sent);
    tovix::basekit::setDataAccess(nullptr);
    session.reset();
    stopServing();
    stock::measureMonthEnd(o, day);
    return 0;
}
