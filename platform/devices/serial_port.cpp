/*
 * Keeps serial ports open side by side by port number, writing raw bytes to them and waiting until
 * each write drains. QtSerialBackend owns one QSerialPort per number in a map, so erasing or
 * replacing an entry destroys that QSerialPort, which closes it. RecordingSerialBackend follows
 * the same open, send and close rules using plain sets and maps for tests. The com_ functions look
 * up the device for a number in portMap() and go through whichever backend setSerialBackend last
 * installed.
 */
#include "platform/devices/serial_port.h"

#include "platform/devices/port_map.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <map>

namespace tovix::devices {

// Defined here, so the header needs only the forward declaration and never includes QSerialPort.
struct QtSerialBackend::Ports {
    std::map<int, std::unique_ptr<QSerialPort>> open;
};

QtSerialBackend::QtSerialBackend() : ports_(std::make_unique<Ports>()) {}

QtSerialBackend::~QtSerialBackend()
{
    // Clearing the map destroys each QSerialPort, which closes its device.
    closeAll();
}

bool QtSerialBackend::open(int port, const QString &device, int baud)
{
    // Closing first means a reopen that fails leaves the port closed rather than still open at its
    // old rate: com_init(2, 9600) followed by a failing com_init(2, 3600) leaves isOpen(2) false.
    close(port);
    if (port < 1 || device.isEmpty() || baud <= 0)
        return false;
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(device);
    // The ports are only ever written to, never read.
    if (!serial->open(QIODevice::WriteOnly))
        return false;
    // The rate as the settings give it; a port or driver that refuses it fails the opening.
    const bool set = serial->setBaudRate(baud) && serial->setDataBits(QSerialPort::Data8)
        && serial->setParity(QSerialPort::NoParity) && serial->setStopBits(QSerialPort::OneStop)
        && serial->setFlowControl(QSerialPort::NoFlowControl);
    // On failure, serial goes out of scope here, and its destructor closes the half-configured
    // device.
    if (!set)
        return false;
    // Stored only after the open and every setting have succeeded, so isOpen means fully
    // configured.
    ports_->open[port] = std::move(serial);
    return true;
}

bool QtSerialBackend::send(int port, const QByteArray &bytes)
{
    const auto it = ports_->open.find(port);
    if (it == ports_->open.end())
        return false;
    QSerialPort &serial = *it->second;
    // A write that queues fewer bytes than given counts as a failure at once.
    if (serial.write(bytes) != bytes.size())
        return false;
    // One deadline covers the whole drain, not each wait: after 1500 ms spent waiting, the next
    // wait gets at most the remaining 500 ms.
    const QDeadlineTimer deadline(kSendTimeoutMs);
    while (serial.bytesToWrite() > 0) {
        // The expiry is checked before waiting. A wait that fails, whether from timeout or error,
        // ends the send with false even though bytes may still be queued.
        if (deadline.hasExpired() || !serial.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

void QtSerialBackend::close(int port)
{
    ports_->open.erase(port);
}

void QtSerialBackend::closeAll()
{
    ports_->open.clear();
}

bool QtSerialBackend::isOpen(int port) const
{
    return ports_->open.count(port) > 0;
}

bool RecordingSerialBackend::open(int port, const QString &device, int baud)
{
    openings.append({port, device, baud});
    // As in the real backend, the port is dropped before anything is checked, so a failing reopen
    // leaves it closed.
    openPorts.remove(port);
    // The device name is recorded but not checked here.
    if (port < 1 || baud <= 0 || failingPorts.contains(port))
        return false;
    openPorts.insert(port);
    return true;
}

bool RecordingSerialBackend::send(int port, const QByteArray &bytes)
{
    if (!openPorts.contains(port))
        return false;
    // Bytes are appended per port, so a test sees every send to that port concatenated in order.
    sent[port] += bytes;
    return true;
}

void RecordingSerialBackend::closeAll()
{
    ++closeAllCount;
    openPorts.clear();
}

namespace {

std::shared_ptr<SerialBackend> &currentBackend()
{
    // A function-local static, created on first use, so the com_ calls work without any setup.
    static std::shared_ptr<SerialBackend> backend = std::make_shared<QtSerialBackend>();
    return backend;
}

} // namespace

SerialBackend &serialBackend()
{
    return *currentBackend();
}

std::shared_ptr<SerialBackend> setSerialBackend(std::shared_ptr<SerialBackend> backend)
{
    // The previous backend is handed back so a caller can put it back later, as the tests do in
    // TearDown.
    std::shared_ptr<SerialBackend> previous = currentBackend();
    // Null never becomes current, so serialBackend() always has an object to return.
    currentBackend() = backend ? std::move(backend) : std::make_shared<QtSerialBackend>();
    return previous;
}

int com_init(int port, int baud)
{
    // For an unmapped number the map gives an empty device, which QtSerialBackend::open refuses.
    return serialBackend().open(port, portMap().serialDevice(port), baud) ? 1 : 0;
}

bool com_send(int port, const QByteArray &bytes)
{
    return serialBackend().send(port, bytes);
}

void com_rest()
{
    serialBackend().closeAll();
}

void com_close(int port)
{
    serialBackend().close(port);
}

bool com_isOpen(int port)
{
    return serialBackend().isOpen(port);
}

} // namespace tovix::devices
