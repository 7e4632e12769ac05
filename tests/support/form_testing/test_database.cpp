#include "tests/support/form_testing/test_database.h"

#include "tests/support/schema_database/schema_database.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/dataserver/client.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/write_rights.h"
#include "platform/sqlserver/engine.h"

#include <QDateTime>
#include <QFile>
#include <stdexcept>

namespace tovix::testing {

namespace {

constexpr const char *kPassword = "test";

// The fixture user holds the rights the back office's flows need where the
// data server keeps them: every right of the business modules it rules. The
// system administration modules (9xx) and the warehouse card's rights dialog
// (107) are granted by the tests that use them.
QString fixtureRightsSql()
{
    QString sql;
    for (int module : tovix::dataserver::ruledModules()) {
        if (module >= 900 || module == 107)
            continue;
        sql += QStringLiteral("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, "
                              "DELETED, OT2) VALUES ('%1', %2, '1', '1', '1', '1', '1', '1', '1');")
                   .arg(QLatin1String(TestDatabase::kUser))
                   .arg(module);
    }
    return sql;
}

// The fixture user with its rights.
QString fixtureSeed()
{
    return QStringLiteral("INSERT INTO SYS_USER (USER_ID, USER_NAME, password) VALUES ('%1', '%1', '%2');")
               .arg(QLatin1String(TestDatabase::kUser), tovix::basekit::GetMD5(QLatin1String(kPassword))) +
           fixtureRightsSql();
}

[[noreturn]] void fail(const QString &error, const QString &sql)
{
    throw std::runtime_error(("SQL failed: " + error + "\n  in: " + sql).toStdString());
}

} // namespace

QStringList TestDatabase::schemaFiles()
{
    return tovix::testing::schemaFiles();
}

namespace {

QDateTime pinnedInstant(const QDateTime &at)
{
    if (at.isValid())
        return at;
    const QDateTime now = tovix::SystemClock().now();
    return now.addMSecs(-now.time().msec());
}

} // namespace

TestDatabase::TestDatabase(const QDateTime &pinnedAt)
    : clock_(std::make_shared<tovix::FixedClock>(pinnedInstant(pinnedAt))), pinned_(clock_)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder for the test database");
    path_ = dir_.filePath(QStringLiteral("test.db"));
    copySchemaDatabase(path_, fixtureSeed());
    tovix::sql::OpenOptions options;
    options.clock = clock_;
    auto db = tovix::sql::Database::open(path_, options);
    database_ = db.get();
    // The user's row and rights are read on every call: what a test grants
    // or takes away counts from its next call.
    tovix::dataserver::ServiceOptions serverOptions;
    serverOptions.userCheckSeconds = 0;
    auto server = std::make_unique<tovix::dataserver::InProcessServer>(std::move(db), serverOptions);
    if (!server->started())
        throw std::runtime_error(("in-process server: " + server->startError()).toStdString());
    tovix::basekit::U_glo().g_net = 1;
    tovix::basekit::resetDataConnections();
    tovix::basekit::setTDmServer(std::move(server));
    tovix::ResultSet login;
    if (!tovix::basekit::ThrGetLogin(login, QLatin1String(kUser), tovix::basekit::GetMD5(QLatin1String(kPassword)),
                                     QStringLiteral("TEST"), QStringLiteral("TEST"))
        || login.rows.size() != 1)
        throw std::runtime_error(("fixture login refused: " + tovix::basekit::lastDataError()).toStdString());
}

TestDatabase::~TestDatabase()
{
    tovix::basekit::resetDataConnections();
    tovix::basekit::setTDmServer(nullptr);
}

void TestDatabase::run(const QString &sql)
{
    const auto r = database_->newSession()->run(sql);
    if (!r.ok)
        fail(r.error, sql);
}

tovix::ResultSet TestDatabase::rows(const QString &sql)
{
    auto r = database_->newSession()->run(sql);
    if (!r.ok)
        fail(r.error, sql);
    return r.rows ? std::move(*r.rows) : tovix::ResultSet{};
}

QString TestDatabase::value(const QString &sql)
{
    const tovix::ResultSet rs = rows(sql);
    if (rs.rows.empty() || rs.rows[0].empty() || rs.rows[0][0].isNull())
        return {};
    return rs.rows[0][0].toString();
}

QString TestDatabase::table(const QString &sql)
{
    QStringList out;
    for (const auto &row : rows(sql).rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << cells.join(u':');
    }
    return out.join(u' ');
}

OtherSession::OtherSession()
{
    auto *server = tovix::basekit::TDmServer();
    if (!server || !(channel_ = server->connect()))
        throw std::runtime_error("no data server for another session");
    tovix::dataserver::Request q;
    q.type = tovix::dataserver::MessageType::Login;
    q.user = QLatin1String(TestDatabase::kUser);
    q.digest = tovix::basekit::GetMD5(QLatin1String(kPassword));
    q.database = q.adapter = QStringLiteral("TEST");
    q.computer = QStringLiteral("OTHER");
    const auto a = channel_->call(q);
    if (!a.ok() || !a.authenticated)
        throw std::runtime_error(("other session's login refused: " + a.text).toStdString());
}

OtherSession::~OtherSession() = default;

QString OtherSession::exec(const QString &sql, const QString &moduleId)
{
    tovix::dataserver::Request q;
    q.type = tovix::dataserver::MessageType::Exec;
    q.moduleId = moduleId;
    q.sql = sql;
    const auto a = channel_->call(q);
    return a.ok() ? QStringLiteral("Y") : a.text;
}

tovix::ResultSet OtherSession::rows(const QString &sql)
{
    tovix::dataserver::Request q;
    q.type = tovix::dataserver::MessageType::Query;
    q.moduleId = QStringLiteral("201");
    q.sql = sql;
    auto a = channel_->call(q);
    if (!a.ok())
        fail(a.text, sql);
    return a.rows ? std::move(*a.rows) : tovix::ResultSet{};
}

} // namespace tovix::testing
