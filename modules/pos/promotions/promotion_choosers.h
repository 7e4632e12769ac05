#pragma once
// The choosers of the promotion scheme editor: TV704_2 for the item prices of
// slots 1 and 2 and TV704_3 for the category discounts of slot 3.
#include "modules/pos/promotions/promotion_logic.h"
#include "platform/basekit/forms/dialog_form.h"

#include <memory>

class QAction;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::pos {

// The item prices of slot 1 (special prices) or 2 (discounts).
class TV704_2 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TV704_2(QWidget *owner = nullptr);
    ~TV704_2() override;

    void InitForm(int slot, int mode, bool writable, const QString &warehouse);
    using tovix::basekit::TFrm_Base_Dialog::InitForm;

    void Edit1Change();
    void GRID1DblClick();
    void N1Click();
    void GRID2ColEnter();
    void btn_okClick() override;

    QLabel *Label3 = nullptr;
    QDateTimeEdit *bdate = nullptr, *edate = nullptr;
    tovix::widgets::TDBGridEh *GRID1 = nullptr, *GRID2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QAction *N1 = nullptr;
    std::unique_ptr<tovix::data::ClientDataSet> CDS1, CDS2;

private:
    int slot_ = 1;
    bool writable_ = false;
    QString warehouse_;
};

// The category discounts of slot 3.
class TV704_3 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TV704_3(QWidget *owner = nullptr);
    ~TV704_3() override;

    void InitForm(bool writable, const QString &warehouse);
    using tovix::basekit::TFrm_Base_Dialog::InitForm;

    // Moves by tag: 1 the current left category right with the default
    // discounts, 2 the current right one back, 5 every left one with its own
    // values, 6 every right one back.
    void btn_Click(int tag);
    void GRID2ColEnter();
    void btn_okClick() override;

    tovix::widgets::TDBGridEh *GRID1 = nullptr, *GRID2 = nullptr;
    QLineEdit *LS = nullptr, *VIP = nullptr;
    QPushButton *Btn_Select = nullptr, *Button1 = nullptr, *Button4 = nullptr, *Button5 = nullptr;
    std::unique_ptr<tovix::data::ClientDataSet> CDS1, CDS2;

private:
    void moveCurrent(tovix::data::ClientDataSet &from, tovix::data::ClientDataSet &to, bool defaults);
    bool writable_ = false;
    QString warehouse_;
};

} // namespace tovix::pos
