#pragma once
// The commands of what a client wrote on the wire, for tests that read it
// through a LocalServer.
#include "platform/net/frame.h"

#include <QByteArray>
#include <QStringList>

namespace tovix::testing {

// The commands of the complete frames at the start of bytes, in order; what
// follows them goes to rest when it is given.
inline QStringList frameCommands(QByteArray bytes, QByteArray *rest = nullptr)
{
    QStringList out;
    for (;;) {
        tovix::net::FrameMessage m;
        qsizetype used = 0;
        if (tovix::net::decodeFrame(bytes, &m, &used) != tovix::net::FrameStatus::Complete)
            break;
        out << m.command;
        bytes.remove(0, used);
    }
    if (rest)
        *rest = bytes;
    return out;
}

} // namespace tovix::testing
