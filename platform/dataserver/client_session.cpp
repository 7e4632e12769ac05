#include "platform/dataserver/service.h"

#include "platform/dataserver/peer_text.h"
#include "platform/sqltext/sql_literal.h"
#include "platform/text/stored_length.h"

#include <openssl/crypto.h>
#include <chrono>
#include <exception>
#include <memory>
#include <utility>

namespace tovix::dataserver {

using sqltext::QuotedStr;

namespace {

constexpr int kMaxLoginField = 64;
constexpr int kMaxAnnouncedField = 128;

QString moduleNumber(const QString &moduleId)
{
    bool ok = false;
    const int n = moduleId.trimmed().toInt(&ok);
    return QString::number(ok ? n : 0);
}

QString flagText(quint8 flags)
{
    QString s;
    for (int i = 0; i < 4; ++i)
        s += (flags & (1 << i)) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

sql::CallOptions optionsOf(const Request &q)
{
    sql::CallOptions o;
    o.timeoutSeconds = q.timeoutSeconds;
    o.noTimeout = (q.flags & FlagNoTimeout) != 0;
    return o;
}

// The system menu's backup module (sys_MODUL 931, 数据库备份).
constexpr int kBackupModule = 931;

} // namespace

ClientSession::ClientSession(DataService &service, quint64 id, QString peer)
    : service_(service), id_(id), peer_(std::move(peer))
{
}

ClientSession::~ClientSession()
{
    service_.drop(id_);
}

sql::Session *ClientSession::session()
{
    return session_;
}

void ClientSession::interrupt()
{
    {
        std::lock_guard lock(sessionMutex_);
        if (session_)
            session_->interrupt();
    }
    interrupted_ = true;
    service_.logins_.wake();
}

// The user of this connection is still valid (t=1) in SYS_USER; read again
// at most every userCheckSeconds. A failed read lets the call go on and is
// tried again on the next call.
bool ClientSession::userStillValid()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - userCheckedAt_ < std::chrono::seconds(service_.options_.userCheckSeconds))
        return true;
    const sql::CallResult r =
        session()->run(QStringLiteral("SELECT user_id FROM SYS_USER WHERE (t=1) AND user_id=") + QuotedStr(user_));
    if (!r.ok)
        return true;
    userCheckedAt_ = now;
    if (r.rows && !r.rows->rows.empty()) {
        readHeldRights();
        return true;
    }
    authenticated_ = false;
    service_.update(id_, [](ClientInfo &c) { c.authenticated = false; });
    service_.log().writeFor(peer_, QStringLiteral("client %1 %2: user %3 disabled or deleted, logged out")
                             .arg(QString::number(id_), peer_, user_));
    return false;
}

// A failed read leaves the user only the rights that need none.
void ClientSession::readHeldRights()
{
    admin_ = isAdministrator(user_);
    if (admin_)
        return;
    const sql::CallResult r = session()->run(heldRightsSql(user_));
    heldRights_ = r.ok && r.rows ? heldRights(*r.rows) : std::set<HeldRight>{};
    if (!r.ok)
        service_.log().writeFor(peer_, QStringLiteral("client %1: rights of %2 not read: %3").arg(QString::number(id_), user_, r.error));
}

void ClientSession::frame(const InboundFrame &f)
{
    if (f.kind == InboundFrame::Heartbeat) {
        service_.update(id_, [](ClientInfo &c) { ++c.heartbeats; });
        return;
    }
    if (f.kind != InboundFrame::Announce)
        return;
    if (f.parts.value(0) == QLatin1String("Connect")) {
        // Kept for the client list at a length the announcement needs.
        const auto field = [&](int i) { return f.parts.value(i).left(kMaxAnnouncedField); };
        service_.update(id_, [&](ClientInfo &c) {
            c.announcedUser = field(1);
            c.announcedDatabase = field(2);
            c.tag = field(3);
            c.adapterCipher = field(4);
            c.pos = field(5);
            c.guid = field(6);
        });
        service_.log().writeFor(peer_, QStringLiteral("client %1 %2: Connect %3 %4 %5")
                                 .arg(QString::number(id_), peer_, logField(f.parts.value(1)), logField(f.parts.value(2)),
                                      logField(f.parts.value(6))));
        return;
    }
    service_.update(id_, [](ClientInfo &) {});
    service_.log().writeFor(peer_, QStringLiteral("client %1 %2: frame \"%3\" ignored").arg(QString::number(id_), peer_, logField(f.parts.value(0), 20)));
}

// The engine session of one call: borrowed from the pool, given back after
// the answer (dropped when the call ended by an exception).
class ClientSession::Lease {
public:
    explicit Lease(ClientSession &owner) : owner_(owner), session_(owner.service_.borrowSession())
    {
        std::lock_guard lock(owner_.sessionMutex_);
        owner_.session_ = session_.get();
    }
    ~Lease()
    {
        {
            std::lock_guard lock(owner_.sessionMutex_);
            owner_.session_ = nullptr;
        }
        if (kept_)
            return; // still lent, to the rows kept
        if (std::uncaught_exceptions() > exceptions_)
            session_.reset();
        owner_.service_.giveBack(std::move(session_));
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    // The session stays lent after the call: the caller gives it back.
    std::unique_ptr<sql::Session> keep()
    {
        kept_ = true;
        return std::move(session_);
    }

private:
    ClientSession &owner_;
    std::unique_ptr<sql::Session> session_;
    int exceptions_ = std::uncaught_exceptions();
    bool kept_ = false;
};

ClientSession::KeptRows::~KeptRows()
{
    if (!engine)
        return;
    engine->dropRows();
    service.giveBack(std::move(engine));
}

Response ClientSession::handle(const Request &q)
{
    service_.update(id_, [](ClientInfo &c) { ++c.requests; });
    try {
        if (q.type != MessageType::Login && q.type != MessageType::Challenge && !authenticated_)
            return answerTo(q, Status::NotLoggedIn, QStringLiteral("未登录:请先登录"));
        const auto refusedUser = [&] { return answerTo(q, Status::NotLoggedIn, QStringLiteral("用户已停用或删除,请重新登录")); };
        // Rows kept for a Query in parts go with any request but the one
        // that fetches them: nothing stays pending on the connection.
        if (q.type != MessageType::FetchPart)
            kept_.reset();
        switch (q.type) {
        case MessageType::Challenge:
            nonce_ = newNonce();
            return answerTo(q, Status::Ok, nonce_);
        case MessageType::Login:
            return login(q);
        case MessageType::Query: {
            Lease lease(*this);
            return userStillValid() ? query(q, lease) : refusedUser();
        }
        case MessageType::Exec: {
            Lease lease(*this);
            return userStillValid() ? exec(q) : refusedUser();
        }
        case MessageType::NextNumber: {
            Lease lease(*this);
            return userStillValid() ? nextNumber(q) : refusedUser();
        }
        case MessageType::NumberedExec: {
            Lease lease(*this);
            return userStillValid() ? numberedExec(q) : refusedUser();
        }
        case MessageType::FetchPart:
            return fetchPart(q);
        case MessageType::CloseResult:
            return answerTo(q, Status::Ok, QStringLiteral("Y"));
        default:
            break;
        }
        return answerTo(q, Status::BadRequest, QStringLiteral("unknown request"));
    } catch (const std::exception &e) {
        service_.log().writeFor(peer_, QStringLiteral("client %1: request failed: %2").arg(QString::number(id_), QString::fromLocal8Bit(e.what())));
        // A peer that has not logged in learns nothing of the server's insides.
        return answerTo(q, Status::Failed, authenticated_ ? QString::fromLocal8Bit(e.what()) : QStringLiteral("登录失败"));
    }
}

Response ClientSession::login(const Request &q)
{
    authenticated_ = false;
    service_.update(id_, [](ClientInfo &c) { c.authenticated = false; });
    // A challenge answers one login only: a replayed answer meets a new nonce.
    const QString nonce = std::exchange(nonce_, QString());
    for (const QString *field : {&q.user, &q.answer, &q.database, &q.adapter, &q.computer}) {
        if (field->size() > kMaxLoginField)
            return answerTo(q, Status::BadRequest, QStringLiteral("login field too long"));
        // A NUL would cut the statement inside a literal, a newline forge log lines.
        if (hasControlCharacter(*field))
            return answerTo(q, Status::BadRequest, QStringLiteral("登录信息无效"));
    }
    Response a = answerTo(q, Status::Ok, QString());
    a.rows = tovix::ResultSet{};
    if (q.user.trimmed().isEmpty() || q.answer.isEmpty())
        return a;

    // Failed logins of this user or from this address slow the next ones down.
    const QString address = peer_.left(peer_.lastIndexOf(QLatin1Char(':')));
    const QStringList keys{QStringLiteral("U") + q.user.trimmed().toUpper(),
                           QStringLiteral("P") + (address.isEmpty() ? peer_ : address)};
    interrupted_ = false;
    switch (service_.logins_.take(keys, [this] { return interrupted_.load(); })) {
    case LoginThrottle::Turn::Granted:
        break;
    case LoginThrottle::Turn::Interrupted:
        return answerTo(q, Status::Failed, QStringLiteral("登录已中断"));
    case LoginThrottle::Turn::TooLong:
        service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login %3 gave up waiting for its turn")
                                           .arg(QString::number(id_), peer_, q.user.left(20)));
        return answerTo(q, Status::Failed, QStringLiteral("登录尝试过多,请稍后再试"));
    }
    // The turn ends with the attempt; one the check below did not decide
    // (the database failed) changes no count.
    struct TurnEnd {
        LoginThrottle &logins;
        const QStringList &keys;
        bool ended = false;
        int end(LoginThrottle::Outcome outcome)
        {
            ended = true;
            return logins.finish(keys, outcome);
        }
        ~TurnEnd()
        {
            if (!ended)
                logins.finish(keys, LoginThrottle::Outcome::Undecided);
        }
    } turn{service_.logins_, keys};

    Lease lease(*this);
    QString stored;
    if (!nonce.isEmpty()) {
        const sql::CallResult u = session()->run(
            QStringLiteral("SELECT password FROM SYS_USER WHERE (t=1) AND user_id=") + QuotedStr(q.user.trimmed()));
        if (!u.ok) {
            service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login query failed: %3").arg(QString::number(id_), peer_, u.error));
            return answerTo(q, Status::Failed, QStringLiteral("登录失败"));
        }
        // A digest that is empty once trimmed (blanks, tabs) never logs in:
        // the answer's key is the trimmed digest, which anyone can compute.
        if (u.rows && u.rows->rows.size() == 1 && !u.rows->rows[0][0].toString().trimmed().isEmpty()) {
            const QByteArray expected = loginAnswer(u.rows->rows[0][0].toString(), nonce).toLatin1();
            const QByteArray given = q.answer.toUpper().toLatin1();
            if (expected.size() == given.size() && CRYPTO_memcmp(expected.constData(), given.constData(), size_t(given.size())) == 0)
                stored = u.rows->rows[0][0].toString();
        }
    }
    if (!stored.isEmpty()) {
        // The user (valid users only) with the terminal bound to this machine's
        // adapter text, the system parameters and the server's clock.
        const QString text =
            QStringLiteral(
                "SELECT TOP 1 A.user_id, A.user_NAME, A.POS_QS, C.PARAM, C.CI, C.CU, C.CM, "
                "Z.zd_id, Z.zd_name, Z.ck_id, Z.ck_name, Z.db, Z.ZD_T, Z.ZD_KEY, GETDATE() AS serverdate "
                "FROM (SELECT 0 AS I, user_id, user_name, pos_qs FROM SYS_USER WHERE (t=1) AND user_id=%1 AND password=%2) A "
                "LEFT JOIN (SELECT TOP 1 0 AS J, D701.ZD_ID, D701.ZD_NAME, D701.CK_ID, D1007.CK_NAME, D701.DB, "
                "D701.T AS ZD_T, D701.ZD_KEY FROM D701 LEFT JOIN D1007 ON D701.CK_ID = D1007.CK_ID "
                "WHERE D701.ZD_KEY=%3) Z ON A.I = Z.J "
                "LEFT JOIN (SELECT TOP 1 0 AS K, PARAM, CI, CU, CM FROM SYS_CO) C ON A.I = C.K")
                .arg(QuotedStr(q.user.trimmed()), QuotedStr(stored), QuotedStr(q.adapter));
        sql::CallResult r = session()->run(text);
        if (!r.ok) {
            // The engine's text may quote the statement, digest and all: it goes
            // neither to the peer nor, unmasked, to the log.
            QString error = r.error;
            error.replace(stored, QStringLiteral("<digest>"), Qt::CaseInsensitive);
            service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login query failed: %3").arg(QString::number(id_), peer_, error));
            return answerTo(q, Status::Failed, QStringLiteral("登录失败"));
        }
        a.rows = r.rows ? std::move(*r.rows) : tovix::ResultSet{};
        if (a.rows->rows.size() > 1)
            a.rows->rows.resize(1);
    }
    if (!a.rows->rows.empty()) {
        turn.end(LoginThrottle::Outcome::Succeeded);
        const QString user = a.rows->text(0, QStringLiteral("user_id"));
        const QString computer = q.computer.isEmpty() ? peer_ : q.computer;
        // One user cannot take every place of the server.
        const int held = service_.admitUser(id_, user, computer);
        if (held >= 0) {
            service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login %3 from %4 refused: the user holds %5 connections")
                                               .arg(QString::number(id_), peer_, q.user.left(20), q.computer.left(40), QString::number(held)));
            return answerTo(q, Status::Failed,
                            QStringLiteral("用户%1的连接已达上限(%2个),请先退出不用的程序再登录").arg(logField(user, 20), QString::number(held)));
        }
        user_ = user;
        computer_ = computer;
    }
    authenticated_ = !a.rows->rows.empty();
    a.authenticated = authenticated_;
    if (authenticated_) {
        userCheckedAt_ = std::chrono::steady_clock::now();
        readHeldRights();
        service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login %3 from %4 accepted")
                                 .arg(QString::number(id_), peer_, q.user.left(20), q.computer.left(40)));
    } else {
        const int failures = turn.end(LoginThrottle::Outcome::Failed);
        service_.log().writeFor(peer_, QStringLiteral("client %1 %2: login %3 from %4 refused%5 (%6 failed in a row, the next waits %7 ms)")
                                 .arg(QString::number(id_), peer_, q.user.left(20), q.computer.left(40),
                                      nonce.isEmpty() ? QStringLiteral(" without a challenge") : QString(),
                                      QString::number(failures), QString::number(service_.logins_.delay(failures).count())));
    }
    return a;
}

namespace {

// Rows first to first + count of a result, with its columns.
tovix::ResultSet partOf(const tovix::ResultSet &whole, size_t first, size_t count)
{
    tovix::ResultSet part;
    part.columns = whole.columns;
    part.rows.setWidth(whole.columns.size());
    part.rows.append(whole.rows, first, count);
    part.rows.finishBuilding();
    return part;
}

constexpr unsigned kindBit(tovix::CellKind k) { return 1u << unsigned(k); }

} // namespace

void PartTotals::add(const tovix::ResultSet &part)
{
    if (columns_.empty() && rows_ == 0) {
        sums_.assign(part.columns.size(), 0.0);
        kinds_.assign(part.columns.size(), 0u);
    }
    columns_ = part.columns; // a later part may know a column's type better
    sums_.resize(columns_.size(), 0.0);
    kinds_.resize(columns_.size(), 0u);
    for (size_t c = 0; c < columns_.size() && c < part.rows.width(); ++c) {
        sums_[c] += part.rows.columnSum(c);
        kinds_[c] |= part.rows.columnKinds(c);
    }
    rows_ += part.rows.size();
}

tovix::ResultSet PartTotals::result() const
{
    tovix::ResultSet totals;
    totals.columns = columns_;
    totals.rows.setWidth(columns_.size());
    totals.rows.appendRow();
    const unsigned numbers = kindBit(tovix::CellKind::Bool) | kindBit(tovix::CellKind::Int) | kindBit(tovix::CellKind::Double);
    for (size_t c = 0; c < columns_.size(); ++c) {
        const tovix::ColumnType t = columns_[c].type;
        const unsigned kinds = kinds_[c];
        const bool summed = t == tovix::ColumnType::Integer || t == tovix::ColumnType::Decimal ||
                            t == tovix::ColumnType::Boolean ||
                            ((kinds & numbers) != 0 && (kinds & ~(numbers | kindBit(tovix::CellKind::Null))) == 0);
        if (summed) {
            totals.rows.setDouble(0, c, sums_[c]);
            totals.columns[c].type = tovix::ColumnType::Decimal;
        }
    }
    return totals;
}

Response ClientSession::query(const Request &q, Lease &lease)
{
    if (!(q.flags & FlagInParts)) {
        sql::CallResult r = session()->run(q.sql, callOptions(q));
        if (!r.ok) {
            logError(q, r.error);
            return answerTo(q, Status::Failed, r.error.isEmpty() ? QStringLiteral("查询失败") : r.error, r.errorNumber);
        }
        Response a = answerTo(q, Status::Ok, QStringLiteral("Y"));
        a.rows = r.rows ? std::move(*r.rows) : tovix::ResultSet{};
        return a;
    }
    // In parts: the engine hands out the first rows as soon as it has them
    // and keeps reading the rest for FetchPart (or makes the result whole
    // when it cannot wait; the rest is then kept here). The row count and
    // the totals come with the part that ends the result.
    const size_t first = q.partRows ? q.partRows : kDefaultPartRows;
    sql::CallResult r = session()->runInParts(q.sql, callOptions(q), first);
    if (!r.ok) {
        logError(q, r.error);
        return answerTo(q, Status::Failed, r.error.isEmpty() ? QStringLiteral("查询失败") : r.error, r.errorNumber);
    }
    Response a = answerTo(q, Status::Ok, QStringLiteral("Y"));
    auto kept = std::make_unique<KeptRows>(service_);
    kept->query = q;
    tovix::ResultSet rows = r.rows ? std::move(*r.rows) : tovix::ResultSet{};
    if (r.moreRows) {
        kept->engine = lease.keep();
        kept->totals.add(rows);
        a.rows = std::move(rows);
        a.moreRows = true;
        kept_ = std::move(kept);
        return a;
    }
    if (rows.rows.size() <= first) {
        kept->totals.add(rows);
        a.totalRows = kept->totals.rows();
        a.totals = kept->totals.result();
        a.rows = std::move(rows);
        return a;
    }
    kept->result = std::move(rows);
    a.rows = partOf(kept->result, 0, first);
    kept->next = first;
    kept->totals.add(*a.rows);
    a.moreRows = true;
    kept_ = std::move(kept);
    return a;
}

Response ClientSession::fetchPart(const Request &q)
{
    if (!kept_)
        return answerTo(q, Status::Failed, QStringLiteral("没有待取的查询结果"));
    const size_t part = q.partRows ? q.partRows : kDefaultPartRows;
    Response a = answerTo(q, Status::Ok, QStringLiteral("Y"));
    if (kept_->engine) {
        sql::Session *engine = kept_->engine.get();
        {
            std::lock_guard lock(sessionMutex_); // an interrupt reaches the part being read
            session_ = engine;
        }
        sql::CallResult r = engine->nextRows(part);
        if (!r.ok) {
            // The rest is lost: the client hears of it, never a short result.
            const QString error = r.error.isEmpty() ? QStringLiteral("查询失败") : r.error;
            logError(kept_->query, error);
            {
                std::lock_guard lock(sessionMutex_);
                session_ = nullptr;
            }
            kept_.reset();
            return answerTo(q, Status::Failed, error, r.errorNumber);
        }
        {
            std::lock_guard lock(sessionMutex_);
            session_ = nullptr;
        }
        a.rows = r.rows ? std::move(*r.rows) : tovix::ResultSet{};
        a.moreRows = r.moreRows;
    } else {
        a.rows = partOf(kept_->result, kept_->next, part);
        kept_->next += a.rows->rows.size();
        a.moreRows = kept_->next < kept_->result.rows.size();
    }
    kept_->totals.add(*a.rows);
    if (!a.moreRows) {
        a.totalRows = kept_->totals.rows();
        a.totals = kept_->totals.result();
        kept_.reset();
    }
    return a;
}

QString ClientSession::withOperationLog(const QString &sql, const Request &q, const QString &key) const
{
    QString batch = sql;
    if (!q.operation.isEmpty()) {
        // The operation log row commits or rolls back with the call.
        batch += batch.trimmed().endsWith(QLatin1Char(';')) ? QStringLiteral("\n") : QStringLiteral(";\n");
        batch += QStringLiteral("INSERT INTO sys_LOG_IUD (eid, modid, noid, user_id, computerid, wdatetime) "
                                "VALUES (%1, %2, %3, %4, %5, GETDATE())")
                     .arg(QuotedStr(tovix::text::leftStored(q.operation, 4)), moduleNumber(q.moduleId), QuotedStr(tovix::text::leftStored(key, 100)),
                          QuotedStr(user_), QuotedStr(tovix::text::leftStored(computer_, 50)));
    }
    return batch;
}

Response ClientSession::exec(const Request &q)
{
    sql::CallResult r = session()->run(withOperationLog(q.sql, q, q.key), callOptions(q));
    if (r.ok)
        return answerTo(q, Status::Ok, QStringLiteral("Y"));
    const QString error = r.error.isEmpty() ? QStringLiteral("执行失败") : r.error;
    logError(q, error);
    return answerTo(q, Status::Failed, error, r.errorNumber);
}

sql::CallOptions ClientSession::callOptions(const Request &q)
{
    sql::CallOptions o = optionsOf(q);
    // The security and audit tables, the backup and the schema: by the
    // rights the server keeps (write_rights.h).
    SessionRights rights{.admin = admin_, .held = heldRights_, .ownPassword = false, .userId = user_};
    o.mayBackup = rights.holds(kBackupModule, ModuleRight::Read);
    if (!admin_) {
        rights.ownPassword = isOwnPasswordChange(q.sql, user_);
        auto shared = std::make_shared<const SessionRights>(std::move(rights));
        o.mayWrite = [shared](const sql::WriteAccess &a) { return writeAllowed(a, *shared); };
        static const QStringList rowTables = rowRuledTables();
        o.rowTables = rowTables;
        o.mayWriteRow = [shared](const sql::RowChange &c) { return rowAllowed(c, *shared); };
    }
    return o;
}

void ClientSession::logError(const Request &q, const QString &error)
{
    const QString param = q.type == MessageType::Exec || q.type == MessageType::NumberedExec
                              ? QStringLiteral("key=%1 mark=%2 flags=%3").arg(q.key, QString::number(q.mark), flagText(q.flags))
                              : QStringLiteral("query");
    const QString text = QStringLiteral("INSERT INTO sys_LOG_ERR (errid, modid, user_id, computerid, errdatetime, "
                                        "sqltext, modparam, errormessage) VALUES (%1, %2, %3, %4, GETDATE(), %5, %6, %7)")
                             .arg(QuotedStr(tovix::text::leftStored(q.operation, 4)), moduleNumber(q.moduleId), QuotedStr(user_),
                                  QuotedStr(tovix::text::leftStored(computer_, 50)), QuotedStr(q.sql), QuotedStr(param), QuotedStr(error));
    const sql::CallResult r = session()->run(text);
    if (!r.ok)
        service_.log().writeFor(peer_, QStringLiteral("client %1: error log row not written: %2").arg(QString::number(id_), r.error));
    if (service_.options_.logRequests)
        service_.log().writeFor(peer_, QStringLiteral("client %1: module %2 %3 failed: %4").arg(QString::number(id_), logField(q.moduleId, 20), logField(q.operation, 20), error));
}

} // namespace tovix::dataserver
