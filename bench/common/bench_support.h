#pragma once
// What the benchmark programs share: their options, a private copy of the
// data set, timings with median, 99th percentile and maximum, and one way to
// send a statement either straight to an engine session or through a data
// server on loopback (logged in over TCP as a client would).
#include "platform/sqlserver/engine.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tovix::dataserver {
class Channel;
class DataService;
class TcpServer;
} // namespace tovix::dataserver

namespace tovix::bench {

// The program's name and usage line for die() and bad options.
void setProgram(const char *name, const char *usage);
[[noreturn]] void die(const QString &text);

struct Options {
    QString db;        // --db FILE: the data set (only a copy is used)
    int runs = 20;     // --runs N (the program's own default otherwise)
    bool server = false; // --server: also through a data server on loopback
    QString user = QStringLiteral("01");       // --user: who logs in to that server
    QString password = QStringLiteral("bench"); // --password
};
// Reads the options above, runs defaulting to defaultRuns; anything else (or
// --db missing) ends with the usage.
Options parseOptions(const QStringList &args, int defaultRuns = 20);
// The value of option name, taken out of args (before parseOptions reads
// them); empty when absent.
QString takeOption(QStringList &args, const QString &name);
// Whether flag name was given; taken out of args.
bool takeFlag(QStringList &args, const QString &name);

// Copies source into dir and returns the copy's path.
QString copyDatabase(const QString &source, const QTemporaryDir &dir);

// Runs a setup batch without a time-out; a failure ends the program.
void mustRun(sql::Session &s, const QString &sql);
// The first value of a query as text.
QString firstValue(sql::Session &s, const QString &sql);

struct Answer {
    bool ok = false;
    QString error;
    int rows = 0;
};
// One query, or with an operation word ("Add", "D") a batch sent as the
// forms send a save or a delete.
using Call = std::function<Answer(const QString &sql, const QString &operation)>;

// Straight to an engine session.
Call engineCall(sql::Database &db);

// A data server on 127.0.0.1 over db, for as long as it lives.
class LoopbackServer {
public:
    LoopbackServer(sql::Database &db, const QString &workDir);
    ~LoopbackServer();
    // A client connection logged in as user; the module id goes with its calls.
    Call login(const QString &user, const QString &password, const QString &moduleId);
    // A channel logged in as user: over TCP, or in-process to the same service.
    std::shared_ptr<dataserver::Channel> channel(const QString &user, const QString &password, bool tcp);
    quint16 port() const;

private:
    std::unique_ptr<dataserver::DataService> service_;
    std::unique_ptr<dataserver::TcpServer> server_;
};

class Timings {
public:
    void add(double ms) { ms_.push_back(ms); }
    double percentile(double p);
    bool empty() const { return ms_.empty(); }
    // "name  rows  median  p99  max"
    void print(const QString &name, int rows);

private:
    std::vector<double> ms_;
};

// Ok: answered; Rows: answered with at least one row (a list benchmark on a
// data set that lacks what it reads would time nothing); Refused: refused.
enum class Expect { Ok, Rows, Refused };
// Runs make(i) through call runs times and prints its timings. An answer
// other than the one expected ends the program with its text.
void measure(const QString &name, int runs, const Call &call, const std::function<QString(int)> &make,
             const QString &operation = {}, Expect expect = Expect::Ok);

double msSince(std::chrono::steady_clock::time_point t0);

} // namespace tovix::bench
