-- Rows of the test fixture, added to a database built from the schema files.
delete from D1007
insert into D1007 (CK_ID, CK_NAME, OID, PYM) values ('01','总店','Z','ZD')
insert into D1007 (CK_ID, CK_NAME, OID, PYM) values ('02','分店','Z','FD')
delete from D1004
insert into D1004 (CLASS_ID, CLASS_NAME, CLASS_NOTE, OID, PYM) values ('01','饮料',NULL,'Z','YL')
insert into D1004 (CLASS_ID, CLASS_NAME, CLASS_NOTE, OID, PYM) values ('02','零食',NULL,'Z','LS')
delete from D1801
insert into D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, WL_YS, KC, MONEY, DJ) values ('A1','可乐','330ml','01',1,10,25,2.5)
insert into D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, WL_YS, KC, MONEY, DJ) values ('A2','薯片',NULL,'02',1,0,0,0)
insert into D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, WL_YS, KC, MONEY, DJ) values ('00','无码商品',NULL,NULL,1,0,0,0)
delete from D1003
insert into D1003 (DW_ID, DW_NAME) values ('01','瓶')
insert into D1003 (DW_ID, DW_NAME) values ('02','箱')
delete from D1801DW
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM, SJ, VIPSJ) values ('A1','01',1,1,'690001',3,2.8)
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM, SJ, VIPSJ) values ('A1','02',12,0,'690002',33,30)
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM, SJ, VIPSJ) values ('A2','01',1,1,'690003',5,4.5)
delete from D1802
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, CHECK_KC) values ('A1','01',10,10,25,0)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, CHECK_KC) values ('A2','01',0,0,0,0)
delete from D701
insert into D701 (ZD_ID, ZD_NAME, CK_ID) values ('105','一号机','01')
insert into D701 (ZD_ID, ZD_NAME, CK_ID) values ('099','二号机','01')
delete from SYS_USER where USER_ID='ADMIN'
insert into SYS_USER (USER_ID, USER_NAME, PASSWORD, T) values ('ADMIN','管理员','E10ADC3949BA59ABBE56E057F20F883E',1)
delete from sys_USER_CK
insert into sys_USER_CK (USER_ID, CK_ID, W) values ('ADMIN','01',1)
update sys_co set ck_qs=0, CK_END_DATE='2024-01-31 10:00:00'
delete from D702
insert into D702 (VIPID, VIPNAME, VIPF, VIPM, VIPC, T) values ('V001','张三',100,0.7,5,0)
delete from D712
insert into D712 (NOID, CK_ID, ZD_ID, VIPID, BDATE, S1) values ('10510000001','01','105','V001','2024-03-01 09:00:00',3)
insert into D712 (NOID, CK_ID, ZD_ID, VIPID, BDATE, S1) values ('10510000002','01','105',NULL,'2024-03-31 23:59:59',5)
insert into D712 (NOID, CK_ID, ZD_ID, VIPID, BDATE, S1) values ('10510000003','01','105',NULL,'2024-04-01 00:00:00',6)
delete from D712A
insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY) values ('10510000001','A1',1,'01',1,3,3)
insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY) values ('10510000002','A2',3,'01',1,5,5)
insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY) values ('10510000003','A1',2,'01',1,6,6)
delete from D8102
insert into D8102 (NOID, BDATE, T, C, KH_GYS_ID, TOLMONEY, SUMMONEY) values ('S1','2024-03-05',1,0,'K1',0.8,0)
delete from D8102A
insert into D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, MONEY) values ('S1','A1',1,1,0.8,0.8,0.25)
delete from D8103
insert into D8103 (NOID, T, JY_ID) values ('R1',1,'0')
delete from D8103A
insert into D8103A (NOID, D8102AID, WL_ID, SMONEY) values ('R1',1,'A1',0.7)
insert into D8103A (NOID, D8102AID, WL_ID, SMONEY) values ('R1',1,'A1',0.1)
delete from D1801IMP
insert into D1801IMP (C, E, X) values ('c1','饮料','5')
insert into D1801IMP (C, E, X, Y) values ('c2','饮料','3','2')
insert into D1801IMP (C, E) values ('c3','零食')
insert into D1801IMP (C, E) values ('c4','饮料')
