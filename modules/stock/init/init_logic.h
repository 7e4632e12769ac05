#pragma once
// The initialisation tools' rules without a window: a sheet's rows, the
// upload of the item rows into D1801IMP in chunks, the checks of the staged
// rows, the numbering of the new categories, units and warehouses, the
// import batch, the customer, supplier and member statements and how they
// are sent, the clearing of all documents and the reports after each.
#include "platform/basekit/forms/data_access.h"
#include "platform/core/sql_status.h"
#include "platform/workbook/workbook_reader.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace tovix::stock {

// ---- scanning a sheet

// The scanned rows (the grid g): the title row, then the data rows; each row
// holds `columns` cells. Row i of g is worksheet row i + 1.
struct ScannedRows {
    std::vector<QStringList> rows;
    QString names[3]; // the warehouses of Y1, Z1 and AA1 (the item sheet)
    // Cells (row of g, column from 0) holding a formula whose text the file
    // did not keep.
    std::set<std::pair<int, int>> lostFormulas;
    int dataRows() const { return rows.size() > 1 ? int(rows.size()) - 1 : 0; }
};

constexpr int kItemColumns = 28;
constexpr int kItemLastRow = 80001;
constexpr int kPartnerColumns = 20;
constexpr int kPartnerLastRow = 60001;

// Rows 1, 2, … of the sheet until the first whose columns A, B and C are all
// empty (that row left out), at most up to lastRow; progress(n) after each
// row kept, n its number less one.
ScannedRows scanSheet(const tovix::workbook::Sheet &sheet, int columns, int lastRow,
                      const std::function<void(int)> &progress = {});

// The reader's refusal of a workbook, for the user.
QString unreadableWorkbookText(const QString &path, const tovix::workbook::WorkbookResult &result);

// A worksheet column's letters: 0 A, 25 Z, 26 AA.
QString sheetColumnName(int column);

// ---- the upload into D1801IMP

constexpr int kUploadChunkRows = 50;

// Emptied in a statement of its own before the rows go.
inline const QString kClearStagingSql = QStringLiteral("delete from d1801imp;");

// Why a data row (row of g) cannot be staged, naming its worksheet row and
// column; "" when it can. An empty name, a formula without its text, a
// number column holding no number, a text longer than its column.
QString stagingRowRefusal(const ScannedRows &scanned, int row);

// One data row's insert into D1801IMP, CR LF ended.
QString stagingInsertSql(const QStringList &row);

struct UploadChunk {
    QString sql;
    int rows = 0;
    bool last = false; // the remainder after the last full chunk (sent under no module id)
};
struct UploadPlan {
    int read = 0;       // the data rows scanned
    QStringList notes;  // the rows refused, each with its note
    std::vector<UploadChunk> chunks; // the other rows in chunks of 50
};
UploadPlan uploadPlan(const ScannedRows &scanned);

// "LOG/C" + yyyyMMdd + ".TXT" in the program folder.
QString uploadLogPath(const QString &programDir, const QDate &day);
// A refused chunk's entry: the time, "Mainform", the message and "Errmsg:"
// with its text (the file adds the closing CR LF).
QString uploadLogEntry(const QDateTime &at, const QString &message, const QString &sql);

struct UploadOutcome {
    int read = 0;
    int stored = 0;
    int refused = 0;   // refused before sending
    int failed = 0;    // in chunks the server refused
    QStringList notes; // the refused rows'
    QString clearError; // the emptying was refused: nothing was sent
    // Every scanned row stored: the stage holds this sheet.
    bool complete() const { return read > 0 && stored == read; }
};
// Empties the stage, then sends the chunks, each answer examined: a refused
// one is written to the log and dropped, and the upload goes on. When the
// emptying is refused nothing else is sent. sent(done) after each chunk.
UploadOutcome uploadRows(tovix::basekit::DataAccess &data, const QString &moduleId, const UploadPlan &plan,
                         const QString &logPath, const std::function<void(int)> &sent = {});
QString uploadReport(const UploadOutcome &outcome, const QDate &day);
// The refusal of the checks, the confirmation and the import after an
// upload that did not store every row; "" after a complete one or none.
QString uploadRefusal(const std::optional<UploadOutcome> &last);

// ---- the checks of the staged rows

struct StagingCheck {
    const char *sql;  // a row: the check failed
    const char *text; // its notice
};
std::span<const StagingCheck> stagingChecks();
inline const QString kStagingPassed = QStringLiteral("资料验证完毕,资料符合导入格式,请进行下一步!");

// ---- numbering the new categories, units and warehouses

// The code of category a (from 1) among count: 101, 102, … past 100
// categories, otherwise 01 … 99 and 00.
QString categoryCode(int a, int count);
// 01, 02, … (the last two digits of a + 100).
QString unitCode(int a);

struct CodedName {
    QString code, name;
    int id = 0; // warehouses: the sheet column 1, 2 or 3
};
std::vector<CodedName> numberCategories(const QStringList &names);
std::vector<CodedName> numberUnits(const QStringList &names);
// The named warehouses whose column holds a quantity, 01 … in column order.
std::vector<CodedName> numberWarehouses(const QString (&names)[3], const bool (&hasQuantity)[3]);

// The staged category names (grouped from E), the unit names of I, M and R
// (distinct, non-empty, sorted) and whether X, Y and Z hold a quantity.
inline const QString kStagedCategoriesSql =
    QStringLiteral("SELECT '0000' AS CLASS_ID, E AS CLASS_NAME FROM D1801IMP GROUP BY E");
inline const QString kStagedUnitsSql = QStringLiteral(
    "SELECT I FROM (SELECT I FROM D1801IMP UNION SELECT M FROM D1801IMP UNION SELECT R FROM D1801IMP) U "
    "WHERE I IS NOT NULL AND I <> '' ORDER BY I");
inline const QString kStagedQuantitiesSql =
    QStringLiteral("SELECT COUNT(X), COUNT(Y), COUNT(Z) FROM D1801IMP");

// The code format: per category its code followed by an n-digit serial, or
// (no categories) an n-digit serial for every staged item.
QStringList codeFormatSql(const std::vector<CodedName> &categories, bool byCategory, int digits);
inline const QString kCodeFormatDone = QStringLiteral("格式化编码完成!导入的资料已按格式进行了编码!");

// ---- the import batch

struct ImportGrids {
    std::vector<CodedName> categories, units, warehouses;
};
// An empty or repeated code of any grid; "" when every code may be written.
QString importCodeRefusal(const ImportGrids &grids);
// The batch: refused (RAISERROR) when the stage holds no row; everything
// cleared, the open period from the first day of today's month, the grids'
// rows, the staged items with their units and stock, the items' totals.
QString importBatchSql(const ImportGrids &grids, const QString &userId, const QDate &today);
inline const QString kEmptyStaging = QStringLiteral("没有上传成功的资料,导入未执行!请重新上传。");
inline const QString kImportQuestion = QStringLiteral(
    "导入将删除全部业务单据、日志,以及商品、单位、类别、仓库和库存资料,再写入导入的资料。此操作不可恢复,确定要导入吗?");

// What the import wrote, read after it.
inline const QString kImportCountsSql = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM D1004), (SELECT COUNT(*) FROM D1003), (SELECT COUNT(*) FROM D1007),"
    " (SELECT COUNT(*) FROM D1801 WHERE CLASS_ID IS NOT NULL), (SELECT COUNT(*) FROM D1801DW),"
    " (SELECT COUNT(*) FROM D1802),"
    " (SELECT COUNT(*) FROM D1801IMP WHERE NOT EXISTS (SELECT 1 FROM D1004 WHERE D1004.CLASS_NAME = D1801IMP.E)),"
    " (SELECT COUNT(*) FROM D1801IMP INNER JOIN D1004 ON D1801IMP.E = D1004.CLASS_NAME"
    " WHERE ISNULL(D1801IMP.I, '') = '')");
struct ImportCounts {
    int categories = 0, units = 0, warehouses = 0, items = 0, unitRows = 0, stockRows = 0;
    int notImported = 0; // staged rows whose category matched nothing
    int withoutUnit = 0; // imported without a unit row (empty base unit)
};
QString importReport(const ImportCounts &counts);
QString importFailureText(const QString &serverText);

// ---- customers, suppliers and members

enum class PartnerCell {
    Text,     // trimmed; longer than its column: refused
    Number,   // a number, or the column's default when empty
    Date,     // yyyy-mm-dd (or with / . 年月日), a time optional; NULL when empty
    Birthday, // mm-dd: a date gives its month and day
};
struct PartnerColumn {
    const char *field;
    const char *caption;
    PartnerCell kind = PartnerCell::Text;
    int width = 0;                   // Text, Birthday: stored bytes
    const char *emptyNumber = "0";   // Number: the value of an empty cell
};

struct PartnerSheet {
    int tag;                 // 21, 22, 23
    const char *file;        // in the program folder's r/
    const char *table;
    const char *clearSql;
    const char *what;        // 客户资料, 供应商资料, 会员资料
    const char *who;         // 客户, 供应商, 会员
    const char *key;         // the code's column
    const char *name;        // the name's column
    const char *nameCaption; // 名称, 姓名
    std::span<const PartnerColumn> columns; // sheet columns A, B, … in order
    // Tables whose rows name a partner by `key` (a document, receipt, payment
    // or bill); and whether a stored opening balance (BEGIN_MONEY) keeps it.
    std::span<const char *const> usedBy;
    bool openingBalance;
};
// By the import button's Tag; null for another.
const PartnerSheet *partnerSheet(int tag);
// A data row's insert; every cell trimmed, numbers and dates as such.
QString partnerInsertSql(const PartnerSheet &sheet, const QStringList &row);
// Why a data row (row of g) cannot be written as it stands, naming its
// worksheet row and column; "" when it can. An empty name is no such
// refusal (the row alone is left out).
QString partnerValueRefusal(const PartnerSheet &sheet, const ScannedRows &scanned, int row);
// The clearing, refused inside the batch (RAISERROR, nothing deleted) while
// a stored partner is named by a document, receipt, payment or bill, or
// holds an opening balance; the message names one.
QString partnerClearingSql(const PartnerSheet &sheet);

struct PartnerSend {
    QString sql;
    int rows = 0;
    bool last = false;
};
constexpr int kPartnerChunkRows = 10;
struct PartnerPlan {
    int read = 0;          // the data rows scanned
    QStringList notes;     // rows left out (an empty name), each with its note
    QString refusal;       // the whole import refused: nothing is sent
    std::vector<PartnerSend> sends;
};
// With the clearing: one call holding it and every row. Without: every ten
// rows, then the remainder. Refused whole for a value that cannot be
// written, or when no row is left to import.
PartnerPlan partnerPlan(const PartnerSheet &sheet, const ScannedRows &scanned, bool clearFirst);
QString partnerQuestion(const PartnerSheet &sheet);
// The refusal of a send: a rule of the batch in its own words, else the
// duplicate-code text by whether it was the last, how many rows are stored
// and the server's reason.
QString partnerFailureText(const PartnerSend &send, int stored, const tovix::sql::ExecOutcome &answer);
inline const QString kPartnerDone = QStringLiteral("成功导入!");
inline const QString kPartnerInUse =
    QStringLiteral("】已有业务往来单据或期初余额,不能清空原有资料!导入未执行。");
// The closing notice: rows read, imported and left out, with their notes.
QString partnerReport(const PartnerPlan &plan, int stored);

// ---- clearing all documents

// Every document, till and promotion table and the operation log; the stock
// back to the opening values (keepOpening) or gone.
QString clearingSql(bool keepOpening);
// The document heads the clearing removes.
QString clearedDocumentsSql();
QString clearingQuestion(bool keepOpening);
QString clearingReport(int documents);
QString clearingFailureText(const QString &serverText);

// ---- the carry-forward dialog

inline const QString kOpenPeriodSql = QStringLiteral("select CK_END_DATE from sys_co");

} // namespace tovix::stock
