#include "platform/dataserver/client.h"

#include "platform/dataserver/service.h"
#include "platform/dataserver/socket_io.h"

#include <sys/socket.h>
#include <unistd.h>

namespace tovix::data {

namespace {

Response transportFailure(const Request &q, const QString &text)
{
    Response a;
    a.type = q.type;
    a.id = q.id;
    a.status = Status::Transport;
    a.text = text;
    return a;
}

} // namespace

// ---------------------------------------------------------------- in-process

InProcessChannel::InProcessChannel(DataService &service) : session_(service.open(QStringLiteral("in-process"))) {}

InProcessChannel::~InProcessChannel() = default;

Response InProcessChannel::call(Request request)
{
    std::lock_guard lock(mutex_);
    return session_->handle(request);
}

// ---------------------------------------------------------------- TCP

TcpChannel::TcpChannel(TcpChannelOptions options) : options_(std::move(options)) {}

TcpChannel::~TcpChannel()
{
    closeSocket();
}

void TcpChannel::setEndpoint(const QString &host, quint16 port)
{
    std::lock_guard lock(mutex_);
    if (host == options_.host && port == options_.port)
        return;
    closeSocket();
    options_.host = host;
    options_.port = port;
}

bool TcpChannel::isConnected() const
{
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

void TcpChannel::disconnect()
{
    std::lock_guard lock(mutex_);
    closeSocket();
}

void TcpChannel::closeSocket()
{
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        fd_ = -1;
    }
}

bool TcpChannel::connectNow(QString *error)
{
    std::lock_guard lock(mutex_);
    bool fresh = false;
    return ensureConnected(error, &fresh);
}

bool TcpChannel::ensureConnected(QString *error, bool *fresh)
{
    *fresh = false;
    if (fd_ >= 0 && !net::peerGone(fd_))
        return true;
    closeSocket();
    fd_ = net::connectTo(options_.host, options_.port, options_.connectTimeoutMs, error);
    if (fd_ < 0)
        return false;
    ++serial_;
    *fresh = true;
    return true;
}

bool TcpChannel::sendFrame(const QByteArray &frame, QString *error)
{
    std::lock_guard lock(mutex_);
    bool fresh = false;
    if (!ensureConnected(error, &fresh))
        return false;
    if (net::writeAll(fd_, frame.constData(), size_t(frame.size()), options_.connectTimeoutMs) != net::IoResult::Ok) {
        closeSocket();
        *error = QStringLiteral("与服务器的连接中断");
        return false;
    }
    return true;
}

Response TcpChannel::exchange(const Request &q, QString *transportError)
{
    QByteArray out;
    try {
        out = encodeRequest(q);
    } catch (const ProtocolError &e) {
        Response a;
        a.type = q.type;
        a.id = q.id;
        a.status = Status::Failed;
        a.text = QString::fromLocal8Bit(e.what());
        return a;
    }
    if (net::writeAll(fd_, out.constData(), size_t(out.size()), options_.connectTimeoutMs) != net::IoResult::Ok) {
        *transportError = QStringLiteral("与服务器的连接中断");
        return {};
    }
    int waitMs = options_.defaultWaitSeconds * 1000;
    if (q.flags & FlagNoTimeout)
        waitMs = -1;
    else if (q.timeoutSeconds > 0)
        waitMs = (q.timeoutSeconds + options_.graceSeconds) * 1000;
    char header[4];
    net::IoResult r = net::readExact(fd_, header, 4, waitMs);
    quint32 length = 0;
    if (r == net::IoResult::Ok && !frameLength(header, &length))
        r = net::IoResult::Error;
    QByteArray body;
    if (r == net::IoResult::Ok) {
        body.resize(qsizetype(length));
        r = net::readExact(fd_, body.data(), length, options_.connectTimeoutMs + 30000);
    }
    if (r != net::IoResult::Ok) {
        *transportError = r == net::IoResult::Timeout ? QStringLiteral("服务器响应超时") : QStringLiteral("与服务器的连接中断");
        return {};
    }
    InboundFrame f = classifyFrame(body);
    if (f.kind != InboundFrame::Message) {
        *transportError = QStringLiteral("服务器回应无法识别");
        return {};
    }
    try {
        Response a = decodeResponse(f.payload);
        if (a.id != q.id || a.type != q.type) {
            *transportError = QStringLiteral("服务器回应无法识别");
            return {};
        }
        return a;
    } catch (const ProtocolError &) {
        *transportError = QStringLiteral("服务器回应无法识别");
        return {};
    }
}

Response TcpChannel::call(Request request)
{
    std::lock_guard lock(mutex_);
    request.id = nextId_++;
    for (int attempt = 0;; ++attempt) {
        QString error;
        bool fresh = false;
        if (!ensureConnected(&error, &fresh))
            return transportFailure(request, error);
        if (haveLogin_ && request.type != MessageType::Login && loginSerial_ != serial_) {
            // A new connection: log in again before anything else.
            Request again = login_;
            again.id = nextId_++;
            QString terr;
            Response lr = exchange(again, &terr);
            if (!terr.isEmpty()) {
                closeSocket();
                return transportFailure(request, terr);
            }
            if (!lr.ok() || !lr.authenticated) {
                haveLogin_ = false;
                Response a;
                a.type = request.type;
                a.id = request.id;
                a.status = Status::Failed;
                a.text = QStringLiteral("登录已失效,请重新登录!");
                return a;
            }
            loginSerial_ = serial_;
        }
        QString terr;
        Response a = exchange(request, &terr);
        if (terr.isEmpty()) {
            if (request.type == MessageType::Login) {
                haveLogin_ = a.ok() && a.authenticated;
                if (haveLogin_) {
                    login_ = request;
                    loginSerial_ = serial_;
                }
            }
            return a;
        }
        closeSocket();
        // A connection that sat idle may have died unseen (server restart):
        // a read-only call is tried once more on a new connection. An execute
        // call is never repeated: it may have run.
        if (fresh || attempt > 0 || request.type == MessageType::Exec)
            return transportFailure(request, terr);
    }
}

} // namespace tovix::data
