#pragma once
// Update packages built byte by byte for the tests.
#include "platform/net/streams.h"
#include "platform/text/gbk.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

namespace tovix::updater::testing {

struct PackageEntry {
    QString name;
    QByteArray content;
};

inline QByteArray deflated(const QByteArray &content)
{
    QByteArray packed;
    tovix::net::CompressStream(content, packed);
    return packed;
}

inline QByteArray packageHeader(qint32 tableSize, const QByteArray &magic = QByteArray("\x03kpw", 4), char version = 1)
{
    QByteArray b = magic;
    b.append(version);
    const qint32 le = qToLittleEndian(tableSize);
    b.append(reinterpret_cast<const char *>(&le), 4);
    return b;
}

// A package of the given table text and data bytes.
inline QByteArray rawPackage(const QString &table, const QByteArray &data)
{
    const QByteArray t = tovix::text::toGbk(table);
    return packageHeader(qint32(t.size())) + t + data;
}

// A well-formed package; an empty content gives a "|0" entry without data.
inline QByteArray package(const QList<PackageEntry> &entries, bool trailingLineBreak = false)
{
    QStringList lines;
    QByteArray data;
    for (const PackageEntry &e : entries) {
        const QByteArray packed = e.content.isEmpty() ? QByteArray() : deflated(e.content);
        lines << QStringLiteral("%1|%2").arg(e.name).arg(packed.size());
        data += packed;
    }
    return rawPackage(lines.join(QStringLiteral("\r\n")) + (trailingLineBreak ? QStringLiteral("\r\n") : QString()), data);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tovix::updater::testing
