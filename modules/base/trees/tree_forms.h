#pragma once
// The tree registers' forms and their record cards, driven by their
// descriptors, and the warehouse rights dialog.
#include "modules/base/trees/tree_register.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/record_card.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::base {

// ---------------------------------------------------------------- warehouse rights

class TB007_2 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TB007_2(QWidget *owner = nullptr);

    tovix::widgets::TDBGridEh *DBGridEh1 = nullptr;
    QLabel *Label16 = nullptr;
    QPushButton *bsSkinButton1 = nullptr; // "清空"
    // The statements of the last OK (refresqltext).
    QString RightsSql;

    // Opens the rights of a warehouse; loads them when another warehouse or
    // nothing is loaded (the edits of the same warehouse stay).
    void init(const QString &warehouse, bool readOnly);
    // Builds RightsSql for the warehouse being saved; "" when the dialog is
    // not loaded or holds another warehouse.
    QString refresqltext(const QString &warehouse);
    void btn_okClick() override;
    void btn_CancelClick() override;
    void bsSkinButton1Click();
    void initwl(const QString &warehouse) { loaded_ = warehouse; }
    void closeado();
    QString loadedWarehouse() const { return loaded_; }

private:
    void AdoQry_TmpWValidate();
    std::vector<UserWarehouseRight> rows() const;
    QString loaded_;
};

// ---------------------------------------------------------------- the registers

class TB004_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB004_1(QWidget *owner = nullptr)
        : TFrm_Record_Card(categoryRegister().record, categoryRegister().card, owner)
    {
    }
    void t0Exit() { CodeExit(); }
};

class TB006_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB006_1(QWidget *owner = nullptr)
        : TFrm_Record_Card(regionRegister().record, regionRegister().card, owner)
    {
    }
};

class TB007_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB007_1(QWidget *owner = nullptr);
    QPushButton *BTN_QS = nullptr;
    QPointer<TB007_2> RightsForm;
    void BTN_QSClick();

protected:
    QString extraStatements() override;
};

class TB008_1 : public tovix::basekit::TFrm_Record_Card {
    Q_OBJECT
public:
    explicit TB008_1(QWidget *owner = nullptr)
        : TFrm_Record_Card(departmentRegister().record, departmentRegister().card, owner)
    {
    }
};

class TB004 : public tovix::basekit::TFrm_Register_Tree {
    Q_OBJECT
public:
    explicit TB004(QWidget *owner = nullptr) : TFrm_Register_Tree(categoryRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB004_1(this); }
};

class TB006 : public tovix::basekit::TFrm_Register_Tree {
    Q_OBJECT
public:
    explicit TB006(QWidget *owner = nullptr) : TFrm_Register_Tree(regionRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB006_1(this); }
};

class TB007 : public tovix::basekit::TFrm_Register_Tree {
    Q_OBJECT
public:
    explicit TB007(QWidget *owner = nullptr) : TFrm_Register_Tree(warehouseRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB007_1(this); }
};

class TB008 : public tovix::basekit::TFrm_Register_Tree {
    Q_OBJECT
public:
    explicit TB008(QWidget *owner = nullptr) : TFrm_Register_Tree(departmentRegister(), owner) {}

protected:
    tovix::basekit::TFrm_Record_Card *createCard() override { return new TB008_1(this); }
};

} // namespace tovix::base
