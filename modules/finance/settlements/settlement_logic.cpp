/*
 * Builds the two settlement sides, sales receipts (module 631 over d8102) and purchase payments
 * (641 over d8202), from one table of texts each through sideOf, each kept in a function-local
 * static built on first call. The rest are statements over a side: settleStatement moves line
 * amounts on or off the paid documents' SUMMONEY, settlementBatch places those statements around
 * the family's save, and pickerSql lists a partner's open documents. The payment side reuses the
 * receipt's picker statement with its tables renamed, and the amount checks refuse any line amount
 * not above 0.
 */
#include "modules/finance/settlements/settlement_logic.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::finance {

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

// What the two sides differ in: their tables and texts, their statements
// (the list's head and line queries, the delete), the names of their types,
// the refusals of a monthly settlement with lines and of a missing partner,
// and the picker's caption.
struct SideTexts {
    // Every field has an empty default, so a side's designated initializer may leave any of them
    // out; module 0 and Customer are what an omitted module or partner becomes.
    int module = 0;
    Partner partner = Partner::Customer;
    // head and lines go to documentOf as the head and line tables; documents is the table the
    // lines pay, and documentColumn is the line column naming one of its rows.
    const char *head = "", *lines = "", *documents = "", *documentColumn = "";
    const char *caption = "", *partnerCaption = "", *typeCaption = "", *accountCaption = "", *amountCaption = "";
    const char *listPartner = "";
    // Titles of the editor's line grid, in column order: document, total, settled, returned
    // set-off, this settlement's amount.
    const char *lineDocument = "", *lineTotal = "", *lineSettled = "", *lineReturned = "", *lineAmount = "";
    // pickerDocument also makes the picker's search label, with "(&C)" appended.
    const char *pickerDocument = "", *pickerReturned = "", *pickerOutstanding = "";
    QString headQuery = {}, lineQuery = {}, deleteTemplate = {};
    QStringList types = {};
    QString monthlyRefusal = {}, partnerMissing = {};
    const char *pickerCaption = "";
};

// The receipt's statements; the payment's are the same over its tables.
QString onPaymentTables(QString sql)
{
    // QString::replace matches case by default and the statement mixes "d8102" with "D8102", so
    // each spelling is replaced on its own. Substrings change too: "d8103a.d8102aid" becomes
    // "d8203a.d8202aid". sql is taken by value, so only this copy changes.
    return sql.replace(QLatin1String("d8102"), QLatin1String("d8202"))
        .replace(QLatin1String("D8102"), QLatin1String("D8202"))
        .replace(QLatin1String("d8103"), QLatin1String("d8203"))
        .replace(QLatin1String("D8103"), QLatin1String("D8203"));
}

// The inner join sums, per document, the returned amounts (d8103a.smoney) of returns with T=1
// booked to jy_id '0' into rmoney, and 0 when there are none. A document is kept if it has T=1,
// c=0, belongs to partner %1 and has tolmoney > summoney + rmoney. Worked example: tolmoney 100,
// summoney 60, rmoney 30 is offered; rmoney 40 is not. %1 is filled through QString::arg.
const char *const kPickerSql =
    "select * from(SELECT d8102.noid, D8102.BDATE,d8102.tolmoney,d8102.summoney,isnull(t.rmoney,0) AS rmoney FROM "
    "d8102 left outer join (SELECT d8102a.noid,sum(d8103a.smoney) AS rmoney FROM d8103 INNER JOIN d8103a ON "
    "d8103.noid = d8103a.noid INNER JOIN d8102a ON d8103a.d8102aid = d8102a.id where D8103.T=1 AND (d8103.jy_id = "
    "'0') group by d8102a.noid) t ON d8102.noid = t.noid where  (D8102.T=1) and (D8102.c=0) AND "
    "(d8102.KH_gys_ID=%1) and (d8102.tolmoney>d8102.summoney))tmp  where tolmoney>(summoney+rmoney)";

// documentOf must run first, because every assignment after it overwrites what documentOf put in
// the descriptor.
SettlementSide sideOf(const SideTexts &t)
{
    SettlementSide s;
    DocumentDescriptor &d = s.document;
    d = documentOf(t.module, QString::fromLatin1(t.head), QString::fromLatin1(t.lines), t.partner);
    // The body ties the list's statements to NOID as key, the document column as each line's item,
    // and money as the amount field.
    d.body = {.headQuery = t.headQuery,
              .lineQuery = t.lineQuery,
              .deleteTemplate = t.deleteTemplate,
              .keyField = QStringLiteral("NOID"),
              .itemField = QString::fromLatin1(t.documentColumn),
              .amountFields = QStringLiteral("money")};
    d.lines = Lines::Plain;
    // A line is stored as its document number and its MONEY, and MONEY is handled as a quantity.
    // The tests expect a typed 60.004 to go out as 60.00 under a 0.00 quantity format.
    d.lineColumns = {{.column = t.documentColumn, .value = LineValue::Text},
                     {.column = "MONEY", .value = LineValue::Quantity}};
    // The head is the number, partner, date, account, the amount MONEY as a number, and PH, which
    // is stored at most 200 long.
    d.head = {.table = t.head,
              .key = "NOID",
              .fields = {heads::number("单    号"), heads::partner(t.partner, t.partnerCaption),
                         heads::date("BDATE", "开单日期"), heads::account(t.accountCaption),
                         {.column = "MONEY", .object = "MONEY", .caption = t.amountCaption, .kind = FieldKind::Number},
                         {.column = "PH", .object = "PH", .caption = "票    号", .storedLength = 200}}};
    d.editor.numberCaption = "单    号";
    // linesFixHead names KH_GYS_ID: once lines exist the partner is fixed, and the tests expect
    // the partner edit disabled after the picker adds lines.
    d.editor.editLocks = {QStringLiteral("EDIT1"), QStringLiteral("KH_GYS_ID")};
    d.editor.linesFixHead = {QStringLiteral("KH_GYS_ID")};
    d.list.caption = QString::fromUtf8(t.caption);
    // The document column's button opens the picker; typed text is not kept.
    d.columns = {{.field = t.documentColumn, .title = t.lineDocument, .width = 110, .picker = ColumnPicker::Item},
                 {.field = "TOLMONEY", .title = t.lineTotal, .format = "0.00", .width = 90, .notTyped = true},
                 {.field = "SUMMONEY", .title = t.lineSettled, .format = "0.00", .width = 90, .notTyped = true},
                 {.field = "RMONEY", .title = t.lineReturned, .format = "0.00", .width = 90, .notTyped = true},
                 {.field = "MONEY", .title = t.lineAmount, .format = "0.00", .width = 100, .footerSum = true}};
    // The hidden columns carry the codes behind the names shown, such as the partner, type and
    // account.
    d.list.columns = {{.field = "NOID", .title = "单号", .width = 100},
                      {.field = "BDATE", .title = "开单日期", .format = "yyyy-mm-dd", .width = 85},
                      {.field = "KG_NAME", .title = t.listPartner, .width = 120},
                      {.field = "JY_KM_NAME", .title = t.typeCaption, .width = 70},
                      {.field = "JY_NAME", .title = t.accountCaption, .width = 90},
                      {.field = "MONEY", .title = t.amountCaption, .format = "0.00", .width = 90},
                      {.field = "PH", .title = "票号", .width = 130},
                      {.field = "EDATE", .title = "最后更改", .format = "yyyy-mm-dd", .width = 85},
                      {.field = "USER_NAME", .title = "开单", .width = 70},
                      {.field = "KH_GYS_ID", .title = "客户代号", .visible = false},
                      {.field = "JY_KM", .title = "类型代号", .visible = false},
                      {.field = "JY_ID", .title = "收款方式", .visible = false},
                      {.field = "USER_ID", .title = "用户号", .visible = false},
                      {.field = "KM_ID", .title = "KM_ID", .visible = false}};
    // The number range's description takes two arguments, from and to.
    filterEntry(d, "Edit1").description = " ●单    号:%1 至 %2";
    filterEntry(d, "Edit1").field.caption = "单    号";
    d.filter.dateDescription = "●开单日期:%1至%2";
    d.filter.dateToInclusive = true;
    // Only the partner filter's wording depends on the side; every other filter text is the same
    // for both.
    filterEntry(d, "KH_ID").description = t.partner == Partner::Customer ? " ●客户编号:%1" : " ●供应商:%1";
    s.documentTable = QString::fromLatin1(t.documents);
    s.documentColumn = QString::fromLatin1(t.documentColumn);
    s.typeNames = t.types;
    s.typeCaption = QString::fromUtf8(t.typeCaption);
    s.monthlyRefusal = t.monthlyRefusal;
    s.partnerMissing = t.partnerMissing;
    s.pickerCaption = QString::fromUtf8(t.pickerCaption);
    // In Qt "&C" makes Alt+C the search field's mnemonic.
    s.pickerSearchLabel = QString::fromUtf8(t.pickerDocument) + QStringLiteral("(&C)");
    s.pickerColumns = {{.field = "NOID", .title = t.pickerDocument, .width = 100},
                       {.field = "BDATE", .title = "开单日期", .format = "yyyy-mm-dd", .width = 85},
                       {.field = "TOLMONEY", .title = t.lineTotal, .format = "0.00", .width = 90, .footerSum = true},
                       {.field = "RMONEY", .title = t.pickerReturned, .format = "0.00", .width = 90, .footerSum = true},
                       {.field = "SUMMONEY", .title = t.lineSettled, .format = "0.00", .width = 90, .footerSum = true},
                       {.field = "NMONEY", .title = t.pickerOutstanding, .format = "0.00  ", .width = 90,
                        .footerSum = true}};
    return s;
}

} // namespace

const SettlementSide &receipts()
{
    // A function-local static is initialised once, even when first reached from several threads,
    // so the returned reference stays valid for the program's life.
    static const SettlementSide s =
        sideOf({.module = 631,
                .partner = Partner::Customer,
                .head = "D631",
                .lines = "D631A",
                .documents = "d8102",
                .documentColumn = "D8102NOID",
                .caption = "销售收款",
                .partnerCaption = "客    户",
                .typeCaption = "收款类型",
                .accountCaption = "收款帐户",
                .amountCaption = "收款金额",
                .listPartner = "客户简称",
                .lineDocument = "销售单号",
                .lineTotal = "应收款",
                .lineSettled = "累计收款",
                .lineReturned = "冲抵退款",
                .lineAmount = "本次收款",
                .pickerDocument = "销售单号",
                .pickerReturned = "退款冲抵",
                .pickerOutstanding = "待收款",
                .headQuery = QStringLiteral(
                    " SELECT D631.*, D1102.KG_NAME, D1010.JY_NAME, SYS_USER.USER_NAME, CASE JY_KM WHEN 0 THEN "
                    "'应收帐款' WHEN 1 THEN '预收帐款' WHEN 2 THEN '月结收款' END AS JY_KM_NAME FROM D631 INNER JOIN "
                    "D1102 on D631.KH_GYS_ID = D1102.KH_GYS_ID INNER JOIN D1010 on D631.JY_ID = D1010.JY_ID INNER "
                    "JOIN SYS_USER on D631.USER_ID = SYS_USER.USER_ID"),
                .lineQuery = QStringLiteral(
                    " SELECT d631a.d8102noid,d8102.tolmoney,d8102.summoney,isnull(t.rmoney, 0) AS "
                    "rmoney,d631a.money FROM d8102 INNER JOIN d631a ON d8102.noid = d631a.d8102noid AND "
                    "(d631a.NOID =%s) LEFT JOIN (SELECT d8102a.noid,sum(d8103a.smoney) AS rmoney FROM d8103 INNER "
                    "JOIN d8103a ON d8103.noid = d8103a.noid INNER JOIN d8102a ON d8103a.d8102aid = d8102a.id where "
                    "D8103.T=1 AND (d8103.jy_id = '0') group by d8102a.noid) t ON d8102.noid = t.noid"),
                .deleteTemplate =
                    QStringLiteral("update d8102 set sumMONEY = sumMONEY - t.MONEY FROM D631a t where d8102.noid = "
                                   "T.d8102noid and t.noid =%S;delete from d631 Where NOID=%S"),
                .types = {QStringLiteral("应收帐款"), QStringLiteral("预收帐款"), QStringLiteral("月结收款")},
                .monthlyRefusal = QStringLiteral("当收款类型为<月结收款>时只可输入收款金额!不可以输入明细!"),
                .partnerMissing = QStringLiteral("请选择客户!"),
                .pickerCaption = "销售单 | 待收款项 选择"});
    return s;
}

const SettlementSide &payments()
{
    // Built just as for receipts, over the d8202 documents, the D641 tables and the supplier as
    // partner.
    static const SettlementSide s =
        sideOf({.module = 641,
                .partner = Partner::Supplier,
                .head = "D641",
                .lines = "D641A",
                .documents = "d8202",
                .documentColumn = "D8202NOID",
                .caption = "采购付款",
                .partnerCaption = "供 应 商",
                .typeCaption = "付款类型",
                .accountCaption = "付款帐户",
                .amountCaption = "付款金额",
                .listPartner = "供应商简称",
                .lineDocument = "收货单号",
                .lineTotal = "应付款",
                .lineSettled = "累计付款",
                .lineReturned = "冲抵退款",
                .lineAmount = "本次付款",
                .pickerDocument = "收货单号",
                .pickerReturned = "冲抵退款",
                .pickerOutstanding = "待付款",
                .headQuery = QStringLiteral(
                    " SELECT D641.*, D1103.KG_NAME, D1010.JY_NAME, SYS_USER.USER_NAME, CASE JY_KM WHEN 0 THEN "
                    "'应付帐款' WHEN 1 THEN '预付帐款' WHEN 2 THEN '月结付款' END AS JY_KM_NAME FROM D641 INNER JOIN "
                    "D1103 on D641.KH_GYS_ID = D1103.KH_GYS_ID INNER JOIN D1010 on D641.JY_ID = D1010.JY_ID INNER "
                    "JOIN SYS_USER on D641.USER_ID = SYS_USER.USER_ID"),
                .lineQuery = QStringLiteral(
                    " SELECT D641a.d8202noid,d8202.tolmoney,d8202.summoney,isnull(t.rmoney, 0) AS "
                    "rmoney,D641a.money FROM d8202 INNER JOIN D641a ON d8202.noid = D641a.d8202noid AND "
                    "(D641a.NOID =%s) LEFT JOIN (SELECT d8202a.noid,sum(d8203a.Smoney) AS rmoney FROM d8203 INNER "
                    "JOIN d8203a ON d8203.noid = d8203a.noid INNER JOIN d8202a ON d8203a.d8202aid = d8202a.id where "
                    "D8203.T=1 AND (d8203.jy_id = '0') group by d8202a.noid) t ON d8202.noid = t.noid"),
                .deleteTemplate =
                    QStringLiteral(" update d8202 set sumMONEY = sumMONEY - t.MONEY  FROM D641a t where d8202.noid = "
                                   "T.d8202noid and t.noid =%S;delete from D641 Where NOID=%S"),
                .types = {QStringLiteral("应付帐款"), QStringLiteral("预付帐款"), QStringLiteral("月结付款")},
                .monthlyRefusal = QStringLiteral("当付款类型为<月结付款>时只可输入付款金额!不可以输入明细"),
                .partnerMissing = QStringLiteral("请选择供应商!"),
                .pickerCaption = "收货单选择"});
    return s;
}

QString typeName(const SettlementSide &s, int type)
{
    // An index out of range, such as the -1 of a combo box with no selection, gives an empty name
    // instead of a failed at().
    return type >= 0 && type < s.typeNames.size() ? s.typeNames.at(type) : QString();
}

QString settleStatement(const SettlementSide &s, const QString &number, bool add)
{
    // The document column is lowercased to match the line alias's column. For example, payments,
    // number X, add false gives "update d8202 set SUMMONEY = SUMMONEY - t.MONEY FROM <line table>
    // t where d8202.noid = t.d8202noid and t.noid = 'X';".
    return QStringLiteral("update %1 set SUMMONEY = SUMMONEY %2 t.MONEY FROM %3 t where %1.noid = t.%4 and t.noid = "
                          "%5;")
        .arg(s.documentTable, add ? QStringLiteral("+") : QStringLiteral("-"), s.document.lineTable,
             s.documentColumn.toLower(), QuotedStr(number));
}

QString settlementBatch(const SettlementSide &s, const HeadSave &head, const std::vector<SaveLine> &lines)
{
    // The new amounts go on only after the new lines are in. An edit first takes off the stored
    // lines' amounts, found by head.listNumber, before those lines go; in the reverse order
    // nothing would match and the old amounts would stay counted. Worked example: a line that paid
    // 60 and is retyped to 1 gives -60, then +1.
    SaveHooks hooks{.afterLinesIn = settleStatement(s, head.number, true)};
    if (head.mode == SaveMode::Edit)
        hooks.beforeLinesGo = settleStatement(s, head.listNumber, false);
    return saveBatch(s.document, head, lines, {}, hooks);
}

// The template is returned as stored; each %S is filled with a row's quoted number.
QString settlementDeleteTemplate(const SettlementSide &s) { return s.document.body.deleteTemplate; }

QString pickerSql(const SettlementSide &s, const QString &partner)
{
    const QString sql = QString::fromUtf8(kPickerSql);
    // Sides are told apart by module number alone, so any side whose module is not the receipt's
    // gets the payment tables.
    return (s.document.module == receipts().document.module ? sql : onPaymentTables(sql)).arg(QuotedStr(partner));
}

QString pickerSearchSql(const SettlementSide &s, const QString &partner, const QString &text)
{
    // The outer query already ends in a where clause, so the search narrows it with "and".
    return pickerSql(s, partner) + QStringLiteral(" and (noid like %1)").arg(likeContains(text));
}

int refusedAmount(const std::vector<double> &amounts)
{
    // Written as !(x > 0) so that NaN is refused as well as 0 and negatives. Worked example: {10,
    // -1} gives 1; an empty list gives -1.
    for (size_t i = 0; i < amounts.size(); ++i)
        if (!(amounts[i] > 0))
            return int(i);
    return -1;
}

QString amountRefusal(const std::vector<double> &amounts)
{
    // A single message covers every refused amount; refusedAmount finds which one it was.
    return refusedAmount(amounts) < 0 ? QString() : QStringLiteral("金额必须大于0");
}

} // namespace tovix::finance
