// The records of an .xls workbook stream, checked before FreeXL sees them
// and read where FreeXL gives too little: every record within the stream,
// every string within its record (the shared strings across their CONTINUE
// records), the number formats and cell styles, and the first sheet's number
// and formula cells with their styles.
#include "platform/workbook/workbook_formats.h"

#include "platform/workbook/number_format.h"

#include <QHash>
#include "platform/workbook/little_endian.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace tovix::workbook::detail {

namespace {

// A record length above this is reported as damage, even when the record would still fit in the
// stream.
constexpr int kMaxRecordBytes = 8224;

// Record identifiers, read from the first two bytes of each record header; readXlsRecords switches
// on them.
enum Record : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDimensions = 0x0200,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kFont = 0x0031,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kArray = 0x0221,
    kTable = 0x0236,
    kSharedFormula = 0x04BC,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// Reads an 8-byte little-endian double. An offset that would run past the buffer gives 0 and reads
// nothing.
double f64(const QByteArray &b, qint64 at)
{
    double v = 0;
    if (at >= 0 && at + 8 <= b.size()) {
        quint64 bits = qFromLittleEndian<quint64>(b.constData() + at);
        std::memcpy(&v, &bits, sizeof v);
    }
    return v;
}

// Decodes a 32-bit RK number. With bit 1 set, bits 2 to 31 are a signed integer; otherwise they
// are the top 30 bits of a double. Bit 0 then divides by 100. For example, 0x192 gives 402 >> 2 =
// 100, and 0x193 gives 1.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        // The cast to qint32 comes before the shift, so the shift keeps a negative integer's sign.
        v = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        // Masking off the two flag bits and moving the rest into the high word rebuilds the
        // double's sign, exponent and top mantissa bits. The low 34 bits stay zero.
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 1 ? v / 100 : v;
}

// A string in one record: `countBytes` (1 or 2) for its character count, then
// (BIFF8) a flags byte and the characters, compressed or UTF-16. False when it
// does not fit in the record.
bool recordString(const QByteArray &data, int at, int countBytes, bool biff8, QString *text)
{
    if (at + countBytes > data.size())
        return false;
    // The callers pick the count width: one byte for FONT, BOUNDSHEET and BIFF5 FORMAT, two bytes
    // for cell text, STRING and BIFF8 FORMAT.
    const int chars = countBytes == 1 ? static_cast<unsigned char>(data[at]) : u16(data, at);
    at += countBytes;
    bool wide = false;
    if (biff8) {
        if (at + 1 > data.size())
            return false;
        const int flags = static_cast<unsigned char>(data[at++]);
        if (flags & 0x0C) // rich or extended: only shared strings carry these
            return false;
        wide = flags & 1;
    }
    // A 64-bit byte count. For example, 5 wide characters need 10 bytes after the flags byte.
    const qint64 bytes = qint64(chars) * (wide ? 2 : 1);
    if (at + bytes > data.size())
        return false;
    // With a null text, the call only checks that the string fits in the record.
    if (text) {
        if (wide) {
            text->resize(chars);
            for (int i = 0; i < chars; ++i)
                (*text)[i] = QChar(u16(data, at + 2 * i));
        } else {
            *text = QString::fromLatin1(data.constData() + at, chars);
        }
    }
    return true;
}

// The shared-string table as one byte run over the SST and its CONTINUE
// records: a string's characters may break at a record's end, where the next
// record begins with a new flags byte.
class SharedStrings {
public:
    // Segments are kept in record order: the SST's own payload first, then each CONTINUE payload
    // that follows it.
    void add(const QByteArray &data) { segments_.push_back(data); }

    // Checks `count` strings; false with *why when one runs past the records.
    bool check(quint32 count, QString *why)
    {
        // Each check restarts at the first segment, after the SST's 8-byte header of two 32-bit
        // counts.
        seg_ = 0;
        at_ = 8;
        for (quint32 i = 0; i < count; ++i) {
            quint32 chars = 0;
            quint32 flags = 0;
            // take() steps into the next segment without expecting a flags byte, so a count or
            // flags field may itself straddle two records.
            if (!take(2, &chars) || !take(1, &flags)) {
                *why = QStringLiteral("共享字符串 %1 (共 %2 个) 超出其记录").arg(i).arg(count);
                return false;
            }
            quint32 runs = 0;
            quint32 ext = 0;
            // Flag 8 announces a 2-byte rich-text run count and flag 4 a 4-byte extension length.
            // Both are skipped only after the characters.
            if (((flags & 8) && !take(2, &runs)) || ((flags & 4) && !take(4, &ext))) {
                *why = QStringLiteral("共享字符串 %1 超出其记录").arg(i);
                return false;
            }
            bool wide = flags & 1;
            for (quint32 left = chars; left > 0;) {
                // For example, with 5 compressed characters and 3 bytes left in the SST segment, 3
                // characters are consumed here. The next segment's first byte then sets the width,
                // and the last 2 characters take 2 bytes, or 4 if that byte says wide.
                if (at_ >= segments_[seg_].size()) {
                    // The characters go on in the next record, after a new flags byte.
                    if (++seg_ >= segments_.size() || segments_[seg_].isEmpty()) {
                        *why = QStringLiteral("共享字符串 %1: 有 %2 个字符超出其记录").arg(i).arg(left);
                        return false;
                    }
                    wide = segments_[seg_][0] & 1;
                    at_ = 1;
                }
                // room counts whole characters, so a wide run with one odd byte left gives 0.
                const qint64 room = (segments_[seg_].size() - at_) / (wide ? 2 : 1);
                if (room == 0) {
                    *why = QStringLiteral("共享字符串 %1: 一个字符被分在两个记录中").arg(i);
                    return false;
                }
                const quint32 n = static_cast<quint32>(std::min<qint64>(room, left));
                at_ += qint64(n) * (wide ? 2 : 1);
                left -= n;
            }
            // Each rich-text run takes 4 bytes, so 3 runs and a 6-byte extension skip 18 bytes,
            // across segments if needed.
            if (!skip(qint64(runs) * 4 + ext)) {
                *why = QStringLiteral("共享字符串 %1: 格式信息超出其记录").arg(i);
                return false;
            }
        }
        return true;
    }

private:
    // Builds a little-endian value byte by byte, stepping over segment ends; returns false when
    // the segments run out.
    bool take(int bytes, quint32 *value)
    {
        *value = 0;
        for (int b = 0; b < bytes; ++b) {
            while (seg_ < segments_.size() && at_ >= segments_[seg_].size()) {
                ++seg_;
                at_ = 0;
            }
            if (seg_ >= segments_.size())
                return false;
            *value |= quint32(static_cast<unsigned char>(segments_[seg_][int(at_++)])) << (8 * b);
        }
        return true;
    }
    // Advances over formatting bytes in the same way; returns false if they reach past the last
    // segment.
    bool skip(qint64 bytes)
    {
        while (bytes > 0) {
            while (seg_ < segments_.size() && at_ >= segments_[seg_].size()) {
                ++seg_;
                at_ = 0;
            }
            if (seg_ >= segments_.size())
                return false;
            const qint64 n = std::min<qint64>(bytes, segments_[seg_].size() - at_);
            at_ += n;
            bytes -= n;
        }
        return true;
    }

    // seg_ and at_ are the one read cursor shared by check(), take() and skip(); at_ is a byte
    // offset within segments_[seg_].
    std::vector<QByteArray> segments_;
    std::size_t seg_ = 0;
    qint64 at_ = 0;
};

// Maps a BIFF error code to its displayed text. Any other code gives an empty string.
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

// Whether a formula's parsed tokens (BIFF8, reverse Polish) end in a text:
// a string constant, the & operator or a function that gives text.
bool formulaGivesText(const QByteArray &rgce)
{
    // Built-in function numbers compared with the number in the formula's last function token.
    static const int textFunctions[] = {13, 14, 30, 31, 48, 111, 112, 113, 114, 115, 116, 118, 119, 120,
                                        130, 162, 207, 208, 209, 210, 214, 215, 336};
    int last = -1;
    int lastFunction = -1;
    for (int at = 0; at < rgce.size();) {
        const int ptg = static_cast<unsigned char>(rgce[at]);
        // Tokens from 0x20 up carry a class in bits 5 and 6. Folding them into the 0x20 class lets
        // one case cover all three forms; for example, 0x41 and 0x61 both become 0x21.
        const int base = ptg >= 0x20 ? (ptg & 0x1F) | 0x20 : ptg;
        int size = 1;
        switch (base) {
        // Each size includes the token byte itself.
        case 0x01: case 0x02: size = 5; break;
        case 0x17: {
            if (at + 2 >= rgce.size())
                return false;
            const int chars = static_cast<unsigned char>(rgce[at + 1]);
            // A string constant is a count byte, a flags byte, then the characters. For example, 4
            // compressed characters take 3 + 4 = 7 bytes, and 4 wide ones 3 + 8 = 11.
            size = 3 + chars * ((rgce[at + 2] & 1) ? 2 : 1);
            break;
        }
        case 0x19: { // control tokens (if, choose, goto, spaces): the result comes from others
            if (at + 3 >= rgce.size())
                return false;
            const int type = static_cast<unsigned char>(rgce[at + 1]);
            // With bit 0x04 set, a table of (count + 1) two-byte entries follows the 4-byte token,
            // so a count of 2 skips 4 + 6 = 10 bytes. `continue` leaves `last` as it was.
            at += 4 + (type & 0x04 ? 2 * (u16(rgce, at + 2) + 1) : 0);
            continue;
        }
        case 0x1C: case 0x1D: size = 2; break;
        case 0x1E: size = 3; break;
        case 0x1F: size = 9; break;
        case 0x20: size = 8; break;
        // Fixed-argument function: the 16-bit function number follows the token byte.
        case 0x21: size = 3; lastFunction = u16(rgce, at + 1); break;
        // Variable-argument function: one argument-count byte, then the function number with its
        // top bit masked off.
        case 0x22: size = 4; lastFunction = u16(rgce, at + 2) & 0x7FFF; break;
        case 0x23: case 0x24: case 0x2A: case 0x2C: size = 5; break;
        case 0x25: case 0x2B: case 0x2D: size = 9; break;
        case 0x26: case 0x27: case 0x28: size = 7; break;
        case 0x29: size = 3; break;
        case 0x39: case 0x3A: case 0x3C: size = 7; break;
        case 0x3B: case 0x3D: size = 11; break;
        default:
            // Any other token below 0x17 is read as a one-byte operator. Token 0, or any unknown
            // token, gives false, because the sizes after it cannot be known.
            if (base > 0x16 || base == 0)
                return false; // a token this reading does not know
            break;
        }
        if (base != 0x15) // parentheses leave the result as it is
            last = base;
        at += size;
    }
    // Only the final token decides. For example, "A1&B1" ends in the concatenation token 0x08 and
    // gives true; a formula ending in a reference or a number gives false.
    if (last == 0x17 || last == 0x08)
        return true;
    if (last == 0x21 || last == 0x22)
        for (int f : textFunctions)
            if (f == lastFunction)
                return true;
    return false;
}

} // namespace

// Walks the stream's records once from the start. Every record gets a bounds check, and some get
// structure checks. Along the way it gathers the first sheet's number and formula cells and each
// XF's format code. It returns at the first damage or at encryption, so `out` then holds only what
// was gathered up to that record.
XlsRecords readXlsRecords(const QByteArray &book)
{
    XlsRecords out;
    // Each failure sets the error and detail on `out` and returns a copy of it, so every check can
    // end with one `return damaged(...)`.
    const auto damaged = [&out](qint64 at, const QString &why) {
        out.error = WorkbookError::Damaged;
        out.detail = QStringLiteral("工作簿数据流第 %1 字节处的记录: %2").arg(at).arg(why);
        return out;
    };
    // The stream must open with a BOF. Its version word at offset 4, BIFF8 (0x0600) or BIFF5
    // (0x0500), decides the string layout for the whole walk.
    if (book.size() < 8 || u16(book, 0) != kBof)
        return damaged(0, QStringLiteral("没有开始记录 (BOF)"));
    const int version = u16(book, 4);
    if (version != 0x0600 && version != 0x0500)
        return damaged(0, QStringLiteral("不能读取的 BIFF 版本 %1").arg(version, 0, 16));
    const bool biff8 = version == 0x0600;

    SharedStrings sst;
    bool inSst = false;
    quint32 sstCount = 0;
    bool sstSeen = false;
    // sheetStarts holds the BOUNDSHEET offsets and bofs the places where a BOF really stands; the
    // two are compared after the loop.
    std::vector<qint64> sheetStarts;
    std::vector<qint64> bofs;
    QHash<int, QString> formats;
    // One entry per XF record, in order, so an XF's index is its position here and in
    // out.xfFormats.
    std::vector<int> xfFormatIds;
    bool inSubstream = false;
    bool dimensionsSeen = false;
    // Set from the first BOUNDSHEET. A BOF later found at this offset marks the substream whose
    // cells are collected.
    qint64 firstSheet = -1;
    bool inFirstSheet = false;
    for (qint64 at = 0; at + 4 <= book.size();) {
        const quint16 id = u16(book, at);
        const int len = u16(book, at + 2);
        // Lengths are checked before any payload is taken, so each later read of `data` stays
        // inside its record.
        if (len > kMaxRecordBytes || at + 4 + len > book.size())
            return damaged(at, QStringLiteral("记录 %1 长 %2 字节, 超出数据流末尾").arg(id, 0, 16).arg(len));
        const QByteArray data = book.mid(at + 4, len);
        const qint64 here = at;
        at += 4 + len;
        // A zero id with zero length outside a substream is taken as trailing padding and ends the
        // walk without error.
        if (id == 0 && len == 0 && !inSubstream)
            break; // padding after the last substream
        // The SST is checked only when a record other than CONTINUE ends it, because its strings
        // may spread over any number of CONTINUE records.
        if (inSst && id != kContinue) {
            inSst = false;
            QString why;
            if (!sst.check(sstCount, &why))
                return damaged(here, why);
        }
        switch (id) {
        case kBof:
            if (len < 4)
                return damaged(here, QStringLiteral("开始记录 (BOF) 过短"));
            inSubstream = true;
            dimensionsSeen = false;
            bofs.push_back(here);
            // Each BOF resets these flags, so only the substream that starts at the first
            // BOUNDSHEET offset adds values.
            inFirstSheet = here == firstSheet;
            break;
        case kEof:
            inSubstream = false;
            inFirstSheet = false;
            break;
        case kFilePass:
            out.encrypted = true; // what follows is enciphered
            return out;
        case kDimensions:
            // FreeXL allocates a sheet's cells by it: one, whole, per sheet.
            if (dimensionsSeen || len < (biff8 ? 14 : 10))
                return damaged(here, QStringLiteral("尺寸记录 (DIMENSIONS) 重复或过短"));
            dimensionsSeen = true;
            break;
        case kDateMode:
            // A value of 1 selects the 1904 date system.
            out.date1904 = u16(data, 0) == 1;
            break;
        case kFont:
            // The font name stands at offset 14 with a one-byte count; it is only checked for
            // bounds.
            if (!recordString(data, 14, 1, biff8, nullptr))
                return damaged(here, QStringLiteral("字体名称超出其记录"));
            break;
        case kFormat: {
            QString code;
            if (!recordString(data, 2, biff8 ? 2 : 1, biff8, &code))
                return damaged(here, QStringLiteral("数字格式超出其记录"));
            // A later FORMAT with the same index replaces the earlier code.
            formats.insert(u16(data, 0), code);
            break;
        }
        case kXf:
            if (len < 4)
                return damaged(here, QStringLiteral("单元格样式记录过短"));
            xfFormatIds.push_back(u16(data, 2));
            break;
        case kBoundSheet:
            if (!recordString(data, 6, 1, biff8, nullptr))
                return damaged(here, QStringLiteral("工作表名称超出其记录"));
            // The first 4 bytes give the stream offset of the sheet's BOF.
            sheetStarts.push_back(u32(data, 0));
            if (firstSheet < 0)
                firstSheet = u32(data, 0);
            break;
        case kSst:
            // Only BIFF8 has an SST, and only one is accepted.
            if (!biff8 || len < 8 || sstSeen)
                return damaged(here, QStringLiteral("共享字符串表的位置不对"));
            sstSeen = true;
            // The second count, of unique strings, bounds LABELSST indices and is what check()
            // walks. For example, a count of 3 accepts indices 0 to 2.
            sstCount = u32(data, 4);
            sst.add(data);
            inSst = true;
            break;
        case kContinue:
            // A CONTINUE anywhere else is ignored.
            if (inSst)
                sst.add(data);
            break;
        case kLabelSst:
            if (len < 10 || u32(data, 6) >= sstCount)
                return damaged(here, QStringLiteral("单元格引用共享字符串 %1, 而表中只有 %2 个").arg(u32(data, 6)).arg(sstCount));
            break;
        case kLabel:
        case kRString:
            if (!recordString(data, 6, 2, biff8, nullptr))
                return damaged(here, QStringLiteral("单元格文本超出其记录"));
            break;
        case kString:
            if (!recordString(data, 0, 2, biff8, nullptr))
                return damaged(here, QStringLiteral("公式的文本结果超出其记录"));
            break;
        case kNumber:
            if (len < 14)
                return damaged(here, QStringLiteral("数字单元格记录过短"));
            if (inFirstSheet)
                out.values.push_back({u16(data, 0), u16(data, 2), u16(data, 4), f64(data, 6), {}, true, false});
            break;
        case kRk:
            if (len < 10)
                return damaged(here, QStringLiteral("数字单元格记录过短"));
            if (inFirstSheet)
                out.values.push_back({u16(data, 0), u16(data, 2), u16(data, 4), rkValue(u32(data, 6)), {}, true, false});
            break;
        case kMulRk: {
            const int first = u16(data, 2);
            // MULRK holds a row and a first column, then 6-byte (XF, RK) pairs, then the last
            // column. For example, columns 2 to 4 need 6 + 18 = 24 bytes.
            const int last = u16(data, len - 2);
            if (len < 12 || last < first || len != 6 + 6 * (last - first + 1))
                return damaged(here, QStringLiteral("数字单元格超出其记录"));
            if (inFirstSheet)
                for (int c = first; c <= last; ++c) {
                    // The pair for column c starts 6 bytes per column after offset 4.
                    const int k = 4 + 6 * (c - first);
                    out.values.push_back({u16(data, 0), c, u16(data, k), rkValue(u32(data, k + 2)), {}, true, false});
                }
            break;
        }
        case kBoolErr:
            if (len < 8)
                return damaged(here, QStringLiteral("单元格记录过短"));
            break;
        case kFormula: {
            // A FORMULA has a 22-byte fixed part; the token length at offset 20 must fit after it.
            if (len < 22 || 22 + u16(data, 20) > len)
                return damaged(here, QStringLiteral("公式超出其记录"));
            if (!inFirstSheet)
                break;
            XlsValue v{u16(data, 0), u16(data, 2), u16(data, 4), 0, {}, false, false};
            // A text result stands in the STRING record after the formula,
            // past the shared-formula, array or table record of a group.
            qint64 next = at;
            // `at` already points past this FORMULA. Any group records after it are stepped over
            // to reach a STRING.
            while (next + 4 <= book.size()
                   && (u16(book, next) == kSharedFormula || u16(book, next) == kArray || u16(book, next) == kTable))
                next += 4 + u16(book, next + 2);
            // A following STRING record takes precedence over the cached result bytes.
            if (next + 4 <= book.size() && u16(book, next) == kString) {
                if (!recordString(book.mid(next + 4, u16(book, next + 2)), 0, 2, biff8, &v.text))
                    return damaged(next, QStringLiteral("公式的文本结果超出其记录"));
            } else if (u16(data, 12) != 0xFFFF) {
                v.number = f64(data, 6);
                v.isNumber = true;
                // A text formula saved with a number for its result and no
                // text after it: the text is not in the file.
                v.formulaTextLost = biff8 && formulaGivesText(data.mid(22, u16(data, 20)));
            } else {
                switch (static_cast<unsigned char>(data[6])) {
                case 1:
                    v.text = data[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    break;
                case 2:
                    v.text = errorText(static_cast<unsigned char>(data[8]));
                    break;
                default: // an empty text, or a text whose STRING record is missing
                    break;
                }
            }
            // The cell is added even with no number and no text.
            out.values.push_back(v);
            break;
        }
        default:
            break;
        }
    }
    // An SST that runs to the end of the stream is checked here.
    if (inSst) {
        QString why;
        if (!sst.check(sstCount, &why))
            return damaged(book.size(), why);
    }
    // Every BOUNDSHEET offset must be a place where a BOF record was actually found.
    for (const qint64 start : sheetStarts)
        if (std::find(bofs.begin(), bofs.end(), start) == bofs.end())
            return damaged(start, QStringLiteral("工作表的起点没有开始记录 (BOF)"));
    for (const int id : xfFormatIds)
        out.xfFormats.push_back(formats.contains(id) ? formats.value(id) : builtInFormatCode(id));
    return out;
}

} // namespace tovix::workbook::detail
