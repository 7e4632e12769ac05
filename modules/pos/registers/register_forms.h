#pragma once
// The POS registers' lists and cards: Basekit's register list and record card
// over each register's description.
#include "modules/pos/registers/pos_registers.h"
#include "platform/basekit/forms/record_card.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
}

namespace tovix::pos {

// ---------------------------------------------------------------- terminals

class TV701_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TV701_1(QWidget *owner = nullptr);
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    tovix::widgets::TLinkEdit *CK_ID = nullptr;
    QLabel *CK_NAME = nullptr;
    QLabel *BDATE = nullptr;
    QLabel *EDATE = nullptr;
    QCheckBox *DB = nullptr;
    QCheckBox *TUS = nullptr;
    QPointer<tovix::widgets::TBase_Link> CkLookup;

    void RefreshData() override;
    void CK_IDButtonClick(QObject *sender);
};

class tV701 : public tovix::basekit::TFrm_Register_List {
    Q_OBJECT
public:
    explicit tV701(QWidget *owner = nullptr) : TFrm_Register_List(terminalRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TV701_1(this); }
};

// ---------------------------------------------------------------- shift classes

class TV711_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TV711_1(QWidget *owner = nullptr)
        : TFrm_Record_Card(shiftClassRegister().record, shiftClassRegister().card, owner)
    {
    }
};

class TV711 : public tovix::basekit::TFrm_Register_List {
    Q_OBJECT
public:
    explicit TV711(QWidget *owner = nullptr) : TFrm_Register_List(shiftClassRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TV711_1(this); }
};

// ---------------------------------------------------------------- points rules

class TV705_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TV705_1(QWidget *owner = nullptr);
    QLineEdit *VIPF = nullptr;
    QLineEdit *VIPFM = nullptr;
    QLineEdit *NOTE = nullptr;

    void RefreshData() override;
};

class TV705 : public tovix::basekit::TFrm_Register_List {
    Q_OBJECT
public:
    explicit TV705(QWidget *owner = nullptr) : TFrm_Register_List(pointsRuleRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TV705_1(this); }
};

} // namespace tovix::pos
