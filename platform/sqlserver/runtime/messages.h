#pragma once
// Error texts worded as a Chinese SQL Server words them. Clients and logs see
// these; keep the wording stable.
#include <string>
#include <string_view>

namespace tovix::sql::messages {

// Text that is not a date (msg 241).
inline constexpr std::string_view kDateConversion = "从字符串转换日期和/或时间时，转换失败。";
// Division by zero (msg 8134).
inline constexpr std::string_view kDivideByZero = "遇到以零作除数错误。";
// Integer overflow (msg 8115).
inline constexpr std::string_view kIntOverflow = "将 expression 转换为数据类型 int 时出现算术溢出错误。";
// A date outside 1753-01-01 .. 9999-12-31 (msg 517).
inline constexpr std::string_view kDateOverflow = "将值添加到 'datetime' 列导致溢出。";
// Text that is not a number, converted for a decimal operation (msg 8114).
inline constexpr std::string_view kNumericConversion = "从数据类型 varchar 转换为 numeric 时出错。";

// A value too long for a char/varchar column (msg 8152).
inline constexpr std::string_view kTruncation = "将截断字符串或二进制数据。";
// A scalar subquery that gives more than one row (msg 512).
inline constexpr std::string_view kSubqueryRows = "子查询返回的值不止一个。当子查询跟随在 =、!=、<、<=、>、>= 之后，或子查询用作表达式时，这种情况是不允许的。";
// A /* comment without its end (msg 113).
inline constexpr std::string_view kMissingEndComment = "缺少注释结束标记 '*/'。";

// A string or quoted name without its closing quote (msg 105); `rest` is the
// text after the opening quote.
inline std::string unclosedQuote(std::string_view rest)
{
    std::string s = "字符串 '";
    s += rest;
    s += "' 后的引号不完整。";
    return s;
}

// Text that is not a number, converted to float (msg 8114).
inline constexpr std::string_view kFloatConversion = "从数据类型 varchar 转换为 float 时出错。";
// Text that is not an amount, converted to money (msg 235).
inline constexpr std::string_view kMoneyConversion = "无法将 char 值转换为 money。该 char 值的语法有误。";

// Text that is not an integer, converted to int or bit (msg 245).
inline std::string varcharTo(std::string_view value, std::string_view type)
{
    std::string s = "在将 varchar 值 '";
    s += value;
    s += "' 转换成数据类型 ";
    s += type;
    s += " 时失败。";
    return s;
}
inline std::string varcharToInt(std::string_view value) { return varcharTo(value, "int"); }

// A value too large for the decimal it is converted to (msg 8115).
inline std::string numericOverflow(std::string_view from)
{
    std::string s = "将 ";
    s += from;
    s += " 转换为数据类型 numeric 时出现算术溢出错误。";
    return s;
}

// A value outside the range of the type it is converted to (msg 8115).
inline std::string arithmeticOverflow(std::string_view from, std::string_view to)
{
    std::string s = "将 ";
    s += from;
    s += " 转换为数据类型 ";
    s += to;
    s += " 时出现算术溢出错误。";
    return s;
}

// Unknown date part in DATEADD / DATEDIFF (msg 155).
inline std::string unknownDatePart(std::string_view function, std::string_view part)
{
    std::string s = "“";
    s += part;
    s += "”不是可以识别的 ";
    s += function;
    s += " 选项。";
    return s;
}

} // namespace tovix::sql::messages
