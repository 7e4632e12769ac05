#pragma once
// The server text the programs take: "host", "host,port" (SQL Server's form and
// the settings files' form), "host:port" or "[IPv6 address]:port". Blanks
// around the parts are ignored; a bare IPv6 address keeps its colons.
#include <QString>

namespace tovix::net {

struct ServerAddress {
    QString host;
    int port = 0;         // 0: the text names no port
    bool badPort = false; // a port part that is no number from 1 to 65535
};

ServerAddress parseServerAddress(const QString &text);

} // namespace tovix::net
