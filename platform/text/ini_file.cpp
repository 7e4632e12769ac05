/*
 * Reads and writes INI settings by loading the whole file into raw byte lines on every call and
 * scanning them for section headers and key lines, decoding from GBK only to compare names and
 * return values. Reads go through lookup, which finds the first matching section, then the first
 * matching key before the next header. Numeric reads fall back to the default on any parse or
 * range failure. Writes edit the loaded line list by replacing, inserting or removing lines, then
 * save the whole list. Only the path is kept between calls.
 */
#include "platform/text/ini_file.h"

#include "platform/text/delphi_format.h"
#include "platform/text/gbk.h"

#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace tovix::text {

namespace {

// The file as raw lines: untouched lines are written back byte for byte.
struct Lines {
    // Lines without their terminators; load strips them and save adds CR LF to each, so an LF-only
    // file comes back as CR LF.
    QList<QByteArray> raw;

    static Lines load(const QString &path)
    {
        Lines l;
        QFile f(path);
        // A missing, unreadable or empty file gives no lines, so reads find nothing and a write
        // builds the file from scratch.
        if (!f.open(QIODevice::ReadOnly))
            return l;
        const QByteArray all = f.readAll();
        if (all.isEmpty())
            return l;
        // "a\nb\n" splits into "a", "b", ""; the trailing empty piece is dropped so saving does
        // not add a blank line.
        l.raw = all.split('\n');
        if (l.raw.last().isEmpty())
            l.raw.removeLast();
        for (QByteArray &line : l.raw)
            if (line.endsWith('\r'))
                line.chop(1);
        return l;
    }

    bool save(const QString &path) const
    {
        QByteArray out;
        for (const QByteArray &line : raw) {
            out += line;
            out += "\r\n";
        }
        QSaveFile f(path);
        // Lets QSaveFile write the target directly when it cannot create a temporary file beside
        // it.
        f.setDirectWriteFallback(true);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // A short write discards the pending output instead of committing it.
        if (f.write(out) != out.size()) {
            f.cancelWriting();
            return false;
        }
        return f.commit();
    }

    // Section name when the line is a "[name]" header.
    static std::optional<QString> sectionName(const QByteArray &line)
    {
        const QByteArray t = line.trimmed();
        if (!t.startsWith('['))
            return std::nullopt;
        // Text after ']' is ignored, so "[Main] ; note" names "Main".
        const qsizetype close = t.indexOf(']');
        if (close < 0)
            return std::nullopt;
        return fromGbk(t.mid(1, close - 1)).trimmed();
    }

    // Key and value when the line is "key=value" (comments are not).
    static bool keyValue(const QByteArray &line, QString *key, QString *value)
    {
        const QByteArray t = line.trimmed();
        // Lines starting with ';' are comments; eq <= 0 rejects lines with no '=' and lines
        // beginning with '='.
        if (t.isEmpty() || t.startsWith(';'))
            return false;
        const qsizetype eq = t.indexOf('=');
        if (eq <= 0)
            return false;
        *key = fromGbk(t.left(eq)).trimmed();
        if (key->isEmpty())
            return false;
        if (value) {
            QString v = fromGbk(t.mid(eq + 1)).trimmed();
            // Quotes go only when both ends hold the same quote character: 'abc' gives abc, while
            // 'abc" is kept whole.
            if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            *value = v;
        }
        return true;
    }

    // Index of the first header of the section, or -1.
    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const auto name = sectionName(raw[i]);
            // The first match wins, so a later section with the same name is never read or
            // written.
            if (name && name->compare(section.trimmed(), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // One past the section's last line (the next header or the end).
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        // For the last section this runs to raw.size().
        while (i < raw.size() && !sectionName(raw[i]))
            ++i;
        return i;
    }

    qsizetype findKey(qsizetype header, const QString &key) const
    {
        const qsizetype end = sectionEnd(header);
        QString k;
        for (qsizetype i = header + 1; i < end; ++i)
            if (keyValue(raw[i], &k, nullptr) && k.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

std::optional<QString> lookup(const QString &path, const QString &section, const QString &key)
{
    const Lines l = Lines::load(path);
    const qsizetype h = l.findSection(section);
    if (h < 0)
        return std::nullopt;
    const qsizetype k = l.findKey(h, key);
    if (k < 0)
        return std::nullopt;
    QString name, value;
    Lines::keyValue(l.raw[k], &name, &value);
    return value;
}

std::optional<long long> parseInteger(const QString &text)
{
    // toLatin1 turns characters outside Latin-1 into '?', which from_chars then rejects.
    QByteArray s = text.trimmed().toLatin1();
    bool negative = false;
    if (s.startsWith('+') || s.startsWith('-')) {
        negative = s.startsWith('-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith('$')) {
        base = 16;
        s.remove(0, 1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove(0, 2);
    }
    if (s.isEmpty())
        return std::nullopt;
    long long v = 0;
    // Every byte must be consumed, so "12abc", "1 2" and "--5" fail; a magnitude beyond long long
    // gives result_out_of_range and also fails.
    const auto [ptr, ec] = std::from_chars(s.constData(), s.constData() + s.size(), v, base);
    if (ec != std::errc() || ptr != s.constData() + s.size())
        return std::nullopt;
    // "-$FF" reads as -255.
    return negative ? -v : v;
}

} // namespace

IniFile::IniFile(const QString &path) : path_(path) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    return lookup(path_, section, key).value_or(def);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const auto text = lookup(path_, section, key);
    if (!text)
        return def;
    const auto v = parseInteger(*text);
    // A value outside int, such as 3000000000, gives def instead of wrapping.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(*v);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // The default passes through as 1 or 0, so "abc" yields def, while "2" reads true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    const auto text = lookup(path_, section, key);
    if (!text)
        return def;
    bool ok = false;
    const double v = parseFloatText(*text, &ok);
    return ok ? v : def;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &text)
{
    // A line break would split the entry.
    QString value = text;
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    Lines l = Lines::load(path_);
    // New lines are written without spaces around '='.
    const QByteArray line = toGbk(key.trimmed()) + '=' + toGbk(value);
    const qsizetype h = l.findSection(section);
    if (h < 0) {
        // An absent section is appended at the end of the file, followed by the key.
        l.raw.append('[' + toGbk(section.trimmed()) + ']');
        l.raw.append(line);
        return l.save(path_);
    }
    const qsizetype k = l.findKey(h, key);
    if (k >= 0) {
        // Keep the key as the file spells it.
        const QByteArray old = l.raw[k];
        // The trimmed key bytes keep the file's spelling; the old value, quotes included, is
        // replaced, so "Name = 'x'" becomes "Name=y".
        l.raw[k] = old.left(old.indexOf('=')).trimmed() + '=' + toGbk(value);
        return l.save(path_);
    }
    // After the section's last non-blank line.
    qsizetype at = l.sectionEnd(h);
    // Backs up over blank lines so the gap before the next header stays after the new key: with
    // "[A]", "a=1", "", "[B]", sectionEnd is 3 and the key goes in at 2.
    while (at > h + 1 && l.raw[at - 1].trimmed().isEmpty())
        --at;
    l.raw.insert(at, line);
    return l.save(path_);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    return writeString(section, key, floatToStr(value));
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList keys;
    const Lines l = Lines::load(path_);
    const qsizetype h = l.findSection(section);
    if (h < 0)
        return keys;
    const qsizetype end = l.sectionEnd(h);
    QString k;
    for (qsizetype i = h + 1; i < end; ++i)
        if (Lines::keyValue(l.raw[i], &k, nullptr))
            keys << k;
    return keys;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    QStringList out;
    const Lines l = Lines::load(path_);
    const qsizetype h = l.findSection(section);
    if (h < 0)
        return out;
    const qsizetype end = l.sectionEnd(h);
    QString k, v;
    for (qsizetype i = h + 1; i < end; ++i)
        if (Lines::keyValue(l.raw[i], &k, &v))
            out << k + u'=' + v;
    return out;
}

QStringList IniFile::readSections() const
{
    QStringList out;
    const Lines l = Lines::load(path_);
    for (const QByteArray &line : l.raw)
        if (const auto name = Lines::sectionName(line))
            out << *name;
    return out;
}

bool IniFile::sectionExists(const QString &section) const
{
    return Lines::load(path_).findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return lookup(path_, section, key).has_value();
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    Lines l = Lines::load(path_);
    const qsizetype h = l.findSection(section);
    // A missing section or key counts as success and leaves the file unwritten.
    if (h < 0)
        return true;
    const qsizetype k = l.findKey(h, key);
    if (k < 0)
        return true;
    l.raw.removeAt(k);
    return l.save(path_);
}

bool IniFile::eraseSection(const QString &section)
{
    Lines l = Lines::load(path_);
    const qsizetype h = l.findSection(section);
    if (h < 0)
        return true;
    // Removes the header through the line before the next header, comments and blank lines
    // included.
    l.raw.remove(h, l.sectionEnd(h) - h);
    return l.save(path_);
}

} // namespace tovix::text
