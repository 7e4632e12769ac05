#pragma once
// What the sale screen's logic asks of the forms around it: the dialogs of
// this area (the screen shows them; tests answer them) and the steps of later
// areas, which do nothing until their area is built.
#include "cashier/till/payment.h"
#include "platform/core/result_set.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::cashier {

struct RedemptionRule {
    double VIPF = 0;  // points the rule takes (negative)
    double VIPFM = 0; // voucher amount
};

// The settings dialog's switches the sale screen takes over after OK.
struct SettingsChoice {
    bool FF1 = true, FF2 = true, FF3 = true, FF4 = true, OT3 = false, OT4 = false;
    QString STR1;
    int NUM2 = 0, NUM3 = 3;
    QString logoFile;
};

struct BillDateChoice {
    bool automatic = true;
    QDate date;
};

// What a receipt print of a stored bill needs.
struct TicketRequest {
    const data::ClientDataSet *lines = nullptr;
    const tovix::ResultSet *lineRows = nullptr; // the reprint's lines
    Payment payment;
    QString billNumber, time, terminalId, userId;
    bool showOnly = false;
    QString memberCard;
    double memberPoints = 0; // the member's present points
    double billPoints = 0;
};

class SaleHooks {
public:
    virtual ~SaleHooks() = default;

    // --- dialogs of the sale screen ---
    // TS009 / TS015: the chosen row, or -1 when cancelled.
    virtual int ChooseItem(const tovix::ResultSet &) { return -1; }
    virtual int ChooseMember(const tovix::ResultSet &) { return -1; }
    // TS013 (ShowRedemption): the confirmed rule.
    virtual std::optional<RedemptionRule> ChooseRedemption(const QString & /*card*/, const QString & /*name*/,
                                                          int /*points*/, bool /*hasCard*/, bool /*right*/)
    {
        return std::nullopt;
    }
    // TV702_1 after SetStatus, shown modally: its result text.
    virtual QString NewMemberCard() { return {}; }
    // TS012: the choice on OK.
    virtual std::optional<BillDateChoice> AskBillDate(bool /*automatic*/, const QString & /*date*/)
    {
        return std::nullopt;
    }
    virtual void LockScreen() {}       // bsBtn06Click
    virtual void RequestClose() {}     // Ctrl+Q: the form's close (it asks first)
    // Log-out (bsBtn05Click) after the screen allowed it.
    virtual void CloseLoginLog() {}
    virtual bool ShowLogin() { return false; } // tlogin; false: cancelled
    virtual void StartCalculator() {}  // Ctrl+H
    virtual void ToggleLayout() {}     // Scroll Lock
    // F12: load, apply, remember; the screen's outer hooks apply the loaded
    // skin (storedSkin) to the dialogs they keep.
    virtual void ApplySkin(int index) { Q_UNUSED(index); }
    virtual void WriteBillCounter(qint32 counter) { Q_UNUSED(counter); } // [POS] POSNOID

    // --- steps of later areas ---
    virtual void CloseSale() {}                      // Enter on an empty line: payment and save
    // "**": the payment dialog for a top-up; its amounts on OK.
    virtual std::optional<Payment> TopUpPayment(double amount)
    {
        Q_UNUSED(amount);
        return std::nullopt;
    }
    // F10 (bsBtn02Click): TS004 prepared and shown; true on OK with its choices.
    virtual bool OpenSettings(SettingsChoice &choice) { Q_UNUSED(choice); return false; }
    virtual void ShowPaymentTotals(const QString &title) { Q_UNUSED(title); } // the totals panel
    virtual bool BillLookup(QString &number) { Q_UNUSED(number); return false; } // F3: TS006
    virtual void SalesList(const QString &terminalId) { Q_UNUSED(terminalId); } // F8: TS007
    virtual void HandOver(const tovix::ResultSet &shift) { Q_UNUSED(shift); } // F4: TS010
    virtual void CheckShift() {}
    // F5: TS005 StartSync; its modal result (1 OK, 5 Ignore: go offline).
    virtual int RunSync() { return 0; }
    virtual void ChangePassword() {}                 // F11: tset_password
    virtual void HoldOrRecall() {}                   // PgDn
    virtual void GridSettings() {}                   // Pause: TS008
    virtual void PrintTicket(const TicketRequest &request) { Q_UNUSED(request); }
    virtual void OpenCashDrawer() {}                 // End
    virtual void ShowOnDisplay(const QString & /*lamp*/, const QString & /*text*/) {}
    // F5's Ignore: drop the data connection (the till is then offline).
    virtual void DisconnectServer() {}
};

} // namespace tovix::cashier
