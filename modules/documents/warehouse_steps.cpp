#include "modules/documents/warehouse_steps.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::documents {

using namespace tovix::basekit;

RecordDescription warehouseHeadRecord(const WarehouseHead &h)
{
    RecordDescription r{.table = h.table, .key = "NOID"};
    r.fields = {heads::number(h.numberCaption)};
    if (h.partner != Partner::None)
        r.fields.push_back(heads::partner(h.partner, h.partnerCaption));
    r.fields.insert(r.fields.end(), {heads::warehouse(), heads::date("BDATE", h.dateCaption)});
    if (h.note)
        r.fields.push_back({.column = "GYS_NOID", .object = "GYS_NOID", .caption = "送货单号"});
    r.fields.push_back(heads::staff());
    if (h.account)
        r.fields.push_back(heads::account(h.account));
    if (h.deliveryMethod)
        r.fields.push_back(heads::deliveryMethod());
    r.fields.push_back(heads::note());
    return r;
}

std::vector<ColumnDescription> warehouseListColumns(const WarehouseListColumns &c)
{
    std::vector<ColumnDescription> l = {{.field = "NOID", .title = "单号", .width = 100}};
    if (c.partner)
        l.insert(l.end(), {{.field = "KH_GYS_ID", .title = c.codeTitle, .visible = false},
                           {.field = "KG_NAME", .title = c.nameTitle, .width = 120}});
    if (c.note)
        l.push_back({.field = "GYS_NOID", .title = "供应商送货单号", .width = 110});
    l.insert(l.end(), {
                          {.field = "YW_ID", .title = "业务员代号", .visible = false},
                          {.field = "YW_NAME", .title = "业务员", .width = 70},
                          {.field = "CK_ID", .title = "仓库号", .visible = false},
                          {.field = "CK_NAME", .title = "仓库", .width = 90},
                          {.field = "BDATE", .title = "开单日期", .width = 85},
                          {.field = "EDATE", .title = "最后更改", .width = 85},
                      });
    if (c.accountCode) {
        l.push_back({.field = "JY_ID", .title = c.accountCode, .visible = false});
        l.push_back({.field = "JY_NAME", .title = c.accountTitle, .width = c.accountWidth, .centred = true});
    }
    if (c.deliveryMethod) {
        l.push_back({.field = "SEND_ID", .title = "出货代号", .visible = false});
        l.push_back({.field = "SEND_NAME", .title = "送货方式", .width = 80});
    }
    l.insert(l.end(), {
                          {.field = "USER_ID", .title = "用户号", .visible = false},
                          {.field = "USER_NAME", .title = "开单", .width = 70},
                          {.field = "SK", .title = "审批", .width = 60},
                          {.field = "SDATE", .title = "审批日期", .width = 85},
                          {.field = "NOTE", .title = "备注", .width = 150},
                      });
    return l;
}

std::vector<LineColumn> warehouseLineColumns(Figures figures, bool quoted, bool cases)
{
    std::vector<LineColumn> l{{.column = "SL", .value = LineValue::Quantity, .quoted = quoted}};
    if (cases)
        for (const char *c : {"DW_J", "DW_L", "DW_ZH"})
            l.push_back({.column = c, .value = LineValue::Quantity, .quoted = true});
    if (figures == Figures::CostAndSale)
        l.insert(l.end(), {{.column = "SJ", .value = LineValue::Price, .quoted = quoted},
                           {.column = "SMONEY", .value = LineValue::Amount, .quoted = quoted}});
    l.insert(l.end(), {{.column = "DJ", .value = LineValue::Price, .quoted = quoted},
                       {.column = "MONEY", .value = LineValue::Amount, .quoted = quoted},
                       {.column = "NOTE", .value = LineValue::Text}});
    return l;
}

QString joinedCondition(const QString &held, const QString &added)
{
    if (held.trimmed().isEmpty())
        return added;
    if (added.trimmed().isEmpty())
        return held;
    return held + QStringLiteral(" and ") + added;
}

BodyParams warehouseBody(const DocumentDescriptor &d, bool costRight, bool userWarehouses, const QString &userId,
                         const QString &held)
{
    BodyParams b = d.body;
    const WarehouseVariant &w = d.warehouse;
    if (d.list.headQuery)
        b.headQuery = listHeadQuery(d.list, userWarehouses, userId);
    if (w.lineQuery)
        b.lineQuery = w.lineQuery(costRight || w.costForAll ? w.costColumns
                                                           : QStringLiteral("0.00 as DJ,0.00 as MONEY,"));
    b.condition = joinedCondition(held, w.kindCondition);
    return b;
}

bool approvalColumnShown(const ColumnDescription &c, bool approvalInUse)
{
    const QString title = QString::fromUtf8(c.title);
    return approvalInUse || (title != QStringLiteral("审批") && title != QStringLiteral("审批日期"));
}

unsigned warehouseRowColour(int state, bool approvalInUse) { return approvalInUse && state == 0 ? 0xFFFF80 : 0; }

void addWarehouseInsert(const DocumentDescriptor &d, HeadSave &head, const QString &newState)
{
    if (!d.warehouse.kind.isEmpty())
        head.insertOnly.push_back({QStringLiteral("C"), sqlInt(d.warehouse.kind.toInt())});
    head.insertOnly.push_back({QStringLiteral("T"), QuotedStr(newState)});
}

QString quotedQty(double v) { return QuotedStr(sqlQty(v)); }
QString quotedPrice(double v) { return QuotedStr(sqlPrice(v)); }
QString quotedAmount(double v) { return QuotedStr(sqlAmount(v)); }

bool approvalStepOn(const DocumentDescriptor &d, bool gSk)
{
    return d.stockPosting && d.warehouse.on && d.warehouse.approval && (gSk || d.warehouse.approvalAlways);
}

} // namespace tovix::documents
