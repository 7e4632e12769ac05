// The count's rules without a window: the summary of its entries run by the
// engine on the real schema, and the line arithmetic of a typed total.
#include "modules/stock/counts/count_logic.h"
#include "tests/support/form_testing/form_test.h"

#include <map>

using namespace tovix::stock;

namespace {

// Items A (a piece, and a box of 12), B, C, D and E stocked in warehouse 01,
// F counted but not stocked there; count P1 with entries E1 (2 boxes of A, 3
// B) and E2 (5 pieces of A, 4 C, 1 F); E3 counts A for another count.
const char *kCounted =
    "UPDATE sys_co SET CK_END_DATE='2024-01-01';"
    "IF NOT EXISTS (SELECT 1 FROM D1003 WHERE DW_ID='01') INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01','个');"
    "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('02','箱');"
    "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01','总仓'), ('02','分仓');"
    "INSERT INTO D1801 (WL_ID, WL_NAME, WL_YS, DJ) VALUES ('A','螺丝',1,2.5), ('B','螺母',1,1), ('C','垫片',1,4),"
    " ('D','弹簧',1,3), ('E','销钉',1,0.5), ('F','铆钉',1,1);"
    "SET IDENTITY_INSERT D1801DW ON;"
    "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM) VALUES (1,'A','01',1,1,'690001'), (2,'A','02',12,0,'690002'),"
    " (3,'B','01',1,1,''), (4,'C','01',1,1,''), (5,'D','01',1,1,''), (6,'E','01',1,1,''), (7,'F','01',1,1,'');"
    "SET IDENTITY_INSERT D1801DW OFF;"
    "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A','01',30), ('B','01',3), ('C','01',5), ('D','01',2),"
    " ('E','01',10), ('A','02',7), ('F','02',1);"
    "INSERT INTO D8301 (NOID, T, CK_ID, BDATE, ca) VALUES ('P''1', 0, '01', '2024-05-01', 1), ('P2', 0, '01', "
    "'2024-05-01', 0);"
    "INSERT INTO D8300 (NOID, D8301NOID, CK_ID, BDATE) VALUES ('E1','P''1','01','2024-05-01'),"
    " ('E2','P''1','01','2024-05-01'), ('E3','P2','01','2024-05-01');"
    "INSERT INTO D8300A (NOID, CK_ID, WL_ID, ADW, SL) VALUES ('E1','01','A',2,2), ('E1','01','B',3,3),"
    " ('E2','01','A',1,5), ('E2','01','C',4,4), ('E2','01','F',7,1), ('E3','01','A',1,100);";

class CountSummary : public tovix::testing::DbFormTest {};

// The summary's lines, by item: SL1, KC, SL, DJ and MONEY.
QString summaryLines(tovix::testing::TestDatabase &db, const QString &sql)
{
    const tovix::ResultSet rs = db.rows(sql);
    std::map<QString, QString> lines;
    for (size_t r = 0; r < rs.rows.size(); ++r) {
        QStringList values;
        for (const char *c : {"SL1", "KC", "SL", "DJ", "MONEY"})
            values << QString::number(rs.text(r, c).toDouble());
        lines[rs.text(r, "wl_id")] = values.join(u':');
        EXPECT_EQ(rs.text(r, "SL2").toDouble(), 0);
        EXPECT_EQ(rs.text(r, "SL3").toDouble(), 0);
        EXPECT_EQ(rs.text(r, "T"), "1"); // the base unit row
    }
    QStringList out;
    for (const auto &[item, values] : lines)
        out << item + u':' + values;
    return out.join(u' ');
}

// A full count gives every stock row of the warehouse, an uncounted item
// with SL1 0; a partial one only the counted items; boxes count in pieces;
// an item without a stock row there is absent either way.
TEST_F(CountSummary, FullAndPartialCountsSumTheEntriesInBaseUnits)
{
    db->run(kCounted);
    struct Case {
        int kind;
        const char *lines;
    };
    const Case cases[] = {
        {1, "A:29:30:-1:2.5:-2.5 B:3:3:0:1:0 C:4:5:-1:4:-4 D:0:2:-2:3:-6 E:0:10:-10:0.5:-5"},
        {0, "A:29:30:-1:2.5:-2.5 B:3:3:0:1:0 C:4:5:-1:4:-4"},
        {7, "A:29:30:-1:2.5:-2.5 B:3:3:0:1:0 C:4:5:-1:4:-4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(summaryLines(*db, countSummarySql(c.kind, "P'1", "01")), c.lines);
    }
    // Another warehouse: only its stock rows, none counted by this count's entries there.
    EXPECT_EQ(summaryLines(*db, countSummarySql(1, "P'1", "02")), "A:29:7:22:2.5:55 F:1:1:0:1:0");
}

TEST(CountLine, ATypedTotalGivesTheDifferenceAndItsValue)
{
    struct Case {
        double sl1, kc, dj, sl, money;
    };
    for (const Case &c : {Case{7, 10, 2.5, -3, -7.5}, Case{12, 10, 2, 2, 4}, Case{0, 4, 0, -4, 0}}) {
        SCOPED_TRACE(c.sl1);
        const CountLine line = countLineFor(c.sl1, c.kc, c.dj);
        EXPECT_DOUBLE_EQ(line.sl, c.sl);
        EXPECT_DOUBLE_EQ(line.money, c.money);
    }
    EXPECT_EQ(countKindName(0), "部分盘点");
    EXPECT_EQ(countKindName(1), "全部盘点");
    EXPECT_EQ(countKindItem(1), "1-全部盘点");
}

} // namespace
