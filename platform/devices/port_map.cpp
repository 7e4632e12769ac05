/*
 * Resolves the settings' port names to device paths and folders on this machine. A PortMap is
 * built from the defaults plus the [PORTS] entries, and one process-wide copy of it is returned by
 * portMap and replaced by setPortMap. Its lookups fall back to numbered default device nodes for
 * ports that have no entry.
 */
#include "platform/devices/port_map.h"

#include "platform/text/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tovix::devices {

namespace {

// This is a function-local static, built with the defaults on first use. setPortMap assigns into
// it, so references already taken from portMap see the new map.
PortMap &currentMap()
{
    static PortMap map;
    return map;
}

} // namespace

PortMap::PortMap() : programFolder_(QDir::currentPath()) {}

PortMap PortMap::fromSettings(const text::IniFile &settings, const QString &programFolder)
{
    PortMap map;
    map.setProgramFolder(programFolder);
    static const QRegularExpression entry(QStringLiteral("^(COM|LPT)([1-9][0-9]*)$|^C$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString section = QStringLiteral("PORTS");
    for (const QString &key : settings.readSection(section)) {
        const QString value = settings.readString(section, key).trimmed();
        const QRegularExpressionMatch m = entry.match(key);
        if (value.isEmpty() || !m.hasMatch())
            continue;
        // Group 1 is empty only for the "C" alternative. "com3" and "COM3" both reach the serial
        // branch, and "COM0" never matches because the number must start with 1-9.
        if (m.captured(1).isEmpty())
            map.setDriveCFolder(value);
        else if (m.captured(1).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0)
            map.setSerialDevice(m.captured(2).toInt(), value);
        else
            map.setParallelDevice(m.captured(2).toInt(), value);
    }
    return map;
}

QString PortMap::serialDevice(int port) const
{
    if (port < 1)
        return {};
    return serial_.value(port, QStringLiteral("/dev/ttyS%1").arg(port - 1));
}

QString PortMap::parallelDevice(int port) const
{
    if (port < 1)
        return {};
    if (parallel_.contains(port))
        return parallel_.value(port);
    const QString usb = QStringLiteral("/dev/usb/lp%1").arg(port - 1);
    return QFileInfo::exists(usb) ? usb : QStringLiteral("/dev/lp%1").arg(port - 1);
}

QString PortMap::driveCFolder() const
{
    return driveC_.isEmpty() ? QDir(programFolder_).filePath(QStringLiteral("C")) : driveC_;
}

const PortMap &portMap()
{
    return currentMap();
}

void setPortMap(const PortMap &map)
{
    currentMap() = map;
}

int comPortNumber(const QString &port)
{
    if (!port.startsWith(QLatin1Char('C'), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    // The first three characters are skipped whatever they are, so "CAB7" gives 7, and "COM" gives
    // 0 because the empty remainder fails to parse.
    const int n = port.mid(3).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

} // namespace tovix::devices
