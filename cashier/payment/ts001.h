#pragma once
// TS001, "客付：": the payment dialog. The rules are PaymentRules'; this form
// shows the rows S1..S7 and passes keys to them.
#include "cashier/payment/payment_rules.h"
#include "cashier/till/payment.h"
#include "platform/basekit/forms/dialog_form.h"

#include <QMargins>
#include <QPalette>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;

namespace tovix::cashier {

class TS001 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    // settingsFile: TOVIX.DLL ([POS] FORMFONTSIZE, OT2).
    explicit TS001(const QString &settingsFile, QWidget *owner = nullptr);

    std::array<QFrame *, 7> Pnl{};     // Pnl01..Pnl07
    std::array<QLabel *, 7> Caption{};
    QLabel *LABZ01 = nullptr;
    QLineEdit *LABZ02 = nullptr, *LABZ03 = nullptr, *LABZ04 = nullptr, *LABZ05 = nullptr, *LABZ06 = nullptr;
    QLabel *LABZ07 = nullptr;
    QFrame *Pnl_bom = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *mb = nullptr;

    void ShowPayment(const QString &due, const QString &balance, bool showWriteOff, bool showCoupon,
                     bool showStoredValue, bool showBankCard, bool blackLayout, bool redemption);
    void CommitField();
    // The amounts LABZ01..LABZ07 show, and whether Pnl01..Pnl06 show.
    Payment payment() const;
    // The widest of LABZ01..LABZ07 as shown, without blanks.
    int shownWidth() const;
    std::array<bool, 6> rowsShown() const;
    int fontSize() const { return fontSize_; }
    const PaymentRules &rules() const { return rules_; }

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void FormKeyPress(QChar &ch) override;

private:
    QLineEdit *fieldEdit(int field) const;
    int focusedField() const;
    void syncFromRules();
    void LayoutRows();
    void applyFont();
    void LABZ02Enter(int field);
    void LABZ02Exit(int field);
    // A field as it stands when no one types in it: the top strip's colour
    // and the change label's text colour.
    void restField(QLineEdit *edit);

    QString settingsFile_;
    PaymentRules rules_;
    bool shownOnce_ = false;
    PaymentRows lastRows_;
    bool lastBlack_ = false;
    QString stripColor_ = QStringLiteral("#F4F4F4");
    QString changeTextColor_ = QStringLiteral("black");
    bool changeLimit_ = true;
    int fontSize_ = 26;
    bool syncing_ = false;
    // The colour layout's frame, restored when the black layout is left.
    QMargins normalMargins_;
    int normalSpacing_ = 0;
    QPalette normalPalette_;
};

} // namespace tovix::cashier
