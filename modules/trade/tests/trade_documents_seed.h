#pragma once
// Documents the report tests read: partners, staff, two warehouses, items in
// a class tree with a case unit of 12, sales and purchases of March 2024,
// a daily close, and a small set of summary columns.
#include "tests/support/form_testing/test_database.h"

namespace tovix::trade::testing {

inline void seedReportDocuments(tovix::testing::TestDatabase &db)
{
    db.run("INSERT INTO D1008 (BM_ID, BM_NAME) VALUES ('B1','销售部');"
           "INSERT INTO D1101 (YW_ID, YW_NAME, BM_ID) VALUES ('Y1','张三','B1'), ('Y2','李四','B1');"
           "INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('K1','甲公司'), ('K''2','乙''公司');"
           "INSERT INTO D1103 (KH_GYS_ID, KG_NAME) VALUES ('G1','丙工厂');"
           "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01','总店'), ('02','分店');"
           "INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('TEST','01',1);"
           "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('P','瓶'), ('X','箱');"
           "INSERT INTO D1004 (CLASS_ID, CLASS_NAME, OID) VALUES ('1','饮料','Z'), ('11','汽水','1');"
           "INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, WL_YS) VALUES ('A1','可乐','330ml','11',1),"
           " ('A2','雪碧',NULL,'11',1);"
           "SET IDENTITY_INSERT D1801DW ON;"
           "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM) VALUES (1,'A1','P',1,1,'691'), (2,'A1','X',12,0,'692'),"
           " (3,'A2','P',1,1,'693');"
           "SET IDENTITY_INSERT D1801DW OFF;"
           // sales: a cash sale, a delivery in cases, an unapproved delivery, a return
           "INSERT INTO D8102 (NOID, C, T, KH_GYS_ID, CK_ID, YW_ID, BDATE) VALUES"
           " ('S1',1,1,'K1','01','Y1','2024-03-05 10:00:00'), ('S2',0,1,'K1','02','Y1','2024-03-06 00:00:00'),"
           " ('S3',0,0,'K1','01','Y1','2024-03-06'), ('S4',0,1,'K''2','01','Y2','2024-02-29 23:59:59');"
           "SET IDENTITY_INSERT D8102A ON;"
           "INSERT INTO D8102A (ID, NOID, WL_ID, ADW, CK_ID, SL, SJ, SMONEY, DJ, MONEY) VALUES"
           " (1,'S1','A1',1,'01',10,3,30,2,20), (2,'S2','A1',2,'02',1,30,30,24,24), (3,'S3','A2',3,'01',5,5,25,4,20),"
           " (4,'S4','A2',3,'01',2,5,10,4,8);"
           "SET IDENTITY_INSERT D8102A OFF;"
           "INSERT INTO D8103 (NOID, T, KH_GYS_ID, CK_ID, YW_ID, JY_ID, BDATE) VALUES"
           " ('R1',1,'K1','01','Y1','1','2024-03-07');"
           "INSERT INTO D8103A (NOID, D8102AID, WL_ID, ADW, CK_ID, SL, SJ, SMONEY, DJ, MONEY) VALUES"
           " ('R1',1,'A1',1,'01',4,3,12,2,8);"
           // the daily close of the till
           "INSERT INTO D713 (NOID, CK_ID, BDATE) VALUES ('P1','01','2024-03-08');"
           "INSERT INTO D713A (NOID, WL_ID, ADW, CK_ID, SL, ODJ, SMONEY, MONEY) VALUES ('P1','A2',3,'01',3,6,15,12);"
           // purchases: a receipt, a cash purchase in the other warehouse, a return
           "INSERT INTO D8202 (NOID, C, T, KH_GYS_ID, CK_ID, YW_ID, BDATE, GYS_NOID) VALUES"
           " ('G1',0,1,'G1','01','Y1','2024-03-02','DN9'), ('G2',1,1,'G1','02','Y1','2024-03-03',NULL);"
           "INSERT INTO D8202A (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY) VALUES ('G1','A1',1,'01',20,2,40),"
           " ('G2','A2',3,'02',10,4,40);"
           "INSERT INTO D8203 (NOID, T, KH_GYS_ID, CK_ID, YW_ID, BDATE) VALUES ('H1',1,'G1','01','Y1','2024-03-04');"
           "INSERT INTO D8203A (NOID, D8202AID, WL_ID, ADW, CK_ID, SL, DJ, MONEY, SJ, SMONEY) VALUES"
           " ('H1',1,'A1',1,'01',5,2,10,2,10);"
           // sales orders: one delivered in full, one in part
           "INSERT INTO D8101 (NOID, KH_GYS_ID, YW_ID, BDATE, T) VALUES ('O1','K1','Y1','2024-03-01',0),"
           " ('O2','K1','Y1','2024-03-02',0);"
           "SET IDENTITY_INSERT D8101A ON;"
           "INSERT INTO D8101A (ID, NOID, WL_ID, ADW, SL, DJ, MONEY) VALUES (1,'O1','A1',1,10,3,30),"
           " (2,'O2','A1',2,2,30,60);"
           "SET IDENTITY_INSERT D8101A OFF;"
           "UPDATE D8102A SET D8101AID = 1 WHERE ID = 1;"
           "UPDATE D8102A SET D8101AID = 2 WHERE ID = 2;");
}

// A small set of summary columns in place of the seeded ones.
inline void seedSummaryColumns(tovix::testing::TestDatabase &db)
{
    db.run("DELETE FROM sys_GROUP WHERE group_id IN (270, 271, 260);"
           "INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, SHOW_WIDTH, A, C, orderby) VALUES"
           " (270, '客户', 'KG_NAME', 'G', 120, 1, 0, 1), (270, '商品编号', 'WL_ID', 'G', 90, 0, 1, 2),"
           " (270, '数量', 'sl', 'S', 60, 1, 1, 3), (270, '销售额', 'money', 'S', 100, 1, 1, 4),"
           " (270, '成本', 'BJ', 'S', 80, 1, 0, 5), (270, '毛利', 'YL', 'S', 80, 1, 0, 6),"
           " (271, '商品编号', 'WL_ID', 'G', 90, 1, 0, 1), (271, '订货数量', 'SL', 'S', 80, 1, 0, 2),"
           " (271, '完成数量', 'SL_SEND', 'S', 80, 1, 0, 3),"
           " (260, '供应商', 'KG_NAME', 'G', 120, 1, 0, 1), (260, '数量', 'sl', 'S', 60, 1, 0, 2),"
           " (260, '采购金额', 'money', 'S', 100, 1, 0, 3);");
}

} // namespace tovix::trade::testing
