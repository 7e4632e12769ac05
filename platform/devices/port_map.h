#pragma once
// Where the settings' port names lead on this machine. The settings keep the
// names a till's settings have always had: "COM1".."COM6", "LPT1".."LPT3" and
// paths such as "C:\receipt.txt". Section [PORTS] of the settings file maps
// them to devices and folders:
//
//   [PORTS]
//   COM1=/dev/ttyUSB0    ; default /dev/ttyS{n-1}
//   LPT1=/dev/usb/lp1    ; default /dev/usb/lp{n-1} when it exists, else /dev/lp{n-1}
//   C=/srv/till/c        ; the folder "C:\" stands for; default the program folder's "C"
#include <QMap>
#include <QString>

namespace tovix::text {
class IniFile;
}

namespace tovix::devices {

class PortMap {
public:
    // Defaults only; the program folder is the current folder.
    PortMap();
    // The defaults with the [PORTS] entries of the settings; entries that are
    // not "COMn", "LPTn" or "C", or have an empty value, are skipped.
    static PortMap fromSettings(const text::IniFile &settings, const QString &programFolder);

    void setSerialDevice(int port, const QString &device) { serial_[port] = device; }
    void setParallelDevice(int port, const QString &device) { parallel_[port] = device; }
    void setDriveCFolder(const QString &folder) { driveC_ = folder; }
    void setProgramFolder(const QString &folder) { programFolder_ = folder; }

    // "" for a port number below 1.
    QString serialDevice(int port) const;
    QString parallelDevice(int port) const;
    QString driveCFolder() const;
    const QString &programFolder() const { return programFolder_; }

private:
    QMap<int, QString> serial_;
    QMap<int, QString> parallel_;
    QString driveC_;
    QString programFolder_;
};

// The map the ports use (the defaults until the program sets its own).
const PortMap &portMap();
void setPortMap(const PortMap &map);

// The port number of a serial port text: "COM3" gives 3, "com12" 12; 0 when
// the text does not start with "C" followed by two characters and a number.
int comPortNumber(const QString &port);

} // namespace tovix::devices
