#pragma once
// The shop of the daily-close tests: warehouses 01 and 02, terminals 001 and
// 002 in 01 and 003 in 02, and their open bills.
//
//   A  cola, 瓶 (1) and 箱 (12); cost 2; stock 100 in each warehouse; a
//      price of its own in 01 (3.5), the unit's (3) in 02
//   B  sold and returned in one close (quantities net to 0); cost 4
//   C  sold only in a unit of factor 0 (赠品); cost 1
//   D  no warehouse price (the unit's 6); stock 1 in 01 and nothing else:
//      the close takes it to 0; cost 5
//   E  no stock row in 02, negative stock allowed; cost 1
//   F  瓶 (1) and 盒 (6), stock 10 in 02, registered without bills
//
// Bills: 001-0001 (A 2 瓶, A 1 箱, B 2), 001-0002 (B -2, C 3 赠品),
// 002-0001 (A 3 瓶, D 1), 002-0002 still uploading (F 0, A 50 瓶),
// 002-0003 (A 0 瓶, money 0), 003-0001 (A 5 瓶, E 4).
#include "tests/support/form_testing/test_database.h"

#include <QString>

namespace tovix::pos::testing {

// A bill line of item wl in the unit of factor abase.
inline QString closeLine(const QString &noid, const QString &wl, const QString &abase, const QString &ck,
                         const QString &sl, const QString &money)
{
    return QStringLiteral("INSERT INTO D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) SELECT '%1', '%2', ADW, '%3', %4, %5 "
                          "FROM D1801DW WHERE WL_ID = '%2' AND ABASE = %6")
        .arg(noid, wl, ck, sl, money, abase);
}

// A bill head of a terminal in its warehouse.
inline QString closeBill(const QString &noid, const QString &zd, const QString &ck, bool uploaded = true)
{
    return QStringLiteral("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, BDATE, USER_ID, F) VALUES ('%1', '%3', '%2', "
                          "'01', GETDATE(), 'TEST', %4)")
        .arg(noid, zd, ck, uploaded ? QStringLiteral("1") : QStringLiteral("0"));
}

// An item with its units (factor and retail price each), cost, totals and
// stock rows.
inline void seedCloseItem(tovix::testing::TestDatabase &db, const QString &wl, const QString &name,
                          const QList<std::pair<QString, QString>> &units, double dj, double kc, int checkKc,
                          const QList<std::pair<QString, double>> &stock)
{
    db.run(QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, DJ, MONEY, KC, CHECK_KC) VALUES ('%1', '%2', "
                          "'500ml', %3, %4, %5, %6)")
               .arg(wl, name)
               .arg(dj)
               .arg(dj * kc)
               .arg(kc)
               .arg(checkKc));
    for (const auto &[abase, sj] : units) {
        db.run(QStringLiteral("INSERT INTO D1801DW (WL_ID, DW_ID, ABASE, T, SJ) VALUES ('%1', '%2', %3, %4, %5)")
                   .arg(wl, abase == QLatin1String("1") ? QStringLiteral("01")
                            : abase == QLatin1String("12") ? QStringLiteral("02")
                            : abase == QLatin1String("6")  ? QStringLiteral("04")
                                                           : QStringLiteral("03"),
                        abase, abase == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"), sj));
    }
    for (const auto &[ck, qty] : stock)
        db.run(QStringLiteral("INSERT INTO D1802 (WL_ID, CK_ID, KC, CHECK_KC) VALUES ('%1', '%2', %3, %4)")
                   .arg(wl, ck)
                   .arg(qty)
                   .arg(checkKc));
}

inline void seedDailyClose(tovix::testing::TestDatabase &db)
{
    db.run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01', '一店')");
    db.run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('02', '二店')");
    db.run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '瓶')");
    db.run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('02', '箱')");
    db.run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('03', '赠品')");
    db.run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('04', '盒')");
    db.run("INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID) VALUES ('001', '一店一号机', '01')");
    db.run("INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID) VALUES ('002', '一店二号机', '01')");
    db.run("INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID) VALUES ('003', '二店一号机', '02')");

    seedCloseItem(db, "A", QStringLiteral("可乐"), {{"1", "3"}, {"12", "30"}}, 2, 200, 0, {{"01", 100}, {"02", 100}});
    db.run("INSERT INTO D1801DWSJ (ADW, CK_ID, SJ, VIPSJ) SELECT ADW, '01', 3.5, 3.5 FROM D1801DW WHERE WL_ID = 'A' "
           "AND ABASE = 1");
    seedCloseItem(db, "B", QStringLiteral("雪碧"), {{"1", "5"}}, 4, 10, 0, {{"01", 10}});
    seedCloseItem(db, "C", QStringLiteral("纸巾"), {{"1", "1.5"}, {"0", "0"}}, 1, 10, 0, {{"01", 10}});
    seedCloseItem(db, "D", QStringLiteral("果汁"), {{"1", "6"}}, 5, 1, 0, {{"01", 1}});
    seedCloseItem(db, "E", QStringLiteral("口香糖"), {{"1", "2"}}, 1, 10, 1, {{"01", 10}});
    seedCloseItem(db, "F", QStringLiteral("饼干"), {{"1", "4"}, {"6", "22"}}, 3, 10, 0, {{"02", 10}});

    db.run(closeBill("001-0001", "001", "01"));
    db.run(closeLine("001-0001", "A", "1", "01", "2", "7"));
    db.run(closeLine("001-0001", "A", "12", "01", "1", "30"));
    db.run(closeLine("001-0001", "B", "1", "01", "2", "10"));
    db.run(closeBill("001-0002", "001", "01"));
    db.run(closeLine("001-0002", "B", "1", "01", "-2", "-10"));
    db.run(closeLine("001-0002", "C", "0", "01", "3", "0"));
    db.run(closeBill("002-0001", "002", "01"));
    db.run(closeLine("002-0001", "A", "1", "01", "3", "10.5"));
    db.run(closeLine("002-0001", "D", "1", "01", "1", "6"));
    db.run(closeBill("002-0002", "002", "01", false));
    db.run(closeLine("002-0002", "A", "1", "01", "50", "175"));
    db.run(closeBill("002-0003", "002", "01"));
    db.run(closeLine("002-0003", "A", "1", "01", "0", "0"));
    db.run(closeBill("003-0001", "003", "02"));
    db.run(closeLine("003-0001", "A", "1", "02", "5", "15"));
    db.run(closeLine("003-0001", "E", "1", "02", "4", "8"));
}

} // namespace tovix::pos::testing
