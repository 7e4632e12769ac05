// Typing: the types of literals, values converted to a column's or a
// variable's type.
#include "platform/sqlserver/translator_internal.h"

#include "platform/sqlserver/runtime/text_length.h"

#include <algorithm>

namespace tovix::sql::detail {

int literalScale(std::string_view s)
{
    auto dot = s.find('.');
    if (dot == std::string_view::npos)
        return -1;
    return int(s.size() - dot - 1);
}

bool hasExponent(std::string_view s) { return s.find_first_of("eE") != std::string_view::npos; }

SqlType numberType(std::string_view s)
{
    SqlType t;
    if (hasExponent(s)) {
        t.t = T::Float;
        return t;
    }
    // precision: the digits written, leading zeros not counted (0.5 is decimal(1,1))
    int sc = literalScale(s);
    int digits = 0;
    for (char c : s)
        if ((c >= '1' && c <= '9') || (c == '0' && digits > 0))
            ++digits;
    if (sc < 0) {
        // an integer beyond int's range is a numeric(p,0), as SQL Server types it
        std::string_view d = s.substr(std::min(s.find_first_not_of('0'), s.size()));
        const bool big = d.size() > 10 || (d.size() == 10 && d > "2147483647");
        t.t = big ? T::Decimal : T::Int;
        t.size = std::max(digits, 1);
        t.scale = big ? 0 : -1;
        return t;
    }
    // fraction zeros after the point count even when leading ("0.05" is decimal(2,2))
    t.t = T::Decimal;
    t.scale = sc;
    t.size = std::max({digits, sc, 1});
    return t;
}

bool trimInt(std::string_view text, std::string &out)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    if (a == b)
        return false;
    size_t i = a;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    if (i == b)
        return false;
    for (size_t k = i; k < b; ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    if (b - i > 18)
        return false;
    out = std::string(text.substr(a, b - a));
    if (out[0] == '+')
        out.erase(0, 1);
    // strip leading zeros
    size_t neg = out[0] == '-' ? 1 : 0;
    while (out.size() > neg + 1 && out[neg] == '0')
        out.erase(neg, 1);
    return true;
}

// ---- writes ---------------------------------------------------------------
bool Translator::padded(const SqlType &to) { return to.t == T::Text && to.fixed && to.size > 0; }

// True when a value of type `from` may be too long for a text column of type `to`.
bool Translator::mayNotFit(const SqlType &from, const SqlType &to)
{
    if (to.t != T::Text || to.size <= 0)
        return false;
    switch (from.t) {
    case T::Null:
    case T::DateTime: // cut to the column below
    case T::Blob:
        return false;
    case T::Text:
        return from.size <= 0 || (from.unicode && !to.unicode ? 2 * from.size : from.size) > to.size;
    case T::Bool:
        return to.size < 1;
    case T::Int:
        return to.size < (from.size > 0 ? from.size : 10) + 1; // digits and sign
    case T::Decimal:
        return to.size < (from.size > 0 ? from.size : 38) + 2;
    default:
        return true;
    }
}

// A text or number literal written to a char/varchar column: blanks past
// the length are dropped here, and blanks up to it added for char/nchar; a
// literal that does not fit fails when the statement runs.
void Translator::fitLiteral(std::string &o, size_t start, const std::string &text, const SqlType &to)
{
    o.resize(start);
    std::string_view kept = textlen::cut(text, size_t(to.size), to.unicode);
    if (text.find_first_not_of(' ', kept.size()) == std::string::npos) {
        if (!to.fixed) {
            quoteString(o, kept);
            return;
        }
        std::string padded(kept);
        padded.append(size_t(to.size) - std::min(size_t(to.size), textlen::length(kept, to.unicode)), ' ');
        quoteString(o, padded);
        return;
    }
    o += to.unicode ? "tsql_nfit(" : "tsql_fit(";
    quoteString(o, text);
    o += ", " + std::to_string(to.size) + ")";
}

// Converts the value just emitted at o[start..] for a column of type `to`.
void Translator::wrapWrite(std::string &o, size_t start, SqlType from, Expr *e, const SqlType &to, bool column)
{
    Expr *u = e ? unparen(e) : nullptr;
    if (u && u->kind == EK::Null)
        return;
    switch (to.t) {
    case T::DateTime:
        if (isSmallDateTime(to)) {
            if (!isSmallDateTime(from) && from.t != T::Null) {
                o.insert(start, "tsql_datetime(");
                o += ", 1)";
            }
            return;
        }
        if (u && u->kind == EK::String) {
            normaliseDateOperand(o, start, e, from);
        } else if (from.t != T::DateTime && from.t != T::Null) {
            o.insert(start, "tsql_datetime(");
            o += ')';
        }
        return;
    case T::Decimal: {
        if (u && u->kind == EK::Number && !hasExponent(u->text)
            && literalScale(u->text) <= std::max(to.scale, 0))
            return;
        if (from.t == T::Int && !(u && u->kind == EK::String))
            return;
        if (from.t == T::Decimal && from.scale >= 0 && from.scale <= std::max(to.scale, 0)
            && !(u && u->kind == EK::String))
            return;
        if (from.t == T::Text || (u && u->kind == EK::String)) {
            // text in plain decimal notation only, as CONVERT reads it
            if (to.money) {
                o.insert(start, "tsql_to_money(");
                o += ')';
            } else {
                o.insert(start, "tsql_to_decimal(");
                o += ", " + std::to_string(to.size > 0 ? to.size : 18) + ", " + std::to_string(std::max(to.scale, 0))
                     + ")";
            }
            return;
        }
        o.insert(start, "tsql_round(");
        o += ", " + std::to_string(std::max(to.scale, 0)) + ")";
        return;
    }
    case T::Int:
    case T::Bool:
        if (u && u->kind == EK::String) {
            std::string num;
            if (Lift *lift = liftAt(o, start)) {
                lift->conv = Lift::IntFromText;
            } else if (trimInt(u->text, num)) {
                o.resize(start);
                o += num;
            } else if (to.t == T::Bool && (iequals(u->text, "true") || iequals(u->text, "false"))) {
                o.resize(start);
                o += iequals(u->text, "true") ? "1" : "0";
            } else {
                // the conversion CONVERT does: text that is no integer is an error
                o.insert(start, to.t == T::Int ? "tsql_to_int(" : "tsql_to_bit(");
                o += ')';
            }
        } else if (from.t == T::Decimal || from.t == T::Float) {
            o.insert(start, "CAST(");
            o += " AS INTEGER)";
        }
        return;
    case T::Text:
        if (u && (u->kind == EK::String || u->kind == EK::Number)) {
            if (Lift *lift = liftAt(o, start)) {
                // the value is bound as text, fitted to the column when bound
                if (u->kind == EK::Number) {
                    lift->conv = Lift::TextFromNumber;
                    o.resize(start);
                    o += '?';
                    o += std::to_string(lastLift_.param);
                    lastLift_.marker.clear();
                }
                if (column && to.size > 0) {
                    lift->fit = to.size;
                    lift->unicode = to.unicode;
                    lift->pad = to.fixed;
                }
                return;
            }
        }
        if (column && to.size > 0 && u && (u->kind == EK::String || u->kind == EK::Number)) {
            fitLiteral(o, start, u->text, to);
            return;
        }
        if (u && u->kind == EK::Number) {
            o.resize(start);
            quoteString(o, u->text);
            return;
        }
        if (from.t == T::Decimal && from.scale >= 0) {
            o.insert(start, "tsql_to_varchar(");
            o += ", " + std::to_string(from.scale) + ")";
        } else if (from.t == T::DateTime && to.size > 0 && to.size < 23) {
            o.insert(start, "substr(");
            o += ", 1, " + std::to_string(to.size) + ")";
        }
        if (column && (mayNotFit(from, to) || padded(to))) {
            // a char/nchar column holds its values padded with blanks to its length
            o.insert(start, to.unicode ? "tsql_nfit(" : "tsql_fit(");
            o += ", " + std::to_string(to.size) + (padded(to) ? ", 1)" : ")");
        }
        return;
    default:
        return;
    }
}

// Converts the value just emitted for a variable of type `to` where the
// engine cannot (text of a decimal keeps its scale); the engine converts
// the rest when it assigns the value.
void Translator::wrapAssign(std::string &o, size_t start, SqlType from, Expr *e, const SqlType &to)
{
    if (to.t == T::Text)
        wrapWrite(o, start, from, e, to, false);
}

std::string Translator::declForType(const SqlType &t)
{
    switch (t.t) {
    case T::Text:
        return t.size > 0 ? "VARCHAR(" + std::to_string(t.size) + ") COLLATE TSQL_CI"
                          : "VARCHAR COLLATE TSQL_CI";
    case T::Int:
        return "INT";
    case T::Bool:
        return "BIT";
    case T::Decimal:
        return std::string(t.money ? "MONEY" : "DECIMAL") + " REAL(" + std::to_string(t.size > 0 ? t.size : 18) + ","
               + std::to_string(std::max(t.scale, 0)) + ")";
    case T::Float:
        return "FLOAT";
    case T::DateTime:
        return isSmallDateTime(t) ? "SMALLDATETIME TEXT" : "DATETIME TEXT";
    case T::Blob:
        return "BLOB";
    default:
        return "COLLATE TSQL_CI";
    }
}

} // namespace tovix::sql::detail
