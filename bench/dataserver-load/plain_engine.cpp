#include "bench/dataserver-load/plain_engine.h"

#include "platform/core/clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <chrono>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

namespace tovix::dataserver::plain {

namespace {

void getdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QByteArray now = tovix::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    sqlite3_result_text(ctx, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

class PlainSession : public sql::Session {
public:
    PlainSession(PlainDatabase &owner, const QString &path) : owner_(owner)
    {
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
            throw std::runtime_error("cannot open test database");
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_create_function(db_, "GETDATE", 0, SQLITE_UTF8, nullptr, getdate, nullptr, nullptr);
        sqlite3_progress_handler(db_, 1000, &PlainSession::progress, this);
    }
    ~PlainSession() override { sqlite3_close(db_); }

    sql::CallResult run(const QString &batch, const sql::CallOptions &options) override
    {
        ++owner_.calls;
        interrupted_ = false;
        const int timeout = options.noTimeout ? 0 : (options.timeoutSeconds > 0 ? options.timeoutSeconds : 30);
        deadline_ = timeout > 0 ? std::chrono::steady_clock::now() + std::chrono::seconds(timeout)
                                : std::chrono::steady_clock::time_point::max();
        sql::CallResult result;
        QString text = batch;
        text.replace(QRegularExpression(QStringLiteral("\\bTOP\\s+\\d+\\s"), QRegularExpression::CaseInsensitiveOption),
                     QString());
        text.replace(QRegularExpression(QStringLiteral("\\b0x([0-9A-Fa-f]+)")), QStringLiteral("X'\\1'"));
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        const QByteArray utf8 = text.toUtf8();
        const char *tail = utf8.constData();
        bool failed = false;
        while (tail && *tail) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db_, tail, -1, &st, &tail) != SQLITE_OK) {
                result.error = QString::fromUtf8(sqlite3_errmsg(db_));
                failed = true;
                break;
            }
            if (!st)
                continue;
            const int ncol = sqlite3_column_count(st);
            const bool keep = ncol > 0 && !result.rows;
            tovix::ResultSet rs;
            if (keep)
                for (int i = 0; i < ncol; ++i) {
                    tovix::Column c;
                    c.name = QString::fromUtf8(sqlite3_column_name(st, i));
                    const QString decl = QString::fromUtf8(sqlite3_column_decltype(st, i)).toLower();
                    c.type = decl.contains(QLatin1String("int")) ? tovix::ColumnType::Integer
                             : decl.contains(QLatin1String("bit")) ? tovix::ColumnType::Boolean
                             : decl.contains(QLatin1String("dec")) || decl.contains(QLatin1String("real"))
                                 ? tovix::ColumnType::Decimal
                             : decl.contains(QLatin1String("date")) ? tovix::ColumnType::DateTime
                             : decl.contains(QLatin1String("blob")) || decl.contains(QLatin1String("image"))
                                 ? tovix::ColumnType::Blob
                                 : tovix::ColumnType::Text;
                    rs.columns.push_back(c);
                }
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (!keep)
                    continue;
                std::vector<QVariant> row;
                for (int i = 0; i < ncol; ++i) {
                    switch (sqlite3_column_type(st, i)) {
                    case SQLITE_NULL:
                        row.emplace_back();
                        break;
                    case SQLITE_INTEGER:
                        if (rs.columns[size_t(i)].type == tovix::ColumnType::Boolean)
                            row.emplace_back(sqlite3_column_int64(st, i) != 0);
                        else
                            row.emplace_back(qlonglong(sqlite3_column_int64(st, i)));
                        break;
                    case SQLITE_FLOAT:
                        row.emplace_back(sqlite3_column_double(st, i));
                        break;
                    case SQLITE_BLOB:
                        row.emplace_back(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)),
                                                    sqlite3_column_bytes(st, i)));
                        break;
                    default: {
                        const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
                        if (rs.columns[size_t(i)].type == tovix::ColumnType::DateTime)
                            row.emplace_back(QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
                        else
                            row.emplace_back(s);
                    }
                    }
                }
                rs.rows.push_back(std::move(row));
            }
            if (rc != SQLITE_DONE) {
                result.error = interrupted_ ? QStringLiteral("查询超时已取消") : QString::fromUtf8(sqlite3_errmsg(db_));
                sqlite3_finalize(st);
                failed = true;
                break;
            }
            if (keep)
                result.rows = std::move(rs);
            else if (ncol == 0)
                result.rowsAffected += sqlite3_changes(db_);
            sqlite3_finalize(st);
        }
        if (const int ms = owner_.sleepMsPerCall; ms > 0 && !failed && batch.startsWith(QLatin1String("/*slow*/"))) {
            for (int waited = 0; waited < ms && !failed; waited += 10) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (interrupted_ || std::chrono::steady_clock::now() > deadline_) {
                    result.error = QStringLiteral("查询超时已取消");
                    failed = true;
                }
            }
        }
        if (failed) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            result.ok = false;
            result.rows.reset();
            return result;
        }
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            result.error = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return result;
        }
        result.ok = true;
        return result;
    }

    void interrupt() override
    {
        interrupted_ = true;
        sqlite3_interrupt(db_);
    }

private:
    static int progress(void *self)
    {
        auto *s = static_cast<PlainSession *>(self);
        if (std::chrono::steady_clock::now() > s->deadline_)
            s->interrupted_ = true;
        return s->interrupted_ ? 1 : 0;
    }

    PlainDatabase &owner_;
    sqlite3 *db_ = nullptr;
    std::atomic<bool> interrupted_{false};
    std::chrono::steady_clock::time_point deadline_;
};

} // namespace

PlainDatabase::PlainDatabase(const QString &path) : path_(path) {}

std::unique_ptr<sql::Session> PlainDatabase::newSession()
{
    return std::make_unique<PlainSession>(*this, path_);
}

QString digestOf(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

void createFixture(const QString &path)
{
    PlainDatabase db(path);
    auto s = db.newSession();
    const QString lowerDigest = digestOf(QStringLiteral("abc")).toLower();
    const auto r = s->run(QStringLiteral(
        "CREATE TABLE SYS_USER (USER_ID varchar(10) COLLATE NOCASE PRIMARY KEY, USER_NAME varchar(10), "
        "  POS_QS varchar(18), T bit, PASSWORD varchar(40) COLLATE NOCASE);"
        "INSERT INTO SYS_USER VALUES ('001', '张三', '111111111111111111', 1, '%1');"
        "INSERT INTO SYS_USER VALUES ('002', '李四', '011111111111111111', 0, '%1');"
        "CREATE TABLE D1007 (CK_ID varchar(10), CK_NAME varchar(30));"
        "INSERT INTO D1007 VALUES ('01', '总仓');"
        "CREATE TABLE D701 (ZD_ID varchar(6), ZD_NAME varchar(30), CK_ID varchar(10), ZD_KEY varchar(29), "
        "  DB bit, T bit);"
        "INSERT INTO D701 VALUES ('101', '一号机', '01', 'AA-BB', 1, 0);"
        "CREATE TABLE SYS_CO (PARAM varchar(200), CI varchar(40), CU varchar(40), CM varchar(200));"
        "INSERT INTO SYS_CO VALUES ('1,1,6', '', '', '');"
        "CREATE TABLE sys_MODUL (MOD_ID int PRIMARY KEY, AUID_CLASS int, AUID_FIRST varchar(3), "
        "  TABLENAME varchar(30), FIELDNAME varchar(30));"
        "INSERT INTO sys_MODUL VALUES (201, 4, 'XS', 'D8102', 'NOID');"
        "INSERT INTO sys_MODUL VALUES (202, 1, 'CG', 'D8202', 'NOID');"
        "INSERT INTO sys_MODUL VALUES (203, 2, 'TH', '', '');"
        "INSERT INTO sys_MODUL VALUES (204, 3, 'RK', '', '');"
        "INSERT INTO sys_MODUL VALUES (101, 5, '006', 'D1801', 'WL_ID');"
        "CREATE TABLE D8102 (NOID varchar(20) PRIMARY KEY);"
        "CREATE TABLE D8202 (NOID varchar(20) PRIMARY KEY);"
        "INSERT INTO D8202 VALUES ('CG0041');"
        "CREATE TABLE D1801 (WL_ID varchar(20) PRIMARY KEY, PICT blob);"
        "CREATE TABLE D712 (NOID varchar(20) PRIMARY KEY, MONEY decimal(18,2));"
        "CREATE TABLE sys_LOG_IUD (id INTEGER PRIMARY KEY, eid char(4), modid int, noid varchar(50), "
        "  user_id varchar(10), computerid varchar(50), wdatetime datetime);"
        "CREATE TABLE sys_LOG_ERR (id INTEGER PRIMARY KEY, errid char(4), modid int, user_id varchar(10), "
        "  computerid varchar(50), errdatetime datetime, sqltext text, modparam text, errormessage text);")
                            .arg(lowerDigest));
    if (!r.ok)
        throw std::runtime_error(r.error.toStdString());
}

} // namespace tovix::dataserver::plain
