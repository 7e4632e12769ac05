#pragma once
// The client side of the data connection: a Channel carries one request at a
// time to the in-process server or to tovix-dataserver over TCP.
#include "platform/dataserver/protocol.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

namespace tovix::data {

class ClientSession;
class DataService;

class Channel {
public:
    virtual ~Channel() = default;
    // One request, its answer. A transport failure answers Status::Transport
    // with a text; it never throws.
    virtual Response call(Request request) = 0;
};

// In-process: the request goes straight to a session of the service.
class InProcessChannel : public Channel {
public:
    explicit InProcessChannel(DataService &service);
    ~InProcessChannel() override;
    Response call(Request request) override;

private:
    std::mutex mutex_;
    std::unique_ptr<ClientSession> session_;
};

struct TcpChannelOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 8601;
    int connectTimeoutMs = 5000;
    int defaultWaitSeconds = 60; // answer wait for calls without a time-out of their own
    int graceSeconds = 10;       // added to a call's own time-out
};

// Over TCP. The connection is opened on demand; after every new connection the
// last successful login is repeated before anything else, so a reconnect is
// invisible to the callers.
class TcpChannel : public Channel {
public:
    explicit TcpChannel(TcpChannelOptions options = {});
    ~TcpChannel() override;
    Response call(Request request) override;

    void setEndpoint(const QString &host, quint16 port);
    bool connectNow(QString *error);
    bool isConnected() const;
    void disconnect();
    // Writes a finished frame (the cashier's announcement or heartbeat) on this
    // connection, connecting first when needed. No answer is read.
    bool sendFrame(const QByteArray &frame, QString *error);
    // Held around every exchange; a caller that sends frames on the same
    // connection from another thread takes it too.
    std::recursive_mutex &mutex() { return mutex_; }
    // Incremented on every new connection.
    quint64 connectionSerial() const { return serial_; }

private:
    bool ensureConnected(QString *error, bool *fresh);
    Response exchange(const Request &request, QString *transportError);
    void closeSocket();

    TcpChannelOptions options_;
    mutable std::recursive_mutex mutex_;
    int fd_ = -1;
    std::atomic<quint64> serial_{0};
    quint32 nextId_ = 1;
    bool haveLogin_ = false;
    quint64 loginSerial_ = 0; // connection the login was made on
    Request login_;
};

} // namespace tovix::data
