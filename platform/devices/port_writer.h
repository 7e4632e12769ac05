#pragma once
// Writing to a port named as in the settings:
// - a port starting with "L" (any case) or with "C:" is a file: "LPTn" the
//   printer device the port map gives, "C:\..." a file under the map's C
//   folder, any other "L..." text a file under the program folder (a "\" in
//   the name is a folder separator). The file is created or replaced.
// - any other port starting with "C" (any case) is the serial port of that
//   number (com_send);
// - anything else names nothing, and nothing is written.
#include "platform/devices/port_map.h"

#include <QByteArray>
#include <QString>

namespace tovix::devices {

enum class PortRoute { None, File, Device, Serial };

struct PortTarget {
    PortRoute route = PortRoute::None;
    QString path;        // File and Device; "" when the name leaves its folder
    int serialPort = 0;  // Serial; 0 when the text holds no port number
};

PortTarget routePort(const QString &port, const PortMap &map = portMap());

enum class PortWrite {
    Written,       // every byte went out
    FileFailed,    // a file or printer port could not be written: tell the user
    SerialFailed,  // the serial port is not open or took not every byte
    NoPort,        // the text names no port: nothing was written
};

// A printer that does not take the bytes within this time fails the write.
inline constexpr int kPortWriteTimeoutMs = 3000;

PortWrite writePort(const QByteArray &data, const QString &port,
                    int timeoutMs = kPortWriteTimeoutMs);

// Writes data to a file (created or replaced) or, with device set, to an
// existing device node, never waiting longer than timeoutMs for it to take
// the bytes. False when it could not be opened or written in time.
bool writeFileOrDevice(const QString &path, const QByteArray &data, bool device,
                       int timeoutMs = kPortWriteTimeoutMs);

} // namespace tovix::devices
