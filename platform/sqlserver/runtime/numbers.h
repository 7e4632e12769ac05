#pragma once
// T-SQL number semantics the runtime functions share: strict conversion of
// text to numbers, number text as CONVERT(varchar, x) prints it, and decimal
// rounding half away from zero done on the decimal digits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovix::sql::numbers {

struct Number {
    bool isInteger = false;
    std::int64_t i = 0;
    double d = 0;
    double value() const { return isInteger ? double(i) : d; }
};

// Text to number as SQL Server converts it: blanks around are ignored, an
// optional sign, digits with an optional decimal point, an optional exponent.
// Integers that fit 64 bits stay integers. Nothing when the text is no number.
std::optional<Number> parse(std::string_view text);

// Removes binary noise: the double nearest to x's 15 significant digits.
double clean(double x);

// Number text: integral values without ".0", others in at most 15
// significant digits, no trailing zeros.
std::string format(double x);
// Fixed decimals (scale >= 0), rounded half away from zero.
std::string formatFixed(double x, int scale);

// Rounds half away from zero to scale decimals (negative: tens, hundreds...),
// exact on the decimal value a money amount is written with (2.345 -> 2.35).
double round(double x, int scale);
std::int64_t roundInteger(std::int64_t x, int scale);
// Cuts to scale decimals (toward zero), on the same decimal value.
double truncate(double x, int scale);
std::int64_t truncateInteger(std::int64_t x, int scale);

} // namespace tovix::sql::numbers
