#pragma once
// The system settings TRVsys_co (901): the company profile, backup path,
// decimal places, the thirty parameters, the menu entries shown, the
// no-code item's name and when POS bills take their stock; one batch on
// confirmation.
#include "modules/stock/settings/settings_logic.h"
#include "platform/basekit/forms/dialog_form.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace tovix::basekit {
class CardBuilder;
}

namespace tovix::stock {

class TRVsys_co : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TRVsys_co(QWidget *owner = nullptr);
    ~TRVsys_co() override;

    QTabWidget *bspc = nullptr;
    QWidget *bsSkinTabSheet1 = nullptr, *bsSkinTabSheet2 = nullptr, *bsSkinTabSheet3 = nullptr, *pnl_pos = nullptr,
            *sk4 = nullptr, *sk5 = nullptr, *sk6 = nullptr;

    QLineEdit *t1 = nullptr, *t2 = nullptr, *t3 = nullptr, *t4 = nullptr, *t5 = nullptr, *t6 = nullptr, *t7 = nullptr;
    QLineEdit *CI = nullptr, *CU = nullptr, *path = nullptr;
    QPlainTextEdit *CM = nullptr;
    QSpinBox *backday = nullptr, *PriceLen = nullptr, *AmountLen = nullptr, *QtyLen = nullptr, *ck_date = nullptr;

    QCheckBox *chkparam1 = nullptr, *chkparam2 = nullptr, *chkparam4 = nullptr, *chkparam5 = nullptr,
              *chkparam6 = nullptr, *chkparam7 = nullptr, *chkparam8 = nullptr, *chkparam11 = nullptr,
              *chkparam15 = nullptr, *chkparam16 = nullptr, *chkparam18 = nullptr, *chkparam21 = nullptr,
              *chkparam24 = nullptr, *chkparam25 = nullptr, *chkparam28 = nullptr, *chkparam29 = nullptr;
    QSpinBox *chkparam3 = nullptr, *chkparam13 = nullptr, *chkparam14 = nullptr, *chkparam17 = nullptr,
             *chkparam19 = nullptr, *chkparam29_1 = nullptr;
    QLineEdit *chkparam12 = nullptr, *chkparam7_1 = nullptr, *VIPF = nullptr;
    QRadioButton *chkparam9 = nullptr, *chkparam10 = nullptr;
    QRadioButton *chkparam20_1 = nullptr, *chkparam20_2 = nullptr, *chkparam20_3 = nullptr;
    QRadioButton *chkparam22_1 = nullptr, *chkparam22_2 = nullptr;
    QRadioButton *chkparam23_1 = nullptr, *chkparam23_2 = nullptr, *chkparam23_3 = nullptr;
    QRadioButton *chkparam26_1 = nullptr, *chkparam26_2 = nullptr, *chkparam26_3 = nullptr;
    QRadioButton *chkparam34_1 = nullptr, *chkparam34_2 = nullptr;

    QCheckBox *ALLMENU = nullptr;
    std::array<QCheckBox *, kMenuBoxes> m{}; // m[0] is m1

    // What the tabs' fields hold by key (param composed of its places), and
    // the menu boxes.
    tovix::basekit::RecordValues rowValues() const;
    MenuBoxes menuBoxes() const;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Dialog::InitForm;
    // One batch; the dialog closes only once it is stored.
    void btn_okClick() override;
    void ALLMENUClick();

private:
    // The sys_co row's fields, a card per tab.
    std::unique_ptr<tovix::basekit::CardBuilder> company_, backup_, general_, till_, wholesale_, countCards_;
    std::vector<tovix::basekit::CardBuilder *> cards() const;
};

} // namespace tovix::stock
