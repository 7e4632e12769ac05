#include "platform/host/tests/sqlite_host_data.h"

#include "platform/basekit/sql_literal.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tovix::host::testing {

namespace {

void getdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    sqlite3_result_text(ctx, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

const char *kSchema = R"(
CREATE TABLE sys_user (USER_ID varchar(10) PRIMARY KEY COLLATE NOCASE, USER_NAME varchar(10), BM_ID varchar(4),
  POS_QS varchar(18), T bit NOT NULL DEFAULT 1, password varchar(50));
CREATE TABLE sys_co (co varchar(40), param varchar(500), PriceLen int DEFAULT 2, AmountLen int DEFAULT 2,
  QtyLen int DEFAULT 2, ck_qs bit DEFAULT 0, CI varchar(40), CU varchar(40), CM varchar(500));
CREATE TABLE d1007 (CK_ID varchar(4) PRIMARY KEY, CK_NAME varchar(40));
CREATE TABLE sys_USER_CK (USER_ID varchar(10), CK_ID varchar(4), W bit);
CREATE TABLE sys_MODUL (MOD_ID int PRIMARY KEY, MAIN_ID int, XH int, CHS_NAME varchar(30), hint varchar(50),
  param2 varchar(60), param3 varchar(60), param4 varchar(60), T char(1) DEFAULT '1',
  READER_ALL char(1), READER_BM char(1), READER_ME char(1), NEW char(1), MODIFY char(1), DELETED char(1),
  PRINTED char(1), EXCEL char(1), OT1 char(1), OT2 char(1), OT3 char(1));
CREATE TABLE sys_USER_LIST (USER_ID varchar(10), MOD_ID int, READER_ALL char(1), READER_BM char(1),
  READER_ME char(1), NEW char(1), MODIFY char(1), DELETED char(1), PRINTED char(1), EXCEL char(1),
  OT1 char(1), OT2 char(1), OT3 char(1));
CREATE TABLE sys_USER_SP_LIST (SP_ID varchar(10), MOD_ID int, READER_ALL char(1), READER_BM char(1),
  READER_ME char(1), NEW char(1), MODIFY char(1), DELETED char(1), PRINTED char(1), EXCEL char(1),
  OT1 char(1), OT2 char(1), OT3 char(1));
CREATE TABLE sys_USER_SPA (SP_ID varchar(10), USER_ID varchar(10));
CREATE TABLE sys_log_login (noid INTEGER PRIMARY KEY AUTOINCREMENT, user_id varchar(10), begindate datetime,
  enddate datetime, computer varchar(20), guid varchar(50));
)";

} // namespace

SqliteHostData::SqliteHostData()
{
    sqlite3_open(":memory:", &db_);
    sqlite3_create_function(db_, "getdate", 0, SQLITE_UTF8, nullptr, getdate, nullptr, nullptr);
    run(QString::fromUtf8(kSchema));
}

SqliteHostData::~SqliteHostData()
{
    sqlite3_close(db_);
}

QString SqliteHostData::runInto(const QString &sql, ResultSet *rows)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = text.constData();
    bool first = true;
    while (tail && *tail) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, tail, -1, &st, &tail) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(db_));
        if (!st)
            break;
        const int n = sqlite3_column_count(st);
        const bool keep = rows && first && n > 0;
        if (keep) {
            rows->columns.clear();
            rows->rows.clear();
            for (int i = 0; i < n; ++i)
                rows->columns.push_back({QString::fromUtf8(sqlite3_column_name(st, i)), sql::ColumnType::Text});
            first = false;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!keep)
                continue;
            std::vector<QVariant> row;
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_NULL: row.emplace_back(); break;
                case SQLITE_INTEGER: row.emplace_back(qlonglong(sqlite3_column_int64(st, i))); break;
                default:
                    row.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
                }
            }
            rows->rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return QString::fromUtf8(sqlite3_errmsg(db_));
    }
    return QStringLiteral("Y");
}

void SqliteHostData::run(const QString &sql)
{
    const QString r = runInto(sql, nullptr);
    ASSERT_EQ(r, QStringLiteral("Y")) << sql.toStdString();
}

ResultSet SqliteHostData::query(const QString &sql)
{
    ResultSet rs;
    const QString r = runInto(sql, &rs);
    EXPECT_EQ(r, QStringLiteral("Y")) << sql.toStdString();
    return rs;
}

int SqliteHostData::login(ResultSet &rows, const QString &user, const QString &digest, const QString &,
                          const QString &)
{
    if (loginResult == 0)
        return 0;
    rows = {};
    const QString r = runInto(QStringLiteral("SELECT user_id, user_name AS user_NAME, pos_qs, "
                                             "'2024-03-05 09:30:00' AS serverdate FROM sys_user "
                                             "WHERE T=1 AND user_id=%1 AND password=%2")
                                  .arg(basekit::QuotedStr(user), basekit::QuotedStr(digest)),
                              &rows);
    return r == QLatin1String("Y") ? 1 : 0;
}

int SqliteHostData::open(ResultSet &rows, const QString &, const QString &sql)
{
    rows = {};
    return runInto(sql, &rows) == QLatin1String("Y") ? 1 : 0;
}

QString SqliteHostData::exec(const QString &, const QString &, const QString &, const QString &sql)
{
    return runInto(sql, nullptr);
}

} // namespace tovix::host::testing
