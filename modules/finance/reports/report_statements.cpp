/*
 * Describes the receipt and payment reports as data and turns the options dialog's choices into
 * SQL. Each side is a static SettlementReportSide of table names, captions, print keys and column
 * lists. settlementReportOf turns a side into a ProcedureDescriptor with two sources, the ledger
 * and the receipts. Each source's statement callback reads the options through settlementOptions,
 * refuses a bad date pair, then calls settlementDetail or settlementSummary. Those builders either
 * call the side's ledger procedure or write a SELECT over the receipts' head, with the receivables
 * table names swapped for the side's own. The four descriptor getters each build their descriptor
 * once.
 */
#include "modules/finance/reports/report_statements.h"

#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"

#include <algorithm>

namespace tovix::finance {

using tovix::basekit::ColumnDescription;
using tovix::basekit::dateText;
using tovix::basekit::QuotedStr;
using tovix::reports::DetailOptions;
using tovix::reports::ProcedureDescriptor;
using tovix::reports::ProcedureOptions;
using tovix::reports::ReportStatement;

namespace {

// The side's captions and table names are UTF-8 char pointers; this makes QStrings of them.
QString reportText(const char *s) { return QString::fromUtf8(s); }

// The ledger's call: "exec SYS_YS @PARAM=n,@BDATE='from',@EDATE='to'[,@KH_GYS_ID='id']".
QString ledgerCallOf(const SettlementReportSide &side, int param, const DetailOptions &o, const QString &partner)
{
    // For receipts with @PARAM=1 and partner K1 this gives exec SYS_YS
    // @PARAM=1,@BDATE='…',@EDATE='…',@KH_GYS_ID='K1'. Each date is formatted by dateText and
    // quoted by QuotedStr.
    QString sql = QStringLiteral("exec %1 @PARAM=%2,@BDATE=").arg(QLatin1String(side.procedure)).arg(param) +
                  QuotedStr(dateText(o.from)) + QStringLiteral(",@EDATE=") + QuotedStr(dateText(o.to));
    // Callers pass the partner already trimmed. An empty one leaves the parameter out instead of
    // sending an empty id.
    if (!partner.isEmpty())
        sql += QStringLiteral(",@KH_GYS_ID=") + QuotedStr(partner);
    return sql;
}

// The receipts' dates over the head's date column, described with whole dates.
tovix::reports::ReportDates datesOf(const SettlementReportSide &side, const DetailOptions &o, const char *column)
{
    // Qualifies the column with the side's head table, for example D641.BDATE for payments. The
    // detail passes "bdate" and the summary passes "BDATE".
    return tovix::reports::reportDates(reportText(side.head) + QLatin1Char('.') + QLatin1String(column), o.from, o.to,
                                       {.title = "日期：", .wholeDates = true});
}

// The reports' one filter: the partner, its record naming its lookup.
tovix::basekit::FilterDescription partnerFilterOf(const SettlementReportSide &side)
{
    return {.entries = {tovix::reports::partnerFilter(side.partnerCaption, *side.partnerRecord)}};
}

QString sideTables(const SettlementReportSide &side, QString text)
{
    // The SQL fragments in this file are written against the receivables tables. For payments,
    // D631 becomes D641 and D1102 becomes D1103. For receipts the text is left as written. The
    // replacement is plain text, so every occurrence of those strings in the fragment changes.
    text.replace(QStringLiteral("D631"), reportText(side.head));
    text.replace(QStringLiteral("D1102"), reportText(side.partners));
    return text;
}

// A source's statement: the dates' order checked, then the side's builder.
tovix::reports::ProcedureBuilder sourceStatement(const SettlementReportSide &side,
                                                 ReportStatement (*build)(const SettlementReportSide &,
                                                                          const DetailOptions &))
{
    // The side is captured by reference. Both sides passed in are function-local statics, so each
    // outlives the descriptor holding this callback.
    return [&side, build](const ProcedureOptions &options) {
        const DetailOptions o = settlementOptions(options);
        // The date pair is checked first, with no column. If it fails, the refusal built by
        // refusedDates is returned and no SQL is built.
        if (const tovix::reports::ReportDates dates = tovix::reports::reportDates(QString(), o.from, o.to); !dates.ok())
            return tovix::reports::refusedDates(dates);
        return build(side, o);
    };
}

// The report of a side: the ledger's source and the receipts' source, the
// partner and the dates from the first of the month; the rows in groups.
ProcedureDescriptor settlementReportOf(const SettlementReportSide &side, bool summary)
{
    // Both sources get the same builder. Whether it reads the ledger or the receipts is decided by
    // options.source through settlementOptions, not by which source object holds it.
    const auto build = summary ? &settlementSummary : &settlementDetail;
    ProcedureDescriptor d{.caption = summary ? side.summaryCaption : side.detailCaption,
                          .dialogCaption = summary ? side.summaryOptionsCaption : side.detailCaption};
    d.filter = partnerFilterOf(side);
    d.filter.dateColumn = "BDATE"; // the date pair shown; the statements build the range
    d.storedChoices = true;
    d.storedAs = summary ? side.summaryStoredAs : side.detailStoredAs;
    // Source 0 is the ledger and source 1 the receipts, matching the source == 0 test in
    // settlementOptions. The summary's receipts source has no fixed columns and is the only one
    // with reportTypes set.
    d.dataSources = {{.caption = side.ledgerSource,
                      .statement = sourceStatement(side, build),
                      .columns = summary ? side.ledgerSummary : side.ledgerDetail},
                     {.caption = side.paidSource,
                      .statement = sourceStatement(side, build),
                      .columns = summary ? std::vector<ColumnDescription>{} : side.paidDetail,
                      .reportTypes = summary}};
    if (!summary) {
        // printed under the module id followed by the source number
        d.dataSources[0].printKey = side.ledgerPrintKey;
        d.dataSources[1].printKey = side.paidPrintKey;
    }
    // Marks BDATE as the date field and the ledger's A to D and the receipts' MONEY as numeric.
    d.body = {.dateFields = QStringLiteral("BDATE"), .numericFields = QStringLiteral("A,B,C,D,MONEY")};
    // Only the summary gets the locate caption; the detail passes null.
    d.locateCaption = summary ? "汇总" : nullptr;
    d.switchOffInherited = false;
    // Both descriptors hide the filter and column-setting actions, group their rows and show the
    // same hint and no-statement text.
    d.hiddenActions = {"Act_Filter", "Act_SetColumn"};
    d.noStatementText = "您还没选择任何汇总参数,请按【F3】呼出汇总选项!";
    d.costHidden = false; // the amounts as the ledger and the receipts give them
    d.titleSort = false;
    d.groupRows = true;
    d.hint = "操作提示：【TAB 键】下一组，【空格/F3】重新筛选  ";
    return d;
}

} // namespace

const SettlementReportSide &receiptReports()
{
    // Fields follow SettlementReportSide's declaration order, as designated initializers require.
    // The receipt side names the very tables the SQL fragments are written for.
    static const SettlementReportSide s{
        .detailModule = 632,
        .summaryModule = 633,
        .procedure = "SYS_YS",
        .head = "D631",
        .partners = "D1102",
        .types = {"应收帐款", "预收帐款", "月结收款"},
        .detailCaption = "销售收款明细表",
        .summaryCaption = "销售收款汇总表",
        .summaryOptionsCaption = "销售收款汇总",
        .detailStoredAs = "TCW631MF",
        .summaryStoredAs = "TCW631GF",
        .ledgerPrintKey = "6320",
        .paidPrintKey = "6321",
        .ledgerSource = "按【应 收 款】",
        .paidSource = "按【实际收款】",
        .ledgerTitle = "●数据来源->应 收 款 ",
        .paidTitle = "●数据来源->实际收款",
        .paidSummaryTitle = "●数据来源->实际收款",
        .partnerCaption = "客    户",
        .partnerTitle = " ●客户：",
        .partnerRecord = &tovix::basekit::records::customersOnly(),
        .partnerColumns = " D1102.KH_GYS_ID AS 客户编号, D1102.KG_NAME as 客户简称, sum(D631.MONEY) as 金额 ",
        .paidDetailFilter = {{"KH_ID", "D1102.KH_GYS_ID"}},
        .paidSummaryFilter = {{"KH_ID", "D631.KH_GYS_ID"}},
        .ledgerDetail = {{.field = "KH_GYS_ID", .title = "客户编号", .width = 70, .hideDuplicates = true},
                         {.field = "KG_NAME", .title = "客户简称", .width = 110, .hideDuplicates = true},
                         {.field = "BDATE", .title = "日期", .width = 80, .centred = true},
                         {.field = "NOID", .title = "单号", .width = 100},
                         {.field = "MNAME", .title = "类型", .width = 70},
                         {.field = "A", .title = "应收款", .format = "0.00", .zeroEmpty = true},
                         {.field = "B", .title = "收款|退货冲抵", .format = "0.00", .zeroEmpty = true},
                         {.field = "C", .title = "收款|已收", .format = "0.00", .zeroEmpty = true},
                         {.field = "D", .title = "结存", .format = "0.00", .zeroEmpty = true}},
        .paidDetail = {{.field = "BM_NAME", .title = "收款类型", .width = 110},
                       {.field = "BDATE", .title = "日期", .width = 80, .centred = true},
                       {.field = "NOID", .title = "单号", .width = 100},
                       {.field = "WL_NAME", .title = "收款帐户", .width = 120},
                       {.field = "MONEY", .title = "金额", .format = "0.00"}},
        .ledgerSummary = {{.field = "KH_GYS_ID", .title = "客户编号", .width = 70},
                          {.field = "KG_NAME", .title = "客户简称", .width = 110},
                          {.field = "A", .title = "期初应收", .format = "0.00", .zeroEmpty = true},
                          {.field = "B", .title = "本期应收", .format = "0.00", .zeroEmpty = true},
                          {.field = "C", .title = "本期收款", .format = "0.00", .zeroEmpty = true},
                          {.field = "D", .title = "期末应收", .format = "0.00", .zeroEmpty = true}},
    };
    return s;
}

const SettlementReportSide &paymentReports()
{
    // The same layout as receiptReports, with the payment codes, SYS_YF, D641 and D1103, and
    // supplier captions, keys and lookup.
    static const SettlementReportSide s{
        .detailModule = 642,
        .summaryModule = 643,
        .procedure = "SYS_YF",
        .head = "D641",
        .partners = "D1103",
        .types = {"应付帐款", "预付帐款", "月结付款"},
        .detailCaption = "采购付款明细表",
        .summaryCaption = "采购付款汇总表",
        .summaryOptionsCaption = "采购付款汇总",
        .detailStoredAs = "TCW641MF",
        .summaryStoredAs = "TCW641GF",
        .ledgerPrintKey = "6420",
        .paidPrintKey = "6421",
        .ledgerSource = "按【应 付 款】",
        .paidSource = "按【实际付款】",
        .ledgerTitle = "●数据来源->应 付 款 ",
        .paidTitle = "●数据来源->实际付款",
        .paidSummaryTitle = "●数据来源->实际付款 ",
        .partnerCaption = "供 应 商",
        .partnerTitle = " ●供应商：",
        .partnerRecord = &tovix::basekit::records::suppliersOnly(),
        .partnerColumns = " D1103.KH_GYS_ID AS 供应商编号, D1103.KG_NAME as 供应商简称, sum(D641.MONEY) as 金额 ",
        .paidDetailFilter = {{"KH_ID", "D1103.KH_GYS_ID"}},
        .paidSummaryFilter = {{"KH_ID", "D641.KH_GYS_ID"}},
        .ledgerDetail = {{.field = "KH_GYS_ID", .title = "供应商编号", .width = 70, .hideDuplicates = true},
                         {.field = "KG_NAME", .title = "供应商简称", .width = 110, .hideDuplicates = true},
                         {.field = "BDATE", .title = "日期", .width = 80, .centred = true},
                         {.field = "NOID", .title = "单号", .width = 100},
                         {.field = "MNAME", .title = "类型", .width = 70},
                         {.field = "A", .title = "应付款", .format = "0.00", .zeroEmpty = true},
                         {.field = "B", .title = "付款|退货冲抵", .format = "0.00", .zeroEmpty = true},
                         {.field = "C", .title = "付款|已付", .format = "0.00", .zeroEmpty = true},
                         {.field = "D", .title = "结存", .format = "0.00", .zeroEmpty = true}},
        .paidDetail = {{.field = "BM_NAME", .title = "付款类型", .width = 110},
                       {.field = "BDATE", .title = "日期", .width = 80, .centred = true},
                       {.field = "NOID", .title = "单号", .width = 100},
                       {.field = "WL_NAME", .title = "付款帐户", .width = 120},
                       {.field = "MONEY", .title = "金额", .format = "0.00"}},
        .ledgerSummary = {{.field = "KH_GYS_ID", .title = "供应商编号", .width = 70},
                          {.field = "KG_NAME", .title = "供应商简称", .width = 110},
                          {.field = "A", .title = "期初应付", .format = "0.00", .zeroEmpty = true},
                          {.field = "B", .title = "本期应付", .format = "0.00", .zeroEmpty = true},
                          {.field = "C", .title = "本期付款", .format = "0.00", .zeroEmpty = true},
                          {.field = "D", .title = "期末应付", .format = "0.00", .zeroEmpty = true}},
    };
    return s;
}

ReportStatement settlementDetail(const SettlementReportSide &side, const DetailOptions &o)
{
    // Trimmed once and used for both the SQL and the title, so an id made only of spaces counts as
    // no partner.
    const QString partner = o.partner.trimmed();
    const tovix::reports::ReportDates dates = datesOf(side, o, "bdate");
    ReportStatement out;
    // Ledger source: the side's procedure with @PARAM=1. The summary passes @PARAM=0.
    if (o.movements) {
        out.sql = ledgerCallOf(side, 1, o, partner);
        out.caption = reportText(side.ledgerTitle);
    } else {
        // Receipts source: each receipt with its type caption chosen by JY_KM (0 gives types[0], 1
        // gives types[1], anything else types[2]). JY_NAME comes from D1010 joined on JY_ID. NULLs
        // fill columns the receipts lack, and the partner id and name appear as OID and ONAME. The
        // partner term goes through paidDetailFilter, which points KH_ID at the partners' table.
        const QString inner =
            sideTables(side, QStringLiteral(" SELECT  D631.BDATE,D631.NOID,CASE D631.JY_KM WHEN 0 THEN ") +
                                    QuotedStr(reportText(side.types[0])) + QStringLiteral(" WHEN 1 THEN ") +
                                    QuotedStr(reportText(side.types[1])) + QStringLiteral(" ELSE ") +
                                    QuotedStr(reportText(side.types[2])) +
                                    QStringLiteral(" END AS BM_NAME,D631.NOID AS D8102ANOID,  "
                                                   "  D1010.JY_NAME,NULL AS SL,NULL AS DJ,NULL AS A,NULL AS "
                                                   "DW_NAME,D631.MONEY, NULL AS SL_BASE,NULL AS DW_BASE, "
                                                   " 0 AS S_MONEY,D1102.KH_GYS_ID as OID, D1102.KG_NAME AS ONAME "
                                                   "FROM D631 INNER JOIN "
                                                   "  D1102 ON D631.KH_GYS_ID = D1102.KH_GYS_ID INNER JOIN "
                                                   "  D1010 ON D631.JY_ID = D1010.JY_ID ")) +
            QStringLiteral(" where ") + dates.condition +
            tovix::reports::filterTerms(partnerFilterOf(side), side.paidDetailFilter, o);
        // The inner SELECT is wrapped and ordered by partner, date and number. The whole text,
        // including its own quoted type captions, is quoted once more and handed to SYS_M as
        // @sqltext.
        out.sql = QStringLiteral("exec SYS_M @PARAM=0,@sqltext=") +
                  QuotedStr(QStringLiteral(" SELECT * FROM (") + inner + QStringLiteral(") TMP order by oid,bdate,noid"));
        out.caption = reportText(side.paidTitle);
    }
    // Here the title gets the dates first and then the partner, only when one was given, e.g.
    // "…●客户：K1".
    out.caption += dates.caption;
    if (!partner.isEmpty())
        out.caption += reportText(side.partnerTitle) + partner;
    return out;
}

ReportStatement settlementSummary(const SettlementReportSide &side, const DetailOptions &o)
{
    const QString partner = o.partner.trimmed();
    const tovix::reports::ReportDates dates = datesOf(side, o, "BDATE");
    ReportStatement out;
    // The ledger summary calls the same procedure with @PARAM=0. Its title puts the partner before
    // the dates, the reverse of the detail.
    if (o.movements) {
        out.sql = ledgerCallOf(side, 0, o, partner);
        out.caption = reportText(side.ledgerTitle);
        if (!partner.isEmpty())
            out.caption += reportText(side.partnerTitle) + partner;
        out.caption += dates.caption;
        return out;
    }
    // the family's date bucket of the report type, then the partner and the amount
    const int type = std::clamp(o.reportType, 1, 4);
    const tovix::reports::GroupedSelect bucket =
        tovix::reports::groupedSelect({}, QString(), type, sideTables(side, QStringLiteral("D631.BDATE")));
    // For type 4 no comma follows the bucket's select or group-by text; for types 1 to 3 one does.
    const QString then = type == 4 ? QString() : QStringLiteral(",");
    // a partner named in the options narrows the receipts too
    const QString narrowed = tovix::reports::filterTerms(partnerFilterOf(side), side.paidSummaryFilter, o);
    // Builds the query from the bucket columns, partner id and name, and summed MONEY. It joins
    // the head to the partners, applies the date condition and partner term, then groups by the
    // bucket and the partner's id and name. The CRLFs only separate the pieces.
    out.sql = bucket.select + then + QStringLiteral("\r\n") + reportText(side.partnerColumns) +
              sideTables(side, QStringLiteral("FROM D631 INNER JOIN D1102 ON D631.KH_GYS_ID = D1102.KH_GYS_ID")) +
              QStringLiteral(" where ") + dates.condition + narrowed + QStringLiteral("\r\n") + bucket.groupBy + then +
              sideTables(side, QStringLiteral(" D1102.KH_GYS_ID, D1102.KG_NAME"));
    out.caption = reportText(side.paidSummaryTitle);
    if (!partner.isEmpty())
        out.caption += reportText(side.partnerTitle) + partner;
    // The title gives the receipts source, then the partner if any, then the report type's caption
    // and the dates.
    out.caption += QStringLiteral("  ●") + tovix::reports::reportTypeCaption(type) + dates.caption;
    return out;
}

DetailOptions settlementOptions(const ProcedureOptions &options)
{
    DetailOptions o;
    // Source 0 reads the ledger; any other index reads the receipts.
    o.movements = options.source == 0;
    // The partner comes from the dialog's KH_ID text, the same key both filter column lists use.
    o.partner = options.text("KH_ID");
    o.from = options.filter.from;
    o.to = options.filter.to;
    o.reportType = options.reportType;
    return o;
}

const ProcedureDescriptor &receiptDetail()
{
    // Built on first call and kept. Each getter pairs one side with either the detail or the
    // summary.
    static const ProcedureDescriptor d = settlementReportOf(receiptReports(), false);
    return d;
}

const ProcedureDescriptor &paymentDetail()
{
    static const ProcedureDescriptor d = settlementReportOf(paymentReports(), false);
    return d;
}

const ProcedureDescriptor &receiptSummary()
{
    static const ProcedureDescriptor d = settlementReportOf(receiptReports(), true);
    return d;
}

const ProcedureDescriptor &paymentSummary()
{
    static const ProcedureDescriptor d = settlementReportOf(paymentReports(), true);
    return d;
}

} // namespace tovix::finance
