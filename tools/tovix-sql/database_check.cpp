#include "tools/tovix-sql/database_check.h"

#include "platform/sqlserver/engine.h"
#include "platform/sqltext/sql_literal.h"
#include "platform/sqltext/statements.h"
#include "platform/sqlserver/runtime/runtime.h"
#include "tools/tovix-sql/schema_loading.h"

#include <QTemporaryDir>
#include <map>
#include <set>
#include <sqlite3.h>

namespace tovix::sql::cli {
namespace {

// A read-only connection with the engine's collation and functions, which
// the schema's indexes, views and triggers name.
class Reader {
public:
    explicit Reader(const QString &path)
    {
        const QByteArray file = path.toUtf8();
        if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
            return;
        }
        sqlite3_busy_timeout(db_, 10000);
        if (runtime::install(db_, nullptr) != SQLITE_OK)
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    }
    ~Reader() { sqlite3_close_v2(db_); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The rows of a statement as text; false (and error()) when it fails.
    bool rows(const char *sql, std::vector<QStringList> &out, const QString &bind = {})
    {
        if (!error_.isEmpty())
            return false;
        sqlite3_stmt *st = nullptr;
        if (const int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr); rc != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            damaged_ = (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
            return false;
        }
        const QByteArray value = bind.toUtf8();
        if (!bind.isNull())
            sqlite3_bind_text(st, 1, value.constData(), int(value.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                row << (t ? QString::fromUtf8(t, sqlite3_column_bytes(st, c)) : QStringLiteral("NULL"));
            }
            out.push_back(row);
        }
        if (rc != SQLITE_DONE) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            damaged_ = (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }
    const QString &error() const { return error_; }
    bool damaged() const { return damaged_; }

private:
    sqlite3 *db_ = nullptr;
    QString error_;
    bool damaged_ = false;
};

struct Column {
    QString name, type;
};

struct Table {
    QString name;
    std::map<QString, Column> columns; // by upper-case name: the engine's names ignore case
};

struct Schema {
    std::map<QString, Table> tables;   // by upper-case name
    std::map<QString, QString> others; // "kind NAME" upper-case -> "kind name" as shown
};

const char *kindWord(const QString &kind)
{
    if (kind == QLatin1String("view"))
        return "视图";
    if (kind == QLatin1String("index"))
        return "索引";
    if (kind == QLatin1String("trigger"))
        return "触发器";
    return "存储过程";
}

bool readSchema(Reader &r, Schema &s)
{
    std::vector<QStringList> objects;
    if (!r.rows("SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type, name",
                objects))
        return false;
    for (const QStringList &o : objects) {
        if (o[0] != QLatin1String("table")) {
            s.others[(o[0] + QLatin1Char(' ') + o[1]).toUpper()] = QString::fromUtf8(kindWord(o[0])) + QLatin1Char(' ') + o[1];
            continue;
        }
        Table t{o[1], {}};
        std::vector<QStringList> columns;
        if (!r.rows("SELECT name, type FROM pragma_table_xinfo(?1)", columns, o[1]))
            return false;
        for (const QStringList &c : columns)
            t.columns[c[0].toUpper()] = Column{c[0], c[1]};
        s.tables[o[1].toUpper()] = t;
    }
    // Procedures live only in the engine's own catalog.
    std::vector<QStringList> procedures;
    if (s.tables.count(QStringLiteral("TOVIX_SCHEMA")) &&
        !r.rows("SELECT name FROM tovix_schema WHERE kind = 'PROCEDURE'", procedures))
        return false;
    for (const QStringList &p : procedures)
        s.others[(QStringLiteral("procedure ") + p[0]).toUpper()] = QString::fromUtf8(kindWord(QStringLiteral("procedure"))) + QLatin1Char(' ') + p[0];
    return true;
}

// Tables whose columns are the program's but some of another type: these a
// rebuild keeping the rows brings to the program's definition.
void compare(const Schema &want, const Schema &have, CheckReport &report, QStringList &retyped)
{
    for (const auto &[key, t] : want.tables) {
        const auto found = have.tables.find(key);
        if (found == have.tables.end()) {
            report.problems << QStringLiteral("表结构: 缺少表 %1").arg(t.name);
            continue;
        }
        bool missing = false, otherType = false, extra = false;
        for (const auto &[columnKey, c] : t.columns) {
            const auto h = found->second.columns.find(columnKey);
            if (h == found->second.columns.end()) {
                report.problems << QStringLiteral("表结构: 表 %1 缺少列 %2").arg(t.name, c.name);
                missing = true;
            } else if (h->second.type.compare(c.type, Qt::CaseInsensitive) != 0) {
                report.problems << QStringLiteral("表结构: 表 %1 的列 %2 类型为 %3, 应为 %4")
                                       .arg(t.name, c.name, h->second.type, c.type);
                otherType = true;
            }
        }
        for (const auto &[columnKey, c] : found->second.columns)
            if (!t.columns.count(columnKey)) {
                report.extras << QStringLiteral("表 %1 的列 %2").arg(t.name, c.name);
                extra = true;
            }
        if (otherType && !missing && !extra)
            retyped << t.name;
    }
    for (const auto &[key, t] : have.tables)
        if (!want.tables.count(key))
            report.extras << QStringLiteral("表 %1").arg(t.name);
    for (const auto &[key, shown] : want.others)
        if (!have.others.count(key))
            report.problems << QStringLiteral("表结构: 缺少%1").arg(shown);
    for (const auto &[key, shown] : have.others)
        if (!want.others.count(key))
            report.extras << shown;
}

// Module table rows the program seeds and the database lacks (a database made
// by an older program): each is a problem, and its seeded row a fix.
void compareModules(Reader &reference, Reader &target, CheckReport &report)
{
    std::vector<QStringList> have, columns;
    if (!target.rows("SELECT MOD_ID FROM sys_MODUL", have)
        || !reference.rows("SELECT name FROM pragma_table_xinfo('sys_MODUL')", columns))
        return;
    std::set<QString> held;
    for (const QStringList &r : have)
        held.insert(r.value(0));
    QStringList names;
    for (const QStringList &c : columns)
        names << c.value(0);
    // Each value with its type, so that the fix writes it as it was seeded.
    QString select = QStringLiteral("SELECT MOD_ID, CHS_NAME");
    for (const QString &n : names)
        select += QStringLiteral(", typeof(%1), %1").arg(n);
    select += QStringLiteral(" FROM sys_MODUL ORDER BY MOD_ID");
    std::vector<QStringList> seeded;
    if (!reference.rows(select.toUtf8().constData(), seeded))
        return;
    for (const QStringList &row : seeded) {
        if (held.count(row.value(0)))
            continue;
        report.problems << QStringLiteral("模块表: 缺少模块 %1 (%2)").arg(row.value(0), row.value(1));
        std::vector<sqltext::ColumnValue> values;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString type = row.value(2 + 2 * i), value = row.value(3 + 2 * i);
            values.push_back({names[i], type == QLatin1String("null")      ? QStringLiteral("NULL")
                                        : type == QLatin1String("integer") ? sqltext::sqlInt(value.toLongLong())
                                                                           : sqltext::QuotedStr(value)});
        }
        report.rowFixes << sqltext::insertStatement(QStringLiteral("sys_MODUL"), values);
    }
}

// The T-SQL batch that rebuilds a table by the program's definition and
// writes its rows back, converted to the new types (a row that does not
// convert fails the whole batch, which then changes nothing); empty when the
// table has indexes or triggers, which the program's definition of the table
// alone does not make again.
QString rebuildBatch(Reader &reference, const Table &t)
{
    std::vector<QStringList> rows;
    if (!reference.rows("SELECT count(*) FROM sqlite_schema WHERE type IN ('index', 'trigger') AND sql IS NOT NULL "
                        "AND tbl_name = ?1 COLLATE NOCASE",
                        rows, t.name)
        || rows.empty() || rows[0].value(0) != QLatin1String("0"))
        return {};
    rows.clear();
    if (!reference.rows("SELECT ddl FROM tovix_schema WHERE kind = 'TABLE' AND name = ?1 COLLATE NOCASE", rows, t.name)
        || rows.size() != 1)
        return {};
    // one line: comments dropped, blanks run together
    QString ddl;
    for (QString line : rows[0][0].split(QLatin1Char('\n'))) {
        const qsizetype comment = line.indexOf(QLatin1String("--"));
        if (comment >= 0)
            line.truncate(comment);
        ddl += line + QLatin1Char(' ');
    }
    ddl = ddl.simplified();
    if (ddl.contains(QLatin1Char('"')) || ddl.contains(QLatin1String("/*")))
        return {};
    QStringList names;
    for (const auto &[key, c] : t.columns)
        names << c.name;
    const QString columns = names.join(QStringLiteral(", "));
    const bool identity = ddl.contains(QLatin1String("IDENTITY"), Qt::CaseInsensitive);
    QString batch = QStringLiteral("SELECT * INTO #old FROM %1 DROP TABLE %1 %2 ").arg(t.name, ddl);
    if (identity)
        batch += QStringLiteral("SET IDENTITY_INSERT %1 ON ").arg(t.name);
    batch += QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM #old").arg(t.name, columns);
    if (identity)
        batch += QStringLiteral(" SET IDENTITY_INSERT %1 OFF").arg(t.name);
    return batch;
}

// The movement ledger against the documents it is made from: the rows of
// V_STOCK_DOC_MOVES, each by its source row and kind, both ways, and no row
// twice. A till bill's out amount is valued when read, so the ledger keeps
// none. One problem line per difference.
void compareLedger(Reader &r, CheckReport &report)
{
    std::vector<QStringList> rows;
    const char *const fill =
        "CREATE TEMP TABLE ledger_docs AS "
        "SELECT SRC, LINE, KIND, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON, "
        "CASE WHEN SRC = 'D712A' THEN NULL ELSE OU_MON END AS OU_MON FROM main.V_STOCK_DOC_MOVES";
    if (!r.rows("DROP TABLE IF EXISTS temp.ledger_docs", rows) || !r.rows(fill, rows)
        || !r.rows("CREATE INDEX temp.ledger_docs_key ON ledger_docs (SRC, NOID, LINE, KIND)", rows)) {
        report.problems << QStringLiteral("账本: 无法读取单据的出入库: %1").arg(r.error());
        return;
    }
    const char *const differences =
        "SELECT 1, d.SRC, d.LINE, d.KIND, d.NOID, d.CK_ID, d.WL_ID, printf('%.15g', d.IN2 - d.OU2), '', 1 FROM temp.ledger_docs d "
        "WHERE NOT EXISTS (SELECT 1 FROM main.STOCK_LEDGER k "
        "                  WHERE k.SRC = d.SRC AND k.NOID = d.NOID AND k.LINE = d.LINE AND k.KIND = d.KIND) "
        "UNION ALL "
        "SELECT 2, k.SRC, k.LINE, k.KIND, k.NOID, k.CK_ID, k.WL_ID, printf('%.15g', k.IN2 - k.OU2), '', 1 FROM main.STOCK_LEDGER k "
        "WHERE NOT EXISTS (SELECT 1 FROM temp.ledger_docs d "
        "                  WHERE d.SRC = k.SRC AND d.NOID = k.NOID AND d.LINE = k.LINE AND d.KIND = k.KIND) "
        "UNION ALL "
        "SELECT 3, d.SRC, d.LINE, d.KIND, d.NOID, d.CK_ID, d.WL_ID, printf('%.15g', d.IN2 - d.OU2), "
        "       ifnull(k.BDATE, 'NULL') || ' ' || ifnull(k.CK_ID, 'NULL') || ' ' || ifnull(k.WL_ID, 'NULL') || ' ' || ifnull(k.ADW, 'NULL') || ' ' || ifnull(k.SL, 'NULL') || ' ' || ifnull(k.IN2, 'NULL') || ' ' || ifnull(k.OU2, 'NULL') || ' ' || ifnull(k.IN_MON, 'NULL') || ' ' || ifnull(k.OU_MON, 'NULL') || ' / ' || "
        "       ifnull(d.BDATE, 'NULL') || ' ' || ifnull(d.CK_ID, 'NULL') || ' ' || ifnull(d.WL_ID, 'NULL') || ' ' || ifnull(d.ADW, 'NULL') || ' ' || ifnull(d.SL, 'NULL') || ' ' || ifnull(d.IN2, 'NULL') || ' ' || ifnull(d.OU2, 'NULL') || ' ' || ifnull(d.IN_MON, 'NULL') || ' ' || ifnull(d.OU_MON, 'NULL'), 1 "
        "FROM temp.ledger_docs d INNER JOIN main.STOCK_LEDGER k "
        "     ON k.SRC = d.SRC AND k.NOID = d.NOID AND k.LINE = d.LINE AND k.KIND = d.KIND "
        "WHERE k.BDATE IS NOT d.BDATE OR k.CK_ID IS NOT d.CK_ID OR k.WL_ID IS NOT d.WL_ID OR k.ADW IS NOT d.ADW "
        "   OR k.SL IS NOT d.SL OR k.IN2 IS NOT d.IN2 OR k.OU2 IS NOT d.OU2 OR k.IN_MON IS NOT d.IN_MON "
        "   OR k.OU_MON IS NOT d.OU_MON "
        "UNION ALL "
        "SELECT 4, SRC, LINE, KIND, NOID, CK_ID, WL_ID, printf('%.15g', SUM(IN2 - OU2)), '', COUNT(*) FROM main.STOCK_LEDGER "
        "GROUP BY SRC, NOID, LINE, KIND HAVING COUNT(*) > 1 "
        "ORDER BY 2, 5, 3, 4, 1";
    rows.clear();
    if (!r.rows(differences, rows)) {
        report.problems << QStringLiteral("账本: 无法对照: %1").arg(r.error());
        return;
    }
    for (const QStringList &d : rows) {
        const QString row = QStringLiteral("%1 单据 %2 (%3 第 %4 行) 仓库 %5 商品 %6 数量 %7")
                                .arg(d[3], d[4], d[1], d[2], d[5], d[6], d[7]);
        if (d[0] == QLatin1String("1"))
            report.problems << QStringLiteral("账本: 缺少 %1").arg(row);
        else if (d[0] == QLatin1String("2"))
            report.problems << QStringLiteral("账本: 多出 %1").arg(row);
        else if (d[0] == QLatin1String("3"))
            report.problems << QStringLiteral("账本: 不符 %1: 账本 %2 (单据)").arg(row, d[8]);
        else
            report.problems << QStringLiteral("账本: 重复 %1 次 %2").arg(d[9], row);
    }
    if (!rows.empty())
        report.ledgerStale = true;
}

} // namespace

CheckReport checkDatabase(const QString &path, const std::vector<schema_files::File> &files)
{
    CheckReport report;
    Reader target(path);
    std::vector<QStringList> rows;
    if (!target.rows("PRAGMA integrity_check", rows)) {
        report.problems << (target.damaged() ? QStringLiteral("完整性: 数据库文件已损坏 (%1)")
                                             : QStringLiteral("无法读取数据库: %1"))
                               .arg(target.error());
        return report;
    }
    for (const QStringList &row : rows)
        if (row.value(0) != QLatin1String("ok"))
            report.problems << QStringLiteral("完整性: %1").arg(row.value(0));
    rows.clear();
    if (!target.rows("PRAGMA foreign_key_check", rows))
        report.problems << QStringLiteral("外键检查失败: %1").arg(target.error());
    for (const QStringList &row : rows)
        report.problems << QStringLiteral("外键: 表 %1 的第 %2 行引用 %3 中没有的行").arg(row.value(0), row.value(1), row.value(2));

    Schema have;
    if (!readSchema(target, have)) {
        report.problems << (target.damaged() ? QStringLiteral("完整性: 数据库文件已损坏 (%1)")
                                             : QStringLiteral("无法读取表结构: %1"))
                               .arg(target.error());
        return report;
    }

    // The schema as the program makes it, built aside.
    QTemporaryDir dir;
    const QString referencePath = dir.filePath(QStringLiteral("reference.db"));
    try {
        OpenOptions options;
        options.create = true;
        auto reference = Database::open(referencePath, options);
        const QString error = loadSchemaFiles(*reference, files);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
    } catch (const std::exception &e) {
        report.problems << QStringLiteral("无法由表结构文件建立对照库: %1").arg(QString::fromUtf8(e.what()));
        return report;
    }
    Schema want;
    Reader reference(referencePath);
    if (!readSchema(reference, want)) {
        report.problems << QStringLiteral("无法读取对照库: %1").arg(reference.error());
        return report;
    }
    report.tables = int(want.tables.size());
    QStringList retyped;
    compare(want, have, report, retyped);
    if (have.tables.count(QStringLiteral("STOCK_LEDGER")) && have.others.count(QStringLiteral("VIEW V_STOCK_DOC_MOVES")))
        compareLedger(target, report);
    else if (want.tables.count(QStringLiteral("STOCK_LEDGER")))
        report.ledgerStale = true;
    if (want.tables.count(QStringLiteral("SYS_MODUL")) && have.tables.count(QStringLiteral("SYS_MODUL")))
        compareModules(reference, target, report);
    for (const QString &name : retyped) {
        const QString batch = rebuildBatch(reference, want.tables.at(name.toUpper()));
        if (!batch.isEmpty())
            report.fixes << batch;
    }
    return report;
}

} // namespace tovix::sql::cli
