#include "platform/basekit/data/dataset_calls.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/tests/server_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::basekit;
using namespace tovix::dataserver::testing;
using tovix::data::ClientDataSet;

TEST(DataSetCalls, QueryEditAndWriteBackTheChangeLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    makeServerDatabase(path);
    U_glo().g_net = 1;
    setTDmServer(std::make_unique<tovix::dataserver::InProcessServer>(std::make_unique<ProbedDatabase>(path)));
    ClientDataSet login;
    ASSERT_EQ(ThrGetLogin(login, QStringLiteral("001"), digestOf(QStringLiteral("abc")), QStringLiteral("RV"), QStringLiteral("AA-BB")), 1);
    ASSERT_EQ(login.recordCount(), 1);
    EXPECT_EQ(login.fieldByName(QStringLiteral("zd_id"))->asString(), QStringLiteral("101"));

    ASSERT_EQ(ExecSql(QStringLiteral("901"), QString(), QString(),
                      QStringLiteral("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('02', '二仓'); INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('03', '三仓')")),
              QStringLiteral("Y"));
    ClientDataSet ds;
    ASSERT_EQ(opensql(ds, QStringLiteral("104"), QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007 ORDER BY CK_ID")), 1);
    ASSERT_EQ(ds.recordCount(), 3);
    auto sink = std::make_shared<RecordingSink>();
    auto oldSink = setMessageSink(sink);
    EXPECT_NO_THROW(checkDatamore(ds, QStringLiteral("CK_NAME")));

    // Change, delete and add rows; one ApplyUpdate writes them by key.
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("CK_NAME"))->setValue(QStringLiteral("总仓'A"));
    ds.post();
    ds.last();
    ds.deleteRecord();
    ds.append();
    ds.fieldByName(QStringLiteral("CK_ID"))->setValue(QStringLiteral("09"));
    ds.fieldByName(QStringLiteral("CK_NAME"))->setValue(QStringLiteral("二仓"));
    ds.post();
    EXPECT_THROW(checkDatamore(ds, QStringLiteral("CK_NAME")), tovix::SilentAbort);
    const ChangeLog log = changeLogFromDelta(ds.delta());
    ASSERT_EQ(log.rows.size(), 3u);
    EXPECT_EQ(ApplyUpdate(QStringLiteral("104"), QStringLiteral("D1007"), QStringLiteral("CK_ID"), ds), QStringLiteral("Y"));
    ClientDataSet back;
    ASSERT_EQ(opensql(back, QStringLiteral("104"), QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007 ORDER BY CK_ID")), 1);
    QStringList rows;
    for (back.first(); !back.eof(); back.next())
        rows << back.fieldByName(QStringLiteral("CK_ID"))->asString() + QLatin1Char('=') + back.fieldByName(QStringLiteral("CK_NAME"))->asString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("01=总仓'A"), QStringLiteral("02=二仓"), QStringLiteral("09=二仓")}));
    setMessageSink(oldSink);
    resetDataConnections();
    setTDmServer(nullptr);
}
