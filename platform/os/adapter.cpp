/*
 * Builds the adapter address text from a /sys/class/net tree. physicalAdapters lists the interface
 * folders in name order and keeps those with a device entry and an address file that parses as
 * colon-separated hex pairs. adapterAddressText then joins each adapter's AdapterBytesToHex piece,
 * and GetAdapterAddress runs this on the live tree.
 */
#include "platform/os/adapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tovix::os {

namespace {

// "00:1a:2b:3c:4d:5e" -> 6 bytes; empty when the text is not an address.
QByteArray parseAddress(const QByteArray &text)
{
    // Trimming drops the file's trailing newline. For example, "00:1a:2b:3c:4d:5e\n" gives six
    // parts and the bytes 00 1A 2B 3C 4D 5E. Any part that is not exactly two hex digits empties
    // the result, and so does empty text.
    const QList<QByteArray> parts = text.trimmed().split(':');
    QByteArray out;
    for (const QByteArray &p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok, 16);
        if (!ok || p.size() != 2 || v < 0 || v > 255)
            return {};
        out.append(static_cast<char>(v));
    }
    return out;
}

} // namespace

QString AdapterBytesToHex(const unsigned char *bytes, int count)
{
    if (count <= 0)
        return {};
    const QByteArray b(reinterpret_cast<const char *>(bytes), count);
    const QByteArray hex = b.toHex().toUpper();
    // The comparison is made on the upper-cased digits, so this one address yields nothing in
    // whatever case it was read.
    if (hex == "005345000000")
        return {};
    // Each piece ends in "-", so two adapters give "001A2B3C4D5E-A1B2C3D4E5F6-".
    return QString::fromLatin1(hex) + u'-';
}

QString AdapterBytesToHex(const QByteArray &bytes)
{
    return AdapterBytesToHex(reinterpret_cast<const unsigned char *>(bytes.constData()),
                             static_cast<int>(bytes.size()));
}

QList<AdapterInfo> physicalAdapters(const QString &sysClassNet)
{
    QList<AdapterInfo> out;
    const QDir root(sysClassNet);
    QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // Sorting by name keeps the text the same however the directory listing is ordered.
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        const QString dir = root.filePath(name);
        // Interfaces without a device entry are skipped before their address is read.
        if (!QFileInfo::exists(dir + QStringLiteral("/device")))
            continue;
        QFile f(dir + QStringLiteral("/address"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray address = parseAddress(f.readAll());
        if (address.isEmpty())
            continue;
        out.append({name, address});
    }
    return out;
}

QString adapterAddressText(const QString &sysClassNet)
{
    QString text;
    for (const AdapterInfo &a : physicalAdapters(sysClassNet))
        text += AdapterBytesToHex(a.address);
    return text;
}

// The int argument is ignored.
QString GetAdapterAddress(int)
{
    return adapterAddressText(QStringLiteral("/sys/class/net"));
}

} // namespace tovix::os
