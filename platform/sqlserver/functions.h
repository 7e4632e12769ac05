#pragma once
// The dialect's built-in functions: one row per name with its argument
// counts, its emitter and its result type. The translator looks calls up
// here; argument counts are checked in one place.
#include "platform/sqlserver/catalog.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tovix::sql::detail {

// What an emitter asks of the translator while it writes one call.
class ExprWriter {
public:
    // Emits an expression; returns its static type.
    virtual SqlType expr(Expr *e, std::string &o) = 0;
    // Replaces o[start..] (just emitted from e, of type t) by a datetime
    // operand: text literals become canonical datetime text.
    virtual void toDate(std::string &o, size_t start, Expr *e, SqlType &t) = 0;
    // Appends a quoted text literal.
    virtual void literal(std::string &o, std::string_view text) = 0;
    // Appends a windowed aggregate's OVER (...) right after its call.
    virtual void over(Expr *call, std::string &o) = 0;
    [[noreturn]] void fail(std::string message)
    {
        raise(std::move(message));
        std::abort();
    }

protected:
    ~ExprWriter() = default;
    // Fails the translation with this text (throws).
    virtual void raise(std::string message) = 0;
};

// Writes the call's SQLite text; returns the type the result rule starts from
// (as a rule: the first argument's type).
using FunctionEmitter = SqlType (*)(ExprWriter &w, Expr *call, std::string &o);
// Result type of a call from what its emitter returned.
using ResultRule = SqlType (*)(SqlType emitted);

struct FunctionDef {
    std::string_view name; // upper case
    std::uint8_t minArgs;
    std::uint8_t maxArgs;
    FunctionEmitter emitter;
    ResultRule result;
};

// The type of a result made of values of two types (CASE, COALESCE): the one
// of higher precedence, decimals widened to hold both.
SqlType commonType(const SqlType &a, const SqlType &b);
// The type of a op b (+ - * / %) when either is a decimal (or money).
SqlType decimalResult(const SqlType &a, const SqlType &b, char op);

// Converts o[start, end) (emitted from e, null when none, of type from) to
// `to` as SQL Server's implicit conversion of a value does.
void coerceAt(ExprWriter &w, std::string &o, size_t start, size_t end, Expr *e, SqlType from, const SqlType &to);

// COUNT, COUNT_BIG, SUM, AVG, MIN, MAX: the functions that may take OVER.
bool isAggregateFunction(std::string_view name);

// The built-in function of that (upper-case) name, or null.
const FunctionDef *findFunction(std::string_view name);

// Emits a function call: unknown names and wrong argument counts fail with
// SQL Server's text.
SqlType emitFunctionCall(ExprWriter &w, Expr *call, std::string &o);

// Emits CONVERT / CAST.
SqlType emitConvert(ExprWriter &w, Expr *call, std::string &o);

} // namespace tovix::sql::detail
