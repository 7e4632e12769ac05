#include "tests/support/form_testing/test_database.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/dataserver/client.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/write_rights.h"
#include "platform/sqlserver/engine.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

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

// What the template depends on: the schema files, the fixture user's rights
// and the engine that loaded them (a rebuilt engine may store the schema
// differently).
QByteArray templateKey(const QStringList &files)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(fixtureRightsSql().toUtf8());
    for (const QString &f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read schema file " + f).toStdString());
        h.addData(f.toUtf8());
        h.addData(file.readAll());
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&tovix::sql::splitBatches), &info) && info.dli_fname) {
        const QFileInfo engine(QString::fromLocal8Bit(info.dli_fname));
        h.addData(engine.absoluteFilePath().toUtf8());
        h.addData(QByteArray::number(engine.size()));
        h.addData(QByteArray::number(engine.lastModified().toMSecsSinceEpoch()));
    }
    return h.result().toHex().left(16);
}

void makeTemplate(const QString &path, const QStringList &files)
{
    QFile::remove(path);
    tovix::sql::OpenOptions o;
    o.create = true;
    auto db = tovix::sql::Database::open(path, o);
    db->loadSchema(files);
    const auto r = db->newSession()->run(
        QStringLiteral("INSERT INTO SYS_USER (USER_ID, USER_NAME, password) VALUES ('%1', '%1', '%2');")
            .arg(QLatin1String(TestDatabase::kUser), tovix::basekit::GetMD5(QLatin1String(kPassword))) +
        fixtureRightsSql());
    if (!r.ok)
        throw std::runtime_error(("fixture user: " + r.error).toStdString());
}

// The template file of this build's schema and engine; made once and shared
// by every test process (made under a name of its own, then renamed).
QString templateFile()
{
    static std::mutex mutex;
    static QString path;
    std::lock_guard lock(mutex);
    if (!path.isEmpty())
        return path;
    const QStringList files = TestDatabase::schemaFiles();
    if (files.isEmpty())
        throw std::runtime_error("no schema files under " TOVIX_SOURCE_DIR);
    QDir dir(QStringLiteral(TOVIX_TEST_DATABASE_DIR));
    dir.mkpath(QStringLiteral("."));
    const QString name = QStringLiteral("schema-%1.db").arg(QString::fromLatin1(templateKey(files)));
    const QString target = dir.filePath(name);
    // Test processes start together: one makes the template, the others wait.
    const int lockFd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("template.lock"))).constData(),
                            O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
    struct Unlock {
        int fd;
        ~Unlock()
        {
            if (fd >= 0)
                ::close(fd); // releases the lock
        }
    } unlock{lockFd};
    if (!QFileInfo::exists(target)) {
        const QString part = dir.filePath(QStringLiteral("%1.%2.part").arg(name, QString::number(::getpid())));
        try {
            makeTemplate(part, files);
        } catch (...) {
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(part + QLatin1String(suffix));
            throw;
        }
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(part);
            throw std::runtime_error(("cannot store the template database " + target).toStdString());
        }
        // Templates of earlier schemas or engines are of no further use.
        const auto old = dir.entryInfoList({QStringLiteral("schema-*.db")}, QDir::Files);
        for (const QFileInfo &f : old)
            if (f.fileName() != name && f.lastModified().secsTo(QDateTime::currentDateTime()) > 3600)
                QFile::remove(f.absoluteFilePath());
    }
    path = target;
    return path;
}

[[noreturn]] void fail(const QString &error, const QString &sql)
{
    throw std::runtime_error(("SQL failed: " + error + "\n  in: " + sql).toStdString());
}

} // namespace

QStringList TestDatabase::schemaFiles()
{
    return tovix::sql::findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR));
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
    if (!QFile::copy(templateFile(), path_))
        throw std::runtime_error(("cannot copy the template database to " + path_).toStdString());
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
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
