#include "modules/stock/holdings/holdings_forms.h"

#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;

QString noOptionsYetText() { return QStringLiteral("您还没选择任何查询参数,请按【F3】呼出查询选项!"); }

namespace {

MovementDetailHook &movementDetail()
{
    static MovementDetailHook hook;
    return hook;
}

// The detail form of the hook, owned by the report; none while unset.
void makeMovementDetail(TFrm_Base_Qry &report)
{
    if (movementDetail().make && !report.DetailForm)
        report.setDetailForm(movementDetail().make(&report));
}

} // namespace

void setMovementDetailHook(MovementDetailHook hook) { movementDetail() = std::move(hook); }

// ---------------------------------------------------------------- options of 255 and 256

StockOptionsDialog::StockOptionsDialog(bool warehouseRange, QWidget *owner) : TFrm_Sys_Filter(owner)
{
    DatePanel->hide();
    auto *grid = new QGridLayout;
    ClientLayout->addLayout(grid);
    auto linkEdit = [this](const char *name, int length) {
        auto *e = new TLinkEdit(ClientPanel);
        e->setObjectName(name);
        tovix::widgets::limitStoredLength(e, length);
        e->CheckBlank = false;
        e->setFixedWidth(140);
        e->OnButtonClick = [this](QObject *sender) {
            runFormAction([sender] {
                if (auto *edit = qobject_cast<TLinkEdit *>(sender); edit && edit->MyForm)
                    edit->MyForm->RefreshDate(false);
            });
        };
        return e;
    };
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, ClientPanel);
        l->setObjectName(name);
        return l;
    };
    WL_ID = linkEdit("WL_ID", 20);
    grid->addWidget(label("LAB1", QStringLiteral("商品编号:")), 0, 0);
    grid->addWidget(WL_ID, 0, 1);
    Edit2 = new QLineEdit(ClientPanel);
    Edit2->setObjectName("Edit2");
    tovix::widgets::limitStoredLength(Edit2, 80);
    grid->addWidget(label("LAB2", QStringLiteral("商品名称:")), 1, 0);
    grid->addWidget(Edit2, 1, 1, 1, 3);
    Edit3 = new QLineEdit(ClientPanel);
    Edit3->setObjectName("Edit3");
    tovix::widgets::limitStoredLength(Edit3, 40);
    grid->addWidget(label("LAB3", QStringLiteral("规    格:")), 2, 0);
    grid->addWidget(Edit3, 2, 1, 1, 3);
    CK_ID1 = linkEdit("CK_ID1", 4);
    CK_ID1->CheckParam1 = records::readableWarehouses().lookupKind;
    grid->addWidget(label("CK", QStringLiteral("仓库代号:")), 3, 0);
    grid->addWidget(CK_ID1, 3, 1);
    if (warehouseRange) {
        CK_ID2 = linkEdit("CK_ID2", 6);
        CK_ID2->CheckParam1 = records::readableWarehouses().lookupKind;
        CK_ID2->setText(QStringLiteral("ZZZZZZ"));
        grid->addWidget(new QLabel(QStringLiteral("至："), ClientPanel), 3, 2);
        grid->addWidget(CK_ID2, 3, 3);
    } else {
        CK_NAME = label("CK_NAME", QString());
        CK_ID1->DispLabel = CK_NAME;
        grid->addWidget(CK_NAME, 3, 2, 1, 2);
    }
    Rows = ClientPanel;
    ItemLink = hangLookupDialog(LookupDialog::Items, WL_ID, this);
    resize(480, 240);
}

void StockOptionsDialog::InitForm()
{
    const bool choose = !U_glo().G_CKCOUNT_R;
    for (TLinkEdit *e : {CK_ID1, CK_ID2})
        if (e)
            e->setEnabled(choose);
    if (!choose || StoreLink1)
        return;
    StoreLink1 = hangLookupDialog(LookupDialog::Warehouses, CK_ID1, this);
    StoreLink2 = hangLookupDialog(LookupDialog::Warehouses, CK_ID2, this);
}

StockOptions StockOptionsDialog::options() const
{
    return {.item = WL_ID->text(),
            .name = Edit2->text(),
            .spec = Edit3->text(),
            .ck1 = CK_ID1->text(),
            .ck2 = CK_ID2 ? CK_ID2->text() : QString()};
}

TCK255F::TCK255F(QWidget *owner) : StockOptionsDialog(true, owner)
{
    setCaption(QStringLiteral("库存分布查询选项"));
    ClientLayout->addStretch();
}

void TCK255F::btn_okClick()
{
    TFrm_Base_Condition::btn_okClick();
    const StockOptions o = options();
    Condition = distributionCondition(o);
    ConditionCaption = distributionCaption(o);
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

TCK255AF::TCK255AF(QWidget *owner) : StockOptionsDialog(false, owner)
{
    setCaption(QStringLiteral("库存查询选项"));
    YS = new QCheckBox(QStringLiteral("隐藏库存为0的商品信息"), ClientPanel);
    YS->setObjectName("YS");
    YS->setChecked(true);
    rtree = new QCheckBox(QStringLiteral("显示类别目录"), ClientPanel);
    rtree->setObjectName("rtree");
    ClientLayout->addWidget(YS);
    ClientLayout->addWidget(rtree);
    ClientLayout->addStretch();
    storage_ = std::make_unique<tovix::widgets::PropStorage>(this);
    storage_->setIniFileName(tovix::widgets::PropStorage::defaultIniFileName());
    storage_->setStoredProps({QStringLiteral("rtree.Checked"), QStringLiteral("YS.Checked")});
    storage_->setActive(true);
    storage_->load();
}

TCK255AF::~TCK255AF()
{
    // The boxes as last left, for the next run.
    storage_->save();
}

void TCK255AF::btn_okClick()
{
    TFrm_Base_Condition::btn_okClick();
    StockOptions o = options();
    o.hideZero = YS->isChecked();
    Condition = stockQueryCondition(o);
    ConditionCaption = stockQueryCaption(o);
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

// ---------------------------------------------------------------- 255

TCK255::TCK255(QWidget *owner) : TFrm_Base_Qry(owner)
{
    setCaption(QStringLiteral("库存分布查询"));
    PagePanel->setEnabled(false);
    PagePanel->hide();
    DBGridEh->setFullGrid(false);
}

void TCK255::InitForm(const Trecord &r)
{
    makeMovementDetail(*this);
    TFrm_Base_Qry::InitForm(r);
    PageSize = 0;
    setBodyParams(*this, {.keyField = QStringLiteral("NOID"), .itemField = QStringLiteral("wl_id")});
    SwitchOffInheritedActions();
    if (!Options) {
        Options = new TCK255F(this);
        Options->SetUserParam(r);
    }
    Options->InitForm();
    runFormAction([this] { Act_LocateExecute(); });
}

void TCK255::GetData()
{
    TFrm_Base_Qry::GetData();
    if (AdoQry_Main->active())
        AdoQry_MainAfterOpen();
}

void TCK255::AdoQry_MainAfterOpen()
{
    std::vector<QByteArray> names;
    const int n = AdoQry_Main->fieldCount();
    for (int i = 0; i < n; ++i)
        names.push_back(AdoQry_Main->field(i)->fieldName().toUtf8());
    setColumns(*DBGridEh, distributionColumns(names));
}

void TCK255::Act_LocateExecute()
{
    if (!Options || Options->ShowModal() != mrOk)
        return;
    ck1_ = Options->CK_ID1->text();
    ck2_ = Options->CK_ID2->text();
    const QString inner = distributionInner(Options->Condition, U_glo().G_CHKCK, U_glo().G_UserId);
    Lab_Condition->setText(Options->ConditionCaption);
    changeBodyParams(*this, [&](BodyParams &p) { p.headQuery = distributionCall(inner); });
    DBGridEh->setFullGrid(true);
    GetData();
}

void TCK255::Act_RefreshExecute()
{
    if (bodyParamsOf(*this).headQuery.isEmpty()) {
        DISPINFO(noOptionsYetText(), MsgNotice);
        return;
    }
    GetData();
    if (AdoQry_Main->active() && !AdoQry_Main->isEmpty())
        Act_Order->setEnabled(true);
}

void TCK255::Act_LookExecute()
{
    if (DetailForm && movementDetail().initck)
        movementDetail().initck(*DetailForm, ck1_, ck2_);
    TFrm_Base_Qry::Act_LookExecute();
}

// ---------------------------------------------------------------- 256

TCK255A::TCK255A(QWidget *owner)
    : TFrm_Base_Qry(owner), tmp_(std::make_unique<tovix::data::ClientDataSet>("AdoQry_Tmp"))
{
    setCaption(QStringLiteral("库存查询"));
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
    setColumns(*DBGridEh, {{.field = "CK_ID", .title = "仓库号", .width = 60},
                           {.field = "CK_NAME", .title = "仓库", .width = 100},
                           {.field = "WL_ID", .title = "商品编码", .width = 90},
                           {.field = "TM", .title = "条码", .width = 110},
                           {.field = "WL_NAME", .title = "品名", .width = 160},
                           {.field = "WL_GG", .title = "规格", .width = 80},
                           {.field = "DW_NAME", .title = "单位", .width = 50},
                           {.field = "KC", .title = "库存", .width = 70, .footerSum = true}});
}

TCK255A::~TCK255A() = default;

void TCK255A::InitForm(const Trecord &r)
{
    makeMovementDetail(*this);
    // Kept as designed: the list loads under the module id held before the
    // inherited opening.
    opensql(*AdoQry_Tmp, categoryListSql());
    CreateTv();
    TFrm_Base_Qry::InitForm(r);
    changeBodyParams(*this, [](BodyParams &p) {
        const QString units = QStringLiteral(" (D1801DW.T = 1) ");
        p.condition = p.condition.trimmed().isEmpty() ? units : p.condition + QStringLiteral(" and ") + units;
        p.secondCondition.clear();
        p.headQuery = stockQuerySql();
        p.keyField = QStringLiteral("wl_id");
    });
    if (!FilterForm) {
        auto *options = new TCK255AF(this);
        options->SetUserParam(r);
        FilterForm = options;
    }
    static_cast<TCK255AF *>(FilterForm.data())->InitForm();
    runFormAction([this] { Act_LocateExecute(); });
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
    Act_FilterExecute();
    if (auto *options = qobject_cast<TCK255AF *>(FilterForm.data()); options && options->ModalResult() == mrOk)
        TV->setVisible(options->rtree->isChecked());
}

void TCK255A::TVClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString code = nodeCode(node->text(0));
    changeBodyParams(*this, [&](BodyParams &p) { p.secondCondition = categoryCondition(code); });
    GetData();
}

// ---------------------------------------------------------------- 283

TCK283F::TCK283F(QWidget *owner) : TFrm_Sys_Filter(owner)
{
    setCaption(QStringLiteral("保质期提醒选项"));
    DatePanel->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("显示差"), ClientPanel));
    eDAY = new QSpinBox(ClientPanel);
    eDAY->setObjectName("eDAY");
    eDAY->setRange(1, 500);
    eDAY->setValue(60);
    row->addWidget(eDAY);
    row->addWidget(new QLabel(QStringLiteral("天到期商品"), ClientPanel));
    row->addStretch();
    ClientLayout->addLayout(row);
    ClientLayout->addStretch();
    resize(320, 140);
}

void TCK283F::btn_okClick()
{
    TFrm_Base_Condition::btn_okClick();
    eDAY->interpretText();
    Condition = QStringLiteral("(1>0)  ");
    ConditionCaption = shelfLifeCaption(eDAY->value());
    Days = QString::number(eDAY->value());
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

void TCK283F::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
        key = 0;
        runFormAction([this] { btn_okClick(); });
        return;
    }
    TFrm_Sys_Filter::FormKeyDown(key, mods);
}

TCK283::TCK283(QWidget *owner) : TFrm_Base_Qry(owner)
{
    setCaption(QStringLiteral("保质期提醒"));
    PagePanel->setEnabled(false);
    PagePanel->hide();
    DBGridEh->setFullGrid(false);
    setColumns(*DBGridEh, {{.field = "WL_ID", .title = "商品编码", .width = 90, .hideDuplicates = true},
                           {.field = "TM", .title = "条码", .width = 110, .hideDuplicates = true},
                           {.field = "WL_NAME", .title = "品名", .width = 160, .hideDuplicates = true},
                           {.field = "WL_GG", .title = "规格", .width = 80, .hideDuplicates = true},
                           {.field = "DW_NAME", .title = "单位", .width = 50, .hideDuplicates = true},
                           {.field = "KC", .title = "库存", .width = 70, .hideDuplicates = true},
                           {.field = "SL", .title = "本批数量", .width = 70},
                           {.field = "NOID", .title = "进货单号", .width = 100},
                           {.field = "BDATE", .title = "进货日期", .format = "yyyy-mm-dd", .width = 80},
                           {.field = "EDATE", .title = "保质期", .format = "yyyy-mm-dd", .width = 80},
                           {.field = "D", .title = "天数", .width = 50}});
}

void TCK283::InitForm(const Trecord &r)
{
    TFrm_Base_Qry::InitForm(r);
    PageSize = 0;
    setBodyParams(*this, {.keyField = QStringLiteral("NOID"), .itemField = QStringLiteral("wl_id")});
    SwitchOffInheritedActions();
    if (!Options) {
        Options = new TCK283F(this);
        Options->SetUserParam(r);
    }
    Options->InitForm();
    runFormAction([this] { Act_LocateExecute(); });
}

void TCK283::Act_LocateExecute()
{
    if (!Options || Options->ShowModal() != mrOk)
        return;
    Lab_Condition->setText(Options->ConditionCaption);
    changeBodyParams(*this, [this](BodyParams &p) { p.headQuery = shelfLifeCall(Options->Days.toInt()); });
    DBGridEh->setFullGrid(true);
    GetData();
}

void TCK283::Act_RefreshExecute()
{
    if (bodyParamsOf(*this).headQuery.isEmpty()) {
        DISPINFO(noOptionsYetText(), MsgNotice);
        return;
    }
    GetData();
    if (AdoQry_Main->active() && !AdoQry_Main->isEmpty())
        Act_Order->setEnabled(true);
}

} // namespace tovix::stock
