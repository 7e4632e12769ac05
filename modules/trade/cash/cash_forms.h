#pragma once
// The cash documents, one implementation with a descriptor each: cash sales
// 203 (TCK203, TCK203_1, TCK203_1_pf, TCK203F on d8102/D8102A, C 1) and cash
// purchases 213 (TCK213, TCK213_1, TCK213_1_PF, TCK213F on D8202/D8202A,
// C 1). One editor with a double-quantity switch (cases and loose units,
// chosen by GPARAM28), and the members' own hooks: the cash sale's cost
// rule, warehouse lock and automatic print, the cash purchase's expiry date
// and "增加商品(F10)".
#include "modules/documents/warehouse_forms.h"
#include "modules/trade/cash/cash_documents.h"
#include "modules/trade/cash/cash_logic.h"

#include <QPointer>
#include <memory>

class QCheckBox;

namespace tovix::widgets {
class PropStorage;
}

namespace tovix::basekit {
class TFrm_Sys_Report;
}

namespace tovix::trade {

enum class CashSide { Sale, Purchase };

class CashEditor : public tovix::documents::WarehouseEditor {
    Q_OBJECT
public:
    CashEditor(const tovix::documents::DocumentDescriptor &d, CashSide side, bool doubleQuantity,
               QWidget *owner = nullptr);
    ~CashEditor() override;

    const CashSide Side;
    const bool DoubleQuantity;
    tovix::widgets::TLinkEdit *JY_ID = nullptr;
    QLabel *JY_NAME = nullptr;
    // Cash sales: "新单保存成功即打印(F6)", kept per user in [Login] autoprint.
    QCheckBox *AutoPrint = nullptr;
    // Folder of the per-user settings file (the program folder).
    QString SettingsDir;
    QPointer<tovix::basekit::TFrm_Sys_Report> Report;

    // Reads the box from the per-user settings file (errors leave it unticked).
    void loadSettings();
    // The lines are saved in the order they were entered.
    void SaveData() override;
    void SaveHeadData() override;
    void ColumnClick() override;
    void SetFloatText(tovix::data::Field &field, const QString &text) override;
    void WL_IDSetText(tovix::data::Field &field, const QString &text) override;
    // "增加商品(F10)" of the cash purchase.
    void Act_OtherExecute() override;
    // Cash purchases: a key released in the account edit after typing
    // refreshes the account list narrowed by the text (whatever the key and
    // the text), in place of the edit's own refresh.
    void JY_IDKeyUp();

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    // The cash sale's cost rule after the family's batch.
    QString saveBatchOf(const tovix::documents::HeadSave &head, const std::vector<tovix::documents::SaveLine> &lines,
                        const std::vector<tovix::documents::LoadedLine> &loaded) const override;
    // The double-quantity editors: the line grid's layout and the print box
    // kept from run to run in the program's property storage, in the section
    // of the editor's class; restored now, saved when the editor goes.
    void keepLayout();

private:
    QString settingsFile() const;
    std::unique_ptr<tovix::widgets::PropStorage> storage_;
};

// Cash sales.
class TCK203_1 : public CashEditor {
    Q_OBJECT
public:
    explicit TCK203_1(QWidget *owner = nullptr) : CashEditor(cashSale(), CashSide::Sale, false, owner) {}
};
class TCK203_1_pf : public CashEditor {
    Q_OBJECT
public:
    explicit TCK203_1_pf(QWidget *owner = nullptr) : CashEditor(cashSaleDouble(), CashSide::Sale, true, owner)
    {
        keepLayout();
    }
};
class TCK203F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCK203F(QWidget *owner = nullptr) : DocumentFilter(cashSale(), owner) {}
};
class TCK203 : public tovix::documents::WarehouseList {
    Q_OBJECT
public:
    explicit TCK203(QWidget *owner = nullptr) : WarehouseList(cashSale(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override;
    tovix::documents::DocumentFilter *createFilter() override { return new TCK203F(this); }
};

// Cash purchases.
class TCK213_1 : public CashEditor {
    Q_OBJECT
public:
    explicit TCK213_1(QWidget *owner = nullptr) : CashEditor(cashPurchase(), CashSide::Purchase, false, owner) {}
};
class TCK213_1_PF : public CashEditor {
    Q_OBJECT
public:
    explicit TCK213_1_PF(QWidget *owner = nullptr)
        : CashEditor(cashPurchaseDouble(), CashSide::Purchase, true, owner)
    {
        keepLayout();
    }
};
class TCK213F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCK213F(QWidget *owner = nullptr) : DocumentFilter(cashPurchase(), owner) {}
};
class TCK213 : public tovix::documents::WarehouseList {
    Q_OBJECT
public:
    explicit TCK213(QWidget *owner = nullptr) : WarehouseList(cashPurchase(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override;
    tovix::documents::DocumentFilter *createFilter() override { return new TCK213F(this); }
};

} // namespace tovix::trade
