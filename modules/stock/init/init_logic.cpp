/*
 * Turns worksheet rows and dialog choices into the SQL batches the stock initialisation sends to
 * the server, and into the messages it shows. Item rows go through scanSheet, then uploadPlan,
 * which checks each row with stagingRowRefusal and packs accepted inserts into D1801IMP chunks,
 * then uploadRows, which empties the stage before sending the chunks and logs any refused SQL.
 * stagingChecks and codeFormatSql then work on the staged table, and importBatchSql rebuilds
 * categories, units, warehouses, items and opening stock from it, using the codes the numbering
 * functions propose. Customer, supplier and member sheets go through partnerSheet, partnerPlan
 * and, when clearing first, partnerClearingSql. clearingSql and clearedDocumentsSql empty the
 * documents and rebuild stock from the opening rows.
 */
#include "modules/stock/init/init_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/core/clock.h"
#include "platform/text/stored_length.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <set>

namespace tovix::stock {

using namespace tovix::basekit;

// ---- scanning a sheet

ScannedRows scanSheet(const tovix::workbook::Sheet &sheet, int columns, int lastRow,
                      const std::function<void(int)> &progress)
{
    ScannedRows out;
    // The header row's cells at columns 24 to 26 are the three warehouse names; they sit above the
    // quantity columns that the staging insert writes to X, Y and Z.
    for (int i = 0; i < 3; ++i)
        out.names[i] = sheet.cell(0, 24 + i);
    // Reading stops at lastRow or at the first row whose first three cells are all blank, so rows
    // after a blank gap are never read. Row 0, the header, is kept as rows[0], and every plan
    // starts from 1.
    for (int r = 0; r < lastRow; ++r) {
        if (sheet.cell(r, 0).trimmed().isEmpty() && sheet.cell(r, 1).trimmed().isEmpty() &&
            sheet.cell(r, 2).trimmed().isEmpty())
            break;
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            cells << sheet.cell(r, c);
            // A formula whose text result the file did not keep is recorded by (row, column), so
            // the plans can name that cell and refuse it.
            if (sheet.formulaTextLost(r, c))
                out.lostFormulas.insert({r, c});
        }
        out.rows.push_back(std::move(cells));
        if (progress)
            progress(r); // the worksheet row's number less one
    }
    return out;
}

QString unreadableWorkbookText(const QString &path, const tovix::workbook::WorkbookResult &result)
{
    return QStringLiteral("无法读取文件【") + path + QStringLiteral("】!\n原因: ") + result.detail;
}

QString sheetColumnName(int column)
{
    QString name;
    // Spreadsheet letters in bijective base 26: column 0 gives A and 25 gives Z, while 26 starts
    // with c=27, which yields A and then, with c=1, another A, so AA.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// ---- the upload into D1801IMP

namespace {

// Where a note points: "第5行" or "第5行K列(售价)".
QString atRow(int row) { return QStringLiteral("第%1行").arg(row + 1); }
// Rows are zero-based scan indexes, so row 4 reads 第5行, the worksheet's own row number.
QString atCell(int row, int column, const QString &caption)
{
    return atRow(row) + sheetColumnName(column) + QStringLiteral("列(") + caption + u')';
}

// A cell's number, or false when it holds none (a text "1,234" is none:
// the reader gives a number cell's value without separators).
bool cellNumber(const QString &text, double *value)
{
    // Built once: the C locale with group separators rejected, so "1,234" or a comma decimal fails
    // while "1234.5" passes.
    static const QLocale plain = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    const double v = plain.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// The staged text of a cell: trimmed, a single quote turned into a double one.
QString stagedText(const QString &cell)
{
    QString t = cell.trimmed();
    // Every single quote is replaced, so no ' reaches the quoted literal; a name typed as O'Neil
    // is staged as O"Neil.
    t.replace(u'\'', u'"');
    return t;
}

QString staged(const QString &cell) { return QuotedStr(stagedText(cell)); }

// Sheet columns (from 1) written as NULL when empty; 9, 12, 17 and 22 are
// always written as texts.
bool nullWhenEmpty(int column)
{
    // Columns are 1-based: 7 to 27 map to staging columns F to Z, and 9, 12, 17 and 22 land in H,
    // K, P and U, which the import batch later turns from '' into 0.
    return column >= 7 && column <= 27 && column != 9 && column != 12 && column != 17 && column != 22;
}

// Column is 1-based; a row shorter than the column gives an empty text instead of reading past its
// end.
QString cellOf(const QStringList &row, int column) { return column <= row.size() ? row[column - 1] : QString(); }

} // namespace

QString stagingInsertSql(const QStringList &row)
{
    // Values follow the column list: sheet columns 1 to 6 feed A, B, C, D, E and check_kc, with
    // GetPY's text of the name as pym after C, and columns 7 to 27 fill F to Z in order.
    QString sql = QStringLiteral("insert into d1801imp (A, B, C, pym,D ,E,check_kc, F, G, H, I, J, K, L, M, N, O, P, "
                                 "Q, R, S, T, U, V, W, X, Y, Z) values (");
    // The name as much as its column holds, and its initials likewise.
    const QString name = tovix::text::leftStored(stagedText(cellOf(row, 3)), 80);
    // Columns 1 and 6 keep only their first character; the name and its pym are cut by
    // tovix::text::leftStored, the measure storedLength uses for widths, not by character count.
    sql += QuotedStr(stagedText(cellOf(row, 1)).left(1)) + u',' + staged(cellOf(row, 2)) + u',' + QuotedStr(name) +
           u',' + QuotedStr(tovix::text::leftStored(stagedText(GetPY(name)), 40)) + u',' + staged(cellOf(row, 4)) + u',' +
           staged(cellOf(row, 5)) + u',' + QuotedStr(stagedText(cellOf(row, 6)).left(1));
    // For 7 to 27, an empty cell becomes NULL unless nullWhenEmpty excludes its column, in which
    // case it is written as ''.
    for (int c = 7; c <= 27; ++c) {
        const QString text = stagedText(cellOf(row, c));
        sql += u',' + (text.isEmpty() && nullWhenEmpty(c) ? QStringLiteral("NULL") : QuotedStr(text));
    }
    // Each insert ends with a semicolon and CRLF, so a chunk is just its rows' statements joined
    // together.
    return sql + QStringLiteral(");\r\n");
}

namespace {

// The item sheet's columns (from 0) past the name: what the stage holds.
struct ItemColumn {
    // Unlike cellOf's argument, column is 0-based here, so stagingRowRefusal adds one; width
    // applies only to texts and is compared with storedLength.
    int column = 0;
    const char *caption = "";
    bool number = false;
    int width = 0; // a text's stored bytes in D1801IMP
};
// Columns 0, 2 and 5 are absent: 0 and 5 are cut to one character on insert, and the name is cut
// to fit and checked separately for emptiness.
const ItemColumn kItemSheetColumns[] = {
    {.column = 1, .caption = "商品编码", .width = 40},
    {.column = 3, .caption = "规格", .width = 40},
    {.column = 4, .caption = "商品类别", .width = 80},
    {.column = 6, .caption = "产地", .width = 40},
    {.column = 7, .caption = "会员价", .number = true},
    {.column = 8, .caption = "批发价", .number = true},
    {.column = 9, .caption = "基本单位", .width = 40},
    {.column = 10, .caption = "售价", .number = true},
    {.column = 11, .caption = "进价", .number = true},
    {.column = 12, .caption = "条码", .width = 40},
    {.column = 13, .caption = "单位2", .width = 40},
    {.column = 14, .caption = "单位2换算", .number = true},
    {.column = 15, .caption = "单位2售价", .number = true},
    {.column = 16, .caption = "单位2进价", .number = true},
    {.column = 17, .caption = "单位2条码", .width = 40},
    {.column = 18, .caption = "单位3", .width = 40},
    {.column = 19, .caption = "单位3换算", .number = true},
    {.column = 20, .caption = "单位3售价", .number = true},
    {.column = 21, .caption = "单位3进价", .number = true},
    {.column = 22, .caption = "单位3条码", .width = 40},
    {.column = 23, .caption = "成本价", .number = true},
    {.column = 24, .caption = "仓库1数量", .number = true},
    {.column = 25, .caption = "仓库2数量", .number = true},
    {.column = 26, .caption = "仓库3数量", .number = true},
};

} // namespace

QString stagingRowRefusal(const ScannedRows &scanned, int row)
{
    const QStringList &cells = scanned.rows[size_t(row)];
    // Lost formulas are checked across all 27 columns first, so a formula cell refuses the row
    // even in a column the table skips.
    for (int c = 0; c < 27; ++c)
        if (scanned.lostFormulas.count({row, c}))
            return atRow(row) + sheetColumnName(c) +
                   QStringLiteral("列是公式,文件未存其文本结果,该商品未导入!");
    // The name is sheet column 3 (1-based), the value staged as C.
    if (cellOf(cells, 3).trimmed().isEmpty())
        return atRow(row) + QStringLiteral(": 品名不能为空,该商品未导入!");
    // Only the first failing column is reported: for a row with an over-long code and a bad price,
    // the code, being first in the table, is the one named.
    for (const ItemColumn &col : kItemSheetColumns) {
        const QString text = stagedText(cellOf(cells, col.column + 1));
        if (text.isEmpty())
            continue;
        double value = 0;
        // Number columns must parse fully in the C locale; text columns must fit their width, so a
        // 41-byte code against a width of 40 is refused.
        if (col.number && !cellNumber(text, &value))
            return atCell(row, col.column, QString::fromUtf8(col.caption)) + QStringLiteral(": 【") + text +
                   QStringLiteral("】不是数字,该商品未导入!");
        if (!col.number && tovix::text::storedLength(text) > col.width)
            return atCell(row, col.column, QString::fromUtf8(col.caption)) +
                   QStringLiteral(": 超过%1个字节,该商品未导入!").arg(col.width);
    }
    return {};
}

UploadPlan uploadPlan(const ScannedRows &scanned)
{
    UploadPlan plan;
    plan.read = scanned.dataRows();
    UploadChunk current;
    // r starts at 1 to skip the header; a refused row adds its note and no SQL, so chunk sizes
    // count only accepted rows.
    for (size_t r = 1; r < scanned.rows.size(); ++r) {
        if (const QString note = stagingRowRefusal(scanned, int(r)); !note.isEmpty()) {
            plan.notes << note;
            continue;
        }
        current.sql += stagingInsertSql(scanned.rows[r]);
        // A chunk closes as soon as it holds kUploadChunkRows statements; chunks closed here keep
        // last false.
        if (++current.rows == kUploadChunkRows) {
            plan.chunks.push_back(std::move(current));
            current = UploadChunk{};
        }
    }
    // Only a leftover partial chunk is flagged last; when accepted rows fill whole chunks exactly,
    // no chunk carries the flag, and a plan with no accepted rows has no chunks.
    if (current.rows > 0) {
        current.last = true;
        plan.chunks.push_back(std::move(current));
    }
    return plan;
}

QString uploadLogPath(const QString &programDir, const QDate &day)
{
    // Gives programDir/LOG/C followed by the yyyyMMdd day and .TXT, one log per day; uploadReport
    // names the same relative path.
    return QDir(programDir).filePath(QStringLiteral("LOG/C") + day.toString(QStringLiteral("yyyyMMdd")) +
                                     QStringLiteral(".TXT"));
}

QString uploadLogEntry(const QDateTime &at, const QString &message, const QString &sql)
{
    // The entry holds the timestamp, a Mainform line, the message (the server's answer), then
    // Errmsg: followed by the refused SQL.
    return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("\r\nMainform\r\n") + message +
           QStringLiteral("\r\nErrmsg:") + sql;
}

UploadOutcome uploadRows(DataAccess &data, const QString &moduleId, const UploadPlan &plan, const QString &logPath,
                         const std::function<void(int)> &sent)
{
    UploadOutcome outcome;
    // Counts start from the plan: refused rows never reach the server and are kept apart from
    // failed ones.
    outcome.read = plan.read;
    outcome.refused = int(plan.notes.size());
    outcome.notes = plan.notes;
    const auto logRefusal = [&](const QString &answer, const QString &sql) {
        NewTxt(logPath);
        AppendTxt(uploadLogEntry(tovix::now(), answer, sql), logPath);
    };
    // The staging table is emptied first, so rows of an earlier upload never mix with this one;
    // only the exact answer Y counts as success.
    const QString cleared =
        data.execFlagged(moduleId, QString(), QStringLiteral("E"), kClearStagingSql, ExecFlags{}).text;
    // If clearing fails nothing is sent, every planned row counts as failed and the clearing SQL
    // is logged, so read equals refused plus failed.
    if (cleared != QLatin1String("Y")) {
        outcome.clearError = cleared;
        logRefusal(cleared, kClearStagingSql);
        for (const UploadChunk &chunk : plan.chunks)
            outcome.failed += chunk.rows;
        return outcome;
    }
    // A failed chunk does not stop the loop; later chunks are still sent and may be stored, so
    // stored and failed can both be non-zero.
    for (const UploadChunk &chunk : plan.chunks) {
        const QString answer =
            data.execFlagged(chunk.last ? QString() : moduleId, QString(), QStringLiteral("E"), chunk.sql, ExecFlags{})
                .text;
        if (answer == QLatin1String("Y")) {
            outcome.stored += chunk.rows;
        } else {
            outcome.failed += chunk.rows;
            logRefusal(answer, chunk.sql);
        }
        // sent gets the running total of rows answered, e.g. 250 after the third of chunks of 100,
        // 100 and 50.
        if (sent)
            sent(outcome.stored + outcome.failed);
    }
    return outcome;
}

namespace {
// The notes of refused rows, the first twenty of them.
QString noteList(const QStringList &notes)
{
    // Up to twenty notes, each on its own line, then one line with the full count; 35 notes show
    // twenty and then ……等35行.
    constexpr int kShown = 20;
    QString text;
    for (int i = 0; i < notes.size() && i < kShown; ++i)
        text += u'\n' + notes[i];
    if (notes.size() > kShown)
        text += QStringLiteral("\n……等%1行").arg(notes.size());
    return text;
}
} // namespace

QString uploadReport(const UploadOutcome &outcome, const QDate &day)
{
    // Order matters: a complete upload reports success, a clearing failure reports only that, and
    // otherwise the counts read, stored and refused plus failed are given.
    if (outcome.complete())
        return QStringLiteral("资料上传完毕!共上传记录") + QString::number(outcome.stored) +
               QStringLiteral("笔!请进行下一步数据验证!");
    // The log name is rebuilt from the pattern uploadLogPath uses, relative to the program folder.
    const QString log = QStringLiteral("LOG/C") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".TXT");
    if (!outcome.clearError.isEmpty())
        return QStringLiteral("资料上传失败!清空上传表出错,未上传任何记录,详见") + log + QStringLiteral("!\n") +
               outcome.clearError;
    QString text = QStringLiteral("资料上传失败!共读取%1行,已上传%2行,未上传%3行,不能导入,请修改后重新上传!")
                       .arg(outcome.read)
                       .arg(outcome.stored)
                       .arg(outcome.refused + outcome.failed);
    text += noteList(outcome.notes);
    if (outcome.failed > 0)
        text += QStringLiteral("\n另有%1行被服务器拒绝,详见").arg(outcome.failed) + log + u'!';
    return text;
}

QString uploadRefusal(const std::optional<UploadOutcome> &last)
{
    // No upload yet, or a complete one, gives an empty refusal; otherwise it counts every row not
    // stored, so 120 read and 100 stored gives 20.
    if (!last || last->complete())
        return {};
    return QStringLiteral("上次上传失败,有%1行未上传!请修改后重新上传,再进行此步骤。")
        .arg(last->read - last->stored);
}

// ---- the checks of the staged rows

std::span<const StagingCheck> stagingChecks()
{
    // Each entry pairs a query on D1801IMP with its message: duplicate non-blank codes in B,
    // conversion ratios N or S of 1 or 0, a unit in M or R without its ratio, and two of the units
    // I, M and R being equal.
    static const StagingCheck checks[] = {
        {"SELECT COUNT(B) AS B FROM D1801IMP where b<>'' GROUP BY B HAVING (COUNT(B) > 1)", "存在重复的商品编号!"},
        {"SELECT * FROM D1801IMP WHERE (N=1) OR (S=1) OR (N=0) OR (S=0)", "副单位的转换比例不能是 1 或者 是 0!"},
        {"SELECT * FROM D1801IMP WHERE (M IS NOT NULL) AND (N IS NULL)", "副单位2填写了单位而转换比例没有填写!"},
        {"SELECT * FROM D1801IMP WHERE (R IS NOT NULL) AND (S IS NULL)", "副单位3填写了单位而转换比例没有填写!"},
        {"SELECT * FROM D1801IMP WHERE (I = M) OR (M = R) OR (I = R)",
         "如果一个商品有两个以上的单位，其中三个单位不能有两个相同!"},
    };
    return checks;
}

// ---- numbering

QString categoryCode(int a, int count)
{
    const QString text = QString::number(a + 100);
    // a is 1-based and a+100 has three digits for a below 900. With 100 names or fewer the last
    // two are kept, so 5 gives 05; with more, the first three, so 5 gives 105 and 120 gives 220.
    return count > 100 ? text.left(3) : text.right(2);
}

// Two digits from a+100: 7 gives 07, but 100 gives 00 and 101 gives 01 again, repeats that
// importCodeRefusal refuses.
QString unitCode(int a) { return QString::number(a + 100).right(2); }

std::vector<CodedName> numberCategories(const QStringList &names)
{
    std::vector<CodedName> out;
    // Codes follow list order from 1, and the total count decides the width for all of them.
    for (int i = 0; i < names.size(); ++i)
        out.push_back({categoryCode(i + 1, int(names.size())), names[i], 0});
    return out;
}

std::vector<CodedName> numberUnits(const QStringList &names)
{
    std::vector<CodedName> out;
    for (int i = 0; i < names.size(); ++i)
        out.push_back({unitCode(i + 1), names[i], 0});
    return out;
}

std::vector<CodedName> numberWarehouses(const QString (&names)[3], const bool (&hasQuantity)[3])
{
    std::vector<CodedName> out;
    // Only named slots with a quantity get a code, numbered by position among those kept, while id
    // keeps the 1-based slot: slots 1 and 3 give 01 with id 1 and 02 with id 3; importBatchSql
    // picks column X, Y or Z by that id.
    for (int i = 0; i < 3; ++i)
        if (!names[i].isEmpty() && hasQuantity[i])
            out.push_back({unitCode(int(out.size()) + 1), names[i], i + 1});
    return out;
}

QStringList codeFormatSql(const std::vector<CodedName> &categories, bool byCategory, int digits)
{
    // 1000000000+@i has ten characters, so taking its last digits pads with zeros: with digits 4
    // and @i 7, substring from 7 of 1000000007 gives 0007.
    const QString serial = QStringLiteral("substring(convert(varchar(10),1000000000+@i),") + sqlInt(10 - digits + 1) +
                           u',' + sqlInt(digits) + u')';
    // The update assigns @i as it walks the rows, so each updated row gets the next number from 1.
    const QString counter = QStringLiteral("DECLARE @i int Set @i = 0 Update D1801IMP Set @i = @i + 1,b =");
    QStringList out;
    // Without categories one statement numbers every staged row; with them there is one statement
    // per category, each declaring its own @i, so numbering restarts at 1 in each category behind
    // its code, e.g. 05 then 0001.
    if (!byCategory) {
        out << counter + u' ' + serial;
        return out;
    }
    for (const CodedName &c : categories)
        out << counter + QuotedStr(c.code) + u'+' + serial + QStringLiteral(" where e=") + QuotedStr(c.name);
    return out;
}

// ---- the import batch

QString importCodeRefusal(const ImportGrids &grids)
{
    // Each grid is checked on its own, so one code used in both categories and units is accepted;
    // codes are compared trimmed, and the first empty or repeated one ends the check.
    for (const auto *rows : {&grids.categories, &grids.units, &grids.warehouses}) {
        std::set<QString> seen;
        for (const CodedName &r : *rows) {
            const QString code = r.code.trimmed();
            if (code.isEmpty())
                return QStringLiteral("【编号】不能为空!");
            if (!seen.insert(code).second)
                return QStringLiteral("编号【") + code + QStringLiteral("】重复,请更改后再导入!");
        }
    }
    return {};
}

QString importBatchSql(const ImportGrids &grids, const QString &userId, const QDate &today)
{
    // Nothing without staged rows: an empty stage would only clear.
    QString sql = QStringLiteral("IF NOT EXISTS (SELECT 1 FROM D1801IMP) BEGIN RAISERROR(") + QuotedStr(kEmptyStaging) +
                  QStringLiteral(",16,1); RETURN; END;\r\n");
    // Every document, till record and log; the warehouse rights, count
    // entries and promotions too, which hang on the codes the import reuses.
    sql += QStringLiteral(
        "DELETE FROM[D631];DELETE FROM[D641];DELETE FROM[D8403];DELETE FROM[D8402];DELETE FROM[D8401];"
        "DELETE FROM[D8305];DELETE FROM[D8304];DELETE FROM[D8303];DELETE FROM[D8302];DELETE FROM[D8300];"
        "DELETE FROM[D8301];DELETE FROM[D8203];DELETE FROM[D8202];DELETE FROM[D8201];DELETE FROM[D8100];"
        "DELETE FROM[D8103];DELETE FROM[D8102];DELETE FROM[D8101];DELETE FROM[D712];DELETE FROM[D713];"
        "DELETE FROM[D704B];DELETE FROM[D704A];DELETE FROM[D704];"
        "DELETE FROM[SYS_LOG_ERR];DELETE FROM[SYS_LOG_IUD];DELETE FROM[SYS_LOG_LOGIN];DELETE FROM[SYS_back];"
        "DELETE FROM[sys_USER_CK];"
        "delete from d1802;delete from d1801dw;delete from d1801  where class_id is not null;delete from d1003;"
        "delete from d1004;delete from d703;delete from d701;delete from d1007;");
    // CK_END_DATE becomes the first day of today's month.
    sql += QStringLiteral("update SYS_CO SET CK_END_DATE =") + sqlDate(QDate(today.year(), today.month(), 1)) +
           QStringLiteral(";\r\n");
    // Codes are trimmed as importCodeRefusal compared them; names go in as the grid shows them.
    for (const CodedName &c : grids.categories)
        sql += QStringLiteral("INSERT INTO D1004 (CLASS_ID, CLASS_NAME, CLASS_NOTE, OID, PYM) VALUES (") +
               QuotedStr(c.code.trimmed()) + u',' + QuotedStr(c.name) + QStringLiteral(",null,'Z',") +
               QuotedStr(GetPY(c.name)) + QStringLiteral(");\r\n");
    for (const CodedName &u : grids.units)
        sql += QStringLiteral("INSERT INTO D1003 (DW_ID, DW_NAME, DW_NOTE, PYM) VALUES (") +
               QuotedStr(u.code.trimmed()) + u',' + QuotedStr(u.name) + QStringLiteral(",null,") +
               QuotedStr(GetPY(u.name)) + QStringLiteral(");\r\n");
    QString stock;
    for (const CodedName &w : grids.warehouses) {
        const QString code = QuotedStr(w.code.trimmed());
        const QString name = w.name.trimmed();
        sql += QStringLiteral("INSERT INTO D1007 (CK_ID, CK_NAME, CK_GL, CK_TEL, CK_ADDR, CK_NOTE, OID, PYM) VALUES (") +
               code + u',' + QuotedStr(name) + QStringLiteral(",'','','','','Z',") + QuotedStr(GetPY(name)) +
               QStringLiteral(");\r\n");
        // id picks the staged quantity column: 1 is X, 2 is Y and any other is Z, the three
        // warehouse quantity columns.
        const QString q = w.id == 1 ? QStringLiteral("X") : w.id == 2 ? QStringLiteral("Y") : QStringLiteral("Z");
        // Only staged rows whose quantity is 0 or more get an opening row, since a NULL quantity
        // fails the comparison. Money is quantity times W, the cost price, or 0 when either is
        // NULL, and the same step grants userId the warehouse right.
        stock += QStringLiteral("INSERT INTO D1802  (BDATE, WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, DJ, CK_KW, "
                                "CK_ACCL) SELECT GETDATE() AS BDATE, B, ") +
                 code + QStringLiteral(" AS CK_ID,") + q + QStringLiteral(" AS kc, ") + q +
                 QStringLiteral(" AS begin_sl, ISNULL(") + q +
                 QStringLiteral(" * W,0) AS money, 0 AS DJ, NULL AS Expr1, 0 AS CK_ACCL  FROM D1801IMP  WHERE (") + q +
                 QStringLiteral(" >= 0);insert into sys_USER_ck VALUES (") + QuotedStr(userId) + u',' + code +
                 QStringLiteral(",1);\r\n");
    }
    // Non-null A values other than '0' become '1', and CHECK_KC values other than '1' become '0';
    // missing prices become 0 before being copied. Items join D1004 on the category name, so a row
    // whose E matches no category is not inserted. The joins on D1003 unit names decide the unit
    // rows: the base unit with T=1 and ratio 1, and each secondary one with T=0 and its ratio N or
    // S.
    sql += QStringLiteral(
        "update D1801IMP set A='1' WHERE A<>'0';update D1801IMP set CHECK_KC='0' WHERE CHECK_KC<>'1';"
        "update D1801IMP set k=0 where k is null;update D1801IMP set j=0 where j is null;"
        "update D1801IMP set G=0 where G is null;update D1801IMP set H=0 where H is null;\r\n"
        // The prices the upload always writes as texts: an empty one is no number.
        "update D1801IMP set H=0 where H='';update D1801IMP set K=0 where K='';"
        "update D1801IMP set P=0 where P='';update D1801IMP set U=0 where U='';\r\n"
        "INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, WL_YS, CLASS_ID, BDATE, CD, USER_ID, PYM,KC,DJ,MONEY,T,check_kc) "
        "SELECT D1801IMP.B, D1801IMP.C, D1801IMP.D, D1801IMP.A, D1004.CLASS_ID,  getdate(), D1801IMP.F,'ADMIN' AS U, "
        "D1801IMP.PYM,0 AS KC,0 AS DJ,0 AS MON,0 AS T,check_kc FROM D1801IMP INNER JOIN  "
        "D1004 ON D1801IMP.E = D1004.CLASS_NAME ; \r\n"
        "INSERT INTO D1801DW (T, ABASE, WL_ID, DW_ID, SJ, CGJ, VIPSJ,PFJ,TM) "
        "SELECT 1 AS Expr1, 1 AS Expr2, D1801IMP.B, D1003.DW_ID, D1801IMP.J, D1801IMP.K,D1801IMP.G,D1801IMP.H, "
        "D1801IMP.L  FROM D1801IMP INNER JOIN  D1003 ON D1801IMP.I = D1003.DW_NAME; \r\n"
        "INSERT INTO D1801DW (T, ABASE, WL_ID, DW_ID, SJ, CGJ, TM) "
        "SELECT 0 AS Expr1, D1801IMP.N, D1801IMP.B, D1003.DW_ID, D1801IMP.O, D1801IMP.P, "
        "D1801IMP.Q  FROM D1801IMP INNER JOIN  D1003 ON D1801IMP.M = D1003.DW_NAME; \r\n"
        "INSERT INTO D1801DW (T, ABASE, WL_ID, DW_ID, SJ, CGJ, TM) "
        "SELECT 0 AS Expr1, D1801IMP.S, D1801IMP.B, D1003.DW_ID, D1801IMP.T, D1801IMP.U, "
        "D1801IMP.V  FROM D1801IMP INNER JOIN  D1003 ON D1801IMP.R = D1003.DW_NAME; \r\n");
    // Opening stock rows come after the item and unit inserts and before the totals update, which
    // sums them per item.
    sql += stock;
    // Each item's KC and MONEY become its opening quantity and money summed over warehouses, and
    // DJ is set only where KC is positive: 4 at 20 and 6 at 40 give KC 10, MONEY 60, DJ 6.
    sql += QStringLiteral(
        "update d1801  set KC=B.SL, MONEY=B.M FROM (SELECT WL_ID, SUM(BEGIN_SL) AS SL, SUM(BEGIN_MONEY) AS M "
        "FROM D1802 GROUP BY WL_ID) B WHERE D1801.WL_ID=B.WL_ID; UPDATE D1801 set dj=money/kc where kc>0;");
    return sql;
}

QString importReport(const ImportCounts &c)
{
    QString text = QStringLiteral("系统已成功导入资料!\n类别%1个,单位%2个,仓库%3个,商品%4个,商品单位%5条,库存%6条。")
                       .arg(c.categories)
                       .arg(c.units)
                       .arg(c.warehouses)
                       .arg(c.items)
                       .arg(c.unitRows)
                       .arg(c.stockRows);
    // The two extra lines appear only when their counts are positive.
    if (c.notImported > 0)
        text += QStringLiteral("\n类别不符未导入的商品%1个。").arg(c.notImported);
    if (c.withoutUnit > 0)
        text += QStringLiteral("\n基本单位为空、未写入单位的商品%1个。").arg(c.withoutUnit);
    return text;
}

QString importFailureText(const QString &serverText) { return QStringLiteral("导入失败!\n") + serverText; }

// ---- customers, suppliers and members

namespace {
using enum PartnerCell;
// Order is the sheet's column order: entry c reads sheet column c+1, and the second entry is the
// name that PYM follows. Widths are stored bytes as storedLength counts them.
const PartnerColumn kPartnerSheetColumns[] = {
    {.field = "KH_GYS_ID", .caption = "编号", .width = 10},
    {.field = "KG_NAME", .caption = "简称", .width = 40},
    {.field = "FULL_NAME", .caption = "全称", .width = 40},
    {.field = "FZR", .caption = "负责人", .width = 20},
    {.field = "TEL", .caption = "电话", .width = 50},
    {.field = "TEL1", .caption = "电话1", .width = 50},
    {.field = "FAX", .caption = "传真", .width = 30},
    {.field = "GRADE", .caption = "等级", .width = 2},
    {.field = "ADDR_ID", .caption = "地区", .width = 4},
    {.field = "SEND_ID", .caption = "送货方式", .width = 2},
    {.field = "BDATE", .caption = "开始日期", .kind = Date},
    {.field = "EDATE", .caption = "结束日期", .kind = Date},
    {.field = "ADDR", .caption = "地址", .width = 100},
    {.field = "EMAIL", .caption = "邮箱", .width = 100},
    {.field = "WEB", .caption = "网址", .width = 100},
    {.field = "NOTE", .caption = "备注", .width = 100},
    {.field = "BEGIN_MONEY", .caption = "期初余额", .kind = Number},
};
// VIPZK reads an empty cell as 1 before parsing; BIRDATE is text of at most 5 bytes, room for
// MM-dd.
const PartnerColumn kMemberColumns[] = {
    {.field = "VIPID", .caption = "卡号", .width = 30},
    {.field = "VIPNAME", .caption = "姓名", .width = 20},
    {.field = "VIPTEL", .caption = "电话", .width = 30},
    {.field = "VIPFAX", .caption = "传真", .width = 30},
    {.field = "VIPADD", .caption = "地址", .width = 100},
    {.field = "VIPEMAIL", .caption = "邮箱", .width = 30},
    {.field = "VIPNUM", .caption = "证件号", .width = 30},
    {.field = "BDATE", .caption = "开始日期", .kind = Date},
    {.field = "EDATE", .caption = "结束日期", .kind = Date},
    {.field = "BIRDATE", .caption = "生日", .kind = Birthday, .width = 5},
    {.field = "VIPGRARD", .caption = "等级", .width = 1},
    {.field = "VIPZK", .caption = "折扣", .kind = Number, .emptyNumber = "1"},
    {.field = "VIPF", .caption = "积分", .kind = Number},
    {.field = "VIPM", .caption = "储值", .kind = Number},
    {.field = "VIPNOTE", .caption = "备注", .width = 100},
    {.field = "T", .caption = "类型", .kind = Number},
};
// Tables whose rows refer to a partner by its key; partnerClearingSql refuses to clear while any
// such row exists.
const char *const kCustomerUse[] = {"D8100", "D8101", "D8102", "D8103", "D631", "D631A"};
const char *const kSupplierUse[] = {"D8201", "D8202", "D8203", "D641", "D641A"};
const char *const kMemberUse[] = {"D712"};

// tag picks the sheet. Customers and suppliers share the column layout and also block clearing on
// an opening balance; members do not.
const PartnerSheet kPartnerSheets[] = {
    {.tag = 21, .file = "kh.xls", .table = "D1102", .clearSql = "delete from d1102;", .what = "客户资料",
     .who = "客户", .key = "KH_GYS_ID", .name = "KG_NAME", .nameCaption = "名称", .columns = kPartnerSheetColumns,
     .usedBy = kCustomerUse, .openingBalance = true},
    {.tag = 22, .file = "gys.xls", .table = "D1103", .clearSql = "delete  from d1103;", .what = "供应商资料",
     .who = "供应商", .key = "KH_GYS_ID", .name = "KG_NAME", .nameCaption = "名称", .columns = kPartnerSheetColumns,
     .usedBy = kSupplierUse, .openingBalance = true},
    {.tag = 23, .file = "vip.xls", .table = "D702", .clearSql = "delete from D702;", .what = "会员资料",
     .who = "会员", .key = "VIPID", .name = "VIPNAME", .nameCaption = "姓名", .columns = kMemberColumns,
     .usedBy = kMemberUse, .openingBalance = false},
};

// A date cell: yyyy-mm-dd as the reader writes a date, or with / . or
// 年月日 between its parts, a time optional.
bool partnerDate(const QString &text, QDateTime *at)
{
    // A four-digit year, then month and day of one or two digits, separated by -, / or . or by 年
    // and 月 with an optional 日; a time in hours and minutes, seconds optional, may follow after
    // spaces or T.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Absent time groups capture empty text, which toInt reads as 0, so a bare date means
    // midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The parts must form a real date and time: month 13, or day 31 in a 30-day month, fails.
    if (!day.isValid() || !time.isValid())
        return false;
    *at = QDateTime(day, time);
    return true;
}

// A birthday's text: a date gives its month and day.
QString birthdayText(const QString &text)
{
    QDateTime at;
    // A text that is not a date is kept as typed, trimmed, and must still fit the column's width.
    return partnerDate(text, &at) ? at.date().toString(QStringLiteral("MM-dd")) : text.trimmed();
}

QString partnerValue(const PartnerColumn &column, const QString &cell)
{
    const QString text = cell.trimmed();
    switch (column.kind) {
    case Text:
        return QuotedStr(text);
    case Birthday:
        return QuotedStr(birthdayText(text));
    case Number: {
        double value = 0;
        // An empty cell parses emptyNumber instead, so VIPZK becomes 1; text that still does not
        // parse gives NULL.
        if (!cellNumber(text.isEmpty() ? QString::fromUtf8(column.emptyNumber) : text, &value))
            return QStringLiteral("NULL");
        return sqlValue(QVariant(value));
    }
    case Date: {
        QDateTime at;
        if (!partnerDate(text, &at))
            return QStringLiteral("NULL");
        // Midnight is written as a date alone, any other time as a date and time.
        return at.time() == QTime(0, 0) ? sqlDate(at.date()) : sqlDateTime(at);
    }
    }
    return QStringLiteral("NULL");
}

// Sheet column 2 holds the name in both layouts.
bool emptyName(const QStringList &row) { return cellOf(row, 2).trimmed().isEmpty(); }

} // namespace

const PartnerSheet *partnerSheet(int tag)
{
    // Gives null for a tag not in the table.
    for (const PartnerSheet &s : kPartnerSheets)
        if (s.tag == tag)
            return &s;
    return nullptr;
}

QString partnerValueRefusal(const PartnerSheet &sheet, const ScannedRows &scanned, int row)
{
    const QStringList &cells = scanned.rows[size_t(row)];
    // Columns are checked left to right, and the first problem refuses the whole import, unlike an
    // empty name, which only skips its row.
    for (int c = 0; c < int(sheet.columns.size()); ++c) {
        const PartnerColumn &column = sheet.columns[size_t(c)];
        const QString caption = QString::fromUtf8(column.caption);
        if (scanned.lostFormulas.count({row, c}))
            return atCell(row, c, caption) + QStringLiteral(": 是公式,文件未存其文本结果,导入未执行!");
        const QString text = cellOf(cells, c + 1).trimmed();
        if (text.isEmpty())
            continue;
        double number = 0;
        QDateTime at;
        const QString bad = atCell(row, c, caption) + QStringLiteral(": 【") + text + QStringLiteral("】");
        switch (column.kind) {
        case Number:
            if (!cellNumber(text, &number))
                return bad + QStringLiteral("不是数字,导入未执行!");
            break;
        case Date:
            if (!partnerDate(text, &at))
                return bad + QStringLiteral("不是日期,导入未执行!");
            break;
        case Text:
        case Birthday:
            // A birthday is measured after conversion, so a full date passes the 5-byte limit as
            // MM-dd.
            if (tovix::text::storedLength(column.kind == Text ? text : birthdayText(text)) > column.width)
                return bad + QStringLiteral("超过%1个字节,导入未执行!").arg(column.width);
            break;
        }
    }
    return {};
}

QString partnerInsertSql(const PartnerSheet &sheet, const QStringList &row)
{
    QStringList fields, values;
    // Fields and values are built in the same order, so each value lines up with its field; cells
    // past the row's end read empty.
    for (int c = 0; c < int(sheet.columns.size()); ++c) {
        const PartnerColumn &column = sheet.columns[size_t(c)];
        fields << QLatin1String(column.field);
        values << partnerValue(column, cellOf(row, c + 1));
        if (c == 1) { // the name's initials follow it
            fields << QStringLiteral("PYM");
            values << QuotedStr(GetPY(cellOf(row, 2).trimmed()));
        }
    }
    // Tag 23 is the member sheet, whose table gets no KM_IDA and KM_IDB.
    if (sheet.tag != 23) {
        fields << QStringLiteral("KM_IDA") << QStringLiteral("KM_IDB");
        values << QStringLiteral("'A'") << QStringLiteral("'A'");
    }
    return QStringLiteral("INSERT INTO ") + QLatin1String(sheet.table) + QStringLiteral(" (") +
           fields.join(u',') + QStringLiteral(")VALUES(") + values.join(u',') + QStringLiteral(");\r\n");
}

QString partnerClearingSql(const PartnerSheet &sheet)
{
    const QString key = QLatin1String(sheet.key);
    QStringList uses;
    // A partner blocks clearing when it has a non-zero opening balance (on sheets with one) or
    // appears in any usedBy table; the conditions are joined with OR.
    if (sheet.openingBalance)
        uses << QStringLiteral("P.BEGIN_MONEY <> 0");
    for (const char *table : sheet.usedBy)
        uses << QStringLiteral("EXISTS (SELECT 1 FROM %1 U WHERE U.%2 = P.%2)").arg(QLatin1String(table), key);
    const QString message = QString::fromUtf8(sheet.who) + QStringLiteral("【");
    // Finds the first blocking partner by key and, if there is one, raises its key and name with
    // kPartnerInUse and returns before clearSql runs. The '%s' is RAISERROR's placeholder for
    // @INUSE_TEXT; QString::arg replaces only %1 to %99, so it passes through.
    return QStringLiteral("DECLARE @INUSE varchar(200); SET @INUSE = NULL; SELECT TOP 1 @INUSE = P.%1 + ' ' + "
                          "ISNULL(P.%2, '') FROM %3 P WHERE %4 ORDER BY P.%1; IF @INUSE IS NOT NULL BEGIN "
                          "DECLARE @INUSE_TEXT varchar(400); SET @INUSE_TEXT = %5 + @INUSE + %6; "
                          "RAISERROR('%s',16,1,@INUSE_TEXT); RETURN; END;\r\n")
               .arg(key, QLatin1String(sheet.name), QLatin1String(sheet.table), uses.join(QStringLiteral(" OR ")),
                    QuotedStr(message), QuotedStr(kPartnerInUse)) +
           QLatin1String(sheet.clearSql);
}

PartnerPlan partnerPlan(const PartnerSheet &sheet, const ScannedRows &scanned, bool clearFirst)
{
    PartnerPlan plan;
    plan.read = scanned.dataRows();
    std::vector<int> rows;
    // Header row 0 is skipped. A row with an empty name is noted and skipped, while any bad value
    // ends planning with a refusal and no sends.
    for (int r = 1; r < int(scanned.rows.size()); ++r) {
        if (emptyName(scanned.rows[size_t(r)])) {
            plan.notes << atRow(r) + QStringLiteral(": ") + QString::fromUtf8(sheet.nameCaption) +
                              QStringLiteral("不能为空,该") + QString::fromUtf8(sheet.who) + QStringLiteral("未导入!");
            continue;
        }
        if (const QString refusal = partnerValueRefusal(sheet, scanned, r); !refusal.isEmpty()) {
            plan.refusal = refusal;
            return plan;
        }
        rows.push_back(r);
    }
    // With nothing to import the plan is a refusal carrying the skipped rows' notes; when clearing
    // was asked for, it adds that the old data was not cleared, since nothing is sent.
    if (rows.empty()) {
        plan.refusal = QStringLiteral("表中没有可导入的【") + QString::fromUtf8(sheet.what) + QStringLiteral("】!") +
                       (clearFirst ? QStringLiteral("原有资料未清空。") : QString()) + noteList(plan.notes);
        return plan;
    }
    PartnerSend current;
    // Clearing leads the first send, so it runs in the same batch as the inserts; if it raises,
    // its RETURN ends the batch and no row is inserted.
    if (clearFirst)
        current.sql = partnerClearingSql(sheet);
    for (const int r : rows) {
        current.sql += partnerInsertSql(sheet, scanned.rows[size_t(r)]);
        // With clearFirst every row stays in one send with the clearing, however many rows there
        // are; otherwise a send closes at kPartnerChunkRows rows.
        if (++current.rows == kPartnerChunkRows && !clearFirst) {
            plan.sends.push_back(std::move(current));
            current = PartnerSend{};
        }
    }
    // Only a leftover send is flagged last; an exact multiple of kPartnerChunkRows leaves none
    // flagged.
    if (current.rows > 0) {
        current.last = true;
        plan.sends.push_back(std::move(current));
    }
    return plan;
}

QString partnerQuestion(const PartnerSheet &sheet)
{
    return QStringLiteral("导入前将清空全部【") + QString::fromUtf8(sheet.what) +
           QStringLiteral("】,此操作不可恢复,确定要导入吗?");
}

QString partnerFailureText(const PartnerSend &send, int stored, const tovix::sql::ExecOutcome &answer)
{
    // kRaised marks an error raised by the batch itself, such as partnerClearingSql's in-use
    // refusal, and its text is shown as it is.
    if (answer.number == tovix::sql::errnum::kRaised)
        return QStringLiteral("导入失败!\n") + answer.text;
    // Any other failure is put down to a duplicate code; the two texts differ only in the comma
    // after 失败, chosen by whether this was the last send.
    QString text = send.last ? QStringLiteral("导入失败!,请检查编号是否重复!")
                             : QStringLiteral("导入失败,请检查编号是否重复!");
    return text + QStringLiteral("\n此前已导入记录%1笔。\n").arg(stored) + answer.text;
}

QString partnerReport(const PartnerPlan &plan, int stored)
{
    // The not-imported count covers only empty-name rows, since a bad value refuses the plan
    // before anything is sent.
    const QString counts = QStringLiteral("共读取%1行,导入%2行,未导入%3行。").arg(plan.read).arg(stored).arg(plan.notes.size());
    if (plan.notes.isEmpty())
        return kPartnerDone + u'\n' + counts;
    return QStringLiteral("导入完成,有%1行未导入!\n").arg(plan.notes.size()) + counts + noteList(plan.notes);
}

// ---- clearing all documents

namespace {
// These are the same 21 tables that clearingSql's first deletes empty, so summing their counts
// gives the number of documents those deletes remove.
const char *const kDocumentHeads[] = {"D631",  "D641",  "D8403", "D8402", "D8401", "D8305", "D8304",
                                      "D8303", "D8302", "D8300", "D8301", "D8203", "D8202", "D8201",
                                      "D8100", "D8103", "D8102", "D8101", "D712",  "D703",  "D713"};
} // namespace

QString clearingSql(bool keepOpening)
{
    // Every item's stock, price and money are zeroed first; the opening rows in D1802 then rebuild
    // them.
    QString sql = QStringLiteral(
        "DELETE FROM[D631];DELETE FROM[D641];DELETE FROM[D8403];DELETE FROM[D8402];DELETE FROM[D8401];"
        "DELETE FROM[D8305];DELETE FROM[D8304];DELETE FROM[D8303];DELETE FROM[D8302];DELETE FROM[D8300];"
        "DELETE FROM[D8301];DELETE FROM[D8203];DELETE FROM[D8202];DELETE FROM[D8201];DELETE FROM[D8100];"
        "DELETE FROM[D8103];DELETE FROM[D8102];DELETE FROM[D8101];DELETE FROM[D712];DELETE FROM[D703];"
        "DELETE FROM[D713];DELETE FROM[D704B];DELETE FROM[D704A];DELETE FROM[D704];DELETE FROM[SYS_LOG_IUD];"
        "update d1801 set kc = 0, dj = 0, money = 0;");
    // Without keepOpening the opening rows go too, so the updates that follow find nothing and
    // every item stays at zero.
    if (!keepOpening)
        sql += QStringLiteral("DELETE FROM[D1802];");
    // An item with an opening amount but no opening quantity keeps the zeros.
    sql += QStringLiteral("UPDATE D1802 SET KC=BEGIN_SL;UPDATE D1801 set KC = T.A, MONEY = T.B, DJ = T.B/T.A  FROM "
                          "(SELECT WL_ID, SUM(BEGIN_SL) as A, SUM(BEGIN_MONEY) as B FROM D1802 GROUP BY WL_ID) T "
                          "WHERE D1801.WL_ID = T.WL_ID and T.B > 0 and T.A <> 0");
    return sql;
}

QString clearedDocumentsSql()
{
    QStringList counts;
    for (const char *t : kDocumentHeads)
        counts << QStringLiteral("(SELECT COUNT(*) FROM ") + QLatin1String(t) + u')';
    // The result is one row with one value, the sum of a COUNT(*) subquery for each table.
    return QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + "));
}

QString clearingQuestion(bool keepOpening)
{
    // Only the bracketed part depends on keepOpening, saying whether opening stock is kept.
    return QStringLiteral("将清除所有单据") +
           (keepOpening ? QStringLiteral("(保留期初库存)") : QStringLiteral("(不保留库存初始值)")) +
           QStringLiteral(",此操作不可恢复,确定要清除吗?");
}

QString clearingReport(int documents)
{
    return QStringLiteral("单据已全部清除!\n共清除单据%1张。").arg(documents);
}

QString clearingFailureText(const QString &serverText) { return QStringLiteral("单据清除错误!\n") + serverText; }

} // namespace tovix::stock
