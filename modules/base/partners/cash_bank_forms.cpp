#include "modules/base/partners/cash_bank_forms.h"

#include "platform/basekit/forms/form_support.h"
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
using tovix::lookup::TLinkEdit;

TB122_1::TB122_1(QWidget *owner) : TFrm_Base_Detail(owner)
{
    setObjectName("TB122_1");
    setCaption(QStringLiteral("现金银行"));
    auto *grid = new QGridLayout;
    ClientLayout->addLayout(grid);
    int row = 0;
    auto place = [&](const QString &caption, QWidget *w) {
        auto *label = new QLabel(caption, ClientPanel);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
        return label;
    };
    auto line = [&](const char *name, int length, bool upper) {
        auto *e = new QLineEdit(ClientPanel);
        e->setObjectName(name);
        if (upper)
            e->setValidator(new UpperCaseValidator(e));
        tovix::widgets::limitStoredLength(e, length);
        return e;
    };
    Edit1 = line("Edit1", 2, true);
    place(QStringLiteral("帐户编号"), Edit1);
    Edit2 = line("Edit2", 50, false);
    place(QStringLiteral("帐户名称"), Edit2);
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
    place(QStringLiteral("类    型"), types);
    KM_ID = new TLinkEdit(ClientPanel);
    KM_ID->setObjectName("KM_ID");
    tovix::widgets::limitStoredLength(KM_ID, 18);
    KM_ID->DispLabelForId = place(QStringLiteral("会计科目"), KM_ID);
    Edit3 = line("Edit3", 25, true);
    place(QStringLiteral("银行帐号"), Edit3);
    Edit4 = line("Edit4", 50, false);
    place(QStringLiteral("银行全称"), Edit4);

    Edit1->setProperty("Caption", QStringLiteral("帐户编号"));
    Edit2->setProperty("Caption", QStringLiteral("帐户名称"));
    KM_ID->setProperty("Caption", QStringLiteral("会计科目"));

    bindExitCheck(Edit1, [this] { Edit1Exit(); });
    KM_ID->OnExit = [this](QObject *) { runExitCheck(KM_ID, [this] { KM_IDExit(); }); };
    KM_ID->OnButtonClick = [this](QObject *) { runFormAction([this] { KM_IDButtonClick(); }); };
    resize(340, 230);
}

bool TB122_1::bank() const { return RB1->isChecked(); }

void TB122_1::RefreshData()
{
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    FirstControl = adding ? Edit1 : Edit2;
    EditLockList = EntryMode == kModeEdit ? QStringLiteral("EDIT1") : QString();
    const bool fill = EntryMode != kModeAdd;
    Edit1->setText(fill ? rowText(ListData, "jy_id") : QString());
    Edit2->setText(fill ? rowText(ListData, "jy_name") : QString());
    Edit3->setText(fill ? rowText(ListData, "YH_NUM") : QString());
    Edit4->setText(fill ? rowText(ListData, "YH_name") : QString());
    KM_ID->setText(fill ? rowText(ListData, "KM_ID") : QString());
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
    CheckBlank(Edit2);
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
    const CashBankValues v = values();
    setRowText(ListData, "jy_id", v.number);
    setRowText(ListData, "jy_name", v.name);
    setRowText(ListData, "classid", v.bank ? QStringLiteral("1") : QStringLiteral("0"));
    setRowText(ListData, "yh_num", v.bankNumber);
    setRowText(ListData, "yh_name", v.bankName);
    setRowText(ListData, "km_id", v.ledger);
    setRowText(ListData, "clsname", cashBankClassName(v.bank));
}

// ---------------------------------------------------------------- list

TB122::TB122(QWidget *owner) : TFrm_Base_Outer(owner)
{
    setObjectName("TB122");
    // No filter dialog.
    Act_Filter->setVisible(false);
    Act_Filter->setEnabled(false);
}

void TB122::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    const QStringList body{cashBankListSql(), QString(), cashBankDeleteTemplate(), QStringLiteral("JY_id")};
    SetBodyParam(body);
    const std::tuple<const char *, QString, bool> columns[] = {
        {"JY_ID", QStringLiteral("帐户编号"), true},  {"JY_NAME", QStringLiteral("帐户名称"), true},
        {"CLASSID", QStringLiteral("类型号"), false}, {"CLSNAME", QStringLiteral("类型"), true},
        {"YH_NUM", QStringLiteral("银行帐号"), true}, {"YH_NAME", QStringLiteral("银行全称"), true},
        {"KM_ID", QStringLiteral("会计科目"), true}};
    DBGridEh->clearColumns();
    for (const auto &[field, title, visible] : columns)
        DBGridEh->addColumn(QString::fromLatin1(field), title, field == QLatin1String("YH_NAME") ? 160 : 100)
            ->Visible = visible;
    Card = new TB122_1(this);
    Card->SetUserParam(r);
    Card->SetBodyParam(body);
    EditForm = Card;
    GetData();
}

} // namespace tovix::base
