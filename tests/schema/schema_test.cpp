// The database schema through the engine: it loads from scratch (server and
// local store), the business rules refuse and let through what they must, the
// online look-up (SYS_POS) and the tills' offline query over V704 agree, SYS_DW
// updates and refuses, inserts without a column list land in the right columns,
// the till's copies of server tables keep the server's columns, and the demo
// data loads.
#include "platform/sqlserver/catalog.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/parser.h"
#include "platform/sqltext/sql_literal.h"
#include "tests/support/result_rows.h"
#include "tools/tovix-demo-data/demo_data.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using namespace tovix::sql;

namespace {

using tovix::testing::cellText;
using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::show;

// The schema files as the loader takes them.
QStringList schemaFiles(bool local)
{
    return findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), local);
}

class FixedClock : public tovix::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)); }
};

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;

    explicit Store(bool local = false)
    {
        OpenOptions o;
        o.create = true;
        o.clock = std::make_shared<FixedClock>();
        db = Database::open(dir.filePath(QStringLiteral("t.db")), o);
        db->loadSchema(schemaFiles(local));
        session = db->newSession();
    }
    // A store on a copy of another's file (closed).
    struct CopyOf {
        QString path;
    };
    explicit Store(const CopyOf &from)
    {
        const QString path = dir.filePath(QStringLiteral("t.db"));
        if (!QFile::copy(from.path, path))
            throw std::runtime_error(("cannot copy " + from.path).toStdString());
        OpenOptions o;
        o.clock = std::make_shared<FixedClock>();
        db = Database::open(path, o);
        session = db->newSession();
    }
    QString exec(const QString &sql) { return session->run(sql).resultText(); }
    Rows rows(const QString &sql)
    {
        CallResult r = session->run(sql);
        EXPECT_TRUE(r.ok) << sql.toStdString() << "\n" << r.error.toStdString();
        return r.rows ? rowsOf(*r.rows) : Rows{};
    }
    QString one(const QString &sql)
    {
        Rows r = rows(sql);
        return r.empty() || r[0].empty() ? QStringLiteral("<none>") : r[0][0];
    }
};

// Two warehouses, items A1 (case unit of 12, an extra barcode) and A2 (may go
// negative), a drink D1 in category 04, a member with 5 count-card uses, the
// stock period open from 2024-03-01.
const char *const kFixture = R"(
update sys_co set CK_END_DATE='2024-03-01'
insert into D1007 (CK_ID, CK_NAME, PYM, OID) values ('01','总店','ZD','Z')
insert into D1007 (CK_ID, CK_NAME, PYM, OID) values ('02','分店','FD','Z')
insert into D1003 (DW_ID, DW_NAME, PYM) values ('01','瓶','P')
insert into D1003 (DW_ID, DW_NAME, PYM) values ('02','箱','X')
insert into D1004 ValueS('01','零食','','Z','LS')
insert into D1004 ValueS('04','饮料','','Z','YL')
insert into D1801 (WL_ID,WL_NAME,WL_GG,CLASS_ID,WL_YS,CHECK_KC,DJ,MONEY,KC) values ('A1','可乐','330ml','01',1,0,2.5,25,10)
insert into D1801 (WL_ID,WL_NAME,WL_GG,CLASS_ID,WL_YS,CHECK_KC,DJ,MONEY,KC) values ('A2','薯片',NULL,'01',1,1,2,0,0)
insert into D1801 (WL_ID,WL_NAME,WL_GG,CLASS_ID,WL_YS,CHECK_KC,DJ,MONEY,KC) values ('D1','绿茶','500ml','04',1,0,2,40,20)
insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,cgj) values (1,'A1','01','6900000000011',1,3,2.8,2.5)
insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,cgj) values (0,'A1','02','6900000000028',12,33,30,30)
insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,cgj) values (1,'A2','01','6900000000035',1,5,4.5,2)
insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,cgj) values (1,'D1','01','6900000000042',1,4,3.8,2)
insert into D1801DWTM values(1,'2000000000015')
insert into D1801DWSJ (ADW,CK_ID, SJ, VIPSJ) values (1,'02',3.5,3.2)
INSERT INTO D1802 (WL_ID, CHECK_KC, CK_ID) VALUES ('A1',0,'01')
INSERT INTO D1802 (WL_ID, CHECK_KC, CK_ID) VALUES ('A2',1,'01')
INSERT INTO D1802 (WL_ID, CHECK_KC, CK_ID) VALUES ('D1',0,'01')
INSERT INTO D1802 (WL_ID, CHECK_KC, CK_ID) VALUES ('A1',0,'02')
update D1802 set KC=10 where WL_ID='A1'
update D1802 set KC=20 where WL_ID='D1'
insert into d701(CK_ID, ZD_ID, ZD_NAME, ZD_KEY,db, BDATE, EDATE) values ('01','105','一号机','K105','1','2024-01-01','2024-01-01')
insert into d701(CK_ID, ZD_ID, ZD_NAME, ZD_KEY,db, BDATE, EDATE) values ('02','205','二号机','K205','0','2024-01-01','2024-01-01')
INSERT INTO sys_USER (USER_ID, USER_NAME,PYM, BM_ID,POS_QS,POS) VALUES ('U1','收银员','SYY',NULL,'111111111111111111',1)
insert into SYS_USER_CK values('U1','01',1)
insert into SYS_USER_CK values('U1','02',0)
INSERT INTO D702 (VIPID, VIPNAME, PYM, VIPF, VIPM, VIPC, T, VIP_SJ) VALUES ('V001','张三','ZS',100,50,5,0,1)
)";

struct Server : Store {
    Server()
    {
        const QString r = exec(QString::fromUtf8(kFixture));
        EXPECT_EQ(r, QStringLiteral("Y")) << r.toStdString();
    }
    explicit Server(const CopyOf &from) : Store(from) {}
};

// The fixture's server made once in this program, for tables of cases that
// each start from it.
Store::CopyOf madeServer()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        Server s;
        s.session.reset();
        s.db.reset();
        const QString made = dir.filePath(QStringLiteral("server.db"));
        if (!QFile::copy(s.dir.filePath(QStringLiteral("t.db")), made))
            throw std::runtime_error("cannot keep the fixture's server");
        return made;
    }();
    return {path};
}

} // namespace

TEST(Schema, LoadsWithItsSeedRows)
{
    Server s;
    struct Case { const char *query, *expected; } cases[] = {
        {"select count(*) from sys_co", "1"},
        {"select param from sys_co", "1,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,1,1,1,无码商品,1,1,1,1,1,0"},
        {"select t from d1999 where mtype=7190", "0"},
        {"select FNAME from D704C where FINDEX=1", "特价"},
        {"select count(*) from D704C where FINDEX=0", "1"},
        {"select JY_NAME from D1010 where JY_ID='1'", "现金"},
        {"select count(*) from D1801 where WL_ID='00' or WL_ID='000'", "2"},
        {"select count(*) from sys_MODUL where MAIN_ID=0", "7"},
        {"select CHS_NAME from sys_MODUL where MOD_ID=717", "POS日结"},
        {"select count(*) from sys_MODUL m where MAIN_ID<>0 and not exists "
         "(select * from sys_MODUL p where p.MOD_ID=m.MAIN_ID)", "0"},
        {"select count(*) from sys_GROUP where GROUP_ID=263", "12"},
        {"select count(*) from sys_user", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.one(QString::fromUtf8(c.query)), QString::fromUtf8(c.expected)) << c.query;

    Store local(true);
    for (const char *t : {"D712", "D712A", "D703", "SYS_LOG_LOGIN", "DB_INFO", "DB_PAO", "d1801dwtmp", "V704",
                          "D1003", "D1007", "D1101", "D701", "D702", "D711", "D704", "D704A", "D704B", "D704C",
                          "D1801", "D1801DW", "SYS_USER", "SYS_CO"})
        EXPECT_EQ(local.one(QStringLiteral("select count(*) from ") + QLatin1String(t)), QStringLiteral("0")) << t;
}

TEST(Schema, InsertsWithoutColumnListLandInTheirColumns)
{
    Server s;
    Store local(true);
    struct Case { bool local; const char *insert, *check, *expected; } cases[] = {
        {false, "insert into D1004 ValueS('03','日用','说明','01','RY')",
         "select CLASS_NAME, CLASS_NOTE, OID, PYM from D1004 where CLASS_ID='03'", "[(日用,说明,01,RY)]"},
        {false, "insert into sys_USER_CK values('U2','02','1')", "select CK_ID, W from sys_USER_CK where USER_ID='U2'",
         "[(02,1)]"},
        {false, "insert into D1801DWTM values(3,'2000000000022')", "select ADW from D1801DWTM where TM='2000000000022'",
         "[(3)]"},
        {false, "insert into D711 ValueS('4','夜班')", "select CLASSNAME from D711 where CLASSID='4'", "[(夜班)]"},
        {false, "INSERT INTO D704 VALUES(2,'02','1','1','说明','0','1','10','9','8','2024-03-01','2024-03-31 12:00:00')",
         "select FINDEX, I, T, FA, CLAZK, F1, F3, BDATE, EDATE from D704 where CK_ID='02'",
         "[(2,1,1,说明,1,10,8,2024-03-01 00:00:00,2024-03-31 12:00:00)]"},
        {false, "INSERT INTO D713 SELECT '10001-' + CK_ID AS NOID, CK_ID, GETDATE(), 'U1', NULL FROM D1007 WHERE CK_ID='01'",
         "select NOID, CK_ID, BDATE, USER_ID, NOTE from D713", "[(10001-01,01,2024-03-15 10:30:00,U1,NULL)]"},
        {false, "insert into sys_USER_SPA VALUES ('R1','U1')", "select SP_ID from sys_USER_SPA where USER_ID='U1'",
         "[(R1)]"},
        {true, "INSERT INTO D711  VALUES('1','早班')", "select CLASSNAME from D711 where CLASSID='1'", "[(早班)]"},
        {true, "INSERT INTO D1801 VALUES('A1','可乐','330ml','KL','01')",
         "select WL_NAME, WL_GG, PYM, CLASS_ID from D1801", "[(可乐,330ml,KL,01)]"},
        {true, "INSERT INTO SYS_CO VALUES('1,1,6')", "select PARAM from SYS_CO", "[(1,1,6)]"},
        {true, "insert into d1801dwtmp select * from d1801dw", "select count(*) from d1801dwtmp", "[(0)]"},
    };
    for (const Case &c : cases) {
        Store &st = c.local ? local : s;
        EXPECT_EQ(st.exec(QString::fromUtf8(c.insert)), QStringLiteral("Y")) << c.insert;
        EXPECT_EQ(show(st.rows(QString::fromUtf8(c.check))), std::string(c.expected)) << c.insert;
    }
}

TEST(Schema, BusinessRules)
{
    // Each case starts from the fixture: setup, then the statement, whose result
    // must be "Y" or hold the refusal word, then a check of what stands.
    struct Case {
        const char *name, *setup, *statement, *result, *check, *expected;
    } cases[] = {
        {"bill defaults", "",
         "INSERT INTO D712 (NOID, CK_ID,ZD_ID, CLASSID, VIPID,VIPF, yw_id,BDATE,USER_ID,S1,S2,S3,S4,S5,S6,S7, NOTE) "
         "VALUES ('10510000001','01','105','1',NULL,0,NULL,'2024-03-15 10:00:00','U1',3,0,0,0,0,5,2,NULL)",
         "Y", "select T, F, TJ, M, CI, CU, case when RDATE is null then 0 else 1 end from D712", "[(0,1,0,0,0,0,1)]"},
        {"bill number taken",
         "INSERT INTO D712 (NOID, BDATE) VALUES ('10510000001','2024-03-15 09:00:00')",
         "INSERT INTO D712 (NOID, BDATE) VALUES ('10510000001','2024-03-15 10:00:00')", "PK_D712",
         "select count(*) from D712", "[(1)]"},
        {"shortage refused", "", "update D1802 set KC=KC-12 where WL_ID='A1' and CK_ID='01'", "库存不足",
         "select KC from D1802 where WL_ID='A1' and CK_ID='01'", "[(10)]"},
        {"down to zero", "", "update D1802 set KC=KC-10 where WL_ID='A1' and CK_ID='01'", "Y",
         "select KC from D1802 where WL_ID='A1' and CK_ID='01'", "[(0)]"},
        {"negative allowed by the item", "", "update D1802 set KC=KC-5 where WL_ID='A2'", "Y",
         "select KC from D1802 where WL_ID='A2'", "[(-5)]"},
        {"close-style update from", "",
         "update d1802 set kc = kc-b.sl from (select 'A1' as wl_id, '01' as ck_id, 12 as sl) b "
         "where d1802.wl_id=b.wl_id and d1802.ck_id=b.ck_id",
         "库存不足", "select KC from D1802 where WL_ID='A1' and CK_ID='01'", "[(10)]"},
        {"new stock row follows the item", "", "INSERT INTO D1802 (WL_ID, CK_ID) VALUES ('A2','02')", "Y",
         "select CHECK_KC from D1802 where WL_ID='A2' and CK_ID='02'", "[(1)]"},
        {"7190 off: a bill line keeps the stock", "",
         "INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) "
         "VALUES('10510000001',1,'A1',1,'01','3','3','3','9','1',' ','0','0')",
         "Y", "select KC from D1802 where WL_ID='A1' and CK_ID='01'", "[(10)]"},
        {"7190 on: a bill line takes its stock", "update d1999 set t=1 where mtype=7190",
         "INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) "
         "VALUES('10510000001',1,'A1',1,'01','3','3','3','9','1',' ','0','0')",
         "Y", "select D1802.KC, D1801.KC, D1801.MONEY from D1802 inner join D1801 on D1801.WL_ID=D1802.WL_ID "
              "where D1802.WL_ID='A1' and D1802.CK_ID='01'", "[(7,7,17.5)]"},
        {"7190 on: a case beyond the stock", "update d1999 set t=1 where mtype=7190",
         "INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) "
         "VALUES('10510000001',1,'A1',2,'01','1','33','33','33','1',' ','0','0')",
         "库存不足", "select count(*) from D712A", "[(0)]"},
        {"7190 on: a removed line gives its stock back",
         "update d1999 set t=1 where mtype=7190 "
         "INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) "
         "VALUES('10510000001',1,'A1',1,'01','4','3','3','12','1',' ','0','0')",
         "delete from D712A where NOID='10510000001'", "Y",
         "select KC from D1802 where WL_ID='A1' and CK_ID='01'", "[(10)]"},
        {"7190 on: a line without a unit takes nothing", "update d1999 set t=1 where mtype=7190",
         "INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, i, oDJ, DJ, MONEY, ZK, NOTE) "
         "VALUES ('10510000002','000','1',NULL,NULL,'1',0,'50','50','50','1',' ')",
         "Y", "select KC from D1802 where WL_ID='A1' and CK_ID='01'", "[(10)]"},
        {"a bill's lines go with it",
         "INSERT INTO D712 (NOID, BDATE) VALUES ('10510000001','2024-03-15 09:00:00') "
         "INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) "
         "VALUES('10510000001',1,'A1',1,'01','1','3','3','3','1',' ','0','0')",
         "delete from d712 where NOID='10510000001'", "Y", "select count(*) from D712A", "[(0)]"},
        {"a delivery's lines go with it",
         "INSERT INTO D8102(C,T,NOID,KH_GYS_ID,CK_ID, BDATE, SEND_ID,YW_ID, USER_ID, NOTE,TOLMONEY) "
         "VALUES (0,0,'S1','K1','01','2024-03-05','01','01','U1','',3) "
         "INSERT INTO D8102A(D8101AID,NOID,WL_ID,ADW,CK_ID,SL,SJ,SMONEY, DJ, MONEY, NOTE) "
         "VALUES (NULL,'S1','A1',1,'01',1,3,3,2.5,2.5,'')",
         "delete from d8102 Where NOID='S1'", "Y", "select count(*) from D8102A", "[(0)]"},
        {"a user's rights go with it",
         "INSERT INTO sys_USER (USER_ID, USER_NAME) VALUES ('U2','二号') "
         "insert into sys_USER_LIST (USER_ID, MOD_ID, READER_ALL) values ('U1',101,'1') "
         "insert into sys_USER_LIST (USER_ID, MOD_ID, READER_ALL) values ('U2',101,'1') "
         "insert into sys_USER_SP (SP_ID, SP_NAME) values ('R1','收银组') "
         "insert into sys_USER_SPA values ('R1','U1') insert into sys_USER_SPA values ('R1','U2') "
         "insert into SYS_USER_CK values('U2','01',1)",
         "delete from SYS_USER Where USER_ID='u1'", "Y",
         "select (select count(*) from sys_USER_LIST where USER_ID='U1'), (select count(*) from sys_USER_SPA where "
         "USER_ID='U1'), (select count(*) from sys_USER_CK where USER_ID='U1'), (select count(*) from sys_USER_LIST "
         "where USER_ID <> 'EVERYONE') + (select count(*) from sys_USER_SPA) + (select count(*) from sys_USER_CK)",
         "[(0,0,0,3)]"},
        {"a role's rights and members go with it",
         "insert into sys_USER_SP (SP_ID, SP_NAME) values ('R1','收银组') "
         "insert into sys_USER_SP (SP_ID, SP_NAME) values ('R2','店长') "
         "insert into sys_USER_SP_LIST (SP_ID, MOD_ID, READER_ALL) values ('R1',101,'1') "
         "insert into sys_USER_SP_LIST (SP_ID, MOD_ID, READER_ALL) values ('R2',101,'1') "
         "insert into sys_USER_SPA values ('R1','U1') insert into sys_USER_SPA values ('R2','U1')",
         "delete from SYS_USER_SP Where SP_ID='r1'", "Y",
         "select (select count(*) from sys_USER_SP_LIST where SP_ID='R1'), (select count(*) from sys_USER_SPA where "
         "SP_ID='R1'), (select count(*) from sys_USER_SP_LIST where SP_ID <> 'EVERYONE') + (select count(*) from sys_USER_SPA)",
         "[(0,0,2)]"},
        {"count card beyond its uses", "", "update d702 set vipc=vipc+(-6) where vipid='V001'", "消费次数",
         "select VIPC from D702", "[(5)]"},
        {"count card to its last use", "", "update d702 set vipc=vipc+(-5) where vipid='V001'", "Y",
         "select VIPC from D702", "[(0)]"},
        {"count card top-up", "", "update d702 set vipc=vipc+10 where vipid='V001'", "Y", "select VIPC from D702",
         "[(15)]"},
        {"bill before the period", "",
         "INSERT INTO D712 (NOID, CK_ID, BDATE) VALUES ('10510000003','01','2024-02-29 23:59:59')", "期间",
         "select count(*) from D712", "[(0)]"},
        {"bill on the period's first day", "",
         "INSERT INTO D712 (NOID, CK_ID, BDATE) VALUES ('10510000003','01','2024-03-01 00:00:00')", "Y",
         "select count(*) from D712", "[(1)]"},
        {"bill before the period, check off",
         "update sys_co set param='1,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,0,1,1,无码商品,1,1,1,1,1,0'",
         "INSERT INTO D712 (NOID, CK_ID, BDATE) VALUES ('10510000003','01','2024-02-29 23:59:59')", "Y",
         "select count(*) from D712", "[(1)]"},
        {"bill before the period, short parameter list (padded with 1)", "update sys_co set param='1,1,6'",
         "INSERT INTO D712 (NOID, CK_ID, BDATE) VALUES ('10510000003','01','2024-02-29 23:59:59')", "期间",
         "select count(*) from D712", "[(0)]"},
        {"stock document before the period", "",
         "INSERT INTO D8401(T,NOID,CK_ID,BDATE,STRPARAM1,USER_ID, NOTE) VALUES (0,'L1','01','2024-02-10','','U1','')",
         "期间", "select count(*) from D8401", "[(0)]"},
        {"stock document moved before the period",
         "INSERT INTO D8303(T,NOID,CK_ID,CK_ID_IN,BDATE,STRPARAM1,USER_ID, NOTE) VALUES (0,'T1','01','02','2024-03-05','','U1','')",
         "update D8303 set BDATE='2024-02-28',EDATE=getdate() where NOID='T1'", "期间",
         "select convert(char(10),BDATE,20) from D8303", "[(2024-03-05)]"},
        {"old stock document approved",
         "update sys_co set param='1,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,0' "
         "INSERT INTO D8401(T,NOID,CK_ID,BDATE,STRPARAM1,USER_ID, NOTE) VALUES (0,'L1','01','2024-02-10','','U1','') "
         "update sys_co set param='1,1,6'",
         "update D8401 set T=1, SK='U1', SDATE=getdate() where NOID='L1'", "Y", "select T from D8401", "[(1)]"},
        {"initialisation clears old documents",
         "update sys_co set param='1,1,6,1,1,1,1,1,1,0,1,99,5,6,1,1,4,1,1,1,0' "
         "INSERT INTO D8401(T,NOID,CK_ID,BDATE,STRPARAM1,USER_ID, NOTE) VALUES (0,'L1','01','2024-02-10','','U1','') "
         "update sys_co set param='1,1,6'",
         "DELETE FROM[D8401];DELETE FROM[D8401A];update SYS_CO SET CK_END_DATE ='2024-01-01'", "Y",
         "select count(*) from D8401", "[(0)]"},
    };
    for (const Case &c : cases) {
        Server s(madeServer());
        if (*c.setup) {
            ASSERT_EQ(s.exec(QString::fromUtf8(c.setup)), QStringLiteral("Y")) << c.name;
        }
        const QString r = s.exec(QString::fromUtf8(c.statement));
        if (std::string(c.result) == "Y")
            EXPECT_EQ(r, QStringLiteral("Y")) << c.name;
        else
            EXPECT_TRUE(r.contains(QString::fromUtf8(c.result))) << c.name << ": " << r.toStdString();
        EXPECT_EQ(show(s.rows(QString::fromUtf8(c.check))), std::string(c.expected)) << c.name;
    }
}

TEST(Schema, WarehouseViews)
{
    Server s;
    EXPECT_EQ(show(s.rows(QStringLiteral("SELECT CK_ID, CK_NAME, KH, w, pym FROM VIEW_CK T where (user_id='u1') "
                                         "order by CK_ID"))),
              "[(01,总店,写,1,ZD),(02,分店,读,0,FD)]");
    EXPECT_EQ(show(s.rows(QStringLiteral("SELECT  CK_ID, CK_NAME,KH FROM VIEW_CK T  where (user_id='U1')  and (w=1)"))),
              "[(01,总店,写)]");
    EXPECT_EQ(show(s.rows(QStringLiteral("if exists (select top 1 ck_qs from sys_co  where ck_qs=1) select CK_ID, "
                                         "CK_NAME FROM VIEW_CK  where (user_id='U1')  else select ck_id,ck_name from "
                                         "d1007 "))),
              "[(01,总店),(02,分店)]");
    // Every unit in every warehouse; the branch price of ADW 1 in warehouse 02.
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from V_CKSJ")), QStringLiteral("8"));
    EXPECT_EQ(show(s.rows(QStringLiteral("select CK_ID, SJ, VIPSJ, TM, WL_ID, DW_ID from V_CKSJ where ADW=1 order by CK_ID"))),
              "[(01,3,2.8,6900000000011,A1,01),(02,3.5,3.2,6900000000011,A1,01)]");
}

namespace {

// What the synchronisation copies into the till's local store for a terminal,
// with the unit prices of the terminal's warehouse.
void syncLocalStore(Store &server, Store &local, const QString &ck)
{
    auto copy = [&](const QString &query, const QString &insertHead, int columns) {
        CallResult r = server.session->run(query);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        QString batch;
        for (const auto &row : r.rows->rows) {
            QStringList values;
            for (int i = 0; i < columns; ++i) {
                const QVariant &v = row[size_t(i)];
                if (v.isNull())
                    values << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::QDateTime)
                    values << tovix::sqltext::sqlDateTime(v.toDateTime());
                else
                    values << tovix::sqltext::QuotedStr(cellText(v));
            }
            batch += insertHead + QStringLiteral(" VALUES(") + values.join(QLatin1Char(',')) + QStringLiteral(");");
        }
        if (!batch.isEmpty()) {
            ASSERT_EQ(local.exec(batch), QStringLiteral("Y"));
        }
    };
    const QString w = tovix::sqltext::QuotedStr(ck);
    copy(QStringLiteral("SELECT FINDEX, I, FA, CLA, CLAZK, F1, F2, F3, BDATE, EDATE FROM D704 WHERE T=1 AND CK_ID=") + w,
         QStringLiteral("INSERT INTO D704 (findex, I, fa, cla, clazk, F1, F2, F3, BDATE, EDATE)"), 10);
    copy(QStringLiteral("SELECT ID, I, ADW, SJT, VIPSJT, WL_ID, BDATE, EDATE FROM D704A WHERE CK_ID=") + w,
         QStringLiteral("INSERT INTO D704A (ID, I, ADW, SJT, VIPSJT, WL_ID, bdate, edate)"), 8);
    copy(QStringLiteral("SELECT CLASS_ID, SJT, VIPSJT FROM D704B WHERE CK_ID=") + w,
         QStringLiteral("INSERT INTO D704B (CLASS_ID, SJT, VIPSJT)"), 3);
    copy(QStringLiteral("SELECT FINDEX, FNAME FROM D704C"), QStringLiteral("INSERT INTO D704C (FINDEX, FNAME)"), 2);
    copy(QStringLiteral("SELECT DW_ID,DW_NAME,PYM FROM D1003"), QStringLiteral("INSERT INTO D1003 (DW_ID,DW_NAME,PYM)"), 3);
    copy(QStringLiteral("SELECT D1801.WL_ID, WL_NAME, WL_GG, PYM,CLASS_ID FROM D1801 INNER JOIN  D1802 ON D1801.WL_ID = "
                        "D1802.WL_ID AND D1802.CK_ID=") + w +
             QStringLiteral(" UNION  SELECT WL_ID, WL_NAME, WL_GG, PYM,CLASS_ID FROM D1801 WHERE WL_ID = '00' OR  WL_ID = '000'"),
         QStringLiteral("INSERT INTO D1801"), 5);
    // The unit query, with the warehouse's prices (V_CKSJ) in place of the list prices.
    copy(QStringLiteral("SELECT D1801DW.ADW, D1801DW.T, D1801DW.WL_ID, D1801DW.DW_ID,  D1801DW.ABASE, D1801DW.SJ,D1801DW.VIPSJ, "
                        "D1801DW.TM FROM V_CKSJ D1801DW INNER JOIN  D1801 ON D1801DW.WL_ID = D1801.WL_ID INNER JOIN D1802 ON "
                        "D1801.WL_ID = D1802.WL_ID WHERE (D1802.CK_ID =") + w + QStringLiteral(") AND D1801DW.CK_ID=") + w +
             QStringLiteral(" UNION ALL SELECT D1801DW.ADW, D1801DW.T, D1801DW.WL_ID, D1801DW.DW_ID, D1801DW.ABASE, D1801DW.SJ, "
                            "D1801DW.VIPSJ, D1801DWTM.TM FROM V_CKSJ D1801DW INNER JOIN D1801DWTM ON D1801DW.ADW = "
                            "D1801DWTM.ADW INNER JOIN D1802 ON D1801DW.WL_ID = D1802.WL_ID WHERE (D1802.CK_ID =") + w +
             QStringLiteral(") AND D1801DW.CK_ID=") + w,
         QStringLiteral("INSERT INTO D1801DW (ADW, T, WL_ID, DW_ID, ABASE, SJ, VIPSJ, TM)"), 8);
}

Rows offlineLookup(Store &local, const QString &code)
{
    const QString prep =
        QStringLiteral("delete from d1801dwtmp;insert into d1801dwtmp select * from d1801dw where (D1801DW.tm='") + code +
        QStringLiteral("');insert into d1801dwtmp select * from (select * from d1801dw where (D1801DW.tm like'%") + code +
        QStringLiteral("%') ORDER BY TM limit 20) aa  where not exists(select * from d1801dwtmp);");
    EXPECT_EQ(local.exec(prep), QStringLiteral("Y"));
    return local.rows(QStringLiteral(
        "SELECT * FROM (SELECT D1801.WL_ID,D1801dw.tm, D1801.WL_NAME, D1801.WL_GG, D1801DW.ADW, D1003.DW_ID,D1003.DW_NAME, "
        "D1801DW.ABASE, D1801DW.SJ AS ODJ, A.SJ, A.VIPSJ, A.SJT, A.VIPSJT, A.I, D704C.FNAME FROM (select d1801dw.* from "
        "d1801dwtmp d1801dw inner join d1801 on d1801dw.wl_id=d1801.wl_id) d1801dw  INNER JOIN D1801 ON D1801.WL_ID = "
        "D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID INNER JOIN (SELECT V704.findex, V704.I, V704.ADW, "
        "V704.SJ, V704.VIPSJ, V704.SJT, V704.VIPSJT FROM (SELECT ADW, MAX(findex) AS findex FROM V704 GROUP BY ADW) A "
        "INNER JOIN V704 ON A.ADW = V704.ADW AND A.findex = V704.findex ) A ON A.ADW = D1801DW.ADW INNER JOIN D704C ON "
        "D704C.FINDEX = A.I ) TMP "));
}

Rows sorted(Rows r)
{
    std::sort(r.begin(), r.end());
    return r;
}

} // namespace

TEST(Schema, OnlineAndOfflineLookUpAgree)
{
    Server s;
    // Promotions of warehouse 01: a special price for A1's bottle (slot 1,
    // priority 3), a discount for A1's case (slot 2, priority 2, ended
    // yesterday), 10 % off the drinks (slot 3, priority 1).
    ASSERT_EQ(s.exec(QStringLiteral(
                  "INSERT INTO D704 VALUES(0,'01','0','1','','0','0','0','0','0','1990-01-01','2050-01-01');"
                  "INSERT INTO D704 VALUES(3,'01','1','1','','0','0','0','0','0','2024-03-10','2024-03-20');"
                  "INSERT INTO D704 VALUES(2,'01','2','1','','0','0','0','0','0','2024-03-01','2024-03-31');"
                  "INSERT INTO D704 VALUES(1,'01','3','1','','0','0','0','0','0','2024-03-15 08:00:00','2024-03-15 22:00:00');"
                  "INSERT INTO D704A (I, ADW,CK_ID,WL_ID,SJT,VIPSJT,bdate,edate) VALUES (1,1,'01','A1',2.5,2.2,'2024-03-10 00:00:00','2024-03-15 00:00:00');"
                  "INSERT INTO D704A (I, ADW,CK_ID,WL_ID,SJT,VIPSJT,bdate,edate) VALUES (2,2,'01','A1',0.9,0.8,'2024-03-01 00:00:00','2024-03-14 23:59:59');"
                  "INSERT INTO D704A (I, ADW,CK_ID,WL_ID,SJT,VIPSJT,bdate,edate) VALUES (2,3,'01','A2',0.9,NULL,'2024-03-01 00:00:00','2024-03-31 00:00:00');"
                  "INSERT INTO D704b (CLASS_ID,CK_ID,SJT,VIPSJT) VALUES ('04','01',0.9,0.85)")),
              QStringLiteral("Y"));
    struct Case { const char *terminal, *code, *expected; } cases[] = {
        // exact main barcode, special price (its validity ends today at midnight: valid all day)
        {"105", "6900000000011", "[(A1,6900000000011,可乐,330ml,1,01,瓶,1,3,2.5,2.2,2.5,2.2,1,特价)]"},
        // exact extra barcode of the same unit
        {"105", "2000000000015", "[(A1,2000000000015,可乐,330ml,1,01,瓶,1,3,2.5,2.2,2.5,2.2,1,特价)]"},
        // the case's discount ended yesterday: its own price
        {"105", "6900000000028", "[(A1,6900000000028,可乐,330ml,2,02,箱,12,33,33,30,1,1,0,)]"},
        // a discount: 5 * 0.9, member 4.5 * 0.9
        {"105", "6900000000035", "[(A2,6900000000035,薯片,NULL,3,01,瓶,1,5,4.5,4.05,0.9,0.9,2,打折)]"},
        // category discount of the drinks
        {"105", "6900000000042", "[(D1,6900000000042,绿茶,500ml,4,01,瓶,1,4,3.6,3.23,0.9,0.85,3,类别折扣)]"},
        // no exact barcode: every unit whose barcode contains the text
        {"105", "00000000", "[(A1,2000000000015,可乐,330ml,1,01,瓶,1,3,2.5,2.2,2.5,2.2,1,特价),"
                            "(A1,6900000000011,可乐,330ml,1,01,瓶,1,3,2.5,2.2,2.5,2.2,1,特价),"
                            "(A1,6900000000028,可乐,330ml,2,02,箱,12,33,33,30,1,1,0,),"
                            "(A2,6900000000035,薯片,NULL,3,01,瓶,1,5,4.5,4.05,0.9,0.9,2,打折),"
                            "(D1,6900000000042,绿茶,500ml,4,01,瓶,1,4,3.6,3.23,0.9,0.85,3,类别折扣)]"},
        {"105", "7777", "[]"},
        // the branch: its own price for A1, no promotions, only its stocked item
        {"205", "6900000000011", "[(A1,6900000000011,可乐,330ml,1,01,瓶,1,3.5,3.5,3.2,1,1,0,)]"},
        {"205", "6900000000042", "[]"},
        {"999", "6900000000011", "[]"},
    };
    for (const Case &c : cases) {
        const Rows online = s.rows(QStringLiteral("EXEC SYS_POS @TM='") + QLatin1String(c.code) +
                                   QStringLiteral("',@ZD_ID='") + QLatin1String(c.terminal) + QLatin1Char('\''));
        EXPECT_EQ(show(sorted(online)), std::string(c.expected)) << c.terminal << " " << c.code;
        const QString ck = s.one(QStringLiteral("select CK_ID from D701 where ZD_ID='") + QLatin1String(c.terminal) +
                                 QLatin1Char('\''));
        if (ck == QLatin1String("<none>"))
            continue;
        Store local(true);
        syncLocalStore(s, local, ck);
        EXPECT_EQ(show(sorted(offlineLookup(local, QLatin1String(c.code)))), std::string(c.expected))
            << "offline " << c.terminal << " " << c.code;
    }
}

TEST(Schema, LookUpKeepsTwentyCandidatesInBarcodeOrder)
{
    Server s;
    QString batch;
    for (int i = 0; i < 25; ++i)
        batch += QStringLiteral("insert into D1801DWTM values(4,'55%1');").arg(100 + i);
    ASSERT_EQ(s.exec(batch), QStringLiteral("Y"));
    const Rows online = s.rows(QStringLiteral("EXEC SYS_POS @TM='55',@ZD_ID='105'"));
    ASSERT_EQ(online.size(), 20u);
    EXPECT_EQ(online.front()[1], QStringLiteral("55100"));
    EXPECT_EQ(online.back()[1], QStringLiteral("55119"));
    Store local(true);
    syncLocalStore(s, local, QStringLiteral("01"));
    EXPECT_EQ(sorted(offlineLookup(local, QStringLiteral("55"))), sorted(online));
}

TEST(Schema, UnitSaveAndRemoval)
{
    Server s;
    // A changed unit row, as the item card sends it, then the main-unit guard.
    EXPECT_EQ(s.exec(QStringLiteral("exec SYS_DW @t='False',@adw='2',@tm='6900000000059',@dw_id='02',@abase=24,@cgj=55,"
                                    "@pfj=60,@vipsj=58,@sj=62;")),
              QStringLiteral("Y"));
    EXPECT_EQ(show(s.rows(QStringLiteral("select T, TM, DW_ID, ABASE, CGJ, PFJ, VIPSJ, SJ from D1801DW where ADW=2"))),
              "[(0,6900000000059,02,24,55,60,58,62)]");
    EXPECT_EQ(s.exec(QStringLiteral("exec SYS_DW @t='1',@adw='3',@tm='6900000000035',@dw_id='01',@abase=1,@cgj=2,@pfj=4,"
                                    "@vipsj=4.5,@sj=5.5;")),
              QStringLiteral("Y"));
    EXPECT_EQ(s.one(QStringLiteral("select SJ from D1801DW where ADW=3")), QStringLiteral("5.5"));

    // A unit that a bill line uses stays, whole batch rolled back.
    ASSERT_EQ(s.exec(QStringLiteral("INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) "
                                    "VALUES('10510000001',1,'A1',1,'01','1','3','3','3','1',' ','0','0')")),
              QStringLiteral("Y"));
    const QString refused = s.exec(QStringLiteral("update D1801 set WL_NAME='新名' where WL_ID='A1';"
                                                  "exec SYS_DW @status=0,@t=0,@adw='1',@tm='',@dw_id='',@abase=1,@cgj=1,"
                                                  "@vipsj=1,@pfj=1,@sj=1;"));
    EXPECT_TRUE(refused.contains(QStringLiteral("不能删除"))) << refused.toStdString();
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D1801DW where ADW=1")), QStringLiteral("1"));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D1801DWTM where ADW=1")), QStringLiteral("1"));
    EXPECT_EQ(s.one(QStringLiteral("select WL_NAME from D1801 where WL_ID='A1'")), QStringLiteral("可乐"));

    // An unused unit goes with its barcodes, warehouse prices and promotion prices.
    ASSERT_EQ(s.exec(QStringLiteral("insert into D1801DWTM values(2,'2000000000022');"
                                    "insert into D1801DWSJ (ADW,CK_ID, SJ, VIPSJ) values (2,'02',30,29);"
                                    "INSERT INTO D704A (I, ADW,CK_ID,WL_ID,SJT,VIPSJT,bdate,edate) VALUES "
                                    "(1,2,'01','A1',30,29,'2024-03-01','2024-03-31')")),
              QStringLiteral("Y"));
    EXPECT_EQ(s.exec(QStringLiteral("exec SYS_DW @status=0,@t=0,@adw='2',@tm='',@dw_id='',@abase=1,@cgj=1,@vipsj=1,"
                                    "@pfj=1,@sj=1;")),
              QStringLiteral("Y"));
    for (const char *t : {"D1801DW", "D1801DWTM", "D1801DWSJ", "D704A"})
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from ") + QLatin1String(t) + QStringLiteral(" where ADW=2")),
                  QStringLiteral("0"))
            << t;
}

// Count lines whose book stock, counted total (what the count's entries
// hold of the item in base units), difference or value do not agree.
const QString kCountLinesOff = QStringLiteral(
    "select count(*) from D8301A l join D1801DW w on w.ADW=l.ADW where w.T<>1 or w.WL_ID<>l.WL_ID or l.KC<0 or "
    "l.SL1<0 or abs(l.SL1-l.KC-l.SL)>0.0001 or abs(l.SL*l.DJ-l.MONEY)>0.01 or l.DJ<=0 or l.SL1<>isnull((select "
    "sum(e.SL*u.ABASE) from D8300A e join D8300 eh on eh.NOID=e.NOID join D1801DW u on u.ADW=e.ADW where "
    "eh.D8301NOID=l.NOID and e.WL_ID=l.WL_ID),-1)");
// Entries with lines, bound to a count of their warehouse.
const QString kCountEntries = QStringLiteral(
    "select count(*) from D8300 e join D8301 c on c.NOID=e.D8301NOID and c.CK_ID=e.CK_ID where exists (select 1 from "
    "D8300A l where l.NOID=e.NOID)");

TEST(Schema, AdministratorAndDemoDataLoad)
{
    Store s;
    QFile admin(QStringLiteral(TOVIX_SOURCE_DIR "/modules/system/schema/admin.sql.in"));
    ASSERT_TRUE(admin.open(QIODevice::ReadOnly));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex());
    for (const QString &b : splitBatches(QString::fromUtf8(admin.readAll()).replace(QStringLiteral("$(ADMIN_MD5)"), md5)))
        ASSERT_EQ(s.exec(b), QStringLiteral("Y"));
    // The login compares the digest as typed (upper case) with the stored one.
    EXPECT_EQ(s.one(QStringLiteral("select user_name from sys_user where user_id='admin' and password='") + md5.toUpper() +
                    QLatin1Char('\'')),
              QStringLiteral("管理员"));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from sys_USER_LIST where USER_ID='ADMIN' and OT1='1'")),
              s.one(QStringLiteral("select count(*) from sys_MODUL where MAIN_ID<>0 and OT1<>' '")));
    // The user list joins the departments: the administrator is in the seed's "00".
    EXPECT_EQ(s.one(QStringLiteral("select D1008.BM_ID + ' ' + D1008.BM_NAME from sys_user inner join D1008 "
                                   "on sys_user.BM_ID=D1008.BM_ID where sys_user.USER_ID='ADMIN'")),
              QStringLiteral("00 系统管理"));

    tovix::demo::DemoOptions o;
    o.items = 200;
    o.members = 30;
    o.days = 10;
    o.billLines = 400;
    o.password = QStringLiteral("demo");
    o.today = QDate(2024, 3, 15);
    o.closes.days = 12; // two days before the first bill, three days of bills, the last week open
    o.seed = 20240302; // a stream whose count finds a difference
    // A database made in a later month opens its stock period there: the data
    // moves it back before its first bill goes in.
    ASSERT_EQ(s.exec(QStringLiteral("UPDATE sys_co SET CK_END_DATE='2024-06-01'")), QStringLiteral("Y"));
    std::ostringstream text;
    tovix::demo::writeDemoData(text, o);
    for (const QString &b : splitBatches(QString::fromStdString(text.str())))
        ASSERT_EQ(s.exec(b), QStringLiteral("Y")) << b.left(300).toStdString();
    EXPECT_GE(s.one(QStringLiteral("select count(*) from D712A")).toInt(), 400);
    // The cashiers' role: the four cashiers, every right that applies on the POS modules.
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from sys_USER_SPA A inner join sys_USER_SP S on S.SP_ID=A.SP_ID "
                                   "where S.SP_NAME='收银组' and A.USER_ID in ('01','02','03','04')")),
              QStringLiteral("4"));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from sys_USER_SP_LIST where SP_ID='01' and NEW='1'")),
              s.one(QStringLiteral("select count(*) from sys_MODUL where MAIN_ID=7 and NEW<>' '")));
    EXPECT_NE(s.one(QStringLiteral("select count(*) from sys_USER_SP_LIST where SP_ID='01' and MOD_ID=719")),
              QStringLiteral("0"));
    // Outside the POS modules the role has a row per module and grants nothing.
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from sys_USER_SP_LIST where SP_ID='01' and MOD_ID in "
                                   "(select MOD_ID from sys_MODUL where MAIN_ID<>7 and MAIN_ID<>0)")),
              s.one(QStringLiteral("select count(*) from sys_MODUL where MAIN_ID<>7 and MAIN_ID<>0")));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from sys_USER_SP_LIST L inner join sys_MODUL M on "
                                   "M.MOD_ID=L.MOD_ID where L.SP_ID='01' and M.MAIN_ID<>7 and (L.READER_ALL='1' "
                                   "or L.NEW='1' or L.MODIFY='1' or L.DELETED='1' or L.OT1='1')")),
              QStringLiteral("0"));
    const QString code = s.one(QStringLiteral("select top 1 TM from D1801DW where T=1 order by ADW"));
    EXPECT_EQ(s.rows(QStringLiteral("EXEC SYS_POS @TM='") + code + QStringLiteral("',@ZD_ID='101'")).size(), 1u);

    // A few documents of every trade kind, each with lines.
    struct Kind {
        const char *head, *lines, *where;
    };
    const Kind kinds[] = {{"D8100", "D8100A", "1=1"}, {"D8101", "D8101A", "1=1"}, {"D8102", "D8102A", "C=0"},
                          {"D8102", "D8102A", "C=1"}, {"D8103", "D8103A", "1=1"}, {"D8201", "D8201A", "1=1"},
                          {"D8202", "D8202A", "C=0"}, {"D8202", "D8202A", "C=1"}, {"D8203", "D8203A", "1=1"}};
    for (const Kind &k : kinds) {
        SCOPED_TRACE(std::string(k.head) + " " + k.where);
        EXPECT_GE(s.one(QStringLiteral("select count(*) from %1 where %2").arg(k.head, k.where)).toInt(), 1);
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from %1 h where %2 and not exists (select 1 from %3 l where "
                                       "l.NOID=h.NOID)").arg(k.head, k.where, k.lines)),
                  QStringLiteral("0"));
    }
    // Linked lines point to a line of the same item; what approved returns
    // took is what their source lines hold; the identities go on after the
    // written IDs.
    for (const char *link : {"D8102A a join D8101A o on a.D8101AID=o.ID", "D8202A a join D8201A o on a.D8201AID=o.ID",
                             "D8103A a join D8102A o on a.D8102AID=o.ID", "D8203A a join D8202A o on a.D8202AID=o.ID"}) {
        SCOPED_TRACE(link);
        EXPECT_GE(s.one(QStringLiteral("select count(*) from ") + QLatin1String(link)).toInt(), 1);
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from ") + QLatin1String(link) +
                        QStringLiteral(" where a.WL_ID<>o.WL_ID or a.ADW<>o.ADW")),
                  QStringLiteral("0"));
    }
    for (const char *side : {"D8102A:D8103", "D8202A:D8203"}) {
        const QStringList t = QString::fromLatin1(side).split(u':');
        SCOPED_TRACE(side);
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from %1 s where SL_RETURN <> (select ISNULL(SUM(r.SL),0) from "
                                       "%2A r join %2 h on h.NOID=r.NOID where h.T=1 and r.%1ID=s.ID)")
                            .arg(t[0], t[1])),
                  QStringLiteral("0"));
    }
    // Receipts and payments of every type against approved documents of their
    // partner, types 0 and 1 the sum of their lines, type 2 without lines;
    // every document's SUMMONEY is what the lines against it hold, never
    // above its total; a few partners have opening balances.
    for (const char *side : {"D631:D631A:D8102:D8102NOID:D1102", "D641:D641A:D8202:D8202NOID:D1103"}) {
        const QStringList t = QString::fromLatin1(side).split(u':');
        SCOPED_TRACE(side);
        EXPECT_EQ(s.one(QStringLiteral("select count(distinct JY_KM) from %1").arg(t[0])), QStringLiteral("3"));
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from %2 l join %1 h on h.NOID=l.NOID join %3 d on d.NOID=l.%4 "
                                       "where d.T<>1 or d.C<>0 or d.KH_GYS_ID<>h.KH_GYS_ID or h.JY_KM=2")
                            .arg(t[0], t[1], t[2], t[3])),
                  QStringLiteral("0"));
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from %1 h where h.JY_KM<2 and h.MONEY<>(select SUM(l.MONEY) "
                                       "from %2 l where l.NOID=h.NOID)").arg(t[0], t[1])),
                  QStringLiteral("0"));
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from %1 d where d.SUMMONEY<>(select ISNULL(SUM(l.MONEY),0) "
                                       "from %2 l where l.%3=d.NOID) or d.SUMMONEY>d.TOLMONEY").arg(t[2], t[1], t[3])),
                  QStringLiteral("0"));
        EXPECT_GE(s.one(QStringLiteral("select count(*) from %1 where SUMMONEY>0").arg(t[2])).toInt(), 1);
        EXPECT_GE(s.one(QStringLiteral("select count(*) from %1 where BEGIN_MONEY>0").arg(t[4])).toInt(), 1);
    }
    // Daily closes: one document per warehouse and day up to eight days
    // back, each line on its warehouse's document with its figures agreeing;
    // the closed bills are those of the days closed, the last week's open,
    // and what they sold is what the closes hold.
    EXPECT_EQ(s.one(QStringLiteral("select count(distinct convert(varchar(10), BDATE, 120)) from D713")),
              QStringLiteral("5"));
    EXPECT_EQ(s.one(QStringLiteral("select max(convert(varchar(10), BDATE, 120)) from D713")),
              QStringLiteral("2024-03-07"));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D713A a left join D713 h on h.NOID=a.NOID and "
                                   "h.CK_ID=a.CK_ID where h.NOID is null")),
              QStringLiteral("0"));
    // The days before the first bill hold no more lines than their share of
    // the set's bill lines (400 over twelve days of closes: 66 for two days).
    const int madeUp = s.one(QStringLiteral("select count(*) from D713A a join D713 h on h.NOID=a.NOID where "
                                            "h.BDATE < '2024-03-05'")).toInt();
    EXPECT_GE(madeUp, 30);
    EXPECT_LE(madeUp, 66);
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D713A a join D1801DW w on w.ADW=a.ADW where w.T<>1 or "
                                   "w.WL_ID<>a.WL_ID or a.SL<=0 or abs(a.SL*a.DJ-a.MONEY)>0.01 or "
                                   "abs(a.SJ*a.SL-a.SMONEY)>0.01")),
              QStringLiteral("0"));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D712 where (T=1 and BDATE >= '2024-03-08') or (T=0 and "
                                   "BDATE < '2024-03-08')")),
              QStringLiteral("0"));
    EXPECT_GE(s.one(QStringLiteral("select count(*) from D712 where T=1")).toInt(), 1);
    EXPECT_EQ(s.one(QStringLiteral("select case when abs((select sum(a.SMONEY) from D713A a join D713 h on "
                                   "h.NOID=a.NOID where h.BDATE >= '2024-03-05') - (select sum(a.MONEY) from D712A a "
                                   "join D712 h on h.NOID=a.NOID where h.T=1)) < 0.01 then 'same' else 'differ' end")),
              QStringLiteral("same"));

    // Cash purchases carry their batches' expiry dates, receipts none; the
    // shelf-life reminder lists the approved ones due within 60 days, some
    // already passed, of stocked items.
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D8202A a join D8202 h on h.NOID=a.NOID where (h.C=1 and "
                                   "a.JDATE is null) or (h.C=0 and a.JDATE is not null)")),
              QStringLiteral("0"));
    const Rows due = s.rows(QStringLiteral("EXEC SYS_BZC @eday=60"));
    EXPECT_FALSE(due.empty());
    EXPECT_EQ(due.size(), s.one(QStringLiteral("select count(*) from D8202A a join D8202 h on h.NOID=a.NOID join "
                                               "D1801 i on i.WL_ID=a.WL_ID where h.C=1 and h.T=1 and i.KC>0 and "
                                               "a.JDATE < '2024-05-15'")).toUInt());
    for (const auto &row : due) {
        SCOPED_TRACE(QStringList(row.begin(), row.end()).join(QLatin1Char(',')).toStdString());
        EXPECT_GE(row.back().toInt(), -10);
        EXPECT_LE(row.back().toInt(), 50);
    }

    // A few documents of every stock kind, each with lines, each shown by the
    // lists (warehouse and user found; assemblies and splits on a unit row of
    // their main item); approved transfers with and without an arrival check.
    for (const char *k : {"D8401", "D8402", "D8403", "D8302", "D8303", "D8304", "D8305"}) {
        SCOPED_TRACE(k);
        const QString head = QString::fromLatin1(k);
        EXPECT_GE(s.one(QStringLiteral("select count(*) from %1 h join D1007 c on c.CK_ID=h.CK_ID join sys_user u on "
                                       "u.USER_ID=h.USER_ID").arg(head)).toInt(), 1);
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from %1 h where not exists (select 1 from %1A l where "
                                       "l.NOID=h.NOID)").arg(head)),
                  QStringLiteral("0"));
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from %1A l join D1801DW w on w.ADW=l.ADW where w.WL_ID<>l.WL_ID "
                                       "or l.SL<=0 or abs(l.SL*l.DJ-l.MONEY)>0.01").arg(head)),
                  QStringLiteral("0"));
    }
    for (const char *state : {"T=1 and y=1 and YDATE>=SDATE and y_wc=(select sum(SL-SL_Y) from D8303A l where "
                              "l.NOID=D8303.NOID)",
                              "T=1 and y=0", "T=0"})
        EXPECT_GE(s.one(QStringLiteral("select count(*) from D8303 where CK_ID<>CK_ID_IN and ") + QLatin1String(state))
                      .toInt(),
                  1)
            << state;
    for (const char *k : {"D8304", "D8305"})
        EXPECT_EQ(s.one(QStringLiteral("select count(*) from %1 h join D1801DW w on w.ADW=h.ADW and w.WL_ID=h.WL_ID "
                                       "where abs(h.MONEY-(select sum(MONEY) from %1A l where l.NOID=h.NOID))<0.01 and "
                                       "abs(h.SL*h.DJ-h.MONEY)<0.01").arg(QLatin1String(k))),
                  s.one(QStringLiteral("select count(*) from ") + QLatin1String(k)))
            << k;
    // The stock period opens on the first day of the month of the first stock document.
    const QDate firstStock = QDate::fromString(
        s.one(QStringLiteral("select min(d) from (select convert(varchar(10), min(BDATE), 120) d from D8401 union all "
                             "select convert(varchar(10), min(BDATE), 120) from D8303 union all select "
                             "convert(varchar(10), min(BDATE), 120) from D8304) t")),
        QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(firstStock.isValid());
    EXPECT_EQ(s.one(QStringLiteral("select convert(varchar(10), CK_END_DATE, 120) from sys_co")),
              QDate(firstStock.year(), firstStock.month(), 1).toString(QStringLiteral("yyyy-MM-dd")));
    // Each stock row is its opening stock and the approved movements, in base
    // units, but for the three rows left off for the balance check; no row
    // below zero; the items' totals their opening stock and movements, their
    // cost value at their average cost. The till's lines move stock only
    // while bills take their stock when saved.
    const QString moves = QStringLiteral(
        "select a.WL_ID, a.CK_ID, a.SL*w.ABASE Q from D8202A a join D8202 h on h.NOID=a.NOID join D1801DW w on "
        "w.ADW=a.ADW where h.T=1 "
        "union all select a.WL_ID, a.CK_ID, a.SL*w.ABASE from D8103A a join D8103 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select a.WL_ID, a.CK_ID, -a.SL*w.ABASE from D8102A a join D8102 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select a.WL_ID, a.CK_ID, -a.SL*w.ABASE from D8203A a join D8203 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select WL_ID, CK_ID, -SL from D713A "
        "union all select a.WL_ID, h.CK_ID, -a.SL*w.ABASE from D8401A a join D8401 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select a.WL_ID, h.CK_ID, a.SL*w.ABASE from D8402A a join D8402 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select a.WL_ID, h.CK_ID, a.SL*w.ABASE from D8403A a join D8403 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select a.WL_ID, h.CK_ID, -a.SL*w.ABASE from D8302A a join D8302 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select a.WL_ID, h.CK_ID, -a.SL*w.ABASE from D8303A a join D8303 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select a.WL_ID, h.CK_ID_IN, a.SL*w.ABASE from D8303A a join D8303 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select h.WL_ID, h.CK_ID, h.SL*w.ABASE from D8304 h join D1801DW w on w.ADW=h.ADW "
        "union all select a.WL_ID, h.CK_ID, -a.SL*w.ABASE from D8304A a join D8304 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW "
        "union all select h.WL_ID, h.CK_ID, -h.SL*w.ABASE from D8305 h join D1801DW w on w.ADW=h.ADW "
        "union all select a.WL_ID, h.CK_ID, a.SL*w.ABASE from D8305A a join D8305 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW "
        "union all select a.WL_ID, h.CK_ID, a.SL*w.ABASE from D8301A a join D8301 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.T=1 "
        "union all select a.WL_ID, a.CK_ID, -a.SL*w.ABASE from D712A a join D712 h on h.NOID=a.NOID join D1801DW w "
        "on w.ADW=a.ADW where h.F=1 and exists (select 1 from d1999 where mtype=7190 and t=1)");
    const QString moved =
        QStringLiteral("(select WL_ID, CK_ID, sum(Q) Q from (") + moves + QStringLiteral(") m group by WL_ID, CK_ID)");
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from ") + moved +
                    QStringLiteral(" m left join D1802 r on r.WL_ID=m.WL_ID and r.CK_ID=m.CK_ID where r.WL_ID is null")),
              QStringLiteral("0"));
    const QString off = QStringLiteral("select r.CK_ID, r.KC-r.BEGIN_SL-isnull(m.Q,0) from D1802 r left join ") +
                        moved +
                        QStringLiteral(" m on m.WL_ID=r.WL_ID and m.CK_ID=r.CK_ID where abs(r.KC-r.BEGIN_SL-isnull(m.Q,0))>"
                                       "0.0001 order by r.CK_ID, r.WL_ID");
    const Rows planted = s.rows(off);
    EXPECT_EQ(show(planted), "[(01,2),(02,-1),(03,3)]");
    // The balance check lists exactly those rows.
    EXPECT_EQ(show(s.rows(QStringLiteral("select ck_id, wl_id, TOTKC, KC from V_CHECKKC order by ck_id,wl_id"))),
              show(s.rows(QStringLiteral("select r.CK_ID, r.WL_ID, r.BEGIN_SL+isnull(m.Q,0), r.KC from D1802 r left "
                                         "join ") +
                          moved +
                          QStringLiteral(" m on m.WL_ID=r.WL_ID and m.CK_ID=r.CK_ID where abs(r.KC-r.BEGIN_SL-"
                                         "isnull(m.Q,0))>0.0001 order by r.CK_ID, r.WL_ID"))));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D1802 where KC<0")), QStringLiteral("0"));
    EXPECT_NE(s.one(QStringLiteral("select count(*) from D1802 where KC<>BEGIN_SL")), QStringLiteral("0"));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D1801 i where exists (select 1 from D1802 r where "
                                   "r.WL_ID=i.WL_ID) and (abs(i.KC-(select sum(BEGIN_SL) from D1802 r where "
                                   "r.WL_ID=i.WL_ID)-isnull((select sum(Q) from ") +
                    moved +
                    QStringLiteral(" m where m.WL_ID=i.WL_ID),0))>0.0001 or abs(i.MONEY-i.KC*i.DJ)>0.01 or i.DJ<=0)")),
              QStringLiteral("0"));
    // The count: approved, its lines the book stock, the counted total the
    // entries hold in base units and their difference at the average cost;
    // two entries, one of them holding cases.
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D8301 h join D1007 c on c.CK_ID=h.CK_ID where h.T=1 and "
                                   "h.ca=0 and exists (select 1 from D8301A l where l.NOID=h.NOID and l.SL<>0)")),
              QStringLiteral("1"));
    EXPECT_EQ(s.one(kCountLinesOff), QStringLiteral("0"));
    EXPECT_EQ(s.one(kCountEntries), QStringLiteral("2"));
    EXPECT_EQ(s.exec(QStringLiteral("INSERT INTO D8101A (NOID, WL_ID, SL) VALUES ('N1','X',1)")), QStringLiteral("Y"));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D8101A where ID >= (select ID from D8101A where NOID='N1')")),
              QStringLiteral("1"));
}

// A new user of the demo database with approval off: a transfer, a delivery
// and a goods receipt saved approved and a count approved from its list move
// the stock as their documents say, in the batch that saves or approves them,
// and the balance check still lists only the rows the demo leaves off.
TEST(Schema, DemoStockFollowsSavedAndApprovedDocuments)
{
    Store s;
    tovix::demo::DemoOptions o;
    o.items = 120;
    o.members = 5;
    o.days = 3;
    o.billLines = 100;
    o.password = QStringLiteral("demo");
    o.today = QDate(2024, 3, 15);
    std::ostringstream text;
    tovix::demo::writeDemoData(text, o);
    for (const QString &b : splitBatches(QString::fromStdString(text.str())))
        ASSERT_EQ(s.exec(b), QStringLiteral("Y")) << b.left(300).toStdString();
    const QString checkKc = QStringLiteral("select ck_id, wl_id, TOTKC, KC from V_CHECKKC order by ck_id, wl_id");
    const Rows planted = s.rows(checkKc);
    EXPECT_EQ(planted.size(), 3u) << show(planted);

    const Rows picked = s.rows(QStringLiteral(
        "select top 1 r.WL_ID, w.ADW from D1802 r join D1801DW w on w.WL_ID=r.WL_ID and w.T=1 and w.ABASE=1 "
        "where r.CK_ID='01' and r.KC>=20 and not exists (select 1 from V_CHECKKC c where c.wl_id=r.WL_ID) "
        "order by r.WL_ID"));
    ASSERT_EQ(picked.size(), 1u);
    const QString item = picked[0][0], unit = picked[0][1];
    auto stock = [&](const char *warehouse) {
        return s.one(QStringLiteral("select isnull(sum(KC),0) from D1802 where WL_ID='%1' and CK_ID='%2'")
                         .arg(item, QLatin1String(warehouse)))
            .toDouble();
    };
    const double in01 = stock("01"), in02 = stock("02");
    auto line = [&](const char *table, const char *noid, const char *more, double qty) {
        return QStringLiteral("insert into %1 (NOID, WL_ID, ADW, SL, DJ, MONEY%2) values ('%3', '%4', %5, %6, 2, %7%8);")
            .arg(QLatin1String(table), QLatin1String(*more ? ", CK_ID" : ""), QLatin1String(noid), item, unit,
                 QString::number(qty), QString::number(qty * 2), QLatin1String(more));
    };
    // The transfer of 5 + 3 from 01 to 02.
    ASSERT_EQ(s.exec(QStringLiteral("insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE, USER_ID) values "
                                    "('TX1', 1, '01', '02', '2024-03-15', 'ADMIN');") +
                     line("D8303A", "TX1", "", 5) + line("D8303A", "TX1", "", 3) +
                     QStringLiteral("exec SYS_STOCK_POST 'D8303', 'TX1', 1")),
              QStringLiteral("Y"));
    EXPECT_DOUBLE_EQ(stock("01"), in01 - 8);
    EXPECT_DOUBLE_EQ(stock("02"), in02 + 8);
    // A delivery of 2 and a receipt of 10 into 01.
    ASSERT_EQ(s.exec(QStringLiteral("insert into D8102 (NOID, C, T, CK_ID, BDATE, USER_ID) values "
                                    "('SX1', 0, 1, '01', '2024-03-15', 'ADMIN');") +
                     line("D8102A", "SX1", ", '01'", 2) + QStringLiteral("exec SYS_STOCK_POST 'D8102', 'SX1', 1")),
              QStringLiteral("Y"));
    ASSERT_EQ(s.exec(QStringLiteral("insert into D8202 (NOID, C, T, CK_ID, BDATE, USER_ID) values "
                                    "('RX1', 0, 1, '01', '2024-03-15', 'ADMIN');") +
                     line("D8202A", "RX1", ", '01'", 10) + QStringLiteral("exec SYS_STOCK_POST 'D8202', 'RX1', 1")),
              QStringLiteral("Y"));
    EXPECT_DOUBLE_EQ(stock("01"), in01 - 8 - 2 + 10);
    // A count born awaiting approval moves nothing until approved.
    ASSERT_EQ(s.exec(QStringLiteral("insert into D8301 (NOID, T, CK_ID, BDATE, USER_ID, CA) values "
                                    "('PX1', 0, '01', '2024-03-15', 'ADMIN', 0);") +
                     line("D8301A", "PX1", ", '01'", 1) + QStringLiteral("exec SYS_STOCK_POST 'D8301', 'PX1', 1")),
              QStringLiteral("Y"));
    EXPECT_DOUBLE_EQ(stock("01"), in01);
    ASSERT_EQ(s.exec(QStringLiteral("exec SYS_APPROVE 'D8301', 'PX1', 'ADMIN', 1")), QStringLiteral("Y"));
    EXPECT_DOUBLE_EQ(stock("01"), in01 + 1);
    EXPECT_EQ(show(s.rows(checkKc)), show(planted));
}

namespace {

// A set made as the large one is, at a small size: a count per warehouse on
// the last day of each quarter, each with its four entries, and every stock
// row as its documents leave it.
tovix::demo::DemoOptions largeShaped()
{
    tovix::demo::DemoOptions o;
    o.items = 150;
    o.warehouses = 2;
    o.members = 5;
    o.days = 3;
    o.billLines = 200;
    o.password = QStringLiteral("demo");
    o.today = QDate(2024, 4, 1);
    o.stock.days = 200;
    o.counts = {.lines = 40, .entries = 4, .quarterly = true};
    o.stockDifferences = 0;
    return o;
}

void loadDemo(Store &s, const tovix::demo::DemoOptions &o)
{
    std::ostringstream text;
    tovix::demo::writeDemoData(text, o);
    for (const QString &b : splitBatches(QString::fromStdString(text.str())))
        ASSERT_EQ(s.exec(b), QStringLiteral("Y")) << b.left(300).toStdString();
}

} // namespace

TEST(Schema, DemoDataMadeAsTheLargeSetBalances)
{
    Store s;
    ASSERT_NO_FATAL_FAILURE(loadDemo(s, largeShaped()));
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from V_CHECKKC")), QStringLiteral("0"));
    EXPECT_EQ(show(s.rows(QStringLiteral("select convert(varchar(10), BDATE, 120), count(*), sum(T) from D8301 group "
                                         "by convert(varchar(10), BDATE, 120) order by 1"))),
              "[(2023-09-30,2,2),(2023-12-31,2,2),(2024-03-31,2,2)]");
    EXPECT_EQ(s.one(QStringLiteral("select count(*) from D8301A")), QStringLiteral("240"));
    EXPECT_EQ(s.one(kCountLinesOff), QStringLiteral("0"));
    EXPECT_EQ(s.one(kCountEntries), QStringLiteral("24"));
}

// On a set made as the large one is (a year of stock documents, counts and
// daily closes, till bills, stock rows off by a few), the reports that read
// the movement ledger give what they gave when they read the documents:
// each report's statement of before the ledger runs over the definition
// (V_STOCK_DOC_MOVES), today's over the ledger.
TEST(Schema, DemoReportsOnTheLedgerGiveWhatTheDocumentsGave)
{
    Store s;
    tovix::demo::DemoOptions o = largeShaped();
    o.days = 20;
    o.billLines = 600;
    o.closes.days = 40;
    o.stockDifferences = 3;
    ASSERT_NO_FATAL_FAILURE(loadDemo(s, o));
    auto sorted = [&](const QString &sql) {
        Rows r = s.rows(sql);
        std::sort(r.begin(), r.end());
        return r;
    };

    // The movements: the view over the ledger and the definition, whole.
    const QString moves = QStringLiteral("select KIND, TYPE_NAME, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON, "
                                         "OU_MON from ");
    const Rows definition = sorted(moves + QStringLiteral("V_STOCK_DOC_MOVES"));
    ASSERT_GT(definition.size(), 500u);
    EXPECT_GE(s.one(QStringLiteral("select count(distinct KIND) from V_STOCK_DOC_MOVES")).toInt(), 12);
    EXPECT_EQ(show(sorted(moves + QStringLiteral("V_STOCK_MOVES"))), show(definition));

    // The balance check as it was: every movement and stock row grouped.
    const Rows check = s.rows(QStringLiteral(
        "SELECT p.ck_id, p.wl_id, p.TOTKC, p.KC FROM (SELECT x.CK_ID AS ck_id, x.WL_ID AS wl_id, SUM(x.Q) AS TOTKC, "
        "SUM(x.K) AS KC FROM (SELECT WL_ID, CK_ID, BEGIN_SL AS Q, KC AS K FROM D1802 UNION ALL SELECT WL_ID, CK_ID, "
        "IN2 - OU2, 0 FROM V_STOCK_DOC_MOVES) x GROUP BY x.WL_ID, x.CK_ID) p WHERE ROUND(p.TOTKC - p.KC, 4) <> 0 "
        "ORDER BY p.ck_id, p.wl_id"));
    EXPECT_EQ(check.size(), 3u) << show(check);
    EXPECT_EQ(show(s.rows(QStringLiteral("select ck_id, wl_id, TOTKC, KC from V_CHECKKC order by ck_id, wl_id"))),
              show(check));

    // 252/253 and 254 against the period procedure as first written, over
    // the definition.
    QFile file(QStringLiteral(TOVIX_SOURCE_DIR "/modules/stock/tests/reference/sys_zm.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString reference = QString::fromUtf8(file.readAll());
    reference.remove(QRegularExpression(QStringLiteral("\\nGO\\s*$")));
    reference.replace(QStringLiteral("V_STOCK_MOVES"), QStringLiteral("V_STOCK_DOC_MOVES"));
    ASSERT_EQ(s.exec(reference), QStringLiteral("Y"));
    const QString item = s.one(QStringLiteral("SELECT TOP 1 WL_ID FROM D8401A ORDER BY NOID DESC, WL_ID"));
    ASSERT_FALSE(item.isEmpty());
    const QString calls[] = {
        QStringLiteral("@BDATE='2023-04-01',@EDATE='2024-04-01',@ck_id1='',@ck_id2='ZZZZZZ',@param1=1"),
        QStringLiteral("@BDATE='2023-04-01',@EDATE='2024-04-01',@ck_id1='',@ck_id2='ZZZZZZ',@param2=1"),
        QStringLiteral("@param=1,@BDATE='2024-03-01',@EDATE='2024-04-01',@ck_id1='',@ck_id2='ZZZZZZ',@param1=1,"
                       "@param2=1"),
        QStringLiteral("@param=1,@BDATE='2023-04-01',@EDATE='2024-04-01',@ck_id1='',@ck_id2='ZZZZZZ',@WL_ID1='%1',"
                       "@WL_ID2='%1',@param2=1")
            .arg(item),
    };
    for (const QString &args : calls) {
        SCOPED_TRACE(args.toStdString());
        const Rows was = s.rows(QStringLiteral("EXEC SYS_ZM_REF ") + args);
        EXPECT_GT(was.size(), 1u);
        EXPECT_EQ(show(s.rows(QStringLiteral("EXEC SYS_ZM ") + args)), show(was));
    }

    // The month close's start state: the opening stock and the movements
    // before the month, per item (grouped per item over the definition
    // before the ledger, per warehouse and item over the ledger now).
    const QString state = QStringLiteral(
        "SELECT s.WL_ID, SUM(s.Q), SUM(s.V) FROM (SELECT WL_ID, SUM(BEGIN_SL) AS Q, SUM(BEGIN_MONEY) AS V FROM D1802 "
        "GROUP BY WL_ID UNION ALL SELECT WL_ID, SUM(ISNULL(IN2, 0) - ISNULL(OU2, 0)), SUM(ISNULL(IN_MON, 0) - "
        "ISNULL(OU_MON, 0)) FROM %1 WHERE BDATE < '2024-03-01' AND WL_ID IS NOT NULL GROUP BY %2) s GROUP BY s.WL_ID "
        "ORDER BY s.WL_ID");
    const Rows started = s.rows(state.arg(QStringLiteral("V_STOCK_DOC_MOVES"), QStringLiteral("WL_ID")));
    EXPECT_GT(started.size(), 100u);
    EXPECT_EQ(show(s.rows(state.arg(QStringLiteral("V_STOCK_MOVES"), QStringLiteral("CK_ID, WL_ID")))), show(started));
}


namespace {

using tovix::sql::detail::TableDef;

// The CREATE TABLE definitions of schema files, by upper-case name.
std::map<QString, TableDef> tableDefs(const QStringList &files, std::vector<tovix::sql::detail::Batch> &keep)
{
    std::map<QString, TableDef> out;
    for (const QString &file : files) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (const QString &batch : splitBatches(QString::fromUtf8(f.readAll()))) {
            const std::string text = batch.toStdString();
            tovix::sql::detail::Batch parsed;
            tovix::sql::detail::ParseError error;
            if (!tovix::sql::detail::parseBatch(text, parsed, error))
                continue; // SQLite's own dialect (rules)
            for (const auto *stmt : parsed.stmts)
                if (stmt->table)
                    out[QString::fromStdString(stmt->table->name).toUpper()] = *stmt->table;
            keep.push_back(std::move(parsed));
        }
    }
    return out;
}

QString columnType(const tovix::sql::detail::ColumnDef &c)
{
    QString s = QString::fromStdString(tovix::sql::detail::typeText(c.type));
    return c.identity ? s + QStringLiteral(" identity") : s;
}

// A copy holds every value of the server's column: same kind of type, text at
// least as long, decimals with at least the scale.
bool holds(const tovix::sql::detail::ColumnDef &local, const tovix::sql::detail::ColumnDef &server)
{
    const auto l = tovix::sql::detail::typeOf(local.type), s = tovix::sql::detail::typeOf(server.type);
    if (l.t != s.t)
        return false;
    if (l.t == tovix::sql::detail::T::Text)
        return l.size <= 0 || (s.size > 0 && l.size >= s.size);
    if (l.t == tovix::sql::detail::T::Decimal)
        return l.scale >= s.scale && l.size - l.scale >= s.size - s.scale;
    return true;
}

} // namespace

// The till's local store (TOVIXZ) keeps copies of server tables under their
// names. A copied column is the server's column with a type that holds its
// values; every other difference is a deliberate one listed here with its reason.
TEST(Schema, LocalCopiesMatchTheServerTables)
{
    struct Difference {
        const char *table;
        const char *columns; // server columns the till does not keep, or "" for a type difference
        const char *typed;   // column whose type differs, or ""
        const char *reason;
    };
    const Difference known[] = {
        {"D704", "CK_ID T", "", "the till receives only the approved promotions of its own warehouse"},
        {"D704A", "CK_ID", "", "the lines of the till's own promotions only"},
        {"D704A", "", "ID", "a plain int: the copy keeps the server's line ids"},
        {"D704B", "CK_ID", "", "the lines of the till's own promotions only"},
        {"D1801DW", "", "ADW", "one row per barcode: a unit with extra barcodes has several rows of one ADW"},
        {"D1801DW", "Y PFJ PFJ1 PFJ2 PFJ3 PFJ4", "", "the till sells units in use at retail prices only"},
        {"SYS_CO", "co fzr tel fax addr email note CI CU CM BACKPATH backday PriceLen AmountLen QtyLen ck_date ck_qs "
                   "CK_MENOY CK_END_DATE mod_pict id", "", "the till reads only the system parameters (PARAM)"},
        {"D1801", "WL_YS CHECK_KC CD NOTE DJ MONEY KC USER_ID BDATE EDATE T dwcount DW_ZH DW_J_NAME PICT", "",
         "the till needs the item's name, size (规格), pinyin and class; stock and cost stay on the server"},
        {"D712A", "ID", "", "the server numbers uploaded lines; the till's lines are kept by bill and position"},
        {"D1003", "DW_NOTE", "", "not shown at the till"},
        {"D1007", "CS_DATE", "", "the stock-taking date is kept on the server"},
        {"D701", "POSTOP POSDE POSEND POSSIZE POSFONT1 POSFONT2", "", "the receipt layout is the till's own setting"},
        {"D702", "VIPF_B VIPM_B VIPC_B", "", "member balances before a change are kept on the server"},
        {"SYS_USER", "POS", "", "only cashiers are copied to the till"},
    };
    std::vector<tovix::sql::detail::Batch> keep;
    const auto server = tableDefs(findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), false), keep);
    const auto local = tableDefs(findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), true), keep);
    ASSERT_FALSE(server.empty());
    ASSERT_FALSE(local.empty());
    auto excused = [&](const QString &table, const QString &column, bool typed) {
        for (const Difference &d : known) {
            if (table.compare(QLatin1String(d.table), Qt::CaseInsensitive) != 0)
                continue;
            const QStringList cols = QString::fromLatin1(typed ? d.typed : d.columns).split(' ', Qt::SkipEmptyParts);
            if (cols.contains(column, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    QStringList found, copies;
    for (const auto &[name, till] : local) {
        const auto it = server.find(name);
        if (it == server.end())
            continue; // a table of the till's own
        copies << name;
        const TableDef &srv = it->second;
        auto column = [](const TableDef &t, const std::string &n) -> const tovix::sql::detail::ColumnDef * {
            for (const auto &c : t.columns)
                if (tovix::sql::detail::iequals(c.name, n))
                    return &c;
            return nullptr;
        };
        for (const auto &lc : till.columns) {
            const QString col = QString::fromStdString(lc.name);
            const auto *sc = column(srv, lc.name);
            if (!sc)
                found << QStringLiteral("%1.%2: not a server column").arg(name, col);
            else if ((!holds(lc, *sc) || lc.identity != sc->identity) && !excused(name, col, true))
                found << QStringLiteral("%1.%2: server %3, till %4").arg(name, col, columnType(*sc), columnType(lc));
        }
        for (const auto &sc : srv.columns)
            if (!column(till, sc.name) && !excused(name, QString::fromStdString(sc.name), false))
                found << QStringLiteral("%1.%2: not kept by the till").arg(name, QString::fromStdString(sc.name));
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
    // Every listed difference is still there: a mended one leaves the list.
    for (const Difference &d : known) {
        SCOPED_TRACE(d.table);
        ASSERT_TRUE(copies.contains(QString::fromLatin1(d.table).toUpper()));
        const TableDef &till = local.at(QString::fromLatin1(d.table).toUpper());
        for (const QString &c : QString::fromLatin1(d.columns).split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(std::none_of(till.columns.begin(), till.columns.end(),
                                     [&](const auto &lc) { return c.compare(QString::fromStdString(lc.name), Qt::CaseInsensitive) == 0; }))
                << c.toStdString() << " is kept now";
    }
}
