#include "bench/common/bench_support.h"

#include "platform/dataserver/client.h"
#include "platform/dataserver/service.h"
#include "platform/dataserver/tcp_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tovix::bench {

namespace {
const char *program = "bench";
const char *usageLine = "";
} // namespace

void setProgram(const char *name, const char *usage)
{
    program = name;
    usageLine = usage;
}

void die(const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(text));
    std::exit(1);
}

Options parseOptions(const QStringList &args, int defaultRuns)
{
    Options o;
    o.runs = defaultRuns;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--db") && hasValue)
            o.db = args[++i];
        else if (a == QLatin1String("--runs") && hasValue)
            o.runs = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--server"))
            o.server = true;
        else if (a == QLatin1String("--user") && hasValue)
            o.user = args[++i];
        else if (a == QLatin1String("--password") && hasValue)
            o.password = args[++i];
        else
            die(QStringLiteral("usage: %1").arg(QLatin1String(usageLine)));
    }
    if (o.db.isEmpty() || !QFile::exists(o.db))
        die(QStringLiteral("usage: %1").arg(QLatin1String(usageLine)));
    return o;
}

QString takeOption(QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    if (at < 1 || at + 1 >= args.size())
        return {};
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

bool takeFlag(QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    if (at < 1)
        return false;
    args.remove(at);
    return true;
}

QString copyDatabase(const QString &source, const QTemporaryDir &dir)
{
    if (!dir.isValid())
        die(QStringLiteral("no temporary folder"));
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    if (!QFile::copy(source, path))
        die(QStringLiteral("cannot copy %1").arg(source));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void mustRun(sql::Session &s, const QString &sql)
{
    sql::CallOptions unbounded;
    unbounded.noTimeout = true;
    const sql::CallResult r = s.run(sql, unbounded);
    if (!r.ok)
        die(r.error.left(300));
}

QString firstValue(sql::Session &s, const QString &sql)
{
    const sql::CallResult r = s.run(sql);
    if (!r.ok)
        die(r.error.left(300));
    return r.rows && !r.rows->rows.empty() ? r.rows->rows[0][0].toString() : QString();
}

Call engineCall(sql::Database &db)
{
    std::shared_ptr<sql::Session> s = db.newSession();
    return [s](const QString &sql, const QString &) {
        const sql::CallResult r = s->run(sql);
        return Answer{r.ok, r.error, r.rows ? int(r.rows->rows.size()) : 0};
    };
}

LoopbackServer::LoopbackServer(sql::Database &db, const QString &workDir)
{
    dataserver::ServiceOptions so;
    so.log = std::make_shared<dataserver::ServerLog>(workDir + QStringLiteral("/server.log"));
    so.readySessions = dataserver::defaultReadySessions();
    sql::Database *raw = &db;
    service_ = std::make_unique<dataserver::DataService>([raw] { return raw->newSession(); }, so);
    dataserver::TcpServerOptions to;
    to.bindAddress = QStringLiteral("127.0.0.1");
    to.port = 0;
    server_ = std::make_unique<dataserver::TcpServer>(*service_, to);
    QString error;
    if (!server_->start(&error))
        die(error);
}

LoopbackServer::~LoopbackServer()
{
    server_->stop();
}

quint16 LoopbackServer::port() const
{
    return server_->port();
}

std::shared_ptr<dataserver::Channel> LoopbackServer::channel(const QString &user, const QString &password, bool tcp)
{
    std::shared_ptr<dataserver::Channel> c;
    if (tcp) {
        auto t = std::make_shared<dataserver::TcpChannel>();
        t->setEndpoint(QStringLiteral("127.0.0.1"), server_->port());
        c = t;
    } else {
        c = std::make_shared<dataserver::InProcessChannel>(*service_);
    }
    dataserver::Request q;
    q.type = dataserver::MessageType::Login;
    q.user = user;
    q.digest = QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    q.database = QStringLiteral("RV");
    q.adapter = QStringLiteral("BENCH");
    q.computer = QStringLiteral("bench");
    if (!c->call(q).authenticated)
        die(QStringLiteral("login of %1 refused").arg(user));
    return c;
}

Call LoopbackServer::login(const QString &user, const QString &password, const QString &moduleId)
{
    const std::shared_ptr<dataserver::Channel> c = channel(user, password, true);
    return [c, moduleId](const QString &sql, const QString &operation) {
        dataserver::Request r;
        r.moduleId = moduleId;
        r.sql = sql;
        if (!operation.isEmpty()) {
            // As the forms send a save or a delete.
            r.type = dataserver::MessageType::Exec;
            r.key = QStringLiteral("BENCH");
            r.operation = operation;
            r.mark = 0xFFFF;
            r.flags = quint8(dataserver::Flag2 | dataserver::Flag4);
        } else {
            r.type = dataserver::MessageType::Query;
        }
        const dataserver::Response a = c->call(r);
        return Answer{a.ok(), a.ok() ? QString() : a.text, a.rows ? int(a.rows->rows.size()) : 0};
    };
}

double Timings::percentile(double p)
{
    if (ms_.empty())
        return 0;
    std::sort(ms_.begin(), ms_.end());
    const size_t rank = size_t(std::ceil(p / 100.0 * double(ms_.size())));
    return ms_[std::min(ms_.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void Timings::print(const QString &name, int rows)
{
    std::printf("%-46s %6d rows  median %8.2f ms  p99 %8.2f ms  max %8.2f ms\n", name.toUtf8().constData(), rows,
                percentile(50), percentile(99), percentile(100));
    std::fflush(stdout);
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void measure(const QString &name, int runs, const Call &call, const std::function<QString(int)> &make,
             const QString &operation, Expect expect)
{
    Timings t;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const QString sql = make(i);
        const auto t0 = std::chrono::steady_clock::now();
        const Answer a = call(sql, operation);
        t.add(msSince(t0));
        if (a.ok != (expect != Expect::Refused))
            die(QStringLiteral("%1: %2").arg(name, a.ok ? QStringLiteral("went through, a refusal was expected")
                                                      : a.error.left(300)));
        if (expect == Expect::Rows && a.rows == 0)
            die(QStringLiteral("%1: no rows (the data set lacks what this benchmark reads)").arg(name));
        rows = a.rows;
    }
    t.print(name, rows);
}

} // namespace tovix::bench
