/*
 * Tests the adapter address text: AdapterBytesToHex for single addresses, physicalAdapters and
 * adapterAddressText against a fake tree of interface folders, and GetAdapterAddress on this
 * machine.
 */
#include "platform/os/adapter.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::os;

TEST(AdapterAddress, BytesToHex)
{
    struct Case { QByteArray bytes; const char *expected; };
    // Each address becomes uppercase hex followed by a dash. The address 005345000000 and empty
    // bytes give empty text, while 005345000001 next to it is kept, and a two-byte address is not
    // refused.
    const Case cases[] = {
        {QByteArray::fromHex("001a2b3c4d5e"), "001A2B3C4D5E-"},
        {QByteArray::fromHex("ffffffffffff"), "FFFFFFFFFFFF-"},
        {QByteArray::fromHex("005345000000"), ""},
        {QByteArray::fromHex("005345000001"), "005345000001-"},
        {QByteArray::fromHex("0a0b"), "0A0B-"},
        {QByteArray(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdapterBytesToHex(c.bytes), c.expected) << c.bytes.toHex().constData();
}

TEST(AdapterAddress, OnlyDeviceBackedAdaptersInNameOrder)
{
    QTemporaryDir root;
    struct Iface { const char *name; bool device; const char *address; };
    // Only names with a device subfolder are physical; lo, docker0, veth12ab, br0 and tun0 have
    // none. eth0's address is mixed case to show that the output is uppercase.
    const Iface ifaces[] = {
        {"wlp2s0", true, "a4:5e:60:00:00:03"},
        {"eth1", true, "00:1a:2b:3c:4d:5f"},
        {"eth0", true, "00:1A:2B:3C:4D:5E"},
        {"lo", false, "00:00:00:00:00:00"},
        {"docker0", false, "02:42:ac:11:00:01"},
        {"veth12ab", false, "02:42:ac:11:00:02"},
        {"br0", false, "02:42:ac:11:00:03"},
        {"tun0", false, ""},
        {"usb0", true, "00:53:45:00:00:00"},   // skipped address
        {"eth2", true, "garbage"},
    };
    for (const Iface &i : ifaces) {
        QDir dir(root.path());
        ASSERT_TRUE(dir.mkpath(i.name));
        if (i.device) {
            ASSERT_TRUE(dir.mkpath(QString(i.name) + "/device"));
        }
        QFile f(dir.filePath(QString(i.name) + "/address"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(i.address) + "\n");
    }
    const QList<AdapterInfo> list = physicalAdapters(root.path());
    QStringList names;
    for (const AdapterInfo &a : list)
        names << a.name;
    // eth2's unreadable address drops it from the list, while usb0 stays listed but adds nothing
    // to the text, since its address is skipped.
    EXPECT_EQ(names, QStringList({"eth0", "eth1", "usb0", "wlp2s0"}));
    // The text joins the kept addresses in name order: eth0, eth1, then wlp2s0.
    EXPECT_EQ(adapterAddressText(root.path()), "001A2B3C4D5E-001A2B3C4D5F-A45E60000003-");
}

TEST(AdapterAddress, NoAdaptersGiveEmptyText)
{
    QTemporaryDir root;
    EXPECT_EQ(adapterAddressText(root.path()), "");
    // A missing root folder is treated like an empty one.
    EXPECT_EQ(adapterAddressText(root.filePath("missing")), "");
}

TEST(AdapterAddress, ThisMachineTextIsWellFormed)
{
    const QString text = GetAdapterAddress(0);
    // The argument does not change the result on this machine.
    EXPECT_EQ(text, GetAdapterAddress(1));
    // Each part between dashes must be whole pairs of uppercase hex digits.
    for (const QString &part : text.split(u'-', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2})+$").match(part).hasMatch()) << part.toStdString();
    }
}
