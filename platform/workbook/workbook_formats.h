#pragma once
// The two file formats behind readFirstSheet (internal to the reader).
#include "platform/workbook/workbook_reader.h"

#include <QByteArray>
#include <vector>

namespace tovix::workbook::detail {

WorkbookResult readXls(const QString &path, const WorkbookLimits &limits);
WorkbookResult readXlsx(const QString &path, const WorkbookLimits &limits);

// A number or formula cell of an .xls file's first sheet, read from its record.
struct XlsValue {
    int row;
    int column;
    int xf;         // its cell style
    double number;  // when isNumber
    QString text;   // a formula's text, Boolean or error result
    bool isNumber;
    bool formulaTextLost; // a text formula saved with a number for its result
};

// What the reader takes from the workbook stream's records itself, after
// checking every record: FreeXL trusts the lengths and counts they state, and
// gives neither cell styles nor formula results.
struct XlsRecords {
    WorkbookError error = WorkbookError::None; // Damaged when a record does not hold together
    QString detail;
    bool encrypted = false;
    bool date1904 = false;
    std::vector<QString> xfFormats; // the number format code of each cell style
    std::vector<XlsValue> values;   // the first sheet's number and formula cells
};
XlsRecords readXlsRecords(const QByteArray &book);

inline WorkbookResult failure(WorkbookError error, const QString &detail)
{
    WorkbookResult r;
    r.error = error;
    r.detail = detail;
    return r;
}

inline QString tooManyRows(const WorkbookLimits &limits)
{
    return QStringLiteral("第一个工作表超过 %1 行").arg(limits.maxRows);
}

} // namespace tovix::workbook::detail
