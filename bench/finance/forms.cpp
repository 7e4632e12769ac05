// The receipt forms on the large set, each timed in-process: the receipt
// list (631) with its default filter, opened until its rows are painted; the
// picker of a customer with 2 000 open deliveries, from the line button to
// its rows painted; a receipt of 50 lines saved through its editor, "Add" and
// "Edit" (10 lines changed, 5 removed, 5 added), from the save to the list
// row painted; the opening-balance register of all customers (628) opened.
#include "bench/finance/forms.h"

#include "bench/common/bench_support.h"
#include "bench/common/form_support.h"
#include "modules/finance/balances/balance_forms.h"
#include "modules/finance/settlements/settlement_forms.h"
#include "platform/basekit/messages.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>

extern "C" void ProcDLL6(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

namespace tovix::bench::finance {

namespace {

using Steady = std::chrono::steady_clock;
using tovix::basekit::TFrm_Base;
using tovix::finance::SettlementEditor;
using tovix::finance::SettlementPicker;
using tovix::finance::TCW628;
using tovix::finance::TCW631;

constexpr int kOpenDeliveries = 2000;

void pressKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The customer BKH with count approved deliveries, none settled.
void makeDeliveries(tovix::sql::Session &s, int count)
{
    mustRun(s, QStringLiteral("INSERT INTO D1102 (KH_GYS_ID, KG_NAME, FULL_NAME, BEGIN_MONEY) "
                              "VALUES ('BKH','bench','bench customer',0)"));
    const QString day = tovix::today().addDays(-1).toString(Qt::ISODate);
    for (int from = 1; from <= count; from += 500) {
        QString values;
        for (int i = from; i < from + 500 && i <= count; ++i)
            values += QStringLiteral("%1('BKD%2',0,1,'BKH','1','%3','01',100,0)")
                          .arg(i > from ? QStringLiteral(",") : QString(),
                               QString::number(i).rightJustified(6, QLatin1Char('0')), day);
        mustRun(s, QStringLiteral("INSERT INTO D8102 (NOID,C,T,KH_GYS_ID,JY_ID,BDATE,USER_ID,TOLMONEY,SUMMONEY) VALUES ") +
                       values);
    }
}

std::unique_ptr<TCW631> openReceipts(double &ms)
{
    const auto t0 = Steady::now();
    auto list = tovix::testing::openModule<TCW631>(&ProcDLL6, 631, [](TFrm_Base &f) {
        auto *filter = qobject_cast<tovix::documents::DocumentFilter *>(&f);
        if (!filter)
            die(QStringLiteral("the receipt list opened no filter"));
        filter->btn_ok->click();
    });
    if (!list)
        die(QStringLiteral("631 opened no receipt list"));
    list->show();
    paintNow(list->DBGridEh->view()->viewport());
    ms = msSince(t0);
    return list;
}

// The editor's partner set and its line button pressed: the picker opens.
void openPicker(SettlementEditor &e)
{
    e.KH_ID->setText(QStringLiteral("BKH"));
    pressKey(e.KH_ID, Qt::Key_Tab);
    e.DBGridEh->setSelectedIndex(0);
    e.ColumnClick();
}

} // namespace

void measureForms(tovix::sql::Database &db, int runs, tovix::basekit::RecordingSink &sink)
{
    {
        auto s = db.newSession();
        makeDeliveries(*s, kOpenDeliveries);
    }
    std::printf("the receipt forms, offscreen, through the in-process data server\n");

    Timings listT;
    int listRows = 0;
    for (int i = 0; i < runs; ++i) {
        double ms = 0;
        auto list = openReceipts(ms);
        listT.add(ms);
        listRows = list->AdoQry_Main->recordCount();
    }
    print(QStringLiteral("receipt list, default filter, open"), listT, listRows);

    double ignored = 0;
    auto list = openReceipts(ignored);
    // What the modal forms do, set before each action.
    std::function<void(SettlementEditor &)> onEditor;
    std::function<void(SettlementPicker &)> onPicker;
    tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
        if (auto *p = qobject_cast<SettlementPicker *>(&f)) {
            if (onPicker)
                onPicker(*p);
            p->setModalResult(tovix::basekit::mrCancel);
        } else if (auto *e = qobject_cast<SettlementEditor *>(&f)) {
            if (onEditor)
                onEditor(*e);
        } else {
            die(QStringLiteral("an unexpected form: %1").arg(QLatin1String(f.metaObject()->className())));
        }
    });

    // The picker: opened, its rows painted, closed; the editor left.
    Steady::time_point t0;
    Timings pickT;
    int offered = 0;
    onPicker = [&](SettlementPicker &p) {
        p.show();
        paintNow(p.DBGridEh->view()->viewport());
        pickT.add(msSince(t0));
        offered = p.AdoQry_Main->recordCount();
    };
    onEditor = [&](SettlementEditor &e) {
        e.KH_ID->setText(QStringLiteral("BKH"));
        pressKey(e.KH_ID, Qt::Key_Tab);
        for (int i = 0; i < runs; ++i) {
            e.DBGridEh->setSelectedIndex(0);
            t0 = Steady::now();
            e.ColumnClick();
        }
        sink.answer(QStringLiteral("y"));
        e.setModalResult(tovix::basekit::mrCancel);
    };
    list->Act_Add->trigger();
    if (offered < kOpenDeliveries)
        die(QStringLiteral("the picker offered %1 deliveries").arg(offered));
    print(QStringLiteral("receipt picker, 2000 open deliveries, open"), pickT, offered);

    // The picker takes count rows from its first.
    int take = 0;
    onPicker = [&](SettlementPicker &p) {
        p.AdoQry_Main->first();
        for (int i = 0; i < take && !p.AdoQry_Main->eof(); ++i)
            p.BTN_INSClick(false);
    };
    Timings addT, editT;
    int lines = 0;
    for (int run = 0; run < runs; ++run) {
        sink.clear();
        onEditor = [&](SettlementEditor &e) {
            take = 50;
            openPicker(e);
            lines = e.AdoQry_Main->recordCount();
            t0 = Steady::now();
            e.Act_Save->trigger();
        };
        list->Act_Add->trigger();
        paintNow(list->DBGridEh->view()->viewport());
        addT.add(msSince(t0));
        if (lines != 50 || !sink.messages().empty())
            die(QStringLiteral("Add: %1 lines; %2").arg(lines).arg(sink.lastText()));

        onEditor = [&](SettlementEditor &e) {
            auto &ds = *e.AdoQry_Main;
            ds.first();
            for (int i = 0; i < 5; ++i) {
                sink.answer(QStringLiteral("y"));
                e.Act_DeleteLine->trigger();
                ds.first();
            }
            for (int i = 0; i < 10; ++i, ds.next()) {
                ds.edit();
                ds.fieldByName(QStringLiteral("MONEY"))->setAsFloat(50);
                ds.post();
            }
            take = 5;
            openPicker(e);
            lines = ds.recordCount();
            t0 = Steady::now();
            e.Act_Save->trigger();
        };
        list->Act_Edit->trigger();
        paintNow(list->DBGridEh->view()->viewport());
        editT.add(msSince(t0));
        if (lines != 50 || !sink.messages().empty())
            die(QStringLiteral("Edit: %1 lines; %2").arg(lines).arg(sink.lastText()));
        // written: 50 lines, 10 of them changed, the head their sum
        const QString noid = list->AdoQry_Main->fieldByName(QStringLiteral("NOID"))->asString();
        auto s = db.newSession();
        const QString got = firstValue(
            *s, QStringLiteral("SELECT CAST(COUNT(*) AS varchar(9)) + '/' + CAST(SUM(CASE WHEN a.MONEY = 50 THEN 1 ELSE 0 "
                               "END) AS varchar(9)) + '/' + CAST(CAST(MAX(h.MONEY) AS int) AS varchar(9)) FROM D631A a "
                               "JOIN D631 h ON h.NOID = a.NOID WHERE a.NOID = '%1'")
                    .arg(noid));
        if (got != QStringLiteral("50/10/4500"))
            die(QStringLiteral("Edit wrote %1 (lines/changed/sum) for %2").arg(got, noid));
    }
    print(QStringLiteral("receipt save, 50 lines, Add, to the list row"), addT, 50);
    print(QStringLiteral("receipt save, 50 lines, Edit 10/5/5, to the list row"), editT, 50);

    Timings balT;
    int customers = 0;
    for (int i = 0; i < runs; ++i) {
        const auto b0 = Steady::now();
        auto reg = tovix::testing::openModule<TCW628>(&ProcDLL6, 628);
        if (!reg)
            die(QStringLiteral("628 opened no register"));
        reg->show();
        paintNow(reg->DBGridEh->view()->viewport());
        balT.add(msSince(b0));
        customers = reg->AdoQry_Main->recordCount();
    }
    print(QStringLiteral("opening receivables, all customers, open"), balT, customers);
}

} // namespace tovix::bench::finance
