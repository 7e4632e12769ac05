// The POS bills on the large set: the bill list (719) with its default
// filter (the last 30 days), whole and paged; a bill's view; a member
// bill's delete with its reversal, from the answered question to the list
// row gone; each beside its bare statement through the engine.
#include "bench/common/data_calls.h"
#include "bench/pos/pos_bench.h"
#include "modules/pos/bills/bill_delete.h"
#include "modules/pos/bills/bill_descriptors.h"
#include "modules/pos/bills/bill_forms.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/sqlserver/engine.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>

namespace tovix::bench::pos {

namespace {

using Steady = std::chrono::steady_clock;
using tovix::basekit::QuotedStr;
using tovix::pos::TV719;

// Processes what is pending and paints the widget at once (the rows shown).
void paintBills(QWidget *w)
{
    QApplication::processEvents();
    if (w)
        w->repaint();
}

// Makes the list's row of the bill current.
bool locateBill(tovix::data::ClientDataSet &ds, const QString &number)
{
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.fieldByName(QStringLiteral("NOID"))->asString() == number)
            return true;
    return false;
}

// The member bills the deletes take: the newest, open and of no kind of
// their own (member sales).
QStringList memberBills(tovix::sql::Session &s, int count)
{
    const auto r = s.run(QStringLiteral("SELECT TOP %1 NOID FROM D712 WHERE VIPID IS NOT NULL AND M = 0 AND CI = 0 AND "
                                        "CU = 0 ORDER BY BDATE DESC")
                             .arg(count));
    if (!r.ok || !r.rows)
        die(r.error.left(300));
    QStringList out;
    for (const auto &row : r.rows->rows)
        out << row[0].toString();
    if (out.size() < count)
        die(QStringLiteral("the data set has fewer than %1 member bills").arg(count));
    // deletable: open
    mustRun(s, QStringLiteral("UPDATE D712 SET T = 0 WHERE NOID IN ('%1')").arg(out.join(QStringLiteral("','"))));
    return out;
}

// The list as the entry makes it, its filter confirmed as it opens; paged
// (as it opens) when pageSize is above 0, else whole. ms: until its rows are painted.
std::unique_ptr<TV719> openBills(int pageSize, double &ms)
{
    const auto t0 = Steady::now();
    auto list = std::make_unique<TV719>();
    list->Paging = pageSize > 0;
    list->PageSize = pageSize;
    {
        tovix::basekit::ScopedModalDriver confirm([](tovix::basekit::TFrm_Base &f) {
            auto *filter = qobject_cast<tovix::documents::DocumentFilter *>(&f);
            if (!filter)
                die(QStringLiteral("the bill list opened no filter"));
            filter->btn_ok->click();
        });
        list->InitForm(tovix::testing::moduleRecord(719, tovix::testing::kAllRights));
    }
    list->show();
    paintBills(list->DBGridEh->view()->viewport());
    ms = msSince(t0);
    if (list->AdoQry_Main->recordCount() == 0)
        die(QStringLiteral("the bill list showed no bills"));
    return list;
}

void measureList(const QString &where, int runs, QString *listSql)
{
    for (const int pageSize : {0, 50}) {
        Timings t;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            double ms = 0;
            auto list = openBills(pageSize, ms);
            t.add(ms);
            rows = pageSize > 0 ? list->RecordTotal : list->AdoQry_Main->recordCount();
            if (listSql && i == 0 && pageSize == 0)
                *listSql = list->ListSql();
        }
        t.print(QStringLiteral("bill list, 30 days, %1 (%2)")
                  .arg(pageSize > 0 ? QStringLiteral("pages of %1").arg(pageSize) : QStringLiteral("whole"), where), rows);
    }
}

// On the whole list (every bill at hand): a bill's view from the action to
// its lines painted, and the deletes of the bills given, from the answered
// question to the row gone.
void measureViewAndDelete(const QString &where, int runs, const QStringList &bills)
{
    double ignored = 0;
    auto list = openBills(0, ignored);
    Timings view;
    int lines = 0;
    for (int i = 0; i < runs; ++i) {
        if (!locateBill(*list->AdoQry_Main, bills[i]))
            die(QStringLiteral("bill %1 is not listed").arg(bills[i]));
        const auto t0 = Steady::now();
        tovix::basekit::ScopedModalDriver shown([&](tovix::basekit::TFrm_Base &f) {
            auto *v = qobject_cast<tovix::pos::TV719_1 *>(&f);
            if (!v)
                die(QStringLiteral("no bill view"));
            paintBills(v->DBGridEh->view()->viewport());
            view.add(msSince(t0));
            lines = v->AdoQry_Main->recordCount();
            v->Act_Quit->trigger();
        });
        list->Act_ReadOnly->trigger();
        if (lines == 0)
            die(QStringLiteral("bill %1 showed no lines").arg(bills[i]));
    }
    view.print(QStringLiteral("bill view, lines painted (%1)").arg(where), lines);

    Timings del;
    for (int i = 0; i < runs; ++i) {
        if (!locateBill(*list->AdoQry_Main, bills[i]))
            die(QStringLiteral("bill %1 is not listed").arg(bills[i]));
        const int before = list->AdoQry_Main->recordCount();
        tovix::basekit::ScopedRecordingSink sink;
        sink->answer(QStringLiteral("y"));
        const auto t0 = Steady::now();
        list->Act_Delete->trigger();
        paintBills(list->DBGridEh->view()->viewport());
        del.add(msSince(t0));
        if (list->AdoQry_Main->recordCount() != before - 1)
            die(QStringLiteral("bill %1 was not deleted: %2").arg(bills[i], sink->lastText()));
    }
    del.print(QStringLiteral("member bill delete with its reversal (%1)").arg(where), 1);
}

// A member bill as listed, for the bare statements.
tovix::pos::PosBill billRow(tovix::sql::Session &s, const QString &number)
{
    const auto r = s.run(QStringLiteral("SELECT NOID, VIPID, S1, S4, VIPF FROM D712 WHERE NOID = %1").arg(QuotedStr(number)));
    if (!r.ok || !r.rows || r.rows->rows.empty())
        die(QStringLiteral("bill %1: %2").arg(number, r.error.left(300)));
    const auto &row = r.rows->rows.front();
    return {.number = row[0].toString(),
            .member = row[1].toString(),
            .due = row[2].toDouble(),
            .storedPaid = row[3].toDouble(),
            .points = row[4].toDouble()};
}

} // namespace

void measureBills(const Options &o)
{
    const int runs = o.runs;
    PrivateCopy copy(o.db);
    QStringList forms, bare, net;
    {
        auto s = copy.db->newSession();
        const QStringList bills = memberBills(*s, runs * 3);
        forms = bills.mid(0, runs);
        bare = bills.mid(runs, runs);
        net = bills.mid(2 * runs, runs);
    }
    std::printf("POS bills (719)\n");
    tovix::sql::Database &raw = *copy.db;
    {
        // The bare statements first: the body and the delete of bills the forms do not take.
        const Call call = engineCall(raw);
        auto s = raw.newSession();
        const tovix::basekit::BodyParams body = tovix::pos::posBills().body;
        measure(QStringLiteral("bill lines query (engine)"), runs, call,
                [&](int i) { return tovix::basekit::withQuotedKey(body.lineQuery, bare[i]); }, {}, Expect::Rows);
        std::vector<QString> deletes;
        for (const QString &n : bare)
            deletes.push_back(tovix::pos::billDeleteSql(billRow(*s, n)));
        measure(QStringLiteral("member bill delete with its reversal (engine)"), runs, call,
                [&](int i) { return deletes[size_t(i)]; }, QStringLiteral("D"));
    }
    serveInProcess(std::move(copy.db));
    login(o);
    QString listSql;
    measureList(QStringLiteral("in-process"), runs, &listSql);
    measureViewAndDelete(QStringLiteral("in-process"), runs, forms);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        measureList(QStringLiteral("loopback"), runs, nullptr);
        measureViewAndDelete(QStringLiteral("loopback"), runs, net);
    }
    measure(QStringLiteral("bill list query, 30 days (engine)"), runs, engineCall(raw), [&](int) { return listSql; },
            {}, Expect::Rows);
    stopServing();
}

} // namespace tovix::bench::pos
