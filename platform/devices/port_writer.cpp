/*
 * Sends bytes to a port named as in the settings. routePort classifies the name against the port
 * map as a file, a printer device, a serial port or nothing, and writePort hands the bytes either
 * to a non-blocking file write or to com_send. File names are confined to their folder. Device
 * writes give up once the timeout passes rather than blocking.
 */
#include "platform/devices/port_writer.h"

#include "platform/devices/serial_port.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tovix::devices {

namespace {

// name (with "\" separators) under folder; "" when it would leave the folder.
QString pathUnder(const QString &folder, QString name)
{
    // Backslashes become separators and leading ones are dropped, so "\sub\r.txt" under "/srv/c"
    // gives "/srv/c/sub/r.txt". A name such as "..\x" cleans to a path outside the root and gives
    // "".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    QString root = QDir::cleanPath(folder);
    // The trailing separator stops a sibling such as "/srv/cc" from passing the prefix check for
    // "/srv/c".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString path = QDir::cleanPath(root + name);
    if (name.isEmpty() || !path.startsWith(root))
        return {};
    return path;
}

} // namespace

PortTarget routePort(const QString &port, const PortMap &map)
{
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    PortTarget target;
    if (port.isEmpty())
        return target;
    const QChar first = port.at(0).toUpper();
    // This test comes before the serial branch, so "C:..." is a file while "COM2" falls through to
    // serial. An "L" name that is not LPTn, such as "list.txt", becomes a file under the program
    // folder.
    if (first == QLatin1Char('L') || port.startsWith(QLatin1String("C:"))) {
        const QRegularExpressionMatch m = lpt.match(port);
        if (m.hasMatch()) {
            target.route = PortRoute::Device;
            target.path = map.parallelDevice(m.captured(1).toInt());
        } else if (first == QLatin1Char('C')) {
            target.route = PortRoute::File;
            // mid(2) drops "C:", leaving "\receipt.txt", whose leading separator pathUnder strips.
            target.path = pathUnder(map.driveCFolder(), port.mid(2));
        } else {
            target.route = PortRoute::File;
            target.path = pathUnder(map.programFolder(), port);
        }
    } else if (first == QLatin1Char('C')) {
        target.route = PortRoute::Serial;
        target.serialPort = comPortNumber(port);
    }
    return target;
}

bool writeFileOrDevice(const QString &path, const QByteArray &data, bool device, int timeoutMs)
{
    if (path.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // Non-blocking, so a printer that is off or out of paper cannot hold the till.
    // A device node is never created: a missing printer fails.
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_TRUNC;
    if (!device)
        flags |= O_CREAT;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    bool ok = true;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The device cannot take more yet. Wait for it, but only for the time left on the one
        // deadline, so the whole write stays within timeoutMs.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const int waitMs = int(deadline.remainingTime());
            if (waitMs > 0 && ::poll(&p, 1, waitMs) > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
        }
        // A write that returns 0 also ends here and fails the write instead of looping.
        ok = false;
        break;
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

PortWrite writePort(const QByteArray &data, const QString &port, int timeoutMs)
{
    const PortTarget target = routePort(port);
    // "C:\" is a drive and always there: its folder is made on first use
    // (the folders below it are not).
    if (target.route == PortRoute::File && port.startsWith(QLatin1String("C:")) && !target.path.isEmpty())
        QDir().mkpath(portMap().driveCFolder());
    switch (target.route) {
    case PortRoute::File:
    case PortRoute::Device:
        return writeFileOrDevice(target.path, data, target.route == PortRoute::Device, timeoutMs)
            ? PortWrite::Written
            : PortWrite::FileFailed;
    case PortRoute::Serial:
        return com_send(target.serialPort, data) ? PortWrite::Written : PortWrite::SerialFailed;
    case PortRoute::None:
        break;
    }
    return PortWrite::NoPort;
}

} // namespace tovix::devices
