// The collation, the scalar subquery's aggregate and the table of functions.
#include "platform/sqlserver/runtime/runtime.h"
#include "platform/sqlserver/runtime/runtime_internal.h"

#include "platform/sqlserver/runtime/collation.h"

#include <memory>
#include <string>

namespace tovix::sql::runtime {
namespace {

// SQLite hands the collation callback two texts with their byte lengths and no terminating NUL, so
// the lengths bound each view; the user-data pointer is not used.
int compareCi(void *, int na, const void *a, int nb, const void *b)
{
    return collation::compare(std::string_view(static_cast<const char *>(a), size_t(na)),
                              std::string_view(static_cast<const char *>(b), size_t(nb)));
}

// A scalar subquery's value: its one row, SQL Server's error for a second.
struct SingleRow {
    // A copy of the single row's value, made with sqlite3_value_dup and owned by the aggregate
    // context until singleFinal hands it to the result and frees it.
    sqlite3_value *value;
    // False until the first row; SQLite zeroes the aggregate context when it first allocates it,
    // so a fresh group starts with seen false and value null.
    bool seen;
};

void singleStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The first call allocates the context; later calls for the same group return the same block.
    auto *row = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!row)
        return sqlite3_result_error_nomem(ctx);
    // A second row raises SQL Server's error, so the subquery never gives one of several rows.
    if (row->seen)
        return resultError(ctx, messages::kSubqueryRows);
    row->seen = true;
    // The argument lives only for this step call, so it is duplicated to survive until the final
    // call.
    row->value = sqlite3_value_dup(argv[0]);
}

void singleFinal(sqlite3_context *ctx)
{
    // Asking for size 0 allocates nothing; when no row was stepped the context is null, and an
    // empty subquery gives NULL.
    auto *row = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, 0));
    if (!row || !row->value)
        return sqlite3_result_null(ctx);
    // sqlite3_result_value copies the value into the result, so the duplicate can be freed right
    // after.
    sqlite3_result_value(ctx, row->value);
    sqlite3_value_free(row->value);
    row->value = nullptr;
}

} // namespace

int install(sqlite3 *db, std::shared_ptr<const Clock> clock)
{
    int rc = sqlite3_create_collation_v2(db, collation::kName, SQLITE_UTF8, nullptr, compareCi, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // SQLite's Bloom filters over a join's automatic index hash a text's
    // bytes whatever the collation: under TSQL_CI they drop rows the join
    // matches ('a   ' = 'a', 'A1' = 'a1'). They are turned off.
    constexpr int kBloomFilter = 0x00080000, kBloomPulldown = 0x00100000;
    // These bits passed to SQLITE_TESTCTRL_OPTIMIZATIONS switch the two optimizations off for this
    // connection only.
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter | kBloomPulldown);

    // SQLITE_DETERMINISTIC tells SQLite that equal arguments give equal results. tsql_getdate is
    // registered without it because its result follows the clock.
    constexpr int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // The shared_ptr lives on the heap as the function's user data. The destructor lambda deletes
    // it when SQLite drops the function, which keeps the clock alive as long as tsql_getdate is
    // registered.
    auto *clockHolder = new std::shared_ptr<const Clock>(std::move(clock));
    rc = sqlite3_create_function_v2(db, "tsql_getdate", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, clockHolder, fnGetdate,
                                    nullptr, nullptr,
                                    [](void *p) { delete static_cast<std::shared_ptr<const Clock> *>(p); });
    if (rc != SQLITE_OK)
        return rc;

    // One row per name and argument count; SQLite keeps a separate function for each count, so
    // tsql_div with 2 and with 3 arguments are distinct registrations.
    struct Fn {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    static const Fn functions[] = {
        {"tsql_datetime", 1, fnDatetime},
        {"tsql_datetime", 2, fnDatetime},
        {"tsql_fit", 2, fnFit<false>},
        {"tsql_nfit", 2, fnFit<true>},
        {"tsql_fit", 3, fnFit<false>},
        {"tsql_nfit", 3, fnFit<true>},
        {"tsql_pad", 2, fnPad<false>},
        {"tsql_npad", 2, fnPad<true>},
        {"tsql_dateadd", 3, fnDateadd},
        {"tsql_datediff", 3, fnDatediff},
        {"tsql_year", 1, fnDatePart<0>},
        {"tsql_month", 1, fnDatePart<1>},
        {"tsql_day", 1, fnDatePart<2>},
        {"tsql_convert_char", 3, fnConvertChar},
        {"tsql_convert_char", 2, fnConvertChar},
        {"tsql_to_varchar", 1, fnToVarchar},
        {"tsql_to_varchar", 2, fnToVarchar},
        {"tsql_to_varchar", 3, fnToVarchar},
        {"tsql_fit_number", 3, fnFitNumber},
        {"tsql_add", 2, fnAdd},
        {"tsql_div", 2, fnDiv},
        {"tsql_div", 3, fnDiv},
        {"tsql_mod", 2, fnMod},
        {"tsql_round", 2, fnRound},
        {"tsql_round", 3, fnRound},
        {"tsql_charindex", 2, fnCharindex},
        {"tsql_charindex", 3, fnCharindex},
        {"tsql_replace", 3, fnReplace},
        {"tsql_substring", 3, fnSubstring},
        {"tsql_left", 2, fnLeftRight<true>},
        {"tsql_right", 2, fnLeftRight<false>},
        {"tsql_str", 1, fnStr},
        {"tsql_str", 2, fnStr},
        {"tsql_str", 3, fnStr},
        {"tsql_like", 2, fnLike},
        {"tsql_like", 3, fnLike},
        {"tsql_patindex", 2, fnPatindex},
        {"tsql_datepart", 2, fnDatePartOf<false>},
        {"tsql_datename", 2, fnDatePartOf<true>},
        {"tsql_datalength", 1, fnDatalength},
        {"tsql_replicate", 2, fnReplicate},
        {"tsql_space", 1, fnSpace},
        {"tsql_quotename", 1, fnQuotename},
        {"tsql_quotename", 2, fnQuotename},
    };
    // Registration stops at the first failure and returns its code.
    for (const Fn &f : functions) {
        rc = sqlite3_create_function_v2(db, f.name, f.args, pure, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    // An aggregate has no scalar callback, only step and final; it is not deterministic.
    rc = sqlite3_create_function_v2(db, "tsql_single", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                                    singleStep, singleFinal, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // conversions; the tsql_try_ names give NULL where the others raise
    static int tryMark = 1;
    // Each row gives two functions, e.g. "decimal" gives tsql_to_decimal and tsql_try_decimal with
    // 3 arguments. Only the try form gets &tryMark as user data, and that non-null pointer is what
    // the conversion uses to return NULL instead of raising.
    static const Fn conversions[] = {
        {"int", 1, fnToInt},
        {"bit", 1, fnToBit},
        {"float", 1, fnToFloat},
        {"decimal", 3, fnToDecimal},
        {"money", 1, fnToMoney},
    };
    for (const Fn &f : conversions) {
        for (bool isTry : {false, true}) {
            const std::string name = std::string(isTry ? "tsql_try_" : "tsql_to_") + f.name;
            rc = sqlite3_create_function_v2(db, name.c_str(), f.args, pure, isTry ? &tryMark : nullptr, f.fn,
                                            nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return rc;
        }
    }
    // The table-valued partial-groups function is installed last, and its return code becomes
    // install's result.
    return installPartialGroups(db);
}

} // namespace tovix::sql::runtime
