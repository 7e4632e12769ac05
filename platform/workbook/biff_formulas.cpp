// FreeXL leaves formula cells empty. Their cached results stand in the
// worksheet's FORMULA records; this reads them from the workbook stream.
// Every offset is checked against the stream, so a damaged stream gives no
// results rather than a fault.
#include "platform/workbook/workbook_formats.h"

#include <QtEndian>
#include <cstring>

namespace tovix::workbook::detail {

namespace {

quint16 u16(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}
quint32 u32(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return {};
    }
}

// A BIFF8 STRING record's text (one compressed or UTF-16 run).
QString stringRecord(const QByteArray &data)
{
    const int chars = u16(data, 0);
    if (data.size() < 3)
        return {};
    const bool wide = data[2] & 1;
    if (wide) {
        const int n = std::min<int>(chars, (data.size() - 3) / 2);
        QString s(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            s[i] = QChar(u16(data, 3 + 2 * i));
        return s;
    }
    return QString::fromLatin1(data.constData() + 3, std::min<int>(chars, data.size() - 3));
}

} // namespace

std::vector<FormulaResult> xlsFormulaResults(const QByteArray &book)
{
    std::vector<FormulaResult> out;
    // The globals' first BOUNDSHEET names where the first sheet's records begin.
    qint64 sheetAt = -1;
    bool biff8 = u16(book, 0) == 0x0809 && u16(book, 4) == 0x0600;
    for (qint64 at = 0; at + 4 <= book.size();) {
        const quint16 id = u16(book, at);
        const quint16 len = u16(book, at + 2);
        if (id == 0x0085) {
            sheetAt = u32(book, at + 4);
            break;
        }
        if (id == 0x000A)
            break;
        at += 4 + len;
    }
    if (sheetAt <= 0)
        return out;
    for (qint64 at = sheetAt; at + 4 <= book.size();) {
        const quint16 id = u16(book, at);
        const quint16 len = u16(book, at + 2);
        const QByteArray data = book.mid(at + 4, len);
        at += 4 + len;
        if (id == 0x000A) // EOF of the sheet
            break;
        if (id != 0x0006 || data.size() < 14)
            continue;
        FormulaResult r{u16(data, 0), u16(data, 2), {}};
        if (u16(data, 12) != 0xFFFF) {
            double v;
            std::memcpy(&v, data.constData() + 6, sizeof v);
            r.text = numberText(qFromLittleEndian(v));
        } else {
            switch (static_cast<unsigned char>(data[6])) {
            case 0: // the text follows in a STRING record
                if (biff8 && at + 4 <= book.size() && u16(book, at) == 0x0207)
                    r.text = stringRecord(book.mid(at + 4, u16(book, at + 2)));
                break;
            case 1:
                r.text = data[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                break;
            case 2:
                r.text = errorText(static_cast<unsigned char>(data[8]));
                break;
            default:
                break;
            }
        }
        if (!r.text.isEmpty())
            out.push_back(r);
    }
    return out;
}

} // namespace tovix::workbook::detail
