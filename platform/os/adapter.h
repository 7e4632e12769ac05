#pragma once
// The adapter address text that binds a machine to its till: for each network
// adapter its hardware address as upper-case hexadecimal digit pairs followed
// by "-" ("001A2B3C4D5E-" for one adapter); the address 00:53:45:00:00:00
// contributes nothing.
//
// Which adapters count (so the text does not change when containers, bridges
// or VPNs come and go): the interfaces under /sys/class/net that are backed
// by a device (they have a "device" entry: wired and wireless cards, USB
// adapters), taken in order of interface name. Loopback, bridges, bonds, veth,
// docker, tun/tap and other virtual interfaces have no device and are left out.
// The address used is the interface's current one.
#include <QByteArray>
#include <QList>
#include <QString>

namespace tovix::os {

// One adapter's part of the text: count bytes as hex digit pairs and "-",
// or "" for the skipped address.
QString AdapterBytesToHex(const unsigned char *bytes, int count);
QString AdapterBytesToHex(const QByteArray &bytes);

struct AdapterInfo {
    QString name;
    QByteArray address;
};

// The adapters that count, in order, read from a /sys/class/net tree.
QList<AdapterInfo> physicalAdapters(const QString &sysClassNet = QStringLiteral("/sys/class/net"));

// The text for this machine; the argument has no effect. "" when there is
// no adapter.
QString GetAdapterAddress(int ignored = 0);

// The same for a given /sys/class/net tree.
QString adapterAddressText(const QString &sysClassNet);

} // namespace tovix::os
