#include "platform/sqlserver/runtime/partial_groups_keys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace tovix::sql::runtime {
namespace {

// Reads one key column's part at p, advancing it.
struct PgKeyPart {
    char tag = PgNull;
    std::int64_t i = 0;
    double r = 0;
    std::string_view bytes;
};

PgKeyPart pgReadKeyPart(const char *&p)
{
    PgKeyPart k;
    k.tag = *p++;
    switch (k.tag) {
    case PgNull:
        break;
    case PgInt:
        std::memcpy(&k.i, p, sizeof k.i);
        p += sizeof k.i;
        break;
    case PgReal:
        std::memcpy(&k.r, p, sizeof k.r);
        p += sizeof k.r;
        break;
    default: {
        std::uint32_t n = 0;
        std::memcpy(&n, p, sizeof n);
        p += sizeof n;
        k.bytes = {p, n};
        p += n;
        break;
    }
    }
    return k;
}

int pgTagClass(char tag)
{
    switch (tag) {
    case PgNull:
        return 0;
    case PgInt:
    case PgReal:
        return 1;
    case PgText:
    case PgCollated:
        return 2;
    default:
        return 3;
    }
}

} // namespace

int pgCompareKeys(std::string_view a, std::string_view b, size_t columns)
{
    const char *p = a.data(), *q = b.data();
    for (size_t k = 0; k < columns; ++k) {
        const PgKeyPart x = pgReadKeyPart(p), y = pgReadKeyPart(q);
        const int cx = pgTagClass(x.tag), cy = pgTagClass(y.tag);
        int c = 0;
        if (cx != cy)
            c = cx < cy ? -1 : 1;
        else if (cx == 1)
            c = pgCompareNumbers(x.tag == PgInt, x.i, x.r, y.tag == PgInt, y.i, y.r);
        else if (x.tag == PgCollated)
            c = collation::compareKeys(x.bytes, y.bytes);
        else if (cx != 0)
            c = pgCompareBytes(x.bytes, y.bytes);
        if (c)
            return c;
    }
    return 0;
}

namespace {

// The groups in the order of their keys. Each key is first written as bytes
// that compare as its columns do: per column its class, then the value
// padded to the column's widest (a collated text with blanks, other bytes
// with zeros; integers biased, big-endian; numbers as ordered doubles where
// the column holds a real). Its first 16 bytes sort the groups; the keys
// themselves decide only between equal prefixes. A column whose different
// values may write the same bytes (texts that end in a zero byte, integers
// past 2^53 beside reals) ends the prefix.
struct PgOrderColumn {
    size_t width = 0; // of the value, after the class byte
    bool reals = false, last = false;
};

void pgPutBigEndian(unsigned char *to, std::uint64_t x)
{
    for (int b = 7; b >= 0; --b) {
        to[b] = static_cast<unsigned char>(x);
        x >>= 8;
    }
}

std::uint64_t pgOrderedDouble(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return (u >> 63) ? ~u : u | (std::uint64_t(1) << 63);
}

} // namespace

void pgOrderGroups(const PgGroups &groups, size_t keyColumns, std::vector<std::uint32_t> &order)
{
    const size_t count = groups.count();
    order.resize(count);
    for (size_t g = 0; g < count; ++g)
        order[g] = std::uint32_t(g);
    if (keyColumns == 0 || count < 2)
        return;
    constexpr size_t kPrefix = 16;
    std::vector<PgOrderColumn> columns(keyColumns);
    for (size_t g = 0; g < count; ++g) {
        const char *p = groups.keyOf(g).data();
        for (size_t k = 0; k < keyColumns; ++k) {
            const PgKeyPart part = pgReadKeyPart(p);
            PgOrderColumn &col = columns[k];
            if (part.tag == PgInt || part.tag == PgReal)
                col.width = std::max(col.width, sizeof(std::uint64_t));
            else if (part.tag != PgNull)
                col.width = std::max(col.width, part.bytes.size());
            col.reals = col.reals || part.tag == PgReal;
            if ((part.tag == PgText || part.tag == PgBlob) && !part.bytes.empty() && part.bytes.back() == '\0')
                col.last = true;
        }
    }
    const bool reals = std::any_of(columns.begin(), columns.end(), [](const PgOrderColumn &col) { return col.reals; });
    for (size_t g = 0; reals && g < count; ++g) {
        const char *p = groups.keyOf(g).data();
        for (size_t k = 0; k < keyColumns; ++k) {
            const PgKeyPart part = pgReadKeyPart(p);
            constexpr std::int64_t kExact = std::int64_t(1) << 53;
            if (columns[k].reals && part.tag == PgInt && (part.i > kExact || part.i < -kExact))
                columns[k].last = true;
        }
    }
    struct Sorted {
        std::uint64_t high, low;
        std::uint32_t group;
    };
    std::vector<Sorted> sorted(count);
    for (size_t g = 0; g < count; ++g) {
        unsigned char prefix[kPrefix] = {};
        size_t at = 0;
        const char *p = groups.keyOf(g).data();
        for (size_t k = 0; k < keyColumns && at < kPrefix; ++k) {
            const PgKeyPart part = pgReadKeyPart(p);
            const PgOrderColumn &col = columns[k];
            unsigned char value[8];
            std::string_view bytes;
            unsigned char pad = 0;
            if (part.tag == PgInt || part.tag == PgReal) {
                const std::uint64_t x = col.reals ? pgOrderedDouble(part.tag == PgInt ? double(part.i) : part.r)
                                                  : std::uint64_t(part.i) ^ (std::uint64_t(1) << 63);
                pgPutBigEndian(value, x);
                bytes = std::string_view(reinterpret_cast<const char *>(value), sizeof value);
            } else if (part.tag != PgNull) {
                bytes = part.bytes;
                pad = part.tag == PgCollated ? ' ' : 0;
            }
            prefix[at++] = static_cast<unsigned char>(pgTagClass(part.tag));
            for (size_t i = 0; i < col.width && at < kPrefix; ++i)
                prefix[at++] = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : pad;
            if (col.last)
                break;
        }
        Sorted &s = sorted[g];
        s.high = s.low = 0;
        for (size_t i = 0; i < 8; ++i) {
            s.high = s.high << 8 | prefix[i];
            s.low = s.low << 8 | prefix[8 + i];
        }
        s.group = std::uint32_t(g);
    }
    std::sort(sorted.begin(), sorted.end(), [&](const Sorted &a, const Sorted &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return pgCompareKeys(groups.keyOf(a.group), groups.keyOf(b.group), keyColumns) < 0;
    });
    for (size_t g = 0; g < count; ++g)
        order[g] = sorted[g].group;
}

} // namespace tovix::sql::runtime
