/*
 * Turns a bill into receipt text by filling the bracketed slots of the head, line and foot
 * templates. Bill rows come from a client data set or a result set through one shared field
 * reader, which turns them into TicketLine values. fillLine then copies the line template once per
 * row: each slot's first matching keyword is replaced and the result is fitted to the slot's width
 * in GBK bytes. The head and foot are filled by plain text replacement. The foot is filled only
 * after every amount text has been parsed, so a bad amount throws ReceiptError with nothing
 * filled. textLines and linesText are the line splitter and joiner that the template files and
 * edit boxes also use.
 */
#include "cashier/receipts/receipt_text.h"

#include "platform/data/client_dataset.h"
#include "platform/text/delphi_format.h"
#include "platform/text/gbk.h"
#include "platform/text/stored_length.h"

namespace tovix::cashier {

namespace {

using text::floatToStr;
using text::formatPercentF;

// Null or invalid values read as an empty text. Floating values go through floatToStr, so a price
// prints in the same number style as the quantities.
QString valueText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(v.toDouble());
    default:
        return v.toString();
    }
}

// Null, invalid or unconvertible values read as 0, so a bad field cannot stop a receipt.
double valueNumber(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// value maps a field name to its QVariant. Both ticketLinesOf overloads pass their own reader, so
// the field list lives only here.
template<typename ValueAt>
TicketLine lineFrom(ValueAt value)
{
    TicketLine l;
    l.TM = valueText(value("TM"));
    l.WL_ID = valueText(value("WL_ID"));
    l.WL_NAME = valueText(value("WL_NAME"));
    l.DW_NAME = valueText(value("DW_NAME"));
    l.WL_GG = valueText(value("WL_GG"));
    l.SL = valueNumber(value("SL"));
    l.ODJ = valueNumber(value("ODJ"));
    l.DJ = valueNumber(value("DJ"));
    l.MONEY = valueNumber(value("MONEY"));
    l.ZK = valueText(value("ZK"));
    return l;
}

// Pads to width GBK bytes. left=true keeps the text left and pads after it. For example, "ab" at
// width 5 gives "ab   ". A text already as wide or wider is returned as it is.
QString padBytes(const QString &s, int width, bool left)
{
    const int fill = width - text::storedLength(s);
    if (fill <= 0)
        return s;
    return left ? s + QString(fill, QLatin1Char(' ')) : QString(fill, QLatin1Char(' ')) + s;
}

QString withoutLeadingBlanks(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) <= QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString withoutTrailingBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) <= QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Uses parseFloatText. Any text it rejects, an empty one included, throws with the offending text
// in the message.
double amountOf(const QString &textValue)
{
    bool ok = false;
    const double v = text::parseFloatText(textValue, &ok);
    if (!ok)
        throw ReceiptError(QStringLiteral("'%1'不是有效的数字").arg(textValue));
    return v;
}

// The %8.2F layout gives two decimals in a field of eight characters. For example, 12.5 gives the
// label followed by "   12.50".
QString amountText(const QString &label, double v)
{
    return label + formatPercentF(QStringLiteral("%8.2F"), v);
}

} // namespace

// An inactive data set gives no rows. Rows are read by index through valueAt, not by moving the
// cursor. A missing field gives an invalid QVariant, which reads as empty or 0.
std::vector<TicketLine> ticketLinesOf(data::ClientDataSet &lines)
{
    std::vector<TicketLine> out;
    if (!lines.active())
        return out;
    // Controls are disabled for the loop and enabled again after it, in matching pairs.
    lines.disableControls();
    for (int row = 0; row < lines.recordCount(); ++row) {
        out.push_back(lineFrom([&](const char *name) {
            const data::Field *f = lines.findField(QLatin1String(name));
            return f ? lines.valueAt(row, f->index()) : QVariant();
        }));
    }
    lines.enableControls();
    return out;
}

std::vector<TicketLine> ticketLinesOf(const tovix::ResultSet &lines)
{
    std::vector<TicketLine> out;
    for (size_t row = 0; row < lines.rows.size(); ++row)
        out.push_back(lineFrom([&](const char *name) { return lines.value(row, QLatin1String(name)); }));
    return out;
}

// For example, "a\r\nb\rc\n" gives ["a","b","c"], and "a\n\nb" gives ["a","","b"]. An empty text
// gives no lines at all.
QStringList textLines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out << text.mid(start, i - start);
        // CR LF is one break. Stepping over the LF keeps it from closing an extra empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break, if any, is the final line.
    if (start < text.size())
        out << text.mid(start);
    return out;
}

QString linesText(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

// A slot with more trailing than leading blanks is written left-aligned, and all others
// right-aligned. For example, "品名    " is left-aligned and "   单价" or "12" is right-aligned. A
// text that fits keeps its own blanks. A wider text is trimmed first, and cut only when it is
// still too wide.
QString fitSlot(const QString &slotText, int width)
{
    // The lengths compared are without leading blanks and without trailing blanks. More trailing
    // blanks make the first length the larger.
    const bool left = text::storedLength(withoutLeadingBlanks(slotText)) > text::storedLength(withoutTrailingBlanks(slotText));
    if (text::storedLength(slotText) <= width)
        return padBytes(slotText, width, left);
    // Trimming removes the template's own spacing, which may be what pushed the text past the
    // width.
    const QByteArray bytes = text::toGbk(slotText.trimmed());
    if (bytes.size() <= width)
        return padBytes(text::fromGbk(bytes), width, left);
    // For example, width 5 with "矿泉水饮料" (10 bytes) cuts to "矿泉" (4 bytes), and the dot then makes
    // 5.
    QByteArray cut = text::cutGbkBytes(bytes, width);
    if (cut.size() < width)
        cut += '.'; // the cut fell inside a double-byte character
    return padBytes(text::fromGbk(cut), width, left);
}

QString fillHead(const QString &head, const QString &billNumber, const QString &terminal, const QString &cashier)
{
    QString s = head;
    s.replace(QStringLiteral("[单号]"), QStringLiteral("单号:") + billNumber);
    s.replace(QStringLiteral("[机号]"), QStringLiteral("机号:") + terminal);
    s.replace(QStringLiteral("[收银]"), QStringLiteral("收银:") + cashier);
    return s;
}

// Only text between a '[' and the next ']' is a slot. Text outside slots, and a '[' with no ']'
// after it, are copied unchanged. The brackets themselves are not copied.
QString fillLine(const QString &lineTemplate, const TicketLine &line, int lineNumber)
{
    const QString money = QStringLiteral("%8.2F");
    // Keywords are tried in this order and the first one contained in the slot wins; only that
    // occurrence is replaced. A slot with no keyword keeps its own text.
    const std::pair<QString, QString> keywords[] = {
        {QStringLiteral("序"), QString::number(lineNumber)},
        {QStringLiteral("条码"), line.TM},
        {QStringLiteral("商品编码"), line.WL_ID},
        {QStringLiteral("品名"), line.WL_NAME},
        {QStringLiteral("单位"), line.DW_NAME},
        {QStringLiteral("规格"), line.WL_GG},
        {QStringLiteral("数量"), floatToStr(line.SL)},
        {QStringLiteral("原价"), formatPercentF(money, line.ODJ)},
        {QStringLiteral("单价"), formatPercentF(money, line.DJ)},
        {QStringLiteral("售价"), formatPercentF(money, line.DJ)},
        {QStringLiteral("金额"), formatPercentF(money, line.MONEY)},
        {QStringLiteral("折扣"), line.ZK},
    };
    // The template's last character is dropped before parsing. For a template from templateText
    // that is the final LF.
    const QString t = lineTemplate.left(lineTemplate.size() - 1);
    QString out;
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype open = t.indexOf(QLatin1Char('['), i);
        const qsizetype close = open < 0 ? -1 : t.indexOf(QLatin1Char(']'), open + 1);
        if (open < 0 || close < 0) {
            out += t.mid(i);
            break;
        }
        out += t.mid(i, open - i);
        const QString slot = t.mid(open + 1, close - open - 1);
        QString filled = slot;
        for (const auto &[keyword, value] : keywords) {
            const qsizetype at = slot.indexOf(keyword);
            if (at >= 0) {
                filled = slot.left(at) + value + slot.mid(at + keyword.size());
                break;
            }
        }
        // The width is the slot as written, keyword included. For example, "[数量]" is 4 bytes, so a
        // quantity of 12 gives "  12". A slot "品名" followed by six blanks is 10 bytes, so "可乐"
        // comes back left-aligned in 10 bytes.
        out += fitSlot(filled, text::storedLength(slot));
        i = close + 1;
    }
    return out;
}

// Each slot is replaced wherever it occurs. Slots the foot does not contain are simply skipped.
QString fillFoot(const QString &foot, const TicketFoot &v, const QDateTime &now)
{
    // Every amount is read before anything is replaced.
    const double due = amountOf(v.due);
    const double writeOff = amountOf(v.writeOff);
    const double coupon = amountOf(v.coupon);
    const double storedValue = amountOf(v.storedValue);
    const double bankCard = amountOf(v.bankCard);
    const double cash = amountOf(v.cash);
    const double change = amountOf(v.change);
    // Empty points print as stars; otherwise they print as whole numbers in five places. A points
    // text that is not a number throws like the amounts.
    const QString memberPoints = v.memberPoints.isEmpty()
        ? QStringLiteral("累计积分:*****")
        : formatPercentF(QStringLiteral("累计积分:%5.0F"), amountOf(v.memberPoints));
    const QString billPoints = v.billPoints.isEmpty()
        ? QStringLiteral("本单积分:*")
        : formatPercentF(QStringLiteral("本单积分:%5.0F"), amountOf(v.billPoints));
    // Any non-empty timeText is printed as given. Only an empty one takes now, where nn is the
    // minutes.
    const QString time = v.timeText.isEmpty() ? text::formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), now)
                                              : v.timeText;

    QString s = foot;
    s.replace(QStringLiteral("[件数]"), QStringLiteral("件数:") + floatToStr(v.quantity));
    s.replace(QStringLiteral("[合计]"), amountText(QStringLiteral("总额:"), due));
    s.replace(QStringLiteral("[抹  零]"), amountText(QStringLiteral("抹  零:"), writeOff));
    s.replace(QStringLiteral("[现金券]"), amountText(QStringLiteral("现金券:"), coupon));
    s.replace(QStringLiteral("[储值卡]"), amountText(QStringLiteral("储值卡:"), storedValue));
    s.replace(QStringLiteral("[银联]"), amountText(QStringLiteral("银联:"), bankCard));
    s.replace(QStringLiteral("[现金]"), amountText(QStringLiteral("现金:"), cash));
    s.replace(QStringLiteral("[找零]"), amountText(QStringLiteral("找零:"), change));
    s.replace(QStringLiteral("[会员卡]"), QStringLiteral("会员卡:") + v.memberCard);
    s.replace(QStringLiteral("[累计积分]"), memberPoints);
    s.replace(QStringLiteral("[本单积分]"), billPoints);
    s.replace(QStringLiteral("[日期]"), QStringLiteral("时间:") + time);
    return s;
}

// Two empty lines, a caption and a 50-column ruler: the tens row over the units row, so the
// cashier can count the printable columns.
QStringList previewRuler()
{
    return {QString(), QString(), QStringLiteral("以下为标识小票宽度可打印字符数,【无驱】预览时会出现!"),
            QStringLiteral("---------1---------2---------3---------4---------5"),
            QStringLiteral("12345678901234567890123456789012345678901234567890")};
}

} // namespace tovix::cashier
