#include "platform/basekit/utils.h"

#include "platform/basekit/sql_literal.h"
#include "platform/text/gbk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QUuid>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace tovix::basekit {

namespace {

bool isAsciiAlnum(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// First letter (upper case) or digit of the Latin reading of one code point;
// 0 when there is none. Each thread keeps its own transliterator and cache.
char16_t pinyinInitial(char32_t cp)
{
    thread_local std::unique_ptr<icu::Transliterator> translit;
    thread_local bool failed = false;
    thread_local QHash<char32_t, char16_t> cache;

    const auto hit = cache.constFind(cp);
    if (hit != cache.constEnd())
        return *hit;
    if (!translit && !failed) {
        UErrorCode status = U_ZERO_ERROR;
        translit.reset(icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            translit.reset();
            failed = true;
        }
    }
    char16_t out = 0;
    if (translit) {
        icu::UnicodeString s{UChar32(cp)};
        translit->transliterate(s);
        if (s.length() > 0) {
            const UChar32 first = s.char32At(0);
            if (first >= 'a' && first <= 'z')
                out = char16_t(first - 'a' + 'A');
            else if (isAsciiAlnum(char32_t(first)))
                out = char16_t(first);
        }
    }
    cache.insert(cp, out);
    return out;
}

// A decimal number as sign, digits and a power of ten: value = digits × 10^exp.
struct Decimal {
    bool negative = false;
    QString digits;
    int exp = 0;
};

bool parseDecimal(const QString &text, Decimal *d)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        d->negative = t[i++] == u'-';
    bool any = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            d->digits += c;
            if (point)
                --d->exp;
            any = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (i < t.size()) {
        if (t[i] != u'e' && t[i] != u'E')
            return false;
        bool ok = false;
        const int e = t.mid(i + 1).toInt(&ok);
        if (!ok || e > 4000 || e < -4000)
            return false;
        d->exp += e;
    }
    return true;
}

// Adds one to a string of decimal digits.
void increment(QString &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

} // namespace

QString GetPY(const QString &text)
{
    QString out;
    for (char32_t cp : text.toUcs4()) {
        if (cp < 128) {
            if (isAsciiAlnum(cp))
                out += QChar(char16_t(cp));
            continue;
        }
        if (const char16_t c = pinyinInitial(cp))
            out += QChar(c);
    }
    return out;
}

QString GetMD5(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(tovix::text::toGbk(text), QCryptographicHash::Md5).toHex().toUpper());
}

QString convertmonText(int method, int decimals, const QString &amount)
{
    if (decimals < 0)
        decimals = 0;
    Decimal d;
    if (!parseDecimal(amount, &d))
        return QString();

    // Whole units of 10^-decimals, before rounding.
    const int shift = d.exp + decimals;
    QString kept;
    QString dropped;
    if (shift >= 0) {
        kept = d.digits + QString(shift, u'0');
    } else {
        const qsizetype cut = d.digits.size() + shift;
        if (cut > 0) {
            kept = d.digits.left(cut);
            dropped = d.digits.mid(cut);
        } else {
            kept = QStringLiteral("0");
            dropped = QString(-cut, u'0') + d.digits;
        }
    }
    bool up = false;
    switch (method) {
    case 2:
        for (QChar c : dropped)
            up = up || c != u'0';
        break;
    case 3:
        break;
    default:
        up = !dropped.isEmpty() && dropped[0] >= u'5';
        break;
    }
    if (up)
        increment(kept);

    while (kept.size() > 1 && kept[0] == u'0')
        kept.remove(0, 1);
    if (kept.size() <= decimals)
        kept.prepend(QString(decimals - kept.size() + 1, u'0'));
    QString out = decimals > 0 ? kept.left(kept.size() - decimals) + u'.' + kept.right(decimals) : kept;
    bool zero = true;
    for (QChar c : kept)
        zero = zero && c == u'0';
    if (d.negative && !zero)
        out.prepend(u'-');
    return out;
}

double convertmon(int method, int decimals, double amount)
{
    if (!std::isfinite(amount))
        return amount;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", amount);
    return convertmonText(method, decimals, QString::fromLatin1(buf)).toDouble();
}

QString getno(const QString &text, const QString &delimiter, int n)
{
    if (n < 1 || delimiter.isEmpty())
        return n == 1 ? text : QString();
    const QStringList pieces = text.split(delimiter);
    return n <= pieces.size() ? pieces[n - 1] : QString();
}

QString getcode(const QString &caption)
{
    const QString t = caption.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    return blank < 0 ? t : t.left(blank);
}

QString boltos(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString GetGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString GetnewCName()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString GetLocalName()
{
    return QSysInfo::machineHostName();
}

int getfilever(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    return TOVIX_VERSION_MAJOR * 100 + TOVIX_VERSION_MINOR;
}

bool NewTxt(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists())
        return info.isFile();
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.exists();
}

bool AppendTxt(const QString &line, const QString &file)
{
    if (!NewTxt(file))
        return false;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = tovix::text::toGbk(line) + "\r\n";
    return f.write(bytes) == bytes.size();
}

QString conditionTerm(const QString &op, const QString &field, const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return QString();
    const QString o = op.trimmed();
    if (o.compare(u"like", Qt::CaseInsensitive) == 0)
        return u'(' + field + QStringLiteral(" like ") + likeContains(v) + u')';
    return u'(' + field + o + QuotedStr(v) + u')';
}

void Condition_t(QString &condition, const QString &op, const QString &field, const QString &value)
{
    const QString term = conditionTerm(op, field, value);
    if (term.isEmpty())
        return;
    if (!condition.trimmed().isEmpty())
        condition += QStringLiteral(" and ");
    condition += term;
}

} // namespace tovix::basekit
