/*
 * Tests how port names from the settings are routed to devices, files or serial ports, what
 * writePort does on each route, and how writeFileOrDevice gives up on a device that takes nothing.
 * It also tests the byte strings built from paper cut, drawer and customer display settings. The
 * fixture installs its own process-wide PortMap rooted in a temporary folder, plus a
 * RecordingSerialBackend, and restores the previous map and backend in TearDown. That way no test
 * leaves its routing or fake backend behind for later tests.
 */
#include "platform/devices/device_commands.h"
#include "platform/devices/port_writer.h"
#include "platform/devices/serial_port.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovix::devices;

TEST(PortWriter, RoutesPortNames)
{
    // The folders are never touched, because routePort only computes a target.
    PortMap map;
    map.setProgramFolder("/opt/till");
    map.setDriveCFolder("/srv/c");
    map.setParallelDevice(1, "/dev/usb/lp0");
    struct Case { const char *port; PortRoute route; const char *path; int serial; };
    // One row per expected routing. An empty path means no file may be written, and a serial
    // number of 0 means no usable COM port. Names that leave the C folder through "..", or name
    // only "C:\", get an empty path.
    const Case cases[] = {
        {"LPT1", PortRoute::Device, "/dev/usb/lp0", 0},
        {"lpt1", PortRoute::Device, "/dev/usb/lp0", 0},
        {"C:\\r.txt", PortRoute::File, "/srv/c/r.txt", 0},
        {"C:\\sub\\r.txt", PortRoute::File, "/srv/c/sub/r.txt", 0},
        {"C:\\..\\etc\\passwd", PortRoute::File, "", 0},
        {"C:\\", PortRoute::File, "", 0},
        {"LOG\\x.txt", PortRoute::File, "/opt/till/LOG/x.txt", 0},
        {"log\\..\\..\\x", PortRoute::File, "", 0},
        {"LPT", PortRoute::File, "/opt/till/LPT", 0},
        {"COM2", PortRoute::Serial, "", 2},
        {"com3", PortRoute::Serial, "", 3},
        {"COMX", PortRoute::Serial, "", 0},
        {"c:\\r.txt", PortRoute::Serial, "", 0},   // only "C:" names a file
        {"D:\\r.txt", PortRoute::None, "", 0},
        {"/dev/usb/lp0", PortRoute::None, "", 0},
        {"PRN", PortRoute::None, "", 0},
        {"", PortRoute::None, "", 0},
    };
    for (const Case &c : cases) {
        const PortTarget t = routePort(c.port, map);
        // Cast to int so a mismatch prints as numbers, and each expectation carries the port name
        // to show which row failed.
        EXPECT_EQ(int(t.route), int(c.route)) << c.port;
        EXPECT_EQ(t.path, c.path) << c.port;
        EXPECT_EQ(t.serialPort, c.serial) << c.port;
    }
}

class PortWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // portMap() is global, so it is saved here and put back in TearDown.
        previousMap_ = portMap();
        PortMap map;
        map.setProgramFolder(dir_.path());
        map.setDriveCFolder(dir_.filePath("c"));
        map.setParallelDevice(1, dir_.filePath("lp0"));
        // missing-lp is never created, so LPT2 stands for a printer device that is not there.
        map.setParallelDevice(2, dir_.filePath("missing-lp"));
        setPortMap(map);
        // Only c/sub is made; with no LOG folder, "LOG\POS.TXT" must fail.
        QDir(dir_.path()).mkpath("c/sub");
        serial_ = std::make_shared<RecordingSerialBackend>();
        // COM writes then land in serial_->sent instead of on a real port.
        previousBackend_ = setSerialBackend(serial_);
    }
    void TearDown() override
    {
        setSerialBackend(previousBackend_);
        setPortMap(previousMap_);
    }
    QByteArray contents(const QString &name) const
    {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir_;
    PortMap previousMap_;
    std::shared_ptr<RecordingSerialBackend> serial_;
    std::shared_ptr<SerialBackend> previousBackend_;
};

TEST_F(PortWriteTest, FilesAreReplacedDevicesNeverCreated)
{
    EXPECT_EQ(writePort("first receipt\r\n", "C:\\r.txt"), PortWrite::Written);
    EXPECT_EQ(writePort("second\r\n", "C:\\r.txt"), PortWrite::Written);
    // The second write replaces the first rather than appending to it.
    EXPECT_EQ(contents("c/r.txt"), "second\r\n");

    // A name without a drive goes into the program folder.
    EXPECT_EQ(writePort("log", "LOG.TXT"), PortWrite::Written);
    EXPECT_EQ(contents("LOG.TXT"), "log");

    // The printer port mapped to an existing node takes the bytes from its start.
    {
        QFile node(dir_.filePath("lp0"));
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        node.write("old and long contents");
    }
    // The node is a plain file here, so the exact match also shows that the old longer tail is
    // gone after the write.
    EXPECT_EQ(writePort("\x1b\x69", "LPT1"), PortWrite::Written);
    EXPECT_EQ(contents("lp0"), "\x1b\x69");

    struct Failing { const char *port; const char *why; };
    const Failing failing[] = {
        {"LPT2", "the printer device is not there"},
        {"LOG\\POS.TXT", "no LOG folder"},
        {"C:\\sub", "a folder"},
        {"C:\\..\\escape.txt", "outside the C folder"},
    };
    for (const Failing &f : failing)
        EXPECT_EQ(writePort("x", f.port), PortWrite::FileFailed) << f.why;
    // Writing to a missing printer device never creates it as a file.
    EXPECT_FALSE(QFile::exists(dir_.filePath("missing-lp")));
    EXPECT_FALSE(QFile::exists(dir_.filePath("escape.txt")));
}

TEST_F(PortWriteTest, TheDriveFolderIsMadeOnFirstUse)
{
    PortMap map = portMap();
    map.setDriveCFolder(dir_.filePath("new-c"));
    setPortMap(map);
    // Only the drive folder itself is made on demand, not folders below it.
    EXPECT_EQ(writePort("x", "C:\\sub\\r.txt"), PortWrite::FileFailed) << "folders below it are not made";
    EXPECT_FALSE(QFile::exists(dir_.filePath("new-c/sub")));
    EXPECT_EQ(writePort("receipt", "C:\\r.txt"), PortWrite::Written);
    EXPECT_EQ(contents("new-c/r.txt"), "receipt");
}

TEST_F(PortWriteTest, SerialAndUnknownPorts)
{
    // Opened through the recording backend, so a COM route has an open port to write to.
    ASSERT_EQ(com_init(2, 9600), 1);
    EXPECT_EQ(writePort("receipt", "COM2"), PortWrite::Written);
    EXPECT_EQ(serial_->sent.value(2), "receipt");
    // COM3 is a valid serial route but was never opened, which gives SerialFailed rather than
    // NoPort.
    EXPECT_EQ(writePort("x", "COM3"), PortWrite::SerialFailed);
    EXPECT_EQ(writePort("x", "D:\\r.txt"), PortWrite::NoPort);
    EXPECT_EQ(writePort("x", ""), PortWrite::NoPort);
    // Only plain files at the top of the temporary folder are listed, so the c/sub folder does not
    // count.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{}) << "nothing written as a file";
}

TEST_F(PortWriteTest, APrinterThatTakesNothingFailsInsteadOfHanging)
{
    const QString fifo = dir_.filePath("stuck-printer");
    // A FIFO stands in for a printer that never takes data.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nobody at the other end.
    EXPECT_FALSE(writeFileOrDevice(fifo, "x", true, 200));
    // Someone there who never reads: the pipe fills up, the time runs out.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // 4 << 20 is 4194304 bytes, far more than the pipe holds, so the write blocks until the 200 ms
    // limit runs out.
    EXPECT_FALSE(writeFileOrDevice(fifo, QByteArray(4 << 20, 'x'), true, 200));
    char buf[65536];
    // The reader was opened non-blocking, so read returns -1 once the pipe is empty, which ends
    // the drain.
    while (::read(reader, buf, sizeof buf) > 0) {
    }
    EXPECT_TRUE(writeFileOrDevice(fifo, "small", true, 200)) << "room again after draining";
    ::close(reader);
}

TEST(DeviceCommands, CutAndDrawerTables)
{
    struct Case { const char *setting; QByteArray bytes; };
    // Each setting is comma-separated decimals, one byte each. Lengths are given because of
    // embedded zero bytes, as in "29,86,1,0" giving 4 bytes. Settings not turned into bytes, such
    // as "27,109", come back as their own text, and an empty one as empty bytes.
    const Case cuts[] = {
        {"27,105", QByteArray("\x1b\x69", 2)},
        {"27,100,51", QByteArray("\x1b\x64\x33", 3)},
        {"29,86,1,0", QByteArray("\x1d\x56\x01\x00", 4)},
        {"29,86,0", QByteArray("\x1d\x56\x00", 3)},
        {"27,109", QByteArray("27,109")},
        {"", QByteArray()},
    };
    for (const Case &c : cuts)
        EXPECT_EQ(paperCutBytes(c.setting), c.bytes) << c.setting;
    // Any value up to 255 is one byte: "221" gives 0xdd, and "27,112,1" comes back as text.
    const Case kicks[] = {
        {"27,112,0,60,255", QByteArray("\x1b\x70\x00\x3c\xff", 5)},
        {"27,112,0,128,128", QByteArray("\x1b\x70\x00\x80\x80", 5)},
        {"2,77", QByteArray("\x02\x4d", 2)},
        {"7", QByteArray("\x07", 1)},
        {"7,28", QByteArray("\x07\x1c", 2)},
        {"221", QByteArray("\xdd", 1)},
        {"27,112,1", QByteArray("27,112,1")},
    };
    for (const Case &c : kicks)
        EXPECT_EQ(drawerKickBytes(c.setting), c.bytes) << c.setting;
}

TEST(DeviceCommands, CustomerDisplay)
{
    // The digit and the amount go in as text between fixed bytes, and the string ends with a
    // carriage return.
    EXPECT_EQ(customerDisplayBytes("2", "12.50"), QByteArray("\x1b\x73" "2" "\x1b\x51\x41" "12.50" "\x0d"));
    // The same layout written with printable characters, checked with another digit and amount.
    EXPECT_EQ(customerDisplayBytes("4", "0.00"), QByteArray("\x1bs4\x1bQA" "0.00\r"));
}
