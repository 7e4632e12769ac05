#pragma once
// Items for the item line tests, on the real tables: two units per item, an
// extra barcode, a warehouse price, stock rows and a customer's deliveries.
namespace tovix::basekit::test {

inline const char *kItemSeed =
    "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01','个'), ('02','箱');"
    "INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, WL_YS, DJ, DW_ZH, PYM, KC) VALUES"
    " ('A1','可乐','500ml',1,2.0,12,'KL',30), ('B1','雪碧','330ml',1,1.5,0,'XB',0),"
    " ('Z9','停用品','',0,1,0,'TYP',5);"
    "SET IDENTITY_INSERT D1801DW ON;"
    "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM, SJ, PFJ, CGJ) VALUES"
    " (11,'A1','01',1,1,'690001',3.0,2.5,1.8), (12,'A1','02',12,0,'690012',33.0,0,20.0),"
    " (21,'B1','01',1,1,'690021',2.0,1.8,1.2), (91,'Z9','01',1,1,'690091',1,1,1);"
    "SET IDENTITY_INSERT D1801DW OFF;"
    "INSERT INTO D1801DWTM (ADW, TM) VALUES (12,'690099');"
    "INSERT INTO D1801DWSJ (ADW, CK_ID, SJ, VIPSJ) VALUES (11,'01',3.2,3.0);"
    "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',30), ('Z9','01',5), ('B1','02',8);"
    "INSERT INTO D8102 (NOID, KH_GYS_ID, BDATE, T, C) VALUES ('D1','K01','2026-01-05',1,0),"
    " ('D2','K01','2026-02-01',0,0), ('D3','K02','2026-03-01',1,0);"
    "SET IDENTITY_INSERT D8102A ON;"
    "INSERT INTO D8102A (ID, NOID, WL_ID, ADW, SJ) VALUES (1,'D1','A1',11,2.9), (2,'D2','A1',11,2.7),"
    " (3,'D3','A1',11,2.1), (4,'D2','A1',12,30);"
    "SET IDENTITY_INSERT D8102A OFF;";

} // namespace tovix::basekit::test
