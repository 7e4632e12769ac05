// The POS sales reports on the large set: the summary (722) by each preset
// and by a custom choice of four columns over the whole 60 days with the
// open bills, hourly and daily; the detail (721) by each grouping for one
// week of one warehouse. Each is timed from the button to the rows painted,
// in-process and on loopback; then the statements the forms ran go bare
// through the engine, the detail's inner query beside its SYS_M call, and
// the view V_D712 alone beside the bare bill-and-line join.
#include "bench/common/data_calls.h"
#include "bench/common/form_support.h"
#include "bench/pos/pos_bench.h"
#include "modules/pos/pos_entry.h"
#include "modules/pos/reports/report_forms.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/module_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

namespace tovix::bench::pos {

namespace {

using tovix::basekit::TFrm_Base;

// The four columns of the custom summary: two groupings and two sums.
const char *const kCustomColumns[] = {"仓库", "商品编码", "数量", "金额"};
// The warehouse of the detail.
const char *const kDetailWarehouse = "01";

struct SalesRun {
    std::shared_ptr<StatementLog> log;
    std::shared_ptr<tovix::basekit::RecordingSink> sink;
};

// Presses button of the dialog that F3 shows, runs times; each from the
// press to the report's rows painted. A button that is off ends the program.
template <class Dialog>
void timeReportButton(const SalesRun &run, tovix::basekit::TFrm_Base_Qry &report, const QString &name, int runs,
                      const std::function<void(Dialog &)> &set, const QString &button, std::vector<Ran> *ran)
{
    if (!name.contains(g_only))
        return;
    timeReport<Dialog>(
        report, name, runs,
        [&](Dialog &d) {
            set(d);
            auto *b = d.template findChild<QPushButton *>(button);
            if (!b || !b->isEnabled())
                die(QStringLiteral("%1: no button %2").arg(name, button));
            return ReportPress{b, button};
        },
        *run.sink, *run.log, ran);
}

// Ticks exactly the custom columns in the dialog's grouping grid.
void chooseCustomColumns(tovix::reports::SummaryDialog &d)
{
    tovix::data::ClientDataSet *set = d.currentSet();
    if (!set)
        die(QStringLiteral("the summary dialog has no grouping rows"));
    int ticked = 0;
    for (set->first(); !set->eof(); set->next()) {
        const QString name = set->fieldByName(QStringLiteral("group_name"))->asString();
        bool on = false;
        for (const char *c : kCustomColumns)
            on = on || name == QString::fromUtf8(c);
        set->edit();
        set->fieldByName(QStringLiteral("group_show"))->setAsBoolean(on);
        set->post();
        ticked += on ? 1 : 0;
    }
    if (ticked != int(std::size(kCustomColumns)))
        die(QStringLiteral("the grouping rows lack a custom column"));
}

void measureSummary(const SalesRun &run, const QString &where, int runs, std::vector<Ran> *ran)
{
    auto report = openReport<tovix::pos::TV722G>(&ProcDLL7, 722);
    struct Button {
        QString button, caption;
    };
    std::vector<Button> buttons;
    for (const auto &p : tovix::pos::posSummary().presets)
        buttons.push_back({QString::fromLatin1(p.button), QString::fromUtf8(p.description).trimmed()});
    buttons.push_back({QStringLiteral("btn_ok"), QStringLiteral("自定义 (仓库, 商品编码, 数量, 金额)")});
    for (const bool hourly : {true, false}) {
        for (const Button &b : buttons) {
            const QString name = QStringLiteral("POS summary, 60 days, %1, %2 (%3)")
                                     .arg(hourly ? QStringLiteral("hourly") : QStringLiteral("daily"), b.caption, where);
            const bool custom = b.button == QLatin1String("btn_ok");
            timeReportButton<tovix::pos::TV722GF>(
                run, *report, name, runs,
                [&](tovix::pos::TV722GF &d) {
                    d.CHKF->setChecked(true);
                    auto *rb5 = d.findChild<QRadioButton *>(QStringLiteral("RB5"));
                    if (!rb5)
                        die(QStringLiteral("the summary dialog has no hourly radio"));
                    (hourly ? rb5 : d.RB1)->setChecked(true);
                    d.BDATE->setValue(tovix::today().addDays(-60));
                    d.EDATE->setValue(tovix::today());
                    if (custom)
                        chooseCustomColumns(d);
                },
                b.button, ran);
        }
    }
}

void measureDetail(const SalesRun &run, const QString &where, int runs, std::vector<Ran> *ran)
{
    auto report = openReport<tovix::pos::TV722M>(&ProcDLL7, 721);
    for (const auto &g : tovix::pos::posDetail().groupings) {
        const QString name = QStringLiteral("POS detail, a week of warehouse %1, %2 (%3)")
                                 .arg(QString::fromLatin1(kDetailWarehouse), QString::fromUtf8(g.caption).trimmed(), where);
        timeReportButton<tovix::pos::TV722MF>(
            run, *report, name, runs,
            [](tovix::pos::TV722MF &d) {
                d.CHKF->setChecked(true);
                d.BDATE->setValue(tovix::today().addDays(-7));
                d.EDATE->setValue(tovix::today().addDays(-1));
                if (!d.CK_ID || !d.CK_ID->isEnabled())
                    die(QStringLiteral("the detail dialog has no warehouse filter"));
                d.CK_ID->setText(QString::fromLatin1(kDetailWarehouse));
            },
            QString::fromLatin1(g.button), ran);
    }
}

// The call's inner query, unquoted.
QString innerOfCall(const QString &call)
{
    const int text = call.indexOf(QStringLiteral("@sqltext="), 0, Qt::CaseInsensitive);
    const int open = call.indexOf(QLatin1Char('\''), text);
    const int close = call.lastIndexOf(QLatin1Char('\''));
    if (text < 0 || open < 0 || close <= open)
        die(QStringLiteral("no SYS_M call in: ") + call.left(200));
    QString inner = call.mid(open + 1, close - open - 1);
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    return inner;
}

void measureBare(tovix::sql::Database &db, int runs, const std::vector<Ran> &ran)
{
    const Call call = engineCall(db);
    // The view alone and the bill-and-line join it stands on, over the 60 days.
    const QString from = tovix::basekit::sqlDate(tovix::today().addDays(-60));
    const QString to = tovix::basekit::sqlDate(tovix::today().addDays(1));
    measure(QStringLiteral("V_D712, 60 days, count and sums (engine)"), runs, call,
            [&](int) {
                return QStringLiteral("SELECT COUNT(*), SUM(SL), SUM(MONEY), SUM(CBMONEY) FROM V_D712 "
                                      "WHERE BDATE >= %1 AND BDATE < %2")
                    .arg(from, to);
            },
            {}, Expect::Rows);
    measure(QStringLiteral("bills and lines joined, 60 days, count and sums (engine)"), runs, call,
            [&](int) {
                return QStringLiteral("SELECT COUNT(*), SUM(D712A.SL), SUM(D712A.MONEY) FROM D712 INNER JOIN D712A "
                                      "ON D712A.NOID = D712.NOID WHERE D712.F = 1 AND D712.M = 0 AND "
                                      "D712.BDATE >= %1 AND D712.BDATE < %2")
                    .arg(from, to);
            },
            {}, Expect::Rows);
    for (const Ran &r : ran) {
        const QString name = r.name.left(r.name.lastIndexOf(QLatin1String(" (")));
        const bool procedure = r.sql.contains(QStringLiteral("exec SYS_M"), Qt::CaseInsensitive);
        measure(name + (procedure ? QStringLiteral(", the call (engine)") : QStringLiteral(" (engine)")), runs, call,
                [&](int) { return r.sql; }, {}, Expect::Rows);
        if (procedure)
            measure(name + QStringLiteral(", the inner query (engine)"), runs, call,
                    [&](int) { return innerOfCall(r.sql); }, {}, Expect::Rows);
    }
}

} // namespace

void measureSalesReports(const Options &o)
{
    PrivateCopy copy(o.db);
    tovix::sql::Database &raw = *copy.db;
    std::printf("POS sales reports (722, 721)\n");
    serveInProcess(std::move(copy.db));
    login(o);
    SalesRun run{std::make_shared<StatementLog>(), std::make_shared<tovix::basekit::RecordingSink>()};
    const auto access = tovix::basekit::setDataAccess(run.log);
    const auto sink = tovix::basekit::setMessageSink(run.sink);
    std::vector<Ran> ran;
    measureSummary(run, QStringLiteral("in-process"), o.runs, &ran);
    measureDetail(run, QStringLiteral("in-process"), o.runs, &ran);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        measureSummary(run, QStringLiteral("loopback"), o.runs, nullptr);
        measureDetail(run, QStringLiteral("loopback"), o.runs, nullptr);
    }
    tovix::basekit::setDataAccess(access);
    tovix::basekit::setMessageSink(sink);
    measureBare(raw, o.runs, ran);
    stopServing();
}

} // namespace tovix::bench::pos
