/*
 * Tests the mapping of COM names to numbers, how PortMap reads devices and folders from settings,
 * the com_ functions over a recording backend, and QtSerialBackend against a pseudo-terminal. The
 * fixture swaps in RecordingSerialBackend and saves the global PortMap, restoring both in
 * TearDown. The pty test swaps the map and a real backend itself and restores them at its end.
 */
#include "platform/devices/port_map.h"
#include "platform/devices/serial_port.h"
#include "platform/text/ini_file.h"
#include "tests/support/qt_printers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace tovix::devices;

TEST(PortMap, ComPortNumbers)
{
    struct Case { const char *port; int number; };
    // Only "COM" followed by a positive number counts, in any case and with any number of digits;
    // everything else gives 0.
    const Case cases[] = {
        {"COM3", 3}, {"com2", 2}, {"Com6", 6}, {"COM10", 10}, {"COMX", 0}, {"COM0", 0},
        {"COM", 0}, {"LPT1", 0}, {"C:\\r.txt", 0}, {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(comPortNumber(c.port), c.number) << c.port;
}

TEST(PortMap, SettingsMapPortsToDevicesAndFolders)
{
    QTemporaryDir dir;
    tovix::text::IniFile settings(dir.filePath("TOVIX.DLL"));
    // With no Ports section, COMn defaults to /dev/ttyS(n−1), port 0 has no device, and drive C is
    // the "C" folder under the program folder.
    const PortMap plain = PortMap::fromSettings(settings, "/opt/till");
    EXPECT_EQ(plain.serialDevice(1), "/dev/ttyS0");
    EXPECT_EQ(plain.serialDevice(3), "/dev/ttyS2");
    EXPECT_EQ(plain.serialDevice(0), "");
    EXPECT_EQ(plain.driveCFolder(), "/opt/till/C");
    // The default parallel device depends on whether /dev/usb/lp1 exists, so it is checked only
    // when it does not.
    if (!QFileInfo::exists("/dev/usb/lp1")) {
        EXPECT_EQ(plain.parallelDevice(2), "/dev/lp1");
    }

    // Keys in any case override defaults, and "c" sets the drive folder. COM4 with an empty value
    // keeps its default, and the keys COMX, LPT0 and PRINTER leave the mapped ports checked below
    // unchanged.
    const char *lines[][2] = {
        {"com1", "/dev/ttyUSB0"}, {"LPT2", "/dev/usb/lp0"}, {"c", "/srv/till/c"},
        {"COMX", "/dev/x"}, {"LPT0", "/dev/y"}, {"COM4", ""}, {"PRINTER", "/dev/z"},
    };
    // writeString must succeed, or the mapping checks below would test defaults instead.
    for (const auto &l : lines)
        ASSERT_TRUE(settings.writeString("Ports", l[0], l[1]));
    const PortMap mapped = PortMap::fromSettings(settings, "/opt/till");
    EXPECT_EQ(mapped.serialDevice(1), "/dev/ttyUSB0");
    EXPECT_EQ(mapped.serialDevice(2), "/dev/ttyS1");
    EXPECT_EQ(mapped.serialDevice(4), "/dev/ttyS3");
    EXPECT_EQ(mapped.parallelDevice(2), "/dev/usb/lp0");
    EXPECT_EQ(mapped.driveCFolder(), "/srv/till/c");
}

class SerialPortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousMap_ = portMap();
        fake_ = std::make_shared<RecordingSerialBackend>();
        previous_ = setSerialBackend(fake_);
    }
    void TearDown() override
    {
        setSerialBackend(previous_);
        setPortMap(previousMap_);
    }
    std::shared_ptr<RecordingSerialBackend> fake_;
    std::shared_ptr<SerialBackend> previous_;
    PortMap previousMap_;
};

TEST_F(SerialPortsTest, PrinterAndDisplayPortsStayApart)
{
    PortMap map;
    map.setSerialDevice(3, "/dev/ttyUSB0");
    // Only port 3 is remapped; port 1 keeps its default /dev/ttyS0.
    setPortMap(map);
    EXPECT_EQ(com_init(1, 9600), 1);
    EXPECT_EQ(com_init(3, 2400), 1);
    ASSERT_EQ(fake_->openings.size(), 2);
    EXPECT_EQ(fake_->openings[0].device, "/dev/ttyS0");
    EXPECT_EQ(fake_->openings[1].device, "/dev/ttyUSB0");
    EXPECT_EQ(fake_->openings[1].baud, 2400);

    EXPECT_TRUE(com_send(1, "receipt"));
    EXPECT_TRUE(com_send(3, "\x1bs2"));
    EXPECT_TRUE(com_send(1, "\x1bi"));
    // Port 2 was never opened, so the send fails and nothing is recorded for it.
    EXPECT_FALSE(com_send(2, "nobody"));
    EXPECT_EQ(fake_->sent.value(1), QByteArray("receipt\x1bi"));
    EXPECT_EQ(fake_->sent.value(3), QByteArray("\x1bs2"));
    EXPECT_FALSE(fake_->sent.contains(2));

    // Closing one port leaves the other open; com_rest then closes the rest.
    com_close(3);
    EXPECT_TRUE(com_isOpen(1));
    EXPECT_FALSE(com_isOpen(3));
    com_rest();
    EXPECT_FALSE(com_isOpen(1));
    EXPECT_FALSE(com_send(1, "late"));
}

TEST_F(SerialPortsTest, APortThatCannotOpenAnswersZero)
{
    fake_->failingPorts.insert(2);
    EXPECT_EQ(com_init(2, 9600), 0);
    EXPECT_FALSE(com_send(2, "x"));
    // Port 0 and baud 0 are refused outright, with no open attempted.
    EXPECT_EQ(com_init(0, 9600), 0);
    EXPECT_EQ(com_init(1, 0), 0);
}

namespace {

// A pseudo-terminal pair: the till writes to the slave as to a serial port,
// the test reads the master end.
struct PtyPair {
    int master = -1;
    int slave = -1;
    QString slaveName;
    PtyPair()
    {
        // An empty name afterwards marks a failed openpty, which the test asserts.
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            slaveName = QString::fromLocal8Bit(name);
    }
    ~PtyPair()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    QByteArray read(int count) const
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        // Reads until count bytes arrive or 3 seconds pass, polling in 100 ms steps, so missing
        // bytes give a short result instead of a hang.
        while (got.size() < count && t.elapsed() < 3000) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[256];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, int(n));
            }
        }
        return got;
    }
};

} // namespace

TEST(SerialPort, WritesRawBytesAtTheGivenRate)
{
    PtyPair pty;
    ASSERT_FALSE(pty.slaveName.isEmpty());
    const PortMap previousMap = portMap();
    PortMap map;
    map.setSerialDevice(2, pty.slaveName);
    setPortMap(map);
    auto real = std::make_shared<QtSerialBackend>();
    const auto previous = setSerialBackend(real);

    ASSERT_EQ(com_init(2, 9600), 1);
    // The settings are read back from the slave side after opening: output speed 9600, no output
    // processing, 8 data bits, no parity, one stop bit and no hardware flow control.
    termios tio{};
    ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B9600));
    EXPECT_EQ(tio.c_oflag & OPOST, 0u) << "output is not translated";
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);

    // LF, CR, 0xff and a NUL byte are included, with the length of 12 given so the NUL is kept.
    // Getting them back unchanged shows nothing is translated.
    const QByteArray bytes("line\n\r\x1b\x69\xff\x00end", 12);
    EXPECT_TRUE(com_send(2, bytes));
    EXPECT_EQ(pty.read(bytes.size()), bytes);

    // A rate off the standard list (3600) goes to the driver as it is.
    EXPECT_EQ(com_init(2, 3600), 1);
    // Opening the same port again at another rate replaces the earlier opening.
    EXPECT_TRUE(com_send(2, "again"));
    EXPECT_EQ(pty.read(5), "again");

    com_rest();
    // After com_rest the port is closed, so sending fails.
    EXPECT_FALSE(com_send(2, "x"));
    map.setSerialDevice(5, "/dev/no-such-serial-port");
    setPortMap(map);
    // A device that does not exist fails to open, and com_init answers 0.
    EXPECT_EQ(com_init(5, 9600), 0);

    setSerialBackend(previous);
    setPortMap(previousMap);
}
