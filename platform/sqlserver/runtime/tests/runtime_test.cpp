// The runtime functions and the collation, called through SQL on an in-memory
// SQLite connection as the translated statements call them.
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/runtime/collation.h"
#include "platform/sqlserver/runtime/runtime.h"
#include "platform/sqlserver/runtime/strings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A clock that always returns the same moment, with a non-zero millisecond part, so tsql_getdate()
// has exactly one expected text.
class FixedClock : public tovix::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0, 123)); }
};

// One expression, evaluated as SELECT expr, and the tagged text that Connection::eval must return
// for it.
struct Case {
    const char *expr;
    const char *expected; // "int:…", "real:…", "text:…", "NULL" or "error:…"
};

// Lets GoogleTest print a parameter as its expression, so a failing case names the SQL that
// failed.
std::ostream &operator<<(std::ostream &os, const Case &c) { return os << c.expr; }

// Owns one in-memory database with the runtime installed on it, using the clock it was given.
class Connection {
public:
    // Defaults to FixedClock so every case sees the same getdate value.
    explicit Connection(std::shared_ptr<const tovix::Clock> clock = std::make_shared<FixedClock>())
    {
        sqlite3_open(":memory:", &db_);
        // The result of install is kept in rc_ so each test can assert it before evaluating
        // anything.
        rc_ = tovix::sql::runtime::install(db_, std::move(clock));
    }
    ~Connection() { sqlite3_close(db_); }
    int installResult() const { return rc_; }

    // The value of one expression, tagged with its storage class, or the error text.
    std::string eval(const std::string &expr)
    {
        // A SELECT of one expression gives one row, or query()'s single error entry; 'no row'
        // marks any other outcome.
        const std::vector<std::string> rows = query("SELECT " + expr);
        return rows.empty() ? std::string("no row") : rows.front();
    }

    // Every row's first column, tagged; an error gives one "error:" entry.
    std::vector<std::string> query(const std::string &sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt *stmt = nullptr;
        // A prepare failure, such as an unknown function name or a syntax error, reports the
        // connection's message without stepping.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return {"error:" + std::string(sqlite3_errmsg(db_))};
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Each value is printed through SQLite's own text form, so a real shows as SQLite
            // renders it, for example 3.0 rather than 3. For NULL the pointer is null, which is
            // why that case builds no string from it.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_NULL:
                out.emplace_back("NULL");
                break;
            case SQLITE_INTEGER:
                out.push_back("int:" + std::string(text));
                break;
            case SQLITE_FLOAT:
                out.push_back("real:" + std::string(text));
                break;
            // Both TEXT and BLOB values are tagged text.
            default:
                out.push_back("text:" + std::string(text));
            }
        }
        // An error raised while stepping, such as a runtime function's message, replaces any rows
        // gathered so far with one error entry; the statement is finalized either way.
        if (rc != SQLITE_DONE)
            out = {"error:" + std::string(sqlite3_errmsg(db_))};
        sqlite3_finalize(stmt);
        return out;
    }

    // The value of one expression as a double (NaN for no row).
    double number(const std::string &expr)
    {
        // NaN compares unequal to every expected number, so a failed prepare or an empty result
        // cannot pass.
        double out = std::nan("");
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db_, ("SELECT " + expr).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            out = sqlite3_column_double(stmt, 0);
        sqlite3_finalize(stmt);
        return out;
    }

    // Runs one or more statements and returns 'ok' or SQLite's error text, or '?' when SQLite gave
    // none.
    std::string exec(const std::string &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK)
            return "ok";
        std::string msg = err ? err : "?";
        sqlite3_free(err);
        return "error:" + msg;
    }

private:
    sqlite3 *db_ = nullptr;
    // Stays SQLITE_ERROR until install() has run.
    int rc_ = SQLITE_ERROR;
};

// The parameterized fixture: each table of Cases below becomes one instantiation of it.
class RuntimeCase : public ::testing::TestWithParam<Case> {};

TEST_P(RuntimeCase, GivesTheSqlServerResult)
{
    // Each case gets a fresh connection, so nothing from one expression reaches the next.
    Connection c;
    // ASSERT stops the case when install failed, rather than reporting every expression as
    // failing.
    ASSERT_EQ(c.installResult(), SQLITE_OK);
    EXPECT_EQ(c.eval(GetParam().expr), GetParam().expected);
}

// Comparisons under TSQL_CI. ASCII case is ignored, and trailing blanks on either side are ignored
// while leading ones count. Chinese sorts in the GBK order the comments describe, and characters
// outside GBK stay distinct.
const Case collationCases[] = {
    {"'admin' = 'ADMIN' COLLATE TSQL_CI", "int:1"},
    {"'e10adc3949ba59abbe56e057f20f883e' = 'E10ADC3949BA59ABBE56E057F20F883E' COLLATE TSQL_CI", "int:1"},
    {"'01  ' = '01' COLLATE TSQL_CI", "int:1"},
    {"'01' = '01  ' COLLATE TSQL_CI", "int:1"},
    {"'' = '   ' COLLATE TSQL_CI", "int:1"},
    {"' 01' = '01' COLLATE TSQL_CI", "int:0"},
    {"'a' || char(9) < 'a' COLLATE TSQL_CI", "int:1"}, // padded with a blank, which sorts after a tab
    {"'ab' > 'a' COLLATE TSQL_CI", "int:1"},
    {"'_' < 'a' COLLATE TSQL_CI", "int:1"},
    {"'Z' < '阿' COLLATE TSQL_CI", "int:1"},
    {"'阿' < '李' COLLATE TSQL_CI", "int:1"},       // pinyin order through GBK: a < li
    {"'张三' < '中' COLLATE TSQL_CI", "int:1"},     // zhang < zhong
    {"'丄' = '乤' COLLATE TSQL_CI", "int:0"},       // GBK trail bytes 0x41/0x61 are not letters
    {"'饮料 ' = '饮料' COLLATE TSQL_CI", "int:1"},
    {"'😀' = '😁' COLLATE TSQL_CI", "int:0"},        // outside GBK: still distinct
    {"'€' < '阿' COLLATE TSQL_CI", "int:1"},
    {"'2024-03-31 10:00' = '2024-03-31 10:00' COLLATE TSQL_CI", "int:1"},
    {"'2024-03-31 10:00' < '2024-03-31 10:01' COLLATE TSQL_CI", "int:1"},
    {"'Shop no. 1a' = 'Shop No. 1A  ' COLLATE TSQL_CI", "int:1"},
    {"'ab一' > 'ab丁' COLLATE TSQL_CI", "int:1"},   // differ in a character's last byte: GBK decides
    {"'品名一' > '品名丁' COLLATE TSQL_CI", "int:1"},
    {"'abcdefgh一' > 'abcdefgh丁' COLLATE TSQL_CI", "int:1"},
};
// Each instantiation prefixes the generated test names, so a failure shows which table and which
// index it came from.
INSTANTIATE_TEST_SUITE_P(Collation, RuntimeCase, ::testing::ValuesIn(collationCases));

// Datetime parsing and formatting. Many separators, AM/PM and two-digit years are accepted. A
// number counts days from day 0, with its fraction as time of day. Results round to thirds of a
// hundredth of a second, so .002 gives .003, .005 gives .007 and .999 rolls into the next day.
// Invalid dates, out-of-range values and NULL give the listed errors or NULL. A second argument of
// 1 rounds to the minute instead.
const Case dateTimeCases[] = {
    {"tsql_datetime('2024-3-1')", "text:2024-03-01 00:00:00.000"},
    {"tsql_datetime('2024-03-01 8:5:3')", "text:2024-03-01 08:05:03.000"},
    {"tsql_datetime('20240301')", "text:2024-03-01 00:00:00.000"},
    {"tsql_datetime('20240301 10:00')", "text:2024-03-01 10:00:00.000"},
    {"tsql_datetime('2024/3/1')", "text:2024-03-01 00:00:00.000"},
    {"tsql_datetime('2024.03.01')", "text:2024-03-01 00:00:00.000"},
    {"tsql_datetime('  2024-4-1 ')", "text:2024-04-01 00:00:00.000"},
    {"tsql_datetime('2024-03-01T10:20:30.5')", "text:2024-03-01 10:20:30.500"},
    {"tsql_datetime('2024-03-01 10:20:30.1234')", "text:2024-03-01 10:20:30.123"},
    {"tsql_datetime('2024-03-01 23:59:59.9996')", "text:2024-03-02 00:00:00.000"},
    {"tsql_datetime('2024-03-01 1:05 PM')", "text:2024-03-01 13:05:00.000"},
    {"tsql_datetime('2024-03-01 12:05am')", "text:2024-03-01 00:05:00.000"},
    {"tsql_datetime('24-3-1')", "text:2024-03-01 00:00:00.000"},
    {"tsql_datetime('10:20')", "text:1900-01-01 10:20:00.000"},
    {"tsql_datetime('2024-03-01 00:00:00.000')", "text:2024-03-01 00:00:00.000"},
    {"tsql_datetime('')", "text:1900-01-01 00:00:00.000"},
    {"tsql_datetime(0)", "text:1900-01-01 00:00:00.000"},
    {"tsql_datetime(45350)", "text:2024-03-01 00:00:00.000"},
    {"tsql_datetime(1.5)", "text:1900-01-02 12:00:00.000"},
    {"tsql_datetime(-1)", "text:1899-12-31 00:00:00.000"},
    {"tsql_datetime(NULL)", "NULL"},
    {"tsql_datetime('2024-02-30')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datetime('2023-02-29')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datetime('2024-13-01')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datetime('2024-03-01 24:00')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datetime('2024-03-01 10:61')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datetime('2024-3/1')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datetime('2024-03-01x')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datetime('abc')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datetime('1752-12-31')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datetime(99999999)", "error:将值添加到 'datetime' 列导致溢出。"},
    {"tsql_getdate()", "text:2024-03-01 09:00:00.123"},
    // 1/300 second: milliseconds end in 0, 3 or 7
    {"tsql_datetime('2024-03-01 10:20:30.001')", "text:2024-03-01 10:20:30.000"},
    {"tsql_datetime('2024-03-01 10:20:30.002')", "text:2024-03-01 10:20:30.003"},
    {"tsql_datetime('2024-03-01 10:20:30.005')", "text:2024-03-01 10:20:30.007"},
    {"tsql_datetime('2024-03-01 10:20:30.994')", "text:2024-03-01 10:20:30.993"},
    {"tsql_datetime('2024-03-01 10:20:30.998')", "text:2024-03-01 10:20:30.997"},
    {"tsql_datetime('2024-03-31 23:59:59.999')", "text:2024-04-01 00:00:00.000"},
    {"tsql_datetime('9999-12-31 23:59:59.999')", "error:将值添加到 'datetime' 列导致溢出。"},
    {"tsql_datetime(1.5 + 1.0 / 86400000)", "text:1900-01-02 12:00:00.000"},
    {"tsql_dateadd('ms', -1, '2024-04-01')", "text:2024-04-01 00:00:00.000"},
    {"tsql_dateadd('ms', -2, '2024-04-01')", "text:2024-03-31 23:59:59.997"},
    {"tsql_dateadd('d', 1, '2024-03-31 23:59:59.999')", "text:2024-04-02 00:00:00.000"},
    // smalldatetime: to the minute
    {"tsql_datetime('2024-03-01 10:20:29.998', 1)", "text:2024-03-01 10:20:00.000"},
    {"tsql_datetime('2024-03-01 10:20:29.999', 1)", "text:2024-03-01 10:21:00.000"},
    {"tsql_datetime('2024-03-31 23:59:30', 1)", "text:2024-04-01 00:00:00.000"},
    {"tsql_datetime(NULL, 1)", "NULL"},
    {"tsql_year('2024-3-5')", "int:2024"},
    {"tsql_month('2024-3-5')", "int:3"},
    {"tsql_day('2024-3-5 10:00')", "int:5"},
    {"tsql_year(0)", "int:1900"},
    {"tsql_month('2024-12-05 00:00:00.000')", "int:12"},
    {"tsql_datetime('2024-02-30 00:00:00.000')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_month(NULL)", "NULL"},
    {"tsql_month('x')", "error:从字符串转换日期和/或时间时，转换失败。"},
};
INSTANTIATE_TEST_SUITE_P(DateTime, RuntimeCase, ::testing::ValuesIn(dateTimeCases));

// DATEADD clamps the day to the end of a shorter month and truncates a fractional count. DATEDIFF
// counts the boundaries crossed rather than the time that passed: two minutes across midnight
// count as one day, and weeks change on Sunday.
const Case dateArithmeticCases[] = {
    {"tsql_dateadd('m', 1, '2024-01-31')", "text:2024-02-29 00:00:00.000"},
    {"tsql_dateadd('month', 1, '2023-01-31')", "text:2023-02-28 00:00:00.000"},
    {"tsql_dateadd('yy', 1, '2024-02-29')", "text:2025-02-28 00:00:00.000"},
    {"tsql_dateadd('mm', -1, '2024-03-31 10:00')", "text:2024-02-29 10:00:00.000"},
    {"tsql_dateadd('MM', -13, '2024-01-15')", "text:2022-12-15 00:00:00.000"},
    {"tsql_dateadd('d', 1, '2024-02-28')", "text:2024-02-29 00:00:00.000"},
    {"tsql_dateadd('dd', -1, '2024-03-01')", "text:2024-02-29 00:00:00.000"},
    {"tsql_dateadd('hh', 25, '2024-03-01 10:00')", "text:2024-03-02 11:00:00.000"},
    {"tsql_dateadd('mi', -1, '2024-01-01')", "text:2023-12-31 23:59:00.000"},
    {"tsql_dateadd('ss', 90, '2024-01-01')", "text:2024-01-01 00:01:30.000"},
    {"tsql_dateadd('d', 1.9, '2024-01-01')", "text:2024-01-02 00:00:00.000"},
    {"tsql_dateadd('d', 1, 0)", "text:1900-01-02 00:00:00.000"},
    // First day of the month, then one month on and back, as the month close does.
    {"tsql_dateadd('mm', tsql_datediff('mm', 0, '2024-03-15 10:00'), 0)", "text:2024-03-01 00:00:00.000"},
    {"tsql_dateadd('m', 1, tsql_dateadd('mm', tsql_datediff('mm', 0, '2024-01-31 10:00:00'), 0))",
     "text:2024-02-01 00:00:00.000"},
    {"tsql_dateadd('m', -1, tsql_dateadd('mm', tsql_datediff('mm', 0, '2024-02-01'), 0))",
     "text:2024-01-01 00:00:00.000"},
    {"tsql_dateadd('xx', 1, '2024-01-01')", "error:“xx”不是可以识别的 dateadd 选项。"},
    {"tsql_dateadd('m', NULL, '2024-01-01')", "NULL"},
    {"tsql_dateadd('m', 1, NULL)", "NULL"},
    {"tsql_dateadd('yy', 8000, '2024-01-01')", "error:将值添加到 'datetime' 列导致溢出。"},
    {"tsql_dateadd('d', 1, 'bad')", "error:从字符串转换日期和/或时间时，转换失败。"},
    {"tsql_datediff('mm', '2024-01-31', '2024-02-01')", "int:1"},
    {"tsql_datediff('mm', 0, '2024-03-15')", "int:1490"},
    {"tsql_datediff('yy', '2023-12-31 23:59:59', '2024-01-01')", "int:1"},
    {"tsql_datediff('dd', '2024-03-01 23:59', '2024-03-02 00:01')", "int:1"},
    {"tsql_datediff('dd', '2024-03-02', '2024-03-01 23:59')", "int:-1"},
    {"tsql_datediff('wk', '2024-03-02', '2024-03-03')", "int:1"}, // Saturday to Sunday
    {"tsql_datediff('wk', '2024-03-03', '2024-03-09')", "int:0"}, // Sunday to Saturday
    {"tsql_datediff('hh', '2024-03-01 10:59', '2024-03-01 11:00')", "int:1"},
    {"tsql_datediff('ss', '2024-03-01 10:00:00.999', '2024-03-01 10:00:01')", "int:1"},
    {"tsql_datediff('q', '2024-03-31', '2024-04-01')", "int:1"},
    {"tsql_datediff('day', '1899-12-31', '1900-01-01')", "int:1"},
    {"tsql_datediff('nope', 0, 0)", "error:“nope”不是可以识别的 datediff 选项。"},
};
INSTANTIATE_TEST_SUITE_P(DateArithmetic, RuntimeCase, ::testing::ValuesIn(dateArithmeticCases));

// CONVERT to char. A datetime, or text that parses as one, is formatted by style and cut to the
// length, and an unsupported style is an error. Other text and numbers are cut by the length in
// bytes, with a Chinese character counted as two, so 5 keeps two of them. tsql_to_varchar prints
// integers and whole reals without a point, and prints 0.1 + 0.2 as 0.3.
const Case convertCases[] = {
    {"tsql_convert_char(tsql_datetime('2024-03-01 09:05:03'), 10, 20)", "text:2024-03-01"},
    {"tsql_convert_char('2024-3-1 9:05:03', 30, 120)", "text:2024-03-01 09:05:03"},
    {"tsql_convert_char('2024-03-01 09:05:03.000', 10, 23)", "text:2024-03-01"},
    {"tsql_convert_char('2024-03-01 09:05:03.000', 8, 112)", "text:20240301"},
    {"tsql_convert_char('2024-03-01 09:05:03.000', 4, 112)", "text:2024"},
    {"tsql_convert_char('2024-03-01 09:05:03.000', 30, 121)",
     "error:从 datetime 转换为字符串时，121 不是有效的样式号。"},
    {"tsql_convert_char('2024-03-01 09:05:03.000', 8, 108)", "text:09:05:03"},
    {"tsql_convert_char('2024-03-01 09:05:03.000', 30, 0)", "text:Mar  1 2024  9:05AM"},
    {"tsql_convert_char('2024-12-11 21:40:00.000', 30, 0)", "text:Dec 11 2024  9:40PM"},
    {"tsql_convert_char('2024-03-01 09:05:03.000', 30, 999)",
     "error:从 datetime 转换为字符串时，999 不是有效的样式号。"},
    {"tsql_convert_char('abcdef', 3, NULL)", "text:abc"},
    {"tsql_convert_char('not a date', 30, 20)", "text:not a date"},
    {"tsql_convert_char(12, 10, NULL)", "text:12"},
    {"tsql_convert_char(2.5, 10, NULL)", "text:2.5"},
    {"tsql_convert_char('饮料饮料', 5, NULL)", "text:饮料"}, // a Chinese character takes two bytes
    {"tsql_convert_char('饮料', 4)", "text:饮料"},
    {"tsql_convert_char(NULL, 10, 20)", "NULL"},
    {"tsql_to_varchar(1)", "text:1"},
    {"tsql_to_varchar(1000000000 + 5)", "text:1000000005"},
    {"tsql_to_varchar(25.0)", "text:25"},
    {"tsql_to_varchar(2.5)", "text:2.5"},
    {"tsql_to_varchar(0.1 + 0.2)", "text:0.3"},
    {"tsql_to_varchar(-0.0)", "text:0"},
    {"tsql_to_varchar(2.5, 2)", "text:2.50"},
    {"tsql_to_varchar(2.345, 2)", "text:2.35"},
    {"tsql_to_varchar('abc')", "text:abc"},
    {"tsql_to_varchar(NULL)", "NULL"},
};
INSTANTIATE_TEST_SUITE_P(Convert, RuntimeCase, ::testing::ValuesIn(convertCases));

// Adding a number to a text converts the text, allowing blanks around it and taking empty text as
// 0, and fails on non-numeric text; two texts concatenate. Integer division truncates toward zero.
// Rounding goes half away from zero on the decimal as written, as 1.005 and 2.675 show, not on its
// binary approximation.
const Case arithmeticCases[] = {
    {"tsql_add('105', 1)", "int:106"},
    {"tsql_add(1, '105')", "int:106"},
    {"tsql_add('饮料', ' (')", "text:饮料 ("},
    {"tsql_add('10001-', '01')", "text:10001-01"},
    {"tsql_add(NULL, 'x')", "NULL"},
    {"tsql_add('x', NULL)", "NULL"},
    {"tsql_add(1, 2)", "int:3"},
    {"tsql_add('     12.50', 1)", "real:13.5"},
    {"tsql_add(' 12 ', 1)", "int:13"},
    {"tsql_add('', 1)", "int:1"},
    {"tsql_add(0.7, 0.1) = 0.8", "int:1"},
    {"tsql_add(0.7, 0.1) < 0.8", "int:0"},
    {"tsql_add('x', 1)", "error:在将 varchar 值 'x' 转换成数据类型 int 时失败。"},
    {"tsql_add('x', 1.5)", "error:从数据类型 varchar 转换为 numeric 时出错。"},
    {"tsql_add(9223372036854775807, 1)", "error:将 expression 转换为数据类型 int 时出现算术溢出错误。"},
    {"tsql_div(1, 0)", "error:遇到以零作除数错误。"},
    {"tsql_div(1.5, 0.0)", "error:遇到以零作除数错误。"},
    {"tsql_div(2, '0')", "error:遇到以零作除数错误。"},
    {"tsql_div(NULL, 0)", "NULL"},
    {"tsql_div(7, 2)", "int:3"},
    {"tsql_div(-7, 2)", "int:-3"},
    {"tsql_div(25.0, 10.0)", "real:2.5"},
    {"tsql_div(10, 4.0)", "real:2.5"},
    {"tsql_div('10', 4)", "int:2"},
    {"tsql_div('x', 1)", "error:在将 varchar 值 'x' 转换成数据类型 int 时失败。"},
    {"tsql_round(2.345, 2)", "real:2.35"},
    {"tsql_round(1.005, 2) = 1.01", "int:1"},
    {"tsql_round(-2.345, 2)", "real:-2.35"},
    {"tsql_round(2.5, 0)", "real:3.0"},
    {"tsql_round(-2.5, 0)", "real:-3.0"},
    {"tsql_round(0.004, 2)", "real:0.0"},
    {"tsql_round(0.005, 2)", "real:0.01"},
    {"tsql_round(0.995, 2)", "real:1.0"},
    {"tsql_round(123456789.125, 2)", "real:123456789.13"},
    {"tsql_round(12345678901.235, 2)", "real:12345678901.24"},
    {"tsql_round(0.1 + 0.2, 4)", "real:0.3"},
    {"tsql_round(2.675, 2)", "real:2.68"},
    {"tsql_round(-0.125, 2)", "real:-0.13"},
    {"tsql_round(10.0 / 3.0, 4)", "real:3.3333"},
    {"tsql_round(10.0 / 12.0, 3)", "real:0.833"},
    {"tsql_round(1234.5678, -2)", "real:1200.0"},
    {"tsql_round(155, -1)", "int:160"},
    {"tsql_round(-155, -1)", "int:-160"},
    {"tsql_round(7, 2)", "int:7"},
    {"tsql_round('2.345', 2)", "real:2.35"},
    {"tsql_round('x', 2)", "error:从数据类型 varchar 转换为 numeric 时出错。"},
    {"tsql_round(NULL, 2)", "NULL"},
    // ties at the scale far above 1e9 units of it: the written digits decide
    {"tsql_round(12345.678915, 5) = 12345.67892", "int:1"},
    {"tsql_round(-12345.678915, 5) = -12345.67892", "int:1"},
    {"tsql_round(98765.4321005, 6) = 98765.432101", "int:1"},
    {"tsql_round(1234.5678 * 12.3456, 8) = 15241.48023168", "int:1"},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, RuntimeCase, ::testing::ValuesIn(arithmeticCases));

// Casts. tsql_to_int accepts blanks and empty text and truncates reals toward zero, but rejects
// exponent notation. tsql_try_int gives NULL instead of an error. tsql_to_decimal rounds to the
// scale and fails when the result needs more digits than the precision allows: 99.996 at (4, 2)
// rounds to 100.00. A third argument to tsql_div sets its scale, and one to tsql_round makes it
// truncate.
const Case conversionCases[] = {
    {"tsql_to_int(' 12 ')", "int:12"},
    {"tsql_to_int('')", "int:0"},
    {"tsql_to_int(-2.9)", "int:-2"},
    {"tsql_to_int('1e2')", "error:在将 varchar 值 '1e2' 转换成数据类型 int 时失败。"},
    {"tsql_try_int('x')", "NULL"},
    {"tsql_to_bit('FALSE')", "int:0"},
    {"tsql_to_float('')", "real:0.0"},
    {"tsql_to_decimal('1.005', 18, 2)", "real:1.01"},
    {"tsql_to_decimal(99.996, 4, 2)", "error:将 numeric 转换为数据类型 numeric 时出现算术溢出错误。"},
    {"tsql_to_decimal('1e2', 18, 2)", "error:从数据类型 varchar 转换为 numeric 时出错。"},
    {"tsql_to_decimal('', 18, 2)", "error:从数据类型 varchar 转换为 numeric 时出错。"},
    {"tsql_to_money(' ')", "int:0"},
    {"tsql_div(1.0, 3, 6)", "real:0.333333"},
    {"tsql_div(0.7, 0.1, 6)", "real:7.0"},
    {"tsql_div(-2, 3, 6)", "real:-0.666666"},
    {"tsql_round(-2.349, 2, 1)", "real:-2.34"},
    {"tsql_round(159, -1, 1)", "int:150"},
};
INSTANTIATE_TEST_SUITE_P(Conversion, RuntimeCase, ::testing::ValuesIn(conversionCases));

// String functions through SQL. NULL in any argument gives NULL, and an escape longer than one
// character is an error. Positions count characters of the UTF-8 text. STR pads, rounds or fills
// with asterisks as strings::str does.
const Case stringCases[] = {
    {"tsql_like('a[b', 'a[b')", "int:1"}, // an unclosed bracket is itself
    {"tsql_like('', '')", "int:1"},
    {"tsql_like('ab', 'a_')", "int:1"},
    {"tsql_like('a', 'a_')", "int:0"},
    {"tsql_like('饮料A', '饮_a')", "int:1"},
    {"tsql_like('abcbc', '%b_')", "int:1"},
    {"tsql_like('a-', 'a[-x]')", "int:1"},
    {"tsql_like('a]', 'a[]]')", "int:0"},
    {"tsql_like('x_y', 'x\\_y', '\\')", "int:1"},
    {"tsql_like('xzy', 'x\\_y', '\\')", "int:0"},
    {"tsql_like('a', 'a', 'xy')", "error:ESCAPE 子句中的转义字符无效。"},
    {"tsql_like(NULL, 'a')", "NULL"},
    {"tsql_like(NULL, '%a%')", "NULL"},
    {"tsql_like('a', NULL)", "NULL"},
    {"tsql_like('10%', '%0!%%', '!')", "int:1"},
    {"tsql_patindex('%料%', '饮料')", "int:2"},
    {"tsql_patindex('%[^0-9]%', '12a')", "int:3"},
    {"tsql_patindex('%x%', 'abc')", "int:0"},
    {"tsql_replace('饮料AB饮料ab', 'ab', '-')", "text:饮料-饮料-"},
    {"tsql_replace('abc', '', 'x')", "text:abc"},
    {"tsql_charindex('料', '饮料饮料', 3)", "int:4"},
    {"tsql_substring('饮料abc', 2, 2)", "text:料a"},
    {"tsql_substring('abc', -5, 3)", "text:"},
    {"tsql_right('饮料abc', 4)", "text:料abc"},
    {"tsql_left('abc', -1)", "error:传递给 LEFT 函数的长度参数无效。"},
    {"tsql_str(99.99, 2)", "text:**"},
    {"tsql_str(99.96, 4, 2)", "text: 100"},
    {"tsql_str(0.5, 3)", "text:  1"},
    {"tsql_str(1.5, 0)", "NULL"},
    {"tsql_str('x')", "error:从数据类型 varchar 转换为 float 时出错。"},
};
INSTANTIATE_TEST_SUITE_P(Strings, RuntimeCase, ::testing::ValuesIn(stringCases));

// LIKE on literal patterns (a text with % before or after it) and on others:
// case folded for ASCII letters only, trailing blanks of the value ignored,
// ill-formed UTF-8 decoded as the general matcher decodes it.
TEST(RuntimeLike, LiteralAndWildcardPatternsMatchAlike)
{
    // Calls LikePattern directly with each value and pattern, so literal patterns take the byte
    // path and the rest the decoded one; each pair checks that both paths agree.
    const struct {
        const char *value, *pattern;
        char32_t escape;
        bool matches;
    } cases[] = {
        {"6930008913528", "%6930008913528%", 0, true},
        {"6930008913528", "%0089%", 0, true},
        {"6930008913528", "%0098%", 0, false},
        {"693", "%6930008913528%", 0, false},
        {"abcabd", "%abd%", 0, true},
        {"ABC", "%b%", 0, true},
        {"abc", "%B%", 0, true},
        {"abc", "B%", 0, false},
        {"bcd", "B%", 0, true},
        {"xab", "%AB", 0, true},
        {"xab  ", "%ab", 0, true},
        {"xa b", "%ab", 0, false},
        {"ab  ", "ab", 0, true},
        {"AB", "ab", 0, true},
        {"ab", "ab ", 0, false},
        {"ab ", "%b %", 0, true},
        {"ab", "%b %", 0, false},
        {"  ", "", 0, true},
        {"", "", 0, true},
        {"a", "", 0, false},
        {"", "%", 0, true},
        {"x", "%%", 0, true},
        {"axc", "%a_c%", 0, true},
        {"abc", "%[a-b]c%", 0, true},
        {"abc", "%[^a-c]%", 0, false},
        {"a_c", "%a\\_c%", U'\\', true},
        {"abc", "%a\\_c%", U'\\', false},
        {"10%", "%0!%%", U'!', true},
        {"105", "%0!%%", U'!', false},
        {"a[b]", "%[[]b%", 0, true},
        {"ＡＢＣ", "%ａｂ%", 0, false},
        {"ＡＢＣ", "%ＡＢ%", 0, true},
        {"可乐ABC", "%乐a%", 0, true},
        {"饮料", "%乐%", 0, false},
        {"饮料A", "饮料a%", 0, true},
        {"饮料A ", "%料A", 0, true},
        {"\xC1\x81", "%A%", 0, true},  // an overlong 'A'
        {"\xE4" "a", "%a%", 0, false}, // a cut sequence swallows the 'a'
        {"\xF8" "x", "%x%", 0, true},
    };
    // SCOPED_TRACE names the failing pair in the message, since every case runs inside one test.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " LIKE " + c.pattern);
        EXPECT_EQ(tovix::sql::strings::LikePattern(c.pattern, c.escape).matches(c.value), c.matches);
    }
}

TEST(RuntimeCollation, OrdersChineseByPinyinAndFoldsCaseInColumns)
{
    Connection c;
    // The column's collation applies to ORDER BY without a COLLATE clause: ASCII letters come
    // first, ignoring case, then Chinese in pinyin order.
    ASSERT_EQ(c.exec("CREATE TABLE t (name TEXT COLLATE TSQL_CI);"
                     "INSERT INTO t VALUES ('中'), ('张三'), ('b'), ('阿'), ('李四'), ('A');"),
              "ok");
    EXPECT_EQ(c.query("SELECT name FROM t ORDER BY name"),
              (std::vector<std::string>{"text:A", "text:b", "text:阿", "text:李四", "text:张三", "text:中"}));
}

TEST(RuntimeCollation, KeysDifferingInCaseOrTrailingBlanksCollide)
{
    Connection c;
    // A TSQL_CI primary key treats case and trailing blanks as equal, so the second insert breaks
    // uniqueness and a lookup in another case finds the row.
    ASSERT_EQ(c.exec("CREATE TABLE u (id TEXT COLLATE TSQL_CI PRIMARY KEY); INSERT INTO u VALUES ('ADMIN');"), "ok");
    EXPECT_EQ(c.exec("INSERT INTO u VALUES ('admin ')"), "error:UNIQUE constraint failed: u.id");
    EXPECT_EQ(c.query("SELECT count(*) FROM u WHERE id = 'Admin'"), std::vector<std::string>{"int:1"});
}

// ASCII texts compare as their blank-padded, case-folded bytes, wherever in
// a word of eight bytes the first difference falls.
TEST(RuntimeCollation, AsciiTextsCompareAsFoldedBlankPaddedBytes)
{
    // The alphabet has both cases, digits, '_', the blank, '~' above it and a tab below it, so
    // padding with blanks can change the order either way.
    const std::string alphabet = "aAbBzZ09_ ~\t";
    std::uint64_t seed = 4242;
    // A 64-bit linear congruential generator with a fixed seed, so every run draws the same pairs
    // and a failure reproduces. The high bits are used because the low bits of such a generator
    // repeat quickly.
    auto next = [&seed](std::uint64_t bound) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return size_t((seed >> 33) % bound);
    };
    // The reference order pads the shorter text with blanks, folds upper case to lower and
    // compares bytes as unsigned. 'a' plus a tab against 'a' pads to 'a ', and the tab (9) is
    // below the blank (32), giving -1. Folding to lower case puts '_' (95) below the letters, as
    // the '_' < 'a' case expects.
    auto expected = [](std::string x, std::string y) {
        const size_t n = std::max(x.size(), y.size());
        x.resize(n, ' ');
        y.resize(n, ' ');
        for (size_t k = 0; k < n; ++k) {
            auto fold = [](char c) { return unsigned((c >= 'A' && c <= 'Z') ? c + 32 : std::uint8_t(c)); };
            if (fold(x[k]) != fold(y[k]))
                return fold(x[k]) < fold(y[k]) ? -1 : 1;
        }
        return 0;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string a;
        for (size_t k = next(20); k > 0; --k)
            a += alphabet[next(alphabet.size())];
        // b starts as a copy of a and changes in one way, so most pairs share a long prefix before
        // their first difference.
        std::string b = a;
        // The position to change or cut at; for an empty a it is 0, and the changes that need a
        // character are skipped.
        const size_t at = b.empty() ? 0 : next(b.size());
        switch (next(4)) {
        case 0: // another character
            if (!b.empty())
                b[at] = alphabet[next(alphabet.size())];
            break;
        case 1: // another case
            // Flipping a letter's case must still compare equal; toupper and tolower leave digits,
            // blanks and symbols unchanged.
            if (!b.empty())
                b[at] = char(std::isupper(std::uint8_t(b[at])) ? std::tolower(std::uint8_t(b[at]))
                                                                : std::toupper(std::uint8_t(b[at])));
            break;
        case 2: // cut short
            b.resize(at);
            break;
        default: // trailing blanks or more
            // Appends either zero to two blanks, which must compare equal, or one more character,
            // which must order against the padding blank.
            b += next(2) ? std::string(next(3), ' ') : std::string(1, alphabet[next(alphabet.size())]);
            break;
        }
        const int got = tovix::sql::collation::compare(a, b);
        // Only the sign of compare() is checked, both ways round, so the comparison must also be
        // antisymmetric.
        ASSERT_EQ((got > 0) - (got < 0), expected(a, b)) << "'" << a << "' against '" << b << "'";
        const int back = tovix::sql::collation::compare(b, a);
        ASSERT_EQ((back > 0) - (back < 0), -expected(a, b)) << "'" << b << "' against '" << a << "'";
    }
}

// Sort keys agree with compare(): equal keys for equal texts, and the same
// order, across case, blanks, characters below the blank, Chinese, a
// character outside GBK and a stray byte.
TEST(RuntimeCollation, SortKeysAgreeWithTheComparison)
{
    // The pieces include control characters below the blank, Chinese, multi-byte characters, and a
    // byte 0xFF that never occurs in valid UTF-8.
    const std::vector<std::string> pieces = {"a", "A", "b", "Z", "0", " ", "\t", "\x01", "~", "甲", "乙", "€", "😀", "\xff"};
    std::uint64_t seed = 777;
    auto next = [&seed](std::uint64_t bound) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return size_t((seed >> 33) % bound);
    };
    auto text = [&] {
        std::string t;
        for (size_t k = next(6); k > 0; --k)
            t += pieces[next(pieces.size())];
        return t;
    };
    auto sign = [](int x) { return (x > 0) - (x < 0); };
    for (int round = 0; round < 20000; ++round) {
        const std::string a = text();
        // About a third of the pairs are a with up to two blanks appended, which must produce the
        // same key; the rest are unrelated texts.
        std::string b = next(3) ? text() : a + std::string(next(3), ' ');
        std::string ka, kb;
        tovix::sql::collation::appendKey(a, ka);
        tovix::sql::collation::appendKey(b, kb);
        const int expected = sign(tovix::sql::collation::compare(a, b));
        // Keys must be equal exactly when the texts compare equal, and compareKeys must order them
        // as compare() does, so keys can stand in for the collation.
        ASSERT_EQ(ka == kb, expected == 0) << "'" << a << "' against '" << b << "'";
        ASSERT_EQ(sign(tovix::sql::collation::compareKeys(ka, kb)), expected) << "'" << a << "' against '" << b << "'";
    }
}

// A line's amount (quantity times price, both at four places) rounded to
// eight places is the nearest double to the exact decimal product.
TEST(RuntimeRound, ProductsOfAmountsKeepTheirExactValue)
{
    Connection c;
    std::uint64_t seed = 12345;
    auto next = [&seed](std::uint64_t bound) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % bound;
    };
    // Writes units as a decimal with places digits after the point, padding zeros on the left: 5
    // at 4 places becomes '0.0005'.
    auto decimal = [](std::uint64_t units, int places) {
        std::string digits = std::to_string(units);
        if (digits.size() <= size_t(places))
            digits.insert(0, size_t(places) + 1 - digits.size(), '0');
        return digits.insert(digits.size() - size_t(places), ".");
    };
    for (int i = 0; i < 2000; ++i) {
        // quantities and prices from 0.0001 to about 100000 in varied sizes
        const std::uint64_t a = 1 + next(std::uint64_t(1) << (4 + next(26)));
        const std::uint64_t b = 1 + next(std::uint64_t(1) << (4 + next(26)));
        // An exact product below 10^15 units of 10^-8 has at most 15 significant digits, so strtod
        // of its decimal text gives the nearest double, the value round() must return.
        if (a * b >= 1000000000000000ULL)
            continue; // more digits than a double holds
        const std::string expr = "tsql_round(" + decimal(a, 4) + " * " + decimal(b, 4) + ", 8)";
        // The doubles are compared with ==, so round() must produce exactly the nearest double,
        // not merely a close one.
        ASSERT_EQ(c.number(expr), std::strtod(decimal(a * b, 8).c_str(), nullptr)) << expr;
    }
}

TEST(RuntimeClock, SystemClockGivesLocalTimeNow)
{
    // A null clock; this test checks getdate against the system's local time.
    Connection c(nullptr);
    // The bounds lie two seconds either side of the call. The text has the same fixed-width format
    // as getdate, so string order is time order.
    const std::string before = QDateTime::currentDateTime().addSecs(-2).toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString();
    const std::string value = c.eval("tsql_getdate()");
    const std::string after = QDateTime::currentDateTime().addSecs(2).toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString();
    // The value must be tagged text; substr(5) removes the 'text:' tag before the comparison.
    ASSERT_EQ(value.rfind("text:", 0), 0u) << value;
    EXPECT_GE(value.substr(5), before);
    EXPECT_LE(value.substr(5), after);
}

} // namespace
