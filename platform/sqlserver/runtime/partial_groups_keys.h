#pragma once
// The keys of tsql_partial_groups' groups (partial_groups.cpp): a row's key
// columns written as bytes, and the groups in the order of their keys.
#include "platform/sqlserver/runtime/collation.h"
#include "platform/sqlserver/runtime/partial_groups_store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::runtime {

// A key's bytes, per key column: a tag, then for a number its integer
// (a real of an integral value counts as that integer) or its real, for a
// text or blob its length and its bytes (a T text its collation key). The
// groups are ordered by decoding them.
enum PgTag : char { PgNull = 0, PgInt = 1, PgReal = 2, PgText = 3, PgCollated = 4, PgBlob = 5 };

inline void pgAppendLength(std::string &key, size_t at)
{
    const auto n = std::uint32_t(key.size() - at - sizeof(std::uint32_t));
    std::memcpy(key.data() + at, &n, sizeof n);
}

inline void pgAppendKey(std::string &key, sqlite3_value *v, bool collated)
{
    const int type = sqlite3_value_type(v);
    switch (type) {
    case SQLITE_NULL:
        key += char(PgNull);
        return;
    case SQLITE_INTEGER: {
        const std::int64_t x = sqlite3_value_int64(v);
        key += char(PgInt);
        key.append(reinterpret_cast<const char *>(&x), sizeof x);
        return;
    }
    case SQLITE_FLOAT: {
        const double r = sqlite3_value_double(v);
        if (r >= -9223372036854775808.0 && r < 9223372036854775808.0 && std::trunc(r) == r) {
            const auto x = std::int64_t(r);
            key += char(PgInt);
            key.append(reinterpret_cast<const char *>(&x), sizeof x);
        } else {
            key += char(PgReal);
            key.append(reinterpret_cast<const char *>(&r), sizeof r);
        }
        return;
    }
    default: {
        const std::string_view b = pgBytesOf(v, type);
        const bool text = type == SQLITE_TEXT;
        key += char(!text ? PgBlob : collated ? PgCollated : PgText);
        const size_t at = key.size();
        key.append(sizeof(std::uint32_t), '\0');
        if (text && collated)
            collation::appendKey(b, key);
        else
            key.append(b);
        pgAppendLength(key, at);
        return;
    }
    }
}

// The order of two keys by their first columns: < 0, 0, > 0.
int pgCompareKeys(std::string_view a, std::string_view b, size_t columns);

// The groups' numbers in the order of their keys' first keyColumns columns.
void pgOrderGroups(const PgGroups &groups, size_t keyColumns, std::vector<std::uint32_t> &order);

} // namespace tovix::sql::runtime
