// tovix-bench-partners: how long the partner registers take on a large data
// set: the customer list with an empty filter and with the filter's terms,
// a customer's save (partner and ledger rows) and its delete with the guard
// over the documents.
//
//   tovix-bench-partners --db FILE [--runs 20]
//
// FILE is copied into a temporary folder and only the copy is used: 10 000
// customers and 10 000 suppliers with their ledger rows are added to it
// first. Prints the median and the maximum in milliseconds, in-process on
// the engine.
#include "modules/base/partners/partner_logic.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqltext/sql_literal.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tovix::sql;
using namespace tovix::base;
using Steady = std::chrono::steady_clock;

namespace {

[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "tovix-bench-partners: %s\n", qPrintable(text));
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

// Runs make(i) runs times and prints the median and the maximum.
void measure(Session &s, const char *name, const std::function<QString(int)> &make, int runs)
{
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const QString sql = make(i);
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

PartnerValues partner(const QString &number, int i)
{
    PartnerValues v;
    v.number = number;
    v.shortName = QStringLiteral("客户%1").arg(i);
    v.fullName = QStringLiteral("测试客户%1有限公司").arg(i);
    v.contact = QStringLiteral("张三");
    v.tel = QStringLiteral("0755-%1").arg(i, 8, 10, QLatin1Char('0'));
    v.addrId = QStringLiteral("B1");
    v.sendId = QStringLiteral("B1");
    return v;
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
            die(QStringLiteral("usage: tovix-bench-partners --db FILE [--runs 20]"));
    }
    if (source.isEmpty() || !QFile::exists(source))
        die(QStringLiteral("usage: tovix-bench-partners --db FILE [--runs 20]"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    if (!QFile::copy(source, path))
        die(QStringLiteral("cannot copy %1").arg(source));

    auto db = Database::open(path);
    auto session = db->newSession();
    mustRun(*session, QStringLiteral("IF NOT EXISTS (SELECT 1 FROM D1002 WHERE ADDR_ID='B1') "
                                     "INSERT INTO D1002 (ADDR_ID, ADDR_NAME, OID) VALUES ('B1', '测试区', 'Z');"
                                     "IF NOT EXISTS (SELECT 1 FROM D1011 WHERE SEND_ID='B1') "
                                     "INSERT INTO D1011 (SEND_ID, SEND_NAME) VALUES ('B1', '测试')"));
    for (const PartnerKind *k : {&customerKind(), &supplierKind()}) {
        QString batch;
        for (int i = 0; i < 10000; ++i) {
            const QString serial = QStringLiteral("%1").arg(900000 + i);
            batch += partnerInsertSql(*k, partner(QStringLiteral("B") + serial, i), k->firstClass + serial,
                                      k->secondClass + serial) +
                     QStringLiteral(";\r\n");
            if (i % 500 == 499) {
                mustRun(*session, batch);
                batch.clear();
            }
        }
    }

    const QString list = partnerListSql(customerKind());
    measure(*session, "customer list, no filter", [&](int) { return list; }, runs);
    for (const char *text : {"B9012", "客户77", "0755-0000123", "KH99"}) {
        const QString name = QStringLiteral("customer filter \"%1\"").arg(QString::fromUtf8(text));
        const QString sql =
            tovix::basekit::composeListSql(list, {partnerFilterCondition(customerKind(), QString::fromUtf8(text))});
        measure(*session, name.toUtf8().constData(), [&](int) { return sql; }, runs);
    }
    measure(*session, "customer save (with ledger rows)", [&](int i) {
        const QString serial = QStringLiteral("%1").arg(800000 + i);
        return partnerInsertSql(customerKind(), partner(QStringLiteral("N") + serial, i), QStringLiteral("1131") + serial,
                                QStringLiteral("2131") + serial);
    }, runs);
    const auto saved = [&] {
        const CallResult r = session->run(QStringLiteral("SELECT COUNT(*) FROM D1102 WHERE KH_GYS_ID LIKE 'N%'"));
        return r.ok && r.rows && !r.rows->rows.empty() ? r.rows->rows[0][0].toInt() : -1;
    };
    if (saved() != runs)
        die(QStringLiteral("the saves did not write their rows"));
    measure(*session, "customer delete (guard over documents)", [&](int i) {
        return tovix::basekit::deleteBatch(partnerDeleteTemplate(customerKind()),
                                           {QStringLiteral("N%1").arg(800000 + i)});
    }, runs);
    if (saved() != 0)
        die(QStringLiteral("the deletes did not remove their rows"));
    return 0;
}
