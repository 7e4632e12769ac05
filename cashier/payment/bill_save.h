#pragma once
// Closing a sale: the save batch, its attempts with the renumbering of a
// taken bill number, and what follows a stored bill (totals, drawer, display,
// receipt, the shift's running totals). Plain code; the sale screen wires it.
#include "cashier/payment/payment_rules.h"
#include "cashier/till/payment.h"
#include "cashier/till/till_state.h"
#include "platform/core/result_set.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tovix::cashier {

struct SaleLine {
    QString wlId, tm;
    int adw = 0; // -1: the item without barcode
    double sl = 0, dj = 0, odj = 0, money = 0, zk = 1;
    int i = 0;   // promotion number
};

struct SaleBill {
    QString billNumber, warehouseId, terminalId, userId;
    QString memberCard, salesman, billDate;
    std::vector<SaleLine> lines;
    int currentLine = 0;          // the grid's current row
    double total = 0;             // the bill total as shown (already rounded)
    Payment pay;                  // what the payment dialog ended with
};

struct SaleContext {
    bool online = true;
    int pointsRate = 1;           // G_VIPF, 1 or more
    QString countA, countB;       // FcountA, FcountB
    bool countCards() const { return !countA.isEmpty() && !countB.isEmpty(); }
};

// The batch or the hint that stopped the sale.
struct SaleBatch {
    QString sql;
    QString stop;
    bool redemption = false;
    double points = 0;
};

// The member's stored-value balance; nullopt when it cannot be read.
using BalanceLookup = std::function<std::optional<double>(const QString &card)>;
// Reads it from the server (opensql "719").
std::optional<double> serverBalance(const QString &card);

SaleBatch BuildSaleSql(const SaleBill &bill, const SaleContext &ctx, const BalanceLookup &balance);

// A payment text as an SQL number ("0" for no number).
QString payNumber(const QString &text);

// The counter after the highest stored number of the prefix (NULL: 10000001).
qint32 counterAfter(const QVariant &maxNoid, const QString &prefix);
QString maxNumberSql(const QString &prefix);
// The stored bill of a number, to tell a lost answer from a taken number.
QString storedBillSql(const QString &noid);
// True when the stored row is this sale (an earlier attempt went through).
bool isSameSale(const tovix::ResultSet &stored, const SaleBill &bill);

// The shift's running totals after a sale.
QString shiftTotalsSql(double quantity, const Payment &pay);

// The server calls of a save; the defaults are PosExec and PosOpen.
struct SaveCalls {
    std::function<QString(const QString &modId, const QString &key, const QString &op, const QString &sql,
                          bool mustOnline, bool forceLocal)>
        exec;
    std::function<bool(tovix::ResultSet &rows, const QString &sql, bool forceLocal)> open;
    // A query on the server even while the till is offline (opensql "719").
    std::function<bool(tovix::ResultSet &rows, const QString &sql)> serverOpen;
    BalanceLookup balance;
    std::function<bool()> offline;  // ftj
    static SaveCalls standard();
};

struct SaveOutcome {
    QString answer;   // "Y" when stored
    QString stop;     // a hint that stopped the sale before any attempt
};

// Up to three attempts; a "PK_D712" answer renumbers (till.BillCounter and
// bill.billNumber follow) and rebuilds the batch, unless the stored bill is
// this sale. When an attempt took the till offline and the batch may not be
// kept locally, the server is asked whether that attempt stored the sale.
SaveOutcome saveSale(TillState &till, SaleBill &bill, const SaleContext &ctx, const SaveCalls &calls);

// What the sale close asks of the screen around it.
class SaleCloseHooks {
public:
    virtual ~SaleCloseHooks() = default;
    virtual void Hint(const QString &text) = 0;
    // TS001: ShowPayment and the modal showing; on OK pay holds its amounts
    // after CommitField and shown the visibility of Pnl01..Pnl06.
    virtual bool Pay(const QString &due, const QString &balance, PaymentRows rows, bool redemption, Payment &pay,
                     std::array<bool, 6> &shown) = 0;
    virtual void ShowTotals(const QString &caption, const Payment &pay, const std::array<bool, 6> &shown) = 0;
    virtual void ShowChangeAsTotal(const QString &change) = 0;
    virtual void OpenCashDrawer() = 0;
    virtual void ShowOnDisplay(const QString &lamp, const QString &text) = 0;
    // The receipt, printed delayMs later (the customer display's moment and
    // the print delay) without holding the till up; memberPoints after the
    // sale, billPoints of this bill.
    virtual void PrintTicket(const SaleBill &bill, double memberPoints, double billPoints, int delayMs) = 0;
};

struct SaleCloseInput {
    SaleBill bill;
    QString balance;      // the member's stored-value balance label
    bool practice = false;
    bool blackLayout = false;
    bool displayOn = false;  // GcheckGS
    double printDelay = 0.3; // latetime, seconds
};

// bsBtn01Click: true when the sale is closed (stored, or run in practice).
bool closeSale(TillState &till, SaleCloseInput &in, const SaleContext &ctx, SaleCloseHooks &hooks,
               const SaveCalls &calls);

} // namespace tovix::cashier
