// tovix-bench-base: how long the base-data registers' queries take on a large
// data set: the category and warehouse trees, a card's load, the staff
// filter and the warehouse rights of 1 000 users.
//
//   tovix-bench-base --db FILE [--runs 20]
//
// FILE (a database with the benchmark data set) is copied into a temporary
// folder and only the copy is used: 1 000 users with warehouse rights and
// 1 000 staff members are added to it first. Prints the median and the
// maximum of each query in milliseconds, in-process on the engine.
#include "modules/base/registers/flat_register.h"
#include "modules/base/trees/tree_register.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqltext/sql_literal.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace tovix::sql;
using namespace tovix::base;
using Steady = std::chrono::steady_clock;

namespace {

[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "tovix-bench-base: %s\n", qPrintable(text));
    std::exit(1);
}

void mustRun(Session &s, const QString &sql)
{
    CallOptions unbounded;
    unbounded.noTimeout = true;
    const CallResult r = s.run(sql, unbounded);
    if (!r.ok)
        die(r.error.left(300));
}

void measure(Session &s, const char *name, const QString &sql, int runs)
{
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        const CallResult r = s.run(sql);
        ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - t0).count());
        if (!r.ok)
            die(QStringLiteral("%1: %2").arg(QLatin1String(name), r.error.left(300)));
        rows = r.rows ? int(r.rows->rows.size()) : 0;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-42s %6d rows  median %8.2f ms  max %8.2f ms\n", name, rows, ms[ms.size() / 2], ms.back());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString source;
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--db") && i + 1 < argc)
            source = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            die(QStringLiteral("usage: tovix-bench-base --db FILE [--runs 20]"));
    }
    if (source.isEmpty() || !QFile::exists(source))
        die(QStringLiteral("usage: tovix-bench-base --db FILE [--runs 20]"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    if (!QFile::copy(source, path))
        die(QStringLiteral("cannot copy %1").arg(source));

    auto db = Database::open(path);
    auto session = db->newSession();
    // 1 000 users, each with read rights on warehouse 01 (every other one
    // with write rights), and 1 000 staff members in the first department.
    QString users = QStringLiteral("DELETE FROM sys_USER_CK WHERE USER_ID LIKE 'B%';"
                                   "DELETE FROM sys_user WHERE USER_ID LIKE 'B%';"
                                   "DELETE FROM D1101 WHERE YW_ID LIKE 'B%';");
    mustRun(*session, users);
    const QString dept = [&] {
        const CallResult r = session->run(QStringLiteral("SELECT TOP 1 BM_ID FROM D1008 ORDER BY BM_ID"));
        return r.ok && r.rows && !r.rows->rows.empty()
                   ? r.rows->rows[0][0].toString()
                   : QStringLiteral("01");
    }();
    for (int i = 0; i < 1000; ++i) {
        const QString id = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString q = tovix::sqltext::QuotedStr(id);
        mustRun(*session, QStringLiteral("INSERT INTO sys_user (USER_ID, USER_NAME, T) VALUES (%1, %2, 1);"
                                         "INSERT INTO sys_USER_CK VALUES (%1, '01', %3);"
                                         "INSERT INTO D1101 (YW_ID, YW_NAME, PYM, BM_ID, TEL) VALUES (%1, %2, %4, %5, %6)")
                                .arg(q, tovix::sqltext::QuotedStr(QStringLiteral("用户%1").arg(i)),
                                     QString::number(i % 2), tovix::sqltext::QuotedStr(QStringLiteral("YH%1").arg(i)),
                                     tovix::sqltext::QuotedStr(dept),
                                     tovix::sqltext::QuotedStr(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')))));
    }

    measure(*session, "category tree (item counts)", QString::fromUtf8(categoryRegister().treeSql), runs);
    measure(*session, "warehouse tree (stock-row counts)", QString::fromUtf8(warehouseRegister().treeSql), runs);
    measure(*session, "category card", treeLoadSql(categoryRegister(), QStringLiteral("01")), runs);
    measure(*session, "warehouse card", treeLoadSql(warehouseRegister(), QStringLiteral("01")), runs);
    measure(*session, "warehouse rights of 1 000 users", warehouseRightsSql(QStringLiteral("01")), runs);
    const QString staff = QString::fromUtf8(staffRegister().listSql);
    measure(*session, "staff list, no filter", staff, runs);
    for (const char *text : {"B12", "用户7", "00099", "YH99"}) {
        const QString name = QStringLiteral("staff filter \"%1\"").arg(QString::fromUtf8(text));
        measure(*session, name.toUtf8().constData(),
                tovix::basekit::composeListSql(staff, {staffFilterCondition(QString::fromUtf8(text))}), runs);
    }
    return 0;
}
