// Little-endian fields of the binary workbook formats; a read past the end gives 0.
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace tovix::workbook::detail {

inline quint16 u16(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

inline quint32 u32(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

} // namespace tovix::workbook::detail
