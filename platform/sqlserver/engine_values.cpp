// Values of variables and parameters, their conversion on assignment, result
// cells, and the values of literals bound as parameters.
#include "platform/sqlserver/engine_internal.h"
#include "platform/core/wall_clock.h"

#include "platform/sqlserver/runtime/datetime.h"
#include "platform/sqlserver/runtime/messages.h"
#include "platform/sqlserver/runtime/numbers.h"
#include "platform/sqlserver/runtime/text_length.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tovix::sql::detail {

Value Value::fromColumn(sqlite3_stmt *st, int col)
{
    Value v;
    v.type = sqlite3_column_type(st, col);
    switch (v.type) {
    case SQLITE_INTEGER:
        v.i = sqlite3_column_int64(st, col);
        break;
    case SQLITE_FLOAT:
        v.d = sqlite3_column_double(st, col);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void *p = v.type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(st, col))
                                              : sqlite3_column_blob(st, col);
        int n = sqlite3_column_bytes(st, col);
        if (p)
            v.s.assign(static_cast<const char *>(p), size_t(n));
        break;
    }
    default:
        break;
    }
    return v;
}

Value Value::fromValue(sqlite3_value *x)
{
    Value v;
    v.type = sqlite3_value_type(x);
    switch (v.type) {
    case SQLITE_INTEGER:
        v.i = sqlite3_value_int64(x);
        break;
    case SQLITE_FLOAT:
        v.d = sqlite3_value_double(x);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void *p = v.type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(x))
                                              : sqlite3_value_blob(x);
        int n = sqlite3_value_bytes(x);
        if (p)
            v.s.assign(static_cast<const char *>(p), size_t(n));
        break;
    }
    default:
        break;
    }
    return v;
}

void Value::result(sqlite3_context *ctx) const
{
    switch (type) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, i);
        break;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, d);
        break;
    case SQLITE_TEXT:
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    case SQLITE_BLOB:
        sqlite3_result_blob(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_result_null(ctx);
    }
}

void Value::bind(sqlite3_stmt *st, int idx) const
{
    switch (type) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(st, idx, i);
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(st, idx, d);
        break;
    case SQLITE_TEXT:
        sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(st, idx);
    }
}

std::string Value::text() const
{
    switch (type) {
    case SQLITE_INTEGER:
        return std::to_string(i);
    case SQLITE_FLOAT: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return s;
    default:
        return {};
    }
}

Value Value::fromVariant(const QVariant &v)
{
    Value out;
    if (v.isNull())
        return out;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        out.type = SQLITE_INTEGER;
        out.i = v.toLongLong();
        return out;
    case QMetaType::Double:
        out.type = SQLITE_FLOAT;
        out.d = v.toDouble();
        return out;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        out.type = SQLITE_BLOB;
        out.s.assign(b.constData(), size_t(b.size()));
        return out;
    }
    case QMetaType::QDateTime:
        out.type = SQLITE_TEXT;
        out.s = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
        return out;
    default:
        out.type = SQLITE_TEXT;
        out.s = v.toString().toStdString();
        return out;
    }
}

QVariant Value::toVariant() const
{
    switch (type) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(i));
    case SQLITE_FLOAT:
        return QVariant(d);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(s.data(), qsizetype(s.size())));
    case SQLITE_BLOB:
        return QVariant(QByteArray(s.data(), qsizetype(s.size())));
    default:
        return {};
    }
}

namespace {

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Storage bytes of an integer type from its precision (tinyint 3 ... bigint 19).
int intBytes(const SqlType &t)
{
    return t.size == 3 ? 1 : t.size == 5 ? 2 : t.size == 19 ? 8 : 4;
}

const char *intTypeName(int bytes)
{
    return bytes == 1 ? "tinyint" : bytes == 2 ? "smallint" : bytes == 8 ? "bigint" : "int";
}

} // namespace

Value assignValue(Value v, const SqlType &t)
{
    if (v.type == SQLITE_NULL)
        return v;
    switch (t.t) {
    case T::Text:
        if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
            v.s = v.type == SQLITE_INTEGER ? std::to_string(v.i) : numbers::format(v.d);
            v.type = SQLITE_TEXT;
        }
        if (v.type == SQLITE_TEXT && t.size > 0) {
            v.s.resize(textlen::cut(v.s, size_t(t.size), t.unicode).size());
            if (t.fixed)
                v.s.append(size_t(t.size) - textlen::length(v.s, t.unicode), ' ');
        }
        return v;
    case T::Int: {
        const int bytes = intBytes(t);
        const char *name = intTypeName(bytes);
        sqlite3_int64 x = 0;
        if (v.type == SQLITE_TEXT) {
            std::string_view s = trimBlanks(v.s);
            size_t k = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
            if (k == s.size() && k > 0)
                raise(messages::varcharTo(v.s, name));
            bool digits = true;
            for (size_t j = k; j < s.size(); ++j)
                digits = digits && s[j] >= '0' && s[j] <= '9';
            if (!digits)
                raise(messages::varcharTo(v.s, name));
            if (s.size() - k > 18)
                raise("varchar 值 '" + v.s + "' 的转换溢出了 " + name + " 列。");
            if (!s.empty())
                x = std::stoll(std::string(s));
        } else if (v.type == SQLITE_FLOAT) {
            if (!(v.d > -9.2e18 && v.d < 9.2e18))
                raise(messages::arithmeticOverflow("expression", name));
            x = sqlite3_int64(v.d); // toward zero, as SQL Server converts decimals
        } else if (v.type == SQLITE_INTEGER) {
            x = v.i;
        } else {
            return v;
        }
        const sqlite3_int64 hi = bytes == 1 ? 255 : bytes == 2 ? 32767 : bytes == 4 ? 2147483647LL : INT64_MAX;
        const sqlite3_int64 lo = bytes == 1 ? 0 : -hi - 1;
        if (x < lo || x > hi) {
            if (v.type == SQLITE_TEXT)
                raise("varchar 值 '" + v.s + "' 的转换溢出了 " + name + " 列。");
            raise(messages::arithmeticOverflow("expression", name));
        }
        Value r;
        r.type = SQLITE_INTEGER;
        r.i = x;
        return r;
    }
    case T::Bool: {
        Value r;
        r.type = SQLITE_INTEGER;
        if (v.type == SQLITE_TEXT) {
            std::string_view s = trimBlanks(v.s);
            if (iequals(s, "TRUE") || iequals(s, "FALSE")) {
                r.i = iequals(s, "TRUE") ? 1 : 0;
                return r;
            }
            const auto n = numbers::parse(s);
            if (!n || s.find_first_of("eE") != std::string_view::npos)
                raise(messages::varcharTo(v.s, "bit"));
            r.i = n->value() != 0 ? 1 : 0;
            return r;
        }
        if (v.type == SQLITE_INTEGER)
            r.i = v.i != 0 ? 1 : 0;
        else if (v.type == SQLITE_FLOAT)
            r.i = v.d != 0 ? 1 : 0;
        else
            return v;
        return r;
    }
    case T::Decimal: {
        const int scale = std::max(t.scale, 0);
        const int precision = t.size > 0 ? t.size : 18;
        const char *from = "numeric";
        Value r;
        if (v.type == SQLITE_TEXT) {
            std::string_view s = trimBlanks(v.s);
            const auto n = numbers::parse(s);
            if (!n || s.find_first_of("eE") != std::string_view::npos)
                raise(std::string(messages::kNumericConversion));
            from = "varchar";
            if (n->isInteger) {
                r.type = SQLITE_INTEGER;
                r.i = n->i;
            } else {
                r.type = SQLITE_FLOAT;
                r.d = n->d;
            }
        } else if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
            r = v;
            from = v.type == SQLITE_INTEGER ? "int" : "numeric";
        } else {
            return v;
        }
        if (r.type == SQLITE_FLOAT)
            r.d = numbers::round(r.d, scale);
        const double magnitude = r.type == SQLITE_INTEGER ? std::fabs(double(r.i)) : std::fabs(r.d);
        if (precision - scale < 19 && magnitude >= std::pow(10.0, precision - scale))
            raise(messages::arithmeticOverflow(from, "numeric"));
        return r;
    }
    case T::Float: {
        if (v.type != SQLITE_TEXT)
            return v;
        std::string_view s = trimBlanks(v.s);
        Value r;
        r.type = SQLITE_FLOAT;
        if (s.empty())
            return r;
        const auto n = numbers::parse(s);
        if (!n)
            raise(std::string(messages::kFloatConversion));
        r.d = n->value();
        return r;
    }
    case T::DateTime: {
        std::optional<std::int64_t> ms;
        if (v.type == SQLITE_TEXT) {
            ms = datetime::parse(v.s);
            if (!ms)
                raise(std::string(messages::kDateConversion));
        } else if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
            ms = datetime::fromDays(v.type == SQLITE_INTEGER ? double(v.i) : v.d);
            if (!ms)
                raise(std::string(messages::kDateOverflow));
        } else {
            return v;
        }
        const std::int64_t rounded = isSmallDateTime(t) ? datetime::roundToMinute(*ms) : datetime::roundToTicks(*ms);
        if (!datetime::inRange(rounded))
            raise(std::string(messages::kDateOverflow));
        Value r;
        r.type = SQLITE_TEXT;
        r.s = datetime::format(rounded);
        return r;
    }
    default:
        return v;
    }
}

tovix::ColumnType columnTypeOf(T t)
{
    switch (t) {
    case T::Int:
        return tovix::ColumnType::Integer;
    case T::Decimal:
    case T::Float:
        return tovix::ColumnType::Decimal;
    case T::DateTime:
        return tovix::ColumnType::DateTime;
    case T::Bool:
        return tovix::ColumnType::Boolean;
    case T::Blob:
        return tovix::ColumnType::Blob;
    default:
        return tovix::ColumnType::Text;
    }
}

namespace {

// A canonical date text ("yyyy-mm-dd[ hh:mi:ss[.mmm]]") as its Julian day
// and milliseconds into the day.
bool parseCanonical(const char *p, int n, qint64 &julianDay, int &msecs)
{
    auto num = [&](int at, int len) {
        int v = 0;
        for (int k = 0; k < len; ++k) {
            char c = p[at + k];
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return false;
    int y = num(0, 4), m = num(5, 2), d = num(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return false;
    int hh = 0, mi = 0, ss = 0, ms = 0;
    if (n >= 19) {
        hh = num(11, 2);
        mi = num(14, 2);
        ss = num(17, 2);
        if (hh < 0 || mi < 0 || ss < 0)
            return false;
        if (n >= 23 && p[19] == '.')
            ms = std::max(0, num(20, 3));
    }
    const QDate date(y, m, d);
    if (!date.isValid() || !QTime::isValid(hh, mi, ss, ms))
        return false;
    julianDay = date.toJulianDay();
    msecs = ((hh * 60 + mi) * 60 + ss) * 1000 + ms;
    return true;
}

} // namespace

void putCell(sqlite3_stmt *st, int col, tovix::ColumnType type, tovix::ResultRows &rows, size_t r)
{
    const size_t c = size_t(col);
    const int storage = sqlite3_column_type(st, col);
    switch (storage) {
    case SQLITE_NULL:
        return;
    case SQLITE_BLOB:
        rows.setBlob(r, c, sqlite3_column_blob(st, col), size_t(sqlite3_column_bytes(st, col)));
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        switch (type) {
        case tovix::ColumnType::Boolean:
            rows.setBool(r, c, sqlite3_column_double(st, col) != 0);
            return;
        case tovix::ColumnType::Decimal:
            rows.setDouble(r, c, sqlite3_column_double(st, col));
            return;
        case tovix::ColumnType::Text:
            break;
        default:
            if (storage == SQLITE_INTEGER)
                rows.setInt(r, c, sqlite3_column_int64(st, col));
            else
                rows.setDouble(r, c, sqlite3_column_double(st, col));
            return;
        }
        break;
    default:
        break;
    }
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    const int n = sqlite3_column_bytes(st, col);
    if (type == tovix::ColumnType::DateTime && storage == SQLITE_TEXT) {
        qint64 day = 0;
        int ms = 0;
        if (parseCanonical(text, n, day, ms)) {
            rows.setDateTime(r, c, day, ms);
            return;
        }
    }
    rows.setText(r, c, text ? text : "", size_t(n));
}

namespace {

bool convertLifted(const Lift &lift, std::string_view raw, Tok kind, Value &v);

} // namespace

bool liftedValue(const Lift &lift, std::string_view raw, Tok kind, Value &v)
{
    if (!convertLifted(lift, raw, kind, v))
        return false;
    if (lift.fit > 0 && v.type == SQLITE_TEXT) {
        const size_t kept = textlen::cut(v.s, size_t(lift.fit), lift.unicode).size();
        if (v.s.find_first_not_of(' ', kept) != std::string::npos)
            return false;
        v.s.resize(kept);
        if (lift.pad)
            v.s.append(size_t(lift.fit) - std::min(size_t(lift.fit), textlen::length(v.s, lift.unicode)), ' ');
    }
    return true;
}

namespace {

bool convertLifted(const Lift &lift, std::string_view raw, Tok kind, Value &v)
{
    if (kind == Tok::String) {
        std::string text = unquote(raw);
        switch (lift.conv) {
        case Lift::AsWritten:
            v.type = SQLITE_TEXT;
            v.s = std::move(text);
            return true;
        case Lift::IntFromText: {
            // as the translator's trimInt: blanks around, sign, at most 18 digits
            size_t a = 0, b = text.size();
            while (a < b && (text[a] == ' ' || text[a] == '\t'))
                ++a;
            while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
                --b;
            size_t i = a;
            if (i < b && (text[i] == '+' || text[i] == '-'))
                ++i;
            if (i == b || b - i > 18)
                return false;
            for (size_t k = i; k < b; ++k)
                if (text[k] < '0' || text[k] > '9')
                    return false;
            v.type = SQLITE_INTEGER;
            v.i = std::strtoll(text.c_str() + a, nullptr, 10);
            return true;
        }
        case Lift::DateFromText:
            v.s = normaliseDateLiteral(text);
            if (v.s.empty())
                return false;
            v.type = SQLITE_TEXT;
            return true;
        case Lift::TextFromNumber:
            return false;
        }
        return false;
    }
    std::string text;
    if (lift.negate)
        text.append(1, '-');
    text.append(raw);
    if (lift.conv == Lift::TextFromNumber || text.find('.') != std::string::npos) {
        // decimals are cast in the SQL, as SQLite reads a literal
        v.type = SQLITE_TEXT;
        v.s = std::move(text);
        return lift.conv == Lift::TextFromNumber || lift.conv == Lift::AsWritten;
    }
    if (lift.conv != Lift::AsWritten)
        return false;
    v.type = SQLITE_INTEGER;
    v.i = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

} // namespace tovix::sql::detail
