#include "modules/base/itemquery/item_filter_form.h"

#include "modules/base/itemquery/item_query_logic.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;

TB001F::TB001F(QWidget *owner) : TFrm_Sys_Filter(owner)
{
    setCaption(QStringLiteral("商品查询"));
    DatePanel->hide();
    auto *grid = new QGridLayout;
    ClientLayout->addLayout(grid);
    int row = 0;
    auto place = [&](const QString &caption, QWidget *edit) {
        auto *label = new QLabel(caption, ClientPanel);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        return label;
    };
    // Each edit holds what the item's column holds.
    const QString items = QLatin1String(records::items().table);
    auto line = [&](const char *name, const char *column, bool capitals = false) {
        auto *e = new QLineEdit(ClientPanel);
        e->setObjectName(name);
        if (capitals)
            e->setValidator(new UpperCaseValidator(e));
        limitToColumn(*this, e, items, QLatin1String(column));
        return e;
    };
    Edit1 = line("Edit1", records::items().key, true);
    place(QStringLiteral("编码/条码"), Edit1);
    Edit2 = line("Edit2", "WL_NAME");
    place(QStringLiteral("商品名称"), Edit2);
    Edit3 = line("Edit3", "WL_GG");
    place(QStringLiteral("规格"), Edit3);

    auto *classBox = new QWidget(ClientPanel);
    auto *h = new QHBoxLayout(classBox);
    h->setContentsMargins(0, 0, 0, 0);
    CLASS_ID = new TLinkEdit(classBox);
    CLASS_ID->setObjectName("CLASS_ID");
    CLASS_ID->CheckParam1 = records::categories().lookupKind;
    CLASS_ID->CheckBlank = false;
    limitToKey(*this, CLASS_ID, records::categories());
    CLASS_ID->setFixedWidth(80);
    auto *className = new QLabel(classBox);
    className->setObjectName("CLASS_NAME");
    h->addWidget(CLASS_ID);
    h->addWidget(className, 1);
    CLASS_ID->DispLabel = className;
    CLASS_ID->DispLabelForId = place(QStringLiteral("商品类型"), classBox);
    ClassLink = hangLookupDialog(LookupDialog::Categories, CLASS_ID, this);
    CLASS_ID->OnButtonClick = [this](QObject *) { runFormAction([this] { ClassLink->RefreshDate(false); }); };

    auto *checks = new QHBoxLayout;
    YS = new QCheckBox(QStringLiteral("有效"), ClientPanel);
    YS->setObjectName("YS");
    YS->setChecked(true);
    NO = new QCheckBox(QStringLiteral("失效"), ClientPanel);
    NO->setObjectName("NO");
    checks->addWidget(YS);
    checks->addWidget(NO);
    checks->addStretch();
    grid->addLayout(checks, row, 1);
    ClientLayout->addStretch();
    resize(360, 220);
}

void TB001F::InitForm()
{
    Condition.clear();
    ConditionCaption.clear();
}

void TB001F::btn_okClick()
{
    // No dates here: the condition dialog's OK, not the date filter's.
    TFrm_Base_Condition::btn_okClick();
    const ItemFilterResult r = buildItemFilter(
        {Edit1->text(), Edit2->text(), Edit3->text(), CLASS_ID->text(), YS->isChecked(), NO->isChecked()});
    if (!r.refusal.isEmpty()) {
        DISPINFO(r.refusal, MsgNotice);
        return;
    }
    Condition = r.condition;
    ConditionCaption = r.caption;
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

void TB001F::showEvent(QShowEvent *e)
{
    TFrm_Sys_Filter::showEvent(e);
    Edit1->setFocus(Qt::OtherFocusReason);
}

} // namespace tovix::base
