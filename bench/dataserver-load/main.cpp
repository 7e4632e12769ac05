// Load test of the data server: round trips over loopback against the same
// call in-process, then many simulated tills that log in at one moment and
// sell (heartbeat, barcode look-ups, bill saves). Prints medians and 99th
// percentiles, with and without each till's first calls, beside a bare TCP
// echo's on the same schedule; optionally restarts the server under load.
#include "platform/net/frame.h"
#include "platform/dataserver/client.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/tcp_server.h"
#include "bench/dataserver-load/plain_engine.h"
#include "platform/sqltext/sql_literal.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <list>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include <latch>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace tovix::dataserver;
using tovix::sqltext::QuotedOrNull;
using tovix::sqltext::QuotedStr;
using tovix::sqltext::sqlInt;
using Clock = std::chrono::steady_clock;

namespace {

const char kUsage[] =
    "tovix-dataserver-load [--tills 200] [--seconds 60] [--roundtrips 5000]\n"
    "                      [--items 100000] [--db FILE] [--ready-sessions N]\n"
    "                      [--engine --db FILE [--user 01] [--password PW]]\n"
    "                      [--restart-at SECONDS]\n"
    "\n"
    "Each till also sends a message to a bare TCP echo server (a thread per\n"
    "connection, as the data server) every second: its figures are the floor\n"
    "the look-ups are measured against.\n"
    "\n"
    "--restart-at: stops the server that many seconds into the run and starts\n"
    "a new one on the same port (the tills reconnect and log in again); at the\n"
    "end every bill answered \"Y\" is looked for in the database (--engine).\n"
    "\n"
    "--ready-sessions: engine sessions the server opens ahead (default: as\n"
    "tovix-dataserver does).\n"
    "\n"
    "Without --engine the calls run through plain SQLite on generated tables,\n"
    "which measures the server and the protocol alone; without --db that\n"
    "database is generated in a temporary folder. --engine runs the system's\n"
    "own statements (barcode look-up, bill with five lines and member points)\n"
    "through the SQL engine on a database of the system (a copy of the SQL\n"
    "benchmark's data set, whose users have the password \"bench\"); the bills\n"
    "are written into it, so give it a fresh copy. Every till has its own\n"
    "terminal number (1000 + till, at most 9000 tills), registered in D701 at\n"
    "the start when missing.\n";

// --engine: till t sells as terminal kFirstTerminal + t; its bill numbers are the
// terminal's four digits and a counter from 90000000 (twelve characters), clear of
// the data set's own bills (three-digit terminals, counters from 10000000).
constexpr int kFirstTerminal = 1000;
constexpr int kMaxEngineTills = 9000;

QString terminalOf(int till) { return QString::number(kFirstTerminal + till); }

// A bare TCP echo server on 127.0.0.1: a thread per connection, each message
// (u32 length + bytes) sent back as it came.
bool readAll(int fd, char *p, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

class EchoServer {
public:
    EchoServer()
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(listenFd_, 4096) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
            std::perror("echo server");
            std::exit(1);
        }
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    return; // listening socket shut down
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                std::lock_guard lock(mutex_);
                fds_.push_back(fd);
                threads_.emplace_back([fd] {
                    std::vector<char> buf;
                    for (;;) {
                        quint32 n = 0;
                        if (!readAll(fd, reinterpret_cast<char *>(&n), 4))
                            break;
                        buf.resize(n);
                        if (!readAll(fd, buf.data(), n) || !writeAll(fd, reinterpret_cast<char *>(&n), 4) ||
                            !writeAll(fd, buf.data(), n))
                            break;
                    }
                });
            }
        });
    }
    ~EchoServer()
    {
        ::shutdown(listenFd_, SHUT_RDWR);
        acceptor_.join();
        {
            std::lock_guard lock(mutex_);
            for (int fd : fds_)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (auto &t : threads_)
            t.join();
        for (int fd : fds_)
            ::close(fd);
        ::close(listenFd_);
    }
    int port() const { return port_; }

private:
    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> fds_;
    std::list<std::thread> threads_;
};

// One till's connection to the echo server.
class EchoClient {
public:
    explicit EchoClient(int port) : port_(port) {}
    ~EchoClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connect()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port_));
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return ::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    bool roundTrip(const QByteArray &message)
    {
        const quint32 n = quint32(message.size());
        QByteArray back(message.size(), Qt::Uninitialized);
        quint32 m = 0;
        return writeAll(fd_, reinterpret_cast<const char *>(&n), 4) && writeAll(fd_, message.constData(), n) &&
               readAll(fd_, reinterpret_cast<char *>(&m), 4) && m == n && readAll(fd_, back.data(), n) && back == message;
    }

private:
    int port_;
    int fd_ = -1;
};

struct Samples {
    std::mutex mutex;
    std::vector<double> ms;
    void add(double v)
    {
        std::lock_guard lock(mutex);
        ms.push_back(v);
    }
    double pct(double p)
    {
        std::lock_guard lock(mutex);
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, size_t(p / 100.0 * double(ms.size())))];
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return ms.size();
    }
};

double since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

Request login(const QString &user = QStringLiteral("001"), const QString &password = QStringLiteral("abc"))
{
    Request q;
    q.type = MessageType::Login;
    q.user = user;
    q.digest = plain::digestOf(password);
    q.database = QStringLiteral("RV");
    q.adapter = QStringLiteral("AA-BB");
    q.computer = QStringLiteral("bench");
    return q;
}

Request lookup(int item)
{
    Request q;
    q.type = MessageType::Query;
    q.moduleId = QStringLiteral("719");
    q.timeoutSeconds = 3;
    q.sql = QStringLiteral("SELECT A.WL_ID, A.WL_NAME, A.SJ, B.TM FROM BENCH_ITEM A INNER JOIN BENCH_TM B ON A.WL_ID = B.WL_ID "
                           "WHERE B.TM = '69%1'")
                .arg(item, 11, 10, QLatin1Char('0'));
    return q;
}

// A bill's batch as a till sends it.
Request billExec(const QString &noid, const QString &sql)
{
    Request q;
    q.type = MessageType::Exec;
    q.moduleId = QStringLiteral("719");
    q.key = noid;
    q.operation = QStringLiteral("Add");
    q.sql = sql;
    q.mark = 0xFFFF;
    q.timeoutSeconds = 3;
    return q;
}

Request billSave(int till, int serial, int items)
{
    const QString noid = QStringLiteral("%1%2").arg(100 + till, 3, 10, QLatin1Char('0')).arg(10000000 + serial);
    QString sql = QStringLiteral("INSERT INTO BENCH_BILL (NOID, ZD_ID, MONEY, BDATE) VALUES ('%1', '%2', 52.5, GETDATE());").arg(noid).arg(100 + till);
    for (int i = 0; i < 8; ++i)
        sql += QStringLiteral("INSERT INTO BENCH_BILLA (NOID, WL_ID, SL, DJ, MONEY) VALUES ('%1', 'W%2', 1, 6.5, 6.5);")
                   .arg(noid)
                   .arg((serial * 7 + i * 131) % items, 6, 10, QLatin1Char('0'));
    return billExec(noid, sql);
}

// The system's statements, for --engine.
struct SystemData {
    std::vector<QString> barcodes, items, adws, members;
};

QString firstColumnText(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

bool sampleSystem(tovix::sql::Database &db, SystemData &d, QString *error)
{
    auto s = db.newSession();
    auto column = [&](const QString &sql, std::vector<QString> &out) {
        const auto r = s->run(sql);
        if (!r.ok) {
            *error = r.error;
            return false;
        }
        if (r.rows)
            for (const auto &row : r.rows->rows)
                out.push_back(firstColumnText(row[0]));
        return true;
    };
    if (!column(QStringLiteral("SELECT TOP 4000 TM FROM D1801DW WHERE TM <> '' ORDER BY ADW DESC"), d.barcodes) ||
        !column(QStringLiteral("SELECT TOP 200 WL_ID FROM D1801DW WHERE T = 1 ORDER BY ADW"), d.items) ||
        !column(QStringLiteral("SELECT TOP 200 ADW FROM D1801DW WHERE T = 1 ORDER BY ADW"), d.adws) ||
        !column(QStringLiteral("SELECT TOP 200 VIPID FROM D702"), d.members))
        return false;
    if (d.barcodes.empty() || d.items.empty()) {
        *error = QStringLiteral("the database has no items with barcodes");
        return false;
    }
    return true;
}

Request systemLookup(const SystemData &d, int i)
{
    Request q;
    q.type = MessageType::Query;
    q.moduleId = QStringLiteral("719");
    q.timeoutSeconds = 3;
    q.sql = QStringLiteral("SELECT D1801DW.ADW, D1801DW.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801DW.SJ, D1801DW.VIPSJ "
                           "FROM D1801DW INNER JOIN D1801 ON D1801DW.WL_ID = D1801.WL_ID WHERE (D1801DW.TM=") +
            QuotedStr(d.barcodes[size_t(i) % d.barcodes.size()]) + QStringLiteral(")");
    return q;
}

Request systemBill(const SystemData &d, int till, int serial)
{
    const QString noid = QuotedStr(terminalOf(till) + QString::number(90000000 + serial));
    const QString vip = d.members.empty() ? QString() : d.members[size_t(till + serial) % d.members.size()];
    QString sql = QStringLiteral("INSERT INTO D712 (NOID, CK_ID,ZD_ID, CLASSID, VIPID,VIPF, yw_id,BDATE,USER_ID,S1,S2,S3,S4,"
                                 "S5,S6,S7, NOTE) VALUES (") +
                  noid + ",'01'," + QuotedStr(terminalOf(till)) + ",'1'," + QuotedOrNull(vip) +
                  ",5,NULL,GETDATE(),'01',25.5,0,0,0,0,25.5,0,NULL);";
    for (int l = 0; l < 5; ++l) {
        const size_t k = size_t(serial * 5 + l + till) % d.items.size();
        sql += QStringLiteral("INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, DJ,ODJ,i, MONEY, ZK, NOTE) VALUES (") +
               noid + "," + QuotedStr(d.items[k]) + "," + QuotedStr(QString::number(l + 1)) + "," +
               sqlInt(d.adws[k].toLongLong()) + ",'01','1','5.10','5.10','0','5.10','1',' ');";
    }
    if (!vip.isEmpty())
        sql += "update d702 set vipf=vipf+(5) where vipid=" + QuotedStr(vip) + ";";
    return billExec(terminalOf(till) + QString::number(90000000 + serial), sql);
}

// Registers the tills' terminals that the database does not hold yet.
bool registerTerminals(tovix::sql::Database &db, int tills, QString *error)
{
    QString sql;
    for (int t = 0; t < tills; ++t) {
        const QString id = QuotedStr(terminalOf(t));
        sql += "INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID) SELECT " + id + "," + QuotedStr("压测终端" + terminalOf(t)) +
               ",'01' WHERE NOT EXISTS (SELECT 1 FROM D701 WHERE ZD_ID=" + id + ");";
    }
    const auto r = db.newSession()->run(sql);
    if (!r.ok)
        *error = r.error;
    return r.ok;
}

void generate(const QString &path, int items)
{
    plain::createFixture(path);
    plain::PlainDatabase db(path);
    auto s = db.newSession();
    QString sql = QStringLiteral(
        "CREATE TABLE BENCH_ITEM (WL_ID varchar(20) PRIMARY KEY, WL_NAME varchar(40), SJ decimal(18,2));"
        "CREATE TABLE BENCH_TM (TM varchar(20) PRIMARY KEY, WL_ID varchar(20));"
        "CREATE TABLE BENCH_BILL (NOID varchar(20) PRIMARY KEY, ZD_ID varchar(6), MONEY decimal(18,2), BDATE datetime);"
        "CREATE TABLE BENCH_BILLA (ID INTEGER PRIMARY KEY, NOID varchar(20), WL_ID varchar(20), SL decimal(18,2), "
        "DJ decimal(18,2), MONEY decimal(18,2));"
        "CREATE INDEX IX_BENCH_BILLA ON BENCH_BILLA (NOID);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ITEMS) "
        "INSERT INTO BENCH_ITEM SELECT printf('W%06d', i), printf('商品%d', i), 1.5 + (i % 100) FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ITEMS * 2) "
        "INSERT INTO BENCH_TM SELECT printf('69%011d', i), printf('W%06d', i % ITEMS) FROM n;");
    sql.replace(QStringLiteral("ITEMS"), QString::number(items));
    auto r = s->run(sql);
    if (!r.ok) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(r.error));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int tills = 200, seconds = 60, roundtrips = 5000, items = 100000, readySessions = -1, restartAt = 0;
    QString dbPath, user = QStringLiteral("01"), password = QStringLiteral("bench");
    bool useEngine = false;
    const QStringList args = app.arguments();
    QString badArgument;
    for (int i = 1; i < args.size() && badArgument.isEmpty(); ++i) {
        const QString a = args[i];
        auto next = [&] {
            if (i + 1 < args.size())
                return args[++i];
            badArgument = a + QStringLiteral(" needs a value");
            return QString();
        };
        auto number = [&](int &out) {
            bool ok = false;
            const QString v = next();
            const int n = v.toInt(&ok);
            if (badArgument.isEmpty() && (!ok || n < 0))
                badArgument = a + QStringLiteral(" takes a whole number, not '") + v + QStringLiteral("'");
            else
                out = n;
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == QLatin1String("--tills"))
            number(tills);
        else if (a == QLatin1String("--seconds"))
            number(seconds);
        else if (a == QLatin1String("--roundtrips"))
            number(roundtrips);
        else if (a == QLatin1String("--items"))
            number(items);
        else if (a == QLatin1String("--db"))
            dbPath = next();
        else if (a == QLatin1String("--engine"))
            useEngine = true;
        else if (a == QLatin1String("--user"))
            user = next();
        else if (a == QLatin1String("--password"))
            password = next();
        else if (a == QLatin1String("--ready-sessions"))
            number(readySessions);
        else if (a == QLatin1String("--restart-at"))
            number(restartAt);
        else
            badArgument = QStringLiteral("unknown argument ") + a;
    }
    if (!badArgument.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(badArgument), kUsage);
        return 2;
    }
    if (useEngine && dbPath.isEmpty()) {
        std::fprintf(stderr, "--engine needs --db with a database of the system\n");
        return 1;
    }
    if (useEngine && tills > kMaxEngineTills) {
        std::fprintf(stderr, "--engine gives each till its own terminal number: at most %d tills\n", kMaxEngineTills);
        return 1;
    }
    QTemporaryDir dir;
    if (dbPath.isEmpty()) {
        dbPath = dir.filePath(QStringLiteral("bench.db"));
        std::printf("generating %d items, %d barcodes...\n", items, items * 2);
        std::fflush(stdout);
        generate(dbPath, items);
    }
    std::unique_ptr<tovix::sql::Database> database;
    if (useEngine) {
        QString error;
        database = openDatabase(dbPath, &error);
        if (!database) {
            std::fprintf(stderr, "engine: %s\n", qPrintable(error));
            return 1;
        }
    } else {
        database = std::make_unique<plain::PlainDatabase>(dbPath);
    }
    tovix::sql::Database *db = database.get();
    SystemData sys;
    if (useEngine) {
        QString error;
        if (!sampleSystem(*db, sys, &error) || !registerTerminals(*db, tills, &error)) {
            std::fprintf(stderr, "engine: %s\n", qPrintable(error));
            return 1;
        }
    }
    const Request loginRequest = useEngine ? login(user, password) : login();
    auto lookupRequest = [&](int i) { return useEngine ? systemLookup(sys, i) : lookup(int(unsigned(i) % unsigned(items * 2))); };
    auto billRequest = [&](int till, int serial) {
        return useEngine ? systemBill(sys, till, serial) : billSave(till, serial, items);
    };
    ServiceOptions so;
    so.log = std::make_shared<ServerLog>(dir.filePath(QStringLiteral("server.log")));
    so.readySessions = readySessions < 0 ? defaultReadySessions() : readySessions;
    so.maxPerUser = 0; // the simulated tills all log in as one user
    TcpServerOptions to;
    to.bindAddress = QStringLiteral("127.0.0.1");
    to.port = 0;
    to.maxPendingPerAddress = 0; // every till comes from 127.0.0.1
    // The server, made again for --restart-at (a new process would open the
    // database's sessions afresh too).
    std::unique_ptr<DataService> service;
    std::unique_ptr<TcpServer> server;
    auto startServer = [&] {
        service = std::make_unique<DataService>([db] { return db->newSession(); }, so);
        server = std::make_unique<TcpServer>(*service, to);
        QString error;
        if (!server->start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
        to.port = server->port();
    };
    auto stopServer = [&] {
        server->stop();
        server.reset();
        service.reset();
    };
    startServer();
    const int serverPort = to.port;
    auto tcpChannel = [&] {
        auto c = std::make_unique<TcpChannel>();
        c->setEndpoint(QStringLiteral("127.0.0.1"), serverPort);
        return c;
    };

    // 1. Round trips, side by side.
    {
        InProcessChannel local(*service);
        auto remote = tcpChannel();
        if (!local.call(loginRequest).authenticated || !remote->call(loginRequest).authenticated) {
            std::fprintf(stderr, "login refused\n");
            return 1;
        }
        struct Kind {
            const char *name;
            std::function<Request(int)> make;
        };
        const Kind kinds[] = {
            {"SELECT 1", [](int) {
                 Request q;
                 q.type = MessageType::Query;
                 q.moduleId = QStringLiteral("719");
                 q.sql = QStringLiteral("SELECT 1 AS X");
                 return q;
             }},
            {"barcode look-up", [&](int i) { return lookupRequest(int((i * 7919LL) % (items * 2))); }},
            {"login", [&](int) { return loginRequest; }},
        };
        for (const Kind &k : kinds) {
            Samples in, net;
            for (int i = 0; i < roundtrips; ++i) {
                auto t = Clock::now();
                Response a = local.call(k.make(i));
                in.add(since(t));
                t = Clock::now();
                Response b = remote->call(k.make(i));
                net.add(since(t));
                if (!a.ok() || !b.ok()) {
                    std::fprintf(stderr, "round trip failed: %s / %s\n", qPrintable(a.text), qPrintable(b.text));
                    return 1;
                }
            }
            std::printf("round trip %-16s in-process median %.3f ms p99 %.3f ms | TCP loopback median %.3f ms p99 %.3f ms\n",
                        k.name, in.pct(50), in.pct(99), net.pct(50), net.pct(99));
        }
    }

    // 2. Tills: all log in at one moment, as a shop's tills do every morning,
    // then sell. Each till's login, first look-up and first bill are counted
    // (the server's first calls for it) and also shown apart.
    if (tills > 0 && seconds > 0) {
        std::printf("%d tills log in at one moment, then for %d s: heartbeat every 5 s, look-up every 1 s, "
                    "bill save every 30 s\n",
                    tills, seconds);
        std::fflush(stdout);
        Samples connects, logins, lookups, bills, firstLookups, firstBills, beats, echoes;
        EchoServer echoServer;
        const QByteArray echoMessage = encodeRequest(lookupRequest(0)); // a look-up's size
        std::mutex billsMutex;
        std::vector<QString> billsAnswered, billsFailed; // bill numbers
        std::atomic<int> errors{0};
        std::mutex firstErrorMutex;
        QString firstError; // the first failed call's answer, printed with the figures
        Clock::time_point lastErrorAt{};
        auto failed = [&](const QString &what) {
            ++errors;
            std::lock_guard lock(firstErrorMutex);
            lastErrorAt = std::max(lastErrorAt, Clock::now());
            if (firstError.isEmpty())
                firstError = what;
        };
        std::atomic<int> savedBills{0};
        std::latch ready(tills + 1), go(1);
        Clock::time_point start, end;
        QByteArray heartbeat = tovix::net::encodeFrame(QStringLiteral("0"), {});
        std::vector<std::thread> threads;
        for (int t = 0; t < tills; ++t)
            threads.emplace_back([&, t] {
                std::mt19937 rng(unsigned(t) * 7919u + 1);
                auto c = tcpChannel();
                // The echo connection is made before the run: it measures calls, not connecting.
                EchoClient echo(echoServer.port());
                if (!echo.connect())
                    failed(QStringLiteral("echo: cannot connect"));
                ready.count_down();
                go.wait();
                std::this_thread::sleep_until(start);
                auto t0 = Clock::now();
                QString connectError;
                if (!c->connectNow(&connectError)) {
                    failed(QStringLiteral("connect: ") + connectError);
                    return;
                }
                connects.add(since(t0));
                const bool in = c->call(loginRequest).authenticated;
                logins.add(since(t0));
                if (!in) {
                    failed(QStringLiteral("login refused"));
                    return;
                }
                auto nextLookup = start + std::chrono::milliseconds(rng() % 1000);
                auto nextBeat = start + std::chrono::milliseconds(rng() % 5000);
                auto nextBill = start + std::chrono::milliseconds(rng() % 30000);
                auto nextEcho = start + std::chrono::milliseconds(rng() % 1000);
                int serial = 0;
                bool firstLookup = true, firstBill = true;
                for (;;) {
                    const auto due = std::min({nextLookup, nextBeat, nextBill, nextEcho});
                    if (due >= end)
                        break;
                    std::this_thread::sleep_until(due);
                    t0 = Clock::now();
                    if (due == nextLookup) {
                        Response a = c->call(lookupRequest(int(rng() % unsigned(items * 2))));
                        (firstLookup ? firstLookups : lookups).add(since(t0));
                        firstLookup = false;
                        if (!a.ok() || !a.rows || a.rows->rows.size() != 1)
                            failed(QStringLiteral("look-up: ") + (a.ok() ? QStringLiteral("not one row") : a.text));
                        nextLookup += std::chrono::seconds(1);
                    } else if (due == nextEcho) {
                        if (!echo.roundTrip(echoMessage))
                            failed(QStringLiteral("echo failed"));
                        echoes.add(since(t0));
                        nextEcho += std::chrono::seconds(1);
                    } else if (due == nextBeat) {
                        QString e;
                        if (!c->sendFrame(heartbeat, &e))
                            failed(QStringLiteral("heartbeat: ") + e);
                        beats.add(since(t0));
                        nextBeat += std::chrono::seconds(5);
                    } else {
                        const Request bill = billRequest(t, ++serial);
                        Response a = c->call(bill);
                        (firstBill ? firstBills : bills).add(since(t0));
                        firstBill = false;
                        const bool saved = a.text == QLatin1String("Y");
                        if (!saved)
                            failed(QStringLiteral("bill: ") + a.text);
                        else
                            ++savedBills;
                        std::lock_guard lock(billsMutex);
                        (saved ? billsAnswered : billsFailed).push_back(bill.key);
                        nextBill += std::chrono::seconds(30);
                    }
                }
            });
        ready.arrive_and_wait();
        start = Clock::now() + std::chrono::milliseconds(200);
        end = start + std::chrono::seconds(seconds);
        go.count_down();
        if (restartAt > 0 && restartAt < seconds) {
            std::this_thread::sleep_until(start + std::chrono::seconds(restartAt));
            const auto t0 = Clock::now();
            stopServer();
            const double stopped = since(t0);
            startServer();
            std::printf("server restarted %d s into the run: stopped in %.0f ms, listening again after %.0f ms\n", restartAt,
                        stopped, since(t0));
            std::fflush(stdout);
        }
        const Clock::time_point restartedAt = Clock::now();
        for (auto &th : threads)
            th.join();
        if (restartAt > 0 && restartAt < seconds)
            std::printf("last failed call %.0f ms after the server listened again\n",
                        lastErrorAt < restartedAt ? 0.0
                                                  : std::chrono::duration<double, std::milli>(lastErrorAt - restartedAt).count());
        Samples allLookups, allBills;
        for (double v : lookups.ms)
            allLookups.add(v);
        for (double v : firstLookups.ms)
            allLookups.add(v);
        for (double v : bills.ms)
            allBills.add(v);
        for (double v : firstBills.ms)
            allBills.add(v);
        std::printf("logins %zu at one moment: connect median %.2f ms p99 %.2f ms | with the login median %.2f ms "
                    "p99 %.2f ms max %.2f ms\n",
                    logins.count(), connects.pct(50), connects.pct(99), logins.pct(50), logins.pct(99), logins.pct(100));
        std::printf("bare TCP echo %zu (same schedule as the look-ups): median %.2f ms p99 %.2f ms\n", echoes.count(),
                    echoes.pct(50), echoes.pct(99));
        std::printf("first calls: look-up p99 %.2f ms max %.2f ms | bill p99 %.2f ms max %.2f ms\n", firstLookups.pct(99),
                    firstLookups.pct(100), firstBills.pct(99), firstBills.pct(100));
        std::printf("look-ups %zu: median %.2f ms p99 %.2f ms, first calls counted p99 %.2f ms | bill saves %zu (stored %d): "
                    "median %.2f ms p99 %.2f ms, first calls counted p99 %.2f ms | heartbeats %zu | errors %d\n",
                    allLookups.count(), lookups.pct(50), lookups.pct(99), allLookups.pct(99), allBills.count(),
                    savedBills.load(), bills.pct(50), bills.pct(99), allBills.pct(99), beats.count(), errors.load());
        if (!firstError.isEmpty())
            std::printf("first error: %s\n", qPrintable(firstError));
        std::printf("engine sessions pooled at the end: %d\n", service->idleSessions());
        if (useEngine) {
            // Every bill answered "Y" must be in the database; those that failed
            // may or may not be (a connection lost after the commit).
            const auto r = db->newSession()->run(QStringLiteral("SELECT NOID FROM D712 WHERE LEN(NOID) = 12 AND NOID LIKE '%9_______'"));
            std::set<QString> stored;
            if (r.ok && r.rows)
                for (const auto &row : r.rows->rows)
                    stored.insert(firstColumnText(row[0]));
            size_t lost = 0, failedStored = 0;
            for (const QString &n : billsAnswered)
                lost += stored.count(n) == 0;
            for (const QString &n : billsFailed)
                failedStored += stored.count(n);
            std::printf("bills answered Y %zu, lost %zu | failed %zu, of them stored %zu\n", billsAnswered.size(), lost,
                        billsFailed.size(), failedStored);
        }
    }
    stopServer();
    return 0;
}
