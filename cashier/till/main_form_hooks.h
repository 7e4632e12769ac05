#pragma once
// What the areas below the main form may ask of it. The main form (cashier/app)
// implements it; the login drives it after a successful login, tests use a fake.
#include "cashier/till/till_state.h"

#include <QString>

namespace tovix::cashier {

class MainFormHooks {
public:
    virtual ~MainFormHooks() = default;

    virtual TillState &Till() = 0;

    // Clears the bill screen; mode 1 keeps the member and the lines.
    // storeCounter writes BillCounter to [POS] POSNOID and shows the next number.
    virtual void ResetBill(int mode, bool storeCounter) = 0;

    // Terminal and warehouse labels (bsLabZ01, bsLabZ02).
    virtual void ShowTerminal(const QString &terminalId, const QString &warehouseName) = 0;
    // The cashier's label (bsLabZ06).
    virtual void ShowUser(const QString &userName) = 0;
    // Connection labels: status01 "连线" when online, status02 "离线" otherwise.
    virtual void ShowConnection(bool online) = 0;

    // After a login: the state the login set (count-card buttons, the grid's
    // discount, size (规格) and barcode columns) reaches the screen.
    virtual void ApplyLoginState() {}

    // Dialogs and steps of later areas; each does nothing until its area is built.
    virtual void CreatePaymentDialog() {}    // TS001, once
    virtual void CreateHoldList() {}         // TS003, once, at start-up
    virtual void CreateSettingsDialog() {}   // TS004 with RegisterReports, once
    virtual int RunSync() { return 0; }      // TS005 StartSync; its SyncResult
    virtual void ApplyGridPreset() {}        // TS008 ShowGridSettings + ApplyScreenPreset
    virtual bool ShowCloseDialog() { return false; } // Ts011; true: back to the till
    virtual void CheckShift() {}             // shift check at the first activation
};

} // namespace tovix::cashier
