// Every statement the clients send, sent through the data server by a user
// who holds every right of every module (but is not ADMIN), runs as it runs
// on the engine alone: no rule the server keeps refuses a flow to a user who
// holds the rights the programs ask for.
#include "platform/dataserver/inprocess.h"
#include "platform/sqlserver/corpus/corpus.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <gtest/gtest.h>

using namespace tovix::dataserver;

namespace {

// Statements the clients send only to the till's local store (the
// download's wipe, the settings row with it) that the corpus runs on the
// server's database to reset its fixture: sent by ADMIN here.
const char *const kLocalStoreResets[] = {
    "empties D1003, empties D1007 and 12 more steps in one batch",
};

QString prepared(QString sql, const QTemporaryDir &dir)
{
    return sql.replace(QStringLiteral("$(BACKUP_FILE)"), dir.filePath(QStringLiteral("backup.bak")));
}

TEST(CorpusRights, EveryEntryRunsForAUserWithEveryRight)
{
    const std::vector<tovix::sql::corpus::Entry> entries = tovix::sql::corpus::loadDefault();
    ASSERT_GT(entries.size(), 400u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = tovix::sql::corpus::createDatabase(dir.filePath(QStringLiteral("server.db")), false);
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(QByteArrayLiteral("pw"), QCryptographicHash::Md5).toHex());
    // R1: every module's rights through a role, as a shop's manager holds them.
    const auto granted = db->newSession()->run(
        QStringLiteral("INSERT INTO sys_user (USER_ID, USER_NAME, T, PASSWORD) VALUES ('R1', '店长', 1, '%1');"
                       "INSERT INTO sys_USER_SP (SP_ID, SP_NAME) VALUES ('ALL', '全部');"
                       "INSERT INTO sys_USER_SP_LIST (SP_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
                       "PRINTED, EXCEL, OT1, OT2, OT3) SELECT 'ALL', MOD_ID, '1','1','1','1','1','1','1','1','1','1','1' FROM sys_MODUL;"
                       "INSERT INTO sys_USER_SPA VALUES ('ALL', 'R1');"
                       "UPDATE sys_user SET PASSWORD='%1' WHERE USER_ID='ADMIN';")
            .arg(digest));
    ASSERT_TRUE(granted.ok) << granted.error.toStdString();
    ServiceOptions options;
    options.userCheckSeconds = 3600;
    InProcessServer server(std::move(db), options);
    ASSERT_TRUE(server.started());
    auto channel = server.connect();
    auto admin = server.connect();
    Request login;
    login.type = MessageType::Login;
    login.user = QStringLiteral("R1");
    login.digest = digest.toUpper();
    ASSERT_TRUE(channel->call(login).authenticated);
    login.user = QStringLiteral("ADMIN");
    ASSERT_TRUE(admin->call(login).authenticated);

    int ran = 0;
    for (const tovix::sql::corpus::Entry &e : entries) {
        if (e.local || e.fails || e.pending)
            continue;
        Request q;
        q.type = MessageType::Exec;
        q.moduleId = QStringLiteral("0");
        q.sql = prepared(e.sql, dir);
        const bool reset = std::find(std::begin(kLocalStoreResets), std::end(kLocalStoreResets), e.name) != std::end(kLocalStoreResets);
        const Response r = (reset ? admin : channel)->call(q);
        ++ran;
        EXPECT_TRUE(r.ok()) << "line " << e.line << ": " << e.name.toStdString() << "\n  error: " << r.text.toStdString()
                            << "\n  sql: " << e.sql.left(400).toStdString();
    }
    EXPECT_GT(ran, 300);
}

} // namespace
