#pragma once
// The sale screen without its window: the bill lines, the labels' texts, the
// key handler (FormKeyDown), the input line's handlers and the Enter
// commands, the item look-up and the idle lock. The screen widget shows the
// state and feeds it keys; tests drive it directly.
#include "cashier/sale/sale_hooks.h"
#include "cashier/sale/sale_rules.h"
#include "cashier/till/till_state.h"
#include "platform/data/client_dataset.h"

#include <QString>

namespace tovix::cashier {

// Creates the bill data set's 21 fields (AUTOID calculated) and opens it empty.
void createBillDataSet(data::ClientDataSet &ds);

// The texts of the screen's labels.
struct SaleLabels {
    QString BillNumber;        // bsLabZ03
    QString BillDate;          // BDATE
    QString MemberCard;        // bsLabZ04
    QString MemberName;        // lab_vipname
    QString Points;            // vipf
    QString StoredValue = QStringLiteral("0"); // vipm
    QString CountCard = QStringLiteral("0");   // VIPC
    QString Salesman;          // bsLabZ07
    QString Cashier;           // bsLabZ06
    QString Total = QStringLiteral("0");       // LAB_TOL02
    QString TotalCaption = QStringLiteral("合计:"); // bsSkinStdLabel24 ("找零:" while a sale shows its change)
    // The previous bill's total, cash and change (PA01..PA03); they stay
    // through the next bill until another bill is paid.
    QString LastDue, LastCash, LastChange;
    QString Hint;              // HintLabel
    QString PrintSwitch;       // LAB_PRINT
};

class SaleLogic {
public:
    SaleLogic(TillState &till, data::ClientDataSet &bill, SaleHooks &hooks);

    TillState &till() { return till_; }
    data::ClientDataSet &bill() { return bill_; }
    SaleLabels labels;
    QString input;             // InputEdit's text

    // --- screen state ---
    bool BillViewMode = false;
    bool TotalsShown = false;  // Panel4.Tag = 1
    int TotalsTag = 0;         // LABZ01.Tag: 99 after a top-up
    bool Practice = false;     // Panel6 visible
    bool KeyHelpShown = true;  // Pnl_cli_3_B
    bool BlackLayout = false;
    bool MemberPrice() const { return till_.MemberPrice; }
    int MemberPoints = 0;
    bool InKeyHandler() const { return inKeyHandler_; }

    // Called with every change the screen should show.
    std::function<void()> changed;

    // FormKeyDown: true when the key is swallowed (it does not reach the input line).
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // TMCOLORKeyPress: false when the character is dropped.
    bool KeyPress(QChar c) const;
    // TMCOLORChange: the input line's text changed.
    void InputChanged(const QString &text);
    // The sale screen's part of ResetBill.
    void ResetBill(int mode, bool storeCounter);
    // The total refresh that ends the commands.
    void RefreshTotal();
    // Enter: the command line.
    void Enter();

    // Idle lock: one tick of the one-second timer; true when it locked.
    bool LockTimerTick();
    bool lockTimerRunning = false;

    // Applies the settings dialog's switches after OK (bsBtn02Click).
    void ApplySettings(const SettingsChoice &s);
    bool MakerLogoHidden = false; // pngTovixLogo
    QString Welcome;              // the slogan of both layouts

    // bsBtn06Click: the lock dialog, then the idle count starts again.
    void Lock();
    // bsBtn05Click: refused with lines on the bill.
    void LogOut();
    // bsBtn02Click.
    void Settings();

private:
    void hint(const QString &text);
    void setInput(const QString &text);
    void emitChanged();
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void keyTable(int key, bool &swallow);
    void showStoredBill(const QString &number);
    void printViewedBill(bool showOnly);
    void reprintLastBill();
    void switchOffline();
    void handOver();
    void togglePractice();
    void nextSkin();
    void moveLine(int step);

    // Enter's commands.
    void billDiscount(const InputParts &p, bool wholeBill);
    void changeAmount(const InputParts &p);
    void noBarcodeItem(const InputParts &p);
    void redemption();
    void topUp(const InputParts &p);
    void newMember();
    void memberCard(const InputParts &p);
    void salesman(const InputParts &p);
    void quantity(const InputParts &p);
    void itemLookup(const InputParts &p);
    void repriceAll();
    void deleteRedemptionLine();
    QString currentTm() const;

    TillState &till_;
    data::ClientDataSet &bill_;
    SaleHooks &hooks_;
    bool inKeyHandler_ = false;
};

} // namespace tovix::cashier
