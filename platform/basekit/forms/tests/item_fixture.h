#pragma once
// Items for the item line tests: two units per item, an extra barcode, a
// warehouse price, stock rows and a customer's deliveries.
namespace tovix::basekit::test {

inline const char *kItemSchema =
    "CREATE TABLE D1003 (DW_ID text, DW_NAME text);"
    "INSERT INTO D1003 VALUES ('01','个'), ('02','箱');"
    "CREATE TABLE D1801 (WL_ID text, WL_NAME text, WL_GG text, WL_YS int, DJ real, DW_ZH real, PYM text, KC real);"
    "INSERT INTO D1801 VALUES ('A1','可乐','500ml',1,2.0,12,'KL',30), ('B1','雪碧','330ml',1,1.5,0,'XB',0),"
    " ('Z9','停用品','',0,1,0,'TYP',5);"
    "CREATE TABLE D1801DW (ADW int, WL_ID text, DW_ID text, ABASE real, T int, TM text, SJ real, PFJ real, "
    "CGJ real);"
    "INSERT INTO D1801DW VALUES (11,'A1','01',1,1,'690001',3.0,2.5,1.8), (12,'A1','02',12,0,'690012',33.0,0,20.0),"
    " (21,'B1','01',1,1,'690021',2.0,1.8,1.2), (91,'Z9','01',1,1,'690091',1,1,1);"
    "CREATE TABLE D1801DWTM (ADW int, TM text);"
    "INSERT INTO D1801DWTM VALUES (12,'690099');"
    "CREATE TABLE D1801DWSJ (ADW int, CK_ID text, SJ real, VIPSJ real);"
    "INSERT INTO D1801DWSJ VALUES (11,'01',3.2,3.0);"
    "CREATE TABLE D1802 (WL_ID text, CK_ID text, KC real);"
    "INSERT INTO D1802 VALUES ('A1','01',30), ('Z9','01',5), ('B1','02',8);"
    "CREATE TABLE D8102 (NOID text, KH_GYS_ID text, BDATE text, T int, C int);"
    "INSERT INTO D8102 VALUES ('D1','K01','2026-01-05',1,0), ('D2','K01','2026-02-01',0,0),"
    " ('D3','K02','2026-03-01',1,0);"
    "CREATE TABLE D8102A (ID int, NOID text, WL_ID text, ADW int, SJ real);"
    "INSERT INTO D8102A VALUES (1,'D1','A1',11,2.9), (2,'D2','A1',11,2.7), (3,'D3','A1',11,2.1),"
    " (4,'D2','A1',12,30);";

} // namespace tovix::basekit::test
