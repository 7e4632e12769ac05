#pragma once
// The store's fixture with the synchronisation's calls: a server that goes
// away from a given call on, the demo shop on the server, and what a till
// records offline.
#include "cashier/store/tests/store_fixture.h"
#include "cashier/sync/sync_engine.h"
#include "platform/sqlserver/engine.h"
#include "tools/tovix-demo-data/demo_data.h"

#include <sstream>

namespace tovix::testing {

// The real calls; from server call number failFrom on (0 = the first) the
// server is gone: batches answer a connection error, queries are refused.
class CutCalls : public tovix::cashier::SyncCalls {
public:
    int failFrom = 1 << 30;
    int serverCalls = 0;
    QStringList sent; // the server batches that went through, in order
    QString refuseBill; // a bill number the server refuses every time
    QString refuseQuery; // a query containing this text is refused

    QString serverExec(const QString &sql) override
    {
        if (serverCalls++ >= failFrom)
            return gone();
        sent << sql;
        return SyncCalls::serverExec(sql);
    }
    QString serverBill(const QString &noid, const QString &sql) override
    {
        if (serverCalls++ >= failFrom)
            return gone();
        if (!refuseBill.isEmpty() && noid == refuseBill)
            return QStringLiteral("列 WL_ID 不允许为空");
        sent << sql;
        return SyncCalls::serverBill(noid, sql);
    }
    bool serverQuery(tovix::ResultSet &rows, const QString &sql) override
    {
        if (serverCalls++ >= failFrom || (!refuseQuery.isEmpty() && sql.contains(refuseQuery)))
            return false;
        return SyncCalls::serverQuery(rows, sql);
    }

private:
    static QString gone() { return QStringLiteral("[DBNETLIB]一般性网络错误"); }
};

// The demo shop (small) on the server.
inline void loadDemoShop(TestDatabase &server)
{
    tovix::demo::DemoOptions o;
    o.items = 200;
    o.members = 1100;
    o.days = 2;
    o.billLines = 60;
    o.password = QStringLiteral("demo-test");
    std::ostringstream out;
    tovix::demo::writeDemoData(out, o);
    for (const QString &batch : tovix::sql::splitBatches(QString::fromStdString(out.str())))
        if (!batch.trimmed().isEmpty())
            server.run(batch);
    // the till under test (201) brings its own hand-overs
    server.run("DELETE FROM D703 WHERE ZD_ID='201'");
}

// A till fixture (StoreTest or NetworkedStoreTest) with the offline rows of
// one day and the check that they reached the server once.
template <class Base>
class SyncFixture : public Base {
protected:
    // What a till records offline: 150 hand-overs (one without its last bill),
    // 120 logins a minute apart (one without a begin date), three bills (one without lines,
    // one with a quote in a note).
    void recordOffline()
    {
        QString sql;
        for (int i = 0; i < 150; ++i)
            sql += QString("INSERT INTO D703 (ZD_ID, BNOID, ENOID, CLASSID, USER_ID, BDATE, EDATE, BMONEY, EMONEY, SL, "
                           "NUM, S1) VALUES ('201','%2',%3,'01','01','2026-12-01 08:00:00',"
                           "'2026-12-01 16:00:00',100,%1,3,2,%1);")
                       .arg(i)
                       .arg(20110000001LL + 2 * i)
                       .arg(i == 0 ? QStringLiteral("NULL") : QString("'%1'").arg(20110000002LL + 2 * i));
        for (int i = 0; i < 120; ++i)
            sql += QString("INSERT INTO SYS_LOG_LOGIN (user_id, begindate, enddate, computer) VALUES ('01',%1,NULL,"
                           "'till-201-front-desk');")
                       .arg(i == 7 ? QStringLiteral("NULL")
                                   : QString("'2026-12-01 %1:%2:00'").arg(8 + i / 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')));
        sql += "INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, BDATE, USER_ID, NOTE, S1, S6, S7) VALUES "
               "('20110000001','02','201','01',NULL,'2026-12-01 09:00:00','01','it''s paid',12.5,20,7.5);"
               "INSERT INTO D712A (NOID, WL_ID, ADW, SL, ODJ, DJ, MONEY, ZK, NOTE, VIPF, I) VALUES "
               "('20110000001','00',NULL,1,10,10,10,1,NULL,0,0),"
               "('20110000001','000',NULL,1,2.5,2.5,2.5,1,'x',0,0);"
               "INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, BDATE, USER_ID, S1) VALUES "
               "('20110000002','02','201','01','2026-12-01 09:05:00','01',0);"
               "INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, BDATE, USER_ID, S1) VALUES "
               "('20110000003','02','201','01','V1','2026-12-01 09:10:00','01',3);"
               "INSERT INTO D712A (NOID, WL_ID, ADW, SL, ODJ, DJ, MONEY, ZK, VIPF, I) VALUES "
               "('20110000003','00',NULL,-1,3,3,-3,1,0,0);";
        this->holder->PosExec({}, {}, {}, sql, false, false, false, true);
    }


    // The rows recordOffline() made, each once on the server, none left locally.
    void expectUploadedOnce()
    {
        TestDatabase &server = *this->server;
        EXPECT_EQ(server.count("SELECT COUNT(*) FROM D703 WHERE ZD_ID='201'"), 150);
        EXPECT_EQ(server.count("SELECT COUNT(*) FROM D703 WHERE ZD_ID='201' AND T=1"), 150);
        EXPECT_EQ(server.count("SELECT SUM(EMONEY) FROM D703 WHERE ZD_ID='201'"), 149 * 150 / 2);
        EXPECT_EQ(server.count("SELECT COUNT(*) FROM sys_log_login WHERE computer='<离线>till-201-front'"), 119);
        EXPECT_EQ(this->remote("SELECT NOID, F, TJ, NOTE, S7 FROM D712 WHERE ZD_ID='201' ORDER BY NOID"),
                  (Rows{{"20110000001", "1", "1", "it's paid", "7.5"}, {"20110000003", "1", "1", "NULL", "0"}}));
        EXPECT_EQ(this->remote("SELECT NOID, WL_ID, MONEY, CK_ID FROM D712A WHERE NOID LIKE '2011%' ORDER BY NOID, "
                               "WL_ID"),
                  (Rows{{"20110000001", "00", "10", "NULL"}, {"20110000001", "000", "2.5", "NULL"},
                        {"20110000003", "00", "-3", "NULL"}}));
        for (const char *table : {"D703", "SYS_LOG_LOGIN", "D712", "D712A"})
            EXPECT_EQ(localCount(table), 0) << table;
    }

    int localCount(const QString &table) { return this->local("SELECT COUNT(*) FROM " + table).at(0).at(0).toInt(); }
    QString settingsFile() const { return this->dir.path() + QStringLiteral("/TOVIX.DLL"); }
};

} // namespace tovix::testing
