// tovix-bench-partners: how long the partner registers take on a large data
// set: the customer list with an empty filter and with the filter's terms,
// a customer's save (partner and ledger rows) and its delete with the guard
// over the documents, the delete of a customer whose accounts are in use.
//
//   tovix-bench-partners --db FILE [--runs 20] [--server [--user 01] [--password bench]]
//
// FILE is copied into a temporary folder and only the copy is used: 10 000
// customers and 10 000 suppliers with their ledger rows are added to it
// first, and the documents the delete guard reads (per side 200 000
// deliveries or goods receipts, 20 000 returns, 50 000 receipts or payments
// naming the partners' ledger accounts). Prints the median, the 99th
// percentile and the maximum in milliseconds, in-process on the engine and,
// with --server, through a data server on loopback.
#include "bench/common/bench_support.h"
#include "modules/base/partners/partner_logic.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/sqltext/sql_literal.h"

#include <QCoreApplication>
#include <functional>

using namespace tovix::base;
using namespace tovix::bench;
using tovix::sqltext::QuotedStr;

namespace {

constexpr int kPartners = 10000;
constexpr int kDeliveries = 200000;
constexpr int kReturns = 20000;
constexpr int kReceipts = 50000;
constexpr int kRowsPerInsert = 500;

tovix::basekit::RecordValues partner(const QString &number, int i)
{
    return {{"KH_GYS_ID", number},
            {"KG_NAME", QStringLiteral("客户%1").arg(i)},
            {"FULL_NAME", QStringLiteral("测试客户%1有限公司").arg(i)},
            {"FZR", QStringLiteral("张三")},
            {"TEL", QStringLiteral("0755-%1").arg(i, 8, 10, QLatin1Char('0'))},
            {"ADDR_ID", QStringLiteral("B1")},
            {"SEND_ID", QStringLiteral("B1")}};
}

QString partnerNumber(int i) { return QStringLiteral("B%1").arg(900000 + i); }

// Inserts count rows made by row(i) into head (a column list), kRowsPerInsert a statement.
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

// Documents of the first half of the partners of a kind: the guard finds
// them for those partners and has to look past them for the others.
void addDocuments(tovix::sql::Session &s, const PartnerKind &k, const char *prefix)
{
    const bool customers = k.module == customerKind().module;
    const QString heads = customers ? QStringLiteral("D8102") : QStringLiteral("D8202");
    const QString returns = customers ? QStringLiteral("D8103") : QStringLiteral("D8203");
    const QString receipts = customers ? QStringLiteral("D631") : QStringLiteral("D641");
    auto noid = [&](char kind, int i) {
        return QuotedStr(QString::fromLatin1(prefix) + QLatin1Char(kind) + QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')));
    };
    auto owner = [](int i) { return QuotedStr(partnerNumber(i % (kPartners / 2))); };
    insertRows(s, QStringLiteral("INSERT INTO %1 (NOID, T, KH_GYS_ID, CK_ID, BDATE, TOLMONEY) VALUES ").arg(heads),
               kDeliveries, [&](int i) { return QStringLiteral("(%1,1,%2,'01','2026-01-01',100)").arg(noid('H', i), owner(i)); });
    insertRows(s, QStringLiteral("INSERT INTO %1 (NOID, T, KH_GYS_ID, CK_ID, BDATE) VALUES ").arg(returns), kReturns,
               [&](int i) { return QStringLiteral("(%1,1,%2,'01','2026-01-01')").arg(noid('R', i), owner(i)); });
    insertRows(s, QStringLiteral("INSERT INTO %1 (NOID, KH_GYS_ID, KM_ID, MONEY, BDATE) VALUES ").arg(receipts), kReceipts,
               [&](int i) {
                   const QString serial = QString::number(900000 + i % (kPartners / 2));
                   return QStringLiteral("(%1,%2,%3,50,'2026-01-01')").arg(noid('P', i), owner(i), QuotedStr(k.firstClass + serial));
               });
}

void setUp(tovix::sql::Session &s)
{
    mustRun(s, QStringLiteral("IF NOT EXISTS (SELECT 1 FROM D1002 WHERE ADDR_ID='B1') "
                              "INSERT INTO D1002 (ADDR_ID, ADDR_NAME, OID) VALUES ('B1', '测试区', 'Z');"
                              "IF NOT EXISTS (SELECT 1 FROM D1011 WHERE SEND_ID='B1') "
                              "INSERT INTO D1011 (SEND_ID, SEND_NAME) VALUES ('B1', '测试')"));
    for (const PartnerKind *k : {&customerKind(), &supplierKind()}) {
        QString batch;
        for (int i = 0; i < kPartners; ++i) {
            const QString serial = QString::number(900000 + i);
            batch += partnerInsertSql(*k, partner(partnerNumber(i), i), k->firstClass + serial, k->secondClass + serial) +
                     QStringLiteral(";\r\n");
            if (i % 500 == 499) {
                mustRun(s, batch);
                batch.clear();
            }
        }
    }
    if (firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D8102")).toInt() == 0)
        addDocuments(s, customerKind(), "BC");
    if (firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D8202")).toInt() == 0)
        addDocuments(s, supplierKind(), "BS");
}

// The customer register's statements through call; new customers are
// numbered from firstNumber.
void measureCustomers(const QString &where, tovix::sql::Session &check, const Call &call, int runs, int firstNumber)
{
    const PartnerKind &k = customerKind();
    const QString list = partnerListSql(k);
    measure(QStringLiteral("customer list, no filter (%1)").arg(where), runs, call, [&](int) { return list; });
    for (const char *text : {"B9012", "客户77", "0755-0000123", "KH99"}) {
        const QString sql = tovix::basekit::composeListSql(list, {partnerFilterCondition(k, QString::fromUtf8(text))});
        measure(QStringLiteral("customer filter \"%1\" (%2)").arg(QString::fromUtf8(text), where), runs, call,
                [&](int) { return sql; });
    }
    auto number = [&](int i) { return QStringLiteral("N%1").arg(firstNumber + i); };
    measure(QStringLiteral("customer save, ledger rows (%1)").arg(where), runs, call, [&](int i) {
        const QString serial = QString::number(firstNumber + i);
        return partnerInsertSql(k, partner(number(i), i), k.firstClass + serial, k.secondClass + serial);
    }, QStringLiteral("Add"));
    const QString saved = QStringLiteral("SELECT COUNT(*) FROM D1102 WHERE KH_GYS_ID LIKE 'N%'");
    if (firstValue(check, saved).toInt() != runs)
        die(QStringLiteral("the saves did not write their rows"));
    measure(QStringLiteral("customer delete, guard passes (%1)").arg(where), runs, call, [&](int i) {
        return tovix::basekit::deleteBatch(partnerDeleteTemplate(k), {number(i)});
    }, QStringLiteral("D"));
    if (firstValue(check, saved).toInt() != 0)
        die(QStringLiteral("the deletes did not remove their rows"));
    // Customers with documents (the first half): refused, nothing deleted.
    measure(QStringLiteral("customer delete, refused (%1)").arg(where), runs, call, [&](int i) {
        return tovix::basekit::deleteBatch(partnerDeleteTemplate(k), {partnerNumber((i * 37) % (kPartners / 2))});
    }, QStringLiteral("D"), Expect::Refused);
    if (firstValue(check, QStringLiteral("SELECT COUNT(*) FROM D1102 WHERE KH_GYS_ID LIKE 'B9%'")).toInt() != kPartners)
        die(QStringLiteral("a refused delete removed a customer"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setProgram("tovix-bench-partners", "tovix-bench-partners --db FILE [--runs 20] [--server [--user 01] [--password bench]]");
    const Options o = parseOptions(app.arguments());
    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    auto session = db->newSession();
    setUp(*session);

    measureCustomers(QStringLiteral("in-process"), *session, engineCall(*db), o.runs, 800000);
    if (o.server) {
        LoopbackServer server(*db, dir.path());
        measureCustomers(QStringLiteral("loopback"), *session, server.login(o.user, o.password, QStringLiteral("113")),
                         o.runs, 700000);
    }
    return 0;
}
