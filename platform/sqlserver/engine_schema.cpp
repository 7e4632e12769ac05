// The schema: DDL recorded in tovix_schema, the catalogue rebuilt from it,
// schema files and scripts loaded.
#include "platform/sqlserver/engine_internal.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace tovix::sql::detail {

// Adds to the catalogue the tables and views that exist in SQLite but have no recorded definition,
// such as those made by native scripts. SQLite's own tables and tovix_schema are skipped. If the
// listing cannot be prepared, nothing is added.
void addNativeObjects(Catalog &cat, sqlite3 *db)
{
    std::vector<std::pair<std::string, bool>> objects;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' AND name <> 'tovix_schema'",
                           -1, &st, nullptr)
        != SQLITE_OK)
        return;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        bool view = std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)), "view") == 0;
        // Objects with a recorded definition keep it.
        if (!cat.table(name))
            objects.emplace_back(name, view);
    }
    sqlite3_finalize(st);
    for (const auto &o : objects) {
        auto t = std::make_shared<CatTable>();
        t->name = o.first;
        t->view = o.second;
        t->pkName = "PK_" + o.first;
        std::string sql = "PRAGMA table_info(\"";
        // Double quotes are doubled for the quoted identifier: a"b becomes "a""b".
        for (char c : o.first) {
            if (c == '"')
                sql += '"';
            sql += c;
        }
        sql += "\")";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(st) == SQLITE_ROW) {
            CatColumn c;
            c.name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            const char *decl = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
            c.type = typeOfDecl(decl ? decl : "");
            c.notNull = sqlite3_column_int(st, 3) != 0;
            // Primary key columns are listed in column order, not in key order.
            c.hasDefault = sqlite3_column_type(st, 4) != SQLITE_NULL;
            if (sqlite3_column_int(st, 5) > 0)
                t->pkColumns.push_back(c.name);
            t->columns.push_back(std::move(c));
        }
        sqlite3_finalize(st);
        cat.tables[upper(o.first)] = t;
    }
}

// Replaces the recorded DDL for a name and kind: it deletes case-insensitively, then inserts
// unless ddl is empty, so empty ddl removes the record. Both steps are prepared uncached, and an
// error raises SQLite's message.
void SessionImpl::recordSchema(const std::string &kind, const std::string &name, const std::string &ddl)
{
    SqlStep del;
    del.sql = "DELETE FROM tovix_schema WHERE name = ?1 COLLATE NOCASE AND kind = ?2";
    sqlite3_stmt *st = prepare(del, false);
    sqlite3_bind_text(st, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, kind.data(), int(kind.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        raise(sqlite3_errmsg(conn_));
    if (ddl.empty())
        return;
    SqlStep ins;
    ins.sql = "INSERT INTO tovix_schema (kind, name, ddl) VALUES (?1, ?2, ?3)";
    st = prepare(ins, false);
    sqlite3_bind_text(st, 1, kind.data(), int(kind.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name.data(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, ddl.data(), int(ddl.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        raise(sqlite3_errmsg(conn_));
}

// Rebuilds the catalogue by translating every recorded DDL in seq order against the catalogue
// built so far, so a view or procedure can refer to objects recorded before it. Any unreadable
// definition throws with its object's name. The new catalogue replaces catalog_ only after the
// native objects are added.
void DatabaseImpl::loadCatalog(sqlite3 *db)
{
    auto cat = std::make_shared<Catalog>();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT kind, name, ddl FROM tovix_schema ORDER BY seq", -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        std::string ddl = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
        TranslateInput in;
        in.catalog = cat.get();
        in.stored = true;
        TranslateError err;
        auto prog = translate(ddl, in, err);
        if (!prog) {
            sqlite3_finalize(st);
            throw std::runtime_error("数据库对象 '" + name + "' 的定义无法读取: " + err.message);
        }
        for (const Node &n : prog->nodes) {
            if ((n.kind == Node::CreateTable || n.kind == Node::CreateView) && n.table)
                cat->tables[upper(n.name)] = n.table;
            else if (n.kind == Node::CreateProc && n.proc)
                cat->procedures[upper(n.name)] = n.proc;
        }
    }
    sqlite3_finalize(st);
    addNativeObjects(*cat, db);
    catalog_ = cat;
}

void DatabaseImpl::loadSchemaText(const QString &text, const QString &origin)
{
    // The script runs in a session of its own, without a time-out and with identities kept.
    SessionImpl session(shared_from_this());
    session.keepIdentities_ = true;
    QStringList batches = splitBatches(text);
    CallOptions opts;
    opts.noTimeout = true;
    int failed = 0;
    CallResult r = session.runBatches(batches, opts, &failed);
    if (!r.ok) {
        QString where = origin.isEmpty() ? QStringLiteral("schema") : origin;
        // The batch number is 1-based; an empty origin is reported as schema.
        throw std::runtime_error((where + QStringLiteral(" (batch %1): ").arg(failed + 1) + r.error).toStdString());
    }
}

// Runs the batches of all files as one call, so a failure undoes the whole load. origins and
// native run parallel to batches, and the failed index picks the file and batch to report. A file
// ending in .sqlite.sql, in any case, runs as plain SQLite.
void DatabaseImpl::loadSchema(const QStringList &files)
{
    QStringList batches;
    std::vector<QString> origins;
    std::vector<bool> native;
    for (const QString &f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("无法读取结构文件 '" + f + "'。").toStdString());
        QString text = QString::fromUtf8(file.readAll());
        const QStringList parts = splitBatches(text);
        for (int i = 0; i < parts.size(); ++i) {
            batches.push_back(parts[i]);
            origins.push_back(QStringLiteral("%1 (batch %2)").arg(QFileInfo(f).fileName(), QString::number(i + 1)));
            native.push_back(f.endsWith(QLatin1String(".sqlite.sql"), Qt::CaseInsensitive));
        }
    }
    if (batches.isEmpty())
        return;
    SessionImpl session(shared_from_this());
    session.keepIdentities_ = true;
    CallOptions opts;
    opts.noTimeout = true;
    int failed = 0;
    CallResult r = session.runBatches(batches, opts, &failed, &native);
    if (!r.ok)
        throw std::runtime_error((origins[size_t(failed)] + QStringLiteral(": ") + r.error).toStdString());
}

} // namespace tovix::sql::detail

namespace tovix::sql {

using namespace detail;

// A line that is GO after trimming, in any case, ends a batch; GO 5 is not a separator. Each line
// keeps a newline, and blank batches are dropped. For example, "A\ngo\n\nB" gives "A\n" and
// "\nB\n".
QStringList splitBatches(const QString &script)
{
    QStringList out;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    auto flush = [&]() {
        if (!current.trimmed().isEmpty())
            out.push_back(current);
        current.clear();
    };
    for (const QString &line : lines) {
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            flush();
            continue;
        }
        current += line;
        current += QLatin1Char('\n');
    }
    flush();
    return out;
}

} // namespace tovix::sql
