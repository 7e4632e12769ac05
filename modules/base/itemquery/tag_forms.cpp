#include "modules/base/itemquery/tag_forms.h"

#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;

namespace {

// The warehouse code the options take as typed: ten characters, though
// D1007.CK_ID holds four. Held to the column, a longer code typed would be
// cut to a warehouse's four and list that warehouse's rows instead of none.
constexpr int kTypedWarehouseLength = 10;

} // namespace

// ---------------------------------------------------------------- options

TB001AF::TB001AF(QWidget *owner) : TFrm_Sys_Filter(owner)
{
    setCaption(QStringLiteral("商品标签查询选项"));
    DatePanel->hide();
    auto radio = [this](const TagKindInfo &k) {
        auto *b = new QRadioButton(k.caption, ClientPanel);
        b->setObjectName(k.button);
        return b;
    };
    CHK1 = radio(tagKind(TagKind::AllItems));
    CHK2 = radio(tagKind(TagKind::SharedBarcodes));
    CHK3 = new QRadioButton(tagWarehouseCaption(), ClientPanel);
    CHK3->setObjectName("CHK3");
    chk3_1 = radio(tagKind(TagKind::WarehousePrices));
    chk3_2 = radio(tagKind(TagKind::AllWarehouseRows));
    auto *kinds = new QButtonGroup(this);
    for (QRadioButton *b : {CHK1, CHK2, CHK3})
        kinds->addButton(b);
    auto *sub = new QButtonGroup(this);
    sub->addButton(chk3_1);
    sub->addButton(chk3_2);
    CHK1->setChecked(true);
    chk3_1->setChecked(true);
    auto syncSub = [this] {
        chk3_1->setEnabled(CHK3->isChecked());
        chk3_2->setEnabled(CHK3->isChecked());
    };
    connect(CHK3, &QRadioButton::toggled, this, syncSub);
    syncSub();
    for (QRadioButton *b : {CHK1, CHK2, CHK3})
        ClientLayout->addWidget(b);
    auto *subRow = new QHBoxLayout;
    subRow->addSpacing(24);
    subRow->addWidget(chk3_1);
    subRow->addWidget(chk3_2);
    subRow->addStretch();
    ClientLayout->addLayout(subRow);

    auto *grid = new QGridLayout;
    ClientLayout->addLayout(grid);
    auto link = [&](const char *name, const QString &caption, int row) {
        auto *label = new QLabel(caption, ClientPanel);
        auto *box = new QWidget(ClientPanel);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        auto *e = new TLinkEdit(box);
        e->setObjectName(name);
        e->setFixedWidth(140);
        e->CheckBlank = false;
        auto *nameLabel = new QLabel(box);
        nameLabel->setObjectName(QString::fromLatin1(name) + "_NAME");
        h->addWidget(e);
        h->addWidget(nameLabel, 1);
        e->DispLabel = nameLabel;
        e->DispLabelForId = label;
        label->setBuddy(e);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        e->OnButtonClick = [this](QObject *sender) {
            runFormAction([sender] {
                if (auto *edit = qobject_cast<TLinkEdit *>(sender); edit && edit->MyForm)
                    edit->MyForm->RefreshDate(false);
            });
        };
        return std::pair{e, label};
    };
    wl_id = link("wl_id", QStringLiteral("商品编号/条码 ="), 0).first;
    auto [ck, ckLabel] = link("CK_ID1", QStringLiteral("仓库代号:"), 1);
    CK_ID1 = ck;
    tovix::widgets::limitStoredLength(CK_ID1, kTypedWarehouseLength);
    CK_ID1->CheckParam1 = records::readableWarehouses().lookupKind;
    LabelCk = ckLabel;
    ItemLink = hangLookupDialog(LookupDialog::Items, wl_id, this);
    ClientLayout->addStretch();
    resize(480, 260);
}

void TB001AF::InitForm()
{
    // An item code or a barcode: as long as the longer, the barcode.
    limitToColumn(*this, wl_id, QStringLiteral("D1801DW"), QStringLiteral("TM"));
    const bool chooseStore = !U_glo().G_CKCOUNT_R;
    LabelCk->setEnabled(chooseStore);
    CK_ID1->setEnabled(chooseStore);
    if (chooseStore && !StoreLink) {
        StoreLink = hangLookupDialog(LookupDialog::Warehouses, CK_ID1, this);
    }
}

TagKind TB001AF::chosenKind() const
{
    if (CHK2->isChecked())
        return TagKind::SharedBarcodes;
    if (CHK3->isChecked())
        return chk3_2->isChecked() ? TagKind::AllWarehouseRows : TagKind::WarehousePrices;
    return TagKind::AllItems;
}

void TB001AF::btn_okClick()
{
    TFrm_Base_Condition::btn_okClick();
    Kind = chosenKind();
    const QString warehouse = CK_ID1->isEnabled() ? CK_ID1->text() : QString();
    QueryText = tagQuery(Kind, wl_id->text(), warehouse);
    ConditionCaption = tagHeading(Kind, wl_id->text(), warehouse);
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

void TB001AF::showEvent(QShowEvent *e)
{
    TFrm_Sys_Filter::showEvent(e);
    wl_id->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- query

TB001A::TB001A(QWidget *owner) : TFrm_Base_Qry(owner)
{
    setCaption(QStringLiteral("商品标签"));
    // The options take the filter's place; no paging.
    Act_Filter->setVisible(false);
    Act_Filter->setEnabled(false);
    PagePanel->setEnabled(false);
    PagePanel->hide();
    setColumns(*DBGridEh, {{.field = "WL_ID", .title = "商品编号", .width = 90},
                           {.field = "TM", .title = "主条码", .width = 110, .hideDuplicates = true},
                           {.field = "WL_NAME", .title = "商品名称", .width = 160},
                           {.field = "WL_GG", .title = "规格", .width = 80},
                           {.field = "CLASS_ID", .visible = false, .width = 40},
                           {.field = "CLASS_NAME", .title = "类型", .width = 80},
                           {.field = "DW_ID", .visible = false, .width = 40},
                           {.field = "DW_NAME", .title = "主单位", .width = 50},
                           {.field = "SJ", .title = "售价", .width = 70},
                           {.field = "VIPSJ", .title = "会员价", .width = 70},
                           {.field = "CD", .title = "产地", .width = 80},
                           {.field = "WL_YS", .title = "有效", .checkboxes = true, .width = 40},
                           {.field = "CK_ID", .title = "仓库号", .width = 60},
                           {.field = "CK_NAME", .title = "仓库", .width = 100}});
}

void TB001A::InitForm(const Trecord &r)
{
    TFrm_Base_Qry::InitForm(r);
    setBodyParams(*this, {.keyField = QStringLiteral(" wl_id ")});
    if (!Options) {
        Options = new TB001AF(this);
        Options->SetUserParam(r);
    }
    Options->InitForm();
    runFormAction([this] { Act_LocateExecute(); });
}

void TB001A::GetData()
{
    if (bodyParamsOf(*this).headQuery.isEmpty())
        return;
    // A reload may bring other columns: order only once the rows are in.
    if (AdoQry_Main->active() && !AdoQry_Main->indexFieldNames().isEmpty())
        AdoQry_Main->setIndexFieldNames(QString());
    TFrm_Base_Qry::GetData();
    if (AdoQry_Main->active() && !AdoQry_Main->isEmpty())
        AdoQry_Main->setIndexFieldNames(indexFields_);
}

void TB001A::Act_LocateExecute()
{
    if (!Options || Options->ShowModal() != mrOk)
        return;
    changeBodyParams(*this, [this](BodyParams &p) { p.headQuery = Options->QueryText; });
    indexFields_ = tagKind(Options->Kind).indexFields;
    Lab_Condition->setText(Options->ConditionCaption);
    GetData();
}

void TB001A::Act_RefreshExecute()
{
    if (bodyParamsOf(*this).headQuery.isEmpty()) {
        DISPINFO(QStringLiteral("您还没选择任何查询参数,请按【F3/空格】呼出查询选项!"), MsgNotice);
        return;
    }
    TFrm_Base_Qry::Act_RefreshExecute();
}

void TB001A::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Space && mods == Qt::NoModifier) {
        key = 0;
        runFormAction([this] { Act_LocateExecute(); });
        return;
    }
    TFrm_Base_Qry::FormKeyDown(key, mods);
}

} // namespace tovix::base
