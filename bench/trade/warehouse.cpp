// tovix-bench-warehouse: the warehouse documents on a year of trade
// documents. How long the delivery, cash-sale and return lists take to open
// (the default filter and a whole year), from the module's action to the
// rows shown; how long a 200-line save takes, from the save action to the
// list row written, "Add" and "Edit" (20 lines changed, 5 removed, 5 added;
// the kept lines keep their IDs): a delivery with 100 lines drawn from
// orders, a cash sale in the single and in the double-quantity editor (the
// cost rule included), a sales return drawn from delivered lines (the
// over-return check included); and how long the source-line pickers take
// from the key to the rows shown: the order-line picker of a customer with a
// year of orders at its first showing and at each change of the search
// text, the return's picker on its 20-day default and on a whole month.
// Beside the forms, the statements they sent go bare through the engine.
//
//   tovix-bench-warehouse --db FILE [--runs 10] [--server [--user 01] [--password bench]]
//
// FILE is a database with the large data set (tovix-demo-data --size
// large); it is copied into a temporary folder and only the copy is used.
// The program's clock stands at the day after the set's last delivery. New
// documents await approval (approval on, G_SKSTR "0"), so that every run
// finds the same returnable quantities. Prints the median, the 95th and 99th
// percentiles and the maximum in milliseconds.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "bench/common/form_support.h"
#include "modules/documents/document_forms.h"
#include "modules/trade/cash/cash_forms.h"
#include "modules/trade/deliveries/drawn_forms.h"
#include "modules/trade/returns/return_forms.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/popup_host.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>

using namespace tovix::bench;
using namespace tovix::documents;
using tovix::basekit::QuotedStr;
using tovix::basekit::TFrm_Base;
using tovix::basekit::U_glo;
using tovix::data::ClientDataSet;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kLines = 200;
// The delivery case takes kDrawn of its kLines lines from order lines and types the rest, so 100
// drawn plus 200 - 100 = 100 typed.
constexpr int kDrawn = 100;

// What the runs share.
struct Data {
    // The warehouse is always "01"; the customer is filled by readData as the lowest KH_GYS_ID in
    // D1102.
    QString customer, warehouse = QStringLiteral("01");
    QStringList items;                 // free lines' items, kLines + 5, none of them drawn
    // One row of D8101A as read: ID, NOID, WL_ID, ADW, SL and DJ, in that order; drawnLine writes
    // them into a delivery line.
    struct OrderLine {
        QString id, noid, item;
        int unit;
        double sl, price;
    };
    std::vector<OrderLine> orderLines; // kDrawn open order lines of the customer, one per item
};

// Dies unless the data set is large enough: the customer needs at least 500 rows in D8101 and
// D713A at least 1000 rows. It then picks kDrawn order lines with distinct items, and free items
// that none of those lines use.
Data readData(tovix::sql::Session &s)
{
    Data d;
    d.customer = firstValue(s, QStringLiteral("SELECT TOP 1 KH_GYS_ID FROM D1102 ORDER BY KH_GYS_ID"));
    if (firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D8101 WHERE KH_GYS_ID = %1").arg(QuotedStr(d.customer)))
            .toInt() < 500)
        die(QStringLiteral("the data set has no year of orders (tovix-demo-data --size large)"));
    if (firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D713A")).toInt() < 1000)
        die(QStringLiteral("the data set has no daily closes (tovix-demo-data --size large)"));
    // Reads the 400 newest lines (ID descending) of the customer's orders whose head has T = 0.
    // Because only one line per item is kept, the query reads more rows than kDrawn.
    const auto open = s.run(
        QStringLiteral("SELECT TOP 400 A.ID, A.NOID, A.WL_ID, A.ADW, A.SL, A.DJ FROM D8101A A INNER JOIN D8101 H ON "
                       "H.NOID = A.NOID WHERE H.KH_GYS_ID = %1 AND H.T = 0 ORDER BY A.ID DESC")
            .arg(QuotedStr(d.customer)));
    if (!open.ok || !open.rows)
        die(open.error);
    // Holds the items already drawn; the free items below are filtered against it, so no item is
    // both drawn and typed.
    std::set<QString> drawn;
    for (const auto &r : open.rows->rows) {
        const QString item = r[2].toString();
        // The size test comes first and short-circuits, so once kDrawn lines are kept no further
        // item enters the set. A duplicate item makes insert's second false and is skipped.
        if (int(d.orderLines.size()) == kDrawn || !drawn.insert(item).second)
            continue;
        d.orderLines.push_back({r[0].toString(), r[1].toString(), item, r[3].toInt(), r[4].toDouble(), r[5].toDouble()});
    }
    if (int(d.orderLines.size()) < kDrawn)
        die(QStringLiteral("the customer has fewer than %1 order lines").arg(kDrawn));
    // Asks for kLines + 5 + kDrawn = 305 items with a T = 1 unit row, in descending WL_ID. Even if
    // all 100 drawn items are among them, 205 free ones remain.
    const auto items = s.run(QStringLiteral("SELECT TOP %1 D1801.WL_ID FROM D1801 INNER JOIN D1801DW ON D1801DW.WL_ID = "
                                            "D1801.WL_ID AND D1801DW.T = 1 ORDER BY D1801.WL_ID DESC")
                                 .arg(kLines + 5 + kDrawn));
    if (!items.ok || !items.rows)
        die(items.error);
    // Keeps the first 205 items not drawn, in query order. items[0..199] serve new documents and
    // items[200..204] the lines an edit adds.
    for (const auto &r : items.rows->rows)
        if (d.items.size() < kLines + 5 && !drawn.count(r[0].toString()))
            d.items << r[0].toString();
    return d;
}

// The statements the forms sent, kept from the in-process runs for the
// engine's turn.
struct Sent {
    std::vector<std::pair<QString, QString>> lists; // name, query
    // One per save case. numbers[i] is the i-th document the form added, adds[i] is its Add batch
    // and edits[i] is the Edit batch that followed on it.
    struct Save {
        QString name;
        std::vector<QString> numbers;
        std::vector<StatementLog::Exec> adds, edits;
    };
    std::vector<Save> saves;
    // Filled by measurePickers: the order-line picker's first showing, one entry per search text,
    // then the return picker's 20 days and its month.
    std::vector<std::pair<QString, QString>> pickers; // name, query
};

// Set in main as the data access. measureSaves takes the last entry of execs as a save's batch;
// the pickers read lastQuery.
std::shared_ptr<StatementLog> g_log;

// ---------------------------------------------------------------- lists

struct ListCase {
    int code;
    const char *name;
};
// Each code is passed to openList. Codes 202 and 204 are also used by the pickers, and 202, 203
// and 204 by the saves.
const ListCase kLists[] = {{202, "delivery list"}, {203, "cash-sale list"}, {204, "sales-return list"},
                           {214, "purchase-return list"}};

// Times every list with its default filter and with a year. Only the first run's ListSql is kept,
// and only when sent is non-null; the loopback turn passes null.
void measureLists(const QString &where, int runs, Sent *sent)
{
    for (const ListCase &c : kLists)
        for (const bool year : {false, true}) {
            Timings t;
            int rows = 0;
            // The same name labels the forms' figure and the kept statement, so the engine's line
            // reads as its counterpart.
            const QString name = QStringLiteral("%1 opens, %2")
                                     .arg(QString::fromLatin1(c.name), year ? QStringLiteral("a year")
                                                                             : QStringLiteral("default filter"));
            for (int i = 0; i < runs; ++i) {
                double ms = 0;
                auto list = openList(c.code, year, ms);
                t.add(ms);
                // Holds the last run's count; a list that shows nothing stops the program.
                rows = list->AdoQry_Main->recordCount();
                if (sent && i == 0)
                    sent->lists.emplace_back(name, list->ListSql());
            }
            if (rows == 0)
                die(QStringLiteral("the %1 showed no rows").arg(QString::fromLatin1(c.name)));
            print(QStringLiteral("%1 (%2)").arg(name, where), t, rows);
        }
}

// ---------------------------------------------------------------- saves

void setHead(DocumentEditor &e, const Data &data)
{
    // SEND_ID and YW_ID are set only where the editor has such an edit. CK_ID is set only on a
    // WarehouseEditor.
    e.KH_ID->setText(data.customer);
    for (const char *name : {"SEND_ID", "YW_ID"})
        if (auto *edit = e.findChild<QLineEdit *>(name))
            edit->setText(QStringLiteral("01"));
    if (auto *w = qobject_cast<WarehouseEditor *>(&e))
        w->CK_ID->setText(data.warehouse);
}

// A free line typed: the item, then the figures in order.
void typeLine(DocumentEditor &e, const QString &item, const std::vector<std::pair<const char *, QString>> &figures)
{
    auto &l = *e.AdoQry_Main;
    l.append();
    l.fieldByName("WL_ID")->setText(item);
    // If writing the item leaves the row in Browse, edit() reopens it so the figures land on that
    // same row before post.
    if (l.state() == tovix::data::DataSetState::Browse)
        l.edit();
    for (const auto &[f, v] : figures)
        l.fieldByName(QLatin1String(f))->setText(v);
    l.post();
}

// A line drawn from an order line, as the order-line picker writes it.
void drawnLine(DocumentEditor &e, const Data::OrderLine &o)
{
    // Writes the fields by value, without a picker. findField lets a field the editor lacks be
    // skipped rather than fail.
    auto &l = *e.AdoQry_Main;
    l.append();
    auto set = [&](const char *name, const QVariant &v) {
        if (auto *f = l.findField(QLatin1String(name)))
            f->setValue(v);
    };
    set("D8101AID", o.id);
    set("NOID", o.noid);
    set("WL_ID", o.item);
    set("ADW", o.unit);
    set("SL", o.sl);
    set("DJ", 1.0);
    set("MONEY", o.sl);
    set("SJ", o.price);
    set("SMONEY", o.sl * o.price);
    l.post();
}

// Takes up to n rows of the return's picker that can still give something
// back and are not in the lines yet (over a year, so that enough come).
void takeReturnable(tovix::trade::ReturnEditor &e, int n)
{
    // Collects the D8102AID of the lines already present, so an edit with 195 remaining lines
    // takes no source line twice.
    std::set<QString> inLines;
    auto &lines = *e.AdoQry_Main;
    for (int r = 1; r <= lines.recordCount(); ++r) {
        lines.setRecNo(r);
        inLines.insert(lines.fieldByName("D8102AID")->asString());
    }
    auto *p = e.LinePicker.data();
    // Widens the picker to a year and reloads it with refdate before scanning its rows.
    p->BDATE->setValue(tovix::today().addDays(-364));
    p->EDATE->setValue(tovix::today());
    p->refdate();
    auto &rows = *p->AdoQry_Main;
    QStringList ids;
    for (int r = 1; r <= rows.recordCount() && ids.size() < n; ++r) {
        rows.setRecNo(r);
        const QString id = rows.fieldByName("ID")->asString();
        // A row qualifies only if at least 2 can still be returned and it is not in the lines. For
        // example, SL 5 with SL_RETURN 4 leaves 1, so that row is skipped.
        if (rows.fieldByName("SL")->asFloat() - rows.fieldByName("SL_RETURN")->asFloat() >= 2 && !inLines.count(id))
            ids << id;
    }
    if (ids.size() < n)
        die(QStringLiteral("the customer has fewer than %1 returnable lines").arg(n));
    // All ids are chosen first. Each is then located, which puts the picker's cursor on it, and
    // setnoid takes that row into the lines.
    for (const QString &id : ids) {
        if (!rows.locate(QStringLiteral("ID"), id))
            die(QStringLiteral("the picker lost row %1").arg(id));
        p->setnoid();
    }
}

// CashSale and CashSaleDouble share list code 203; measureSaves tells them apart by setting
// GPARAM28.
enum class SaveKind { Delivery, CashSale, CashSaleDouble, Return };
struct SaveCase {
    SaveKind kind;
    int code;
    const char *name;
};
const SaveCase kSaves[] = {
    {SaveKind::Delivery, 202, "delivery, 100 of 200 lines from orders"},
    {SaveKind::CashSale, 203, "cash sale, single editor"},
    {SaveKind::CashSaleDouble, 203, "cash sale, double-quantity editor"},
    {SaveKind::Return, 204, "sales return from delivered lines"},
};

// Builds a new 200-line document. A delivery gets 100 drawn lines then typed items[0..99]; a cash
// sale gets 200 typed lines; a return gets 200 rows from the picker.
void fillNew(DocumentEditor &e, SaveKind kind, const Data &data)
{
    setHead(e, data);
    switch (kind) {
    case SaveKind::Delivery:
        for (const auto &o : data.orderLines)
            drawnLine(e, o);
        for (int n = 0; n < kLines - kDrawn; ++n)
            typeLine(e, data.items[n], {{"SL", QString::number(1 + n % 9)}, {"SJ", QStringLiteral("%1.50").arg(2 + n % 40)}});
        break;
    case SaveKind::CashSale:
        for (int n = 0; n < kLines; ++n)
            typeLine(e, data.items[n], {{"SL", QString::number(1 + n % 9)}, {"SJ", QStringLiteral("%1.50").arg(2 + n % 40)}});
        break;
    case SaveKind::CashSaleDouble:
        for (int n = 0; n < kLines; ++n)
            typeLine(e, data.items[n], {{"DW_J", QString::number(n % 3)}, {"DW_L", QString::number(1 + n % 5)},
                                        {"SJ", QStringLiteral("%1.50").arg(2 + n % 40)}});
        break;
    case SaveKind::Return:
        takeReturnable(*qobject_cast<tovix::trade::ReturnEditor *>(&e), kLines);
        break;
    }
}

// 20 lines changed, 5 removed, 5 added.
void fillEdit(DocumentEditor &e, SaveKind kind, const Data &data)
{
    auto &ds = *e.AdoQry_Main;
    if (ds.recordCount() != kLines)
        die(QStringLiteral("the document came back with %1 lines").arg(ds.recordCount()));
    for (int n = 1; n <= 20; ++n) {
        ds.setRecNo(n);
        ds.edit();
        // The double-quantity editor changes DW_L; every other kind changes SL.
        ds.fieldByName(kind == SaveKind::CashSaleDouble ? "DW_L" : "SL")->setText(QStringLiteral("1"));
        ds.post();
    }
    for (int n = 0; n < 5; ++n) {
        // Each delete moves the next row up into position 21, so five deletes remove the original
        // rows 21 to 25.
        ds.setRecNo(21);
        ds.deleteRecord();
    }
    // A return adds its five lines from the picker, which takeReturnable keeps apart from the 195
    // lines still present.
    if (kind == SaveKind::Return) {
        takeReturnable(*qobject_cast<tovix::trade::ReturnEditor *>(&e), 5);
        return;
    }
    for (int n = 0; n < 5; ++n) {
        const QString item = data.items[kLines + n];
        switch (kind) {
        case SaveKind::Delivery:
            // The delivery takes items[100..104]; its typed lines used items[0..99], so these are
            // new to the document.
            typeLine(e, data.items[kLines - kDrawn + n], {{"SL", QStringLiteral("2")}, {"SJ", QStringLiteral("3.50")}});
            break;
        case SaveKind::CashSale:
            typeLine(e, item, {{"SL", QStringLiteral("2")}, {"SJ", QStringLiteral("3.50")}});
            break;
        case SaveKind::CashSaleDouble:
            typeLine(e, item, {{"DW_J", QStringLiteral("1")}, {"DW_L", QStringLiteral("2")}, {"SJ", QStringLiteral("3.50")}});
            break;
        case SaveKind::Return:
            break;
        }
    }
}

// For each case, the modal driver fills and saves whatever editor the list opens. Each run adds a
// document, checks that the list's current row carries the saved number, then edits that same
// document.
void measureSaves(const QString &where, int runs, const Data &data, Sent *sent)
{
    for (const SaveCase &c : kSaves) {
        // The double-quantity editor is chosen through GPARAM28 for its case only; the flag is
        // reset to false after the loop.
        U_glo().GPARAM28 = c.kind == SaveKind::CashSaleDouble;
        double ignored = 0;
        auto list = openList(c.code, false, ignored);
        Timings add, edit;
        QString number;
        Sent::Save kept{QString::fromLatin1(c.name), {}, {}, {}};
        tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *e = qobject_cast<DocumentEditor *>(&f);
            if (!e)
                return; // the price picker or another dialog: left as it is
            const bool adding = e->EntryMode == tovix::basekit::kModeAdd;
            if (adding)
                fillNew(*e, c.kind, data);
            else
                fillEdit(*e, c.kind, data);
            // The log size before the save shows whether the save sent a batch, and the newest
            // entry is kept as that batch.
            const size_t before = g_log->execs.size();
            const auto t0 = Steady::now();
            e->Act_Save->trigger();
            (adding ? add : edit).add(msSince(t0));
            if (e->ModalResult() == tovix::basekit::mrNone)
                die(QStringLiteral("the save left the editor open"));
            // The number is read after the save; the list check below compares against it.
            number = e->Edit1->text();
            if (g_log->execs.size() == before)
                die(QStringLiteral("the save sent no batch"));
            (adding ? kept.adds : kept.edits).push_back(g_log->execs.back());
            if (adding)
                kept.numbers.push_back(number);
        });
        // Act_Edit reopens the list's current row, which has just been checked to be the added
        // document. Each run therefore yields one Add and one Edit.
        for (int i = 0; i < runs; ++i) {
            list->Act_Add->trigger();
            if (list->AdoQry_Main->fieldByName("NOID")->asString() != number)
                die(QStringLiteral("the list row of %1 was not written").arg(number));
            list->Act_Edit->trigger();
        }
        print(QStringLiteral("%1: save, Add of %2 lines (%3)").arg(QString::fromLatin1(c.name)).arg(kLines).arg(where), add,
              kLines);
        print(QStringLiteral("%1: save, Edit 20/-5/+5 lines (%2)").arg(QString::fromLatin1(c.name), where), edit, kLines);
        if (sent)
            sent->saves.push_back(std::move(kept));
    }
    U_glo().GPARAM28 = false;
}

// ---------------------------------------------------------------- pickers

const char *const kSearches[] = {"0", "01", "0101", "饼", "XD000", ""};

// The picker's grid painted.
void shown(SourceLinePicker *p)
{
    // Dies if the popup is not showing. paintNow forces the grid's viewport to paint, so the
    // timing includes painting.
    if (!tovix::widgets::PopupHost::instance().isShowing(p))
        die(QStringLiteral("the picker did not show"));
    paintNow(p->DBGridEh->view()->viewport());
}

// Each run opens a fresh editor from the list, times the picker, then closes the editor without
// Act_Save. Statements are kept only on the first run.
void measurePickers(const QString &where, int runs, const Data &data, Sent *sent)
{
    // The order-line picker of the delivery.
    {
        auto list = [] {
            double ignored = 0;
            return openList(202, false, ignored);
        }();
        Timings first;
        // rows[0] holds the first showing's count and rows[k + 1] the count for search k.
        std::vector<Timings> searches(std::size(kSearches));
        std::vector<int> rows(std::size(kSearches) + 1);
        tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *e = qobject_cast<tovix::trade::DrawnEditor *>(&f);
            if (!e)
                return;
            setHead(*e, data);
            // Focuses the grid and selects index 0, so column 0's edit button opens the picker as
            // a click there would.
            e->DBGridEh->setFocus();
            e->DBGridEh->setSelectedIndex(0);
            auto *orders = e->DBGridEh->column(0);
            auto *p = e->OrderPicker.data();
            auto t0 = Steady::now();
            orders->OnEditButtonClick(*orders);
            shown(p);
            first.add(msSince(t0));
            rows[0] = p->AdoQry_Main->recordCount();
            // first is never empty after add, so only the empty pickers list limits this to the
            // first run.
            if (sent && first.empty() == false && sent->pickers.empty())
                sent->pickers.emplace_back(QStringLiteral("order-line picker, first showing"), g_log->lastQuery);
            for (size_t k = 0; k < std::size(kSearches); ++k) {
                t0 = Steady::now();
                p->wl_name->setText(QString::fromUtf8(kSearches[k]));
                shown(p);
                searches[k].add(msSince(t0));
                rows[k + 1] = p->AdoQry_Main->recordCount();
                // pickers.size() equals k + 1 only during the first run, so each search's
                // statement is kept once.
                if (sent && sent->pickers.size() == k + 1)
                    sent->pickers.emplace_back(QStringLiteral("order-line picker, search \"%1\"")
                                                   .arg(QString::fromUtf8(kSearches[k])),
                                               g_log->lastQuery);
            }
            tovix::widgets::PopupHost::instance().close(p);
            // The editor is closed in read-only mode after the picker is closed.
            e->EntryMode = tovix::basekit::kModeReadOnly;
            e->Close();
        });
        for (int i = 0; i < runs; ++i)
            list->Act_Add->trigger();
        if (rows[0] == 0)
            die(QStringLiteral("the order-line picker showed no rows"));
        print(QStringLiteral("order-line picker, first showing (%1)").arg(where), first, rows[0]);
        for (size_t k = 0; k < std::size(kSearches); ++k)
            print(QStringLiteral("order-line picker, search \"%1\" (%2)").arg(QString::fromUtf8(kSearches[k]), where),
                  searches[k], rows[k + 1]);
    }
    // The source-line picker of the sales return.
    {
        auto list = [] {
            double ignored = 0;
            return openList(204, false, ignored);
        }();
        Timings days20, month;
        int rows20 = 0, rowsMonth = 0;
        // The index where the return picker's entries start, after the order-line ones: 1 + 6 = 7
        // on the in-process turn.
        const size_t base = sent ? sent->pickers.size() : 0;
        tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *e = qobject_cast<tovix::trade::ReturnEditor *>(&f);
            if (!e)
                return;
            setHead(*e, data);
            e->DBGridEh->setFocus();
            e->DBGridEh->setSelectedIndex(0);
            auto *sources = e->DBGridEh->column(0);
            auto *p = e->LinePicker.data();
            // The default range (a range chosen earlier would be kept).
            p->BDATE->setValue(tovix::today().addDays(-20));
            p->EDATE->setValue(tovix::today());
            auto t0 = Steady::now();
            sources->OnEditButtonClick(*sources);
            shown(p);
            days20.add(msSince(t0));
            rows20 = p->AdoQry_Main->recordCount();
            if (sent && sent->pickers.size() == base)
                sent->pickers.emplace_back(QStringLiteral("return's picker, 20 days"), g_log->lastQuery);
            p->BDATE->setValue(tovix::today().addMonths(-1));
            p->EDATE->setValue(tovix::today());
            t0 = Steady::now();
            // refdate reloads with the month range; the time covers the reload and the paint.
            p->refdate();
            shown(p);
            month.add(msSince(t0));
            rowsMonth = p->AdoQry_Main->recordCount();
            if (sent && sent->pickers.size() == base + 1)
                sent->pickers.emplace_back(QStringLiteral("return's picker, a month"), g_log->lastQuery);
            tovix::widgets::PopupHost::instance().close(p);
            e->EntryMode = tovix::basekit::kModeReadOnly;
            e->Close();
        });
        for (int i = 0; i < runs; ++i)
            list->Act_Add->trigger();
        if (rows20 == 0 || rowsMonth == 0)
            die(QStringLiteral("the return's picker showed no rows"));
        print(QStringLiteral("return's source-line picker, 20 days (%1)").arg(where), days20, rows20);
        print(QStringLiteral("return's source-line picker, a month (%1)").arg(where), month, rowsMonth);
    }
}

// ---------------------------------------------------------------- engine

void timeQuery(const Call &call, const QString &name, const QString &sql, int runs)
{
    // Unlike the forms' turn, any engine error stops the program, showing up to 300 characters of
    // the error.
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
    print(name + QStringLiteral(" (engine)"), t, rows);
}

// Replays what the in-process forms sent: the list queries, each save's Add and Edit batches, and
// the picker queries.
void measureEngine(tovix::sql::Database &db, int runs, const Sent &sent)
{
    const Call call = engineCall(db);
    for (const auto &[name, sql] : sent.lists)
        timeQuery(call, name + QStringLiteral(", the query"), sql, runs);
    for (const Sent::Save &s : sent.saves) {
        Timings add, edit;
        for (size_t i = 0; i < s.adds.size(); ++i) {
            // The Add batch for a document of its own number, then the Edit
            // batch again on the document the form saved.
            const QString &number = s.numbers[i];
            // Builds a new number from the form's number with its first character replaced by "B",
            // so "S123" becomes "B123". renumbered moves the Add batch onto that number, so it
            // does not meet the document the form saved.
            const QString fresh = QStringLiteral("B%1").arg(number.mid(1));
            auto t0 = Steady::now();
            Answer a = call(renumbered(s.adds[i], number, fresh), s.adds[i].operation);
            add.add(msSince(t0));
            if (!a.ok)
                die(s.name + QStringLiteral(", Add: ") + a.error.left(300));
            // The Edit batch keeps the form's number, so it runs again on the document the form
            // saved.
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
    for (const auto &[name, sql] : sent.pickers) {
        timeQuery(call, name + QStringLiteral(", the query"), sql, runs);
        // The order-line picker's query as first written: what was sent
        // summed over every delivery line, not only the partner's.
        static const QRegularExpression partnerOnly(
            QStringLiteral(" AND D8102A\\.D8101AID IN \\(SELECT L\\.ID FROM [^)]*\\)"));
        // Works on a copy, since remove changes the string. Only queries that hold the partner
        // subquery get the second figure.
        QString everyLine = sql;
        if (everyLine.contains(partnerOnly))
            timeQuery(call, name + QStringLiteral(", summed over every line"), everyLine.remove(partnerOnly), runs);
    }
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-warehouse",
               "tovix-bench-warehouse --db FILE [--runs 10] [--server [--user 01] [--password bench]]");
    const Options o = parseOptions(app.arguments(), 10);
    QTemporaryDir dir;
    // Copies the database into the temporary folder. raw stays a reference to the same database
    // after db is moved into the in-process server, and the engine's turn uses it.
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    tovix::sql::Database &raw = *db;
    auto session = raw.newSession();
    const QDate day = pinClockToData(*session);
    // Reads the shared data while this session still runs on the engine directly, before serving
    // starts.
    const Data data = readData(*session);

    serveInProcess(std::move(db));
    login(o);
    auto &g = U_glo();
    // Approval is switched on with G_SKSTR "0" after this login, and again after the loopback
    // login.
    g.G_SK = true;
    g.G_SKSTR = QStringLiteral("0");
    g_log = std::make_shared<StatementLog>();
    tovix::basekit::setDataAccess(g_log);
    // The message sink is handed the statement log.
    tovix::basekit::setMessageSink(std::make_shared<DyingSink>(g_log));
    std::printf("today %s; customer %s, warehouse %s\n", qPrintable(day.toString(Qt::ISODate)),
                qPrintable(data.customer), qPrintable(data.warehouse));
    std::printf("forms, offscreen, through the in-process data server\n");
    Sent sent;
    // Lists, pickers and saves run in this order. Only the in-process turn fills sent.
    measureLists(QStringLiteral("in-process"), o.runs, &sent);
    measurePickers(QStringLiteral("in-process"), o.runs, data, &sent);
    measureSaves(QStringLiteral("in-process"), o.runs, data, &sent);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        g.G_SK = true;
        g.G_SKSTR = QStringLiteral("0");
        std::printf("forms, offscreen, through a data server on loopback\n");
        measureLists(QStringLiteral("loopback"), o.runs, nullptr);
        measurePickers(QStringLiteral("loopback"), o.runs, data, nullptr);
        measureSaves(QStringLiteral("loopback"), o.runs, data, nullptr);
    }
    std::printf("the bare statements, in-process on the engine\n");
    measureEngine(raw, o.runs, sent);
    // Teardown order: the data access is cleared, the session is released, then serving stops.
    tovix::basekit::setDataAccess(nullptr);
    session.reset();
    stopServing();
    return 0;
}
