#pragma once
// The daily close's seeds on top of the library's (seedPosBasics): what its
// tests need beyond the two warehouses, three terminals and items there.
//
//   A2 雪碧 also in "Z" 赠品, a unit of factor 0; sold and returned in one
//      close, so its quantities net to 0
//   A3 矿泉水 (no warehouse price, no stock row) may go below 0
//   A4 饼干: "P" 瓶 (base, 4.00) and "H" 盒 of 6 (22.00); stock 10 in "20",
//      cost 3; no bills
//   A5 果汁: "P" 瓶 (base, 6.00, no warehouse price); stock 1 in "10", cost 5
//
// Bills (uploaded unless said):
//   001-0001  A1 2 瓶, A1 1 箱, A2 2 瓶          (terminal 001, warehouse 10)
//   001-0002  A2 -2 瓶, A2 3 赠品
//   002-0001  A1 3 瓶, A5 1 瓶                   (terminal 002, warehouse 10)
//   002-0002  A1 50 瓶, still uploading (F 0)
//   002-0003  A1 0 瓶
//   003-0001  A1 5 瓶, A3 4 瓶                   (terminal 003, warehouse 20)
#include "tests/support/form_testing/test_database.h"

#include <QString>

namespace tovix::pos::testing {

// A bill line of item wl in its unit of factor abase.
inline QString closeLine(const QString &noid, const QString &wl, const QString &abase, const QString &ck,
                         const QString &sl, const QString &money)
{
    return QStringLiteral("INSERT INTO D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) SELECT '%1', '%2', ADW, '%3', %4, %5 "
                          "FROM D1801DW WHERE WL_ID = '%2' AND ABASE = %6")
        .arg(noid, wl, ck, sl, money, abase);
}

// A bill head of a terminal in its warehouse, dated now.
inline QString closeBill(const QString &noid, const QString &zd, const QString &ck, bool uploaded = true)
{
    return QStringLiteral("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, BDATE, USER_ID, F) VALUES ('%1', '%3', '%2', "
                          "'1', GETDATE(), 'U1', %4)")
        .arg(noid, zd, ck, uploaded ? QStringLiteral("1") : QStringLiteral("0"));
}

inline void seedDailyClose(tovix::testing::TestDatabase &db)
{
    db.run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('Z', '赠品'), ('H', '盒');"
           "INSERT INTO D1801DW (WL_ID, DW_ID, ABASE, T, SJ) VALUES ('A2', 'Z', 0, 0, 0);"
           "UPDATE D1801 SET CHECK_KC = 1 WHERE WL_ID = 'A3';"
           "INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID, DJ, KC, MONEY) VALUES ('A4', '饼干', '01', 3, 10, 30),"
           " ('A5', '果汁', '01', 5, 1, 5);"
           "INSERT INTO D1801DW (WL_ID, DW_ID, ABASE, T, SJ) VALUES ('A4', 'P', 1, 1, 4), ('A4', 'H', 6, 0, 22),"
           " ('A5', 'P', 1, 1, 6);"
           "INSERT INTO D1802 (WL_ID, CK_ID, KC, DJ) VALUES ('A4', '20', 10, 3), ('A5', '10', 1, 5);");
    db.run(closeBill("001-0001", "001", "10"));
    db.run(closeLine("001-0001", "A1", "1", "10", "2", "7"));
    db.run(closeLine("001-0001", "A1", "12", "10", "1", "30"));
    db.run(closeLine("001-0001", "A2", "1", "10", "2", "10"));
    db.run(closeBill("001-0002", "001", "10"));
    db.run(closeLine("001-0002", "A2", "1", "10", "-2", "-10"));
    db.run(closeLine("001-0002", "A2", "0", "10", "3", "0"));
    db.run(closeBill("002-0001", "002", "10"));
    db.run(closeLine("002-0001", "A1", "1", "10", "3", "10.5"));
    db.run(closeLine("002-0001", "A5", "1", "10", "1", "6"));
    db.run(closeBill("002-0002", "002", "10", false));
    db.run(closeLine("002-0002", "A1", "1", "10", "50", "175"));
    db.run(closeBill("002-0003", "002", "10"));
    db.run(closeLine("002-0003", "A1", "1", "10", "0", "0"));
    db.run(closeBill("003-0001", "003", "20"));
    db.run(closeLine("003-0001", "A1", "1", "20", "5", "15"));
    db.run(closeLine("003-0001", "A3", "1", "20", "4", "8"));
}

} // namespace tovix::pos::testing
