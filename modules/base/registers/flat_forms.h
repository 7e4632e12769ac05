#pragma once
// The flat registers' lists, cards and the staff filter: Basekit's register
// list and record card over each register's description.
#include "modules/base/registers/flat_register.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/record_card.h"

#include <QPointer>
#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tovix::widgets {
class TBase_Link;
class TExtEdit;
class TLinkEdit;
}

namespace tovix::base {

// ---------------------------------------------------------------- staff

class TB002_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB002_1(QWidget *owner = nullptr);
    tovix::widgets::TLinkEdit *BM_ID = nullptr;
    QLabel *bm_NAME = nullptr;
    QLineEdit *tc = nullptr;
    QPointer<tovix::widgets::TBase_Link> BMLookup;

    void BM_IDButtonClick(QObject *sender);
    void tcExit();

protected:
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

class TB002 : public tovix::basekit::TFrm_Register_List {
    Q_OBJECT
public:
    explicit TB002(QWidget *owner = nullptr) : TFrm_Register_List(staffRegister(), owner) {}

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

class TB003 : public tovix::basekit::TFrm_Register_List {
    Q_OBJECT
public:
    explicit TB003(QWidget *owner = nullptr) : TFrm_Register_List(unitRegister(), owner) {}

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

class TB123 : public tovix::basekit::TFrm_Register_List {
    Q_OBJECT
public:
    explicit TB123(QWidget *owner = nullptr) : TFrm_Register_List(deliveryRegister(), owner) {}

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

class TB124 : public tovix::basekit::TFrm_Register_List {
    Q_OBJECT
public:
    explicit TB124(QWidget *owner = nullptr) : TFrm_Register_List(paymentRegister(), owner) {}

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

class TB125 : public tovix::basekit::TFrm_Register_List {
    Q_OBJECT
public:
    explicit TB125(QWidget *owner = nullptr) : TFrm_Register_List(currencyRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB125_1(this); }
};

} // namespace tovix::base
