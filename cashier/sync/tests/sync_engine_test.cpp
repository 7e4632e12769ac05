// Upload and download against the data server on the real schema, with the
// local store made from its own schema: interrupted runs resumed, refusals
// kept, downloads that replace the local copies or leave them alone.
#include "platform/core/clock.h"
#include "cashier/sync/tests/sync_fixture.h"

#include "platform/basekit/u_glo.h"
#include "platform/text/ini_file.h"
#include "tests/support/qt_printers.h"

#include <QFile>

using namespace tovix::cashier;
using tovix::testing::CutCalls;
using tovix::testing::Rows;

namespace {

const QString kTerminal = QStringLiteral("201");
const QString kWarehouse = QStringLiteral("02");

class SyncTest : public tovix::testing::SyncFixture<tovix::testing::StoreTest> {
protected:
    // A new till folder and server database.
    void fresh()
    {
        holder.reset();
        store.reset();
        server.reset();
        ASSERT_TRUE(QFile::remove(dir.path() + QStringLiteral("/TOVIXZ")));
        tovix::testing::makeLocalStore(dir.path());
        server = std::make_unique<tovix::testing::TestDatabase>();
        holder = std::make_unique<TFrm_Sys_Global>(dir.path());
    }
};

// Every cut of the server during the upload, then a run that gets through:
// each row lands exactly once and the local store is empty.
TEST_F(SyncTest, UploadCutAtEveryServerCallThenResumedLandsEverythingOnce)
{
    // two hand-over batches, two login batches, two bills, the bills' close
    for (int cut = 0; cut <= 7; ++cut) {
        SCOPED_TRACE(cut);
        fresh();
        recordOffline();
        CutCalls broken;
        broken.failFrom = cut;
        SyncEngine first(broken, kWarehouse, kTerminal);
        EXPECT_EQ(first.upload(), cut == 7);

        CutCalls calls;
        SyncEngine again(calls, kWarehouse, kTerminal);
        ASSERT_TRUE(again.upload()) << again.error().toStdString();
        EXPECT_TRUE(again.refusedBills().isEmpty());

        expectUploadedOnce();
    }
}

TEST_F(SyncTest, UploadSendsHandoversInBatchesOfAHundred)
{
    recordOffline();
    CutCalls calls;
    SyncEngine engine(calls, kWarehouse, kTerminal);
    ASSERT_TRUE(engine.upload());
    ASSERT_GE(calls.sent.size(), 2);
    EXPECT_TRUE(calls.sent[0].startsWith("delete D703 WHERE t=0 and (ZD_ID='201');"));
    EXPECT_EQ(calls.sent[0].count("INSERT INTO D703"), 100);
    EXPECT_EQ(calls.sent[1].count("INSERT INTO D703"), 50);
    EXPECT_TRUE(calls.sent[1].endsWith("UPDATE D703 SET T=1 WHERE t=0 and (ZD_ID='201');"));
}

// The server completed the hand-overs but their local delete failed: the
// next run sends them again and the server keeps one of each, while a
// hand-over recorded since is added.
TEST_F(SyncTest, HandoversTheServerCompletedAreNotStoredTwice)
{
    struct LocalDeleteFails : CutCalls {
        void localRun(const QString &sql) override
        {
            if (sql.startsWith(QLatin1String("delete from d703")))
                throw LocalStoreError(QStringLiteral("disk I/O error"));
            CutCalls::localRun(sql);
        }
    };
    recordOffline();
    LocalDeleteFails broken;
    SyncEngine first(broken, kWarehouse, kTerminal);
    EXPECT_FALSE(first.upload());
    EXPECT_EQ(localCount("D703"), 150);
    ASSERT_EQ(server->count("SELECT COUNT(*) FROM D703 WHERE ZD_ID='201' AND T=1"), 150);

    holder->PosExec({}, {}, {}, "INSERT INTO D703 (ZD_ID, BNOID, ENOID, CLASSID, USER_ID, BDATE, EDATE, EMONEY) "
                    "VALUES ('201','20110000001','20110000002','02','01','2026-12-01 16:00:00',NULL,7)",
                    false, false, false, true);
    CutCalls calls;
    SyncEngine again(calls, kWarehouse, kTerminal);
    ASSERT_TRUE(again.upload()) << again.error().toStdString();
    EXPECT_EQ(server->count("SELECT COUNT(*) FROM D703 WHERE ZD_ID='201' AND T=1"), 151);
    EXPECT_EQ(server->count("SELECT SUM(EMONEY) FROM D703 WHERE ZD_ID='201'"), 149 * 150 / 2 + 7);
    EXPECT_EQ(localCount("D703"), 0);
}

// A bill the server refuses stays in the store and is named; the others go,
// and the next run sends it again.
TEST_F(SyncTest, RefusedBillStaysLocalAndDoesNotBlockTheRest)
{
    recordOffline();
    CutCalls calls;
    calls.refuseBill = QStringLiteral("20110000001");
    SyncEngine engine(calls, kWarehouse, kTerminal);
    ASSERT_TRUE(engine.upload()) << engine.error().toStdString();
    ASSERT_EQ(engine.refusedBills().size(), 1);
    EXPECT_TRUE(engine.refusedBills().at(0).startsWith("20110000001"));
    EXPECT_EQ(local("SELECT NOID FROM D712"), (Rows{{"20110000001"}}));
    EXPECT_EQ(localCount("D712A"), 2);
    EXPECT_EQ(remote("SELECT NOID FROM D712 WHERE ZD_ID='201'"), (Rows{{"20110000003"}}));

    CutCalls fine;
    SyncEngine again(fine, kWarehouse, kTerminal);
    ASSERT_TRUE(again.upload());
    EXPECT_EQ(localCount("D712"), 0);
    EXPECT_EQ(server->count("SELECT COUNT(*) FROM D712A WHERE NOID LIKE '2011%'"), 3);
}

class DownloadTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        tovix::testing::loadDemoShop(*server);
    }
};

TEST_F(DownloadTest, DownloadReplacesTheLocalCopies)
{
    holder->PosExec({}, {}, {}, "INSERT INTO D1801 VALUES ('OLD','old item',NULL,NULL,NULL);"
                    "INSERT INTO SYS_CO VALUES ('old');", false, false, false, true);
    CutCalls calls;
    SyncEngine engine(calls, kWarehouse, kTerminal);
    ASSERT_EQ(engine.run(settingsFile(), tovix::now()), 0) << engine.error().toStdString();
    EXPECT_TRUE(calls.sent.isEmpty()); // nothing offline: nothing uploaded

    EXPECT_EQ(localCount("D702"), server->count("SELECT COUNT(*) FROM D702 WHERE T=0"));
    EXPECT_EQ(local("SELECT COUNT(*) FROM D702 WHERE VIPF<>0 OR VIPM<>0 OR EDATE IS NOT NULL OR VIPTEL<>''"),
              (Rows{{"0"}}));
    EXPECT_EQ(local("SELECT WL_ID FROM D1801 WHERE WL_ID IN ('00','000','OLD') ORDER BY WL_ID"),
              (Rows{{"00"}, {"000"}}));
    EXPECT_EQ(localCount("D1801"), server->count("SELECT COUNT(*) FROM D1802 WHERE CK_ID='02' AND "
                                                 "WL_ID NOT IN ('00','000')") + 2);
    EXPECT_EQ(localCount("SYS_CO"), 1);
    EXPECT_EQ(local("SELECT ZD_ID, EDATE, T FROM D701"), (Rows{{"201", "2001-01-01 00:00:00", "0"}}));
    // units at the warehouse's prices, once per barcode
    EXPECT_EQ(localCount("D1801DW"),
              server->count("SELECT COUNT(*) FROM D1801DW INNER JOIN D1802 ON D1802.WL_ID=D1801DW.WL_ID AND "
                            "D1802.CK_ID='02'") +
                  server->count("SELECT COUNT(*) FROM D1801DWTM INNER JOIN D1801DW ON D1801DW.ADW=D1801DWTM.ADW "
                                "INNER JOIN D1802 ON D1802.WL_ID=D1801DW.WL_ID AND D1802.CK_ID='02'"));
    const Rows priced = remote("SELECT TOP 1 S.ADW, S.SJ, S.VIPSJ FROM D1801DWSJ S INNER JOIN D1801DW U ON "
                               "U.ADW=S.ADW INNER JOIN D1802 K ON K.WL_ID=U.WL_ID AND K.CK_ID='02' "
                               "WHERE S.CK_ID='02' AND S.SJ<>U.SJ");
    ASSERT_EQ(priced.size(), 1u);
    EXPECT_EQ(local("SELECT DISTINCT SJ, VIPSJ FROM D1801DW WHERE ADW=" + priced[0][0]),
              (Rows{{priced[0][1], priced[0][2]}}));

    const QString stamp = tovix::text::IniFile(settingsFile()).readString("POS", "DBDATETIME");
    EXPECT_TRUE(QDateTime::fromString(stamp, "yyyy-MM-dd HH:mm:ss").isValid()) << stamp.toStdString();
}

// A refused query or a local save that fails after several batches leaves the
// local copies as they were and answers 1000 with the note in the settings.
TEST_F(DownloadTest, FailedDownloadLeavesTheLocalStoreAsItWas)
{
    CutCalls calls;
    SyncEngine first(calls, kWarehouse, kTerminal);
    ASSERT_EQ(first.run(settingsFile(), tovix::now()), 0) << first.error().toStdString();
    server->run("UPDATE D702 SET VIPNAME='改了' WHERE T=0; DELETE FROM D704C");
    const Rows members = local("SELECT VIPID, VIPNAME FROM D702 ORDER BY VIPID");
    const Rows kinds = local("SELECT * FROM D704C ORDER BY FINDEX");
    ASSERT_GT(members.size(), 1000u);

    struct Case {
        const char *what;
        QString refuseQuery;
        bool breakLocalStore;
    };
    for (const Case &c : {Case{"member query refused", "D702", false}, Case{"unit query refused", "D1801DWTM", false},
                          Case{"local save fails late", {}, true}}) {
        SCOPED_TRACE(c.what);
        if (c.breakLocalStore)
            holder->PosExec({}, {}, {}, "DROP TABLE D711", false, false, false, true);
        CutCalls broken;
        broken.refuseQuery = c.refuseQuery;
        SyncEngine engine(broken, kWarehouse, kTerminal);
        EXPECT_EQ(engine.run(settingsFile(), QDateTime(QDate(2026, 12, 13), QTime(9, 30))), 1000);
        EXPECT_EQ(local("SELECT VIPID, VIPNAME FROM D702 ORDER BY VIPID"), members);
        EXPECT_EQ(local("SELECT * FROM D704C ORDER BY FINDEX"), kinds);
        EXPECT_EQ(tovix::text::IniFile(settingsFile()).readString("POS", "DBDATETIME"),
                  QStringLiteral("与服务器同步失败,离线功能暂停:2026-12-13 09:30:00"));
        EXPECT_EQ(holder->LocalExec("SELECT 1", false), "Y"); // no transaction left open
        holder->LocalExec({}, true);
    }
}

} // namespace
