#pragma once
// The sale screen's rules that need no screen: reading the input line, the
// hints, weighing barcodes, the line arithmetic and the statements of the
// look-ups and the stored-value top-up.
#include "cashier/till/payment.h"
#include "cashier/till/till_state.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace tovix::cashier {

// The parts of the input line read at Enter (t trimmed; a part not set is empty).
struct InputParts {
    QString t, p1, p2, r1, r2;
};
InputParts splitInput(const QString &text);

enum class SaleCommand {
    BillDiscount,   // ".."
    ChangeAmount,   // "++"
    NoBarcodeItem,  // "00"
    Redemption,     // "--"
    LineDiscount,   // "."
    TopUp,          // "**"
    NewMember,      // "*+"
    MemberCard,     // "*"
    Salesman,       // "/"
    Quantity,       // "+"
    ItemLookup,
};
// The first prefix that matches wins, so prefixes beat barcodes.
SaleCommand commandOf(const InputParts &parts);

// A number as the commands read it (blanks around it allowed); nothing for
// text that is no number.
std::optional<double> readNumber(const QString &text);

// The shortest text of a number ("12.5", "3", "-0.25").
QString numberText(double v);

// The hint shown for the trimmed text of the input line; empty when none.
QString inputHint(const QString &trimmed, const TillState &till, const QString &countA, const QString &countB);

// A weighing barcode: prefix, item digits, price digits.
struct WeighCode {
    QString itemCode;
    double price = 0;
    QString error; // a hint; itemCode is empty then
};
// Nothing when the text is no weighing barcode (weighing off or another prefix).
std::optional<WeighCode> parseWeighCode(const QString &text, const TillState &till, int method, int decimals);

// One bill line's numbers.
struct LineValues {
    double SL = 1, ODJ = 0, DJ = 0, ZK = 1, MONEY = 0, SJ = 0, VIPSJ = 0;
    std::optional<double> odj, zk; // ODJ and ZK of lines that may leave them empty
};

// ".." and ".": percent as typed (80 = 20 % off).
void applyDiscount(double &zk, double &dj, double &money, double odj, double sl, double percent, int method);
// "++": false when the amount is not greater than 0 (nothing changes).
bool applyAmount(double &sl, double &dj, double &zk, double &money, double odj, double amount, int method);
// "+": quantity on a line; SL and MONEY.
void applyQuantity(double &sl, double &money, double dj, double quantity, int method);
// Quantity outside -0.01 < q < 0.01.
bool quantityAllowed(double quantity);
// A count-card package for the quantity (exact match on the count); the price.
std::optional<double> countCardPackage(const std::vector<TillState::CountCardPrice> &packages, double quantity);
// Member prices on or off: the line's DJ, MONEY and ZK.
void repriceLine(double &dj, double &money, double &zk, double sl, double odj, double sj, double vipsj,
                 bool memberPrice, int method);

// A candidate row of the item look-up.
struct ItemRow {
    QString WL_ID, tm, WL_NAME, WL_GG, DW_ID, DW_NAME, FNAME;
    qint64 ADW = 0;
    double ODJ = 0, SJ = 0, VIPSJ = 0, SJT = 1, VIPSJT = 1;
    int I = 0;
};
// The new line's DJ and ZK from the row (ZK empty for an unknown kind).
struct NewLinePrice {
    double DJ = 0;
    std::optional<double> ZK;
};
NewLinePrice priceNewLine(const ItemRow &row, bool memberPrice);

// Statements of the look-ups.
QString itemPrepSql(const QString &code);
// The offline look-up over the units the preparation found; with units,
// the price view is read for those units only (same rows).
QString itemLocalSql(const std::vector<qint64> *units = nullptr);
// The units the preparation found.
QString itemUnitsSql();
QString itemServerSql(const QString &code, const QString &terminalId);
QString memberSearchSql(const QString &text);
QString salesmanSql(const QString &code);
QString lastBillNumberSql(const QString &terminalId);
QString billHeadSql(const QString &number, const QString &terminalId);
// Lines of a stored bill; reprint = the receipt's variant (no kind or list
// price on lines without a unit).
QString billLinesSql(const QString &number, bool reprint);
QString unlockSql(const QString &userId, const QString &digest);

// The stored-value top-up batch: the amounts the payment dialog ended with.
struct TopUpBatch {
    QString billNumber, warehouseId, terminalId, memberCard, userId;
    double amount = 0;
    Payment payment;
};
QString topUpSql(const TopUpBatch &b);

// The global hot key (F1..F11 = HotKeyIndex + 111).
enum class HotKeyAction { Ignore, Minimise, Restore };
struct HotKeyState {
    bool loggedIn = false;   // LoginGuid set
    int hotKeyIndex = 0;
    int virtualKey = 0;
    bool visible = true;     // the sale screen is shown (not hidden to the tray)
    bool minimised = false;
    bool dialogShowing = false;
    bool inKeyHandler = false;
};
HotKeyAction hotKeyAction(const HotKeyState &s);

} // namespace tovix::cashier
