#include "modules/base/registers/flat_forms.h"

#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/form_support.h"

#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/lookup_edits/ext_edit.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;

// ---------------------------------------------------------------- staff

TB002_1::TB002_1(QWidget *owner) : TFrm_Record_Card(staffRegister().record, staffRegister().card, owner)
{
    BM_ID = qobject_cast<TLinkEdit *>(control(QStringLiteral("BM_ID")));
    bm_NAME = fields().nameLabel(QStringLiteral("BM_ID"));
    tc = qobject_cast<QLineEdit *>(control(QStringLiteral("TC")));
    BMLookup = BM_ID->MyForm;
    BM_ID->OnButtonClick = [this](QObject *s) { BM_IDButtonClick(s); };
    bindExitCheck(tc, [this] { tcExit(); });
}

void TB002_1::BM_IDButtonClick(QObject *sender)
{
    if (auto *e = qobject_cast<TLinkEdit *>(sender); e && e->MyForm)
        e->MyForm->RefreshDate(false);
}

void TB002_1::tcExit()
{
    checkOn(tc, [&] { checkCommission(tc->text(), tc->property("Caption").toString()); });
}

TB002F::TB002F(QWidget *owner) : TFrm_Sys_Filter(owner)
{
    DatePanel->hide();
    auto *row = new QWidget(ClientPanel);
    auto *lay = new QGridLayout(row);
    Label1 = new QLabel(QStringLiteral("编号/名称/拼音码"), row);
    Edit1 = new tovix::widgets::TExtEdit(row);
    Edit1->setObjectName("Edit1");
    tovix::widgets::limitStoredLength(Edit1, kSearchTextLength);
    Label1->setBuddy(Edit1);
    lay->addWidget(Label1, 0, 0);
    lay->addWidget(Edit1, 0, 1);
    ClientLayout->addWidget(row);
}

void TB002F::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    Condition.clear();
    ConditionCaption.clear();
    const QString text = Edit1->text();
    if (!text.trimmed().isEmpty()) {
        Condition = staffFilterCondition(text);
        ConditionCaption = Label1->text() + QStringLiteral("    包含   ") + text;
    }
    setModalResult(mrOk);
}

void TB002F::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4) {
        key = 0;
        runFormAction([this] { btn_okClick(); });
        return;
    }
    TFrm_Sys_Filter::FormKeyDown(key, mods);
}

void TB002F::showEvent(QShowEvent *e)
{
    TFrm_Sys_Filter::showEvent(e);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TB002::openRows()
{
    if (!FilterForm) {
        auto *f = new TB002F(this);
        f->InitForm();
        FilterForm = f;
    }
    OpenList();
}

} // namespace tovix::base
