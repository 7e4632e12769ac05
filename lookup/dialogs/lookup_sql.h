#pragma once
// Query texts of the lookup dialogs and the price picker. Plain functions, so a
// test can run them without a window. Typed text enters every statement through
// the quoting helpers (LIKE terms through likeContains).
#include "platform/basekit/forms/column_description.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tovix::lookup {

// One row per pattern lookup (an edit and an optional extra condition).
struct PatternLookupDesc {
    const char *className;
    const char *baseQuery;     // with "%1" for the table when tableFor is set
    const char *lead;          // text before the group of LIKE terms
    std::vector<const char *> likeColumns;
    const char *codeField;
    const char *nameField;
    std::vector<tovix::basekit::ColumnDescription> columns;
    int width;
    int height;
};

enum class PatternKind { US, KH, YW, BM, CL, FS, ZD, SE, JY };

const PatternLookupDesc &patternLookup(PatternKind kind);
const std::vector<PatternKind> &allPatternKinds();

// " and ((a like '%t%') or(b like '%t%')) " for the lead " and (" and columns a, b;
// closing is the text after the last term's ')'.
QString likeGroup(const QString &lead, const std::vector<const char *> &columns, const QString &typed,
                  const QString &closing = QStringLiteral(") "));

// Base query of a pattern lookup for an edit whose CheckParam1 is checkParam1
// (a KH lookup lists the customers for records::customers() and
// kCustomersOnly, else the suppliers), with the caller's extra condition.
QString patternBaseQuery(PatternKind kind, int checkParam1, const QString &where = {});
// The condition appended on a refresh: empty unless filtering by a non-blank text
// (the cash-and-bank lookup of kind kAccountsButTheSystems always leaves out
// account '0').
QString patternCondition(PatternKind kind, int checkParam1, bool filter, const QString &typed);

// Item lookup.
QString wlBaseQuery(bool withWarehouse);
QString wlCondition(bool withWarehouse, const QString &warehouse, const QString &typed, bool codeIsItemId,
                    bool codeColumnOnly);

// Unit lookup: all units without a label, else the units of one item in one warehouse.
QString dwBaseQuery(bool withLabel, const QString &itemCode, const QString &warehouse);
QString dwCondition(bool filter, const QString &typed);

// Warehouse lookup: with warehouse rights on, kWritableWarehouses and
// kReadableWarehouses list the user's warehouses only.
enum class CkVariant { All, UserWrite, UserRead };
CkVariant ckVariant(bool rightsOn, int checkParam1);
QString ckBaseQuery(CkVariant variant, const QString &userId);
QString ckCondition(bool filter, const QString &typed);

// Price proposals of one item for one customer: recent sales, recent quotations,
// standard and reference wholesale prices, in that order.
QString bjQuery(const QString &customer, const QString &item);

constexpr int kWlRowLimit = 20;
constexpr int kPageRows = 50;

} // namespace tovix::lookup
