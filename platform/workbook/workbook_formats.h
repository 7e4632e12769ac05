#pragma once
// The two file formats behind readFirstSheet (internal to the reader).
#include "platform/workbook/workbook_reader.h"

#include <QByteArray>
#include <vector>

namespace tovix::workbook::detail {

WorkbookResult readXls(const QString &path, const WorkbookLimits &limits);
WorkbookResult readXlsx(const QString &path, const WorkbookLimits &limits);

// The cached result of a formula cell of an .xls file's first sheet.
struct FormulaResult {
    int row;
    int column;
    QString text;
};
// Read from the workbook stream's records (FreeXL leaves formula cells empty).
std::vector<FormulaResult> xlsFormulaResults(const QByteArray &book);

inline WorkbookResult failure(WorkbookError error, const QString &detail)
{
    WorkbookResult r;
    r.error = error;
    r.detail = detail;
    return r;
}

} // namespace tovix::workbook::detail
