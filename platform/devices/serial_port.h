#pragma once
// The serial ports of the receipt printer and the customer display, by port
// number (COMn), each open on its own so that both devices can be in use:
//   com_init(port, baud)   opens COM<port> raw 8N1 without flow control at the
//                          baud rate given; non-zero when open. A port that is
//                          open already is opened again.
//   com_send(port, bytes)  writes to that port; false when it is not open or
//                          the write failed.
//   com_rest()             closes every open port.
// The device behind a number comes from portMap() (platform/devices/port_map.h).
// Ports are used from the user-interface thread.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

namespace tovix::devices {

class SerialBackend {
public:
    virtual ~SerialBackend() = default;
    virtual bool open(int port, const QString &device, int baud) = 0;
    virtual bool send(int port, const QByteArray &bytes) = 0;
    virtual void close(int port) = 0;
    virtual void closeAll() = 0;
    virtual bool isOpen(int port) const = 0;
};

// The real ports, through QSerialPort. A write waits until the bytes are
// handed to the driver, at most kSendTimeoutMs.
class QtSerialBackend : public SerialBackend {
public:
    QtSerialBackend();
    ~QtSerialBackend() override;
    bool open(int port, const QString &device, int baud) override;
    bool send(int port, const QByteArray &bytes) override;
    void close(int port) override;
    void closeAll() override;
    bool isOpen(int port) const override;

    static constexpr int kSendTimeoutMs = 2000;

private:
    struct Ports;
    std::unique_ptr<Ports> ports_;
};

// Test fake: records what was opened and sent, per port.
class RecordingSerialBackend : public SerialBackend {
public:
    struct Opening {
        int port;
        QString device;
        int baud;
    };

    bool open(int port, const QString &device, int baud) override;
    bool send(int port, const QByteArray &bytes) override;
    void close(int port) override { openPorts.remove(port); }
    void closeAll() override;
    bool isOpen(int port) const override { return openPorts.contains(port); }

    QList<Opening> openings;
    QMap<int, QByteArray> sent;   // every byte sent to the port, in order
    QSet<int> openPorts;
    QSet<int> failingPorts;       // ports whose opening fails
    int closeAllCount = 0;
};

// The backend the com_ calls use (QtSerialBackend unless replaced).
SerialBackend &serialBackend();
// Replaces it (null puts a fresh QtSerialBackend back); answers the previous one.
std::shared_ptr<SerialBackend> setSerialBackend(std::shared_ptr<SerialBackend> backend);

int com_init(int port, int baud);
bool com_send(int port, const QByteArray &bytes);
void com_rest();
// Closes one port (the settings dialog's tests close what they opened).
void com_close(int port);
bool com_isOpen(int port);

} // namespace tovix::devices
