// FreeXL leaves formula cells empty. Their cached results stand in the
// worksheet's FORMULA records; this reads them straight from the compound
// file: its sector chains, the "Workbook" stream, the first sheet's records.
// Every offset and chain is checked against the file, so a damaged file
// gives no results rather than a fault.
#include "platform/workbook/workbook_formats.h"

#include <QtEndian>
#include <cstring>

namespace tovix::workbook::detail {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;

quint16 u16(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}
quint32 u32(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray &file) : file_(file)
    {
        if (file.size() < 512 || file.left(8) != QByteArray::fromHex("D0CF11E0A1B11AE1"))
            return;
        const int shift = u16(file, 0x1E);
        if (shift != 9 && shift != 12)
            return;
        sectorSize_ = 1 << shift;
        sectorCount_ = (file.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_;
        // The FAT's own sectors: 109 listed in the header, the rest in the DIFAT chain.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors.push_back(u32(file, 0x4C + 4 * i));
        quint32 difat = u32(file, 0x44);
        for (qint64 guard = 0; difat < kEndOfChain && guard < sectorCount_; ++guard) {
            const qint64 at = offset(difat);
            if (at < 0)
                return;
            const int entries = sectorSize_ / 4 - 1;
            for (int i = 0; i < entries; ++i)
                fatSectors.push_back(u32(file, at + 4 * i));
            difat = u32(file, at + 4 * entries);
        }
        const quint32 fatCount = u32(file, 0x2C);
        for (quint32 i = 0; i < fatCount && i < fatSectors.size(); ++i) {
            const qint64 at = offset(fatSectors[i]);
            if (at < 0)
                return;
            for (int k = 0; k < sectorSize_ / 4; ++k)
                fat_.push_back(u32(file, at + 4 * k));
        }
        ok_ = true;
    }

    bool ok() const { return ok_; }

    // A stream by its directory name; empty when missing or damaged.
    QByteArray stream(const QString &name) const
    {
        const QByteArray dir = chain(u32(file_, 0x30), fat_, sectorSize_, [this](quint32 s) { return offset(s); },
                                     file_);
        for (qint64 at = 0; at + 128 <= dir.size(); at += 128) {
            const int nameBytes = u16(dir, at + 0x40);
            if (nameBytes < 2 || nameBytes > 64 || dir[int(at + 0x42)] != 2)
                continue;
            const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + at),
                                                     nameBytes / 2 - 1);
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(dir, at + 0x74);
            const qint64 size = u32(dir, at + 0x78);
            if (size < qint64(u32(file_, 0x38)))
                return miniStream(dir, start, size);
            return chain(start, fat_, sectorSize_, [this](quint32 s) { return offset(s); }, file_).left(size);
        }
        return {};
    }

private:
    qint64 offset(quint32 sector) const
    {
        const qint64 at = (qint64(sector) + 1) * sectorSize_;
        return sector < kEndOfChain && at + sectorSize_ <= file_.size() ? at : -1;
    }

    // The sectors of a chain, joined; stops at the chain's end, a bad entry or a loop.
    template <class Offset>
    static QByteArray chain(quint32 start, const std::vector<quint32> &table, int size, Offset where,
                            const QByteArray &from)
    {
        QByteArray out;
        quint32 s = start;
        for (std::size_t guard = 0; s < kEndOfChain && guard <= table.size(); ++guard) {
            const qint64 at = where(s);
            if (at < 0 || s >= table.size())
                return {};
            out.append(from.constData() + at, size);
            s = table[s];
        }
        return s == kEndOfChain ? out : QByteArray();
    }

    // A small stream: 64-byte sectors inside the root entry's stream.
    QByteArray miniStream(const QByteArray &dir, quint32 start, qint64 size) const
    {
        const QByteArray root =
            chain(u32(dir, 0x74), fat_, sectorSize_, [this](quint32 s) { return offset(s); }, file_);
        const QByteArray miniFatBytes =
            chain(u32(file_, 0x3C), fat_, sectorSize_, [this](quint32 s) { return offset(s); }, file_);
        std::vector<quint32> miniFat;
        for (qint64 at = 0; at + 4 <= miniFatBytes.size(); at += 4)
            miniFat.push_back(u32(miniFatBytes, at));
        const auto where = [&root](quint32 s) { return qint64(s) * 64 + 64 <= root.size() ? qint64(s) * 64 : -1; };
        return chain(start, miniFat, 64, where, root).left(size);
    }

    const QByteArray &file_;
    int sectorSize_ = 512;
    qint64 sectorCount_ = 0;
    std::vector<quint32> fat_;
    bool ok_ = false;
};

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

std::vector<FormulaResult> xlsFormulaResults(const QByteArray &file)
{
    std::vector<FormulaResult> out;
    const CompoundFile cf(file);
    if (!cf.ok())
        return out;
    QByteArray book = cf.stream(QStringLiteral("Workbook"));
    if (book.isEmpty())
        book = cf.stream(QStringLiteral("Book"));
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
