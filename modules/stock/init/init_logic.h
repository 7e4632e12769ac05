#pragma once
// The initialisation tools' rules without a window: a sheet's rows, the
// upload of the item rows into D1801IMP in chunks, the checks of the staged
// rows, the numbering of the new categories, units and warehouses, the
// import batch, the customer, supplier and member statements and how they
// are sent, the clearing of all documents and the reports after each.
#include "platform/basekit/forms/data_access.h"
#include "platform/workbook/workbook_reader.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>
#include <vector>

namespace tovix::stock {

// ---- scanning a sheet

// The scanned rows (the grid g): the title row, then the data rows; each row
// holds `columns` cells.
struct ScannedRows {
    std::vector<QStringList> rows;
    QString names[3]; // the warehouses of Y1, Z1 and AA1 (the item sheet)
    int dataRows() const { return rows.size() > 1 ? int(rows.size()) - 1 : 0; }
};

constexpr int kItemColumns = 28;
constexpr int kItemLastRow = 80001;
constexpr int kPartnerColumns = 20;
constexpr int kPartnerLastRow = 60001;

// Rows 1, 2, … of the sheet until the first whose column C is empty (that
// row left out), at most up to lastRow; progress(n) after each row kept, n
// its number less one.
ScannedRows scanSheet(const tovix::workbook::Sheet &sheet, int columns, int lastRow,
                      const std::function<void(int)> &progress = {});

// The reader's refusal of a workbook, for the user.
QString unreadableWorkbookText(const QString &path, const tovix::workbook::WorkbookResult &result);

// ---- the upload into D1801IMP

constexpr int kUploadChunkRows = 50;

// One data row's insert into D1801IMP, CR LF ended.
QString stagingInsertSql(const QStringList &row);

struct UploadChunk {
    QString sql;
    int rows = 0;
    bool last = false; // the remainder after the last full chunk (sent under no module id)
};
// The data rows (the title row skipped) in chunks of 50; the first begins
// with emptying D1801IMP.
std::vector<UploadChunk> uploadChunks(const ScannedRows &scanned);

// "LOG/C" + yyyyMMdd + ".TXT" in the program folder.
QString uploadLogPath(const QString &programDir, const QDate &day);
// A refused chunk's entry: the time, "Mainform", the message and "Errmsg:"
// with its text (the file adds the closing CR LF).
QString uploadLogEntry(const QDateTime &at, const QString &message, const QString &sql);

struct UploadOutcome {
    int stored = 0, failed = 0;
};
// Sends the chunks, each answer examined: a refused one is written to the
// log and dropped, and the upload goes on. sent(done) after each chunk.
UploadOutcome uploadRows(tovix::basekit::DataAccess &data, const QString &moduleId,
                         const std::vector<UploadChunk> &chunks, const QString &logPath,
                         const std::function<void(int)> &sent = {});
QString uploadReport(const UploadOutcome &outcome, const QDate &day);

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
// The batch: everything cleared, the open period from the first day of
// today's month, the grids' rows, the staged items with their units and
// stock, the items' totals.
QString importBatchSql(const ImportGrids &grids, const QString &userId, const QDate &today);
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

struct PartnerSheet {
    int tag;                 // 21, 22, 23
    const char *file;        // in the program folder's r/
    const char *table;
    const char *clearSql;
    const char *what;        // 客户资料, 供应商资料, 会员资料
};
// By the import button's Tag; null for another.
const PartnerSheet *partnerSheet(int tag);
// A data row's insert.
QString partnerInsertSql(const PartnerSheet &sheet, const QStringList &row);

struct PartnerSend {
    QString sql;
    int rows = 0;
    bool last = false;
};
constexpr int kPartnerChunkRows = 10;
// With the clearing: one call holding it and every row. Without: every ten
// rows, then the remainder.
std::vector<PartnerSend> partnerPlan(const PartnerSheet &sheet, const ScannedRows &scanned, bool clearFirst);
QString partnerQuestion(const PartnerSheet &sheet);
// The refusal of a send: the Part's text by whether it was the last, how
// many rows are stored and the server's reason.
QString partnerFailureText(const PartnerSend &send, int stored, const QString &serverText);
inline const QString kPartnerDone = QStringLiteral("成功导入!");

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
