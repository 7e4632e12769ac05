// The promotions on the large set: the warehouse list (704) opened, a
// warehouse's scheme editor opened, the item chooser's search keystroke by
// keystroke over the set's barcodes, and the save of a special-price slot of
// 500 chosen items from "确定" to the chooser closed; beside the bare search
// and save through the engine.
#include "bench/common/data_calls.h"
#include "bench/common/form_support.h"
#include "bench/pos/pos_bench.h"
#include "modules/pos/pos_entry.h"
#include "modules/pos/promotions/promotion_forms.h"
#include "modules/pos/promotions/promotion_logic.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>

namespace tovix::bench::pos {

namespace {

using Steady = std::chrono::steady_clock;
using tovix::basekit::TFrm_Base;

// Warehouse "01" ties every step together: the scheme and slot saved here, the units picked for
// the slot, the row the list is moved to before editing, and the engine's item search and save.
const QString kPromoWarehouse = QStringLiteral("01");
constexpr int kChosenItems = 500;

// A scheme saved for the warehouse with slot 1 (special prices) active and
// the slot's 500 items chosen, a price each.
std::vector<tovix::pos::ChosenItem> preparePromotions(tovix::sql::Session &s)
{
    // Every slot gets today at midnight as both start and end; only slot 1 is made active, and
    // slots 2 and 3 get priorities 2 and 3 before the scheme is saved.
    tovix::pos::PromotionScheme scheme;
    for (tovix::pos::PromotionSlot &slot : scheme)
        slot.bdate = slot.edate = QDateTime(tovix::today(), QTime(0, 0));
    scheme[1].active = true;
    scheme[2].priority = 2;
    scheme[3].priority = 3;
    mustRun(s, tovix::pos::schemeSaveSql(kPromoWarehouse, scheme));
    // Ordering by WL_ID makes the same 500 units of the warehouse be picked on each copy, so the
    // chooser and the engine save see one item set.
    const auto r = s.run(QStringLiteral("SELECT TOP %1 D1801DW.ADW, D1801DW.WL_ID FROM D1801DW INNER JOIN D1802 ON "
                                        "D1802.WL_ID = D1801DW.WL_ID AND D1802.CK_ID = %2 WHERE D1801DW.T = 1 "
                                        "ORDER BY D1801DW.WL_ID")
                             .arg(kChosenItems)
                             .arg(tovix::basekit::QuotedStr(kPromoWarehouse)));
    // A failed query, a missing result set or fewer than 500 rows all end the program, so the
    // chooser's count check later can rely on exactly 500.
    if (!r.ok || !r.rows || int(r.rows->rows.size()) < kChosenItems)
        die(QStringLiteral("the data set has fewer than %1 units in warehouse %2 %3")
                .arg(kChosenItems)
                .arg(kPromoWarehouse, r.error.left(300)));
    std::vector<tovix::pos::ChosenItem> items;
    // Each chosen item gets 9.9 and 8.8 as its prices, valid from today at midnight for seven
    // days.
    const QDateTime from(tovix::today(), QTime(0, 0));
    for (const auto &row : r.rows->rows)
        items.push_back({.adw = row[0].toInt(),
                         .wlId = row[1].toString(),
                         .sjt = 9.9,
                         .vipsjt = 8.8,
                         .bdate = from,
                         .edate = from.addDays(7)});
    mustRun(s, tovix::pos::itemSaveSql(kPromoWarehouse, 1, items));
    return items;
}

// A barcode of the warehouse's units, typed in full.
QString typedBarcode(tovix::sql::Session &s)
{
    // Takes the barcode of the T = 1 unit with the largest ADW; an empty answer ends the run,
    // since the keystroke search needs at least one character.
    const QString tm = firstValue(s, QStringLiteral("SELECT TM FROM D1801DW WHERE ADW = (SELECT MAX(ADW) FROM D1801DW "
                                                    "WHERE T = 1)"));
    if (tm.isEmpty())
        die(QStringLiteral("the data set has no barcodes"));
    return tm;
}

// Walks the list from its first row and stops on the match, leaving the cursor there; without a
// match the set is left at its end.
bool locateWarehouse(tovix::data::ClientDataSet &ds)
{
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.fieldByName(QStringLiteral("ck_id"))->asString() == kPromoWarehouse)
            return true;
    return false;
}

void measurePromotionForms(const QString &where, int runs, const QString &barcode)
{
    Timings listOpen;
    std::unique_ptr<tovix::pos::TV704> list;
    // Each run destroys the previous list before the clock starts, so its teardown is not timed;
    // the last list stays open for the editor runs below.
    for (int i = 0; i < runs; ++i) {
        list.reset();
        const auto t0 = Steady::now();
        list = tovix::testing::openModule<tovix::pos::TV704>(&ProcDLL7, 704);
        if (!list)
            die(QStringLiteral("704 opened no list"));
        list->show();
        paintNow(list->DBGridEh->view()->viewport());
        listOpen.add(msSince(t0));
    }
    listOpen.print(QStringLiteral("promotion list opened (%1)").arg(where), list->AdoQry_Main->recordCount());
    if (!locateWarehouse(*list->AdoQry_Main))
        die(QStringLiteral("warehouse %1 is not listed").arg(kPromoWarehouse));

    // These are filled inside the modal driver, because the editor and its chooser run modally
    // within Act_Edit->trigger(); t0 is set just before each trigger.
    Timings editorOpen, keystroke, save;
    Steady::time_point t0;
    int found = 0;
    int saved = 0;
    // One driver for the editor and the chooser it opens.
    tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
        // The chooser opens modally inside the slot button's click and is handled by this same
        // driver; the editor is then closed with cancel.
        if (auto *e = qobject_cast<tovix::pos::TV704_1 *>(&f)) {
            paintNow(e);
            editorOpen.add(msSince(t0));
            if (!e->Writable())
                die(QStringLiteral("the scheme editor opened read-only"));
            e->Slots[1].button->click();
            e->setModalResult(tovix::basekit::mrCancel);
            return;
        }
        auto *c = qobject_cast<tovix::pos::TV704_2 *>(&f);
        if (!c)
            die(QStringLiteral("an unexpected window: %1").arg(f.windowTitle()));
        paintNow(c);
        // The chooser must start with the 500 items saved by preparePromotions, or the save timing
        // would not be for 500 items.
        if (c->CDS2->recordCount() != kChosenItems)
            die(QStringLiteral("the chooser shows %1 chosen items").arg(c->CDS2->recordCount()));
        QString typed;
        // One sample per character: a barcode of n digits adds n keystroke timings per run, each
        // to the grid's rows painted.
        for (const QChar ch : barcode) {
            typed += ch;
            const auto k0 = Steady::now();
            c->Edit1->setText(typed);
            paintNow(c->GRID1->view()->viewport());
            keystroke.add(msSince(k0));
        }
        // Only the last run's count of matches for the full barcode is kept for the printout.
        found = c->CDS1->recordCount();
        // A price changed, then the whole slot saved.
        c->CDS2->first();
        c->CDS2->edit();
        c->CDS2->fieldByName(QStringLiteral("SJT"))->setValue(7.7);
        c->CDS2->post();
        const auto s0 = Steady::now();
        c->btn_ok->click();
        save.add(msSince(s0));
        // A save that does not close with OK is cancelled so the trigger returns, and the count
        // check below then ends the run.
        if (c->ModalResult() == tovix::basekit::mrOk)
            ++saved;
        else
            c->setModalResult(tovix::basekit::mrCancel);
    });
    for (int i = 0; i < runs; ++i) {
        t0 = Steady::now();
        list->Act_Edit->trigger();
    }
    if (saved != runs)
        die(QStringLiteral("the chooser did not save its %1 items").arg(kChosenItems));
    editorOpen.print(QStringLiteral("scheme editor opened (%1)").arg(where), 1);
    keystroke.print(QStringLiteral("item chooser search, per keystroke of a %1-digit barcode (%2)")
                        .arg(barcode.size())
                        .arg(where),
                    found);
    save.print(QStringLiteral("special prices of %1 items saved (%2)").arg(kChosenItems).arg(where), kChosenItems);
}

} // namespace

void measurePromotions(const Options &o)
{
    PrivateCopy copy(o.db);
    std::vector<tovix::pos::ChosenItem> items;
    QString barcode;
    {
        auto s = copy.db->newSession();
        items = preparePromotions(*s);
        barcode = typedBarcode(*s);
    }
    std::printf("POS promotions (704)\n");
    tovix::sql::Database &raw = *copy.db;
    {
        const Call call = engineCall(raw);
        // Prefixes of 1, 4 and 8 characters, then the whole barcode, so short, broad searches are
        // timed beside the full one.
        for (const int length : {1, 4, 8, int(barcode.size())})
            measure(QStringLiteral("item search, %1 of %2 digits (engine)").arg(length).arg(barcode.size()), o.runs,
                    call, [&](int) { return tovix::pos::itemSearchSql(kPromoWarehouse, barcode.left(length)); }, {},
                    Expect::Rows);
        measure(QStringLiteral("special prices of %1 items saved (engine)").arg(kChosenItems), o.runs, call,
                [&](int) { return tovix::pos::itemSaveSql(kPromoWarehouse, 1, items); }, QStringLiteral("Edit"));
    }
    // From here copy.db is empty; the forms reach the copy only through the in-process serving,
    // and login must follow it.
    serveInProcess(std::move(copy.db));
    login(o);
    measurePromotionForms(QStringLiteral("in-process"), o.runs, barcode);
    // The loopback calls stay in place only for this block, and a fresh login is needed before the
    // forms run through them.
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        measurePromotionForms(QStringLiteral("loopback"), o.runs, barcode);
    }
    stopServing();
}

} // namespace tovix::bench::pos
