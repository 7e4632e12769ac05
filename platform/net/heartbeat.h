#pragma once
// The cashier's heartbeat send, beside the calls of the user-interface thread.
//
// The data connection is shared: a data call holds client.lock() for its whole
// exchange, up to the call's time-out and more. The heartbeat says whether the
// server can be reached, so it never waits for such a call:
//  - the lock is free: the heartbeat frame "0" goes on the shared client, as
//    TCPsend sends it (a client that is down is connected again and sent
//    "Connect" first); on failure the shared client is disconnected;
//  - a call holds the lock: the frame goes on a short connection of its own to
//    the same host and port (connect, "0", close), and the shared connection
//    is left to the call, whose own time-out ends it.
#include "platform/net/tcp_client.h"

namespace tovix::net {

enum class HeartbeatResult {
    Sent,       // on the shared connection
    SentAside,  // on a connection of its own, a call holding the shared one
    Failed,     // the server could not be reached
};

// One heartbeat; never throws and never waits for a call in progress. The
// connect of a connection of its own waits at most kConnectTimeoutMs.
HeartbeatResult sendHeartbeat(net::TcpClient &shared);

} // namespace tovix::net
