#pragma once
// Plain SQLite beside the engine: a connection with the engine's collation
// and functions, the SQLite text the engine makes of a statement, and a
// query's rows read column by column through the C API, as a program reading
// SQLite itself would read them.
#include <QString>
#include <string>
#include <vector>

struct sqlite3;

namespace tovix::sql {
class Database;
}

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
    // The plan SQLite takes for a query, a line a step, indented by depth;
    // one line saying why when the query cannot be planned.
    std::vector<std::string> plan(const std::string &sql) const;

    // Runs statements in order, reading every row of each; the one at
    // result is timed to its first row and to its last, from the start.
    struct Replay {
        double firstRowMs = 0, allRowsMs = 0;
        long long rows = 0;
        std::vector<double> statementMs; // each statement's own time, to its last row
    };
    Replay replay(const std::vector<std::string> &statements, size_t result) const;

private:
    sqlite3 *db_ = nullptr;
};

// The SQLite statements a call runs, with their bound values written in, as
// the engine runs them: every connection the process opens after
// installStatementCapture() reports the statements it starts while a
// capture is on.
void installStatementCapture();
void startCapture();
std::vector<std::string> stopCapture();

// The statements the engine ran for sql (one whole run on a new session of
// db, no other session running), and which of them gave the result: the
// last query before the call's cleanup. A failure ends the program.
struct CapturedCall {
    std::vector<std::string> statements;
    size_t result = 0;
};
CapturedCall captureCall(sql::Database &db, const QString &sql);

// Where a replay's time went: the slowest of its statements, printed.
void printSlowest(const QString &name, const CapturedCall &c, const RawSqlite::Replay &f);

} // namespace tovix::bench
