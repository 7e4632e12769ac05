#pragma once
// Reads the cell values of a workbook's first worksheet: .xls (BIFF, through
// FreeXL) and .xlsx (Office Open XML, through QuaZip), told apart by the
// file's content, not its name. A text as stored; a number as its value
// whatever its format shows (thousands separators, currency, percent,
// decimals): the plain form of numberText, a date as yyyy-mm-dd (cellValue
// in number_format.h); a formula's cached value. Reading is bounded by the
// limits below.
#include <QString>
#include <QStringList>
#include <set>
#include <utility>
#include <vector>

namespace tovix::workbook {

enum class WorkbookFormat { Unknown, Xls, Xlsx };

enum class WorkbookError {
    None,
    Unreadable, // missing or not readable
    Foreign,    // not a workbook
    Damaged,    // a workbook that cannot be read
    Encrypted,  // protected by a password
    TooLarge,   // beyond the limits
};

struct WorkbookLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;
    qint64 maxUnpackedBytes = 256LL * 1024 * 1024; // .xlsx: all parts read, unpacked
    int maxRows = 200000;                          // the last row holding a value
    int maxColumns = 256;                          // columns past this are not read
    qint64 maxXlsCells = 4000000;                  // .xls: rows x columns the sheet declares
    // .xlsx: what is built from the unpacked parts, bounded as their bytes are
    // (a short XML element can stand for a whole string, style or cell).
    int maxSharedStrings = 2000000;
    int maxStyles = 65536;  // cell styles and number formats
    qint64 maxCells = 4000000; // cells holding a value
};

// The first worksheet's cells: rows()[0] is worksheet row 1; a row holds its
// cells up to its last non-empty one, so a row may be shorter than another.
class Sheet {
public:
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Empty outside the cells read; row and column count from 0.
    QString cell(int row, int column) const;
    const std::vector<QStringList> &rows() const { return rows_; }

    void set(int row, int column, const QString &text);

    // A formula cell whose .xls file kept a number where its result is a
    // text, with no text after it: its text is not in the file.
    bool formulaTextLost(int row, int column) const { return textLost_.count({row, column}) > 0; }
    void markFormulaTextLost(int row, int column) { textLost_.insert({row, column}); }

private:
    std::vector<QStringList> rows_;
    std::set<std::pair<int, int>> textLost_;
};

struct WorkbookResult {
    WorkbookError error = WorkbookError::None;
    QString detail; // what went wrong, for the log; empty when read
    Sheet sheet;
    bool ok() const { return error == WorkbookError::None; }
};

// By the first bytes: the compound-file signature (.xls) or a zip (.xlsx).
WorkbookFormat detectFormat(const QString &path);

WorkbookResult readFirstSheet(const QString &path, const WorkbookLimits &limits = {});

// The texts of the rules above, shared by both formats.
QString numberText(double value);
// An Excel day serial (1900 or 1904 date system) as a date, with the time when
// the serial has one; timeOnly gives "hh:mm:ss" alone.
QString serialDateText(double serial, bool date1904, bool timeOnly = false);

} // namespace tovix::workbook
