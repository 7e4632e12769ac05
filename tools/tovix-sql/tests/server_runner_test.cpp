#include "tools/tovix-sql/server_runner.h"

#include "platform/dataserver/tcp_server.h"
#include "platform/dataserver/tests/server_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::sql::cli;
using namespace tovix::dataserver;

TEST(ServerRunner, RunsBatchesOnADataServer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    tovix::dataserver::testing::makeServerDatabase(path);
    tovix::dataserver::testing::ProbedDatabase db(path);
    ServiceOptions so;
    so.log = std::make_shared<ServerLog>(dir.filePath(QStringLiteral("s.log")));
    DataService service([&db] { return db.newSession(); }, so);
    TcpServerOptions to;
    to.bindAddress = QStringLiteral("127.0.0.1");
    to.port = 0;
    TcpServer server(service, to);
    QString error;
    ASSERT_TRUE(server.start(&error));
    const QString where = QStringLiteral("127.0.0.1:%1").arg(server.port());

    ServerRunner wrong;
    EXPECT_FALSE(wrong.open(where, QStringLiteral("001"), QStringLiteral("nope"), &error));
    EXPECT_FALSE(error.isEmpty());
    ServerRunner unreachable;
    EXPECT_FALSE(unreachable.open(QStringLiteral("127.0.0.1:1"), QStringLiteral("001"), QStringLiteral("abc"), &error));

    ServerRunner runner;
    ASSERT_TRUE(runner.open(where, QStringLiteral("001"), QStringLiteral("abc"), &error)) << error.toStdString();
    const auto rows = runner.run(QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007"));
    ASSERT_TRUE(rows.ok);
    ASSERT_TRUE(rows.rows);
    EXPECT_EQ(formatResult(rows), QStringLiteral("CK_ID\tCK_NAME\n01\t总仓\n").toUtf8());
    const auto exec = runner.run(QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('T1')"));
    EXPECT_TRUE(exec.ok);
    EXPECT_EQ(formatResult(exec), QByteArray("Y\n"));
    const auto bad = runner.run(QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('T1')"));
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.error.isEmpty());
}
