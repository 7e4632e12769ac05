#include "modules/stock/inout/inout_forms.h"

#include "platform/basekit/forms/lookup_kinds.h"

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::reports::ProcedureDescriptor;
using tovix::reports::ProcedureOptions;
using tovix::reports::ReportStatement;

namespace {

FilterDescription inOutFilter()
{
    FilterDescription f{.dateColumn = "BDATE", .dateCaption = "帐目日期"};
    f.entries.push_back({.kind = FilterEntryKind::Picked,
                         .field = {.column = "WL_ID", .object = "WL_ID", .caption = "商品编号", .storedLength = 20}});
    f.entries.push_back({.kind = FilterEntryKind::Picked,
                         .field = {.column = "CK_ID", .object = "CK_ID1", .caption = "仓库代号",
                                   .lookup = &records::readableWarehouses(), .storedLength = 6}});
    f.entries.push_back({.kind = FilterEntryKind::Picked,
                         .field = {.column = "CK_ID", .object = "CK_ID2", .caption = "至：",
                                   .lookup = &records::readableWarehouses(), .storedLength = 6}});
    return f;
}

} // namespace

ProcedureDescriptor inOutProcedure(const InOutDescriptor &io)
{
    ProcedureDescriptor d{.caption = io.caption, .dialogCaption = io.dialogCaption, .filter = inOutFilter()};
    d.lookups = {{"CK_ID1", LookupDialog::Warehouses}, {"CK_ID2", LookupDialog::Warehouses},
                 {"WL_ID", LookupDialog::Items}};
    d.warehouses = {"CK_ID1", "CK_ID2"};
    d.firstTexts = {{"CK_ID2", "ZZZZZZ"}};
    d.boxes = {{.object = "YS", .caption = io.ysCaption}};
    if (io.showAllDate)
        d.boxes.push_back({.object = "showAllDate", .caption = "只显示有业务的类别(栏目)"});
    d.firstDates = tovix::reports::FirstDates::MonthStart;
    d.statement = [&io](const ProcedureOptions &o) {
        const InOutOptions options{.from = o.filter.from,
                                   .to = o.filter.to,
                                   .item = o.text("WL_ID"),
                                   .ck1 = o.text("CK_ID1"),
                                   .ck2 = o.text("CK_ID2"),
                                   .onlyMoved = o.ticked("YS"),
                                   .checkCk = o.userWarehousesOnly,
                                   .userId = o.userId};
        if (const reports::ReportDates dates = inOutDates(options); !dates.ok())
            return reports::refusedDates(dates);
        return ReportStatement{.sql = withCostFlag(io, inOutQuery(io, options), o.costVisible),
                               .caption = inOutCondition(io, options)};
    };
    d.columns = io.columns;
    d.body = io.body;
    d.frozenCols = io.frozenCols;
    d.locateCaption = io.locateAsSummary ? "汇总" : nullptr;
    d.switchOffInherited = false;
    d.inParts = io.inParts;
    d.sortAgain = io.reenablesSort ? ProcedureDescriptor::SortAgain::AfterLoad : ProcedureDescriptor::SortAgain::Never;
    if (io.code == 253)
        d.unitPrices = {{.field = "bdj", .money = "BeginKc_mon", .quantity = "BeginKc"},
                        {.field = "idj", .money = "TOL_IN_mon", .quantity = "TOL_IN"},
                        {.field = "odj", .money = "TOL_OUT_mon", .quantity = "TOL_OUT"},
                        {.field = "edj", .money = "END_KC_mon", .quantity = "END_KC"}};
    if (io.showAllDate) {
        d.hideEmpty = movementFields();
        d.hideEmptyBox = "showAllDate";
    }
    if (io.lineMode) {
        d.unitPrices = {{.field = "indj", .money = "in_mon", .quantity = "in2", .rounded = true},
                        {.field = "oudj", .money = "ou_mon", .quantity = "ou2", .rounded = true},
                        {.field = "jcdj", .money = "jc_mon", .quantity = "jc", .rounded = true}};
        d.titleSort = false;
        d.colourField = "mytype";
        d.colours = {{.value = 2, .colour = Qt::blue}, {.value = 100, .colour = Qt::red}};
        d.tabGroupField = "wl_id";
        d.hint = "操作提示：【TAB 键】下一组，【空格/F3】重新筛选  ";
    }
    return d;
}

const ProcedureDescriptor &classesProcedure()
{
    static const ProcedureDescriptor d = inOutProcedure(classesReport());
    return d;
}

const ProcedureDescriptor &summaryProcedure()
{
    static const ProcedureDescriptor d = inOutProcedure(summaryReport());
    return d;
}

const ProcedureDescriptor &movementProcedure()
{
    static const ProcedureDescriptor d = inOutProcedure(movementReport());
    return d;
}

} // namespace tovix::stock
