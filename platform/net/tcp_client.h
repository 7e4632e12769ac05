#pragma once
// Blocking TCP client on plain sockets; usable from any thread, no event loop.
//
// The client does no locking of its own beyond keeping connected(), the
// endpoint, the tag and the connection serial safe to read at any time. Code
// that uses one client from two threads takes lock() around each use (the
// lock is recursive, so a disconnected callback may take it again); a thread
// that must not wait behind a long call, such as the cashier's heartbeat,
// only tries it (see README.md).
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace tovix::net {

class TcpClient {
public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient &) = delete;
    TcpClient &operator=(const TcpClient &) = delete;

    void setHost(const QString &host);
    QString host() const;
    void setPort(int port) { port_ = port; }
    int port() const { return port_; }

    // A number the owner attaches to the client.
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

    // Counts the successful connects: a changed serial means a new connection.
    quint64 connectionSerial() const { return serial_; }

    // Time-out of each write and of waits inside readExactly; 0 waits forever.
    void setIoTimeout(int ms) { ioTimeoutMs_ = ms; }

    // Connects to host:port, giving up after timeoutMs. Drops an old
    // connection first. On success the connected callback runs.
    bool connectWithTimeout(int timeoutMs);

    // True while the socket is open and the peer has not closed it.
    bool connected() const;

    // Sends the whole buffer. False on failure (lastError() says why); the
    // connection is left for the caller to drop.
    bool writeAll(const QByteArray &data);

    // Up to maxBytes that arrive within timeoutMs (empty when nothing came).
    // *closed is set when the peer closed the connection or it failed.
    QByteArray readSome(qsizetype maxBytes, int timeoutMs, bool *closed = nullptr);

    // Exactly n bytes within timeoutMs in all; false on time-out or close.
    bool readExactly(qsizetype n, int timeoutMs, QByteArray *out);

    // Closes the connection; the disconnected callback runs when one was open.
    void disconnect();
    // Cuts the connection from any thread, without the client's lock: a
    // read or write in progress on another thread ends at once, and the peer
    // sees the connection closed. The owner still disconnects as usual.
    void abort();

    void setOnConnected(std::function<void()> f) { onConnected_ = std::move(f); }
    void setOnDisconnected(std::function<void()> f) { onDisconnected_ = std::move(f); }

    // Why the last call failed, in Chinese, as the shop reads it.
    QString lastError() const { return lastError_; }
    // Whether that failure was a time-out (of a connect, write or read).
    bool lastErrorTimedOut() const { return timedOut_; }

    // Why the last connectWithTimeout failed (None after a success).
    enum class ConnectFailure { None, UnknownHost, Refused, TimedOut, Other };
    ConnectFailure lastConnectFailure() const { return connectFailure_; }

    std::recursive_mutex &lock() { return lock_; }

private:
    void closeSocket();
    void setError(const QString &text, bool timedOut = false);
    // What arrives within timeoutMs, at most maxBytes, into to (0 when nothing came).
    qsizetype receive(char *to, qsizetype maxBytes, int timeoutMs, bool *closed);

    mutable std::mutex hostMutex_;
    QString host_;
    std::atomic<int> port_{0};
    std::atomic<int> tag_{0};
    std::atomic<quint64> serial_{0};
    int ioTimeoutMs_ = 30000;
    std::atomic<int> fd_{-1};
    std::mutex fdMutex_; // abort() never shuts down a number closed and given to another socket
    QString lastError_;
    bool timedOut_ = false;
    ConnectFailure connectFailure_ = ConnectFailure::None;
    std::function<void()> onConnected_;
    std::function<void()> onDisconnected_;
    std::recursive_mutex lock_;
};

} // namespace tovix::net
