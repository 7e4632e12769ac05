#include "bench/common/form_support.h"

#include "platform/basekit/forms/part_loader.h"

#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/dataserver/protocol.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/module_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

namespace tovix::bench {

using Steady = std::chrono::steady_clock;

QString DyingSink::show(const QString &text, int)
{
    die(QStringLiteral("the form said: ") + text +
        (log_ ? QStringLiteral("\nafter the query: ") + log_->lastQuery : QString()));
}

void print(const QString &name, Timings &t, int rows)
{
    std::printf("%-62s %6d rows  median %8.2f ms  p95 %8.2f ms  p99 %8.2f ms  max %8.2f ms\n",
                name.toUtf8().constData(), rows, t.percentile(50), t.percentile(95), t.percentile(99),
                t.percentile(100));
    std::fflush(stdout);
}

QDate pinClockToData(tovix::sql::Session &s)
{
    const QString last = firstValue(s, QStringLiteral("SELECT CONVERT(varchar(10), MAX(BDATE), 120) FROM D8102"));
    const QDate day = QDate::fromString(last, QStringLiteral("yyyy-MM-dd")).addDays(1);
    if (!day.isValid())
        die(QStringLiteral("the data set has no deliveries (tovix-demo-data --size large)"));
    tovix::installClock(std::make_shared<tovix::FixedClock>(QDateTime(day, QTime(10, 0))));
    return day;
}

void paintNow(QWidget *w)
{
    QApplication::processEvents();
    if (w)
        w->repaint();
}

bool waitForParts(tovix::basekit::TFrm_Base_List &list)
{
    if (!list.PartsPanel || !list.PartsPanel->loading())
        return false;
    while (list.PartsPanel->loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

std::unique_ptr<tovix::documents::DocumentList> openList(int code, bool year, double &ms)
{
    const auto t0 = Steady::now();
    auto list = tovix::testing::openModule<tovix::documents::DocumentList>(
        &ProcDLL2, code, [year](tovix::basekit::TFrm_Base &f) {
            auto *filter = qobject_cast<tovix::documents::DocumentFilter *>(&f);
            if (!filter)
                die(QStringLiteral("the list opened no filter"));
            if (year)
                filter->BDATE->setValue(tovix::today().addDays(-364));
            filter->btn_ok->click();
        });
    if (!list)
        die(QStringLiteral("module %1 opened no list").arg(code));
    list->show();
    paintNow(list->DBGridEh->view()->viewport());
    ms = msSince(t0);
    return list;
}

void timeReport(tovix::basekit::TFrm_Base_Qry &report, const QString &name, int runs,
                const std::function<ReportPress(tovix::basekit::TFrm_Base &)> &answer,
                tovix::basekit::RecordingSink &sink, const StatementLog &log, std::vector<Ran> *ran)
{
    Timings t, whole;
    Steady::time_point t0;
    bool shown = false;
    tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &d) {
        shown = true;
        const ReportPress press = answer(d);
        if (!press.button->isEnabled()) {
            d.setModalResult(tovix::basekit::mrCancel);
            return;
        }
        t0 = Steady::now();
        press.button->click();
        if (d.ModalResult() == tovix::basekit::mrNone)
            die(QStringLiteral("%1: %2 built no statement (%3)").arg(name, press.what, sink.lastText()));
    });
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        sink.clear();
        t0 = {};
        shown = false;
        report.Act_Locate->trigger();
        if (!shown)
            die(name + QStringLiteral(": the dialog did not show"));
        if (t0 == Steady::time_point{})
            return; // the button is off for this run
        paintNow(report.DBGridEh->view()->viewport());
        const double ms = msSince(t0);
        if (!sink.messages().empty()) {
            std::printf("%-62s the form said \"%s\" after %.0f ms\n", name.toUtf8().constData(),
                        sink.lastText().toUtf8().constData(), ms);
            std::fflush(stdout);
            return;
        }
        t.add(ms);
        if (waitForParts(report))
            whole.add(msSince(t0));
        rows = report.AdoQry_Main->recordCount();
    }
    if (rows == 0)
        die(name + QStringLiteral(": no rows"));
    if (whole.empty()) {
        print(name, t, rows);
    } else {
        print(name + QStringLiteral(", first rows"), t, rows);
        print(name + QStringLiteral(", all rows"), whole, rows);
    }
    if (ran)
        ran->push_back({name, log.lastQuery});
}

bool StatementLog::openSql(const QString &moduleId, const QString &sql, tovix::ResultSet &out)
{
    lastQuery = sql;
    return calls_.openSql(moduleId, sql, out);
}

std::unique_ptr<tovix::basekit::QueryParts> StatementLog::openInParts(const QString &moduleId, const QString &sql,
                                                                  int firstRows, tovix::ResultSet &first)
{
    lastQuery = sql;
    return calls_.openInParts(moduleId, sql, firstRows, first);
}

tovix::sql::ExecOutcome StatementLog::execOutcome(const QString &moduleId, const QString &key,
                                                  const QString &operation, const QString &sql)
{
    execs.push_back({operation, sql, {}});
    return calls_.execOutcome(moduleId, key, operation, sql);
}

tovix::sql::ExecOutcome StatementLog::execFlagged(const QString &moduleId, const QString &key,
                                                  const QString &operation, const QString &sql,
                                                  const tovix::basekit::ExecFlags &flags)
{
    execs.push_back({operation, sql, {}});
    return calls_.execFlagged(moduleId, key, operation, sql, flags);
}

QString StatementLog::getNoid(const QString &moduleId, const QString &group, int digits)
{
    return calls_.getNoid(moduleId, group, digits);
}

QString StatementLog::execNumbered(const QString &moduleId, const QString &group, int digits,
                                   const QString &operation, const QString &sql, QString *number)
{
    const QString answer = calls_.execNumbered(moduleId, group, digits, operation, sql, number);
    execs.push_back({operation, sql, number ? *number : QString()});
    return answer;
}

QString StatementLog::applyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                                  const tovix::basekit::ChangeLog &log)
{
    return calls_.applyUpdate(moduleId, table, keyField, log);
}

QString renumbered(const StatementLog::Exec &e, const QString &formNumber, const QString &fresh)
{
    if (!e.number.isEmpty())
        return tovix::dataserver::numberedBatch(fresh, e.sql);
    QString sql = e.sql;
    return sql.replace(formNumber, fresh);
}

} // namespace tovix::bench
