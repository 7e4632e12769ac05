#include "modules/base/partners/cash_bank_forms.h"

#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/forms/message_forms.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;

namespace {

const RecordDescription &accountRecord()
{
    static const RecordDescription r = withFields(
        records::accounts(),
        {
            {.column = "JY_ID", .object = "Edit1", .caption = "帐户编号", .upperCase = true},
            {.column = "JY_NAME", .object = "Edit2", .caption = "帐户名称", .notBlank = true},
            {.column = "KM_ID", .object = "KM_ID", .caption = "会计科目"},
            {.column = "YH_NUM", .object = "Edit3", .caption = "银行帐号", .upperCase = true},
            {.column = "YH_NAME", .object = "Edit4", .caption = "银行全称"},
        });
    return r;
}

} // namespace

TB122_1::TB122_1(QWidget *owner) : TFrm_Base_Detail(owner), fields_(*this, ClientPanel, new QGridLayout)
{
    setCaption(QStringLiteral("现金银行"));
    ClientLayout->addLayout(fields_.grid());
    const std::vector<FieldDescription> &f = accountRecord().fields;
    Edit1 = qobject_cast<QLineEdit *>(fields_.addField(f[0]));
    Edit2 = qobject_cast<QLineEdit *>(fields_.addField(f[1]));
    // The class (bank or cash) and the ledger account are the card's own.
    auto *types = new QWidget(ClientPanel);
    auto *th = new QHBoxLayout(types);
    th->setContentsMargins(0, 0, 0, 0);
    RB1 = new QRadioButton(QStringLiteral("银行存款"), types);
    RB1->setObjectName("RB1");
    RB2 = new QRadioButton(QStringLiteral("现金"), types);
    RB2->setObjectName("RB2");
    th->addWidget(RB1);
    th->addWidget(RB2);
    th->addStretch();
    fields_.place(QStringLiteral("类    型"), types);
    KM_ID = new TLinkEdit(ClientPanel);
    KM_ID->DispLabelForId = fields_.addOwnField(f[2], KM_ID);
    Edit3 = qobject_cast<QLineEdit *>(fields_.addField(f[3]));
    Edit4 = qobject_cast<QLineEdit *>(fields_.addField(f[4]));

    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    KM_ID->OnExit = [this](QObject *) { runExitCheck(KM_ID, [this] { KM_IDExit(); }); };
    KM_ID->OnButtonClick = [this](QObject *) { runFormAction([this] { KM_IDButtonClick(); }); };
    resize(340, 230);
}

bool TB122_1::bank() const { return RB1->isChecked(); }

void TB122_1::RefreshData()
{
    if (!lengthsRead_) {
        fields_.readStoredLengths(QString::fromLatin1(accountRecord().table));
        lengthsRead_ = true;
    }
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    FirstControl = adding ? Edit1 : Edit2;
    EditLockList = EntryMode == kModeEdit ? QStringLiteral("EDIT1") : QString();
    const bool fill = EntryMode != kModeAdd;
    fields_.clear();
    if (fill)
        fields_.fillFromRow(ListData);
    const bool isBank = !fill || rowText(ListData, "CLASSID").toInt() != 0;
    RB1->setChecked(isBank);
    RB2->setChecked(!isBank);
    TFrm_Base_Detail::RefreshData();
}

void TB122_1::Edit1Exit()
{
    // An account being edited keeps its own number.
    if (EntryMode == kModeEdit || EntryMode == kModeReadOnly)
        return;
    if (codeFound(*this, Edit1, QStringLiteral("帐户编号"), cashBankExistsSql(Edit1->text())))
        refuse(Edit1, QStringLiteral("帐户编号已登记!"));
}

void TB122_1::KM_IDButtonClick()
{
    CommonHint(this, KM_ID, QStringLiteral("km_name"), QStringLiteral("科目"), QStringLiteral("km_id"),
               QStringLiteral("科目编号"), QStringLiteral("d601"), ledgerHintCondition(bank()));
}

void TB122_1::KM_IDExit()
{
    if (!codeFound(*this, KM_ID, QStringLiteral("会计科目"), ledgerCheckSql(KM_ID->text(), bank())))
        refuse(KM_ID, QStringLiteral("该类的科目不存在!"));
}

void TB122_1::AllCheck()
{
    TFrm_Base_Detail::AllCheck();
    Edit1Exit();
    fields_.checkFields();
    // A new account gets a ledger account of its own when it is saved.
    if (EntryMode == kModeEdit)
        KM_IDExit();
}

CashBankValues TB122_1::values() const
{
    return normalised({Edit1->text(), Edit2->text(), bank(), Edit3->text(), Edit4->text(), KM_ID->text()});
}

void TB122_1::SaveData()
{
    TFrm_Base_Detail::SaveData();
    if (!bank()) {
        Edit3->clear();
        Edit4->clear();
    }
    CashBankValues v = values();
    if (EntryMode == kModeEdit) {
        ExecSql(v.number, EntryMode, cashBankUpdateSql(v, rowText(ListData, "jy_id")));
        return;
    }
    v.ledger = GetNOID(ledgerClass(v.bank), 0);
    ExecSql(v.number, EntryMode, cashBankInsertSql(v));
    KM_ID->setText(v.ledger);
}

void TB122_1::SaveHeadData()
{
    TFrm_Base_Detail::SaveHeadData();
    fields_.writeRow(ListData, accountRecord());
    const bool isBank = bank();
    setRowText(ListData, "classid", isBank ? QStringLiteral("1") : QStringLiteral("0"));
    setRowText(ListData, "clsname", cashBankClassName(isBank));
}

// ---------------------------------------------------------------- list

TB122::TB122(QWidget *owner) : TFrm_Base_Outer(owner)
{
    // No filter dialog.
    Act_Filter->setVisible(false);
    Act_Filter->setEnabled(false);
}

void TB122::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    const QStringList body{cashBankListSql(), QString(), cashBankDeleteTemplate(), QStringLiteral("JY_id")};
    SetBodyParam(body);
    setColumns(*DBGridEh, {{.field = "JY_ID", .title = "帐户编号", .width = 100},
                           {.field = "JY_NAME", .title = "帐户名称", .width = 100},
                           {.field = "CLASSID", .title = "类型号", .visible = false, .width = 100},
                           {.field = "CLSNAME", .title = "类型", .width = 100},
                           {.field = "YH_NUM", .title = "银行帐号", .width = 100},
                           {.field = "YH_NAME", .title = "银行全称", .width = 160},
                           {.field = "KM_ID", .title = "会计科目", .width = 100}});
    Card = new TB122_1(this);
    Card->SetUserParam(r);
    Card->SetBodyParam(body);
    EditForm = Card;
    GetData();
}

} // namespace tovix::base
