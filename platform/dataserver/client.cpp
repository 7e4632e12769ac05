#include "platform/dataserver/client.h"

#include "platform/dataserver/service.h"
#include "platform/net/tcp_client.h"

#include <functional>

namespace tovix::dataserver {

Response loginByChallenge(const Request &login, const std::function<Response(const Request &)> &send)
{
    Request wire = login;
    wire.digest.clear();
    if (!login.user.trimmed().isEmpty() && !login.digest.isEmpty()) {
        Request challenge;
        challenge.type = MessageType::Challenge;
        challenge.id = login.id;
        const Response nonce = send(challenge);
        if (!nonce.ok() || nonce.text.isEmpty())
            return answerTo(login, nonce.status == Status::Ok ? Status::Failed : nonce.status, nonce.text);
        wire.answer = loginAnswer(login.digest, nonce.text);
    }
    return send(wire);
}

// ---------------------------------------------------------------- in-process

InProcessChannel::InProcessChannel(DataService &service) : session_(service.open(QStringLiteral("in-process"))) {}

InProcessChannel::~InProcessChannel() = default;

Response InProcessChannel::call(Request request)
{
    std::lock_guard lock(mutex_);
    if (cancelled_)
        return answerTo(request, Status::Failed, cancelledText());
    if (request.type == MessageType::Login)
        return loginByChallenge(request, [this](const Request &q) { return session_->handle(q); });
    Response a = session_->handle(request);
    if (cancelled_ && !a.ok())
        a.text = cancelledText();
    return a;
}

void InProcessChannel::cancel()
{
    cancelled_ = true;
    session_->interrupt(); // thread-safe; reaches the engine session of a call in progress
}

// ---------------------------------------------------------------- TCP

TcpChannel::TcpChannel(net::TcpClient *client, TcpChannelOptions options)
    : own_(client ? nullptr : std::make_unique<net::TcpClient>()), client_(client ? client : own_.get()),
      options_(options)
{
}

TcpChannel::~TcpChannel() = default;

void TcpChannel::setEndpoint(const QString &host, quint16 port)
{
    std::lock_guard lock(client_->lock());
    if (host == client_->host() && port == client_->port())
        return;
    client_->disconnect();
    client_->setHost(host);
    client_->setPort(port);
}

bool TcpChannel::isConnected() const
{
    return client_->connected();
}

void TcpChannel::disconnect()
{
    std::lock_guard lock(client_->lock());
    client_->disconnect();
}

bool TcpChannel::connectNow(QString *error)
{
    std::lock_guard lock(client_->lock());
    return ensureConnected(error);
}

bool TcpChannel::ensureConnected(QString *error)
{
    if (client_->connected())
        return true;
    client_->disconnect();
    if (client_->connectWithTimeout(options_.connectTimeoutMs))
        return true;
    *error = QStringLiteral("连接服务器失败!");
    return false;
}

bool TcpChannel::sendFrame(const QByteArray &frame, QString *error)
{
    std::lock_guard lock(client_->lock());
    if (!ensureConnected(error))
        return false;
    if (!client_->writeAll(frame)) {
        client_->disconnect();
        *error = QStringLiteral("与服务器的连接中断");
        return false;
    }
    return true;
}

void TcpChannel::renewDigest(const QString &user, const QString &digest)
{
    std::lock_guard lock(client_->lock());
    if (haveLogin_ && login_.user.trimmed().compare(user.trimmed(), Qt::CaseInsensitive) == 0)
        login_.digest = digest;
}

Response TcpChannel::send(const Request &q, QString *transportError)
{
    if (q.type != MessageType::Login)
        return exchange(q, transportError);
    return loginByChallenge(q, [&](const Request &one) {
        Request numbered = one;
        numbered.id = nextId_++;
        if (!transportError->isEmpty())
            return answerTo(one, Status::Transport, *transportError);
        Response a = exchange(numbered, transportError);
        if (!transportError->isEmpty())
            return answerTo(one, Status::Transport, *transportError);
        a.id = one.id;
        return a;
    });
}

Response TcpChannel::exchange(const Request &q, QString *transportError)
{
    // A query's answer may come plain (see the protocol): this client reads
    // either form.
    Request wire = q;
    const bool rows = q.type == MessageType::Query || q.type == MessageType::FetchPart;
    if (rows)
        wire.flags |= FlagPlainAnswer;
    QByteArray out;
    try {
        out = encodeRequest(wire);
    } catch (const ProtocolError &e) {
        return answerTo(q, Status::Failed, QString::fromLocal8Bit(e.what()));
    }
    if (!client_->writeAll(out)) {
        *transportError = QStringLiteral("与服务器的连接中断");
        return {};
    }
    int waitMs = options_.defaultWaitSeconds * 1000;
    if (q.flags & FlagNoTimeout)
        waitMs = 24 * 3600 * 1000;
    else if (q.timeoutSeconds > 0)
        waitMs = (q.timeoutSeconds + options_.graceSeconds) * 1000;
    QByteArray header, body;
    quint32 length = 0;
    if (!client_->readExactly(4, waitMs, &header)) {
        *transportError =
            client_->lastErrorTimedOut() ? QStringLiteral("服务器响应超时") : QStringLiteral("与服务器的连接中断");
        return {};
    }
    if (!frameLength(header.constData(), &length, rows ? kMaxPlainBody : kMaxFrameBody)
        || !client_->readExactly(qsizetype(length), 60000, &body)) {
        *transportError = QStringLiteral("与服务器的连接中断");
        return {};
    }
    try {
        if (rows && body.at(0) == kPlainMore) {
            // a plain answer in several frames: the rest follow at once
            PlainAnswer whole;
            bool last = whole.add(body);
            while (!last) {
                if (!client_->readExactly(4, 60000, &header) || !frameLength(header.constData(), &length, kMaxPlainBody)
                    || !client_->readExactly(qsizetype(length), 60000, &body)) {
                    *transportError = QStringLiteral("与服务器的连接中断");
                    return {};
                }
                last = whole.add(body);
            }
            body = whole.body();
        }
        Response a = decodeResponseBody(body);
        if (a.id == q.id && a.type == q.type)
            return a;
    } catch (const ProtocolError &) {
    }
    *transportError = QStringLiteral("服务器回应无法识别");
    return {};
}

void TcpChannel::cancel()
{
    cancelled_ = true;
    client_->abort();
}

Response TcpChannel::call(Request request)
{
    std::lock_guard lock(client_->lock());
    request.id = nextId_++;
    bool loggedInAgain = false;
    // The last login again, on the connection now open; on failure the
    // caller's answer is in *failure.
    auto logInAgain = [&](Response *failure) {
        loggedInAgain = true;
        Request again = login_;
        again.id = nextId_++;
        QString terr;
        Response lr = send(again, &terr);
        if (!terr.isEmpty()) {
            client_->disconnect();
            *failure = answerTo(request, Status::Transport, terr);
            return false;
        }
        if (!lr.ok() || !lr.authenticated) {
            haveLogin_ = false;
            *failure = answerTo(request, Status::Failed, QStringLiteral("登录已失效,请重新登录!"));
            return false;
        }
        loginSerial_ = client_->connectionSerial();
        return true;
    };
    for (int attempt = 0;; ++attempt) {
        if (cancelled_) {
            client_->disconnect();
            return answerTo(request, Status::Failed, cancelledText());
        }
        QString error;
        if (!ensureConnected(&error))
            return answerTo(request, Status::Transport, error);
        // A connection not logged in yet (one the heartbeat opened, or a new
        // one after a drop) logs in before the call: until then the server
        // takes no frame larger than a login.
        if (request.type != MessageType::Login && haveLogin_ && loginSerial_ != client_->connectionSerial()) {
            Response failure;
            if (!logInAgain(&failure))
                return failure;
        }
        QString terr;
        // The server runs nothing for a connection that has not logged in
        // (one opened by the heartbeat, say, and closed by the server).
        const bool mayRun = haveLogin_ && loginSerial_ == client_->connectionSerial();
        Response a = send(request, &terr);
        if (!terr.isEmpty() && cancelled_) {
            client_->disconnect();
            return answerTo(request, Status::Failed, cancelledText());
        }
        if (!terr.isEmpty()) {
            client_->disconnect();
            // A read-only call is tried once more on a new connection (an
            // idle one may have died unseen); an execute call only when it
            // cannot have run.
            const bool writes = request.type == MessageType::Exec || request.type == MessageType::NumberedExec;
            if (attempt == 0 && (!writes || !mayRun))
                continue;
            return answerTo(request, Status::Transport, terr);
        }
        if (request.type == MessageType::Login) {
            haveLogin_ = a.ok() && a.authenticated;
            if (haveLogin_) {
                login_ = request;
                loginSerial_ = client_->connectionSerial();
            }
            return a;
        }
        if (a.status != Status::NotLoggedIn || !haveLogin_ || loggedInAgain)
            return a;
        // The server forgot the login (it restarted behind the same
        // connection's back, say): log in again and send the call once more.
        Response failure;
        if (!logInAgain(&failure))
            return failure;
        request.id = nextId_++;
    }
}

} // namespace tovix::dataserver
