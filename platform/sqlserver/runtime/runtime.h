#pragma once
// SQL Server semantics that SQLite lacks, installed on every connection as a
// collation and scalar functions. The translator emits calls to these names.
//
// Canonical datetime text (storage and results): "YYYY-MM-DD hh:mm:ss.zzz".
//
// Collation TSQL_CI: ASCII case-insensitive, trailing blanks ignored, ordered
// by the GBK bytes of the text.
//
// Functions (NULL in gives NULL out unless said otherwise):
//   tsql_getdate()                 now from the connection's clock, canonical text
//   tsql_datetime(x)               any date text / number (0 = 1900-01-01) -> canonical text;
//                                  unparsable text raises a conversion error
//   tsql_dateadd(part, n, d)       parts: year/yy/yyyy, month/mm/m, day/dd/d, hour/hh,
//                                  minute/mi/n, second/ss/s; month end clamped
//   tsql_datediff(part, a, b)      counts boundaries crossed, as SQL Server
//   tsql_year(d), tsql_month(d), tsql_day(d)
//   tsql_convert_char(x, len, style)  CONVERT(char/varchar(len), x, style) for styles 20, 120, 23, 112, 108, 0/none
//   tsql_to_varchar(x)             CONVERT(varchar, x) of a number: integers without ".0"
//   tsql_add(a, b)                 '+' when the static type is unknown: both text -> concatenation,
//                                  else numeric addition; non-numeric text raises a conversion error
//   tsql_div(a, b)                 division; zero divisor raises SQL Server's divide-by-zero error
//   tsql_round(x, scale [, f])     round half away from zero to scale decimals (decimal results);
//                                  f nonzero truncates instead
//   tsql_to_int(x), tsql_to_bit(x), tsql_to_float(x), tsql_to_decimal(x, p, s), tsql_to_money(x)
//                                  CONVERT/CAST: text that is no such number raises SQL Server's
//                                  conversion error; tsql_try_* (TRY_CONVERT) give NULL instead
//   tsql_charindex(find, s [, start]), tsql_replace(s, find, with), tsql_patindex(pattern, s)
//                                  searches without case (collation TSQL_CI)
//   tsql_like(value, pattern [, escape])  T-SQL LIKE: [abc] [a-z] [^..] classes, no case,
//                                  trailing blanks of the value ignored
//   tsql_substring(s, start, n), tsql_left(s, n), tsql_right(s, n)  T-SQL positions; a
//                                  negative length is an error
//   tsql_str(x [, length [, decimals]])  STR()
//   tsql_datepart(part, d), tsql_datename(part, d)  DATEPART / DATENAME of every part, weeks
//                                  from Sunday; names of a Chinese server (months "03", "星期五")
//   tsql_datalength(x)             DATALENGTH of a value of unknown type
//   tsql_replicate(s, n), tsql_space(n), tsql_quotename(s [, q])
//   tsql_single(x)                 aggregate: the one row of a scalar subquery; a second row
//                                  raises SQL Server's error 512
//   tsql_partial_groups(query, kinds, p1, ...)  table-valued: the partial SUM/COUNT/MIN/MAX of
//                                  query's rows per key by hashing, for an outer GROUP BY to finish
//                                  (partial_groups.cpp)
//   tsql_fit(x, n [, pad]), tsql_nfit(x, n [, pad])  a value written to a varchar(n) / nvarchar(n)
//                                  column: blanks past n dropped, other text past n raises the
//                                  truncation error; varchar counts code page 936 bytes, nvarchar
//                                  characters; pad not 0 (a char(n) / nchar(n) column): padded with
//                                  blanks to n
//   tsql_pad(x, n), tsql_npad(x, n)  a value converted to char(n) / nchar(n): padded with blanks to n
#include <memory>

struct sqlite3;

namespace tovix {
class Clock;
}

namespace tovix::sql {

namespace runtime {

// Installs the collation and functions on a connection. The clock must outlive
// the connection; null means the program's clock (platform/core/clock.h).
// Returns SQLITE_OK or the SQLite error code.
int install(sqlite3 *db, std::shared_ptr<const Clock> clock);

} // namespace runtime
} // namespace tovix::sql
