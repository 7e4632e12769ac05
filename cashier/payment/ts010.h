#pragma once
// TS010, "当班/交班": the start of a shift and the hand-over view, with the
// last voucher's view and reprint.
#include "cashier/payment/shift.h"
#include "platform/basekit/forms/dialog_form.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovix::cashier {

class TS010 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TS010(QWidget *owner = nullptr);

    QComboBox *CB = nullptr;      // 早班, 中班, 晚班
    QLineEdit *A4 = nullptr;      // opening cash
    QLabel *A1 = nullptr, *A7 = nullptr, *A2 = nullptr, *A3 = nullptr, *tolhh = nullptr;
    QLabel *NUM = nullptr, *SL = nullptr, *emoney = nullptr;
    std::array<QLabel *, 7> S{};
    QLabel *Label8 = nullptr;
    QPushButton *bsSkinButton1 = nullptr; // 重打上一班小票
    QPushButton *bsSkinButton2 = nullptr; // 查看上一班小票 (Tag 2)

    void StartShiftView(const QString &userId, const QString &terminal);
    void HandOverView(const tovix::cashier::HandOverView &view);
    void btn_okClick() override;
    void bsSkinButton1Click(int tag);

    // Prints a voucher (the reprint); the calls reading DB_PAO.
    std::function<void(const QString &voucher)> printVoucher;
    SaveCalls calls = SaveCalls::standard();
};

} // namespace tovix::cashier
