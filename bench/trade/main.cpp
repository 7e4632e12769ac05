// tovix-bench-trade: how long the sales-order and purchase-order lists take
// to open, from the module's action to the rows shown, with the default
// filter (the last 30 days) and with a whole year; and how long saving a
// 200-line order takes, from the save action to the list row written:
// "Add", and "Edit" of that order with 20 lines changed, 5 removed and 5
// added (the kept lines keep their IDs). Beside the forms, the bare list
// query and the bare save batch through the engine show what the forms add.
//
//   tovix-bench-trade --db FILE [--runs 20] [--server [--user 01] [--password bench]]
//
// FILE is a database with the large data set and its year of trade
// documents (tovix-demo-data --size large); it is copied into a temporary
// folder and only the copy is used. The program's clock stands at the day
// after the set's last delivery. The forms run offscreen through the
// in-process data server, and with --server also through a data server on
// loopback, logged in as --user. Prints the median, the 95th and 99th
// percentiles and the maximum in milliseconds.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "bench/common/form_support.h"
#include "modules/documents/document_forms.h"
#include "modules/documents/document_steps.h"
#include "modules/trade/orders/order_documents.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <map>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::bench;
using namespace tovix::documents;
using tovix::basekit::QuotedStr;
using tovix::basekit::TFrm_Base;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kLines = 200;

// What the runs share: the items of the lines and the head's codes.
struct Data {
    QStringList items; // kLines + 5 items, each with its base unit
    QString customer, supplier;
};

Data readData(tovix::sql::Session &s)
{
    Data d;
    const auto r = s.run(QStringLiteral("SELECT TOP %1 D1801.WL_ID FROM D1801 INNER JOIN D1801DW ON D1801DW.WL_ID = "
                                        "D1801.WL_ID AND D1801DW.T = 1 ORDER BY D1801.WL_ID")
                             .arg(kLines + 5));
    if (!r.ok || !r.rows || int(r.rows->rows.size()) < kLines + 5)
        die(QStringLiteral("the data set has fewer than %1 items").arg(kLines + 5));
    for (const auto &row : r.rows->rows)
        d.items << row[0].toString();
    d.customer = firstValue(s, QStringLiteral("SELECT TOP 1 KH_GYS_ID FROM D1102 ORDER BY KH_GYS_ID"));
    d.supplier = firstValue(s, QStringLiteral("SELECT TOP 1 KH_GYS_ID FROM D1103 ORDER BY KH_GYS_ID"));
    if (firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D8101")).toInt() < 1000 ||
        firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D8201")).toInt() < 1000)
        die(QStringLiteral("the data set has no year of trade documents (tovix-demo-data --size large)"));
    return d;
}

struct ListCase {
    int code;
    const char *name;
    const DocumentDescriptor &(*doc)();
};
const ListCase kLists[] = {{201, "sales-order list", &tovix::trade::salesOrder},
                           {211, "purchase-order list", &tovix::trade::purchaseOrder}};

// Measures the two lists with both filters; the list statements they ran
// are kept for the bare engine's turn.
void measureLists(const QString &where, int runs, std::vector<QString> *statements)
{
    for (const ListCase &c : kLists)
        for (const bool year : {false, true}) {
            Timings t;
            int rows = 0;
            for (int i = 0; i < runs; ++i) {
                double ms = 0;
                auto list = openList(c.code, year, ms);
                t.add(ms);
                rows = list->AdoQry_Main->recordCount();
                if (statements && i == 0)
                    statements->push_back(list->ListSql());
            }
            if (rows == 0)
                die(QStringLiteral("the %1 showed no rows").arg(QString::fromLatin1(c.name)));
            print(QStringLiteral("%1 opens, %2 (%3)")
                      .arg(QString::fromLatin1(c.name), year ? QStringLiteral("a year") : QStringLiteral("30 days"),
                           where),
                  t, rows);
        }
}

void fillHead(DocumentEditor &e, const QString &partner)
{
    e.KH_ID->setText(partner);
    for (const char *name : {"SEND_ID", "YW_ID", "FF_ID"})
        e.findChild<QLineEdit *>(name)->setText(QStringLiteral("01"));
}

void addLine(DocumentEditor &e, const QString &item, int n)
{
    auto &ds = *e.AdoQry_Main;
    ds.append();
    ds.fieldByName("WL_ID")->setText(item);
    ds.fieldByName("SL")->setText(QString::number(1 + n % 9));
    ds.fieldByName("DJ")->setText(QStringLiteral("%1.50").arg(2 + n % 40));
    ds.post();
}

// Saves a 200-line order through its editor, then edits it (20 lines
// changed, 5 removed, 5 added); each save timed from the action until the
// list row is written.
void measureSaves(const QString &where, int runs, const Data &data)
{
    for (const ListCase &c : kLists) {
        double ignored = 0;
        auto list = openList(c.code, false, ignored);
        const QString partner = c.code == 201 ? data.customer : data.supplier;
        Timings add, edit;
        QString number;
        tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *e = qobject_cast<DocumentEditor *>(&f);
            if (!e)
                die(QStringLiteral("no editor"));
            const bool adding = e->EntryMode == tovix::basekit::kModeAdd;
            if (adding) {
                fillHead(*e, partner);
                for (int n = 0; n < kLines; ++n)
                    addLine(*e, data.items[n], n);
            } else {
                auto &ds = *e->AdoQry_Main;
                if (ds.recordCount() != kLines)
                    die(QStringLiteral("the order came back with %1 lines").arg(ds.recordCount()));
                for (int n = 1; n <= 20; ++n) {
                    ds.setRecNo(n);
                    ds.edit();
                    ds.fieldByName("SL")->setText(QStringLiteral("11"));
                    ds.post();
                }
                for (int n = 0; n < 5; ++n) {
                    ds.setRecNo(21);
                    ds.deleteRecord();
                }
                for (int n = 0; n < 5; ++n)
                    addLine(*e, data.items[kLines + n], n);
            }
            const auto t0 = Steady::now();
            e->Act_Save->trigger();
            (adding ? add : edit).add(msSince(t0));
            if (e->ModalResult() == tovix::basekit::mrNone)
                die(QStringLiteral("the save left the editor open"));
            number = e->Edit1->text();
        });
        for (int i = 0; i < runs; ++i) {
            list->Act_Add->trigger();
            if (list->AdoQry_Main->fieldByName("NOID")->asString() != number)
                die(QStringLiteral("the list row of %1 was not written").arg(number));
            list->Act_Edit->trigger();
        }
        print(QStringLiteral("%1: save, Add of %2 lines (%3)").arg(QString::fromLatin1(c.name)).arg(kLines).arg(where),
              add, kLines);
        print(QStringLiteral("%1: save, Edit 20/-5/+5 lines (%2)").arg(QString::fromLatin1(c.name), where), edit,
              kLines);
    }
}

// The save batch of a new order of 200 lines as the editor builds it, and of
// its edit.
QString saveSql(const DocumentDescriptor &d, const Data &data, const QString &number, bool editing,
                tovix::sql::Session &s)
{
    HeadSave h{.mode = editing ? SaveMode::Edit : SaveMode::Add, .number = number, .listNumber = number};
    const QString today = tovix::today().toString(QStringLiteral("yyyy-MM-dd"));
    h.columns = {{"KH_GYS_ID", QuotedStr(d.partner == Partner::Customer ? data.customer : data.supplier)},
                 {"SEND_ID", QuotedStr(QStringLiteral("01"))},
                 {"BDATE", QuotedStr(today)},
                 {"JDATE", QuotedStr(today)},
                 {"YW_ID", QuotedStr(QStringLiteral("01"))},
                 {"FF_ID", QuotedStr(QStringLiteral("01"))},
                 {"NOTE", QuotedStr(QString())},
                 {"USER_ID", QuotedStr(tovix::basekit::U_glo().G_UserId)}};
    h.insertOnly = {{"EDATE", "NULL"}, {"T", "0"}};
    h.updateOnly = {{"EDATE", "GETDATE()"}};
    std::vector<SaveLine> lines;
    std::vector<LoadedLine> loaded;
    auto line = [&](int id, const QString &item, int unit, double sl) {
        lines.push_back({.id = id, .item = item, .unit = unit, .quantity = sl,
                         .values = {{"SL", tovix::basekit::sqlQty(sl)}, {"DJ", tovix::basekit::sqlPrice(2.5)},
                                    {"MONEY", tovix::basekit::sqlAmount(2.5 * sl)}, {"ZK", "0"},
                                    {"NOTE", QuotedStr(QString())}}});
    };
    const auto units = s.run(QStringLiteral("SELECT WL_ID, ADW FROM D1801DW WHERE T = 1 AND WL_ID IN ('%1')")
                                 .arg(data.items.join(QStringLiteral("','"))));
    if (!units.ok || !units.rows)
        die(units.error);
    std::map<QString, int> unitOf;
    for (const auto &row : units.rows->rows)
        unitOf[row[0].toString()] = row[1].toInt();
    if (!editing) {
        for (int n = 0; n < kLines; ++n)
            line(0, data.items[n], unitOf[data.items[n]], 1 + n % 9);
    } else {
        const auto kept = s.run(QStringLiteral("SELECT ID, WL_ID, ADW FROM %1 WHERE NOID = %2 ORDER BY ID")
                                    .arg(d.lineTable, QuotedStr(number)));
        if (!kept.ok || !kept.rows)
            die(kept.error);
        int n = 0;
        for (const auto &row : kept.rows->rows) {
            loaded.push_back({row[0].toInt(), row[1].toString(), row[2].toInt()});
            ++n;
            if (n > 20 && n <= 25)
                continue; // removed
            line(row[0].toInt(), row[1].toString(), row[2].toInt(), n <= 20 ? 11 : 1 + (n - 1) % 9);
        }
        for (int k = 0; k < 5; ++k)
            line(0, data.items[kLines + k], unitOf[data.items[kLines + k]], 1 + k);
    }
    return saveBatch(d, h, lines, loaded);
}

// The bare statements through the engine: the lists' queries as the forms
// ran them, and the save batches.
void measureEngine(tovix::sql::Database &db, int runs, const std::vector<QString> &statements, const Data &data)
{
    const Call call = engineCall(db);
    auto session = db.newSession();
    size_t at = 0;
    for (const ListCase &c : kLists)
        for (const bool year : {false, true}) {
            const QString sql = statements.at(at++);
            Timings t;
            int rows = 0;
            for (int i = 0; i < runs; ++i) {
                const auto t0 = Steady::now();
                const Answer a = call(sql, {});
                t.add(msSince(t0));
                if (!a.ok)
                    die(a.error);
                rows = a.rows;
            }
            print(QStringLiteral("%1 query, %2 (engine)")
                      .arg(QString::fromLatin1(c.name), year ? QStringLiteral("a year") : QStringLiteral("30 days")),
                  t, rows);
        }
    for (const ListCase &c : kLists) {
        const DocumentDescriptor &d = c.doc();
        Timings add, edit;
        for (int i = 0; i < runs; ++i) {
            const QString number = QStringLiteral("BE%1%2").arg(c.code).arg(i, 5, 10, QLatin1Char('0'));
            const QString insert = saveSql(d, data, number, false, *session);
            auto t0 = Steady::now();
            Answer a = call(insert, QStringLiteral("Add"));
            add.add(msSince(t0));
            if (!a.ok)
                die(a.error);
            const QString update = saveSql(d, data, number, true, *session);
            t0 = Steady::now();
            a = call(update, QStringLiteral("Edit"));
            edit.add(msSince(t0));
            if (!a.ok)
                die(a.error);
        }
        print(QStringLiteral("%1: save batch, Add of %2 lines (engine)").arg(QString::fromLatin1(c.name)).arg(kLines),
              add, kLines);
        print(QStringLiteral("%1: save batch, Edit 20/-5/+5 lines (engine)").arg(QString::fromLatin1(c.name)), edit,
              kLines);
    }
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-trade", "tovix-bench-trade --db FILE [--runs 20] [--server [--user 01] [--password bench]]");
    const Options o = parseOptions(app.arguments());
    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    tovix::sql::Database &raw = *db;
    auto session = raw.newSession();
    pinClockToData(*session);
    const Data data = readData(*session);
    tovix::basekit::setMessageSink(std::make_shared<DyingSink>());

    serveInProcess(std::move(db));
    login(o);
    std::printf("forms, offscreen, through the in-process data server\n");
    std::vector<QString> statements;
    measureLists(QStringLiteral("in-process"), o.runs, &statements);
    measureSaves(QStringLiteral("in-process"), o.runs, data);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        std::printf("forms, offscreen, through a data server on loopback\n");
        measureLists(QStringLiteral("loopback"), o.runs, nullptr);
        measureSaves(QStringLiteral("loopback"), o.runs, data);
    }
    std::printf("the bare statements, in-process on the engine\n");
    measureEngine(raw, o.runs, statements, data);
    session.reset();
    stopServing();
    return 0;
}
