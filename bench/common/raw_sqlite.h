#pragma once
// Plain SQLite beside the engine: a connection with the engine's collation
// and functions, the SQLite text the engine makes of a statement, and a
// query's rows read column by column through the C API, as a program reading
// SQLite itself would read them.
#include <QString>
#include <string>
#include <vector>

struct sqlite3;

namespace tovix::bench {

class RawSqlite {
public:
    explicit RawSqlite(const QString &path);
    ~RawSqlite();
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    // The engine's translation of one query (with its literals written in).
    std::string translate(const QString &tsql) const;
    // Steps through every row reading each column by its storage class;
    // answers the rows read.
    long long readAll(const std::string &sql) const;
    // Runs statements in SQLite's own dialect; a failure ends the program.
    void exec(const std::string &sql) const;
    // The first column of a query's rows, as text.
    std::vector<std::string> column(const std::string &sql) const;

private:
    sqlite3 *db_ = nullptr;
};

} // namespace tovix::bench
