#include "modules/stock/opening/opening_stock_forms.h"

#include "modules/stock/opening/opening_stock_logic.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/validators.h"
#include "platform/core/result_set.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::widgets::TLinkEdit;

namespace {

const QString kAverageField = QStringLiteral("BEGIN_DJ");

} // namespace

// ---------------------------------------------------------------- card

TCK341_1::TCK341_1(QWidget *owner) : TFrm_Base_Detail(owner)
{
    setCaption(QStringLiteral("商品初始数量及金额"));
    auto *grid = new QGridLayout;
    ClientLayout->addLayout(grid);
    int row = 0;
    const auto place = [&](const QString &caption, QWidget *control, const char *labelName = "") {
        auto *label = new QLabel(caption, ClientPanel);
        if (*labelName)
            label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
        return label;
    };
    const auto shown = [&](const char *name, const QString &caption) {
        auto *l = new QLabel(ClientPanel);
        l->setObjectName(QString::fromLatin1(name));
        place(caption, l);
        return l;
    };
    Edit1 = new QLineEdit(ClientPanel);
    Edit1->setObjectName("Edit1");
    Edit1->setValidator(new UpperCaseValidator(Edit1));
    limitToKey(*this, Edit1, records::items());
    place(QStringLiteral("商品编号"), Edit1);
    WL_NAME = shown("WL_NAME", QStringLiteral("商品名称"));
    WL_GG = shown("WL_GG", QStringLiteral("规格"));
    CLASS_NAME = shown("CLASS_NAME", QStringLiteral("商品分类"));
    DW_NAME = shown("DW_NAME", QStringLiteral("单位"));

    auto [warehouse, box] = linkEditBox(*this, ClientPanel, "CK_ID", &records::warehouses(), CK_NAME, "CK_NAME");
    CK_ID = warehouse;
    limitToKey(*this, CK_ID, records::warehouses());
    CK_ID->OnButtonClick = [this](QObject *sender) { runFormAction([&] { GetId(sender); }); };
    CK_ID->DispLabelForId = place(QStringLiteral("仓库"), box, "Label4");

    const auto number = [&](const char *name, const QString &caption) {
        auto *e = new QLineEdit(ClientPanel);
        e->setObjectName(QString::fromLatin1(name));
        place(caption, e);
        bindCheck(e, &TFrm_Base_Common::CheckFloat);
        connect(e, &QLineEdit::textEdited, this, [this, e] { MONEYKeyUp(e); });
        return e;
    };
    SL = number("SL", QStringLiteral("数量"));
    DJ = number("DJ", QStringLiteral("成本价"));
    MONEY = number("MONEY", QStringLiteral("金额"));

    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    resize(340, 300);
}

void TCK341_1::RefreshData()
{
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    FirstControl = adding ? static_cast<QWidget *>(Edit1) : SL;
    EditLockList = EntryMode == kModeEdit ? QStringLiteral("EDIT1,CK_ID") : QString();
    if (EntryMode == kModeAdd) {
        for (QLineEdit *e : {static_cast<QLineEdit *>(Edit1), static_cast<QLineEdit *>(CK_ID)})
            e->clear();
        for (QLabel *l : {WL_NAME, WL_GG, CLASS_NAME, DW_NAME, CK_NAME})
            l->clear();
        for (QLineEdit *e : {SL, DJ, MONEY})
            e->setText(openingNumberText(0));
    } else {
        Edit1->setText(rowText(ListData, "WL_ID"));
        WL_NAME->setText(rowText(ListData, "WL_NAME"));
        WL_GG->setText(rowText(ListData, "WL_GG"));
        CLASS_NAME->setText(rowText(ListData, "CLASS_NAME"));
        CK_NAME->setText(rowText(ListData, "CK_NAME"));
        DW_NAME->setText(rowText(ListData, "DW_NAME"));
        CK_ID->setText(rowText(ListData, "CK_ID"));
        const auto number = [&](const char *field) {
            const tovix::data::Field *f = rowField(ListData, QString::fromLatin1(field));
            return !f || f->isNull() ? QString() : openingNumberText(f->asFloat());
        };
        SL->setText(number("BEGIN_SL"));
        DJ->setText(number("BEGIN_DJ"));
        MONEY->setText(number("BEGIN_MONEY"));
    }
    TFrm_Base_Detail::RefreshData();
}

void TCK341_1::Edit1Exit()
{
    checkOn(Edit1, [&] {
        const QString code = Edit1->text().trimmed();
        tovix::basekit::CheckBlank(code, captionOf(Edit1));
        tovix::ResultSet item;
        opensql(item, openingItemSql(code));
        if (item.rows.empty())
            refuse(Edit1, unknownItemText(code));
        WL_NAME->setText(item.value(0, "WL_NAME").toString());
        WL_GG->setText(item.value(0, "WL_GG").toString());
        CLASS_NAME->setText(item.value(0, "CLASS_NAME").toString());
        DW_NAME->setText(item.value(0, "DW_NAME").toString());
    });
}

void TCK341_1::MONEYKeyUp(QLineEdit *edit)
{
    const OpeningTyped typed = edit == SL ? OpeningTyped::Quantity
                               : edit == DJ ? OpeningTyped::Price
                                            : OpeningTyped::Amount;
    if (const auto change = openingTyping(typed, SL->text(), DJ->text(), MONEY->text()))
        (change->amount ? MONEY : DJ)->setText(openingNumberText(change->value));
}

void TCK341_1::AllCheck()
{
    TFrm_Base_Detail::AllCheck();
    // An existing row keeps its item; a new one must name a known item.
    if (EntryMode != kModeEdit)
        Edit1Exit();
    CheckId(CK_ID);
    for (QLineEdit *e : {SL, MONEY})
        CheckFloat(e);
}

void TCK341_1::SaveData()
{
    TFrm_Base_Detail::SaveData();
    const OpeningValues v{.item = Edit1->text().trimmed(),
                          .warehouse = CK_ID->text().trimmed(),
                          .quantity = tovix::basekit::CheckFloat(SL->text(), captionOf(SL)),
                          .amount = tovix::basekit::CheckFloat(MONEY->text(), captionOf(MONEY))};
    ExecSql(v.item, EntryMode, EntryMode == kModeEdit ? openingUpdateSql(v) : openingInsertSql(v));
}

void TCK341_1::SaveHeadData()
{
    TFrm_Base_Detail::SaveHeadData();
    const QString item = Edit1->text().trimmed();
    const QString warehouse = CK_ID->text().trimmed();
    setRowText(ListData, "ID", item + warehouse);
    setRowText(ListData, "WL_ID", item);
    setRowText(ListData, "WL_NAME", WL_NAME->text());
    setRowText(ListData, "WL_GG", WL_GG->text());
    setRowText(ListData, "CLASS_NAME", CLASS_NAME->text());
    setRowText(ListData, "CK_ID", warehouse);
    setRowText(ListData, "CK_NAME", CK_NAME->text());
    setRowText(ListData, "DW_NAME", DW_NAME->text());
    // The average price follows from these.
    setRowNumber(ListData, "BEGIN_SL", tovix::basekit::CheckFloat(SL->text()));
    setRowNumber(ListData, "BEGIN_MONEY", tovix::basekit::CheckFloat(MONEY->text()));
}

// ---------------------------------------------------------------- filter

TCK341F::TCK341F(QWidget *owner) : DescribedFilter(openingFilter(), owner)
{
    setCaption(QStringLiteral("CK341F"));
    CLASS_ID = linkEntry(QStringLiteral("CLASS_ID"));
    ClassLink = hangLookupDialog(LookupDialog::Categories, CLASS_ID, this);
    CLASS_ID->OnButtonClick = [this](QObject *) { runFormAction([this] { ClassLink->RefreshDate(false); }); };
}

// ---------------------------------------------------------------- list

Tck341::Tck341(QWidget *owner) : TFrm_Base_Outer(owner)
{
    AdoQry_Main->setOnCalcFields([](ClientDataSet &ds) {
        tovix::data::Field *average = ds.findField(kAverageField);
        if (!average)
            return;
        const auto v = openingAverage(ds.fieldByName("BEGIN_MONEY")->asFloat(), ds.fieldByName("BEGIN_SL")->asFloat());
        if (v)
            average->setAsFloat(*v);
        else
            average->clear();
    });
}

void Tck341::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    const BodyParams body{.headQuery = openingListSql(), .keyField = "ID", .condition = openingListCondition()};
    setBodyParams(*this, body);
    setColumns(*DBGridEh, {{.field = "WL_ID", .title = "商品编号", .width = 140},
                           {.field = "WL_NAME", .title = "商品名称", .width = 240},
                           {.field = "WL_GG", .title = "规格", .width = 80, .centred = true},
                           {.field = "DW_NAME", .title = "单位", .centred = true},
                           {.field = "CLASS_ID", .title = "类型代号", .visible = false},
                           {.field = "CLASS_NAME", .title = "类型", .width = 80, .centred = true},
                           {.field = "CK_ID", .title = "仓库号", .visible = false},
                           {.field = "CK_NAME", .title = "仓库", .width = 72},
                           {.field = "BEGIN_SL", .title = "数量", .format = "0.00", .width = 74},
                           {.field = "BEGIN_DJ", .title = "单价", .format = "0.0000", .width = 66},
                           {.field = "BEGIN_MONEY", .title = "金额", .format = "0.0000", .width = 71},
                           {.field = "BDATE", .title = "首次入库时间", .width = 117}});
    Card = new TCK341_1(this);
    Card->SetUserParam(r);
    setBodyParams(*Card, body);
    EditForm = Card;
    Filter = new TCK341F(this);
    Filter->SetUserParam(r);
    Filter->InitForm();
    FilterForm = Filter;
    OpenList();
}

void Tck341::GetData()
{
    TFrm_Base_Outer::GetData();
    if (AdoQry_Main->active() && !AdoQry_Main->findField(kAverageField)) {
        AdoQry_Main->addCalcField(kAverageField, tovix::data::FieldType::Float);
        AdoQry_Main->refreshCalcFields();
        DBGridEh->columnsChanged();
    }
}

QString Tck341::RowDeleteSql() const
{
    return openingDeleteSql(rowText(AdoQry_Main, "WL_ID"), rowText(AdoQry_Main, "CK_ID"));
}

} // namespace tovix::stock
