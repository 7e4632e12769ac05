#pragma once
// The year reports without a window: the purchase (263) and sales (273)
// amounts per year and month, pivoted by SYS_JX. A descriptor holds each
// report's captions and its sources in their order.
#include <QDate>
#include <QString>
#include <vector>

namespace tovix::stock {

struct YearSource {
    const char *box;     // the source box's name
    const char *caption; // its caption
    const char *branch;  // the branch's SELECT and FROM, before the condition
};

struct YearReportDescriptor {
    int code;
    const char *caption;       // the report's
    const char *optionsCaption; // the options dialog's
    std::vector<YearSource> sources;
};

const YearReportDescriptor &purchaseYearReport(); // 263
const YearReportDescriptor &salesYearReport();    // 273

// The body parameter of the month columns.
QString yearMonthColumns();

// The date range (to included, from not after it) and the item of every branch.
QString yearCondition(const QDate &from, const QDate &to, const QString &item);
// One branch per ticked source in the descriptor's order, each followed by
// " UNION  ALL ", then the month list of year 1920; "" when none is ticked.
QString yearInnerSelect(const YearReportDescriptor &d, const std::vector<bool> &ticked, const QDate &from,
                        const QDate &to, const QString &item);
// The SYS_JX call over the inner SELECT.
QString yearCall(const QString &inner);
// " ●日期范围:MM-DD 至 MM-DD (N天)" and the item.
QString yearCaption(const QDate &from, const QDate &to, const QString &days, const QString &item);

} // namespace tovix::stock
