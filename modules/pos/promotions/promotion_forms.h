#pragma once
// The promotion schemes of the warehouses: the list TV704 ("促销方案") and
// the scheme editor TV704_1 ("促销方案设定"); its choosers are in
// promotion_choosers.h. Every write goes as one batch under module "101"; a
// batch the server refuses is shown and nothing that follows a save happens.
#include "modules/pos/promotions/promotion_choosers.h"
#include "modules/pos/promotions/promotion_logic.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/outer_form.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::pos {

class TV704_1;

class TV704 : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    explicit TV704(QWidget *owner = nullptr);
    void InitForm(const tovix::basekit::Trecord &r) override;
    using tovix::basekit::TFrm_Base_Outer::InitForm;
    // Editing refuses a warehouse the user may only read.
    void Act_EditExecute() override;
    // Rows are neither added, copied nor deleted here.
    void applyRights() override;

    TV704_1 *Editor = nullptr;
};

// The scheme of one warehouse: eleven slots, of which 1 to 3 show.
class TV704_1 : public tovix::basekit::TFrm_Base_Detail {
    Q_OBJECT
public:
    explicit TV704_1(QWidget *owner = nullptr);

    struct SlotControls {
        QCheckBox *T = nullptr;
        QComboBox *CMB = nullptr;
        QComboBox *FAList = nullptr; // slot 3
        QLineEdit *FA = nullptr;     // slots 4 to 10
        QComboBox *CLA = nullptr, *CLAZK = nullptr;
        QLineEdit *F1 = nullptr, *F2 = nullptr, *F3 = nullptr;
        QDateTimeEdit *bdate = nullptr, *edate = nullptr;
        QPushButton *button = nullptr;
    };
    std::array<SlotControls, kPromotionSlots> Slots;
    QCheckBox *c_all = nullptr;
    QPushButton *bsSkinButton1 = nullptr;

    // The warehouse: the Ck_ID of the list's current row.
    QString Warehouse() const;
    bool Writable() const { return EntryMode == tovix::basekit::kModeEdit; }

    void InitCard(const QString &mode, tovix::data::ClientDataSet *listData) override;
    void RefreshData() override;
    void btn_okClick() override;
    // The chooser of a slot's button (tag = slot); Button4Click for slot 3.
    void btn_Click(int tag);
    void Button4Click() { btn_Click(3); }
    void bsSkinButton1Click();
    void c_allClick();
    void Changes();

    // What the controls hold, and the reverse.
    PromotionScheme scheme() const;
    void setScheme(const PromotionScheme &scheme);

private:
    void resetControls();
};

} // namespace tovix::pos
