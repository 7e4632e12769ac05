#pragma once
// The server side of the data connection, shared by the TCP server and the
// in-process server: one DataService per database, one ClientSession per
// client. A session runs no SQL until its login call succeeded.
#include "platform/dataserver/login_throttle.h"
#include "platform/dataserver/protocol.h"
#include "platform/dataserver/write_rights.h"
#include "platform/sqlserver/engine.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tovix::dataserver {

// Line log of the server: a file of its own, or standard error. Control
// characters in a line are written escaped ("\n"), so a line is always one
// line, and a line is cut at kMaxLine characters.
class ServerLog {
public:
    static constexpr int kMaxLine = 2000;
    // Lines a peer may add at once, and one more per this many milliseconds.
    static constexpr int kPeerBurst = 30;
    static constexpr int kPeerLineEveryMs = 1000;

    explicit ServerLog(const QString &path = {});
    ~ServerLog();
    ServerLog(const ServerLog &) = delete;
    ServerLog &operator=(const ServerLog &) = delete;
    bool isOpen() const { return file_ != nullptr; }
    void write(const QString &line);
    // A line a peer caused (peer: its address, with or without the port).
    // Beyond its share the line is dropped; the count of dropped lines is
    // written before its next line.
    void writeFor(const QString &peer, const QString &line);

private:
    struct Share {
        double lines = kPeerBurst;
        std::chrono::steady_clock::time_point at;
        quint64 dropped = 0;
    };
    void put(const QString &line);

    std::mutex mutex_;
    FILE *file_ = nullptr;
    bool own_ = false;
    std::mutex sharesMutex_;
    std::map<QString, Share> shares_;
};

// A text from a peer as a log shows it: cut to max characters.
QString logField(const QString &text, int max = 64);

struct ClientInfo {
    quint64 id = 0;
    QString peer;            // address:port, or "in-process"
    QDateTime connectedAt;   // UTC
    QDateTime lastActivity;  // last frame or request, UTC
    bool authenticated = false;
    QString user;            // user code of the login
    QString computer;        // computer name the client gave at login
    // From the cashier's "Connect" announcement.
    QString announcedUser, announcedDatabase, tag, adapterCipher, pos, guid;
    quint64 heartbeats = 0;
    quint64 requests = 0;
};

struct ServiceOptions {
    std::shared_ptr<ServerLog> log;          // null: standard error
    bool logRequests = false;                // one log line per request
    // Engine sessions opened ahead, in the background, with the schema read,
    // so that a client's first call neither opens the database nor reads
    // its schema (0: the first calls open them). Calls share them.
    int readySessions = 0;
    // Failed logins: the next login of that user, and the next from that
    // peer address, waits loginDelayMs after the first failure, twice as
    // long after each further one, up to loginDelayMaxMs; a success clears
    // both. One login of a user, or from an address, is checked at a time,
    // whatever the connection.
    int loginDelayMs = 500;
    int loginDelayMaxMs = 15000;
    std::shared_ptr<LoginClock> loginClock; // null: the steady clock
    // Connections one user may hold logged in at once (0: no limit); a
    // further login of that user is refused.
    int maxPerUser = 50;
    // A logged-in user disabled (t=0) or deleted is refused on the next call;
    // SYS_USER is read again at most this often per connection.
    int userCheckSeconds = 5;
};

class ClientSession;

// The totals of a result handed out in parts, gathered part by part: its rows
// and, for each column of numbers (declared so, or holding numbers and NULLs
// only), the sum over every row.
class PartTotals {
public:
    void add(const tovix::ResultSet &part);
    quint64 rows() const { return rows_; }
    // One row: the sums as decimals, NULL under the other columns.
    tovix::ResultSet result() const;

private:
    std::vector<tovix::Column> columns_;
    std::vector<double> sums_;
    std::vector<unsigned> kinds_; // the kinds of cell each column has held
    quint64 rows_ = 0;
};

// Sessions a server holds ready: one per processor, 4 to 16.
int defaultReadySessions();

class DataService {
public:
    using SessionFactory = std::function<std::unique_ptr<sql::Session>()>;
    DataService(SessionFactory newSession, ServiceOptions options = {});
    ~DataService();

    // A new client; peer is what the client list shows.
    std::unique_ptr<ClientSession> open(const QString &peer);
    std::vector<ClientInfo> clients() const;
    ServerLog &log() { return *log_; }
    QDateTime now() const;

    // Engine sessions in the pool (ready for a call) and lent to calls.
    int idleSessions() const;
    int sessionsInUse() const;

private:
    friend class ClientSession;
    void update(quint64 id, const std::function<void(ClientInfo &)> &change);
    // Marks client id logged in as user unless the user holds maxPerUser
    // connections already; the count of them when refused, else -1.
    int admitUser(quint64 id, const QString &user, const QString &computer);
    void drop(quint64 id);
    bool ensureNumberTable(sql::Session &session);
    // The pool: a call borrows a session and gives it back when it has
    // answered. Every call is one transaction and leaves nothing behind in
    // its session, so any session serves any client.
    std::unique_ptr<sql::Session> borrowSession();
    void giveBack(std::unique_ptr<sql::Session> session);
    std::unique_ptr<sql::Session> openReadySession();
    // A session given back or opened ahead: to the longest waiting call, else idle.
    void offerLocked(std::unique_ptr<sql::Session> session);
    void openAhead();

    SessionFactory newSession_;
    ServiceOptions options_;
    mutable std::mutex poolMutex_;
    struct SessionWaiter {
        std::condition_variable woken;
        std::unique_ptr<sql::Session> session; // handed over by offerLocked
    };
    std::deque<SessionWaiter *> waiters_; // calls waiting for a session, first come first
    std::vector<std::unique_ptr<sql::Session>> idle_;
    int lent_ = 0;
    int opening_ = 0;
    quint64 returned_ = 0; // sessions given back or opened ahead, ever
    bool stopping_ = false;
    std::thread opener_;
    std::shared_ptr<ServerLog> log_;
    mutable std::mutex clientsMutex_;
    std::map<quint64, ClientInfo> clients_;
    std::atomic<quint64> nextId_{1};
    std::mutex numberMutex_;
    bool numberTableReady_ = false;

    // Failed logins per user ("U" + code) and per peer address ("P" + address).
    LoginThrottle logins_;
};

class ClientSession {
public:
    ~ClientSession();
    ClientSession(const ClientSession &) = delete;
    ClientSession &operator=(const ClientSession &) = delete;

    // One of our requests; never throws.
    Response handle(const Request &request);
    // A cashier frame (announcement or heartbeat).
    void frame(const InboundFrame &frame);
    // Asks a running call to stop (another thread).
    void interrupt();

    bool authenticated() const { return authenticated_; }
    quint64 id() const { return id_; }

private:
    friend class DataService;
    class Lease;
    ClientSession(DataService &service, quint64 id, QString peer);
    sql::Session *session();
    Response login(const Request &request);
    bool userStillValid();
    Response query(const Request &request, Lease &lease);
    // The next part of the rows a Query in parts left (and kept here).
    Response fetchPart(const Request &request);
    Response exec(const Request &request);
    Response nextNumber(const Request &request);
    // NextNumber and Exec as one transaction: nothing written and no number
    // used when the batch fails.
    Response numberedExec(const Request &request);
    // The next number of the request's module and group, the counter moved
    // on, on s (inside the caller's transaction when it holds one); false
    // with the reason in *error. Called with the service's number lock held.
    bool drawNumber(sql::Session &s, const Request &request, QString *number, QString *error);
    // The batch with the operation log row under key when the request names
    // an operation.
    QString withOperationLog(const QString &sql, const Request &request, const QString &key) const;
    void logError(const Request &request, const QString &error);
    sql::CallOptions callOptions(const Request &request);

    DataService &service_;
    quint64 id_;
    QString peer_;
    sql::Session *session_ = nullptr; // borrowed for the call in progress
    std::mutex sessionMutex_;         // guards session_ against interrupt()
    bool authenticated_ = false;
    QString user_, computer_;
    QString nonce_;                                     // the challenge the next Login answers
    std::chrono::steady_clock::time_point userCheckedAt_; // SYS_USER last read for user_
    // The user's rights the server keeps, read at login and with the user's row.
    bool admin_ = false;
    std::set<HeldRight> heldRights_;
    void readHeldRights();
    std::atomic<bool> interrupted_{false};              // a login's wait ends on interrupt()
    // The rows a Query in parts left for FetchPart; any other request drops
    // them. Either the engine still reads them (its session held here), or
    // the result was made whole and its rows from next on are left.
    struct KeptRows {
        explicit KeptRows(DataService &service) : service(service) {}
        ~KeptRows();
        KeptRows(const KeptRows &) = delete;
        KeptRows &operator=(const KeptRows &) = delete;
        DataService &service;
        Request query;                        // the Query, for the error log
        std::unique_ptr<sql::Session> engine; // holds the statement still reading
        tovix::ResultSet result;
        size_t next = 0; // the first row of result not handed out yet
        PartTotals totals;
    };
    std::unique_ptr<KeptRows> kept_;
};

// The next document number for a scheme (pure part of GetNOID, for tests):
// scheme 1 prefix+serial, 2 prefix+year (two digits)+serial, 3 +year+month, 4 +year+month+day,
// 5 serial only (the prefix gives its length), 0 serial only. A group is put in
// front of the serial of schemes 0 and 5 (item codes per category).
struct NumberScheme {
    int schemeClass = 0;
    QString prefix;
};
QString numberBase(const NumberScheme &scheme, const QString &group, const QDate &date);
// Length of a document number column (NOID).
constexpr int kDocumentNumberLength = 12;
int numberWidth(const NumberScheme &scheme, int digits, int baseLength);

} // namespace tovix::dataserver
