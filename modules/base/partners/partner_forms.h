#pragma once
// Customers (TB113, TB113_1, TB113F) and suppliers (TB114, TB114_1, TB114F):
// one list, card and filter, told which kind of partner they keep.
#include "modules/base/partners/partner_logic.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/outer_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovix::widgets {
class TLinkEdit;
}

namespace tovix::base {

class TB_PartnerCard : public tovix::basekit::TFrm_Base_Detail {
    Q_OBJECT
public:
    TB_PartnerCard(const PartnerKind &kind, QWidget *owner);

    const PartnerKind &kind;
    QLineEdit *Edit1, *GRADE, *Edit2, *FULL_NAME, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *web;
    tovix::widgets::TLinkEdit *addr_id, *SEND_ID;
    QLabel *addr_name, *send_name;
    QPushButton *LinkWeb; // "打开该网站"

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;

    // Number exit: draws the number with automatic numbering, checks it and
    // refuses a number that is taken.
    void Edit1Exit();
    // Opens the web address in the browser.
    void LinkWebClick();

    tovix::basekit::RecordValues values() const;

private:
    bool autoNumber() const;
    tovix::basekit::CardBuilder fields_;
    bool lengthsRead_ = false;
    QString kmIdA_, kmIdB_; // accounts of the record being saved
};

class TB_PartnerFilter : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    TB_PartnerFilter(const PartnerKind &kind, QWidget *owner);
    const PartnerKind &kind;
    QLabel *Label1;
    QLineEdit *Edit1;
    void btn_okClick() override;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
};

class TB_PartnerList : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    TB_PartnerList(const PartnerKind &kind, QWidget *owner);
    const PartnerKind &kind;
    TB_PartnerCard *Card = nullptr;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Outer::InitForm;
    // Deletes the selected partners with their ledger rows, refused as a
    // whole while any of their accounts is in use.
    void Act_DeleteExecute() override;

protected:
    virtual TB_PartnerCard *createCard() = 0;
    virtual TB_PartnerFilter *createFilter() = 0;
};

class TB113_1 : public TB_PartnerCard {
    Q_OBJECT
public:
    explicit TB113_1(QWidget *owner = nullptr) : TB_PartnerCard(customerKind(), owner) {}
};
class TB114_1 : public TB_PartnerCard {
    Q_OBJECT
public:
    explicit TB114_1(QWidget *owner = nullptr) : TB_PartnerCard(supplierKind(), owner) {}
};
class TB113F : public TB_PartnerFilter {
    Q_OBJECT
public:
    explicit TB113F(QWidget *owner = nullptr) : TB_PartnerFilter(customerKind(), owner) {}
};
class TB114F : public TB_PartnerFilter {
    Q_OBJECT
public:
    explicit TB114F(QWidget *owner = nullptr) : TB_PartnerFilter(supplierKind(), owner) {}
};

class TB113 : public TB_PartnerList {
    Q_OBJECT
public:
    explicit TB113(QWidget *owner = nullptr) : TB_PartnerList(customerKind(), owner) {}

protected:
    TB_PartnerCard *createCard() override { return new TB113_1(this); }
    TB_PartnerFilter *createFilter() override { return new TB113F(this); }
};
class TB114 : public TB_PartnerList {
    Q_OBJECT
public:
    explicit TB114(QWidget *owner = nullptr) : TB_PartnerList(supplierKind(), owner) {}

protected:
    TB_PartnerCard *createCard() override { return new TB114_1(this); }
    TB_PartnerFilter *createFilter() override { return new TB114F(this); }
};

} // namespace tovix::base
