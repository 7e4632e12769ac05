// tovix-bench-base: how long the base-data registers take on a large data
// set: the category and warehouse trees, a card's load, the staff filter and
// the warehouse rights of 1 000 users, first as their queries alone, then as
// the forms a user opens (offscreen): the trees, a warehouse card and its
// rights dialog.
//
//   tovix-bench-base --db FILE [--runs 20] [--user 01] [--password bench]
//
// FILE (a database with the benchmark data set) is copied into a temporary
// folder and only the copy is used: 1 000 users with warehouse rights and
// 1 000 staff members are added to it first. Prints the median, the 99th
// percentile and the maximum in milliseconds. The forms reach the copy
// through the in-process data server, logged in as --user.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "modules/base/registers/flat_register.h"
#include "modules/base/trees/tree_forms.h"
#include "modules/base/trees/tree_register.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"
#include "platform/sqltext/sql_literal.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <memory>

extern "C" void ProcDLL1(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::base;
using namespace tovix::bench;
using tovix::basekit::TFrm_Base;
using tovix::sqltext::QuotedStr;
using Steady = std::chrono::steady_clock;

namespace {

// 1 000 users, each with read rights on warehouses 01 and 02 (every other
// one with write rights), and 1 000 staff members in the first department.
void setUp(tovix::sql::Session &s)
{
    mustRun(s, QStringLiteral("DELETE FROM sys_USER_CK WHERE USER_ID LIKE 'B%';"
                              "DELETE FROM sys_user WHERE USER_ID LIKE 'B%';"
                              "DELETE FROM D1101 WHERE YW_ID LIKE 'B%';"));
    QString dept = firstValue(s, QStringLiteral("SELECT TOP 1 BM_ID FROM D1008 ORDER BY BM_ID"));
    if (dept.isEmpty())
        dept = QStringLiteral("01");
    for (int i = 0; i < 1000; ++i) {
        const QString q = QuotedStr(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')));
        mustRun(s, QStringLiteral("INSERT INTO sys_user (USER_ID, USER_NAME, T) VALUES (%1, %2, 1);"
                                  "INSERT INTO sys_USER_CK VALUES (%1, '01', %3);"
                                  "INSERT INTO sys_USER_CK VALUES (%1, '02', %3);"
                                  "INSERT INTO D1101 (YW_ID, YW_NAME, PYM, BM_ID, TEL) VALUES (%1, %2, %4, %5, %6)")
                       .arg(q, QuotedStr(QStringLiteral("用户%1").arg(i)), QString::number(i % 2),
                            QuotedStr(QStringLiteral("YH%1").arg(i)), QuotedStr(dept),
                            QuotedStr(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')))));
    }
}

void measureQueries(const Call &call, int runs)
{
    auto same = [](const QString &sql) { return [sql](int) { return sql; }; };
    measure(QStringLiteral("category tree query (item counts)"), runs, call,
            same(QString::fromUtf8(categoryRegister().listSql)));
    measure(QStringLiteral("warehouse tree query (stock-row counts)"), runs, call,
            same(QString::fromUtf8(warehouseRegister().listSql)));
    measure(QStringLiteral("category card query"), runs, call, same(nodeLoadSql(categoryRegister().card, QStringLiteral("01"))));
    measure(QStringLiteral("warehouse card query"), runs, call, same(nodeLoadSql(warehouseRegister().card, QStringLiteral("01"))));
    measure(QStringLiteral("warehouse rights query, 1 000 users"), runs, call, same(warehouseRightsSql(QStringLiteral("01"))));
    const QString staff = QString::fromUtf8(staffRegister().listSql);
    measure(QStringLiteral("staff list, no filter"), runs, call, same(staff));
    for (const char *text : {"B12", "用户7", "00099", "YH99"})
        measure(QStringLiteral("staff filter \"%1\"").arg(QString::fromUtf8(text)), runs, call,
                same(tovix::basekit::composeListSql(staff, {staffFilterCondition(QString::fromUtf8(text))})));
}

std::unique_ptr<tovix::basekit::TFrm_Register_Tree> openTree(int code)
{
    auto f = tovix::testing::openModule<tovix::basekit::TFrm_Register_Tree>(&ProcDLL1, code);
    if (!f)
        die(QStringLiteral("no module %1").arg(code));
    return f;
}

// The time until a form shown modally is on the screen (laid out and painted).
double shownAfter(Steady::time_point t0, QWidget &form)
{
    QApplication::processEvents();
    form.repaint();
    return msSince(t0);
}

void measureForms(int runs)
{
    for (int code : {104, 107}) {
        Timings t;
        int nodes = 0;
        for (int i = 0; i < runs; ++i) {
            const auto t0 = Steady::now();
            auto f = openTree(code);
            f->show();
            t.add(shownAfter(t0, *f));
            nodes = f->TreeView->topLevelItemCount();
        }
        t.print(code == 104 ? QStringLiteral("category tree form opens") : QStringLiteral("warehouse tree form opens"), nodes);
    }

    // The warehouse card, and from it the rights dialog, each opening on
    // warehouses 01 and 02 in turn so that every opening loads its rights.
    auto tree = openTree(107);
    tree->show();
    auto *card = static_cast<TB007_1 *>(tree->Card);
    Timings cardTimes, rightsTimes;
    bool openRights = false;
    Steady::time_point t0;
    int listed = 0;
    tovix::basekit::ScopedModalDriver driver([&](TFrm_Base &f) {
        if (auto *rights = qobject_cast<TB007_2 *>(&f)) {
            rightsTimes.add(shownAfter(t0, f));
            listed = rights->AdoQry_Tmp->recordCount();
            f.setModalResult(tovix::basekit::mrCancel);
            return;
        }
        cardTimes.add(shownAfter(t0, f));
        if (openRights) {
            t0 = Steady::now();
            card->BTN_QS->click();
        }
        f.setModalResult(tovix::basekit::mrCancel);
    });
    auto openCards = [&](bool withRights) {
        openRights = withRights;
        for (int i = 0; i < runs; ++i) {
            QTreeWidgetItem *node = tree->findNode(i % 2 ? QStringLiteral("02") : QStringLiteral("01"));
            if (!node)
                die(QStringLiteral("the data set has no warehouses 01 and 02"));
            tree->TreeView->setCurrentItem(node);
            t0 = Steady::now();
            tree->Act_Edit->trigger();
        }
    };
    openCards(false);
    cardTimes.print(QStringLiteral("warehouse card opens"), 1);
    openCards(true);
    rightsTimes.print(QStringLiteral("warehouse rights dialog opens, 1 000 users"), listed);
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-base", "tovix-bench-base --db FILE [--runs 20] [--user 01] [--password bench]");
    const Options o = parseOptions(app.arguments());
    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    tovix::sql::Database &raw = *db;
    auto session = raw.newSession();
    setUp(*session);
    std::printf("queries, in-process on the engine\n");
    measureQueries(engineCall(raw), o.runs);

    // The forms: Basekit's data calls through the in-process server.
    serveInProcess(std::move(db));
    login(o);
    tovix::basekit::U_glo().G_CHKCK = true;
    std::printf("forms, offscreen, through the in-process data server\n");
    measureForms(o.runs);
    session.reset();
    stopServing();
    return 0;
}
