#include "platform/basekit/forms/tests/fixture_db.h"

#include <QRegularExpression>

#include <sqlite3.h>
#include <stdexcept>

namespace tovix::basekit::test {

FixtureDb::FixtureDb() { sqlite3_open(":memory:", &db_); }

FixtureDb::~FixtureDb() { sqlite3_close(db_); }

void FixtureDb::run(const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "error";
        sqlite3_free(err);
        throw std::runtime_error(m + " in " + sql.toStdString());
    }
}

bool FixtureDb::openSql(const QString &, const QString &text, tovix::sql::ResultSet &out)
{
    queries << text;
    out = {};
    // A leading "SELECT TOP n" runs as SQLite's LIMIT.
    QString sql = text;
    static const QRegularExpression top(QStringLiteral("^\\s*SELECT\\s+TOP\\s+(\\d+)\\s"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = top.match(sql); m.hasMatch())
        sql = QStringLiteral("SELECT ") + sql.mid(m.capturedEnd()) + QStringLiteral(" LIMIT ") + m.captured(1);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
        out.columns.push_back({QString::fromUtf8(sqlite3_column_name(st, i)), tovix::sql::ColumnType::Text, 0, -1});
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<QVariant> row;
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                row.emplace_back();
                break;
            case SQLITE_INTEGER:
                row.emplace_back(qlonglong(sqlite3_column_int64(st, i)));
                out.columns[size_t(i)].type = tovix::sql::ColumnType::Integer;
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(st, i));
                out.columns[size_t(i)].type = tovix::sql::ColumnType::Decimal;
                break;
            default:
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
            }
        }
        out.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return true;
}

QString FixtureDb::execSql(const QString &moduleId, const QString &key, const QString &operation,
                           const QString &sql)
{
    execs.push_back({moduleId, key, operation, sql});
    if (!failWith.isEmpty())
        return failWith;
    char *err = nullptr;
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        QString m = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return m;
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return QStringLiteral("Y");
}

QString FixtureDb::getNoid(const QString &, const QString &, int)
{
    return QStringLiteral("N%1").arg(nextNoid++, 5, 10, QLatin1Char('0'));
}

QString FixtureDb::value(const QString &sql)
{
    tovix::sql::ResultSet rs;
    const bool ok = openSql({}, sql, rs);
    queries.removeLast();
    if (!ok || rs.rows.empty() || rs.rows[0].empty())
        return {};
    return rs.rows[0][0].toString();
}

} // namespace tovix::basekit::test
