#include "modules/stock/init/init_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/core/clock.h"

#include <QDateTime>
#include <QDir>
#include <set>

namespace tovix::stock {

using namespace tovix::basekit;

// ---- scanning a sheet

ScannedRows scanSheet(const tovix::workbook::Sheet &sheet, int columns, int lastRow,
                      const std::function<void(int)> &progress)
{
    ScannedRows out;
    for (int i = 0; i < 3; ++i)
        out.names[i] = sheet.cell(0, 24 + i);
    for (int r = 0; r < lastRow; ++r) {
        if (sheet.cell(r, 2).trimmed().isEmpty())
            break;
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells << sheet.cell(r, c);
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

// ---- the upload into D1801IMP

namespace {

// The staged text of a cell: trimmed, a single quote turned into a double one.
QString stagedText(const QString &cell)
{
    QString t = cell.trimmed();
    t.replace(u'\'', u'"');
    return t;
}

QString staged(const QString &cell) { return QuotedStr(stagedText(cell)); }

// Sheet columns (from 1) written as NULL when empty; 9, 12, 17 and 22 are
// always written as texts.
bool nullWhenEmpty(int column)
{
    return column >= 7 && column <= 27 && column != 9 && column != 12 && column != 17 && column != 22;
}

QString cellOf(const QStringList &row, int column) { return column <= row.size() ? row[column - 1] : QString(); }

} // namespace

QString stagingInsertSql(const QStringList &row)
{
    QString sql = QStringLiteral("insert into d1801imp (A, B, C, pym,D ,E,check_kc, F, G, H, I, J, K, L, M, N, O, P, "
                                 "Q, R, S, T, U, V, W, X, Y, Z) values (");
    const QString name = stagedText(cellOf(row, 3)).left(80);
    sql += QuotedStr(stagedText(cellOf(row, 1)).left(1)) + u',' + staged(cellOf(row, 2)) + u',' + QuotedStr(name) +
           u',' + QuotedStr(stagedText(GetPY(cellOf(row, 3).trimmed()))) + u',' + staged(cellOf(row, 4)) + u',' +
           staged(cellOf(row, 5)) + u',' + QuotedStr(stagedText(cellOf(row, 6)).left(1));
    for (int c = 7; c <= 27; ++c) {
        const QString text = stagedText(cellOf(row, c));
        sql += u',' + (text.isEmpty() && nullWhenEmpty(c) ? QStringLiteral("NULL") : QuotedStr(text));
    }
    return sql + QStringLiteral(");\r\n");
}

std::vector<UploadChunk> uploadChunks(const ScannedRows &scanned)
{
    std::vector<UploadChunk> chunks;
    UploadChunk current{QStringLiteral("delete from d1801imp;"), 0, false};
    for (size_t r = 1; r < scanned.rows.size(); ++r) {
        current.sql += stagingInsertSql(scanned.rows[r]);
        if (++current.rows == kUploadChunkRows) {
            chunks.push_back(std::move(current));
            current = UploadChunk{};
        }
    }
    if (current.rows > 0 || chunks.empty()) {
        current.last = true;
        chunks.push_back(std::move(current));
    }
    return chunks;
}

QString uploadLogPath(const QString &programDir, const QDate &day)
{
    return QDir(programDir).filePath(QStringLiteral("LOG/C") + day.toString(QStringLiteral("yyyyMMdd")) +
                                     QStringLiteral(".TXT"));
}

QString uploadLogEntry(const QDateTime &at, const QString &message, const QString &sql)
{
    return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("\r\nMainform\r\n") + message +
           QStringLiteral("\r\nErrmsg:") + sql;
}

UploadOutcome uploadRows(DataAccess &data, const QString &moduleId, const std::vector<UploadChunk> &chunks,
                         const QString &logPath, const std::function<void(int)> &sent)
{
    UploadOutcome outcome;
    for (const UploadChunk &chunk : chunks) {
        const QString answer =
            data.execFlagged(chunk.last ? QString() : moduleId, QString(), QStringLiteral("E"), chunk.sql, ExecFlags{})
                .text;
        if (answer == QLatin1String("Y")) {
            outcome.stored += chunk.rows;
        } else {
            outcome.failed += chunk.rows;
            NewTxt(logPath);
            AppendTxt(uploadLogEntry(tovix::now(), answer, chunk.sql), logPath);
        }
        if (sent)
            sent(outcome.stored + outcome.failed);
    }
    return outcome;
}

QString uploadReport(const UploadOutcome &outcome, const QDate &day)
{
    if (outcome.failed == 0)
        return QStringLiteral("资料上传完毕!共上传记录") + QString::number(outcome.stored) +
               QStringLiteral("笔!请进行下一步数据验证!");
    return QStringLiteral("资料上传未全部成功!已上传") + QString::number(outcome.stored) + QStringLiteral("笔,失败") +
           QString::number(outcome.failed) + QStringLiteral("笔,详见LOG/C") +
           day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".TXT!");
}

// ---- the checks of the staged rows

std::span<const StagingCheck> stagingChecks()
{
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
    return count > 100 ? text.left(3) : text.right(2);
}

QString unitCode(int a) { return QString::number(a + 100).right(2); }

std::vector<CodedName> numberCategories(const QStringList &names)
{
    std::vector<CodedName> out;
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
    for (int i = 0; i < 3; ++i)
        if (!names[i].isEmpty() && hasQuantity[i])
            out.push_back({unitCode(int(out.size()) + 1), names[i], i + 1});
    return out;
}

QStringList codeFormatSql(const std::vector<CodedName> &categories, bool byCategory, int digits)
{
    const QString serial = QStringLiteral("substring(convert(varchar(10),1000000000+@i),") + sqlInt(10 - digits + 1) +
                           u',' + sqlInt(digits) + u')';
    const QString counter = QStringLiteral("DECLARE @i int Set @i = 0 Update D1801IMP Set @i = @i + 1,b =");
    QStringList out;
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
    // Every document, till record and log; the warehouse rights, count
    // entries and promotions too, which hang on the codes the import reuses.
    QString sql = QStringLiteral(
        "DELETE FROM[D631];DELETE FROM[D641];DELETE FROM[D8403];DELETE FROM[D8402];DELETE FROM[D8401];"
        "DELETE FROM[D8305];DELETE FROM[D8304];DELETE FROM[D8303];DELETE FROM[D8302];DELETE FROM[D8300];"
        "DELETE FROM[D8301];DELETE FROM[D8203];DELETE FROM[D8202];DELETE FROM[D8201];DELETE FROM[D8100];"
        "DELETE FROM[D8103];DELETE FROM[D8102];DELETE FROM[D8101];DELETE FROM[D712];DELETE FROM[D713];"
        "DELETE FROM[D704B];DELETE FROM[D704A];DELETE FROM[D704];"
        "DELETE FROM[SYS_LOG_ERR];DELETE FROM[SYS_LOG_IUD];DELETE FROM[SYS_LOG_LOGIN];DELETE FROM[SYS_back];"
        "DELETE FROM[sys_USER_CK];"
        "delete from d1802;delete from d1801dw;delete from d1801  where class_id is not null;delete from d1003;"
        "delete from d1004;delete from d703;delete from d701;delete from d1007;");
    sql += QStringLiteral("update SYS_CO SET CK_END_DATE =") + sqlDate(QDate(today.year(), today.month(), 1)) +
           QStringLiteral(";\r\n");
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
        const QString q = w.id == 1 ? QStringLiteral("X") : w.id == 2 ? QStringLiteral("Y") : QStringLiteral("Z");
        stock += QStringLiteral("INSERT INTO D1802  (BDATE, WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, DJ, CK_KW, "
                                "CK_ACCL) SELECT GETDATE() AS BDATE, B, ") +
                 code + QStringLiteral(" AS CK_ID,") + q + QStringLiteral(" AS kc, ") + q +
                 QStringLiteral(" AS begin_sl, ISNULL(") + q +
                 QStringLiteral(" * W,0) AS money, 0 AS DJ, NULL AS Expr1, 0 AS CK_ACCL  FROM D1801IMP  WHERE (") + q +
                 QStringLiteral(" >= 0);insert into sys_USER_ck VALUES (") + QuotedStr(userId) + u',' + code +
                 QStringLiteral(",1);\r\n");
    }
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
    sql += stock;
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
    if (c.notImported > 0)
        text += QStringLiteral("\n类别不符未导入的商品%1个。").arg(c.notImported);
    if (c.withoutUnit > 0)
        text += QStringLiteral("\n基本单位为空、未写入单位的商品%1个。").arg(c.withoutUnit);
    return text;
}

QString importFailureText(const QString &serverText) { return QStringLiteral("导入失败!\n") + serverText; }

// ---- customers, suppliers and members

namespace {
const PartnerSheet kPartnerSheets[] = {
    {21, "kh.xls", "D1102", "delete from d1102;", "客户资料"},
    {22, "gys.xls", "D1103", "delete  from d1103;", "供应商资料"},
    {23, "vip.xls", "D702", "delete from D702;", "会员资料"},
};
} // namespace

const PartnerSheet *partnerSheet(int tag)
{
    for (const PartnerSheet &s : kPartnerSheets)
        if (s.tag == tag)
            return &s;
    return nullptr;
}

namespace {
// A number column's value when its cell is empty: its default, since an
// empty text is no number (a member's discount 1 is none).
QString emptyNumber(const PartnerSheet &sheet, int column)
{
    if (sheet.tag == 23)
        return column == 12 ? QStringLiteral("1") : column == 13 || column == 14 ? QStringLiteral("0") : QString();
    return column == 17 ? QStringLiteral("0") : QString();
}
} // namespace

QString partnerInsertSql(const PartnerSheet &sheet, const QStringList &row)
{
    const auto cell = [&](int column) {
        const QString text = cellOf(row, column);
        const QString number = emptyNumber(sheet, column);
        return QuotedStr(text.trimmed().isEmpty() && !number.isEmpty() ? number : text);
    };
    const QString pym = QuotedStr(GetPY(cellOf(row, 2).trimmed()));
    QString sql;
    int lastColumn = 0;
    if (sheet.tag == 23) {
        sql = QStringLiteral("INSERT INTO D702 (VIPID, VIPNAME, PYM, VIPTEL, VIPFAX, VIPADD, VIPEMAIL, VIPNUM, BDATE, "
                             "EDATE,BIRDATE, VIPGRARD, VIPZK, VIPF, VIPM, VIPNOTE, T)VALUES(");
        lastColumn = 16;
    } else {
        sql = QStringLiteral("INSERT INTO ") + QLatin1String(sheet.table) +
              QStringLiteral(" (KH_GYS_ID, KG_NAME,PYM,FULL_NAME, FZR, TEL, TEL1, FAX, GRADE, ADDR_ID, SEND_ID, BDATE,"
                             "EDATE, ADDR, EMAIL, WEB, NOTE,BEGIN_MONEY, KM_IDA,KM_IDB)VALUES(");
        lastColumn = 17;
    }
    sql += cell(1) + u',' + cell(2) + u',' + pym;
    for (int c = 3; c <= lastColumn; ++c)
        sql += u',' + cell(c);
    sql += sheet.tag == 23 ? QStringLiteral(");") : QStringLiteral(",'A','A');");
    return sql + QStringLiteral("\r\n");
}

std::vector<PartnerSend> partnerPlan(const PartnerSheet &sheet, const ScannedRows &scanned, bool clearFirst)
{
    std::vector<PartnerSend> sends;
    PartnerSend current;
    if (clearFirst)
        current.sql = QLatin1String(sheet.clearSql);
    for (size_t r = 1; r < scanned.rows.size(); ++r) {
        current.sql += partnerInsertSql(sheet, scanned.rows[r]);
        if (++current.rows == kPartnerChunkRows && !clearFirst) {
            sends.push_back(std::move(current));
            current = PartnerSend{};
        }
    }
    if (current.rows > 0 || clearFirst) {
        current.last = true;
        sends.push_back(std::move(current));
    }
    return sends;
}

QString partnerQuestion(const PartnerSheet &sheet)
{
    return QStringLiteral("导入前将清空全部【") + QString::fromUtf8(sheet.what) +
           QStringLiteral("】,此操作不可恢复,确定要导入吗?");
}

QString partnerFailureText(const PartnerSend &send, int stored, const QString &serverText)
{
    QString text = send.last ? QStringLiteral("导入失败!,请检查编号是否重复!")
                             : QStringLiteral("导入失败,请检查编号是否重复!");
    return text + QStringLiteral("\n此前已导入记录%1笔。\n").arg(stored) + serverText;
}

// ---- clearing all documents

namespace {
const char *const kDocumentHeads[] = {"D631",  "D641",  "D8403", "D8402", "D8401", "D8305", "D8304",
                                      "D8303", "D8302", "D8300", "D8301", "D8203", "D8202", "D8201",
                                      "D8100", "D8103", "D8102", "D8101", "D712",  "D703",  "D713"};
} // namespace

QString clearingSql(bool keepOpening)
{
    QString sql = QStringLiteral(
        "DELETE FROM[D631];DELETE FROM[D641];DELETE FROM[D8403];DELETE FROM[D8402];DELETE FROM[D8401];"
        "DELETE FROM[D8305];DELETE FROM[D8304];DELETE FROM[D8303];DELETE FROM[D8302];DELETE FROM[D8300];"
        "DELETE FROM[D8301];DELETE FROM[D8203];DELETE FROM[D8202];DELETE FROM[D8201];DELETE FROM[D8100];"
        "DELETE FROM[D8103];DELETE FROM[D8102];DELETE FROM[D8101];DELETE FROM[D712];DELETE FROM[D703];"
        "DELETE FROM[D713];DELETE FROM[D704B];DELETE FROM[D704A];DELETE FROM[D704];DELETE FROM[SYS_LOG_IUD];"
        "update d1801 set kc = 0, dj = 0, money = 0;");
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
    return QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + "));
}

QString clearingQuestion(bool keepOpening)
{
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
