#include "platform/net/server_address.h"

namespace tovix::net {

ServerAddress parseServerAddress(const QString &text)
{
    ServerAddress a;
    QString host = text.trimmed();
    QString port;
    bool hasPort = false;
    if (host.contains(QLatin1Char(','))) {
        // host,port: the part after the first comma up to a next one
        port = host.section(QLatin1Char(','), 1, 1);
        host = host.section(QLatin1Char(','), 0, 0);
        hasPort = true;
    } else if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = host.mid(close + 1).trimmed();
            host = host.mid(1, close - 1);
            if (rest.startsWith(QLatin1Char(':'))) {
                port = rest.mid(1);
                hasPort = true;
            } else if (!rest.isEmpty()) {
                a.badPort = true;
            }
        }
    } else if (host.count(QLatin1Char(':')) == 1) {
        port = host.section(QLatin1Char(':'), 1);
        host = host.section(QLatin1Char(':'), 0, 0);
        hasPort = true;
    }
    a.host = host.trimmed();
    if (hasPort) {
        bool ok = false;
        const int p = port.trimmed().toInt(&ok);
        if (ok && p > 0 && p <= 65535)
            a.port = p;
        else
            a.badPort = true;
    }
    return a;
}

} // namespace tovix::net
