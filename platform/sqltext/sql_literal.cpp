/*
 * Builds SQL literal text for texts, LIKE patterns, numbers, dates and variant values, and checks
 * bare names. Each helper returns text that can stand in a statement as it is. Numbers and dates
 * are formatted by the tovix::text formatters, and every quoted result comes from QuotedStr.
 */
#include "platform/sqltext/sql_literal.h"

#include "platform/core/variant_types.h"
#include "platform/text/delphi_format.h"

#include <cmath>

namespace tovix::sqltext {

QString QuotedStr(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'\'';
    for (QChar c : s) {
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    out += u'\'';
    return out;
}

// Works byte by byte: only the ' byte is doubled, so UTF-8 sequences pass through unchanged.
std::string QuotedStr(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '\'';
    for (char c : utf8) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

QString QuotedOrNull(const QString &s)
{
    return s.isEmpty() ? QStringLiteral("NULL") : QuotedStr(s);
}

namespace {

// Typed text is escaped before the wildcard prefix and suffix are added, so those wildcards stay
// live while typed ones match literally. The ESCAPE clause is added only when something was
// escaped, so abc gives just '%abc%'.
QString likePattern(const QString &prefix, const QString &text, const QString &suffix)
{
    QString body;
    body.reserve(text.size());
    bool escaped = false;
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'[' || c == u'\\') {
            body += u'\\';
            escaped = true;
        }
        body += c;
    }
    QString out = QuotedStr(prefix + body + suffix);
    if (escaped)
        out += QStringLiteral(" ESCAPE '\\'");
    return out;
}

} // namespace

QString likeContains(const QString &s)
{
    return likePattern(QStringLiteral("%"), s, QStringLiteral("%"));
}

QString likeStartsWith(const QString &s)
{
    return likePattern(QString(), s, QStringLiteral("%"));
}

QString sqlFixed(double v, int decimals)
{
    // NaN and infinities become 0, so the statement still holds a number.
    if (!std::isfinite(v))
        v = 0;
    return tovix::text::formatFixed(v, 18, decimals < 0 ? 0 : decimals);
}

QString sqlInt(qint64 v)
{
    return QString::number(v);
}

QString dateText(const QDate &d)
{
    return tovix::text::formatDateTime(QStringLiteral("yyyy-mm-dd"), d);
}

QString dateTimeText(const QDateTime &dt)
{
    return tovix::text::formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), dt);
}

QString sqlDate(const QDate &d)
{
    return d.isValid() ? QuotedStr(dateText(d)) : QStringLiteral("NULL");
}

QString sqlDateTime(const QDateTime &dt)
{
    return dt.isValid() ? QuotedStr(dateTimeText(dt)) : QStringLiteral("NULL");
}

QString sqlValue(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    // Unsigned 64-bit types are read unsigned, so 18446744073709551615 is not written as -1; every
    // other integer type fits in toLongLong.
    if (isIntegerType(v.typeId())) {
        const bool wide = v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong;
        return wide ? QString::number(v.toULongLong()) : QString::number(v.toLongLong());
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // floatToStr keeps 15 significant digits, so 0.1+0.2 is written as 0.3.
        return std::isfinite(d) ? tovix::text::floatToStr(d) : QStringLiteral("0");
    }
    case QMetaType::QDate:
        return sqlDate(v.toDate());
    case QMetaType::QDateTime:
        return sqlDateTime(v.toDateTime());
    case QMetaType::QByteArray:
        // Bytes become an upper-case hex literal: the bytes 01 and AB give 0x01AB.
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return QuotedStr(v.toString());
    }
}

bool isSqlIdentifier(const QString &s)
{
    if (s.isEmpty() || s.size() > 128)
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // At i == 0 a letter, _ or # is allowed; later places allow a letter, _ or an ASCII digit.
        // So # can only lead, a digit never can, and non-ASCII letters are refused.
        if (!(letter || (i == 0 ? c == u'#' : digit)))
            return false;
    }
    return true;
}

} // namespace tovix::sqltext
