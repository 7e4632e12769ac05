#include "modules/stock/yearly/year_report_forms.h"

#include "platform/basekit/forms/filter_logic.h"

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::reports::ProcedureDescriptor;
using tovix::reports::ProcedureOptions;
using tovix::reports::ReportStatement;

ProcedureDescriptor yearProcedure(const YearReportDescriptor &y)
{
    ProcedureDescriptor d{.caption = y.caption, .dialogCaption = y.optionsCaption};
    d.filter = {.dateColumn = "BDATE",
                .entries = {{.kind = FilterEntryKind::Picked,
                             .field = {.column = "WL_ID", .object = "WL_ID", .caption = "商品编号",
                                       .nameLabel = "WL_NAME", .storedLength = 20}}}};
    d.lookups = {{"WL_ID", LookupDialog::Items}};
    d.sourcesCaption = "数据来源";
    for (const YearSource &s : y.sources)
        d.sources.push_back({.object = s.box, .caption = s.caption});
    d.firstDates = tovix::reports::FirstDates::YearStart;
    d.width = 460;
    d.height = 240;
    d.statement = [&y](const ProcedureOptions &o) {
        std::vector<bool> ticked;
        for (const YearSource &s : y.sources)
            ticked.push_back(o.ticked(s.box));
        const QDate from = o.filter.from, to = o.filter.to;
        if (const reports::ReportDates dates = reports::reportDates(QStringLiteral("BDATE"), from, to); !dates.ok())
            return reports::refusedDates(dates);
        const QString item = o.text("WL_ID");
        const QString inner = yearInnerSelect(y, ticked, from, to, item);
        if (inner.isEmpty())
            return ReportStatement{.refusal = QStringLiteral("<数据来源> 至少选择一项以上进行查询")};
        return ReportStatement{.sql = yearCall(inner), .caption = yearCaption(from, to, dayCountText(from, to), item)};
    };
    static const char *const months[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
    static const char *const fields[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    d.columns = {{.field = "wl_id", .title = "年份", .width = 60}};
    for (int m = 0; m < 12; ++m)
        d.columns.push_back({.field = fields[m], .title = months[m], .format = "0.00", .width = 80, .footerSum = true});
    d.columns.push_back({.field = "total", .title = "本年合计", .format = "0.00", .width = 90, .footerSum = true});
    d.body = {.numericFields = yearMonthColumns()};
    d.locateCaption = "汇总";
    d.noStatementText = "您还没选择任何汇总参数,请按【F3】呼出汇总选项!";
    // The month list's row of 1920 sorts first; the condition kept for the print.
    d.dropFirstRow = true;
    d.captionToFormParam2 = true;
    return d;
}

const ProcedureDescriptor &purchaseYearProcedure()
{
    static const ProcedureDescriptor d = yearProcedure(purchaseYearReport());
    return d;
}

const ProcedureDescriptor &salesYearProcedure()
{
    static const ProcedureDescriptor d = yearProcedure(salesYearReport());
    return d;
}

} // namespace tovix::stock
