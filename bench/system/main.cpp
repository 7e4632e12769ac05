// tovix-bench-system: how long the system administration forms take on a
// large data set: the module table; the user and role lists and their
// editors opened on a user or role and saved; the operation log's list with
// its default filter over a year of 1 000 000 rows (whole result and paged)
// and the purge of one month through the purge dialog; the backup through
// the backup dialog, from "备份 F2" to "备份完成", with a till's bill saves
// running beside it (their median and p99 against saves with no backup).
//
//   tovix-bench-system --db FILE [--runs 10] [--server] [--user 01] [--password bench]
//
// FILE is copied into a temporary folder and only the copy is used: the
// benchmark adds 1 000 users, 50 roles with their rights and members, and
// 1 000 000 operation-log rows spread over the year up to now. The forms run
// offscreen with Basekit's data calls through the in-process data server
// and, with --server, through a data server on loopback. Prints the median,
// the 99th percentile and the maximum in milliseconds.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "modules/system/backup/backup_form.h"
#include "modules/system/logs/log_forms.h"
#include "modules/system/logs/log_logic.h"
#include "modules/system/modtable/module_table.h"
#include "modules/system/users/user_forms.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/sqltext/sql_literal.h"
#include "platform/widgets/edits/date_edit.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <cstdio>
#include <thread>

extern "C" void ProcSys(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::bench;
using namespace tovix::sys;
using tovix::basekit::TFrm_Base;
using tovix::sqltext::QuotedStr;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kUsers = 1000;
constexpr int kRoles = 50;
constexpr int kLogRows = 1000000;
constexpr int kRowsPerInsert = 1000;

QString userCode(int i) { return QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')); }
QString roleCode(int i) { return QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')); }

// Inserts count rows made by row(i) after head, kRowsPerInsert a statement.
void insertRows(tovix::sql::Session &s, const QString &head, int count, const std::function<QString(int)> &row)
{
    QStringList values;
    for (int i = 0; i < count; ++i) {
        values << row(i);
        if (values.size() == kRowsPerInsert || i == count - 1) {
            mustRun(s, head + values.join(u','));
            values.clear();
        }
    }
}

QStringList column(tovix::sql::Session &s, const QString &sql)
{
    const tovix::sql::CallResult r = s.run(sql);
    if (!r.ok)
        die(r.error);
    QStringList out;
    if (r.rows)
        for (const auto &row : r.rows->rows)
            out << row[0].toString().trimmed();
    return out;
}

// The users, roles and rights the user editor and lists read, and a year of
// operation-log rows up to now.
void setUp(tovix::sql::Session &s)
{
    const QStringList modules = column(s, QStringLiteral("SELECT MOD_ID FROM sys_MODUL ORDER BY MOD_ID"));
    const QStringList departments = column(s, QStringLiteral("SELECT BM_ID FROM D1008 ORDER BY BM_ID"));
    if (modules.isEmpty() || departments.isEmpty())
        die(QStringLiteral("the data set has no modules or departments"));
    const auto t0 = Steady::now();
    insertRows(s, QStringLiteral("INSERT INTO sys_user (USER_ID, USER_NAME, PYM, BM_ID, T, password) VALUES "), kUsers,
               [&](int i) {
                   return QStringLiteral("(%1,%2,%3,%4,1,'')")
                       .arg(QuotedStr(userCode(i)), QuotedStr(QStringLiteral("用户%1").arg(i)),
                            QuotedStr(QStringLiteral("YH%1").arg(i)), QuotedStr(departments[i % departments.size()]));
               });
    const QString rights = QStringLiteral("'1','0','0','1','1','0','1','1','0',' ','1'");
    insertRows(s, QStringLiteral("INSERT INTO sys_USER_LIST VALUES "), kUsers * int(modules.size()), [&](int i) {
        return QStringLiteral("(%1,%2,%3)").arg(QuotedStr(userCode(i / int(modules.size()))),
                                                modules[i % modules.size()], rights);
    });
    insertRows(s, QStringLiteral("INSERT INTO sys_USER_SP (SP_ID, SP_NAME, SP_NOTE) VALUES "), kRoles, [&](int i) {
        return QStringLiteral("(%1,%2,'')").arg(QuotedStr(roleCode(i)), QuotedStr(QStringLiteral("角色%1").arg(i)));
    });
    insertRows(s, QStringLiteral("INSERT INTO sys_USER_SP_LIST VALUES "), kRoles * int(modules.size()), [&](int i) {
        return QStringLiteral("(%1,%2,%3)").arg(QuotedStr(roleCode(i / int(modules.size()))),
                                                modules[i % modules.size()], rights);
    });
    // Each user in two roles.
    insertRows(s, QStringLiteral("INSERT INTO sys_USER_SPA VALUES "), kUsers * 2, [&](int i) {
        return QStringLiteral("(%1,%2)").arg(QuotedStr(roleCode((i / 2 + i % 2 * 7) % kRoles)),
                                             QuotedStr(userCode(i / 2)));
    });
    // The logged-in user backs up: the backup module's read right.
    mustRun(s, QStringLiteral("DELETE FROM sys_USER_LIST WHERE USER_ID='01' AND MOD_ID=931;"
                              "INSERT INTO sys_USER_LIST VALUES ('01',931,'1','0','0','0','0','0','0','0','0','0','0')"));
    std::printf("%d users, %d roles with rights over %lld modules added in %.1f s\n", kUsers, kRoles,
                static_cast<long long>(modules.size()), msSince(t0) / 1000);

    // The year up to now, a row about every 31 seconds.
    const auto t1 = Steady::now();
    const QDateTime end = tovix::now();
    const QDateTime start = end.addDays(-365);
    const qint64 span = start.secsTo(end);
    const char *const words[] = {"Add", "Copy", "Edit", "D", "Add", "Edit", "E"};
    insertRows(s, QStringLiteral("INSERT INTO sys_LOG_IUD (eid, modid, noid, user_id, computerid, wdatetime) VALUES "),
               kLogRows, [&](int i) {
                   const QDateTime at = start.addSecs(span * i / kLogRows);
                   return QStringLiteral("(%1,%2,%3,%4,%5,%6)")
                       .arg(QuotedStr(QString::fromLatin1(words[i % 7])), modules[(i / 7) % modules.size()],
                            QuotedStr(QStringLiteral("N%1").arg(i, 7, 10, QLatin1Char('0'))),
                            QuotedStr(i % 10 == 0 ? QStringLiteral("01") : userCode(i % kUsers)),
                            QuotedStr(QStringLiteral("PC%1").arg(i % 40)), tovix::sqltext::sqlDateTime(at));
               });
    std::printf("%d operation-log rows added in %.1f s\n", kLogRows, msSince(t1) / 1000);
}

// The time until a form is on the screen (laid out and painted).
double shownAfter(Steady::time_point t0, QWidget &form)
{
    form.show();
    QApplication::processEvents();
    form.repaint();
    return msSince(t0);
}

// Answers a log filter with a range, or with its default (the last 30 days).
tovix::basekit::ModalDriver filterAnswer(QDate from = {}, QDate to = {})
{
    return [from, to](TFrm_Base &f) {
        auto *filter = qobject_cast<TSysLogFilter *>(&f);
        if (!filter)
            die(QStringLiteral("the log opened no filter"));
        if (from.isValid()) {
            filter->BDATE->setValue(from);
            filter->EDATE->setValue(to);
        }
        filter->btn_ok->click();
        if (filter->ModalResult() != tovix::basekit::mrOk)
            die(QStringLiteral("the filter refused its answer"));
    };
}

// The operation log opened as the host opens it (through ProcSys), and the
// same list made with its paging on.
void measureLogList(const QString &where, int runs)
{
    Timings whole, paged;
    int rows = 0, pageRows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        auto list = tovix::testing::openModule<TSysLogList>(&ProcSys, 922, filterAnswer());
        if (!list)
            die(QStringLiteral("module 922 opened no list"));
        whole.add(shownAfter(t0, *list));
        rows = list->AdoQry_Main->recordCount();
    }
    if (rows == 0)
        die(QStringLiteral("the operation log's default filter found no rows"));
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        std::unique_ptr<Tsys_log_iud> list(new Tsys_log_iud);
        list->Paging = true;
        {
            tovix::basekit::ScopedModalDriver answer(filterAnswer());
            list->InitForm(tovix::testing::moduleRecord(922, tovix::testing::kAllRights));
        }
        paged.add(shownAfter(t0, *list));
        pageRows = list->AdoQry_Main->recordCount();
    }
    whole.print(where + QStringLiteral("operation log opens, last 30 days"), rows);
    paged.print(where + QStringLiteral("the same, paging on (count + page)"), pageRows);
}

// Purges whole months, each through a list filtered on its month and the
// purge dialog, from OK to the dialog closed. Months back from firstMonth.
void measurePurge(const QString &where, int runs, int firstMonth, tovix::sql::Session &check)
{
    Timings t;
    int purged = 0;
    const QDate thisMonth(tovix::today().year(), tovix::today().month(), 1);
    for (int i = 0; i < runs; ++i) {
        const QDate from = thisMonth.addMonths(-(firstMonth + i));
        const QDate to = from.addMonths(1).addDays(-1);
        // The rows the list shows: its filter ticks every kind, so words
        // such as "E" stay.
        const QString inMonth = QStringLiteral("SELECT COUNT(*) FROM sys_LOG_IUD WHERE wdatetime>=%1 AND wdatetime<%2 "
                                               "AND eid IN ('Add','Copy','Edit','D')")
                                    .arg(tovix::sqltext::sqlDate(from), tovix::sqltext::sqlDate(to.addDays(1)));
        const int before = firstValue(check, inMonth).toInt();
        std::unique_ptr<Tsys_log_iud> list(new Tsys_log_iud);
        {
            tovix::basekit::ScopedModalDriver answer(filterAnswer(from, to));
            list->InitForm(tovix::testing::moduleRecord(922, tovix::testing::kAllRights));
        }
        double ms = -1;
        tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *purge = qobject_cast<TSysLogPurge *>(&f);
            if (!purge)
                die(QStringLiteral("no purge dialog"));
            purge->BDATE->setValue(from);
            purge->EDATE->setValue(to);
            const auto t0 = Steady::now();
            purge->btn_ok->click();
            ms = msSince(t0);
            if (purge->ModalResult() != tovix::basekit::mrOk)
                die(QStringLiteral("the purge was refused"));
        });
        list->Act_Delete->trigger();
        if (ms < 0 || firstValue(check, inMonth).toInt() != 0)
            die(QStringLiteral("the purge left rows of its month"));
        t.add(ms);
        purged = before;
    }
    t.print(where + QStringLiteral("purge of one month (dialog OK to closed)"), purged);
}

// A list's row with the code in field; false when there is none.
bool locate(tovix::data::ClientDataSet &ds, const QString &field, const QString &code)
{
    for (int r = 1; r <= ds.recordCount(); ++r) {
        ds.setRecNo(r);
        if (ds.fieldByName(field)->asString().trimmed() == code)
            return true;
    }
    return false;
}

// A register of users or roles: its list opened as the host opens it, then
// its editor opened on a row (shown) and saved with a new name (OK to
// closed), each run on another row.
template <class List, class Editor>
void measureRegister(const QString &where, const QString &noun, int code, const QString &keyField,
                     const std::function<QString(int)> &codeOf, int runs, tovix::sql::Session &check,
                     const QString &nameQuery)
{
    Timings listTimes, openTimes, saveTimes;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        auto list = tovix::testing::openModule<List>(&ProcSys, code);
        if (!list)
            die(QStringLiteral("module %1 opened no list").arg(code));
        listTimes.add(shownAfter(t0, *list));
        rows = list->AdoQry_Main->recordCount();
    }
    auto list = tovix::testing::openModule<List>(&ProcSys, code);
    list->show();
    Steady::time_point t0;
    int saved = 0;
    QString name;
    tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
        auto *editor = qobject_cast<Editor *>(&f);
        if (!editor)
            die(QStringLiteral("the %1 list opened no editor").arg(noun));
        openTimes.add(shownAfter(t0, f));
        // A name the row never had, so that the editor has a change to save.
        name = (where.startsWith(QLatin1String("loop")) ? QStringLiteral("改乙%1") : QStringLiteral("改甲%1"))
                   .arg(saved++);
        editor->Edit2->setText(name);
        const auto s0 = Steady::now();
        editor->btn_ok->click();
        saveTimes.add(msSince(s0));
    });
    for (int i = 0; i < runs; ++i) {
        if (!locate(*list->AdoQry_Main, keyField, codeOf(i)))
            die(QStringLiteral("the %1 list has no %2").arg(noun, codeOf(i)));
        t0 = Steady::now();
        list->Act_Edit->trigger();
        if (firstValue(check, nameQuery.arg(QuotedStr(codeOf(i)))) != name)
            die(QStringLiteral("the %1 editor did not save %2").arg(noun, codeOf(i)));
    }
    listTimes.print(where + noun + QStringLiteral(" list opens"), rows);
    openTimes.print(where + noun + QStringLiteral(" editor opens on a row"), 1);
    saveTimes.print(where + noun + QStringLiteral(" editor saves"), 1);
}

void measureUsersAndRoles(const QString &where, int runs, tovix::sql::Session &check)
{
    measureRegister<Tsys_user, TSYS_USER_1>(where, QStringLiteral("user"), 911, QStringLiteral("USER_ID"),
                                            [](int i) { return userCode(i * 97 % kUsers); }, runs, check,
                                            QStringLiteral("SELECT USER_NAME FROM sys_user WHERE USER_ID=%1"));
    measureRegister<Tsys_user_sp, TSYS_USER_SP_1>(where, QStringLiteral("role"), 912, QStringLiteral("SP_ID"),
                                                  [](int i) { return roleCode(i * 7 % kRoles); }, runs, check,
                                                  QStringLiteral("SELECT SP_NAME FROM sys_USER_SP WHERE SP_ID=%1"));
}

void measureModuleTable(const QString &where, int runs)
{
    Timings t;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        auto table = tovix::testing::openModule<Tsys_modul>(&ProcSys, 902);
        if (!table)
            die(QStringLiteral("module 902 opened no module table"));
        t.add(shownAfter(t0, *table));
        rows = table->AdoQry_Main->recordCount();
    }
    t.print(where + QStringLiteral("module table opens"), rows);
}

// A till's bill saves (a head, five lines, the member's points), one call each.
class BillSaves {
public:
    explicit BillSaves(tovix::sql::Session &s)
    {
        items_ = column(s, QStringLiteral("SELECT TOP 200 WL_ID FROM D1801DW WHERE T = 1 ORDER BY ADW"));
        units_ = column(s, QStringLiteral("SELECT TOP 200 ADW FROM D1801DW WHERE T = 1 ORDER BY ADW"));
        members_ = column(s, QStringLiteral("SELECT TOP 200 VIPID FROM D702"));
        const QStringList terminals = column(s, QStringLiteral("SELECT TOP 1 ZD_ID FROM D701 ORDER BY ZD_ID"));
        if (items_.isEmpty() || terminals.isEmpty())
            die(QStringLiteral("the data set has no items or terminals"));
        terminal_ = terminals.front();
    }
    // Saves one after another through call until stop is set (at least
    // minimum of them, for at least minimumMs); their times in ms.
    std::vector<double> run(const Call &call, const std::atomic<bool> &stop, int minimum = 0, double minimumMs = 0)
    {
        std::vector<double> times;
        const auto t0 = Steady::now();
        while (!stop || int(times.size()) < minimum || msSince(t0) < minimumMs) {
            const auto s0 = Steady::now();
            const Answer a = call(next(), QStringLiteral("Add"));
            if (!a.ok)
                die(QStringLiteral("bill save failed: ") + a.error);
            times.push_back(msSince(s0));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        count_ = int(times.size());
        return times;
    }
    int count() const { return count_; }

private:
    QString next()
    {
        ++serial_;
        const QString noid = QuotedStr(QStringLiteral("9%1%2").arg(terminal_.right(3)).arg(96000000 + serial_));
        const QString vip = members_.isEmpty() ? QString() : members_[serial_ % members_.size()];
        QString sql = QStringLiteral("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, VIPF, BDATE, USER_ID, S1, S2, "
                                     "S3, S4, S5, S6, S7) VALUES (") +
                      noid + ",'01'," + QuotedStr(terminal_) + ",'1'," +
                      (vip.isEmpty() ? QStringLiteral("NULL") : QuotedStr(vip)) + ",5,GETDATE(),'01',25.5,0,0,0,0,25.5,0);";
        for (int l = 0; l < 5; ++l) {
            const int k = (serial_ * 5 + l) % int(items_.size());
            sql += QStringLiteral("INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, DJ, ODJ, i, MONEY, ZK, NOTE) VALUES (") +
                   noid + "," + QuotedStr(items_[k]) + "," + QuotedStr(QString::number(l + 1)) + "," + units_[k] +
                   ",'01','1','5.10','5.10','0','5.10','1',' ');";
        }
        if (!vip.isEmpty())
            sql += QStringLiteral("UPDATE D702 SET VIPF = VIPF + 5 WHERE VIPID = ") + QuotedStr(vip) + ";";
        return sql;
    }

    QStringList items_, units_, members_;
    QString terminal_;
    int serial_ = 0;
    int count_ = 0;
};

// The backup dialog opened as the host opens it (931), its backup into the
// database's own folder from the click on "备份 F2" to "备份完成", while a
// till saves bills through its own call; before it, the same saves with no
// backup.
void measureBackup(const QString &where, int runs, const QString &folder, BillSaves &bills, const Call &till)
{
    Timings alone, backups, during;
    const std::atomic<bool> noBackup{true};
    for (double ms : bills.run(till, noBackup, 100, 2000))
        alone.add(ms);
    const int aloneCount = bills.count();
    int duringCount = 0;
    qint64 size = 0;
    auto sink = std::make_shared<tovix::basekit::RecordingSink>();
    auto previous = tovix::basekit::setMessageSink(sink);
    {
        tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *dialog = qobject_cast<Tsys_back *>(&f);
            if (!dialog)
                die(QStringLiteral("module 931 opened no backup dialog"));
            dialog->ProgramDir = folder;
            dialog->path->setText(folder + "/");
            dialog->c_ftp->setChecked(false);
            std::atomic<bool> done{false};
            std::vector<double> saves;
            std::thread saver([&] { saves = bills.run(till, done); });
            const auto t0 = Steady::now();
            dialog->btn_ok->click();
            backups.add(msSince(t0));
            done = true;
            saver.join();
            for (double ms : saves)
                during.add(ms);
            duringCount += int(saves.size());
            if (sink->lastText() != QStringLiteral("备份完成"))
                die(QStringLiteral("the backup did not finish: ") + sink->lastText());
            size = QFileInfo(QDir(folder).filePath(dialog->stamp())).size();
            f.setModalResult(tovix::basekit::mrCancel);
        });
        for (int i = 0; i < runs; ++i) {
            tovix::testing::RecordingHost host;
            const tovix::basekit::Trecord r = tovix::testing::moduleRecord(931, tovix::testing::kAllRights);
            ProcSys(&r, &host);
        }
    }
    tovix::basekit::setMessageSink(previous);
    backups.print(where + QStringLiteral("backup dialog, F2 to 备份完成 (%1 MB)").arg(size / 1000000), runs);
    alone.print(where + QStringLiteral("bill save, no backup"), aloneCount);
    during.print(where + QStringLiteral("bill save, during the dialog's backup"), duringCount);
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-system",
               "tovix-bench-system --db FILE [--runs 10] [--server] [--user 01] [--password bench]");
    const Options o = parseOptions(app.arguments(), 10);
    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    tovix::sql::Database &raw = *db;
    auto session = raw.newSession();
    setUp(*session);
    BillSaves bills(*session);

    serveInProcess(std::move(db));
    login(o);
    tovix::basekit::U_glo().G_DbName = QStringLiteral("RV");
    // Purges go month by month; each month can go once. A backup copies the
    // whole database.
    const int purgeRuns = std::min(o.runs, 5);
    const int backupRuns = std::min(o.runs, 5);
    std::printf("forms, offscreen, through the in-process data server\n");
    measureModuleTable(QStringLiteral("in-process: "), o.runs);
    measureUsersAndRoles(QStringLiteral("in-process: "), o.runs, *session);
    measureLogList(QStringLiteral("in-process: "), o.runs);
    measurePurge(QStringLiteral("in-process: "), purgeRuns, 2, *session);
    measureBackup(QStringLiteral("in-process: "), backupRuns, dir.path(), bills, engineCall(raw));
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        LoopbackServer tills(raw, dir.path());
        std::printf("forms, offscreen, through a data server on loopback\n");
        measureModuleTable(QStringLiteral("loopback: "), o.runs);
        measureUsersAndRoles(QStringLiteral("loopback: "), o.runs, *session);
        measureLogList(QStringLiteral("loopback: "), o.runs);
        measurePurge(QStringLiteral("loopback: "), purgeRuns, 2 + purgeRuns, *session);
        measureBackup(QStringLiteral("loopback: "), backupRuns, dir.path(), bills,
                      tills.login(o.user, o.password, QStringLiteral("719")));
    }
    session.reset();
    stopServing();
    return 0;
}
