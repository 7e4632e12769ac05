#pragma once
// tovix-sql: the command-line client of the database (stand-in for osql).
//
//   tovix-sql --db FILE --init [--force] [--admin-password PW]
//   tovix-sql --db FILE --init-local [--force]
//   tovix-sql --db FILE --check
//   tovix-sql --db FILE --rebuild-ledger
//   tovix-sql --db FILE -Q "batch"
//   tovix-sql --db FILE -i script.sql
//   tovix-sql -S host[,port] -U user [-P password] -Q "batch" | -i script.sql
//             (host:port too; the password comes from -P, else TOVIX_SQL_PASSWORD,
//             else it is asked for)
//   tovix-sql --help
//
// The parts below that do not touch a database are separate so they can be
// tested alone; run() wires them to a database.
#include "platform/sqlserver/engine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tovix::sql::cli {

enum ExitCode {
    kOk = 0,
    kBatchFailed = 1, // a batch answered an error text
    kUsage = 2,       // bad arguments, missing files, database cannot be opened or created
};

struct Options {
    QString db;             // --db FILE
    QString server;         // -S host[,port]: a data server instead of a file
    QString user;           // -U
    std::optional<QString> password; // -P
    bool help = false;      // --help, -h, -?
    bool init = false;      // --init
    bool initLocal = false; // --init-local
    bool force = false;     // --force
    bool check = false;     // --check
    bool rebuildLedger = false; // --rebuild-ledger
    std::optional<QString> adminPassword; // --admin-password (else prompted)
    std::optional<QString> query;         // -Q
    std::optional<QString> inputFile;     // -i
};

// Parses the arguments (without the program name); on failure returns nothing
// and sets error.
std::optional<Options> parseArguments(const QStringList &args, QString &error);
QString usage();

struct Batch {
    QString text;
    int firstLine = 1; // line of the script where the batch starts
};

// Splits a script on lines holding only GO (any case, blanks around allowed).
// Batches holding only blanks are dropped.
std::vector<Batch> splitOnGo(const QString &script);

// Script bytes to text: UTF-8 (with or without a byte-order mark) when valid,
// otherwise code page 936, as 8-bit files of the system are.
QString decodeScript(const QByteArray &bytes);

// The printed form of a call's answer: rows as a header line of column names
// and one line per row, TAB-separated, NULL as "NULL", dates as
// "YYYY-MM-DD hh:mm:ss.zzz"; any other success as "Y". Ends with a newline.
QByteArray formatResult(const CallResult &result);

// Something that runs batches: a local database file now, a data server later.
class BatchRunner {
public:
    virtual ~BatchRunner() = default;
    virtual CallResult run(const QString &batch) = 0;
};

// A password typed by the user, or why there is none.
struct PromptAnswer {
    std::optional<QString> password;
    QString error;
};
using PasswordPrompt = std::function<PromptAnswer()>;
// On a terminal both ask without echo; from a pipe both read one line.
PromptAnswer promptAdminPassword(); // asks twice; the two must match
PromptAnswer promptLoginPassword(); // asks once

struct Io {
    std::function<void(const QByteArray &)> out;
    std::function<void(const QByteArray &)> err;
    PasswordPrompt prompt = promptAdminPassword;
    PasswordPrompt loginPrompt = promptLoginPassword;
};

// The whole program; returns the exit code.
int run(const QStringList &args, const Io &io);

} // namespace tovix::sql::cli
