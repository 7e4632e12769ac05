#include "modules/stock/holdings/holdings_forms.h"

#include "modules/stock/common/item_detail.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::reports::ProcedureDescriptor;
using tovix::reports::ProcedureOptions;
using tovix::reports::ReportStatement;

namespace {

// The item, name and specification of 255's and 256's options.
std::vector<FilterEntry> itemEntries()
{
    return {{.kind = FilterEntryKind::Picked,
             .field = {.column = "WL_ID", .object = "WL_ID", .caption = "商品编号:", .storedLength = 20}},
            {.field = {.column = "WL_NAME", .object = "Edit2", .caption = "商品名称:", .storedLength = 80}},
            {.field = {.column = "WL_GG", .object = "Edit3", .caption = "规    格:", .storedLength = 40}}};
}

FilterEntry warehouseEntry(const char *object, const char *caption, int length, const char *nameLabel = "")
{
    return {.kind = FilterEntryKind::Picked,
            .field = {.column = "CK_ID", .object = object, .caption = caption,
                      .lookup = &records::readableWarehouses(), .nameLabel = nameLabel, .storedLength = length}};
}

StockOptions stockOptionsOf(const ProcedureOptions &o)
{
    return {.item = o.text("WL_ID"), .name = o.text("Edit2"), .spec = o.text("Edit3"), .ck1 = o.text("CK_ID1"),
            .ck2 = o.text("CK_ID2"), .hideZero = o.ticked("YS")};
}

// The movement detail, owned by the report.
tovix::reports::RowDetail movementDetail(bool keptRange)
{
    tovix::reports::RowDetail d{.make = [](QWidget *owner) -> TFrm_Base_Detail * { return new TCK255_1(owner); }};
    if (keptRange)
        d.prepare = [](TFrm_Base_Detail &f, const ProcedureOptions &o) {
            if (auto *detail = qobject_cast<TCK255_1 *>(&f))
                detail->Initck(o.text("CK_ID1"), o.text("CK_ID2"));
        };
    return d;
}

ProcedureDescriptor makeDistribution()
{
    ProcedureDescriptor d{.caption = "库存分布查询", .dialogCaption = "库存分布查询选项"};
    d.filter.entries = itemEntries();
    d.filter.entries.push_back(warehouseEntry("CK_ID1", "仓库代号:", 4));
    d.filter.entries.push_back(warehouseEntry("CK_ID2", "至：", 6));
    d.lookups = {{"WL_ID", LookupDialog::Items}, {"CK_ID1", LookupDialog::Warehouses},
                 {"CK_ID2", LookupDialog::Warehouses}};
    d.warehouses = {"CK_ID1", "CK_ID2"};
    d.firstTexts = {{"CK_ID2", "ZZZZZZ"}};
    d.firstDates = tovix::reports::FirstDates::Recent;
    d.width = 480;
    d.height = 240;
    d.statement = [](const ProcedureOptions &o) {
        const StockOptions s = stockOptionsOf(o);
        return ReportStatement{
            .sql = distributionCall(distributionInner(distributionCondition(s), o.userWarehousesOnly, o.userId)),
            .caption = distributionCaption(s)};
    };
    d.columnsOf = distributionColumns;
    d.body = {.keyField = "NOID", .itemField = "wl_id"};
    d.fullGridAfterLoad = true;
    d.sortAgain = ProcedureDescriptor::SortAgain::AfterRefresh;
    d.detail = movementDetail(true);
    return d;
}

ProcedureDescriptor makeStockQuery()
{
    ProcedureDescriptor d{.caption = "库存查询", .dialogCaption = "库存查询选项"};
    d.filter.entries = itemEntries();
    d.filter.entries.push_back(warehouseEntry("CK_ID1", "仓库代号:", 4, "CK_NAME"));
    d.lookups = {{"WL_ID", LookupDialog::Items}, {"CK_ID1", LookupDialog::Warehouses}};
    d.warehouses = {"CK_ID1"};
    d.boxes = {{.object = "YS", .caption = "隐藏库存为0的商品信息", .ticked = true, .stored = true},
               {.object = "rtree", .caption = "显示类别目录", .ticked = false, .stored = true}};
    d.firstDates = tovix::reports::FirstDates::Recent;
    d.width = 480;
    d.height = 240;
    d.statement = [](const ProcedureOptions &o) {
        const StockOptions s = stockOptionsOf(o);
        return ReportStatement{.sql = stockQueryCondition(s), .caption = stockQueryCaption(s)};
    };
    d.listCondition = true;
    d.paged = true;
    d.columns = {{.field = "CK_ID", .title = "仓库号", .width = 60},
                 {.field = "CK_NAME", .title = "仓库", .width = 100},
                 {.field = "WL_ID", .title = "商品编码", .width = 90},
                 {.field = "TM", .title = "条码", .width = 110},
                 {.field = "WL_NAME", .title = "品名", .width = 160},
                 {.field = "WL_GG", .title = "规格", .width = 80},
                 {.field = "DW_NAME", .title = "单位", .width = 50},
                 {.field = "KC", .title = "库存", .width = 70, .footerSum = true}};
    d.body = {.headQuery = stockQuerySql(), .keyField = "wl_id", .condition = QStringLiteral(" (D1801DW.T = 1) ")};
    d.switchOffInherited = false;
    d.detail = movementDetail(false);
    return d;
}

ProcedureDescriptor makeShelfLife()
{
    ProcedureDescriptor d{.caption = "保质期提醒", .dialogCaption = "保质期提醒选项"};
    d.number = {.object = "eDAY", .before = "显示差", .after = "天到期商品", .minimum = 1, .maximum = 500, .value = 60};
    d.firstDates = tovix::reports::FirstDates::Recent;
    d.confirmOnEnter = true;
    d.width = 320;
    d.height = 140;
    d.statement = [](const ProcedureOptions &o) {
        return ReportStatement{.sql = shelfLifeCall(o.number), .caption = shelfLifeCaption(o.number)};
    };
    d.columns = {{.field = "WL_ID", .title = "商品编码", .width = 90, .hideDuplicates = true},
                 {.field = "TM", .title = "条码", .width = 110, .hideDuplicates = true},
                 {.field = "WL_NAME", .title = "品名", .width = 160, .hideDuplicates = true},
                 {.field = "WL_GG", .title = "规格", .width = 80, .hideDuplicates = true},
                 {.field = "DW_NAME", .title = "单位", .width = 50, .hideDuplicates = true},
                 {.field = "KC", .title = "库存", .width = 70, .hideDuplicates = true},
                 {.field = "SL", .title = "本批数量", .width = 70},
                 {.field = "NOID", .title = "进货单号", .width = 100},
                 {.field = "BDATE", .title = "进货日期", .format = "yyyy-mm-dd", .width = 80},
                 {.field = "EDATE", .title = "保质期", .format = "yyyy-mm-dd", .width = 80},
                 {.field = "D", .title = "天数", .width = 50}};
    d.body = {.keyField = "NOID", .itemField = "wl_id"};
    d.fullGridAfterLoad = true;
    d.sortAgain = ProcedureDescriptor::SortAgain::AfterRefresh;
    return d;
}

} // namespace

const ProcedureDescriptor &distributionReport()
{
    static const ProcedureDescriptor d = makeDistribution();
    return d;
}

const ProcedureDescriptor &stockQueryReport()
{
    static const ProcedureDescriptor d = makeStockQuery();
    return d;
}

const ProcedureDescriptor &shelfLifeReport()
{
    static const ProcedureDescriptor d = makeShelfLife();
    return d;
}

// ---------------------------------------------------------------- 256

TCK255A::TCK255A(QWidget *owner)
    : ProcedureReport(stockQueryReport(), owner), tmp_(std::make_unique<tovix::data::ClientDataSet>("AdoQry_Tmp"))
{
    AdoQry_Tmp = tmp_.get();
    TV = new QTreeWidget(this);
    TV->setObjectName("TV");
    TV->setFixedWidth(169);
    TV->header()->hide();
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV->hide();
    // The tree left of the grid.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    delete MainLayout->replaceWidget(DBGridEh, TV);
    MainLayout->removeWidget(TV);
    row->addWidget(TV);
    row->addWidget(DBGridEh, 1);
    MainLayout->insertLayout(MainLayout->indexOf(Lab_Condition) + 1, row, 1);
    connect(TV, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        runFormAction([this, node] { TVClick(node); });
    });
}

TCK255A::~TCK255A() = default;

void TCK255A::InitForm(const Trecord &r)
{
    // Kept as designed: the list loads under the module id held before the
    // inherited opening.
    opensql(*AdoQry_Tmp, categoryListSql());
    CreateTv();
    ProcedureReport::InitForm(r);
}

void TCK255A::CreateTv()
{
    TV->clear();
    std::vector<Category> list;
    const int code = AdoQry_Tmp->active() ? AdoQry_Tmp->fieldByName("CLASS_ID")->index() : -1;
    const int name = code < 0 ? -1 : AdoQry_Tmp->fieldByName("CLASS_NAME")->index();
    const int parent = code < 0 ? -1 : AdoQry_Tmp->fieldByName("OID")->index();
    for (int i = 0; code >= 0 && i < AdoQry_Tmp->recordCount(); ++i)
        list.push_back({AdoQry_Tmp->valueAt(i, code).toString(), AdoQry_Tmp->valueAt(i, name).toString(),
                        AdoQry_Tmp->valueAt(i, parent).toString()});
    std::function<void(QTreeWidgetItem *, const std::vector<CategoryNode> &)> add =
        [&](QTreeWidgetItem *under, const std::vector<CategoryNode> &nodes) {
            for (const CategoryNode &n : nodes) {
                auto *item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(TV);
                item->setText(0, n.text);
                item->setData(0, Qt::UserRole, n.image);
                item->setData(0, Qt::UserRole + 1, n.selectedImage);
                add(item, n.children);
            }
        };
    add(nullptr, tovix::stock::CreateTv(list));
    TV->expandAll();
    if (TV->topLevelItemCount() > 0)
        TV->setCurrentItem(TV->topLevelItem(0));
}

void TCK255A::Act_LocateExecute()
{
    ProcedureReport::Act_LocateExecute();
    if (Dialog && Dialog->ModalResult() == mrOk)
        TV->setVisible(Dialog->box(QStringLiteral("rtree"))->isChecked());
}

void TCK255A::TVClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString code = nodeCode(node->text(0));
    changeBodyParams(*this, [&](BodyParams &p) { p.secondCondition = categoryCondition(code); });
    GetData();
}

} // namespace tovix::stock
