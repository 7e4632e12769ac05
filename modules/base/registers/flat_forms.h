#pragma once
// The flat registers' lists, cards and the staff filter: one list class and
// the record card driven by the register's descriptor; each register's forms
// name it.
#include "modules/base/registers/flat_register.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/outer_form.h"
#include "platform/basekit/forms/record_card.h"

#include <QPointer>
#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tovix::widgets {
class TLinkEdit;
class TExtEdit;
}
namespace tovix::lookup {
class TFrm_sys_LINK_BM;
}

namespace tovix::base {

// A list of a flat register; its card is created in InitForm.
class TFlatList : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    TFlatList(const FlatRegister &reg, QWidget *owner);
    const FlatRegister &Register;
    tovix::basekit::TFrm_Record_Card *Card = nullptr;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Outer::InitForm;

protected:
    virtual tovix::basekit::TFrm_Record_Card *createCard() = 0;
    // Staff: the filter and the opening action; the others load at once.
    virtual void openRows();
};

// ---------------------------------------------------------------- staff

class TB002_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB002_1(QWidget *owner = nullptr);
    tovix::widgets::TLinkEdit *BM_ID = nullptr;
    QLabel *bm_NAME = nullptr;
    QLineEdit *tc = nullptr;
    QPointer<tovix::lookup::TFrm_sys_LINK_BM> BMLookup;

    void BM_IDButtonClick(QObject *sender);
    void tcExit();

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
};

class TB002F : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    explicit TB002F(QWidget *owner = nullptr);
    tovix::widgets::TExtEdit *Edit1 = nullptr;
    QLabel *Label1 = nullptr;
    void btn_okClick() override;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void showEvent(QShowEvent *e) override;
};

class TB002 : public TFlatList {
    Q_OBJECT
public:
    explicit TB002(QWidget *owner = nullptr) : TFlatList(staffRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB002_1(this); }
    void openRows() override;
};

// ---------------------------------------------------------------- the others

class TB003_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB003_1(QWidget *owner = nullptr)
        : TFrm_Record_Card(unitRegister().record, unitRegister().card, owner)
    {
    }
};

class TB003 : public TFlatList {
    Q_OBJECT
public:
    explicit TB003(QWidget *owner = nullptr) : TFlatList(unitRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB003_1(this); }
};

class TB123_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB123_1(QWidget *owner = nullptr)
        : TFrm_Record_Card(deliveryRegister().record, deliveryRegister().card, owner)
    {
    }
};

class TB123 : public TFlatList {
    Q_OBJECT
public:
    explicit TB123(QWidget *owner = nullptr) : TFlatList(deliveryRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB123_1(this); }
};

class TB124_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB124_1(QWidget *owner = nullptr)
        : TFrm_Record_Card(paymentRegister().record, paymentRegister().card, owner)
    {
    }
};

class TB124 : public TFlatList {
    Q_OBJECT
public:
    explicit TB124(QWidget *owner = nullptr) : TFlatList(paymentRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB124_1(this); }
};

class TB125_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB125_1(QWidget *owner = nullptr)
        : TFrm_Record_Card(currencyRegister().record, currencyRegister().card, owner)
    {
    }
};

class TB125 : public TFlatList {
    Q_OBJECT
public:
    explicit TB125(QWidget *owner = nullptr) : TFlatList(currencyRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB125_1(this); }
};

} // namespace tovix::base
