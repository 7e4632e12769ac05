#pragma once
// What the benchmarks of the document forms share: forms that die on any
// message, the figures' line, the program's clock pinned to the data set's
// last day, a document list opened from its module, a report timed from its
// options dialog, and the statements the forms sent last (to send them again
// bare through the engine).
#include "bench/common/bench_support.h"
#include "modules/documents/document_forms.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/query_form.h"
#include "platform/basekit/messages.h"
#include "tests/support/form_testing/module_host.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;

namespace tovix::bench {

class StatementLog;

// Any message the forms show is a failure of the run; it names the last
// query the forms ran when log is given.
class DyingSink : public tovix::basekit::MessageSink {
public:
    explicit DyingSink(std::shared_ptr<const StatementLog> log = {}) : log_(std::move(log)) {}
    QString show(const QString &text, int) override;

private:
    std::shared_ptr<const StatementLog> log_;
};

// "name  rows  median  p95  p99  max"
void print(const QString &name, Timings &t, int rows);

// Pins the program's clock (and so the engine's GETDATE) to 10:00 of the
// day after the newest delivery of the data set, so that the forms' default
// dates find its documents whenever the set was made. Returns that day.
QDate pinClockToData(tovix::sql::Session &s);

// Processes what is pending and paints the widget at once (the rows shown).
void paintNow(QWidget *w);

// A list loading the rest of its rows in parts: lets its events run until
// they are all shown. True when it was loading.
bool waitForParts(tovix::basekit::TFrm_Base_List &list);

// The document list of code opened as from the menu; year: the filter's
// from-date a year back. ms: until its rows are painted.
std::unique_ptr<tovix::documents::DocumentList> openList(int code, bool year, double &ms);

// The report of code as from the menu through the library's entry, shown;
// the options dialog that opens with it is left unanswered.
template <class Report>
std::unique_ptr<Report> openReport(tovix::basekit::ModuleEntry entry, int code)
{
    auto report = tovix::testing::openModule<Report>(entry, code, [](tovix::basekit::TFrm_Base &) {});
    if (!report)
        die(QStringLiteral("module %1 opened no report").arg(code));
    report->show();
    paintNow(report.get());
    return report;
}

// A statement a report ran, kept from the in-process runs.
struct Ran {
    QString name, sql;
};

// The button that answers a report's options dialog, and what a refusal
// calls it ("OK"). A button that is off: the report has no such run.
struct ReportPress {
    QAbstractButton *button = nullptr;
    QString what;
};

// Times report runs times: its options action shows the dialog, answer sets
// it and names the button, each run from the press to the rows painted (a
// report that loads in parts: to its first rows painted, and again to all
// of them shown). A
// message of the form ends the figure with its line, no rows end the
// program; the last statement of the runs goes into ran.
void timeReport(tovix::basekit::TFrm_Base_Qry &report, const QString &name, int runs,
                const std::function<ReportPress(tovix::basekit::TFrm_Base &)> &answer,
                tovix::basekit::RecordingSink &sink, const StatementLog &log, std::vector<Ran> *ran);

// The same with the options dialog of class Dialog (any other ends the program).
template <class Dialog>
void timeReport(tovix::basekit::TFrm_Base_Qry &report, const QString &name, int runs,
                const std::function<ReportPress(Dialog &)> &answer, tovix::basekit::RecordingSink &sink,
                const StatementLog &log, std::vector<Ran> *ran)
{
    timeReport(
        report, name, runs,
        [&answer](tovix::basekit::TFrm_Base &f) {
            auto *d = qobject_cast<Dialog *>(&f);
            if (!d)
                die(QStringLiteral("no options dialog"));
            return answer(*d);
        },
        sink, log, ran);
}

// The forms' data calls, keeping the last query and the batches sent.
class StatementLog : public tovix::basekit::DataAccess {
public:
    struct Exec {
        QString operation, sql;
        QString number; // drawn for the batch (sent numbered), else empty
    };
    bool openSql(const QString &moduleId, const QString &sql, tovix::ResultSet &out) override;
    std::unique_ptr<tovix::basekit::QueryParts> openInParts(const QString &moduleId, const QString &sql, int firstRows,
                                                            tovix::ResultSet &first) override;
    tovix::sql::ExecOutcome execOutcome(const QString &moduleId, const QString &key, const QString &operation,
                                        const QString &sql) override;
    tovix::sql::ExecOutcome execFlagged(const QString &moduleId, const QString &key, const QString &operation,
                                        const QString &sql, const tovix::basekit::ExecFlags &flags) override;
    QString getNoid(const QString &moduleId, const QString &group, int digits) override;
    QString execNumbered(const QString &moduleId, const QString &group, int digits, const QString &operation,
                         const QString &sql, QString *number) override;
    QString lastError() const override { return calls_.lastError(); }
    QString applyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                        const tovix::basekit::ChangeLog &log) override;

    QString lastQuery;
    std::vector<Exec> execs;

private:
    tovix::basekit::BasekitDataAccess calls_;
};

// The batch of a save sent again for a document numbered fresh instead of
// the one the form saved (number: the form's).
QString renumbered(const StatementLog::Exec &e, const QString &formNumber, const QString &fresh);

} // namespace tovix::bench
