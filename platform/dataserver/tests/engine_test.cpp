// The server's own statements (login row, operation and error logs, document
// numbers) run on the real engine over a database made from the schema files.
#include "platform/dataserver/inprocess.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::data;

namespace {

QString md5(const QString &s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

class EngineServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        tovix::sql::OpenOptions o;
        o.create = true;
        auto db = tovix::sql::Database::open(dir.filePath(QStringLiteral("e.db")), o);
        db->loadSchema(tovix::sql::findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR)));
        auto s = db->newSession();
        const auto r = s->run(QStringLiteral("INSERT INTO sys_user (USER_ID, USER_NAME, POS_QS, POS, T, PASSWORD) "
                                             "VALUES ('001', '张三', '111111111111111111', 1, 1, '%1')")
                                  .arg(md5(QStringLiteral("abc"))));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ServiceOptions options;
        options.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)); };
        server = std::make_unique<InProcessServer>(std::move(db), options);
        ASSERT_TRUE(server->started());
        channel = server->connect();
    }
    Response call(MessageType type, const QString &sql = {}, const QString &op = {}, const QString &mod = QStringLiteral("202"))
    {
        Request q;
        q.type = type;
        q.moduleId = mod;
        q.sql = sql;
        q.operation = op;
        q.key = QStringLiteral("K1");
        return channel->call(q);
    }
    Response login(const QString &password)
    {
        Request q;
        q.type = MessageType::Login;
        q.user = QStringLiteral("001");
        q.digest = md5(password).toUpper();
        q.adapter = QStringLiteral("AA-BB");
        q.computer = QStringLiteral("POS:1");
        return channel->call(q);
    }

    QTemporaryDir dir;
    std::unique_ptr<InProcessServer> server;
    std::unique_ptr<Channel> channel;
};

TEST_F(EngineServerTest, LoginLogsAndNumbers)
{
    EXPECT_FALSE(login(QStringLiteral("x")).authenticated);
    Response l = login(QStringLiteral("abc"));
    ASSERT_TRUE(l.ok()) << l.text.toStdString();
    ASSERT_TRUE(l.authenticated);
    const auto &rs = *l.rows;
    for (const char *name : {"user_id", "user_NAME", "POS_QS", "PARAM", "zd_id", "ZD_KEY", "serverdate"})
        EXPECT_GE(rs.columnIndex(QString::fromLatin1(name)), 0) << name;
    EXPECT_EQ(rs.rows[0][size_t(rs.columnIndex(QStringLiteral("user_NAME")))].toString(), QStringLiteral("张三"));

    EXPECT_EQ(call(MessageType::Exec, QStringLiteral("UPDATE sys_user SET USER_NAME='张三' WHERE USER_ID='001'"),
                   QStringLiteral("CopyAdd"))
                  .text,
              QStringLiteral("Y"));
    Response bad = call(MessageType::Exec, QStringLiteral("UPDATE nowhere SET x=1"), QStringLiteral("Edit"));
    EXPECT_EQ(bad.status, Status::Failed);
    Response logs = call(MessageType::Query, QStringLiteral("SELECT (SELECT COUNT(*) FROM sys_LOG_IUD WHERE eid='Copy') AS I, "
                                                            "(SELECT COUNT(*) FROM sys_LOG_ERR WHERE errid='Edit') AS E"));
    ASSERT_TRUE(logs.ok()) << logs.text.toStdString();
    EXPECT_EQ(logs.rows->rows[0][0].toInt(), 1);
    EXPECT_EQ(logs.rows->rows[0][1].toInt(), 1);

    Request n;
    n.type = MessageType::NextNumber;
    n.moduleId = QStringLiteral("202");
    const QString month = QStringLiteral("2403"); // the service's clock
    EXPECT_EQ(channel->call(n).text, QStringLiteral("XCH") + month + QStringLiteral("0001"));
    EXPECT_EQ(channel->call(n).text, QStringLiteral("XCH") + month + QStringLiteral("0002"));
}

} // namespace
