#include "platform/net/heartbeat.h"

#include "platform/net/frame.h"
#include "platform/core/silent_abort.h"

#include <mutex>

namespace tovix::net {

HeartbeatResult sendHeartbeat(net::TcpClient &shared)
{
    std::unique_lock lock(shared.lock(), std::try_to_lock);
    if (lock.owns_lock()) {
        try {
            TCPsend(shared, QStringLiteral("0"));
            return HeartbeatResult::Sent;
        } catch (const SilentAbort &) {
            return HeartbeatResult::Failed; // TCPsend dropped the connection
        }
    }
    net::TcpClient aside;
    aside.setHost(shared.host());
    aside.setPort(shared.port());
    aside.setTag(shared.tag());
    if (!aside.connectWithTimeout(kConnectTimeoutMs))
        return HeartbeatResult::Failed;
    try {
        TCPsend(aside, QStringLiteral("0"));
    } catch (const SilentAbort &) {
        return HeartbeatResult::Failed;
    }
    aside.disconnect();
    return HeartbeatResult::SentAside;
}

} // namespace tovix::net
