#pragma once
// A small shop for the item filter and the price tags: two categories, two
// units, two warehouses and items whose units, barcodes and warehouse prices
// tell the filter terms and the tag kinds apart.
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/test_database.h"

#include <QStringList>
#include <algorithm>

namespace tovix::base::testing {

inline void seedItemShop(tovix::testing::TestDatabase &db)
{
    db.run("INSERT INTO D1004 (CLASS_ID, CLASS_NAME, OID) VALUES ('01', '饮料', 'Z')");
    db.run("INSERT INTO D1004 (CLASS_ID, CLASS_NAME, OID) VALUES ('02', '零食', 'Z')");
    db.run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '瓶')");
    db.run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('02', '箱')");
    db.run("INSERT INTO D1007 (CK_ID, CK_NAME, OID) VALUES ('0001', '总店', 'Z')");
    db.run("INSERT INTO D1007 (CK_ID, CK_NAME, OID) VALUES ('0002', '分店', 'Z')");
    auto item = [&](const char *id, const char *name, const char *spec, const char *cls, int valid) {
        db.run(QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, WL_YS, CHECK_KC, USER_ID, T, dwcount) "
                              "VALUES ('%1', '%2', '%3', '%4', %5, 1, 'TEST', 1, 1)")
                   .arg(id, QString::fromUtf8(name), QString::fromUtf8(spec), cls)
                   .arg(valid));
    };
    auto unit = [&](const char *id, const char *dw, int main, const char *tm, const char *sj, const char *vipsj) {
        db.run(QStringLiteral("INSERT INTO D1801DW (WL_ID, DW_ID, ABASE, T, Y, TM, SJ, VIPSJ) "
                              "VALUES ('%1', '%2', %3, %4, 1, '%5', %6, %7)")
                   .arg(id, dw, main ? "1" : "12", main ? "1" : "0", tm, sj, vipsj));
    };
    // 01000001 cola: bottle and case; the case sells dearer in 0002.
    item("01000001", "可乐", "330ml", "01", 1);
    unit("01000001", "01", 1, "6901000000011", "3", "2.8");
    unit("01000001", "02", 0, "6901000000028", "33", "32");
    // 01000002 orange juice: its bottle carries an extra barcode that the
    // chips also carry as their main barcode.
    item("01000002", "橙汁", "1L", "01", 1);
    unit("01000002", "01", 1, "6901000000035", "6", "5.5");
    // 02000001 chips; 02000002 nuts, out of use.
    item("02000001", "薯片", "50g", "02", 1);
    unit("02000001", "01", 1, "6902000000018", "4", "3.5");
    item("02000002", "坚果50%", "100g", "02", 0);
    unit("02000002", "01", 1, "6902000000025", "12", "11");
    db.run("INSERT INTO D1801DWTM (ADW, TM) SELECT ADW, '6902000000018' FROM D1801DW WHERE WL_ID='01000002'");
    db.run("INSERT INTO D1801DWSJ (ADW, CK_ID, SJ, VIPSJ) SELECT ADW, '0002', 35, 34 FROM D1801DW "
           "WHERE WL_ID='01000001' AND DW_ID='02'");
}

// The values of one column of a result, sorted.
inline QStringList columnOf(const tovix::ResultSet &rs, const QString &column)
{
    QStringList out;
    const int c = rs.columnIndex(column);
    for (const auto &row : rs.rows)
        out << (c < 0 ? QStringLiteral("?") : row[size_t(c)].toString().trimmed());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace tovix::base::testing
