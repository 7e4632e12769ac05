-- Statements as the clients send them, with values of the test fixture.
-- Each entry: "-- " and what the statement does, optionally "-- fails: " and a text the
-- error must contain (a deliberate failure), "-- pending: " and why it fails until something
-- is built, or "-- store: local" for the cashier's local store, then the statement, then a
-- line holding only GO. Every other entry must succeed; a marked one that succeeds is
-- reported too.
-- $(BACKUP_FILE) is replaced by a file in the test's temporary folder.

-- reads PICT_ID, PICT_NAME, PICT of SYS_CO
select id as pict_id,co as pict_name, mod_pict as pict from sys_co
GO

-- reads D705
select * from d705 order by vipf desc,vipfm desc
GO

-- reads DB_INFO
-- store: local
select * from db_info
GO

-- reads SYS_USER with SYS_CO, D701, D1007
SELECT * FROM (SELECT 0 AS I,user_id,user_name,pos_qs FROM SYS_USER where (t=1) and user_id='ADMIN' and password='E10ADC3949BA59ABBE56E057F20F883E') A LEFT JOIN (select 0 AS J, AA.CK_ID,AA.CK_NAME,AA.ZD_ID,AA.ZD_NAME,AA.DB,AA.T AS ZD_T,AA.ZD_KEY,sys_co.param from SYS_CO CROSS JOIN (SELECT D701.*, D1007.CK_NAME FROM D701 INNER JOIN  D1007 ON D701.CK_ID = D1007.CK_ID) AA ) CC ON A.I=CC.J
GO

-- reads SYS_CO
select * from SYS_CO
GO

-- chooses between two queries by a check query
if exists (select top 1 ck_qs from sys_co  where ck_qs=1) select CK_ID, CK_NAME FROM VIEW_CK  where (user_id='ADMIN')  else select ck_id,ck_name from d1007
GO

-- reads D701
SELECT ZD_ID, ZD_NAME, CK_ID, BDATE FROM D701
GO

-- reads D701 (2)
SELECT MAX(ZD_ID) + 1 AS a FROM D701
GO

-- adds a D701 row
insert into d701(CK_ID, ZD_ID, ZD_NAME, ZD_KEY,db, BDATE, EDATE) values ('01','106','三号机','00-11-22-33-44-55','1',getdate(),getdate());
GO

-- reads D712 by NOID
SELECT MAX(NOID) AS NOID FROM D712 WHERE (NOID LIKE '10510000001%')
GO

-- empties SYS_CO, empties DB_INFO and 4 more steps in one batch
-- store: local
delete from sys_co;delete from db_info;delete from d712a;delete from d712;delete from d703;delete from sys_user;
GO

-- reads USER_ID of SYS_USER by USER_ID, PASSWORD
select user_id from sys_user where (user_id='ADMIN') and (password ='E10ADC3949BA59ABBE56E057F20F883E')
GO

-- changes PASSWORD of SYS_USER by USER_ID, PASSWORD
UPDATE SYS_USER SET SYS_USER.PASSWORD='E10ADC3949BA59ABBE56E057F20F883E' WHERE (SYS_USER.USER_ID='ADMIN') and (SYS_USER.PASSWORD='E10ADC3949BA59ABBE56E057F20F883E')
GO

-- reads D704 by T, CK_ID
SELECT * FROM D704 WHERE T=1 AND CK_ID='01'
GO

-- reads D704A by CK_ID
SELECT * FROM D704A WHERE CK_ID='01'
GO

-- reads D704B by CK_ID
SELECT * FROM D704B WHERE CK_ID='01'
GO

-- reads D704C
SELECT * FROM D704C
GO

-- reads DW_ID, DW_NAME, PYM of D1003
SELECT DW_ID,DW_NAME,PYM FROM D1003
GO

-- reads D1007
SELECT * FROM D1007
GO

-- reads D1101
SELECT * FROM D1101
GO

-- reads D701 by ZD_ID
SELECT * FROM D701 WHERE ZD_ID='105'
GO

-- reads D702 by T
SELECT * FROM D702 WHERE T=0
GO

-- reads D711
SELECT * FROM D711
GO

-- reads SYS_USER by T, POS
SELECT * FROM SYS_USER WHERE T=1 AND POS=1
GO

-- reads PARAM of SYS_CO
SELECT PARAM FROM SYS_CO
GO

-- reads D1801 with D1802 as a union
SELECT D1801.WL_ID, WL_NAME, WL_GG, PYM,CLASS_ID FROM D1801 INNER JOIN  D1802 ON D1801.WL_ID = D1802.WL_ID AND D1802.CK_ID='01'  UNION  SELECT WL_ID, WL_NAME, WL_GG, PYM,CLASS_ID FROM D1801 WHERE WL_ID = '00' OR  WL_ID = '000'
GO

-- reads D1801DW with D1801, D1802, D1801DWTM as a union
SELECT D1801DW.ADW, D1801DW.T, D1801DW.WL_ID, D1801DW.DW_ID,  D1801DW.ABASE, D1801DW.SJ,D1801DW.VIPSJ, D1801DW.TM FROM D1801DW INNER JOIN  D1801 ON D1801DW.WL_ID = D1801.WL_ID INNER JOIN D1802 ON D1801.WL_ID = D1802.WL_ID WHERE (D1802.CK_ID ='01') UNION ALL SELECT D1801DW.ADW, D1801DW.T, D1801DW.WL_ID, D1801DW.DW_ID, D1801DW.ABASE, D1801DW.SJ, D1801DW.VIPSJ, D1801DWTM.TM FROM D1801DW INNER JOIN D1801DWTM ON D1801DW.ADW = D1801DWTM.ADW INNER JOIN D1802 ON D1801DW.WL_ID = D1802.WL_ID WHERE (D1802.CK_ID ='01')
GO

-- reads D712
SELECT * FROM D712
GO

-- reads D703
SELECT * FROM D703
GO

-- reads SYS_LOG_LOGIN
SELECT * FROM SYS_LOG_LOGIN
GO

-- removes D703 rows by T, ZD_ID, then adds a D703 row
delete D703 WHERE t=0 and (ZD_ID='105');INSERT INTO D703 (ZD_ID, CLASSID, USER_ID, BDATE, EDATE, BMONEY, EMONEY,S1,S2,S3,S4,S5,S6,S7,SL,NUM,BNOID,ENOID,T) VALUES('105','1','ADMIN','2024-03-01 08:00:00','2024-03-01 20:00:00','100','350','0','0','0','0','0','250','0','10','3','10510000001','10510000003',0);
GO

-- changes T of D703 by T, ZD_ID
UPDATE D703 SET T=1 WHERE t=0 and (ZD_ID='105');
GO

-- empties D703
delete from d703;
GO

-- adds a SYS_LOG_LOGIN row
INSERT INTO SYS_LOG_LOGIN (user_id, begindate, enddate, computer) VALUES('ADMIN','2024-03-01 08:00:00','2024-03-01','X<离线>1');
GO

-- empties SYS_LOG_LOGIN
delete from SYS_log_LOGIN;
GO

-- removes D712 rows by F, TJ, ZD_ID
delete from d712 where F=0 and tj=1 AND (ZD_ID='105');
GO

-- reads D712A by NOID
SELECT * FROM D712A where noid='10510000001'
GO

-- inserts D712 rows only when the key is not stored yet
if not exists(select noid from d712 where noid='10510000009')  begin INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, YW_ID,BDATE,USER_ID, NOTE, S1, S2, S3,S4, S5, S6, S7, T,F,TJ) VALUES('10510000009','01','105','1',NULL,NULL,'2024-03-02 10:00:00','ADMIN','',3,0,0,0,0,3,0,0,0,1);INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) VALUES('10510000009',1,'A1','1','01','1','3','3','3','1',' ','0','0'); end;
GO

-- adds a D712A row
INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) VALUES('10510000001',1,'A1',1,01,'1','1','1','1','1','X','1','1');
GO

-- changes TJ, F of D712 by F, ZD_ID
UPDATE D712 SET TJ=1,F=1 WHERE f=0 and (ZD_ID='105');
GO

-- empties D712A, then empties D712
delete from d712a;delete from d712;
GO

-- empties D1003, empties D1007 and 12 more steps in one batch
DELETE FROM D1003;DELETE FROM D1007;DELETE FROM D1101;DELETE FROM D701;DELETE FROM D702;DELETE FROM D711;DELETE FROM D704;DELETE FROM D704A;DELETE FROM D704B;DELETE FROM D704C;DELETE FROM D1801;DELETE FROM D1801DW;DELETE FROM SYS_USER;DELETE FROM SYS_CO;
GO

-- adds a D711 row by column position
INSERT INTO D711  VALUES('9','晚班')
GO

-- adds a SYS_CO row by column position
-- store: local
INSERT INTO SYS_CO VALUES('X');
GO

-- reads a computed value
SELECT getdate() as D
GO

-- reads D712 by ZD_ID
select max(NOID) AS NOID FROM D712 WHERE ZD_ID='105'
GO

-- reads D712 with SYS_USER by NOID, ZD_ID
SELECT D712.VIPID, D712.s1, SYS_USER.USER_ID,SYS_USER.USER_NAME FROM D712 INNER JOIN SYS_USER ON D712.USER_ID = SYS_USER.USER_ID WHERE (D712.NOID='10510000001') and (D712.ZD_ID='105')
GO

-- reads D712A with D1801, D1801DW, D1003 and more as a union
SELECT *,dj as sj,dj as vipsj FROM (SELECT d712a.VIPF,d712a.noid,d1801.wl_id,d1801dw.tm,d1801.wl_name,d1801.wl_gg,d712a.adw, d1003.dw_id,d1003.dw_name,d712a.sl,d712a.dj,d712a.zk,d712a.money,d712a.note,d712a.xh,d712a.I,d712a.ODJ,D704C.FNAME   FROM D712A INNER JOIN D1801 ON D1801.WL_ID = D712A.WL_ID INNER JOIN  D1801DW ON D1801DW.ADW = D712A.ADW INNER JOIN  D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN  D704C ON D704C.FINDEX = d712a.I  union all SELECT d712a.VIPF,d712a.noid,d1801.wl_id,null as tm,d1801.wl_name,d1801.wl_gg,d712a.adw,null,null, d712a.sl,d712a.dj,d712a.zk,d712a.money,d712a.note,d712a.xh,d712a.I,d712a.ODJ,NULL FROM d1801 INNER JOIN d712a ON d1801.wl_id = d712a.wl_id and d712a.adw is null) TMP WHERE NOID='10510000001'
GO

-- reads D712 by NOID (2)
SELECT * FROM D712 WHERE (noid='10510000001')
GO

-- reads D712 by NOID (3)
SELECT  * FROM D712 WHERE  (D712.NOID='10510000001')
GO

-- reads VIPF of D702 by VIPID
SELECT VIPF FROM D702 WHERE VIPID='V001'
GO

-- adds a D712 row, then changes VIPM of D702 by VIPID, then adds a D712A row
INSERT INTO D712 (M,NOID, CK_ID,ZD_ID, CLASSID, VIPID, BDATE,USER_ID,S1,S2,S3,S4,S5,S6,S7,NOTE) VALUES (1,'X','01','105','1','X',GETDATE(),'ADMIN',1,1,1,1,1,1,1,null);update d702 set VIPM=VIPM+1 where vipid='V001';INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, i, oDJ, DJ, MONEY, ZK, NOTE) VALUES ('X','000','1',NULL,NULL,'1',0,'3','3','3','1',' ');
GO

-- reads D702 as a union
SELECT * FROM D702 WHERE (T = 0) AND (VIPID = 'V001') union  SELECT  * FROM D702 WHERE (T = 0) AND (VIPID like '%V001%') union  SELECT  * FROM D702 WHERE (T = 0) AND (VIPTEL like '%V001%') union  SELECT  * FROM D702 WHERE (T = 0) AND (VIPNAME like '%V001%') union  SELECT  * FROM D702 WHERE (T = 0) AND (BIRDATE like '%V001%') order by vipid
GO

-- reads D1101 by T, YW_ID
SELECT * FROM D1101 WHERE (T=0) AND (yw_id='V001')
GO

-- runs procedure SYS_POS with tm, zd_id
EXEC SYS_POS @TM='690001',@ZD_ID='105'
GO

-- empties D1801DWTMP, then copies selected rows into D1801DWTMP
-- store: local
delete from d1801dwtmp;insert into d1801dwtmp select * from d1801dw where (D1801DW.tm='690001');insert into d1801dwtmp select * from (select * from d1801dw where (D1801DW.tm like'%690001%') ORDER BY TM limit 20) aa  where not exists(select * from d1801dwtmp);
GO

-- reads D1801DWTMP with D1801, D1003, V704 and more grouped
-- store: local
SELECT * FROM (SELECT D1801.WL_ID,D1801dw.tm, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW, D1003.DW_ID,D1003.DW_NAME, D1801DW.ABASE, D1801DW.SJ AS ODJ, A.SJ, A.VIPSJ, A.SJT, A.VIPSJT, A.I, D704C.FNAME FROM (select d1801dw.* from d1801dwtmp d1801dw inner join d1801 on d1801dw.wl_id=d1801.wl_id) d1801dw  INNER JOIN D1801 ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN (SELECT V704.findex, V704.I, V704.ADW, V704.SJ, V704.VIPSJ, V704.SJT, V704.VIPSJT FROM (SELECT ADW, MAX(findex) AS findex FROM V704 GROUP BY ADW) A INNER JOIN V704 ON A.ADW = V704.ADW AND A.findex = V704.findex ) A ON A.ADW = D1801DW.ADW INNER JOIN D704C ON D704C.FINDEX = A.I ) TMP
GO

-- reads VIPF_B, VIPF of D712 with D702 by NOID
SELECT D712.VIPF AS VIPF_B, D702.VIPF FROM D712 LEFT OUTER JOIN D702 ON D712.VIPID = D702.VIPID WHERE (D712.NOID = '10510000001')
GO

-- changes NUM, SL, S1, S2 of DB_INFO
-- store: local
update db_info set NUM=NUM+1,SL=SL+0,s1=s1+0,s2=s2+0,s3=s3+0,s4=s4+0,s5=s5+0,s6=s6+0,s7=s7+0,emoney=emoney+0
GO

-- reads D712 by NOID (4)
select max(noid) as noid from d712 where noid like '105%'
GO

-- adds a D712A row (2)
INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, DJ,ODJ,i, MONEY, ZK, NOTE) VALUES ('10510000001','A1','1',1,01,'1','1','1','1','1','1',' ');
GO

-- changes VIPF of D702 by VIPID
update d702 set vipf=vipf+(1) where vipid='V001';
GO

-- changes VIPC of D702 by VIPID
update d702 set vipc=vipc+1 where vipid='V001';
GO

-- changes VIPM of D702 by VIPID
update d702 set vipm=vipm-(1) where vipid='V001';
GO

-- adds a D712 row
INSERT INTO D712 (NOID, CK_ID,ZD_ID, CLASSID, VIPID,VIPF, yw_id,BDATE,USER_ID,S1,S2,S3,S4,S5,S6,S7, NOTE) VALUES ('10510000009','01','105','1','V001',1,'01','2024-03-01','ADMIN',1,1,1,1,1,1,1,NULL);
GO

-- changes CI of D712 by NOID
UPDATE D712 SET CI=1 WHERE NOID='10510000001';
GO

-- adds a D712 row, then changes VIPM of D702 by VIPID, then adds a D712A row (2)
INSERT INTO D712 (M,NOID, CK_ID,ZD_ID, CLASSID, VIPID, BDATE,USER_ID,S1,S2,S3,S4,S5,S6,S7,NOTE) VALUES (1,'10510000001','01','105','1','V001',GETDATE(),'ADMIN',1,1,1,1,1,1,1,null);update d702 set VIPM=VIPM+1 where vipid='V001';INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, i, oDJ, DJ, MONEY, ZK, NOTE) VALUES ('10510000001','000','1',NULL,NULL,'1',0,'1','1','1','1',' ');
GO

-- adds a D703 row
INSERT INTO D703(ZD_ID,BNOID,ENOID,CLASSID, USER_ID, BDATE, EDATE, BMONEY, EMONEY,sl,num,s1,s2,s3,s4,s5,s6,s7,T) VALUES ('105','10510000001','10510000003','1','ADMIN','2024-03-01 08:00:00','2024-03-01 20:00:00','100','350',10,3,0,0,0,0,0,250,0,1 )
GO

-- empties DB_INFO, then empties DB_PAO, then adds a DB_PAO row
-- store: local
delete from db_info;delete from db_pao;insert into db_pao(t) VALUES ('X')
GO

-- reads DB_PAO
-- store: local
SELECT * FROM DB_PAO
GO

-- reads D712 (2)
-- store: local
select * from (SELECT NOID, BDATE, S1,S2,S3,S4,S5, S6, S7 FROM D712 order by d712.noid desc Limit 10 ) tmp order by noid
GO

-- reads D712 limited to the first rows
select * from (SELECT top 10 NOID, BDATE, S1,S2,S3,S4,S5, S6, S7 FROM D712 WHERE (D712.ZD_ID='105') order by d712.noid desc) tmp order by noid
GO

-- reads D1801DW with D712A, D1003, D1801 and more by ZD_ID
SELECT D712A.NOID, D712.BDATE, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,D712A.ADW, D1003.DW_ID, D1003.DW_NAME, D712A.SL, D712A.DJ,D712A.ODJ, D712A.ZK,D712A.MONEY, D712A.NOTE, D712A.XH, D712.VIPID, D712.USER_ID,D704C.FNAME FROM D1801DW INNER JOIN D712A ON D1801DW.ADW = D712A.ADW INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801 ON D1801.WL_ID = D712A.WL_ID INNER JOIN D712 ON D712A.NOID = D712.NOID INNER JOIN D704C ON D712A.I = D704C.FINDEX WHERE D712.zd_id='105'
GO

-- reads USER_ID of SYS_USER by USER_ID, PASSWORD (2)
SELECT USER_ID FROM SYS_USER WHERE USER_ID='ADMIN' AND PASSWORD='E10ADC3949BA59ABBE56E057F20F883E'
GO

-- reads D701 (3)
SELECT ZD_ID, ZD_NAME, POSTOP, POSDE, POSEND, POSSIZE, POSFont1,POSFont2 FROM D701
GO

-- changes POSTOP, POSDE, POSEND, POSSIZE of D701 by ZD_ID
update d701 SET POSTOP ='欢迎光临
[NOID]', POSDE ='[WL_NAME] [SL]', POSEND ='谢谢惠顾', POSSIZE ='32', POSFont1 ='宋体', POSFont2 ='宋体' where zd_id='105'
GO

-- reads USER_ID, USER_NAME of SYS_USER
SELECT USER_ID, USER_NAME FROM SYS_USER where (1>0)
GO

-- reads KH_GYS_ID, KG_NAME of D1102
SELECT KH_GYS_ID, KG_NAME FROM d1102 where (1>0)
GO

-- reads YW_ID, YW_NAME of D1101 by T
SELECT YW_ID,YW_NAME FROM D1101 where (T=0)
GO

-- reads BM_ID, BM_NAME of D1008
SELECT BM_ID,BM_NAME FROM D1008 where (1>0)
GO

-- reads CLASS_ID, CLASS_NAME of D1004
SELECT CLASS_ID,CLASS_NAME FROM D1004 where (1>0)
GO

-- reads D1012
SELECT * FROM D1012  where (1>0)
GO

-- reads ZD_ID, ZD_NAME of D701
select ZD_ID,ZD_NAME From d701 where (1>0)
GO

-- reads D1011
select * From d1011 where (1>0)
GO

-- reads D1010
select * From D1010 where (1>0)
GO

-- reads D1801 with D1802, D1801DW, D1003 limited to the first rows by WL_YS, T
SELECT top 20  D1801.wl_id, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW,D1801DW.TM, D1003.DW_ID, D1003.DW_NAME FROM D1801 INNER JOIN D1802 on D1801.wl_id = D1802.wl_id INNER JOIN D1801DW on D1801.wl_id = D1801DW.wl_id INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID Where(D1801.WL_YS = 1) and (D1801DW.T=1)
GO

-- reads ADW, DW_ID, DW_NAME of D1003
SELECT 0 as adw,D1003.DW_ID, D1003.DW_NAME FROM D1003
GO

-- reads ADW, DW_ID, DW_NAME of D1801DW with D1802, D1003
SELECT D1801DW.ADW, D1003.DW_ID, D1003.DW_NAME FROM D1801DW INNER JOIN  D1802 ON D1801DW.WL_ID = D1802.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID AND D1802.WL_ID='A1' AND D1802.CK_ID='01'
GO

-- reads CK_ID, CK_NAME, KH of VIEW_CK by USER_ID, W
SELECT  CK_ID, CK_NAME,KH FROM VIEW_CK T  where (user_id='ADMIN')  and (w=1)
GO

-- reads D1007 (2)
SELECT  CK_ID, CK_NAME, CK_GL, CK_TEL, CK_ADDR, CK_NOTE, OID,CONVERT(VARCHAR(20),NULL) AS KH FROM D1007 T  where (1>0)
GO

-- reads D8102A with D1801DW, D1003, D8102 and more as a union limited to the first rows
SELECT *,case c when 0 then '往来' when 1 then '现款' when 2 then '报价' when 3 then '标准' when 4 then '参考' END AS CL  FROM (select * from (SELECT top 3 D8102.C, D8102.BDATE, D8102.NOID, D8102A.wl_id, D1003.DW_NAME,D8102A.SJ ,D8102A.SL,D8102.KH_GYS_ID FROM D8102A INNER JOIN D1801DW on D8102A.ADW = D1801DW.ADW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID INNER JOIN D8102 on D8102A.NOID = D8102.NOID  Where (KH_GYS_ID='K1') and (D8102A.wl_id ='A1') order by bdate desc) k UNION ALL select * from (SELECT top 3 2 as C, D8100.BDATE, D8100.NOID, D8100A.wl_id, D1003.DW_NAME,D8100A.DJ,NULL AS D, D8100.KH_GYS_ID FROM D8100 INNER JOIN D8100A on D8100.NOID = D8100A.NOID INNER JOIN D1801DW on D8100A.ADW = D1801DW.ADW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID Where (KH_GYS_ID='K1') and (D8100A.wl_id ='A1') order by bdate desc) ZZ UNION ALL SELECT 3, NULL, NULL, NULL, NULL, PFJ, NULL, NULL FROM D1801DW WHERE (T = 1) and pfj>0 AND (WL_ID ='A1') UNION ALL SELECT 4, NULL, NULL, NULL, NULL, PFJ1, NULL, NULL FROM D1801DW WHERE (T = 1) and pfj1>0  AND (WL_ID ='A1') ) T
GO

-- reads D1101 by YW_ID
select * from d1101 where yw_id='01'
GO

-- adds a D1101 row
INSERT INTO D1101(YW_ID, YW_NAME,PYM,BM_ID, TEL, FAX, EMAIL, ADDR, TC, BDATE, EDATE, T, NOTE) ValueS('0009','X','X','01','X','X','X','X','1','2024-03-01','2024-03-01',1,'X')
GO

-- changes YW_NAME, PYM, TEL, BM_ID of D1101 by YW_ID
update d1101 set YW_NAME='X',PYM='X',TEL='X',BM_ID='01',FAX='X',EMAIL='X',ADDR='X',NOTE='X',tc='1',bdate='2024-03-01',edate='2024-03-01',t=1 where yw_id='01'
GO

-- reads D1003
select * From D1003
GO

-- removes D1003 rows by DW_ID
delete from D1003 Where dw_id='A1'
GO

-- reads D1003 by DW_ID
select * from d1003 where dw_id='01'
GO

-- adds a D1003 row
insert into D1003 (dw_id,dw_name,pym,dw_note)ValueS('01','X','X','X')
GO

-- changes DW_NAME, PYM, DW_NOTE of D1003 by DW_ID
update D1003 set dw_name='X',PYM='X',dw_note='X' where dw_id='01'
GO

-- reads D1011 (2)
select * From d1011
GO

-- removes D1011 rows by SEND_ID
delete from d1011 Where send_id='A1'
GO

-- reads SEND_ID of D1011 by SEND_ID
select send_id from D1011 where send_id='01'
GO

-- adds a D1011 row
insert into D1011 (send_id,send_name,PYM)ValueS('01','X','X')
GO

-- changes SEND_NAME, PYM of D1011 by SEND_ID
update D1011 set send_name='X',PYM='X' where send_id='X'
GO

-- reads D1012 (2)
SELECT * FROM D1012
GO

-- removes D1012 rows by FF_ID
delete from D1012 Where FF_id='A1'
GO

-- reads FF_ID of D1012 by FF_ID
select ff_id from D1012 where ff_id='01'
GO

-- adds a D1012 row
insert into D1012 (FF_id,pym,FF_name)ValueS('01','X','X')
GO

-- changes FF_NAME, PYM of D1012 by FF_ID
update D1012 set ff_name='X',PYM='X' where ff_id='01'
GO

-- reads D1001
select * From D1001
GO

-- removes D1001 rows by HB_ID
delete from D1001 Where hb_id='A1'
GO

-- reads HB_ID of D1001 by HB_ID
select hb_id from D1001 where hb_id='01'
GO

-- adds a D1001 row
insert into D1001 (hb_id,hb_name,pym,hb_note,hb_bw,hb_hl)ValueS('01','X','X','X',1,1)
GO

-- changes HB_ID, PYM, HB_NAME, HB_NOTE of D1001 by HB_ID
update D1001 set hb_id='01',PYM='X',hb_name='X',hb_note='X',hb_bw=1,hb_hl=1 where hb_id='X'
GO

-- reads D1004 with D1801 grouped
SELECT D1004.CLASS_ID, D1004.CLASS_NAME + ' (' + CONVERT(varchar(10),COUNT(D1801.WL_ID)) + ')' AS CLASS_NAME, D1004.OID FROM D1004 LEFT OUTER JOIN D1801 ON D1004.CLASS_ID = D1801.CLASS_ID GROUP BY D1004.CLASS_ID, D1004.CLASS_NAME, D1004.OID ORDER BY D1004.OID, D1004.CLASS_ID
GO

-- reads D1004 by CLASS_ID
SELECT CLASS_ID, CLASS_NAME, CLASS_NOTE, OID FROM D1004 WHERE (CLASS_id ='01')
GO

-- reads D1004 by CLASS_ID (2)
select * from D1004 where CLASS_id='01'
GO

-- adds a D1004 row by column position
insert into D1004 ValueS('03','X','X','Z','X')
GO

-- reads D1002
SELECT  * from  D1002 ORDER BY  OID,ADDR_ID
GO

-- removes D1002 rows by ADDR_ID
delete from d1002 Where ADDR_id='A1'
GO

-- reads D1002 by ADDR_ID
SELECT * FROM D1002 WHERE (D1002.addr_id ='01')
GO

-- adds a D1002 row
insert into D1002 (addr_ID, addr_NAME, addr_GL, addr_TEL, addr_ADDR, addr_NOTE,OID)ValueS('01','X','X','X','X','X','Z')
GO

-- changes ADDR_NAME, ADDR_GL, ADDR_TEL, ADDR_ADDR of D1002 by ADDR_ID
update D1002 set addr_NAME='X',addr_GL='X',addr_TEL='X',addr_ADDR='X',addr_NOTE='X' where addr_id='01'
GO

-- reads D1007 with D1802 grouped
SELECT D1007.CK_ID, D1007.CK_NAME + ' (' + CONVERT(varchar(10),COUNT(D1802.WL_ID)) + ')' AS CK_NAME, D1007.OID FROM D1007 LEFT OUTER JOIN D1802 ON D1007.CK_ID = D1802.CK_ID GROUP BY D1007.CK_ID, D1007.CK_NAME, D1007.OID ORDER BY D1007.OID, D1007.CK_ID
GO

-- removes D1007 rows by CK_ID
delete from d1007 Where ck_id='A1'
GO

-- reads D1007 by CK_ID
SELECT D1007.* FROM D1007  WHERE (D1007.ck_id ='01')
GO

-- adds a D1007 row
insert into D1007 ( CK_ID, CK_NAME,PYM, CK_GL, CK_TEL, CK_ADDR, CK_NOTE,OID) ValueS(01,1,1,1,1,1,1,1)
GO

-- changes CK_NAME, PYM, CK_GL, CK_TEL of D1007 by CK_ID
update d1007 set CK_NAME='总店',pym='ZD',CK_GL=NULL,CK_TEL='',CK_ADDR=NULL,CK_NOTE='' where ck_id='01'
GO

-- reads D1008
SELECT BM_ID, BM_NAME, BM_ZG, BM_NOTE, OID FROM D1008 ORDER BY OID,BM_ID
GO

-- removes D1008 rows by BM_ID
delete from d1008 Where BM_id='A1'
GO

-- reads D1008 by BM_ID
SELECT BM_ID, BM_NAME, BM_ZG, BM_NOTE, OID FROM D1008 WHERE (BM_id ='01')
GO

-- adds a D1008 row
insert into D1008 (bm_id,bm_name,pym,bm_zg,bm_note,oid) ValueS('01','X','X','X','X','Z')
GO

-- changes BM_NAME, PYM, BM_ZG, BM_NOTE of D1008 by BM_ID
update d1008 set bm_name='X',pym='X',bm_zg='X',bm_note='X' where BM_id='01'
GO

-- reads D1002 by ADDR_ID (2)
select * from d1002 where addr_id='01'
GO

-- reads D1007 by CK_ID (2)
select * from d1007 where ck_id='01'
GO

-- reads D1008 by BM_ID (2)
select * from d1008 where bm_id='01'
GO

-- reads SYS_USER with SYS_USER_CK by T
SELECT LEFT(U.USER_ID,2) AS G,U.USER_ID, U.USER_NAME, case WHEN(K.W >= 0) then convert(bit,1)  ELSE convert(bit,0) end as R,case WHEN K.W = 1 then convert(bit,1)  ELSE convert(bit,0) end as W FROM SYS_USER U LEFT OUTER JOIN SYS_USER_CK K on K.USER_ID = U.USER_ID and K.CK_ID = '01' WHERE (U.T = 1)
GO

-- removes SYS_USER_CK rows by CK_ID
delete from SYS_USER_CK where ck_id='01';
GO

-- adds a SYS_USER_CK row by column position
insert into SYS_USER_CK values('ADMIN','01',1);
GO

-- removes D1801 rows by WL_ID
delete from D1801 Where WL_ID='A1'
GO

-- reads D1801 with D1004, SYS_USER, D1801DW and more as a union grouped
SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,d1004.class_id, d1004.class_name,D1801.dwcount,d1003.dw_id,d1003.dw_name,d1801.cd, d1801.wl_ys,d1801.CHECK_KC,d1801.dj,d1801dw.sj,d1801dw.vipsj,d1801dw.pfj,d1801dw.pfj1,d1801dw.pfj2,d1801dw.pfj3,d1801dw.pfj4,d1801dw.cgj,d1801dw.tm,d1801.pym, sys_user.user_id,sys_user.user_name,d1801.bdate,d1801.edate,d1801.note,d1801.dw_zh,d1801.DW_J_NAME,TM.TMC FROM d1801 INNER JOIN d1004 ON d1801.class_id = d1004.class_id INNER JOIN sys_user ON d1801.user_id = sys_user.user_id INNER JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN (select TM,COUNT(TM) AS TMC FROM (SELECT TM from d1801dw union all SELECT TM from D1801DWTM) TMP GROUP BY TM) TM ON D1801DW.TM=TM.TM AND (D1801DW.T = 1)
GO

-- reads WL_ID, WL_NAME, PICT of D1801 by WL_YS
SELECT d1801.wl_id,d1801.wl_name,D1801.PICT FROM D1801 Where (D1801.WL_YS = 1)
GO

-- reads DW_ID, DW_NAME of D1003
select dw_id,dw_name from D1003
GO

-- reads WL_ID, PICT of D1801 by WL_ID
select WL_ID,pict from D1801 where wl_id='A1'
GO

-- reads D1801DW by WL_ID
select *,0 AS ADDFLAG from D1801dw where wl_id='A1' order by T DESC,dw_id
GO

-- reads WL_ID of D1801 by WL_ID
select wl_id from D1801 where wl_id='A1'
GO

-- adds a D1801 row
insert into D1801 (WL_ID,WL_NAME,WL_GG,WL_YS,CHECK_KC,CLASS_ID,DJ,MONEY,KC,USER_ID,BDATE,T,NOTE,cd,dwcount,PYM) ValueS('A9','矿泉水','550ml','1','1','01',0,0,0,'ADMIN',GETDATE(),1,'','本地','1','KQS');
GO

-- changes WL_NAME, WL_GG, WL_YS, CHECK_KC of D1801 by WL_ID
UPDATE D1801 set WL_NAME='X',WL_GG='X',WL_YS='1',CHECK_KC='1',CLASS_ID='01',NOTE='X',cd='X',USER_ID='ADMIN',dwcount='1',pym='X',EDATE=GETDATE() where WL_ID='A1';
GO

-- copies selected rows into D1801B
insert into d1801b (WL_ID, WL_NAME, WL_GG, WL_YS,CHECK_KC, CLASS_ID, KC, DJ, money, USER_ID, BDATE,EDATE, T, NOTE,CD) select WL_ID, WL_NAME, WL_GG, WL_YS,CHECK_KC, CLASS_ID, KC, DJ, money, USER_ID, getdate(),EDATE, T, NOTE,CD from d1801 where wl_id='A1';
GO

-- reads WL_ID of D1802 by WL_ID, KC
select wl_id from D1802 where wl_id='A1' and kc<0
GO

-- adds a D1801DW row
insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,cgj) values (1,'A9','01','690009',1,2,1.8,1.2);
GO

-- changes DW_ID, TM, SJ, PFJ of D1801DW by T, WL_ID
update d1801dw set dw_id='1',tm='690001',sj='1',PFJ='1',VIPSJ='1',cgj='1' where t=1 and wl_id='A1';
GO

-- runs procedure SYS_DW with t, adw, tm, dw_id, abase, cgj, pfj, vipsj, sj
exec SYS_DW @t='1',@adw='1',@tm='690001',@dw_id='01',@abase=1,@cgj=1,@pfj=1,@vipsj=1,@sj=1;
GO

-- adds a D1801DW row (2)
insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,PFJ,cgj) values (1,'10510000001','01','X',1,1,1,1,1);
GO

-- runs procedure SYS_DW with status, t, adw, tm, dw_id, abase, cgj, vipsj, pfj, sj
-- fails: 该计量单位已被业务单据使用,不能删除!
exec SYS_DW @status=0,@t=0,@adw='1',@tm='690001',@dw_id='01',@abase=1,@cgj=1,@vipsj=1,@pfj=1,@sj=1;
GO

-- refuses with an error when a check query finds rows
if EXISTS( select c from ( SELECT COUNT(*) AS c FROM D1801DW WHERE (T = 1) AND (WL_ID = 'A1')GROUP BY T) t where c>1) RAISERROR ('当您把一个已引用的主单位替换时会出现此错误!请把主单位还原回更改前的值', 16, 1,NULL ,NULL );
GO

-- copies selected rows into D1802
INSERT INTO D1802 (WL_ID, CHECK_KC, CK_ID) select top 1 '10510000001',1,ck_id from d1007;
GO

-- reads D1801B by WL_ID
select * from d1801b where wl_id='A1'
GO

-- adds a D1801DWTM row by column position
insert into D1801DWTM values(1,'690001');
GO

-- runs procedure SYS_DW
exec SYS_DW
GO

-- runs procedure SYS_DW with status, t, adw, tm, dw_id, abase, cgj, vipsj, pfj, sj (2)
exec SYS_DW @status=0,@t=0,@adw='2',@tm='690002',@dw_id='02',@abase=12,@cgj=1,@vipsj=30,@pfj=1,@sj=33;
GO

-- reads D1801 with D1801DW, D1003 by TM
SELECT '本地库' as C,D1801DW.TM, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME, D1801.CD,D1801DW.SJ, D1801DW.CGJ, D1801.BDATE, D1801.EDATE, D1801.WL_ID FROM D1801 INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID where D1801DW.tm='690001'
GO

-- changes WL_NAME, WL_GG, WL_YS, CHECK_KC of D1801 by WL_ID (2)
UPDATE D1801 set WL_NAME='X',WL_GG='X',WL_YS='1',CHECK_KC='1',CLASS_ID='01',NOTE='X',cd='X',DW_ZH='1',DW_J_NAME='1',USER_ID='ADMIN',pym='X',EDATE=GETDATE() where WL_ID='A1';
GO

-- adds a D1801 row (2)
insert into D1801 (WL_ID, WL_NAME, WL_GG, WL_YS,CHECK_KC, CLASS_ID, DJ,MONEY,KC,  USER_ID, BDATE, T, NOTE,cd,PYM,DW_ZH,DW_J_NAME)  ValueS('10510000001','X','X','1','1','01',0,0,0,'ADMIN',GETDATE(),1,'X','X','X','1','1');
GO

-- changes DW_ID, TM, PFJ, SJ of D1801DW by T, WL_ID
update d1801dw set dw_id='01',tm='690001',pfj='2.6',sj='3',vipsj='2.8',cgj='2' where t=1 and wl_id='A1';
GO

-- adds a D1801DW row (3)
insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,pfj,cgj) values (1,'10510000001','1','690001',1,1,1,1,1);
GO

-- reads ADW of D1801DW by WL_ID
select adw from D1801dw where wl_id='A1'
GO

-- adds a D1801DW row (4)
insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,pfj,pfj1,pfj2,pfj3,pfj4,cgj) values (1,'10510000001','1','690001',1,1,1,1,1,1,1,1,1);
GO

-- reads TM of D1801DW by TM
SELECT TM FROM D1801DW WHERE TM='690001'
GO

-- adds a D1801 row (3)
insert into D1801 (WL_ID, WL_NAME, WL_GG, WL_YS,CHECK_KC, CLASS_ID, DJ,MONEY,KC,USER_ID,BDATE, T, NOTE,cd,PYM,DW_ZH,DW_J_NAME)  ValueS('10510000002','X','X',1,1,'01',0,0,0,'ADMIN',GETDATE(),1,'X','X','X','1','1');
GO

-- adds a D1801DW row (5)
insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,pfj,cgj) values (1,'10510000001','1','690001',1,1,1,1,0);
GO

-- reads D1801 with D1004, D1801DW, D1003
SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1004.CLASS_ID,D1004.CLASS_NAME, D1003.DW_ID, D1003.DW_NAME, D1801.CD, D1801DW.SJ,D1801DW.VIPSJ, D1801DW.TM, D1801.WL_YS,'  ' as ck_id,'  ' as ck_name FROM D1801 INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID AND (D1801.WL_YS = 1) INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID
GO

-- reads D1801 with D1004, D1801DW, D1003 and more as a union grouped
select A1.*,'  ' as ck_id,'  ' as ck_name FROM (SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1004.CLASS_ID, D1004.CLASS_NAME, D1003.DW_ID, D1003.DW_NAME, D1801.CD, D1801DW.SJ, D1801DW.VIPSJ, D1801DW.TM, D1801.WL_YS FROM D1801 INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID union all SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1004.CLASS_ID, D1004.CLASS_NAME, D1003.DW_ID, D1003.DW_NAME, D1801.CD, D1801DW.SJ, D1801DW.VIPSJ, D1801DWTM.TM, D1801.WL_YS FROM D1801 INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801DWTM ON D1801DW.ADW = D1801DWTM.ADW ) A1 INNER JOIN (SELECT TM FROM (SELECT TM FROM D1801DW UNION ALL SELECT TM FROM D1801DWTM) TMP GROUP BY TM HAVING (COUNT(TM) > 1)) A2 ON A1.TM=A2.TM
GO

-- reads D1801 with D1004, D1801DW, D1003 and more as a union grouped (2)
select * from ( SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1004.CLASS_ID, D1004.CLASS_NAME, D1003.DW_ID, D1003.DW_NAME, D1801.CD, D1801DWSJ.SJ, D1801DWSJ.VIPSJ, D1801DW.TM, D1801.WL_YS, D1007.CK_ID, D1007.CK_NAME FROM D1801 INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID AND D1801.WL_YS = 1 INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801DWSJ ON D1801DW.ADW = D1801DWSJ.ADW INNER JOIN D1007 ON D1801DWSJ.CK_ID = D1007.CK_ID union all SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1004.CLASS_ID, D1004.CLASS_NAME, D1003.DW_ID, D1003.DW_NAME, D1801.CD, D1801DW.SJ, D1801DW.VIPSJ, D1801DW.TM, D1801.WL_YS,'' as ck_id,'' as ck_name FROM D1801 INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID  INNER JOIN  (select adw from D1801DWSJ group by adw) a  ON D1801DW.ADW = a.ADW WHERE (D1801.WL_YS = 1) ) tmp where 1=1
GO

-- reads D1801 with D1004, V_CKSJ, D1003 and more
SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1004.CLASS_ID,D1004.CLASS_NAME, D1003.DW_ID, D1003.DW_NAME, D1801.CD, SJ.SJ, SJ.VIPSJ,SJ.TM, D1801.WL_YS, D1007.CK_ID, D1007.CK_NAME FROM D1801 INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN V_CKSJ SJ ON D1801.WL_ID = SJ.WL_ID AND D1801.WL_YS = 1 INNER JOIN D1003 ON SJ.DW_ID = D1003.DW_ID INNER JOIN D1007 ON SJ.CK_ID = D1007.CK_ID
GO

-- reads D1102 with D1011, D1002
SELECT d1102.kh_gys_id,d1102.kg_name,d1102.full_name,d1102.grade, d1002.addr_id,d1002.addr_name,d1011.send_id,d1011.send_name, d1102.km_ida,d1102.km_idb,d1102.bdate,d1102.edate,d1102.fzr, d1102.tel,d1102.tel1,d1102.fax,d1102.addr,d1102.email,d1102.web, d1102.note FROM d1102 INNER JOIN d1011 ON d1102.send_id = d1011.send_id INNER JOIN d1002 ON d1102.addr_id = d1002.addr_id
GO

-- removes D1102 rows by KH_GYS_ID
delete from d1102 Where kh_gys_id='A1'
GO

-- removes D1102 rows by KH_GYS_ID, then removes D601 rows by KM_ID
delete from d1102 Where kh_gys_id='A1';delete from d601 where km_id='X';delete from d601 where km_id='X'
GO

-- reads D1102 by KH_GYS_ID
select * from D1102 where KH_gys_id='K1'
GO

-- changes KH_GYS_ID, FULL_NAME, KG_NAME, PYM of D1102 by KH_GYS_ID
Update d1102  set KH_GYS_ID='K2',FULL_NAME='客户二有限公司',KG_NAME='客户二',PYM='KHE',FZR='',TEL='',TEL1='',FAX='',ADDR='',EMAIL='',NOTE='',SEND_ID='01',ADDR_ID='01',WEB='',GRADE='1' where KH_GYS_ID='K1';
GO

-- changes KM_NAME, PYM of D601 by KM_ID
UPDATE D601 SET KM_NAME='X',PYM='X' WHERE (KM_ID='X') OR (KM_ID='X');
GO

-- adds a D1102 row
INSERT INTO D1102(KH_GYS_ID, KG_NAME,PYM,FULL_NAME, GRADE, ADDR_ID, SEND_ID, KM_IDA,KM_IDB, BDATE,EDATE, FZR, TEL, TEL1, FAX, ADDR, EMAIL, NOTE, WEB)VALUES('K9','X','X','X','01','01','01','X','X',GETDATE(),GETDATE(),'X','X','X','X','X','X','X','X')
GO

-- reads D1010 (2)
SELECT JY_ID, JY_NAME, PYM, CLASSID, YH_NUM, YH_NAME, KM_ID  ,CASE CLASSID WHEN 0 THEN '现金' WHEN 1 THEN '银行存款' WHEN 2 THEN '系统使用' END AS CLSNAME FROM D1010
GO

-- reads JY_ID of D1010 by JY_ID
select jy_id from D1010 where jy_id='01'
GO

-- reads KM_ID of D601 by KM_ID
select km_id from d601 where (km_id='01') and (km_id like 'X%')
GO

-- changes JY_NAME, PYM, CLASSID, YH_NUM of D1010 by JY_ID
update D1010 set jy_name='现金',PYM='XJ',CLASSID='0',YH_NUM='',YH_NAME='',km_id='1001' where jy_id='01'
GO

-- adds a D1010 row
insert into D1010 (jy_id,jy_name,PYM,CLASSID, YH_NUM, YH_NAME, KM_ID)ValueS('9','X','X','01','01','X','01')
GO

-- removes D8101 rows by NOID
delete from D8101 Where NOID='A1'
GO

-- reads D8101 with D1011, SYS_USER, D1102 and more
SELECT d8101.noid,d1102.kh_gys_id,d1102.kg_name,d1012.ff_id, d1012.ff_name,d1011.send_id, d1011.send_name,d8101.bdate,d8101.jdate,d8101.edate, sys_user.user_id,sys_user.user_name,d8101.note,d1101.yw_id, d1101.yw_name,CASE WHEN D8101. T = 0 THEN '有效' WHEN D8101. T = 1 THEN '中止' END AS T_name,d8101.t FROM d8101 INNER JOIN d1011 ON d8101.send_id = d1011.send_id INNER JOIN sys_user ON d8101.user_id = sys_user.user_id INNER JOIN d1102 ON d8101.kh_gys_id = d1102.kh_gys_id INNER JOIN d1012 ON d8101.ff_id = d1012.ff_id INNER JOIN d1101 ON d8101.yw_id = d1101.yw_id
GO

-- reads D8101A with D1801, D1801DW, D1003 and more grouped
SELECT d8101a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg, d1003.dw_id,d1003.dw_name,d8101a.sl,d8101a.dj, d8101a.money,d8101a.note,d8101a.adw, S.SL_SEND,D1801DW.TM FROM d8101a INNER JOIN d1801 ON d8101a.wl_id = d1801.wl_id INNER JOIN d1801dw ON d8101a.adw = d1801dw.adw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id LEFT OUTER JOIN   (SELECT d8101AID AS ID, SUM(SL) AS SL_SEND  FROM d8102A GROUP BY d8101AID) S ON d8101A.ID = S.ID WHERE (d8101A.NOID ='A1')
GO

-- changes T of D8101 by NOID
update d8101 set t=0 where noid='O1'
GO

-- changes T of D8101 by NOID (2)
update d8101 set t=0 where noid='O1';
GO

-- reads SL of D8101A with D8102A grouped
SELECT SL FROM (SELECT D8101A.SL, ISNULL(S.SL_SEND, 0) AS SL_SEND FROM D8101A LEFT OUTER JOIN (SELECT D8101AID AS ID, SUM(SL) AS SL_SEND, SUM(MONEY) AS MONEY_SEND FROM D8102A  GROUP BY D8101AID) S ON S.ID = D8101A.ID WHERE (D8101A.NOID = 'S1')) T WHERE SL>SL_SEND
GO

-- reads NOID of D8101 by NOID
SELECT NOID FROM D8101 WHERE NOID='O1'
GO

-- adds a D8101 row
insert into D8101 (NOID,KH_GYS_ID, YW_ID, FF_ID, SEND_ID, BDATE,JDATE, EDATE, NOTE, USER_ID, T) VALUES('O1','K1','01','01','01','2024-03-01','2024-03-05',NULL,'','ADMIN',0);
GO

-- changes EDATE, KH_GYS_ID, SEND_ID, BDATE of D8101 by NOID, then removes D8101A rows by NOID
UPDATE D8101 SET EDATE=GETDATE(),KH_GYS_ID=1,SEND_ID=01,BDATE='2024-03-01',JDATE='2024-03-01',YW_ID=01,FF_ID=01,NOTE=1,USER_ID=1 WHERE NOID='1';delete from  D8101A WHERE NOID='1';
GO

-- adds a D8101A row
insert into D8101A (NOID, WL_ID,ADW, SL, DJ, MONEY, ZK, NOTE) VALUES ('O1','A1',1,'10','2.5','25',0,'');
GO

-- removes D8100 rows by NOID
delete from D8100 Where NOID='A1'
GO

-- reads D8100 with D1011, SYS_USER, D1102 and more
SELECT D8100.noid,d1102.kh_gys_id,d1102.kg_name,d1012.ff_id, d1012.ff_name,d1011.send_id, d1011.send_name,D8100.bdate,D8100.edate, sys_user.user_id,sys_user.user_name,D8100.note,d1101.yw_id, d1101.yw_name, D1102.FZR, D1102.TEL, D1102.TEL1, D1102.FAX,D1102.ADDR  FROM D8100 INNER JOIN d1011 ON D8100.send_id = d1011.send_id INNER JOIN sys_user ON D8100.user_id = sys_user.user_id INNER JOIN d1102 ON D8100.kh_gys_id = d1102.kh_gys_id INNER JOIN d1012 ON D8100.ff_id = d1012.ff_id INNER JOIN d1101 ON D8100.yw_id = d1101.yw_id WHERE (D8100.NOID ='A1') SELECT D8100a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg, d1003.dw_id,d1003.dw_name,D8100a.sl,D8100a.dj AS SJ, D8100a.money as smoney,D8100a.note,D8100a.adw, D1801DW.TM FROM D8100a INNER JOIN d1801 ON D8100a.wl_id = d1801.wl_id INNER JOIN d1801dw ON D8100a.adw = d1801dw.adw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id  WHERE (D8100A.NOID ='A1')
GO

-- reads NOID of D8100 by NOID
SELECT NOID FROM D8100 WHERE NOID='Q1'
GO

-- adds a D8100 row
insert into D8100 (NOID,KH_GYS_ID, YW_ID, FF_ID, SEND_ID, BDATE, NOTE,USER_ID) VALUES('Q1','K1','01','01','01','2024-03-01','','ADMIN');
GO

-- changes EDATE, KH_GYS_ID, SEND_ID, BDATE of D8100 by NOID, then removes D8100A rows by NOID
UPDATE D8100 SET EDATE=GETDATE(),KH_GYS_ID=1,SEND_ID=01,BDATE='2024-03-01',YW_ID=01,FF_ID=01,NOTE=1,USER_ID=1 WHERE NOID='1';delete from  D8100A WHERE NOID='1';
GO

-- adds a D8100A row
insert into D8100A (NOID, WL_ID, ADW, SL, DJ, MONEY, ZK, NOTE) VALUES ('Q1','A1','1','       10.00','        2.50','       25.00',0,'');
GO

-- removes D8102 rows by NOID
delete from d8102 Where NOID='A1'
GO

-- reads D8102 with D1102, SYS_USER, D1007 and more by NOID
SELECT d8102.noid,d1102.kh_gys_id,d1102.kg_name,d1007.ck_id, d1007.ck_name,d8102.bdate,d8102.edate,d1011.send_id, d1011.send_name,sys_user.user_id,sys_user.user_name, d1101.yw_id,d1101.yw_name,d8102.note,d8102.t,sk,sdate, D1102.FZR,D1102.TEL, D1102.ADDR FROM d8102 INNER JOIN d1102 ON d8102.kh_gys_id = d1102.kh_gys_id INNER JOIN sys_user ON d8102.user_id = sys_user.user_id INNER JOIN d1007 ON d8102.ck_id = d1007.ck_id INNER JOIN sys_USER_CK ON d8102.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id='ADMIN') INNER JOIN  d1011 ON d8102.send_id = d1011.send_id INNER JOIN d1101 ON d8102.yw_id = d1101.yw_id WHERE (d8102.noid ='S1')
GO

-- reads D1801 with D8102A, D1003, D1801DW and more by NOID
SELECT d8102a.d8101aid,D8101A.noid,d1801.wl_id,d1801.wl_name, d1801.wl_gg,d1003.dw_id,d1003.dw_name,d8102a.sl,d8102a.DJ, d8102a.MONEY, d8102a.sj,d8102a.smoney,d8102a.sl_return,d8102a.note, d8102a.adw, D1801DW.TM FROM d1801 INNER JOIN d8102a ON d1801.wl_id = d8102a.wl_id INNER JOIN d1003 INNER JOIN d1801dw ON d1801dw.dw_id = d1003.dw_id ON d8102a.adw = d1801dw.adw LEFT OUTER JOIN  D8101A ON D8102A.D8101AID = D8101A.ID WHERE (d8102a.noid ='0')
GO

-- adds a D8102 row
INSERT INTO D8102(C,T,NOID,KH_GYS_ID,CK_ID, BDATE, SEND_ID,YW_ID, USER_ID, NOTE,TOLMONEY) VALUES (0,'1','S2','K1','01','2024-03-01','01','01','ADMIN','X','1');
GO

-- changes EDATE, KH_GYS_ID, CK_ID, BDATE of D8102 by NOID
UPDATE D8102 SET EDATE=GETDATE(), KH_GYS_ID='K1',CK_ID='01',BDATE='2024-03-01',SEND_ID='01',YW_ID='01',USER_ID='ADMIN',NOTE='X',TOLMONEY='1' WHERE noid='S1';
GO

-- removes D8102A rows by NOID
delete from  d8102A WHERE NOID='S1';
GO

-- adds a D8102A row
INSERT INTO D8102A(D8101AID,NOID,WL_ID,ADW,CK_ID,SL,SJ,SMONEY, DJ, MONEY, NOTE)  VALUES (1,'S1','A1',1,'01','1','1','1','1','1','X');
GO

-- reads D1801DW with D1003, D8101A, D1801 and more grouped limited to the first rows
SELECT top 50 D8101A.NOID,D8101.bdate, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID, D1003.DW_NAME, D8101A.SL, D8101A.DJ, D1801.DJ*D1801DW.ABASE AS D1801DJ, D8101A.MONEY, D8101A.ADW, convert(decimal(18,3),D1802.KC/D1801DW.ABASE) AS KC, ISNULL(TMP.SEND_SL,0) AS SEND_SL,ISNULL(TMP.RE_SL,0) AS RE_SL,D8101A.ID FROM D1801DW INNER JOIN  D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D8101A INNER JOIN  D1801 ON D8101A.WL_ID = D1801.WL_ID INNER JOIN D8101 ON D8101A.NOID = D8101.NOID AND D8101.T=0 ON D1801DW.ADW = D8101A.ADW AND D8101.KH_GYS_ID = 'K1' LEFT OUTER JOIN D1802 ON D8101A.WL_ID = D1802.WL_ID AND D1802.CK_ID = '01' LEFT OUTER JOIN (SELECT D8102A.D8101AID, SUM(D8102A.SL) AS SEND_SL, SUM(ISNULL(T.SL, 0)) AS RE_SL FROM D8102A INNER JOIN D8102 D ON D.NOID = D8102A.NOID AND D.T = 1 LEFT OUTER JOIN (SELECT D8102AID,ISNULL(D8103A.SL, 0) AS SL FROM  D8103A INNER JOIN D8103 M ON M.NOID = D8103A.NOID AND M.T = 1 )T ON D8102A.ID = T.D8102AID GROUP BY D8102A.D8101AID ) TMP ON D8101A.ID = TMP.D8101AID where (1>0)
GO

-- reads D1801DW with D1003, D8101A, D1801 and more grouped limited to the first rows (2)
SELECT * FROM (SELECT top 50 D8101A.NOID,D8101.bdate, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID, D1003.DW_NAME, D8101A.SL, D8101A.DJ, D1801.DJ*D1801DW.ABASE AS D1801DJ, D8101A.MONEY, D8101A.ADW, convert(decimal(18,3),D1802.KC/D1801DW.ABASE) AS KC, ISNULL(TMP.SEND_SL,0) AS SEND_SL,ISNULL(TMP.RE_SL,0) AS RE_SL,D8101A.ID FROM D1801DW INNER JOIN  D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D8101A INNER JOIN  D1801 ON D8101A.WL_ID = D1801.WL_ID INNER JOIN D8101 ON D8101A.NOID = D8101.NOID AND D8101.T=0 ON D1801DW.ADW = D8101A.ADW AND D8101.KH_GYS_ID = 'K1' LEFT OUTER JOIN D1802 ON D8101A.WL_ID = D1802.WL_ID AND D1802.CK_ID = '01' LEFT OUTER JOIN (SELECT D8102A.D8101AID, SUM(D8102A.SL) AS SEND_SL, SUM(ISNULL(T.SL, 0)) AS RE_SL FROM D8102A INNER JOIN D8102 D ON D.NOID = D8102A.NOID AND D.T = 1 LEFT OUTER JOIN (SELECT D8102AID,ISNULL(D8103A.SL, 0) AS SL FROM  D8103A INNER JOIN D8103 M ON M.NOID = D8103A.NOID AND M.T = 1 )T ON D8102A.ID = T.D8102AID GROUP BY D8102A.D8101AID ) TMP ON D8101A.ID = TMP.D8101AID where (1>0))TMP WHERE SL>SEND_SL
GO

-- reads D8103 with D1007, D1102, SYS_USER and more by NOID
SELECT d8103.noid,d1102.kh_gys_id,d1102.kg_name,d1007.ck_id, d1007.ck_name,d8103.bdate,d8103.edate,sys_user.user_id, D1010.JY_ID, D1010.JY_NAME,D1101.YW_ID, D1101.YW_NAME, sys_user.user_name,d8103.note,d8103.t,sk,sdate FROM d8103 INNER JOIN d1007 ON d8103.ck_id = d1007.ck_id INNER JOIN d1102 ON d8103.kh_gys_id = d1102.kh_gys_id INNER JOIN sys_user ON d8103.user_id = sys_user.user_id INNER JOIN D1010 ON d8103.jy_id = D1010.jy_id INNER JOIN D1101 ON d8103.yw_id = D1101.yw_id WHERE (d8103.noid ='R1')
GO

-- reads D8103A with D8102A, D1801, D8102 and more by NOID
SELECT D8103A.D8102AID, D8102A.NOID, D1801.WL_ID, D1801.WL_NAME,D1801.WL_GG, D8103A.SL,D8103A.DJ, D8103A.MONEY,D8103A.SJ, D8103A.SMONEY, D8103A.NOTE, D1003.DW_ID, D1003.DW_NAME, D8102A.ADW,case D8102.C WHEN 0 then '销售出货' else '现款销售' end as T FROM D8103A INNER JOIN D8102A on D8103A.D8102AID = D8102A.ID INNER JOIN D1801 on D8103A.WL_ID = D1801.WL_ID INNER JOIN D8102 on D8102A.NOID = D8102.NOID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = D1003.DW_ID on D8102A.ADW = D1801DW.ADW  WHERE (d8103a.NOID ='0')
GO

-- changes SL_RETURN, SL_RETURN_MONEY of D8102A from other rows by T, ID, NOID, then removes D8103 rows by NOID
update d8102a set sl_return = sl_return - t.sl, sl_return_money = sl_return_money - t.smoney FROM d8103a t INNER JOIN D8103 A ON A.NOID=T.NOID  where  A.T=1 AND d8102a.id = t.d8102aid and t.noid ='S1';delete from d8103 Where NOID='A1';
GO

-- adds a D8103 row
INSERT INTO D8103(T,NOID,KH_GYS_ID,CK_ID,YW_ID,JY_ID, BDATE, USER_ID, NOTE) VALUES ('1','R2','K1','01','01','01','2024-03-01','ADMIN','X');
GO

-- changes EDATE, KH_GYS_ID, CK_ID, JY_ID of D8103 by NOID
UPDATE D8103 set EDATE=getdate(), KH_GYS_ID='K1',CK_ID='01',JY_ID='01',YW_ID='01',BDATE='2024-03-01',USER_ID='ADMIN',NOTE='X' WHERE noid='R1';
GO

-- removes D8103A rows by NOID
delete from  d8103A WHERE NOID='R1';
GO

-- adds a D8103A row
INSERT INTO D8103A(D8102AID,NOID,WL_ID,ADW,CK_ID,SL,SJ, SMONEY, DJ, MONEY, NOTE)  VALUES ('1','S1','A1',1,'01','1','1','1','1','1','X');
GO

-- reads D1003 with D8102A, D8102, D1801 and more by KH_GYS_ID, WL_ID, WL_NAME
SELECT D8102A.ID, D8102A.NOID, D8102.BDATE, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D8102A.SL, D1801.DJ * D1801DW.ABASE AS DJ, D1003.DW_ID, D1003.DW_NAME, D8102A.ADW, D8102A.SJ, D8102A.SMONEY,convert(decimal(18,3), D1802.KC/D1801DW.ABASE) AS KC,D8102A.SL_RETURN,case D8102.C WHEN 0 then '销售出货' else '现款销售' end as T FROM D1003 INNER JOIN  D8102A INNER JOIN  D8102 ON D8102A.NOID = D8102.NOID and (D8102.T=1) AND (D8102.BDATE>='2024/3/1') AND (D8102.BDATE<'2024-04-01') INNER JOIN D1801 ON D8102A.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON D8102A.ADW = D1801DW.ADW ON D1003.DW_ID = D1801DW.DW_ID LEFT OUTER JOIN D1802 ON D8102A.WL_ID = D1802.WL_ID AND D1802.ck_id = '01' where (d8102.KH_gys_ID='K1') and ((d1801.WL_ID like '%A%') or (d1801.WL_name like '%A%') or (d1801.pym like '%A%') or (d8102a.noid like '%A%'))
GO

-- reads D8102 with D1102, SYS_USER, D1007 and more by NOID (2)
SELECT d8102.noid,d1102.kh_gys_id,d1102.kg_name,d1007.ck_id, d1007.ck_name,d8102.bdate,d8102.edate,d1011.send_id, d1011.send_name,sys_user.user_id,sys_user.user_name, D1010.JY_ID, D1010.JY_NAME, D1101.YW_ID, D1101.YW_NAME,d8102.note,d8102.t,sk,sdate, D1102.FZR,D1102.TEL, D1102.ADDR FROM d8102 INNER JOIN d1102 ON d8102.kh_gys_id = d1102.kh_gys_id INNER JOIN sys_user ON d8102.user_id = sys_user.user_id INNER JOIN d1007 ON d8102.ck_id = d1007.ck_id INNER JOIN d1011 ON d8102.send_id = d1011.send_id INNER JOIN D1010 ON d8102.jy_id = D1010.jy_id INNER JOIN D1101 ON d8102.yw_id = D1101.yw_id WHERE (d8102.noid ='S1')
GO

-- reads D1801 with D8102A, D1801DW, D1003 by NOID
SELECT D8102A.NOID,D8102A.id, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,D1003.DW_NAME, D8102A.SL,D8102A.DJ, D8102A.MONEY,D8102A.SJ, D8102A.SMONEY, D8102A.SL_RETURN, D8102A.DW_J, D8102A.DW_L,D8102A.DW_ZH,D8102A.NOTE, D1003.DW_ID, D8102A.D8101AID,D8102A.ADW, D1801DW.TM FROM D1801 INNER JOIN D8102A on D1801.WL_ID = D8102A.WL_ID INNER JOIN D1801DW on D8102A.ADW = D1801DW.ADW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID  WHERE (d8102a.NOID ='0')
GO

-- adds a D8102 row (2)
INSERT INTO D8102(C,T,NOID,KH_GYS_ID,CK_ID,YW_ID,JY_ID, BDATE, SEND_ID, USER_ID, NOTE) VALUES (1,'1','S3','K1','01','01','01','2024-03-01','01','ADMIN','X');
GO

-- changes EDATE, KH_GYS_ID, CK_ID, BDATE of D8102 by NOID (2)
UPDATE D8102 SET edate=getdate(), KH_GYS_ID='K1',CK_ID='01',BDATE='2024-03-01',SEND_ID='01',JY_ID='01',YW_ID='01',USER_ID='ADMIN',NOTE='X' WHERE noid='S1';
GO

-- adds a D8102A row (2)
INSERT INTO D8102A(NOID,WL_ID,ADW,CK_ID,SL,SJ,SMONEY, DJ, MONEY, NOTE)  VALUES ('S1','A1',1,'01','1','1','1','1','1','X');
GO

-- changes DJ, MONEY of D8102A from other rows by WL_ID, ADW, NOID
UPDATE D8102A SET DJ=M.DJ*D.ABASE,MONEY=D8102A.SL*M.DJ*D.ABASE FROM D1801 M,d1801dw D WHERE (D8102A.WL_ID=M.WL_ID) AND D8102A.ADW=D.ADW AND (NOID='S1');
GO

-- reads SYS_GROUP by GROUP_ID
SELECT group_name, group_sql, group_class, group_show, SHOW_WIDTH,A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P FROM sys_GROUP WHERE (group_id = 1) ORDER BY orderby
GO

-- reads D712 grouped
select convert(char(10),BDATE,20) as 开单日期, sum(S1) as 金额 from d712 group by convert(char(10),BDATE,20)
GO

-- collects rows into #TCK, then reads D8102 with D8102A, D1801, D1801DW and more by T, BDATE, then drops #TCK
SELECT CK_ID INTO #TCK  FROM D1007;SELECT d8102.C,d8102.bdate,d8102.noid,d1008.bm_name,d1102.KG_NAME, D1101.YW_NAME, D1007.CK_NAME, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,d1003.dw_name, D1801.CLASS_ID AS CID_S, CB.OID AS CID_B,CS.CLASS_NAME AS CBIG, CB.CLASS_NAME AS CSMA, d8102a.sl * B.abase AS sl, d8102a.smoney as Omoney,0.00 AS ZMONEY,d8102a.smoney as money,0.00 AS COST FROM d8102 INNER JOIN d8102a ON d8102a.noid = d8102.noid INNER JOIN d1801 ON d1801.wl_id = d8102a.wl_id INNER JOIN d1801dw ON d1801dw.wl_id = d1801.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN d1101 ON d8102.yw_id = d1101.yw_id INNER JOIN d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN  d1102 ON d8102.KH_GYS_ID = d1102.KH_GYS_ID INNER JOIN  D1007 ON d8102.CK_ID = D1007.CK_ID INNER JOIN D1004 CB ON D1801.CLASS_ID = CB.CLASS_ID INNER JOIN  D1004 CS ON CB.OID = CS.CLASS_ID INNER JOIN  #TCK ON #TCK.ck_id = d1007.ck_id INNER JOIN D1801DW B ON B.ADW = D8102A.ADW  where (d1801dw.t = 1) AND (d8102.T = 1) and (d8102.bdate>='2024-03-01') and (d8102.bdate<'2024-04-01');DROP TABLE #TCK
GO

-- collects rows into #TCK, then reads D8103 with D8103A, D1801, D1801DW and more by T, BDATE, then drops #TCK
SELECT CK_ID INTO #TCK  FROM D1007;SELECT 2 AS C,d8103.bdate,d8103.noid,d1008.bm_name,d1102.KG_NAME, D1101.YW_NAME, D1007.CK_NAME,D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,d1003.dw_name,D1801.CLASS_ID AS CID_S, CB.OID AS CID_B,CS.CLASS_NAME AS CBIG, CB.CLASS_NAME AS CSMA,0-( d8103a.sl * B.abase) AS sl, 0-d8103a.smoney as Omoney, 0.00 as Zmoney, 0-d8103a.smoney as money,0.00 AS COST FROM d8103 INNER JOIN d8103a ON d8103a.noid = d8103.noid INNER JOIN d1801 ON d1801.wl_id = d8103a.wl_id INNER JOIN d1801dw ON d1801dw.wl_id = d1801.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN d1101 ON d8103.yw_id = d1101.yw_id INNER JOIN d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN  d1102 ON d8103.KH_GYS_ID = d1102.KH_GYS_ID  INNER JOIN  D1007 ON d8103.CK_ID = D1007.CK_ID INNER JOIN D1004 CB ON D1801.CLASS_ID = CB.CLASS_ID INNER JOIN  D1004 CS ON CB.OID = CS.CLASS_ID INNER JOIN  #TCK ON #TCK.ck_id = d1007.ck_id INNER JOIN D1801DW B ON B.ADW = D8103A.ADW  where (d1801dw.t = 1) AND (d8103.T=1) and (d8103.bdate>='2024-03-01') and (d8103.bdate<'2024-03-01');DROP TABLE #TCK
GO

-- collects rows into #TCK, then reads D713 with D1801, D713A, D1007 and more by T, BDATE, then drops #TCK
SELECT CK_ID INTO #TCK  FROM D1007;SELECT 1 AS C, M.BDATE, D.NOID, '       ' AS BM_NAME,'      ' AS KG_NAME,'       ' AS YW_NAME, D1007.CK_NAME, D1801.WL_ID, D1801.WL_NAME,D1801.WL_GG, D1003.DW_NAME, D1801.CLASS_ID AS CID_S, CB.OID AS CID_B,CS.CLASS_NAME AS CBIG, CB.CLASS_NAME AS CSMA, D.SL,D.SL * D.ODJ AS OMONEY, D.SL * D.ODJ - D.SMONEY AS ZMONEY, D.SMONEY AS MONEY,0.00 AS COST FROM D713 M INNER JOIN D1801 INNER JOIN D713A D ON D1801.WL_ID = D.WL_ID ON M.NOID = D.NOID INNER JOIN D1007 ON M.CK_ID = D1007.CK_ID INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1004 CB ON D1801.CLASS_ID = CB.CLASS_ID INNER JOIN  #TCK ON #TCK.ck_id = d1007.ck_id INNER JOIN D1004 CS ON CB.OID = CS.CLASS_ID  where (d1801dw.t = 1) and (M.bdate>='2024-03-01') and (M.bdate<'2024-03-01');DROP TABLE #TCK
GO

-- collects rows into #TCK
SELECT CK_ID INTO #TCK  FROM sys_USER_CK WHERE (user_id='ADMIN');
GO

-- collects rows into #TCK, then reads D8202 with D8202A, D1801, D1801DW and more by T, BDATE, then drops #TCK
SELECT CK_ID INTO #TCK  FROM D1007;SELECT d8202.C AS T,d8202.bdate,d8202.noid,d1008.bm_name,D1103.KG_NAME, D1101.YW_NAME, D1007.CK_NAME, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,d1003.dw_name, d8202a.sl * B.abase AS sl,0.00 AS COST FROM d8202 INNER JOIN d8202a ON d8202a.noid = d8202.noid INNER JOIN d1801 ON d1801.wl_id = d8202a.wl_id INNER JOIN d1801dw ON d1801dw.wl_id = d1801.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN d1101 ON d8202.yw_id = d1101.yw_id INNER JOIN d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN  D1103 ON D8202.KH_GYS_ID = D1103.KH_GYS_ID  INNER JOIN  D1007 ON D8202.CK_ID = D1007.CK_ID INNER JOIN #TCK ON #TCK.ck_id = d1007.ck_id INNER JOIN D1801DW B ON B.ADW = D8202A.ADW  where (d1801dw.t = 1)  and (D8202.T = 1) and (d8202.bdate>='2024-03-01') and (d8202.bdate<'2024-03-01');DROP TABLE #TCK
GO

-- collects rows into #TCK, then runs procedure SYS_M with param, sqltext
SELECT CK_ID INTO #TCK  FROM D1007;exec SYS_M @PARAM=1,@sqltext=' SELECT * FROM ( SELECT d8102.c+10 as t,d8102.bdate,d8102.noid,convert(varchar(20),null) as GYS_NOID,d1008.bm_name,d1801.wl_id, d1801.wl_name+isnull(d1801.wl_gg,'''') AS WL_NAME ,d8102a.sl,d8102a.sj, convert(decimal(18,3),d8102a.smoney / (d8102a.sl * d1801dw.abase)) AS dj_base,d1003.dw_name, d8102a.sl * d1801dw.abase AS sl_base,d1003_1.dw_name AS dw_base, d8102a.smoney,0 AS money_send,0.00 as zk,D1102.KH_GYS_ID AS oid,D1102.KG_NAME AS oname FROM d1801dw INNER JOIN d1801 INNER JOIN d8102a ON d1801.wl_id = d8102a.wl_id ON d1801dw.adw = d8102a.adw INNER JOIN d8102 ON d8102a.noid = d8102.noid INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN d1801dw d1801dw_1 ON d1801.wl_id = d1801dw_1.wl_id INNER JOIN d1003 d1003_1 ON d1801dw_1.dw_id = d1003_1.dw_id INNER JOIN d1101 ON d8102.yw_id = d1101.yw_id INNER JOIN d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN d1102 ON d8102.kh_gys_id = d1102.kh_gys_id INNER JOIN d1007 ON d8102.ck_id = d1007.ck_id INNER JOIN #TCK ON #TCK.ck_id = d1007.ck_id where (d1801dw_1.t = 1) and (D8102.T = 1)  and (d8102.bdate>=''2024-03-01'') and (d8102.bdate<''2024-04-01'')) TMP order by oid,bdate,noid;DROP TABLE #TCK '
GO

-- runs procedure SYS_M with param1, sqltext
exec SYS_M @PARAM1=0,@sqltext='SELECT * FROM (SELECT D8101.bdate,D8101a.noid,d1008.bm_name,d1801.wl_id,d1801.wl_name ,d1003.dw_name,d1003_1.dw_name AS dw_base,D8101a.sl, d1801dw.abase * D8101a.sl AS base_sl,D8101a.money, ISNULL(S.sl_send,0) AS SL_SEND,ISNULL(d1801dw.abase * S.sl_send,0) AS base_sl_send, ISNULL(S.money_send,0)  AS SL_SEND_money,D1102.kh_gys_id AS oid,D1102.kg_name AS oname FROM D8101a INNER JOIN d1801 ON D8101a.wl_id = d1801.wl_id INNER JOIN d1801dw ON D8101a.adw = d1801dw.adw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN D8101 ON D8101a.noid = D8101.noid INNER JOIN D1102 ON D8101.kh_gys_id = D1102.kh_gys_id INNER JOIN d1101 ON D8101.yw_id = d1101.yw_id INNER JOIN d1008 ON d1101.bm_id = d1008.bm_id INNER JOIN d1801dw d1801dw_1 ON d1801.wl_id = d1801dw_1.wl_id INNER JOIN d1003 d1003_1 ON d1801dw_1.dw_id = d1003_1.dw_id LEFT OUTER JOIN   (SELECT D8101AID AS ID, SUM(SL) AS SL_SEND, SUM(SMONEY)AS MONEY_SEND  FROM D8102A GROUP BY D8101AID) S ON D8101A.ID = S.ID where (d1801dw_1.t = 1)  and (D8101.t=0)  and (D8101.bdate>=''2024/3/1'') and (D8101.bdate<''2024-04-01''))tmp   where (sl>sl_send) order by oid,bdate,noid '
GO

-- runs procedure SYS_MX with sqltext
exec SYS_MX @sqltext=' SELECT D8100.BDATE, D8100A.NOID, D1102.KH_GYS_ID, D1102.KG_NAME,D1101.YW_ID, D1101.YW_NAME, D1801.WL_ID, D1801DW.TM, D1801.WL_NAME,D1801.WL_GG, D1003.DW_NAME, D8100A.DJ AS SJ, D1102.KH_GYS_ID, D1102.KG_NAME AS WL_NAME FROM D8100A INNER JOIN D1801 ON D8100A.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON D8100A.ADW = D1801DW.ADW INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D8100 ON D8100A.NOID = D8100.NOID INNER JOIN D1102 ON D8100.KH_GYS_ID = D1102.KH_GYS_ID INNER JOIN D1101 ON D8100.YW_ID = D1101.YW_ID  where (D1801DW.t=1)  AND (d1801.wl_id=''A1'') AND (D8100.bdate>=''2024/3/1'') and (D8100.bdate<''2024-04-01'')'
GO

-- reads D8201 with D1011, SYS_USER, D1103 and more
SELECT d8201.noid,d1103.kh_gys_id,d1103.kg_name,d1012.ff_id, d1012.ff_name,d1011.send_id, d1011.send_name,d8201.bdate,d8201.jdate,d8201.edate, sys_user.user_id,sys_user.user_name,d8201.note,d1101.yw_id, d1101.yw_name,CASE WHEN D8201. T = 0 THEN '有效' WHEN D8201. T = 1 THEN '中止' END AS T_NAME,D8201.T, D1103.FZR, D1103.TEL, D1103.TEL1, D1103.FAX,D1103.ADDR  FROM d8201 INNER JOIN d1011 ON d8201.send_id = d1011.send_id INNER JOIN sys_user ON d8201.user_id = sys_user.user_id INNER JOIN d1103 ON d8201.kh_gys_id = d1103.kh_gys_id INNER JOIN d1012 ON d8201.ff_id = d1012.ff_id INNER JOIN d1101 ON d8201.yw_id = d1101.yw_id
GO

-- reads D8201A with D1801, D1801DW, D1003 and more grouped
SELECT d8201a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg, d1003.dw_id,d1003.dw_name,d8201a.sl,d8201a.dj, d8201a.money,d8201a.note,d8201a.adw, S.SL_SEND,D1801DW.TM FROM d8201a INNER JOIN d1801 ON d8201a.wl_id = d1801.wl_id INNER JOIN d1801dw ON d8201a.adw = d1801dw.adw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id LEFT OUTER JOIN   (SELECT D8201AID AS ID, SUM(SL) AS SL_SEND  FROM D8202A GROUP BY D8201AID) S ON D8201A.ID = S.ID WHERE (d8201A.NOID ='A1')
GO

-- changes T of D8201 by NOID
update d8201 set t=1 where noid='P1'
GO

-- reads NOID of D8201 by NOID
SELECT NOID FROM D8201 WHERE NOID='P1'
GO

-- adds a D8201 row
insert into D8201 (NOID,KH_GYS_ID, YW_ID, FF_ID, SEND_ID, BDATE, JDATE,NOTE,USER_ID, T) VALUES(1,1,1,01,01,'2024-03-01','2024-03-01',1,1,0);
GO

-- changes EDATE, KH_GYS_ID, SEND_ID, BDATE of D8201 by NOID, then removes D8201A rows by NOID, then adds a D8201A row
UPDATE D8201 SET EDATE=GETDATE(),KH_GYS_ID='G1',SEND_ID='01',BDATE='2024-03-01',JDATE='2024-03-05',YW_ID='01',FF_ID='01',NOTE='',USER_ID='ADMIN' WHERE NOID='P1';delete from  D8201A WHERE NOID='P1';insert into D8201A (NOID, WL_ID, ADW, SL, DJ, MONEY, ZK, NOTE) VALUES ('P1','A1',1,10,2,20,0,'');
GO

-- reads D8202 with D1103, SYS_USER, D1007 and more by NOID
SELECT d8202.noid,d1103.kh_gys_id,d1103.kg_name,d1007.ck_id, d1007.ck_name,d8202.bdate,d8202.edate,d1011.send_id, d1011.send_name,sys_user.user_id,sys_user.user_name, D1101.YW_ID, D1101.YW_NAME, D1010.JY_ID, D1010.JY_NAME,d8202.note,d8202.t,sk,sdate FROM d8202 INNER JOIN d1103 ON d8202.kh_gys_id = d1103.kh_gys_id INNER JOIN sys_user ON d8202.user_id = sys_user.user_id INNER JOIN d1007 ON d8202.ck_id = d1007.ck_id INNER JOIN d1011 ON d8202.send_id = d1011.send_id INNER JOIN D1101 ON d8202.yw_id = D1101.yw_id INNER JOIN D1010 ON d8202.jy_id = D1010.jy_id WHERE (d8202.noid ='G1')
GO

-- reads D1801DW with D1003, D1801, D8202A by NOID
SELECT d8202a.noid,d8202a.id,d1801.wl_id,d1801.wl_name,d1801.wl_gg, d1003.dw_name,d8202a.sl,d8202a.dj,d8202a.money,D8202A.sl_return, D8202A.DW_J, D8202A.DW_L,D8202A.DW_ZH, d8202a.note,d1003.dw_id, d8202a.d8201aid,d8202a.adw,D1801DW.TM,d8202a.jdate FROM d1801dw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN d1801 INNER JOIN d8202a ON d1801.wl_id = d8202a.wl_id ON d1801dw.adw = d8202a.adw  WHERE (d8202a.NOID ='0')
GO

-- reads NOID of D8202 by NOID
SELECT NOID FROM d8202 WHERE NOID='G1'
GO

-- adds a D8202 row
INSERT INTO D8202(C,T,NOID,KH_GYS_ID,CK_ID,YW_ID,JY_ID, BDATE, SEND_ID, USER_ID, NOTE) VALUES (1,'1','G1','G1','01','V001','01','2024-03-01','01','ADMIN','X');
GO

-- changes EDATE, KH_GYS_ID, CK_ID, BDATE of D8202 by NOID
UPDATE D8202 SET EDATE=getdate(), KH_GYS_ID='G1',CK_ID='01',BDATE='2024-03-01',SEND_ID='01',JY_ID='01',YW_ID='V001',USER_ID='ADMIN',NOTE='X' WHERE noid='G1';
GO

-- removes D8202A rows by NOID
delete from  d8202A WHERE NOID='G1';
GO

-- adds a D8202A row
INSERT INTO D8202A(NOID,WL_ID,ADW,CK_ID,SL, DJ, MONEY, NOTE,JDATE)  VALUES ('G1','A1','1','01','1','1','1','X',1);
GO

-- adds a D8202A row (2)
INSERT INTO D8202A(NOID,WL_ID,ADW,CK_ID,SL,DW_J,DW_L,DW_ZH, DJ, MONEY, NOTE)  VALUES ('G1','A1','1','01','1','1','1','1','1','1','X')
GO

-- removes D8202 rows by NOID
delete from d8202 Where NOID='A1'
GO

-- reads D8202 with D1103, SYS_USER, D1007 and more by NOID (2)
SELECT d8202.noid,d1103.kh_gys_id,d8202.GYS_NOID,d1103.kg_name,d1007.ck_id, d1007.ck_name,d8202.bdate,d8202.edate,d1011.send_id,D1101.YW_ID, D1101.YW_NAME, d1011.send_name,sys_user.user_id,sys_user.user_name, d8202.note,d8202.t,sk,sdate FROM d8202 INNER JOIN d1103 ON d8202.kh_gys_id = d1103.kh_gys_id INNER JOIN sys_user ON d8202.user_id = sys_user.user_id INNER JOIN d1007 ON d8202.ck_id = d1007.ck_id INNER JOIN d1011 ON d8202.send_id = d1011.send_id INNER JOIN D1101 ON d8202.yw_id = D1101.yw_id WHERE (d8202.noid ='G1')
GO

-- reads D1801 with D8202A, D1003, D1801DW and more by NOID
SELECT D8202A.D8201AID,D8201A.NOID,D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID,D1003.DW_NAME, D8202A.SL,D8202A.DJ, D8202A.MONEY,D8202A.SL_RETURN, D8202A.NOTE, D8202A.ADW,D1801DW.tm,d8202a.jdate FROM D1801 INNER JOIN D8202A on D1801.WL_ID = D8202A.WL_ID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = D1003.DW_ID on D8202A.ADW = D1801DW.ADW  LEFT OUTER JOIN  D8201A ON D8202A.D8201AID = D8201A.ID WHERE ( D8202A.NOID ='0')
GO

-- adds a D8202 row (2)
INSERT INTO D8202(C,T,NOID,KH_GYS_ID,GYS_NOID,CK_ID,YW_ID, BDATE, SEND_ID, USER_ID, NOTE,TOLMONEY) VALUES (0,'1','G2','G1','X','01','V001','2024-03-01','01','ADMIN','X','1');
GO

-- changes EDATE, KH_GYS_ID, CK_ID, GYS_NOID of D8202 by NOID
UPDATE D8202 SET EDATE=getdate(), KH_GYS_ID='G1',CK_ID='01',GYS_NOID='X',BDATE='2024-03-01',SEND_ID='01',yw_ID='V001',USER_ID='ADMIN',NOTE='X',TOLMONEY='1' WHERE noid='G1';
GO

-- adds a D8202A row (3)
INSERT INTO D8202A(D8201AID,NOID,WL_ID,ADW,CK_ID,SL, DJ, MONEY, NOTE,JDATE)  VALUES (1,'P1','A1','1','01','1','1','1','X',1);
GO

-- reads D1801DW with D1003, D8201A, D1801 and more grouped limited to the first rows
SELECT top 50 D8201A.NOID,D8201.BDATE, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID, D1003.DW_NAME, D8201A.SL, D8201A.DJ, D1801.DJ AS D1801DJ, D8201A.MONEY, D8201A.ADW,convert(decimal(18,3),D1802.KC/D1801DW.ABASE) as KC, ISNULL(TMP.SEND_SL,0) AS SEND_SL,D8201A.ID FROM D1801DW INNER JOIN  D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D8201A INNER JOIN  D1801 ON D8201A.WL_ID = D1801.WL_ID INNER JOIN D8201 ON D8201A.NOID = D8201.NOID AND D8201.T=0 ON D1801DW.ADW = D8201A.ADW AND D8201.KH_GYS_ID = 'G1' LEFT OUTER JOIN D1802 ON D8201A.WL_ID = D1802.WL_ID AND D1802.CK_ID = '01' LEFT OUTER JOIN (SELECT D8201AID, SUM(SL) AS SEND_SL FROM D8202A  inner join d8202 on d8202a.noid=d8202.noid and d8202.t=1 GROUP BY D8201AID) TMP ON D8201A.ID = TMP.D8201AID where (1>0)
GO

-- reads D1801DW with D1003, D8201A, D1801 and more grouped limited to the first rows (2)
SELECT * FROM (SELECT top 50 D8201A.NOID,D8201.BDATE, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID, D1003.DW_NAME, D8201A.SL, D8201A.DJ, D1801.DJ AS D1801DJ, D8201A.MONEY, D8201A.ADW,convert(decimal(18,3),D1802.KC/D1801DW.ABASE) as KC, ISNULL(TMP.SEND_SL,0) AS SEND_SL,D8201A.ID FROM D1801DW INNER JOIN  D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D8201A INNER JOIN  D1801 ON D8201A.WL_ID = D1801.WL_ID INNER JOIN D8201 ON D8201A.NOID = D8201.NOID AND D8201.T=0 ON D1801DW.ADW = D8201A.ADW AND D8201.KH_GYS_ID = 'G1' LEFT OUTER JOIN D1802 ON D8201A.WL_ID = D1802.WL_ID AND D1802.CK_ID = '01' LEFT OUTER JOIN (SELECT D8201AID, SUM(SL) AS SEND_SL FROM D8202A  inner join d8202 on d8202a.noid=d8202.noid and d8202.t=1 GROUP BY D8201AID) TMP ON D8201A.ID = TMP.D8201AID where (1>0))TMP WHERE SL>SEND_SL
GO

-- removes D8203 rows by NOID
delete from d8203 Where NOID='A1'
GO

-- reads D8203 with D1007, D1103, SYS_USER and more by NOID
SELECT d8203.noid,d1103.kh_gys_id,d1103.kg_name,d1007.ck_id, d1007.ck_name,d8203.bdate,d8203.edate,sys_user.user_id, D1010.JY_ID, D1010.JY_NAME,D1101.YW_ID, D1101.YW_NAME, sys_user.user_name,d8203.note,d8203.t,sk,sdate FROM d8203 INNER JOIN d1007 ON d8203.ck_id = d1007.ck_id INNER JOIN d1103 ON d8203.kh_gys_id = d1103.kh_gys_id INNER JOIN sys_user ON d8203.user_id = sys_user.user_id INNER JOIN D1010 ON d8203.jy_id = D1010.jy_id INNER JOIN D1101 ON d8203.yw_id = D1101.yw_id WHERE (d8203.noid ='T1')
GO

-- reads D1003 with D1801DW, D8203A, D8202A and more by NOID
SELECT D8203A.D8202AID, D8202A.NOID, D1801.WL_ID, D1801.WL_NAME, D8202A.ADW, D1801DW.TM,D1003.DW_NAME, D1003.DW_ID,  D1801.WL_GG, D8203A.SL,D8203A.DJ, D8203A.MONEY,D8203A.SJ, D8203A.SMONEY,D8203A.NOTE, CASE D8202.C WHEN 0 THEN ' 采购收货 ' ELSE ' 现款采购 ' END AS T FROM D1003 INNER JOIN D1801DW ON D1003.DW_ID = D1801DW.DW_ID INNER JOIN D8203A INNER JOIN D8202A INNER JOIN D1801 ON D8202A.WL_ID = D1801.WL_ID ON D8203A.D8202AID = D8202A.ID ON D1801DW.ADW = D8202A.ADW INNER JOIN D8202 ON D8202A.NOID = D8202.NOID  WHERE (d8203a.NOID ='0')
GO

-- changes SL_RETURN, SL_RETURN_MONEY of D8202A from other rows by T, ID, NOID, then removes D8203 rows by NOID
update d8202a set sl_return = sl_return - t.sl, sl_return_money = sl_return_money - t.money FROM d8203a t  INNER JOIN D8203 A ON A.NOID=T.NOID  where  A.T=1 AND d8202a.id = t.d8202aid and t.noid ='G1';delete from d8203 Where NOID='A1'
GO

-- reads NOID of D8203 by NOID
SELECT NOID FROM d8203 WHERE NOID='T1'
GO

-- adds a D8203 row
INSERT INTO D8203(t,NOID,KH_GYS_ID,CK_ID,YW_ID,JY_ID, BDATE,USER_ID, NOTE) VALUES ('1','T1','G1','01','V001','01','2024-03-01','ADMIN','X');
GO

-- changes EDATE, KH_GYS_ID, CK_ID, BDATE of D8203 by NOID
UPDATE D8203 SET EDATE=getdate(), KH_GYS_ID='G1',CK_ID='01',BDATE='2024-03-01',USER_ID='ADMIN',JY_ID='01',YW_ID='V001',NOTE='X' WHERE noid='T1';
GO

-- removes D8203A rows by NOID
delete from  d8203A WHERE NOID='T1';
GO

-- adds a D8203A row
INSERT INTO D8203A(D8202AID,NOID,WL_ID,ADW,CK_ID,SL, DJ, MONEY,SJ,SMONEY, NOTE)  VALUES ('1','G1','A1','1','01',1,1,1,1,1,'X');
GO

-- reads D1003 with D8202A, D8202, D1801 and more by KH_GYS_ID, WL_ID, WL_NAME
SELECT D8202A.ID, D8202A.NOID, D8202.BDATE, D1801.WL_ID, D1801.wl_name,D1801.WL_GG, D8202A.SL, D8202A.DJ AS SJ,D1801.DJ * D1801DW.ABASE AS DJ, D1003.DW_ID, D1003.DW_NAME,D8202A.ADW, convert(decimal(18,3),D1802.KC/D1801DW.ABASE) as KC,D8202A.SL_RETURN,case D8202.C WHEN 0 then '采购收货' else '现款采购' end as T FROM D1003 INNER JOIN D8202A INNER JOIN D8202 on D8202A.NOID = D8202.NOID and D8202.T=1 AND (D8202.BDATE>='2024-3-1') AND (D8202.BDATE<'2024-04-01') INNER JOIN D1801 on D8202A.WL_ID = D1801.WL_ID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW on D1003.DW_ID = D1801DW.DW_ID LEFT OUTER JOIN D1802 on D8202A.WL_ID = D1802.WL_ID and D1802.ck_id = '01' where (d8202.KH_gys_ID='G1') and ((d1801.WL_ID like '%A%') or (d1801.WL_name like '%A%') or (d1801.pym like '%A%') or (d8202a.noid like '%A%'))
GO

-- reads NOID of D8401 by NOID
SELECT NOID FROM D8401 WHERE NOID='L1'
GO

-- changes EDATE, CK_ID, BDATE, STRPARAM1 of D8401 by NOID
UPDATE D8401 SET EDATE=GETDATE(),CK_ID ='01',BDATE='2024-03-01',STRPARAM1='X',NOTE='X',USER_ID='ADMIN' WHERE NOID='L1';
GO

-- adds a D8401 row
INSERT INTO D8401(T,NOID,CK_ID,BDATE,STRPARAM1,USER_ID, NOTE)  VALUES ('1','L1','01','2024-03-01','X','ADMIN','X')
GO

-- adds a D8401A row
insert into D8401A       (NOID,CK_ID,WL_ID,ADW,SL,DJ,MONEY, NOTE)  VALUES ('L1','01','A1',1,1,1,1,'X');
GO

-- changes DJ, MONEY of D8401A from other rows by WL_ID, ADW, NOID
UPDATE D8401A SET DJ=M.DJ*D.ABASE,MONEY=D8401A.sl*M.DJ*D.ABASE FROM D1801 M,d1801dw D WHERE (D8401A.WL_ID=M.WL_ID) AND D8401A.ADW=D.ADW  AND (NOID='L1');
GO

-- reads D8401 with D1007, SYS_USER
SELECT d8401.noid,d1007.ck_id,d1007.ck_name,d8401.bdate,d8401.edate, d8401.STRparam1,sys_user.user_id,sys_user.user_name,d8401.note,d8401.t,sk,sdate FROM d8401 INNER JOIN d1007 ON d8401.ck_id = d1007.ck_id INNER JOIN sys_user ON d8401.user_id = sys_user.user_id
GO

-- removes D8401 rows by NOID
delete from d8401 Where (noid='0')
GO

-- reads D1801DW with D1003, D1801, D8401A by NOID
SELECT D8401A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID, D1003.DW_NAME, D8401A.SL,D8401A.DJ, D8401A.MONEY,D8401A.NOTE, D8401A.ADW FROM D1801DW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801 INNER JOIN D8401A on D1801.WL_ID = D8401A.WL_ID on D1801DW.ADW = D8401A.ADW  WHERE (d8401a.NOID ='L1')
GO

-- removes D1802 rows by CK_ID
delete from D1802 WHERE (WL_ID + CK_ID ='A1')
GO

-- reads D1801 with D1004, D1802, D1007 and more
SELECT D1802.WL_ID+D1802.CK_ID AS ID,D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,D1004.CLASS_ID, D1004.CLASS_NAME, D1007.CK_ID, D1007.CK_NAME,D1802.BDATE,D1802.BEGIN_SL, D1802.BEGIN_MONEY FROM D1801 INNER JOIN D1004 on D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1802 on D1801.WL_ID = D1802.WL_ID INNER JOIN D1007 on D1802.CK_ID = D1007.CK_ID INNER JOIN D1801DW on D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID
GO

-- adds a D1802 row
INSERT INTO D1802 (BDATE,WL_ID, CK_ID, BEGIN_SL, BEGIN_MONEY) ValueS(GETDATE(),'A2','02','1','1');
GO

-- changes BEGIN_SL, BEGIN_MONEY of D1802 by WL_ID, CK_ID
UPDATE D1802 set BEGIN_SL='1',BEGIN_MONEY='1' Where (WL_ID='A1') and (CK_ID='01');
GO

-- reads CK_END_DATE of SYS_CO
select CK_END_DATE from sys_co
GO

-- runs procedure SYS_CBKS
EXEC SYS_CBKS
GO

-- runs procedure SYS_CBKS with bdate
EXEC SYS_CBKS @BDATE='2024-03-01'
GO

-- runs procedure SYS_CBKS with bdate (2)
EXEC SYS_CBKS @BDATE='2024-03-01';UPDATE sys_CO SET CK_END_DATE =(SELECT DATEADD(m, 1, DATEADD(mm, DATEDIFF(mm, 0, (select CK_END_DATE from sys_CO)), 0)))
GO

-- changes CK_END_DATE of SYS_CO from other rows
UPDATE sys_CO  SET CK_END_DATE = (SELECT DATEADD(m, 1, DATEADD(mm, DATEDIFF(mm, 0, (select CK_END_DATE from sys_CO)), 0)))
GO

-- changes CK_END_DATE of SYS_CO from other rows (2)
UPDATE sys_CO  SET CK_END_DATE = (SELECT DATEADD(m, - 1, DATEADD(mm, DATEDIFF(mm, 0, (select CK_END_DATE from sys_CO)), 0)))
GO

-- reads V_CHECKKC
select *  from V_CHECKKC order by ck_id,wl_id
GO

-- reads D1003 with D1801DW, D8304, D1007 and more
SELECT D8304.NOID, D1007.CK_ID, D1007.CK_NAME, D8304.BDATE, D8304.EDATE,  D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW, D1003.DW_ID,  D1003.DW_NAME, D8304.MONEY, D8304.DJ, D8304.SL, D8304.STRPARAM1,  SYS_USER.USER_ID, SYS_USER.USER_NAME, D8304.NOTE FROM D1003 INNER JOIN   D1801DW ON D1003.DW_ID = D1801DW.DW_ID INNER JOIN   D8304 INNER JOIN   D1007 ON D8304.CK_ID = D1007.CK_ID INNER JOIN SYS_USER ON D8304.USER_ID = SYS_USER.USER_ID INNER JOIN   D1801 ON D8304.WL_ID = D1801.WL_ID ON D1801DW.ADW = D8304.ADW
GO

-- removes D8304 rows by NOID
delete from D8304 Where (noid='0')
GO

-- reads D1801 with D8304A, D1801DW, D1003 by NOID
SELECT D8304A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW,D1003.DW_ID, D1003.DW_NAME, D8304A.SL, D8304A.DJ, D8304A.MONEY,D8304A.NOTE FROM D1801 INNER JOIN D8304A on D1801.WL_ID = D8304A.WL_ID INNER JOIN D1801DW on D8304A.ADW = D1801DW.ADW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID  WHERE (D8304a.NOID ='A1')
GO

-- changes EDATE, CK_ID, BDATE, STRPARAM1 of D8304 by NOID
UPDATE D8304 SET EDATE=GETDATE(),CK_ID ='01',BDATE='2024-03-01',STRPARAM1='X',WL_ID='A1',SL='1',DJ='1',MONEY='1',ADW='1',NOTE='X',USER_ID='ADMIN' WHERE NOID='Z1';
GO

-- removes D8304A rows by NOID
delete from  D8304A WHERE NOID='Z1'
GO

-- adds a D8304 row
INSERT INTO D8304(NOID,CK_ID,WL_ID,ADW,SL,DJ,MONEY,BDATE,STRPARAM1,USER_ID, NOTE)  VALUES ('Z1','01','A1','1','1','1','1','2024-03-01','X','ADMIN','X')
GO

-- adds a D8304A row
insert into D8304A  (NOID,CK_ID,WL_ID,adw,SL,DJ,MONEY, NOTE)  VALUES ('Z1','01','A1','1',1,1,1,'X');
GO

-- reads D8301 with D1007, SYS_USER
SELECT D8301.noid,d1007.ck_id,d1007.ck_name,D8301.bdate,D8301.edate, D8301.STRparam1,sys_user.user_id,sys_user.user_name,D8301.note,D8301.t,sk,sdate, D8301.CA,  CASE d8301.ca WHEN 0 THEN '部分盘点' ELSE '全部盘点' END AS CA_NAME FROM D8301 INNER JOIN d1007 ON D8301.ck_id = d1007.ck_id INNER JOIN sys_user ON D8301.user_id = sys_user.user_id
GO

-- removes D8301 rows by NOID
delete from D8301 Where (noid='0')
GO

-- reads D1801 with D8301A, D1003, D1801DW by NOID
SELECT D8301A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID,D1003.DW_NAME, D8301A.SL,D8301A.KC,D8301A.SL1,D8301A.SL2,D8301A.SL3,0.00 as DJ,0.00 as MONEY,D8301A.NOTE, D8301A.ADW, D1801DW.TM FROM D1801 INNER JOIN D8301A on D1801.WL_ID = D8301A.WL_ID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = D1003.DW_ID on D8301A.ADW = D1801DW.ADW  WHERE (D8301a.NOID ='C1')
GO

-- removes D8301A rows by NOID
delete from  D8301A WHERE NOID='C1'
GO

-- adds a D8301A row
insert into D8301A (NOID,CK_ID,WL_ID,ADW,SL,KC, SL1, SL2, SL3,DJ,MONEY, NOTE) VALUES ('C1','01','A1',1,1,1,1,1,1,1,1,'X');
GO

-- reads D1802 with D1801, D1801DW, D1003 and more grouped
SELECT CONVERT(VARCHAR(12),NULL) as NOID, D1801.wl_id, D1801.WL_NAME, D1801.WL_GG, D1003.DW_id,D1003.DW_NAME,case when TMP.SL is null then 0.00 else tmp.SL END AS SL1,D1802.KC,D1801.DJ,case when TMP.SL is null then 0 - D1802.KC else TMP.SL - D1802.KC END AS SL, 0.00 as SL2, 0.00 as SL3,case when TMP.SL is null then D1801.DJ * (0 - D1802.KC) else D1801.DJ * (TMP.SL - D1802.KC) END  AS MONEY, CONVERT(VARCHAR(12),NULL) as NOTE, D1801DW.ADW,D1801DW.T,D1801DW.TM FROM D1802 INNER JOIN D1801 on D1801.wl_id = D1802.wl_id INNER JOIN D1801DW on D1801.wl_id = D1801DW.wl_id and (D1801DW.T = 1)INNER JOIN D1003 on D1801DW.DW_id = D1003.DW_id Left JOIN (SELECT D8300A.wl_id, SUM(D8300A.SL * D1801DW.ABASE) as SL FROM D8300A INNER JOIN D1801DW on D8300A.ADW = D1801DW.ADW INNER JOIN D8300 on D8300A.NOID = D8300.NOID WHERE(D8300.D8301NOID ='C1') GROUP BY D8300A.wl_id)TMP on D1801.wl_id = TMP.wl_id  WHERE(D1802.CK_ID = '01')
GO

-- reads D1801 with D8300A, D1801DW, D8300 and more grouped
SELECT CONVERT(VARCHAR(12), null) as NOID, D1801.wl_id, D1801.WL_NAME,D1801.WL_GG, D1003.DW_id, D1003.DW_NAME, TMP.SL as SL1, D1802.KC,TMP.SL - D1802.KC as SL, 0.00 as SL2, 0.00 as SL3, D1801.DJ,D1801.DJ * (TMP.SL - D1802.KC) as MONEY, CONVERT(VARCHAR(12), null)as NOTE, D1801DW.ADW, D1801DW.T, D1801DW.TM FROM D1801 INNER JOIN (SELECT D8300A.wl_id, SUM(D8300A.SL * D1801DW.ABASE) as sl FROM D8300A INNER JOIN D1801DW on D8300A.ADW = D1801DW.ADW INNER JOIN D8300 on D8300A.NOID = D8300.NOID WHERE(D8300.D8301NOID = 'C1') GROUP BY D8300A.WL_ID )TMP on D1801.wl_id = TMP.wl_id INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_id = D1003.DW_id on D1801.wl_id = D1801DW.wl_id INNER JOIN D1802 on D1801.wl_id = D1802.wl_id WHERE(D1801DW.T = 1) and (D1802.CK_ID ='01')
GO

-- reads D8300 with D1007, SYS_USER
SELECT D8300.NOID, D8300.D8301NOID, D1007.CK_ID, D1007.CK_NAME, D8300.BDATE,D8300.EDATE, D8300.STRPARAM1, SYS_USER.USER_ID, SYS_USER.USER_NAME,D8300.NOTE, D8300.T, D8300.sk, D8300.sdate FROM D8300 INNER JOIN D1007 ON D8300.CK_ID = D1007.CK_ID INNER JOIN sys_user ON D8300.user_id = sys_user.user_id
GO

-- removes D8300 rows by NOID
delete from D8300 Where (noid='0')
GO

-- reads D1801 with D8300A, D1003, D1801DW by NOID
SELECT D8300A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID,D1003.DW_NAME, D8300A.SL,D8300A.DJ, D8300A.MONEY,D8300A.NOTE, D8300A.ADW, D1801DW.TM FROM D1801 INNER JOIN D8300A on D1801.WL_ID = D8300A.WL_ID INNER JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_ID = D1003.DW_ID on D8300A.ADW = D1801DW.ADW  WHERE (D8300a.NOID ='C1')
GO

-- reads NOID of D8301 by T
SELECT NOID from d8301 WHERE T=0
GO

-- reads NOID, CK_ID, CK_NAME of D8301 with D1007 by T, NOID
SELECT D8301.NOID, D1007.CK_ID, D1007.CK_NAME FROM D8301 INNER JOIN D1007 ON D8301.CK_ID = D1007.CK_ID WHERE T=0 AND NOID='C1'
GO

-- removes D8300A rows by NOID
delete from  D8300A WHERE NOID='C1'
GO

-- adds a D8300 row
INSERT INTO D8300(NOID,D8301NOID,CK_ID,BDATE,STRPARAM1,USER_ID, NOTE)  VALUES ('C1','1','01','2024-03-01','X','ADMIN','X')
GO

-- adds a D8300A row
insert into D8300A       (NOID,CK_ID,WL_ID,ADW,SL,DJ,MONEY, NOTE)  VALUES ('C1','01','A1',1,1,1,1,'X');
GO

-- reads D1999 by MTYPE, T
select * from d1999 where mtype=7190 and t=1
GO

-- reads D712 limited to the first rows (2)
select top 1 * from d712
GO

-- changes CO, FZR, TEL, FAX of SYS_CO
update sys_co set co='演示商店',fzr='张三',tel='',fax='',addr='',email='',note='',CI='A',CU='B',CM='10',BACKPATH='/tmp/',backday='7',param='1,0,1',PriceLen=2,AmountLen=2,QtyLen=2,ck_date=1,ck_qs=0,CK_MENOY=4;
GO

-- changes XH of SYS_MODUL by MOD_ID
update SYS_MODUL set xh=-717 where mod_id=717;
GO

-- changes WL_NAME of D1801 by WL_ID
update d1801 set wl_name='无码商品' where wl_id='00';
GO

-- changes T of D1999 by MTYPE
update d1999 set t=1 where mtype=7190;
GO

-- reads D8303 with D1007, SYS_USER
SELECT d8303.noid,d1007.ck_id,d1007.ck_name,d8303.bdate,d8303.edate, d8303.strparam1,sys_user.user_id,sys_user.user_name,d8303.note,D8303.y, D8303.y_wc, D8303.yname, D8303.ydate, D8303.y_note, d8303.ck_id_in,d1007_1.ck_name AS ck_name_in,d8303.t,sk,sdate FROM d8303 INNER JOIN d1007 ON d8303.ck_id = d1007.ck_id INNER JOIN sys_user ON d8303.user_id = sys_user.user_id INNER JOIN d1007 d1007_1 ON d8303.ck_id_in = d1007_1.ck_id
GO

-- removes D8303 rows by NOID
delete from D8303 Where (noid='0')
GO

-- reads D1801DW with D1003, D1801, D8303A by NOID
SELECT D8303A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID,D1003.DW_NAME, D8303A.SL,D8303A.SL_Y,D8303A.BDATE,D8303A.DJ, D8303A.MONEY,D8303A.NOTE, D8303A.ADW, D1801DW.TM FROM D1801DW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801 INNER JOIN D8303A on D1801.WL_ID = D8303A.WL_ID on D1801DW.ADW = D8303A.ADW  WHERE (D8303a.NOID ='Y1')
GO

-- reads NOID of D8303 by NOID
SELECT NOID FROM D8303 WHERE NOID='10510000001'
GO

-- changes EDATE, CK_ID, BDATE, STRPARAM1 of D8303 by NOID
UPDATE D8303 SET EDATE=GETDATE(),CK_ID ='01',BDATE='2024-03-01',STRPARAM1='X',ck_id_in='01',NOTE='X',USER_ID='ADMIN' WHERE NOID='10510000001';
GO

-- removes D8303A rows by NOID
delete from  D8303A WHERE NOID='10510000001'
GO

-- adds a D8303 row
INSERT INTO D8303(T,NOID,CK_ID,CK_ID_IN,BDATE,STRPARAM1,USER_ID, NOTE)  VALUES ('1','10510000001','01','01','2024-03-01','X','ADMIN','X')
GO

-- adds a D8303A row
insert into D8303A  (NOID,CK_ID,WL_ID,ADW,SL,DJ,MONEY, NOTE,BDATE)  VALUES ('10510000001','01','A1',1,1,1,1,'X',1);
GO

-- changes DJ, MONEY of D8303A from other rows by WL_ID, ADW, NOID
UPDATE D8303A SET DJ=M.DJ*D.ABASE,MONEY=D8303A.sl*M.DJ*D.ABASE FROM D1801 M,d1801dw D  WHERE (D8303A.WL_ID=M.WL_ID) AND D8303A.ADW=D.ADW AND (NOID='10510000001');
GO

-- reads D8303 with D1007, SYS_USER (2)
SELECT d8303.noid,d8303.y,d8303.yname,d8303.ydate,d8303.Y_WC,d8303.y_NOTE,d1007.ck_id,d1007.ck_name,d8303.bdate,d8303.edate, d8303.strparam1,sys_user.user_id,sys_user.user_name,d8303.note,CONVERT(tinyint,D8303.y) AS T, d8303.ck_id_in,d1007_1.ck_name AS ck_name_in FROM d8303 INNER JOIN d1007 d1007_1 ON d8303.ck_id_in = d1007_1.ck_id INNER JOIN d1007 ON d8303.ck_id = d1007.ck_id INNER JOIN sys_user ON d8303.user_id = sys_user.user_id
GO

-- changes Y of D8303
UPDATE D8303 SET y=11
GO

-- changes SL_Y of D8303A by NOID, WL_ID
update D8303A  set  SL_Y=5 where (noid='Y1') and (wl_id='A1');
GO

-- empties D1801IMP
delete from d1801imp;
GO

-- empties D1801IMP, then adds a D1801IMP row
delete from d1801imp;insert into d1801imp (A, B, C, pym,D ,E,check_kc, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z) values ('1','B1','矿泉水','KQS','瓶','饮料','1',NULL,NULL,'',NULL,NULL,'',NULL,NULL,NULL,NULL,'',NULL,NULL,NULL,NULL,'',NULL,'1.2','5',NULL,NULL);
GO

-- reads D1801IMP grouped by B
SELECT COUNT(B) AS B FROM D1801IMP where b<>'' GROUP BY B HAVING (COUNT(B) > 1)
GO

-- reads D1801IMP by N, S
SELECT * FROM D1801IMP WHERE (N=1) OR (S=1) OR (N=0) OR (S=0)
GO

-- reads D1801IMP
SELECT * FROM D1801IMP WHERE (M IS NOT NULL) AND (N IS NULL)
GO

-- reads D1801IMP (2)
SELECT * FROM D1801IMP WHERE (R IS NOT NULL) AND (S IS NULL)
GO

-- reads D1801IMP by I, M
SELECT * FROM D1801IMP WHERE (I = M) OR (M = R) OR (I = R)
GO

-- reads CLASS_ID, CLASS_NAME of D1801IMP grouped
SELECT '0000' AS CLASS_ID, E AS CLASS_NAME FROM D1801IMP GROUP BY E
GO

-- numbers rows through a variable
DECLARE @i int Set @i = 0 Update D1801IMP Set @i = @i + 1,b ='01'+substring(convert(varchar(10),1000000000+@i),5,6) where e='饮料'
GO

-- numbers rows through a variable (2)
DECLARE @i int Set @i = 0 Update D1801IMP Set @i = @i + 1,b =  substring(convert(varchar(10),1000000000+@i),5,6)
GO

-- empties D631, empties D641 and 30 more steps in one batch
DELETE FROM[D631];DELETE FROM[D641];DELETE FROM[D8403];DELETE FROM[D8402];DELETE FROM[D8401];DELETE FROM[D8305];DELETE FROM[D8304];DELETE FROM[D8303];DELETE FROM[D8302];DELETE FROM[D8301];DELETE FROM[D8203];DELETE FROM[D8202];DELETE FROM[D8201];DELETE FROM[D8100];DELETE FROM[D8103];DELETE FROM[D8102];DELETE FROM[D8101];DELETE FROM[D712];DELETE FROM[D713];DELETE FROM[SYS_LOG_ERR];DELETE FROM[SYS_LOG_IUD];DELETE FROM[SYS_LOG_LOGIN];DELETE FROM[SYS_back];delete from d1802;delete from d1801dw;delete from d1801  where class_id is not null;delete from d1003;delete from d1004;delete from d703;delete from d701;delete from d1007;update SYS_CO SET CK_END_DATE ='2024-03-01'
GO

-- adds a D1004 row
INSERT INTO D1004 (CLASS_ID, CLASS_NAME, CLASS_NOTE, OID, PYM) VALUES ('03','日用',null,'Z','RY');
GO

-- adds a D1003 row (2)
INSERT INTO D1003 (DW_ID, DW_NAME, DW_NOTE, PYM) VALUES ('01','1',null,'X');
GO

-- adds a D1007 row (2)
INSERT INTO D1007 (CK_ID, CK_NAME, CK_GL, CK_TEL, CK_ADDR, CK_NOTE, OID, PYM) VALUES ('03','东店','','','','','Z','DD');
GO

-- copies selected rows into D1802, then adds a SYS_USER_CK row by column position
INSERT INTO D1802  (BDATE, WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, DJ, CK_KW, CK_ACCL) SELECT GETDATE() AS BDATE, B, '03' AS CK_ID,X AS kc, X AS begin_sl, ISNULL(X * W,0) AS money, 0 AS DJ, NULL AS Expr1, 0 AS CK_ACCL  FROM D1801IMP  WHERE (X >= 0);insert into sys_USER_ck VALUES ('ADMIN','03',1);
GO

-- changes A of D1801IMP by A
update D1801IMP set A='1' WHERE A<>'0';
GO

-- changes CHECK_KC of D1801IMP by CHECK_KC
update D1801IMP set CHECK_KC='0' WHERE CHECK_KC<>'1';
GO

-- changes K of D1801IMP, changes J of D1801IMP and 2 more steps in one batch
update D1801IMP set k=0 where k is null;update D1801IMP set j=0 where j is null;update D1801IMP set G=0 where G is null;update D1801IMP set H=0 where H is null;
GO

-- copies selected rows into D1801
INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, WL_YS, CLASS_ID, BDATE, CD, USER_ID, PYM,KC,DJ,MONEY,T,check_kc) SELECT D1801IMP.B, D1801IMP.C, D1801IMP.D, D1801IMP.A, D1004.CLASS_ID,  getdate(), D1801IMP.F,'ADMIN' AS U, D1801IMP.PYM,0 AS KC,0 AS DJ,0 AS MON,0 AS T,check_kc FROM D1801IMP INNER JOIN  D1004 ON D1801IMP.E = D1004.CLASS_NAME ;
GO

-- copies selected rows into D1801DW
INSERT INTO D1801DW (T, ABASE, WL_ID, DW_ID, SJ, CGJ, VIPSJ,PFJ,TM) SELECT 1 AS Expr1, 1 AS Expr2, D1801IMP.B, D1003.DW_ID, D1801IMP.J, D1801IMP.K,D1801IMP.G,D1801IMP.H, D1801IMP.L  FROM D1801IMP INNER JOIN  D1003 ON D1801IMP.I = D1003.DW_NAME;
GO

-- copies selected rows into D1801DW (2)
INSERT INTO D1801DW (T, ABASE, WL_ID, DW_ID, SJ, CGJ, TM) SELECT 0 AS Expr1, D1801IMP.N, D1801IMP.B, D1003.DW_ID, D1801IMP.O, D1801IMP.P, D1801IMP.Q  FROM D1801IMP INNER JOIN  D1003 ON D1801IMP.M = D1003.DW_NAME;
GO

-- copies selected rows into D1801DW (3)
INSERT INTO D1801DW (T, ABASE, WL_ID, DW_ID, SJ, CGJ, TM) SELECT 0 AS Expr1, D1801IMP.S, D1801IMP.B, D1003.DW_ID, D1801IMP.T, D1801IMP.U, D1801IMP.V  FROM D1801IMP INNER JOIN  D1003 ON D1801IMP.R = D1003.DW_NAME;
GO

-- changes KC, MONEY of D1801 from other rows by WL_ID, then changes DJ of D1801 by KC
update d1801  set KC=B.SL, MONEY=B.M FROM (SELECT WL_ID, SUM(BEGIN_SL) AS SL, SUM(BEGIN_MONEY) AS M FROM D1802 GROUP BY WL_ID) B WHERE D1801.WL_ID=B.WL_ID; UPDATE D1801 set dj=money/kc where kc>0;
GO

-- empties D1102
delete from d1102;
GO

-- empties D1103
delete  from d1103;
GO

-- empties D702
delete from D702;
GO

-- adds a D702 row
INSERT INTO D702 (VIPID, VIPNAME, PYM, VIPTEL, VIPFAX, VIPADD, VIPEMAIL, VIPNUM, BDATE, EDATE,BIRDATE, VIPGRARD, VIPZK, VIPF, VIPM, VIPNOTE, T)VALUES('V009','李四','LS','','','','','','2024-03-01','2025-03-01','3.1','1','0.95','0','0','','0');
GO

-- adds a D1102 row (2)
INSERT INTO D1102 (KH_GYS_ID, KG_NAME,PYM,FULL_NAME, FZR, TEL, TEL1, FAX, GRADE, ADDR_ID, SEND_ID, BDATE,EDATE, ADDR, EMAIL, WEB, NOTE,BEGIN_MONEY, KM_IDA,KM_IDB)VALUES('K9','客户九','KHJ','客户九有限公司','','','','','1','01','01','2024-03-01','2024-12-31','','','','','0','A','A');
GO

-- empties D631, empties D641 and 24 more steps in one batch
DELETE FROM[D631];DELETE FROM[D641];DELETE FROM[D8403];DELETE FROM[D8402];DELETE FROM[D8401];DELETE FROM[D8305];DELETE FROM[D8304];DELETE FROM[D8303];DELETE FROM[D8302];DELETE FROM[D8300];DELETE FROM[D8301];DELETE FROM[D8203];DELETE FROM[D8202];DELETE FROM[D8201];DELETE FROM[D8100];DELETE FROM[D8103];DELETE FROM[D8102];DELETE FROM[D8101];DELETE FROM[D712];DELETE FROM[D703];DELETE FROM[D713];DELETE FROM[D704B];DELETE FROM[D704A];DELETE FROM[D704];DELETE FROM[SYS_LOG_IUD];update d1801 set kc = 0, dj = 0, money = 0;
GO

-- empties D1802
DELETE FROM[D1802];
GO

-- changes KC of D1802, then changes KC, MONEY, DJ of D1801 from other rows by WL_ID, B
UPDATE D1802 SET KC=BEGIN_SL;UPDATE D1801 set KC = T.A, MONEY = T.B, DJ = T.B/T.A  FROM (SELECT WL_ID, SUM(BEGIN_SL) as A, SUM(BEGIN_MONEY) as B FROM D1802 GROUP BY WL_ID) T WHERE D1801.WL_ID = T.WL_ID and T.B > 0
GO

-- runs procedure SYS_ZM with bdate, edate, ck_id1, ck_id2
EXEC SYS_ZM @BDATE='2024/3/1',@EDATE='2024-04-01',@ck_id1='01',@ck_id2='02'
GO

-- runs procedure SYS_ZM with param, bdate, edate, ck_id1, ck_id2
EXEC SYS_ZM @param=1,@BDATE='2024/3/1',@EDATE='2024-04-01',@ck_id1='01',@ck_id2='02'
GO

-- runs procedure SYS_ZM with param, bdate, edate, ck_id1, ck_id2, wl_id1, wl_id2
EXEC SYS_ZM @param=1,@BDATE='2024-3-1',@EDATE='2024-04-01',@ck_id1='01',@ck_id2='01',@wl_id1='A1',@wl_id2='A1'
GO

-- reads D8202A with D8202 by T
SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM, MONEY FROM D8202A INNER JOIN D8202 ON D8202A.NOID = D8202.NOID where D8202.t=1
GO

-- reads D8203A with D8203 by T
SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM,0-SMONEY AS MONEY FROM D8203A INNER JOIN D8203 ON D8203A.NOID = D8203.NOID where D8203.t=1
GO

-- reads D8102A with D8102 by T
SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM,SMONEY AS MONEY FROM D8102A INNER JOIN D8102 ON D8102A.NOID = D8102.NOID where D8102.t=1
GO

-- reads D8103A with D8103 by T
SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM,0-SMONEY AS MONEY FROM D8103A INNER JOIN D8103 ON D8103A.NOID = D8103.NOID where D8103.t=1
GO

-- reads D713A with D713
SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM,SMONEY AS MONEY FROM D713A INNER JOIN D713 ON D713A.NOID = D713.NOID where 1=1
GO

-- reads YY, SHOW_WIDTH, MONEY of SYS_GROUP by GROUP_ID
SELECT 1920 as YY, SHOW_WIDTH, 0 as MONEY  FROM SYS_GROUP  where(GROUP_ID = 263)
GO

-- runs procedure SYS_JX with param1, param2, param3, param4, selectstr, innerstr
EXEC SYS_JX @param1='SELECT year(D8102.BDATE) AS wl_id, month(D8102.BDATE) AS ck_name, SUM(D8102A.SMONEY) AS kc FROM D8102A INNER JOIN D8102 ON D8102A.NOID = D8102.NOID WHERE (D8102.T = 1) GROUP BY year(D8102.BDATE), month(D8102.BDATE)',@param2='wl_id',@param3='ck_name',@param4='kc',@selectstr='',@innerstr='order by wl_id'
GO

-- reads VIEW_BQ with D1802, D1801, D1801DW and more as a union grouped
SELECT TMP.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,SUM(SL) AS SL,SUM(MON) AS MONEY,0.00 AS BL  FROM ( SELECT WL_ID,SUM(IN2 - OU2) AS SL, SUM(IN_MON - OU_MON) AS MON FROM VIEW_BQ TMP WHERE (BDATE <'2024-04-01')group by tmp.wl_id union all SELECT WL_ID, BEGIN_SL, BEGIN_MONEY FROM D1802 ) tmp INNER JOIN D1801 ON TMP.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID WHERE (D1801DW.T = 1) GROUP BY TMP.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME ORDER BY TMP.WL_ID
GO

-- reads D1801 with D1801DW, D1003, D1802 grouped by T
SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME, D1801.KC AS SL, D1801.money,0.00 as bl FROM D1801 INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1802 ON D1801.WL_ID = D1802.WL_ID WHERE (D1801DW.T = 1) GROUP BY D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,D1801.KC, D1801.money ORDER BY D1801.WL_ID
GO

-- works through a table variable, runs a statement and 2 more steps in one batch
DECLARE @TMP TABLE (idd int identity(1,1), wl_id varchar(20), wl_name varchar(80), wl_gg varchar(30), dw_name varchar(6), s1 decimal(18,2) NULL, m1 decimal(18,2) NULL, s2 decimal(18,2) NULL, m2 decimal(18,2) NULL, s3 decimal(18,2) NULL, m3 decimal(18,2) NULL, s4 decimal(18,2) NULL, m4 decimal(18,2) NULL, s5 decimal(18,2) NULL, m5 decimal(18,2) NULL, s6 decimal(18,2) NULL, m6 decimal(18,2) NULL, s7 decimal(18,2) NULL, m7 decimal(18,2) NULL, s8 decimal(18,2) NULL, m8 decimal(18,2) NULL, s9 decimal(18,2) NULL, m9 decimal(18,2) NULL, s10 decimal(18,2) NULL, m10 decimal(18,2) NULL, s11 decimal(18,2) NULL, m11 decimal(18,2) NULL, s12 decimal(18,2) NULL, m12 decimal(18,2) NULL) insert into @tmp(wl_id,wl_name,wl_gg,dw_name) SELECT d1801.wl_id, d1801.wl_name, d1801.wl_gg, d1003.dw_name FROM d1801 INNER JOIN d1802 ON d1801.wl_id = d1802.wl_id INNER JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id where (d1801dw.t = 1) group by d1801.wl_id, d1801.wl_name, d1801.wl_gg, d1003.dw_name;update @tmp set s1=m.sl,m1=money from (SELECT wl_id as wlid,sum(in2 - ou2) AS sl,sum(in_mon - ou_mon) AS money FROM view_bq tmp where (tmp.bdate<'2024-02-01') group by tmp.wl_id ) m where WL_ID=m.wlid;update @tmp set s2=m.sl,m2=money from (SELECT wl_id as wlid,sum(in2 - ou2) AS sl,sum(in_mon - ou_mon) AS money FROM view_bq tmp where (tmp.bdate<'2024-03-01') group by tmp.wl_id ) m where WL_ID=m.wlid; DELETE FROM @tmp WHERE (isnull(S1,0)+isnull(S2,0)+isnull(S3,0)+isnull(S4,0)+isnull(S5,0)+isnull(S6,0)+isnull(S7,0)+isnull(S8,0)+isnull(S9,0)+isnull(S10,0)+isnull(S11,0)+isnull(S12,0))=0; SELECT * FROM @tmp ORDER BY WL_ID
GO

-- reads D8202A with D1801DW, D8202, D1103 and more grouped
SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,b1.max_date,b1.max_dj, b1.max_kg_name,b2.min_date,b2.min_dj,b2.min_kg_name,b1.max_dj-b2.min_dj as WCS FROM (SELECT t1.wl_id,t1.max_dj,d8202.bdate AS max_date, d1103.kg_name AS max_kg_name FROM (SELECT d8202a.wl_id,max(distinct d8202a.id) AS id, max(d8202a.dj / d1801dw.abase) AS max_dj FROM d8202a INNER JOIN d1801dw ON d8202a.adw = d1801dw.adw inner join d8202 on d8202a.noid=d8202.noid where '2024-03-01' group by d8202a.wl_id) t1 INNER JOIN d8202a ON t1.id = d8202a.id INNER JOIN d8202 ON d8202a.noid = d8202.noid INNER JOIN d1103 ON d8202.kh_gys_id = d1103.kh_gys_id) b1 INNER JOIN (SELECT t1.wl_id,t1.min_dj,d8202.bdate AS min_date, d1103.kg_name AS min_kg_name FROM (SELECT d8202a.wl_id,min(distinct d8202a.id) AS id, min(d8202a.dj / d1801dw.abase) AS min_dj FROM d8202a INNER JOIN d1801dw ON d8202a.adw = d1801dw.adw inner join d8202 on d8202a.noid=d8202.noid where '2024-03-01' group by d8202a.wl_id) t1 INNER JOIN d8202a ON t1.id = d8202a.id INNER JOIN d8202 ON d8202a.noid = d8202.noid INNER JOIN d1103 ON d8202.kh_gys_id = d1103.kh_gys_id) b2 ON b1.wl_id = b2.wl_id INNER JOIN d1801 ON b1.wl_id = d1801.wl_id
GO

-- reads D8102A with D1801DW, D8102, D1102 and more grouped
SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,b1.max_date,b1.max_dj, b1.max_kg_name,b2.min_date,b2.min_dj,b2.min_kg_name,b1.max_dj-b2.min_dj as WCS FROM (SELECT t1.wl_id,t1.max_dj,D8102.bdate AS max_date, D1102.kg_name AS max_kg_name FROM (SELECT D8102a.wl_id,max(distinct D8102a.id) AS id, max(D8102a.Sj / d1801dw.abase) AS max_dj FROM D8102a INNER JOIN d1801dw ON D8102a.adw = d1801dw.adw inner join d8102 on d8102a.noid=d8102.noid where (D8102.BDATE >= '2024-03-01') AND (D8102.BDATE < '2024-04-01') group by D8102a.wl_id) t1 INNER JOIN D8102a ON t1.id = D8102a.id INNER JOIN D8102 ON D8102a.noid = D8102.noid INNER JOIN D1102 ON D8102.kh_gys_id = D1102.kh_gys_id) b1 INNER JOIN (SELECT t1.wl_id,t1.min_dj,D8102.bdate AS min_date, D1102.kg_name AS min_kg_name FROM (SELECT D8102a.wl_id,min(distinct D8102a.id) AS id, min(D8102a.Sj / d1801dw.abase) AS min_dj FROM D8102a INNER JOIN d1801dw ON D8102a.adw = d1801dw.adw inner join d8102 on d8102a.noid=d8102.noid where (D8102.BDATE >= '2024-03-01') AND (D8102.BDATE < '2024-04-01') group by D8102a.wl_id) t1 INNER JOIN D8102a ON t1.id = D8102a.id INNER JOIN D8102 ON D8102a.noid = D8102.noid INNER JOIN D1102 ON D8102.kh_gys_id = D1102.kh_gys_id) b2 ON b1.wl_id = b2.wl_id INNER JOIN d1801 ON b1.wl_id = d1801.wl_id
GO

-- collects rows into #AA
SELECT M.MON,M.MONEY AS S,B.MONEY AS C,LY INTO #AA FROM (SELECT month(D8102.bdate) as MON, SUM(D8102A.SMONEY) AS MONEY,SUM(D8102A.SMONEY-D8102A.MONEY) AS LY FROM D8102A INNER JOIN D8102 ON D8102.NOID = D8102A.NOID WHERE (D8102.BDATE >= '2024-01-01') AND (D8102.BDATE < '2024-01-01')group by month(D8102.bdate))M INNER JOIN (SELECT month(D8202.bdate) as MON,SUM(D8202A.MONEY) AS MONEY FROM D8202A INNER JOIN D8202 ON D8202.NOID = D8202A.NOID WHERE (D8202.BDATE >= '2024-01-01') AND (D8202.BDATE < '2024-01-01')group by month(D8202.bdate)) B ON M.MON=B.MON
GO

-- works through a temporary table #TMP, adds a #TMP row and 5 more steps in one batch
CREATE TABLE #TMP (I INT, N VARCHAR (30), L1 [DECIMAL](18,2) NULL,L2 [DECIMAL](18,2) NULL,L3 [DECIMAL](18,2) NULL,L4 [DECIMAL](18,2) NULL,L5 [DECIMAL](18,2) NULL,L6 [DECIMAL](18,2) NULL,L7 [DECIMAL](18,2) NULL,L8 [DECIMAL](18,2) NULL,L9 [DECIMAL](18,2) NULL,L10 [DECIMAL](18,2) NULL,L11 [DECIMAL](18,2) NULL,L12 [DECIMAL](18,2) NULL)SELECT M.MON,M.MONEY AS S,B.MONEY AS C,LY INTO #AA FROM (SELECT month(D8102.bdate) as MON, SUM(D8102A.SMONEY) AS MONEY,SUM(D8102A.SMONEY-D8102A.MONEY) AS LY FROM D8102A INNER JOIN D8102 ON D8102.NOID = D8102A.NOID WHERE (D8102.BDATE >= '2024-01-01') AND (D8102.BDATE < '2025-01-01')group by month(D8102.bdate))M INNER JOIN (SELECT month(D8202.bdate) as MON,SUM(D8202A.MONEY) AS MONEY FROM D8202A INNER JOIN D8202 ON D8202.NOID = D8202A.NOID WHERE (D8202.BDATE >= '2024-01-01') AND (D8202.BDATE < '2025-01-01')group by month(D8202.bdate)) B ON M.MON=B.MON INSERT INTO #TMP(I,N) VALUES (0,'采购额');INSERT INTO #TMP(I,N) VALUES (1,'销售额');INSERT INTO #TMP(I,N) VALUES (2,'利  润');UPDATE #TMP SET L1=S FROM #AA WHERE #AA.MON=1 and #tmp.i=1 UPDATE #TMP SET L1=C FROM #AA WHERE #AA.MON=1 and #tmp.i=0 UPDATE #TMP SET L1=LY FROM #AA WHERE #AA.MON=1 and #tmp.i=2 UPDATE #tmp set l1=null where l1=0; UPDATE #tmp set l2=null where l2=0; SELECT *,convert([DECIMAL](18,2),(l2-L1)/l1) AS A1,convert([DECIMAL](18,2),(l3-L2)/l2) AS A2,convert([DECIMAL](18,2),(l4-L3)/l3) AS A3,convert([DECIMAL](18,2),(l5-L4)/l4) AS A4,convert([DECIMAL](18,2),(l6-L5)/l5) AS A5,convert([DECIMAL](18,2),(l7-L6)/l6) AS A6,convert([DECIMAL](18,2),(l8-L7)/l7) AS A7,convert([DECIMAL](18,2),(l9-L8)/l8) AS A8,convert([DECIMAL](18,2),(l10-L9)/l9) AS A9,convert([DECIMAL](18,2),(l11-L10)/l10) AS A10,convert([DECIMAL](18,2),(l12-L11)/l11) AS A11 FROM #TMP; DROP TABLE #TMP;DROP TABLE #AA
GO

-- runs procedure SYS_JX with param1, param2, param3, param4, selectstr, innerstr (2)
EXEC SYS_JX @param1='SELECT D1802.WL_ID, D1007.CK_NAME, D1802.KC FROM D1802 INNER JOIN  D1007 ON D1802.CK_ID = D1007.CK_ID INNER JOIN  sys_USER_CK ON d1007.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id=''ADMIN'') INNER JOIN D1801 ON D1802.WL_ID = D1801.WL_ID  INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID and d1801dw.t=1  where (1>0)',@param2='wl_id',@param3='ck_name',@param4='kc',@selectstr=',d1801.wl_name,d1801.wl_gg,d1003.dw_name',@innerstr='inner join d1801 on d1801.wl_id=d.wl_id inner join D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID and D1801DW.T=1 order by d1801.wl_id'
GO

-- reads D1802 with D1801, D1801DW, D1007 and more
SELECT D1801.WL_ID,D1801DW.TM, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,D1802.KC, D1007.CK_ID, D1007.CK_NAME FROM D1802 INNER JOIN D1801 ON D1802.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1007 ON D1802.CK_ID = D1007.CK_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID
GO

-- runs procedure SYS_BZC with eday
EXEC SYS_BZC @eday=60
GO

-- reads D701 with D1007
SELECT d701.ck_id,d1007.ck_name,d701.zd_id,d701.zd_name,d701.bdate, d701.edate,d701.t,d701.db FROM d701 INNER JOIN d1007 ON d701.ck_id = d1007.ck_id
GO

-- removes D701 rows by ZD_ID
delete from d701 Where zd_id='A1'
GO

-- removes D711 rows by CLASSID
delete from D711 Where classid='A1'
GO

-- reads D705 (2)
select * From D705
GO

-- removes D705 rows by ID
delete from D705 Where id='A1'
GO

-- reads ZD_ID of D701 by ZD_ID
select zd_id from d701 where zd_id='105'
GO

-- changes ZD_NAME, CK_ID, EDATE, DB of D701 by ZD_ID
update d701 set zd_name='一号机',ck_id='01',edate=getdate(),db=1,t=0 where zd_id='105'
GO

-- adds a D701 row (2)
insert into d701 (zd_id,zd_name,ck_id,bdate,edate)ValueS('107','三号机','01',getdate(),getdate())
GO

-- reads D711 by CLASSID
select * from D711 where CLASSID='10510000001'
GO

-- changes CLASSNAME of D711 by CLASSID
update D711 set CLASSNAME='X' where CLASSID='X'
GO

-- adds a D711 row by column position (2)
insert into D711 ValueS('8','X')
GO

-- changes VIPF, VIPFM, NOTE of D705 by ID
update d705 set vipf='1',vipfm='1',note='X' where ID='01'
GO

-- adds a D705 row
insert into d705 (ID,vipf,vipfm,note)ValueS('01','1','1','X')
GO

-- reads D702
SELECT *,CASE WHEN T = 0 THEN '启用' WHEN t = 1 THEN '停用' WHEN t = 2 THEN '挂失' END AS T_N FROM D702
GO

-- reads D702 by VIPID
select * from D702 where VIPID='V001'
GO

-- changes VIPNAME, PYM, VIPTEL, VIPFAX of D702 by VIPID
Update D702  set VIPNAME='X',PYM='X',VIPTEL='X',VIPFAX='X',VIPADD='X',VIPEMAIL='X',VIPNUM='10510000001',BDATE='2024-03-01',EDATE='2024-03-01',BIRDATE='X',VIPGRARD='1',VIPZK='1',VIPNOTE='X',VIP_SJ='V0011101',T='1' where vipid='V001'
GO

-- adds a D702 row (2)
INSERT INTO D702 (VIPID, VIPNAME, PYM, VIPTEL, VIPFAX, VIPADD, VIPEMAIL, VIPNUM, BDATE, EDATE,BIRDATE, VIPGRARD, VIPZK, VIPF,VIPF_B, VIPM,VIPM_B,VIPC,VIPC_B, VIPNOTE, T,VIP_SJ) VALUES('V001','X','X','X','X','X','X','10510000001','2024-03-01','2024-03-01','X','1','1',1,1,1,1,1,1,'X','1',1110)
GO

-- reads D712 with D712A, D1801, D1801DW and more by F, BDATE
SELECT D712.BDATE, D1801DW.TM, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,D712A.SL, D1003.DW_NAME, D712A.DJ, D712A.MONEY, D712A.NOTE, D712.ZD_ID,D712.NOID, SYS_USER.USER_NAME FROM D712 INNER JOIN D712A ON D712.NOID = D712A.NOID INNER JOIN D1801 ON D712A.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON D712A.ADW = D1801DW.ADW INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN SYS_USER ON D712.USER_ID = SYS_USER.USER_ID WHERE (D712.F=1) AND (D712.BDATE>='2024-03-01') AND (D712.BDATE<'2024-03-01') AND D712.VIPID='V001';
GO

-- reads D712 with D1007 by F, BDATE
SELECT D712.NOID, D712.CK_ID, D1007.CK_NAME, D712.BDATE, D712.S1, D712.VIPF FROM D712 INNER JOIN D1007 ON D712.CK_ID = D1007.CK_ID WHERE (D712.F=1) AND (D712.BDATE>='2024-03-01') AND (D712.BDATE<'2024-03-01') and D712.VIPID='V001';
GO

-- reads D712 with D712A, D1007 by F, CI, CU
SELECT D712.NOID, D712.CK_ID, D1007.CK_NAME, D712.BDATE, case ci when 1 then D712A.SL ELSE 0-D712A.SL END AS VIPF   FROM D712 INNER JOIN D712A ON D712A.NOID = D712.NOID INNER JOIN D1007 ON D712.CK_ID = D1007.CK_ID WHERE (D712.F=1) AND ((D712.CI=1)OR (D712.CU=1)) AND (D712.BDATE>='2024-03-01') AND (D712.BDATE<'2024-03-01') and D712.VIPID='V001';
GO

-- reads D713 by NOID
select max(noid) as noid from d713 where noid <'a'
GO

-- reads D712 with D701 grouped
SELECT d701.zd_id,convert(bit,1) as t,d701.zd_name,tmp.no_count,TMP.MINNOID,TMP.MAXNOID FROM (SELECT zd_id,count(*) AS no_count,max(noid) AS MAXNOID,min(noid) as MINNOID FROM d712  where (t = 0) and (f=1) group by zd_id) tmp inner join d701 ON tmp.zd_id = d701.zd_id
GO

-- copies selected rows into D713, collects rows into #TMP and 4 more steps in one batch
INSERT INTO D713 SELECT '10001-' + CK_ID AS NOID, CK_ID, GETDATE(), 'ADMIN', NULL FROM (SELECT D712A.CK_ID FROM D712A INNER JOIN D712 ON D712A.NOID = D712.NOID INNER JOIN D1801DW ON D712A.ADW = D1801DW.ADW WHERE (D712. T = 0) and (d712.f=1) and (((d712.zd_id='105') and (d712.noid>='10510000001') and (d712.noid<='10510000003')) ) GROUP BY D712A.CK_ID) TMP ;SELECT d712a.wl_id,d712a.ck_id,sum(d712a.sl* D1801DW.ABASE) AS sl,D1801.DJ,sum(d712a.sl* D1801DW.ABASE) * D1801.DJ AS MONEY ,sum(d712a.money) AS smoney INTO #TMP FROM d712a INNER JOIN d712 ON d712a.noid = d712.noid INNER JOIN d1801dw ON d712a.wl_id = d1801dw.wl_id and d712a.adw = d1801dw.adw INNER JOIN d1801 ON d1801dw.wl_id = d1801.wl_id where (d712.t = 0) and (d712.f=1) and (((d712.zd_id='105') and (d712.noid>='10510000001') and (d712.noid<='10510000003')) ) group by d712a.wl_id,d712a.ck_id,D1801.DJ ;INSERT INTO D713A (NOID, WL_ID, ADW, CK_ID, SL, DJ, SJ, MONEY, SMONEY,ODJ) SELECT '10001-' + tmp.CK_ID,tmp.wl_id,d1801dw.adw,tmp.ck_id,tmp.sl,tmp.dj,tmp.SMONEY/TMP.SL,tmp.money,tmp.smoney,V_CKSJ.SJ  FROM #tmp tmp INNER JOIN d1801dw ON  tmp.wl_id = d1801dw.wl_id INNER JOIN V_CKSJ ON  V_CKSJ.ADW = d1801dw.ADW AND TMP.CK_ID=V_CKSJ.CK_ID  where (d1801dw.t = 1);update d1802
 set kc = kc -b.sl
 FROM #tmp  b
 where d1802.ck_id = b.ck_id and d1802.wl_id = b.wl_id
 update d1801
 set kc = kc-b.sl,d1801.money =d1801.money-b.money
 FROM (SELECT wl_id,sum(sl) AS sl,sum(money) AS money
 FROM #tmp
 group by wl_id) b
 where d1801.wl_id = b.wl_id;
 update d1801
 set dj=d1801.money/d1801.kc
 FROM (SELECT wl_id
 FROM #tmp
 group by wl_id) b
 where d1801.wl_id = b.wl_id and d1801.kc>0 
 drop table #tmp;
UPDATE D712 SET T=1 WHERE (T=0) and (f=1) and (((d712.zd_id='105') and (d712.noid>='10510000001') and (d712.noid<='10510000003')) );
GO

-- collects rows into #TMP
SELECT d712a.wl_id,d712a.ck_id,sum(d712a.sl* D1801DW.ABASE) AS sl,D1801.DJ,sum(d712a.sl* D1801DW.ABASE) * D1801.DJ AS MONEY ,sum(d712a.money) AS smoney INTO #TMP FROM d712a INNER JOIN d712 ON d712a.noid = d712.noid INNER JOIN d1801dw ON d712a.wl_id = d1801dw.wl_id and d712a.adw = d1801dw.adw INNER JOIN d1801 ON d1801dw.wl_id = d1801.wl_id where (d712.t = 0) and (d712.f=1) group by d712a.wl_id,d712a.ck_id,D1801.DJ
GO

-- reads D712A with D712, D1801DW, D1801 and more grouped
SELECT TMP.*, D1802.KC AS KC FROM (SELECT D1007.CK_ID, D1007.CK_NAME, D712A.WL_ID, D1801.WL_NAME,D1801.WL_GG, D1003.DW_NAME, SUM(D712A.SL * D1801DW.ABASE) AS sl FROM D712A INNER JOIN D712 ON D712A.NOID = D712.NOID INNER JOIN D1801DW ON D712A.WL_ID = D1801DW.WL_ID AND D712A.ADW = D1801DW.ADW INNER JOIN D1801 ON D1801DW.WL_ID = D1801.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1007 ON D712.CK_ID = D1007.CK_ID WHERE (D712. T = 0) AND (D712.F = 1) GROUP BY D712A.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,D1007.CK_NAME, D1007.CK_ID) TMP INNER JOIN D1802 ON TMP.WL_ID = D1802.WL_ID AND TMP.CK_ID = D1802.CK_ID AND TMP.sl > D1802.KC
GO

-- reads D713 with D1007, SYS_USER
SELECT D713.*, D1007.CK_NAME, SYS_USER.USER_NAME FROM D713 INNER JOIN  D1007 ON D713.CK_ID = D1007.CK_ID INNER JOIN SYS_USER ON D713.USER_ID = SYS_USER.USER_ID
GO

-- reads D712 with D1007, D711, D701 and more
SELECT d712.*,D711.classname,d1007.ck_name,d1101.yw_name,d701.zd_name, sys_user.user_name FROM d712 INNER JOIN d1007 ON d712.ck_id = d1007.ck_id INNER JOIN D711 ON D712.CLASSID = D711.CLASSID INNER JOIN d701 ON d712.zd_id = d701.zd_id INNER JOIN sys_user ON d712.user_id = sys_user.user_id left outer join d1101 ON d712.yw_id = d1101.yw_id
GO

-- reads D1801DW with D1003, D1801, D713A by NOID
SELECT D713A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID,D1003.DW_NAME, D713A.SL, D713A.ODJ, D713A.DJ, D713A.SJ, D713A.MONEY,D713A.SMONEY, D713A.ADW FROM D1801DW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801 INNER JOIN D713A on D1801.WL_ID = D713A.WL_ID on D1801DW.ADW = D713A.ADW where(D713A.NOID = 'A1')
GO

-- reads D1801DW with D1003, D1801, D712A and more as a union
SELECT * FROM (SELECT d712a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg,d712a.adw, d1003.dw_id,d1003.dw_name,d712a.sl,d712a.dj,d712a.odj,d712a.zk,d712a.money, d712a.note,d712a.xh, D704C.FNAME FROM d1801dw INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id INNER JOIN d1801 INNER JOIN d712a ON d1801.wl_id = d712a.wl_id ON d1801dw.adw = d712a.adw  INNER JOIN  D704C ON D712A.I = D704C.FINDEX union all SELECT d712a.noid,d1801.wl_id,d1801.wl_name,d1801.wl_gg,d712a.adw,null,null, d712a.sl,d712a.dj,d712a.odj,d712a.zk,d712a.money,d712a.note,d712a.xh,null as FNAME FROM d1801 INNER JOIN d712a ON d1801.wl_id = d712a.wl_id and d712a.adw is null) TMP WHERE (NOID ='A1')
GO

-- removes D713 rows by NOID
delete from d713 Where (noid='0')
GO

-- removes D712 rows by NOID
delete from d712 Where (noid='0')
GO

-- reads D703 with SYS_USER, D701, D1007 and more
SELECT D703.noid,D703.Bnoid,D703.Enoid, D701.ZD_ID, D701.ZD_NAME, D711.CLASSID, D711.CLASSNAME,  SYS_USER.USER_ID, SYS_USER.USER_NAME, D703.BDATE, D703.EDATE,  D703.BMONEY,D703.SL,D703.NUM,D703.S1,D703.S2,D703.S3,D703.S4,D703.S5,D703.S6,D703.S7,D703.BMONEY+D703.s6-D703.S7 as EMONEY,D703.T FROM D703 INNER JOIN  SYS_USER ON D703.USER_ID = SYS_USER.USER_ID and (d703.t=1) INNER JOIN  D701 ON D703.ZD_ID = D701.ZD_ID INNER JOIN D1007 ON D701.CK_ID = D1007.CK_ID INNER JOIN D711 ON D703.CLASSID = D711.CLASSID
GO

-- reads VIPC, SL of D712 with D702, D712A by VIPC, NOID
SELECT C.VIPC, B.SL FROM D712 A INNER JOIN  D702 C ON A.VIPID = C.VIPID INNER JOIN D712A B ON A.NOID = B.NOID WHERE  C.VIPC < B.SL AND (A.NOID ='10510000001')
GO

-- changes VIPC of D702 from other rows by NOID, VIPID, then removes D712 rows by NOID
update d702 set vipc=vipc+t.sl from (SELECT A.VIPID, B.SL FROM D712 A INNER JOIN  D702 C ON A.VIPID = C.VIPID INNER JOIN D712A B ON A.NOID = B.NOID WHERE (A.NOID ='10510000001')) t where d702.vipid=t.vipid ;delete from d712 Where (noid='0');
GO

-- reads VIPID of D702 by VIPM, VIPID
SELECT vipid FROM D702 where (vipm<1) and (vipid='V001')
GO

-- changes VIPM of D702 by VIPID, then removes D712 rows by NOID
update d702 set vipm=vipm-(1) where vipid='V001';delete from d712 Where (noid='0');
GO

-- changes VIPF, VIPM of D702 by VIPID, then removes D712 rows by NOID
update d702 set vipf=vipf-(1),vipm=vipm+1 where vipid='V001';delete from d712 Where (noid='0');
GO

-- reads D1007 with SYS_USER_CK
SELECT d1007.ck_id,d1007.ck_name,CS_DATE, case when SYS_USER_CK.w=0 then 0 else 1 end as T, case when SYS_USER_CK.w=0 then '读' else '写' end as w from d1007  INNER JOIN sys_USER_CK ON d1007.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id='ADMIN')
GO

-- reads D1007 (3)
SELECT ck_id,ck_name,CS_DATE,1 as t,'写' as w from d1007
GO

-- reads D704 by CK_ID
SELECT * FROM D704 where ck_id='01' ORDER BY I
GO

-- changes CS_DATE of D1007 by CK_ID
UPDATE D1007 SET CS_DATE=GETDATE() where ck_id='01';
GO

-- removes D704 rows by CK_ID
delete from d704 where ck_id='01';
GO

-- changes CS_DATE of D1007 by CK_ID, then removes D704 rows by CK_ID, then adds a D704 row by column position
UPDATE D1007 SET CS_DATE=GETDATE() where ck_id='01';delete from d704 where ck_id='01';INSERT INTO D704 VALUES(0,'01','','0','0','0','0','0','0','0','1990-01-01','2050-01-01');INSERT INTO D704 VALUES(1,'01','1','1','1','0','0','0','0','0','2024-03-01','2024-03-31');INSERT INTO D704 VALUES(0,'01','2','0','0','0','0','0','0','0','1990-01-01','2050-01-01');
GO

-- reads CK_ID of D704 limited to the first rows by CK_ID
SELECT top 1 ck_id FROM D704 where ck_id='01' ORDER BY I
GO

-- removes D704 rows by CK_ID, then removes D704A rows by CK_ID, then removes D704B rows by CK_ID
delete FROM D704 where ck_id='01';delete FROM D704A where ck_id='01';delete FROM D704B where ck_id='01';
GO

-- reads D1801 with D1004, D1802, V_CKSJ and more by I, CK_ID
SELECT D1004.CLASS_ID, D1004.CLASS_NAME, D704A.ADW, D1003.DW_NAME,D1801DW.TM, D1801.WL_ID, D1801.WL_NAME, D1801DW.SJ, D1801DW.VIPSJ,D704A.SJT, D704A.VIPSJT,d704a.bdate,d704a.edate FROM D1801 INNER JOIN D1004 on D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1802 on D1801.WL_ID = D1802.WL_ID INNER JOIN v_cksj D1801DW on D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID INNER JOIN D704A on D1801DW.ADW = D704A.ADW WHERE D704A.I=1 AND (D704A.CK_ID = '01') AND (D1802.CK_ID = '01') AND (D1801DW.CK_ID = '01')
GO

-- reads D1801 with D1004, D1802, V_CKSJ and more limited to the first rows by CK_ID, TM
SELECT TOP 10 D1004.CLASS_ID, D1004.CLASS_NAME, D1801DW.ADW, D1003.DW_NAME,D1801DW.TM, D1801.WL_ID, D1801.WL_NAME, D1801DW.SJ,D1801DW.VIPSJ, D1801DW.SJ as SJT,D1801DW.VIPSJ AS VIPSJT FROM D1801 INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1802 ON D1801.WL_ID = D1802.WL_ID INNER JOIN V_CKSJ D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID WHERE (D1802.CK_ID = '01') and (D1801DW.CK_ID= '01') and ((d1801dw.tm like '%690001%') or (D1801.wl_id like '%A1%'))
GO

-- changes CS_DATE of D1007 by CK_ID, then removes D704A rows by I, CK_ID
UPDATE D1007 SET CS_DATE=GETDATE() where ck_id='01';DELETE FROM D704A WHERE I=1 AND (CK_ID='01');
GO

-- adds a D704A row
INSERT INTO D704A (I, ADW,CK_ID,WL_ID,SJT,VIPSJT,bdate,edate) VALUES(1,'1','01','A1',1,1,'2024-03-01','2024-03-01')
GO

-- reads D1004 with D704B
SELECT D1004.CLASS_ID, D1004.CLASS_NAME, D704b.SJT, D704b.VIPSJT FROM D1004 LEFT OUTER JOIN D704b ON D1004.CLASS_ID = D704b.CLASS_ID AND D704b.CK_ID =  '01'
GO

-- changes CS_DATE of D1007 by CK_ID, then removes D704B rows by CK_ID
UPDATE D1007 SET CS_DATE=GETDATE() where ck_id='01';DELETE FROM D704b WHERE (CK_ID='01');
GO

-- reads SYS_GROUP by GROUP_ID (2)
SELECT group_name, group_sql, group_class, group_show, SHOW_WIDTH,A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P FROM sys_GROUP WHERE (group_id = 01) ORDER BY orderby
GO

-- reads V_D712 grouped by BDATE
select convert(char(10),V_D712.BDATE,20) as 开单日期,BWEEK AS 星期, sum(V_D712.MONEY) as 金额 from V_D712 where (V_D712.BDATE>='2024-03-01') and (V_D712.BDATE<'2024-04-01') group by convert(char(10),V_D712.BDATE,20),BWEEK
GO

-- runs procedure SYS_M with param, sqltext (2)
exec SYS_M @PARAM=1,@sqltext=' SELECT 1 as t,D712.bdate,D712.noid,null as GYS_NOID,null as bm_name, D1801.WL_ID,d1801.wl_name+isnull(d1801.wl_gg,'''') AS WL_NAME ,D712A.SL, D712A.DJ, convert(decimal(18,3),D712A.MONEY/(D712A.SL*D1801DW_NOID.ABASE)) as DJ_BASE,d1003_noid.dw_name, D712A.SL*D1801DW_NOID.ABASE as SL_BASE,D1801DW_BASE.DW_BASE AS dw_base, D712a.money,D712A.ODJ AS money_send,d712a.zk,D712.ZD_ID,D701.ZD_NAME FROM D702 RIGHT OUTER JOIN  D712 INNER JOIN   D1007 on D712.CK_ID = D1007.CK_ID INNER JOIN  sys_USER_CK ON d1007.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id=''ADMIN'') INNER JOIN  D701 on D712.ZD_ID = D701.ZD_ID INNER JOIN  SYS_USER on D712.USER_ID = SYS_USER.USER_ID INNER JOIN  D712A on D712.NOID = D712A.NOID INNER JOIN  D1801 on D712A.WL_ID = D1801.WL_ID LEFT OUTER JOIN  (SELECT D1801DW. * , D1003.DW_NAME as DW_BASE  FROM D1801DW INNER JOIN  D1003 on D1801DW.DW_ID = D1003.DW_ID  WHERE(D1801DW.T = 1))D1801DW_BASE on  D712A.WL_ID = D1801DW_BASE.WL_ID LEFT OUTER JOIN  D1003 D1003_NOID INNER JOIN  D1801DW D1801DW_NOID on D1003_NOID.DW_ID = D1801DW_NOID.DW_ID on  D712A.ADW = D1801DW_NOID.ADW LEFT OUTER JOIN  D1101 on D712.YW_ID = D1101.YW_ID on D702.VIPID = D712.VIPID where (D712.F=1)  AND (D712.T=1) AND (D712.bdate>=''2024/3/1'') and (D712.bdate<''2024-04-01'')'
GO

-- reads D1102
SELECT KH_GYS_ID,KG_NAME,FULL_NAME,BEGIN_MONEY FROM D1102
GO

-- reads D1103
SELECT KH_GYS_ID,KG_NAME,FULL_NAME,BEGIN_MONEY FROM D1103
GO

-- reads D631 with D1102, D1010, SYS_USER
SELECT D631.*, D1102.KG_NAME, D1010.JY_NAME, SYS_USER.USER_NAME, CASE JY_KM WHEN 0 THEN '应收帐款' WHEN 1 THEN '预收帐款' WHEN 2 THEN '月结收款' END AS JY_KM_NAME FROM D631 INNER JOIN D1102 on D631.KH_GYS_ID = D1102.KH_GYS_ID INNER JOIN D1010 on D631.JY_ID = D1010.JY_ID INNER JOIN SYS_USER on D631.USER_ID = SYS_USER.USER_ID
GO

-- reads D8102 with D631A, D8103, D8103A and more grouped
SELECT d631a.d8102noid,d8102.tolmoney,d8102.summoney,isnull(t.rmoney, 0) AS rmoney,d631a.money FROM d8102 INNER JOIN d631a ON d8102.noid = d631a.d8102noid AND (d631a.NOID ='0') LEFT JOIN (SELECT d8102a.noid,sum(d8103a.smoney) AS rmoney FROM d8103 INNER JOIN d8103a ON d8103.noid = d8103a.noid INNER JOIN d8102a ON d8103a.d8102aid = d8102a.id where D8103.T=1 AND (d8103.jy_id = '0') group by d8102a.noid) t ON d8102.noid = t.noid
GO

-- removes D631 rows by NOID
delete from d631 Where NOID='A1'
GO

-- reads NOID of D631 by NOID
SELECT NOID FROM d631 WHERE NOID='SK1'
GO

-- reads D641 with D1103, D1010, SYS_USER
SELECT D641.*, D1103.KG_NAME, D1010.JY_NAME, SYS_USER.USER_NAME, CASE JY_KM WHEN 0 THEN '应付帐款' WHEN 1 THEN '预付帐款' WHEN 2 THEN '月结付款' END AS JY_KM_NAME FROM D641 INNER JOIN D1103 on D641.KH_GYS_ID = D1103.KH_GYS_ID INNER JOIN D1010 on D641.JY_ID = D1010.JY_ID INNER JOIN SYS_USER on D641.USER_ID = SYS_USER.USER_ID
GO

-- reads D8202 with D641A, D8203, D8203A and more grouped
SELECT D641a.d8202noid,d8202.tolmoney,d8202.summoney,isnull(t.rmoney, 0) AS rmoney,D641a.money FROM d8202 INNER JOIN D641a ON d8202.noid = D641a.d8202noid AND (D641a.NOID ='0') LEFT JOIN (SELECT d8202a.noid,sum(d8203a.Smoney) AS rmoney FROM d8203 INNER JOIN d8203a ON d8203.noid = d8203a.noid INNER JOIN d8202a ON d8203a.d8202aid = d8202a.id where D8203.T=1 AND (d8203.jy_id = '0') group by d8202a.noid) t ON d8202.noid = t.noid
GO

-- removes D641 rows by NOID
delete from d641 Where NOID='A1'
GO

-- adds a D631 row, then removes D631A rows by NOID, then adds a D631A row
INSERT INTO D631 (T, NOID, KH_GYS_ID, JY_KM, KM_ID, JY_ID, MONEY, BDATE, EDATE, PH, USER_ID) values (1,'SK1','K1','1001','1122','01','0.8','2024-03-06',getdate(),'','ADMIN');delete from  D631A WHERE NOID='SK1';INSERT INTO D631A (NOID, D8102NOID,KH_GYS_ID, MONEY) VALUES ('SK1','S1','K1','0.8');
GO

-- changes EDATE, KH_GYS_ID, JY_KM, KM_ID of D631 by NOID
UPDATE D631 SET edate=getdate(), KH_GYS_ID='K1',JY_KM='1001',KM_ID='1122',JY_ID='01',MONEY='0.8',BDATE='2024-03-06',PH='',USER_ID='ADMIN' WHERE NOID='SK1';
GO

-- adds a D641 row, then removes D641A rows by NOID, then adds a D641A row
INSERT INTO D641 (T, NOID, KH_GYS_ID, JY_KM, KM_ID, JY_ID, MONEY, BDATE, EDATE, PH, USER_ID) values (1,'FK1','G1','1001','2202','01','20','2024-03-06',getdate(),'','ADMIN');delete from  D641A WHERE NOID='FK1';INSERT INTO D641A (NOID, D8202NOID,KH_GYS_ID, MONEY) VALUES ('FK1','G1','G1','20');
GO

-- changes EDATE, KH_GYS_ID, JY_KM, KM_ID of D641 by NOID
UPDATE D641 SET edate=getdate(), KH_GYS_ID='G1',JY_KM='1001',KM_ID='2202',JY_ID='01',MONEY='20',BDATE='2024-03-06',PH='',USER_ID='ADMIN' WHERE NOID='FK1';
GO

-- adds a D631 row
INSERT INTO D631 (T, NOID, KH_GYS_ID, JY_KM, KM_ID, JY_ID, MONEY, BDATE, EDATE, PH, USER_ID) values (1,'SK2','K1','1','1001','01','1','2024-03-01',NULL,'X','ADMIN');
GO

-- changes EDATE, KH_GYS_ID, JY_KM, BDATE of D631 by NOID
UPDATE D631 SET edate=getdate(), KH_GYS_ID='K1',JY_KM='1',BDATE='2024-03-01',JY_ID='01',KM_ID='1001',PH='X',MONEY='1',USER_ID='ADMIN' WHERE noid='SK2';
GO

-- adds a D631A row
INSERT INTO D631A (NOID, D8102NOID,KH_GYS_ID, MONEY) VALUES ('S1','X','K1','1');
GO

-- reads D8102 with D8103, D8103A, D8102A grouped
select * from(SELECT d8102.noid, D8102.BDATE,d8102.tolmoney,d8102.summoney,isnull(t.rmoney,0) AS rmoney FROM d8102 left outer join (SELECT d8102a.noid,sum(d8103a.smoney) AS rmoney FROM d8103 INNER JOIN d8103a ON d8103.noid = d8103a.noid INNER JOIN d8102a ON d8103a.d8102aid = d8102a.id where D8103.T=1 AND (d8103.jy_id = '0') group by d8102a.noid) t ON d8102.noid = t.noid where  (D8102.T=1) and (D8102.c=0) AND (d8102.KH_gys_ID='K1') and (d8102.tolmoney>d8102.summoney))tmp  where tolmoney>(summoney+rmoney)
GO

-- changes SUMMONEY of D8202 from other rows by NOID, then removes D641 rows by NOID
update d8202 set sumMONEY = sumMONEY - t.MONEY  FROM D641a t where d8202.noid = T.d8202noid and t.noid ='G1';delete from D641 Where NOID='A1'
GO

-- runs procedure SYS_YS with param, bdate, edate
exec SYS_YS @PARAM=1,@BDATE='2024-03-01',@EDATE='2024-03-01'
GO

-- runs procedure SYS_M with param, sqltext (3)
exec SYS_M @PARAM=0,@sqltext=' SELECT * FROM ( SELECT  D631.BDATE,D631.NOID,CASE D631.JY_KM WHEN 0 THEN ''应收帐款'' WHEN 1 THEN ''预收帐款'' ELSE ''月结收款'' END AS BM_NAME,D631.NOID AS D8102ANOID,    D1010.JY_NAME,NULL AS SL,NULL AS DJ,NULL AS A,NULL AS DW_NAME,D631.MONEY, NULL AS SL_BASE,NULL AS DW_BASE,  0 AS S_MONEY,D1102.KH_GYS_ID as OID, D1102.KG_NAME AS ONAME FROM D631 INNER JOIN   D1102 ON D631.KH_GYS_ID = D1102.KH_GYS_ID INNER JOIN   D1010 ON D631.JY_ID = D1010.JY_ID  where (D631.bdate>=''2024/3/1'') and (D631.bdate<''2024-04-01'') AND (D631.KH_GYS_ID=''K1'')) TMP order by oid,bdate,noid'
GO

-- runs procedure SYS_YS with param, bdate, edate (2)
exec SYS_YS @PARAM=0,@BDATE='2024-03-01',@EDATE='2024-03-01'
GO

-- reads D631 with D1102 grouped by BDATE
select convert(char(10),D631.BDATE,20) as 开单日期,
 D1102.KH_GYS_ID AS 客户编号, D1102.KG_NAME as 客户简称, sum(D631.MONEY) as 金额 FROM D631 INNER JOIN D1102 ON D631.KH_GYS_ID = D1102.KH_GYS_ID where (D631.BDATE>='2024-03-01') and (D631.BDATE<'2024-04-01')
group by convert(char(10),D631.BDATE,20), D1102.KH_GYS_ID, D1102.KG_NAME
GO

-- reads SYS_MODUL by XH, T
SELECT * from sys_modul WHERE (xh>0) and (T='1')
GO

-- reads SP_ID, SP_NAME of SYS_USER_SP
select sp_id,sp_name from sys_USER_SP
GO

-- reads SP_ID, SP_NAME, USER_ID of SYS_USER_SP with SYS_USER_SPA by USER_ID
SELECT sys_USER_SP.SP_ID, sys_USER_SP.SP_NAME, sys_USER_SPA.USER_ID FROM sys_USER_SP left JOIN       sys_USER_SPA ON sys_USER_SP.SP_ID = sys_USER_SPA.SP_ID WHERE sys_USER_SPA.USER_ID ='ADMIN'
GO

-- reads CK_ID, CK_NAME of D1007
SELECT CK_ID, CK_NAME from d1007
GO

-- reads SYS_USER_CK by USER_ID
SELECT * FROM sys_USER_CK where user_id='ADMIN'
GO

-- reads SYS_MODUL with SYS_USER_LIST by XH, CHS_NAME
SELECT sys_MODUL.MOD_ID, sys_MODUL.CHS_NAME, sys_MODUL.MAIN_ID, sys_MODUL.READER_ALL, sys_MODUL.READER_BM, sys_MODUL.READER_ME, sys_MODUL.NEW, sys_MODUL.MODIFY, sys_MODUL.DELETED, sys_MODUL.PRINTED, sys_MODUL.EXCEL, sys_MODUL.OT1, sys_MODUL.OT2,sys_MODUL.OT3, sys_USER_LIST.READER_ALL AS TREADER_ALL, sys_USER_LIST.READER_BM AS TREADER_BM, sys_USER_LIST.READER_ME AS TREADER_ME, sys_USER_LIST.NEW AS TNEW, sys_USER_LIST.MODIFY AS TMODIFY, sys_USER_LIST.DELETED AS TDELETED, sys_USER_LIST.PRINTED AS TPRINTED, sys_USER_LIST.EXCEL AS TEXCEL, sys_USER_LIST.OT1 AS TOT1, sys_USER_LIST.OT2 AS TOT2, sys_USER_LIST.OT3 AS TOT3 FROM sys_MODUL LEFT OUTER JOIN  sys_USER_LIST ON  sys_MODUL.MOD_ID = sys_USER_LIST.MOD_ID AND (sys_USER_LIST.USER_ID = 'ADMIN') WHERE (sys_MODUL.xh>0) and (sys_MODUL.CHS_NAME <> '-') ORDER BY sys_MODUL.main_id,sys_MODUL.xh
GO

-- reads USER_ID of SYS_USER by USER_ID
select user_id from sys_user where user_id='ADMIN'
GO

-- removes SYS_USER_LIST rows by USER_ID
Delete from sys_user_list where USER_id='ADMIN';
GO

-- changes USER_ID, USER_NAME, PYM, BM_ID of SYS_USER by USER_ID
Update sys_USER set USER_ID='ADMIN',USER_NAME='X',PYM='X',BM_ID='01',POS_QS='X',POS=1 where USER_ID='ADMIN';
GO

-- adds a SYS_USER row
INSERT INTO sys_USER (USER_ID, USER_NAME,PYM, BM_ID,POS_QS,POS) VALUES('690001','X','X','01','X',1);
GO

-- adds a SYS_USER_LIST row
INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY,DELETED, PRINTED, EXCEL, OT1, OT2, OT3) VALUES ('ADMIN','101','1','1','1','1','1','1','1','1','1','1','1');

INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY,DELETED, PRINTED, EXCEL, OT1, OT2, OT3) VALUES ('ADMIN','102','1','0','0','1','1','1','1','1','0','0','0');
GO

-- removes SYS_USER_SPA rows by USER_ID
delete from  sys_USER_SPA where user_id='ADMIN';
GO

-- adds a SYS_USER_SPA row by column position
insert into sys_USER_SPA VALUES ('R1','01');
GO

-- removes SYS_USER_CK rows by USER_ID
delete from  sys_USER_ck where user_id='ADMIN';
GO

-- adds a SYS_USER_CK row by column position (2)
insert into sys_USER_ck VALUES ('01','01','1');
GO

-- changes T of SYS_USER by USER_ID
update sys_user set t =1 where user_id='ADMIN'
GO

-- changes PASSWORD of SYS_USER by USER_ID
update sys_user set password='E10ADC3949BA59ABBE56E057F20F883E' where user_id='ADMIN'
GO

-- removes SYS_USER_SP_LIST rows by SP_ID
delete from  sys_user_sp_list where sp_id='01';
GO

-- changes SP_ID, SP_NAME, SP_NOTE of SYS_USER_SP by SP_ID
Update sys_USER_SP set SP_ID='01',SP_NAME='X',SP_NOTE='X' where SP_ID='01'
GO

-- adds a SYS_USER_SP row
insert into sys_USER_SP (SP_ID, SP_NAME, SP_NOTE) VALUES('01','X','X');
GO

-- adds a SYS_USER_SP_LIST row
insert into sys_USER_SP_LIST (sp_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY,deleted, PRINTED, EXCEL, OT1, OT2, OT3) VALUES ('01','101','1','1','1','1','1','1','1','1','1','1','1');
GO

-- reads USER_ID, USER_NAME of SYS_USER (2)
select user_id,user_name from sys_user
GO

-- reads SYS_USER_SPA by SP_ID
SELECT * FROM sys_USER_SPA where sp_id='R1'
GO

-- removes SYS_USER_SPA rows by SP_ID
delete from  sys_USER_SPA where sp_id='R1';
GO

-- adds a SYS_USER_SPA row by column position (2)
insert into sys_USER_SPA VALUES ('R1','ADMIN');
GO

-- reads SYS_LOG_IUD with SYS_USER, SYS_MODUL
SELECT  SYS_LOG_IUD.id, SYS_LOG_IUD.eid, SYS_LOG_IUD.modid, SYS_LOG_IUD.noid,SYS_LOG_IUD.user_id, SYS_LOG_IUD.computerid, SYS_LOG_IUD.wdatetime, sys_modul.chs_name, sys_user.user_name, CASE SYS_LOG_IUD.eid WHEN 'Add' THEN '增加' WHEN 'Copy' THEN '复制' WHEN 'Edit' THEN '修改' WHEN 'D' THEN '删除' ELSE '其他' END AS OP FROM sys_LOG_IUD INNER JOIN sys_user ON sys_LOG_IUD.user_id = sys_user.user_id INNER JOIN sys_modul ON sys_LOG_IUD.modid = sys_modul.mod_id
GO

-- reads SYS_LOG_ERR with SYS_USER, SYS_MODUL
SELECT sys_LOG_ERR.*, sys_modul.chs_name, sys_user.user_name  FROM sys_LOG_ERR INNER JOIN sys_user ON sys_LOG_ERR.user_id = sys_user.user_id INNER JOIN sys_modul ON sys_LOG_ERR.modid = sys_modul.mod_id
GO

-- reads SYS_LOG_LOGIN with SYS_USER
SELECT  sys_log_login.*, sys_user.user_name FROM  sys_log_login inner JOIN  sys_user ON sys_log_login.user_id = sys_user.user_id
GO

-- removes SYS_LOG_IUD rows by WDATETIME
delete from sys_log_iud where (wdatetime>='2024-03-01') and (wdatetime<'2024-04-01')
GO

-- removes SYS_LOG_ERR rows by ERRDATETIME
delete from sys_log_err where  (errdatetime>='2024-03-01') and (errdatetime<'X')
GO

-- removes SYS_LOG_LOGIN rows by BEGINDATE
delete from sys_log_login where (begindate>='2024-03-01') and (begindate<'X')
GO

-- reads SYS_CO (2)
select GETDATE() AS D,BACKPATH,BACKDAY FROM SYS_CO
GO

-- reads SYS_BACK limited to the first rows
SELECT * FROM (SELECT TOP 6 * FROM SYS_BACK ORDER BY noid DESC) tmp ORDER BY noid
GO

-- changes BACKDAY, BACKPATH of SYS_CO
update sys_co set backday=7,backpath='/tmp/'
GO

-- adds a SYS_BACK row, then backs up the database
insert into sys_back (bdate, path) values(getdate(),'$(BACKUP_FILE)');BACKUP DATABASE  pos To DISK = '$(BACKUP_FILE)' with init;
GO

-- works out monthly purchase quantities and costs per item for a year
CREATE TABLE #tmp (idd int identity(1,1), wl_id varchar(20), wl_name varchar(80), wl_gg varchar(30), dw_name varchar(6), s1 decimal(18,2) NULL, m1 decimal(18,2) NULL, s2 decimal(18,2) NULL, m2 decimal(18,2) NULL, s3 decimal(18,2) NULL, m3 decimal(18,2) NULL, s4 decimal(18,2) NULL, m4 decimal(18,2) NULL, s5 decimal(18,2) NULL, m5 decimal(18,2) NULL, s6 decimal(18,2) NULL, m6 decimal(18,2) NULL, s7 decimal(18,2) NULL, m7 decimal(18,2) NULL, s8 decimal(18,2) NULL, m8 decimal(18,2) NULL, s9 decimal(18,2) NULL, m9 decimal(18,2) NULL, s10 decimal(18,2) NULL, m10 decimal(18,2) NULL, s11 decimal(18,2) NULL, m11 decimal(18,2) NULL, s12 decimal(18,2) NULL, m12 decimal(18,2) NULL) insert into #tmp(wl_id,wl_name,wl_gg,dw_name) SELECT d1801.wl_id, d1801.wl_name, d1801.wl_gg, d1003.dw_name FROM d1801 INNER JOIN d1802 ON d1801.wl_id = d1802.wl_id INNER JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id where (d1801dw.t = 1) group by d1801.wl_id, d1801.wl_name, d1801.wl_gg, d1003.dw_name; update #tmp set s1=m.sl,m1=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-01-01 ') and (D8202.BDATE < '2024-02-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s2=m.sl,m2=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-02-01 ') and (D8202.BDATE < '2024-03-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s3=m.sl,m3=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-03-01 ') and (D8202.BDATE < '2024-04-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s4=m.sl,m4=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-04-01 ') and (D8202.BDATE < '2024-05-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s5=m.sl,m5=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-05-01 ') and (D8202.BDATE < '2024-06-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s6=m.sl,m6=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-06-01 ') and (D8202.BDATE < '2024-07-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s7=m.sl,m7=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-07-01 ') and (D8202.BDATE < '2024-08-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s8=m.sl,m8=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-08-01 ') and (D8202.BDATE < '2024-09-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s9=m.sl,m9=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-09-01 ') and (D8202.BDATE < '2024-10-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s10=m.sl,m10=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-10-01 ') and (D8202.BDATE < '2024-11-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s11=m.sl,m11=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-11-01 ') and (D8202.BDATE < '2024-12-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; update #tmp set s12=m.sl,m12=money from (SELECT D8202A.WL_ID, SUM(D8202A.SL * D1801DW.ABASE) AS SL, SUM(D8202A.MONEY) as MONEY FROM D8202A INNER JOIN D8202 on D8202.NOID = D8202a.NOID INNER JOIN D1801DW on D8202A.ADW = D1801DW.ADW   where (D8202.BDATE >= '2024-12-01 ') and (D8202.BDATE < '2025-01-01 ') group by D8202a.wl_id ) m where #tmp.wl_id=m.wl_id; DELETE FROM #TMP WHERE (isnull(S1,0)+isnull(S2,0)+isnull(S3,0)+isnull(S4,0)+isnull(S5,0)+isnull(S6,0)+isnull(S7,0)+isnull(S8,0)+isnull(S9,0)+isnull(S10,0)+isnull(S11,0)+isnull(S12,0))=0; SELECT *, ISNULL(S1, 0) + ISNULL(S2, 0) + ISNULL(S3, 0) + ISNULL(S4, 0) + ISNULL(S5, 0) + ISNULL(S6, 0) + ISNULL(S7, 0) + ISNULL(S8, 0) + ISNULL(S9, 0) + ISNULL(S10, 0) + ISNULL(S11, 0) + ISNULL(S12, 0) as ST, ISNULL(M1, 0) + ISNULL(M2, 0) + ISNULL(M3, 0) + ISNULL(M4, 0) + ISNULL(M5, 0) + ISNULL(M6, 0) + ISNULL(M7, 0) + ISNULL(M8, 0) + ISNULL(M9, 0) + ISNULL(M10, 0) + ISNULL(M11, 0) + ISNULL(M12, 0) as MT FROM #tmp;drop table #tmp
GO

-- refuses to replace a base unit that is already referenced
-- fails: 当您把一个已引用的主单位替换时会出现此错误!请把主单位还原回更改前的值
update d1801dw set t=1 where adw=2;if EXISTS( select c from ( SELECT COUNT(*) AS c FROM D1801DW WHERE (T = 1) AND (WL_ID = 'A1')GROUP BY T) t where c>1) RAISERROR ('当您把一个已引用的主单位替换时会出现此错误!请把主单位还原回更改前的值', 16, 1,NULL ,NULL ); 
GO

-- refuses a summary whose group list stayed empty
-- fails: $(SYNTAX_ERROR)
select sum(S1) as 金额 from d712 group by 
GO
