#pragma once
// The client side of the data connection: a Channel carries one request at a
// time to the in-process server or to tovix-dataserver over TCP.
#include "platform/dataserver/protocol.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tovix::net {
class TcpClient;
}

namespace tovix::dataserver {

class ClientSession;
class DataService;

// Logs in with a challenge: asks the server for a nonce and sends the Login
// with the answer to it (loginAnswer) in place of the digest.
Response loginByChallenge(const Request &login, const std::function<Response(const Request &)> &send);

class Channel {
public:
    virtual ~Channel() = default;
    // One request, its answer. A transport failure answers Status::Transport
    // with a text; it never throws.
    virtual Response call(Request request) = 0;
    // Safe from any thread: the call in progress stops (the engine's session
    // is interrupted; its batch leaves nothing behind) and answers a failure,
    // and so does every call after it. Calling it again interrupts again (a
    // call that had not reached the engine yet).
    virtual void cancel() {}
    bool cancelled() const { return cancelled_; }

    // The answer of a call on a cancelled channel.
    static QString cancelledText() { return QStringLiteral("操作已被取消。"); }

protected:
    std::atomic<bool> cancelled_{false};
};

// In-process: the request goes straight to a session of the service.
class InProcessChannel : public Channel {
public:
    explicit InProcessChannel(DataService &service);
    ~InProcessChannel() override;
    Response call(Request request) override;
    void cancel() override;

private:
    std::mutex mutex_;
    std::unique_ptr<ClientSession> session_;
};

struct TcpChannelOptions {
    int connectTimeoutMs = 5000;
    int defaultWaitSeconds = 60; // answer wait for calls without a time-out of their own
    int graceSeconds = 10;       // added to a call's own time-out
};

// Over TCP, on the data connection (the cashier's frames share it). The
// connection is opened on demand. The last successful login is kept: when
// the server answers "not logged in" (a new connection, made here or by the
// heartbeat), the login is repeated and the call sent again, so a reconnect
// is invisible to the callers. Cancelling closes the connection: the server
// interrupts a call whose client has gone (a channel with a client of its
// own, so nothing else shares that connection).
class TcpChannel : public Channel {
public:
    // Uses the given client (host and port set by its owner), or one of its own.
    explicit TcpChannel(net::TcpClient *client = nullptr, TcpChannelOptions options = {});
    ~TcpChannel() override;
    Response call(Request request) override;
    void cancel() override;

    net::TcpClient &client() { return *client_; }
    void setEndpoint(const QString &host, quint16 port);
    bool connectNow(QString *error);
    bool isConnected() const;
    void disconnect();
    // The user's password changed to digest: when the kept login is that
    // user's, the login repeated after a reconnect carries the new digest.
    void renewDigest(const QString &user, const QString &digest);
    // Writes a finished frame on this connection (tests and tools; the
    // cashier sends its frames with TCPsend on the same client).
    bool sendFrame(const QByteArray &frame, QString *error);

private:
    bool ensureConnected(QString *error);
    Response exchange(const Request &request, QString *transportError);
    // exchange(), with the challenge first for a Login.
    Response send(const Request &request, QString *transportError);

    std::unique_ptr<net::TcpClient> own_;
    net::TcpClient *client_;
    TcpChannelOptions options_;
    quint32 nextId_ = 1;
    bool haveLogin_ = false;
    Request login_;
    quint64 loginSerial_ = 0; // the connection the login was made on
};

} // namespace tovix::dataserver
