#pragma once
// Blocking socket helpers with deadlines (POSIX).
#include <QByteArray>
#include <QString>

#include <sys/uio.h>
#include <vector>

namespace tovix::dataserver::net {

enum class IoResult { Ok, Closed, Timeout, Error };

// Reads exactly n bytes. timeoutMs < 0 waits without limit; the deadline covers the whole read.
IoResult readExact(int fd, char *buf, size_t n, int timeoutMs);
// Writes the whole buffer (no SIGPIPE).
IoResult writeAll(int fd, const char *buf, size_t n, int timeoutMs);
// Writes the pieces one after the other, as one stream (a gather write; no SIGPIPE).
IoResult writeAll(int fd, std::vector<iovec> pieces, int timeoutMs);
// Connects with a time-out; returns the socket or -1 with error set.
int connectTo(const QString &host, quint16 port, int timeoutMs, QString *error);
void setNoDelay(int fd);
// Keepalive probes after idleSeconds of silence, every intervalSeconds, count of them.
void setKeepAlive(int fd, int idleSeconds, int intervalSeconds, int count);
// "address:port" of the peer, and the address alone.
QString peerName(int fd);
QString peerAddress(int fd);
// True when the peer is on this host (a loopback address).
bool peerIsLoopback(int fd);

} // namespace tovix::dataserver::net
