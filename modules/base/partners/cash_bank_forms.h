#pragma once
// Cash and bank accounts: the list TB122 (no filter) and the card TB122_1.
#include "modules/base/partners/cash_bank_logic.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/outer_form.h"

class QLineEdit;
class QRadioButton;

namespace tovix::widgets {
class TLinkEdit;
}

namespace tovix::base {

class TB122_1 : public tovix::basekit::TFrm_Base_Detail {
    Q_OBJECT
public:
    explicit TB122_1(QWidget *owner = nullptr);

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QRadioButton *RB1, *RB2; // "银行存款", "现金"
    tovix::widgets::TLinkEdit *KM_ID;

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;

    // Account number exit: checked and refused when taken.
    void Edit1Exit();
    // Ledger button: the accounts of the class in a pick list.
    void KM_IDButtonClick();
    // Ledger exit: the account must exist under its class.
    void KM_IDExit();

    CashBankValues values() const;

private:
    bool bank() const;
    tovix::basekit::CardBuilder fields_;
    bool lengthsRead_ = false;
};

class TB122 : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    explicit TB122(QWidget *owner = nullptr);
    TB122_1 *Card = nullptr;
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Outer::InitForm;
};

} // namespace tovix::base
