#pragma once
// The seeds of the library's form tests: modules opened through ProcDLL7 as
// the host opens them, with the warehouses, terminals, shift classes, items,
// members, cashiers and salesman the POS forms read. The ids keep clear of
// the document fixture's own rows, so a document test can stand on these.
#include "modules/pos/pos_entry.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

namespace tovix::pos::testing {

// Warehouses "10" 总店 and "20" 分店 (the test user may write "10" only).
// Terminals "001" and "002" in "10", "003" in "20"; shift classes "1" 早班
// and "2" 晚班. Cashiers "U1" 王收银 and "U2" 李收银, salesman "P1" 赵营业.
// Units "P" 瓶 and "X" 箱 under the category "01" 饮料. Items:
//   A1 可乐: ADW 1 "P" (base, 3.00), ADW 2 "X" of 12 (33.00); prices of its
//            own in "10" (3.20 and 35.00); stock 100 in "10", 24 in "20",
//            cost 2 a piece;
//   A2 雪碧: ADW 3 "P" (base, 2.50); price 2.60 in "20"; stock 50 in "10",
//            cost 1.5;
//   A3 矿泉水: ADW 4 "P" (base, 1.00); no warehouse price, no stock row.
// Members "V001" 张三 (100 points, 50.00 stored, 5 uses) and "V002" 李四
// (nothing on the card).
inline void seedPosBasics(tovix::testing::TestDatabase &db)
{
    db.run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('10','总店'), ('20','分店');"
           "INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('TEST','10',1), ('TEST','20',0);"
           "INSERT INTO SYS_USER (USER_ID, USER_NAME) VALUES ('U1','王收银'), ('U2','李收银');"
           "INSERT INTO D1101 (YW_ID, YW_NAME) VALUES ('P1','赵营业');"
           "INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID, DB, T, BDATE) VALUES"
           " ('001','前台一号','10',1,0,'2024-01-02'), ('002','前台二号','10',0,0,'2024-01-02'),"
           " ('003','分店收银','20',0,0,'2024-01-03');"
           "INSERT INTO D711 (CLASSID, CLASSNAME) VALUES ('1','早班'), ('2','晚班');"
           "INSERT INTO D1004 (CLASS_ID, CLASS_NAME) VALUES ('01','饮料');"
           "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('P','瓶'), ('X','箱');"
           "INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID, DJ, KC, MONEY) VALUES ('A1','可乐','01',2,124,248),"
           " ('A2','雪碧','01',1.5,50,75), ('A3','矿泉水','01',0,0,0);"
           "SET IDENTITY_INSERT D1801DW ON;"
           "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM, SJ, VIPSJ) VALUES"
           " (1,'A1','P',1,1,'6901',3,2.8), (2,'A1','X',12,0,'6902',33,30),"
           " (3,'A2','P',1,1,'6903',2.5,2.3), (4,'A3','P',1,1,'6904',1,1);"
           "SET IDENTITY_INSERT D1801DW OFF;"
           "INSERT INTO D1801DWSJ (ADW, CK_ID, SJ, VIPSJ) VALUES (1,'10',3.2,3), (2,'10',35,32), (3,'20',2.6,2.4);"
           "INSERT INTO D1802 (WL_ID, CK_ID, KC, DJ) VALUES ('A1','10',100,2), ('A1','20',24,2), ('A2','10',50,1.5);"
           "INSERT INTO D702 (VIPID, VIPNAME, VIPTEL, BDATE, EDATE, BIRDATE, VIPGRARD, VIPZK, VIPF, VIPF_B, VIPM,"
           " VIPM_B, VIPC, VIPC_B) VALUES"
           " ('V001','张三','13800000001','2024-01-01','2024-12-31','2.5','1',0.95,100,100,50,50,5,5),"
           " ('V002','李四','13900000002','2024-01-01','2024-12-31','12.31','1',1,0,0,0,0,0,0);");
}

// A POS form's test: the library's entry on a RecordingHost, the test user
// logged in (warehouse rights off) with the formats of quantity, price
// and amount, and the seeds above.
class PosFormTest : public tovix::testing::ModuleFormTest<&ProcDLL7> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        auto &g = tovix::basekit::U_glo();
        g.G_UserId = tovix::testing::TestDatabase::kUser;
        g.G_UserName = QStringLiteral("测试员");
        g.G_ckid = "10";
        g.G_CkName = QStringLiteral("总店");
        g.G_QtyFormat = "0.000";
        g.G_PriceFormat = "0.00";
        g.G_AmountFormat = "0.00";
        seedPosBasics(*db);
    }
};

} // namespace tovix::pos::testing
