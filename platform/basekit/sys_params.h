#pragma once
// The thirty system parameters kept as one comma text in sys_co.param, with
// the rules by which each place is read and written, and the login's filling
// of the GPARAM globals from them.
#include <QString>
#include <QStringList>

namespace tovix::basekit {

struct GlobalState;

// Comma text as the settings column holds it: values are separated by commas;
// blanks and control characters separate values as well; a value in double
// quotes is taken whole ("" inside it stands for one quote); an empty place
// between two commas is an empty value, and so is the place after a trailing
// comma. Leading and trailing blanks around values are dropped.
QStringList splitCommaText(const QString &text);

// The inverse: values holding a comma, a blank, a control character or a
// double quote are written in double quotes, so splitCommaText gives the same
// list back and no value can move the places after it. A list of one empty
// value is written as "".
QString joinCommaText(const QStringList &values);

// Places of sys_co.param, counted from 0.
namespace place {
enum : int {
    AutoItemCode = 0,        // "1"/"0"
    ItemCodeByCategory = 1,  // "1"/"0"
    ItemSerialDigits = 2,    // number, read as at least 6
    WarehouseRights = 3,     // "1"/"0" (also sys_co.ck_qs)
    MultiUnit = 4,           // "1"/"0"
    TillDiscount = 5,
    TillNoBarcode = 6,
    TillSpecColumn = 7,
    TillShowsBarcode = 8,
    TillShowsItemCode = 9,
    TillWeighing = 10,
    WeighPrefix = 11,        // text, "1" = not set
    WeighItemDigits = 12,    // text, "1" = not set
    WeighPriceDigits = 13,   // text, "1" = not set
    OneWarehouseStock = 14,
    AutoPartnerCode = 15,
    PartnerCodeDigits = 16,  // number, read as at least 4
    OperationLog = 17,
    SaleAmountDecimals = 18, // text
    Rounding = 19,           // "1" half up, "2" up, "3" cut
    FormalUse = 20,
    SearchByItemCode = 21,
    ItemEntryWindow = 22,    // "0", "1", "2"
    NoBarcodeName = 23,      // text
    Quotations = 24,         // on only when "1"
    ShelfLife = 25,          // on only when "1"
    SalePricePolicy = 26,    // "0", "1", "2"
    PointsRate = 27,         // text
    DoubleQuantity = 28,     // "0" = on, "1" = off
    MemberNumberDigits = 29, // "0" = off, else the digits
};
}

class SystemParams {
public:
    static constexpr int kPlaces = 30;

    SystemParams(); // thirty "1": what an empty param reads as

    // Splits the text and pads it with "1" to thirty places; places beyond
    // the thirtieth are dropped.
    static SystemParams parse(const QString &param);
    // Exactly thirty values, quoted where a value needs it.
    QString text() const;

    const QString &place(int i) const { return places_[i]; }
    void setPlace(int i, const QString &value) { places_[i] = value; }
    const QStringList &places() const { return places_; }

    // --- reading ---
    // On unless the place is "0".
    bool flag(int i) const;
    // On only when the place is exactly "1" (quotations, shelf life).
    bool flagExactlyOne(int i) const;
    // The place as a whole number, raised to minimum when below it or when it
    // is no number (place 2 with 6, place 16 with 4).
    int digits(int i, int minimum) const;
    // The text of a place whose "1" means "not set" (11, 12, 13); empty
    // when it is "1".
    QString textUnlessOne(int i) const;
    // One of the digits a place of radio buttons allows (19: "1".."3",
    // 22 and 26: "0".."2"); anything else reads as "1".
    QString choice(int i) const;
    int rounding() const { return choice(place::Rounding).toInt(); }
    bool doubleQuantity() const;     // place 28 ticked only when "0"
    bool memberNumberingOn() const;  // place 29 a number greater than 1
    // Digits of automatic member numbers as the login reads them: 0 when the
    // place is "0" or "1", else the number raised to 4; 4 when no number.
    int memberNumberDigits() const;
    // Partner code digits: 0 when place 15 is off, else place 16 read as
    // at least 4.
    int partnerCodeDigits() const;
    // Money per member point: place 27 as a number, 1 when it is no number
    // or below 1.
    int pointsRate() const;

    // --- writing ---
    void setFlag(int i, bool on);             // "1" / "0"
    void setDoubleQuantity(bool on);          // "0" when on, "1" when off
    void setMemberNumbering(bool on, const QString &digits); // "0" when off

private:
    QStringList places_;
};

// What the till takes from the parameters at login, with its defaults.
struct TillParams {
    bool discountColumn = true;    // place 5
    bool allowNoBarcode = true;    // place 6
    bool specColumn = true;        // place 7
    bool barcodeColumn = true;     // place 8 (Basekit gwl_id)
    bool weighingOn = true;        // place 10
    QString weighPrefix = "99";    // place 11 unless "1"
    int weighItemDigits = 5;       // place 12 unless "1"
    int weighPriceDigits = 6;      // place 13 unless "1", at least 5
    QString noBarcodeName = "1";   // place 23
};
TillParams readTillParams(const SystemParams &p);

// Fills the GPARAM globals, gwl_id, G_CHECKDATE (place 20 not "0", or the
// networked edition, read from g.g_net) and G_VIPF. GPARAM20 is left alone:
// it is the till's rounding setting, kept in the cashier's settings file.
// GPARAM globals without a reader of their own take the text of the place
// with the same number.
void applySystemParams(const SystemParams &p, GlobalState &g);

// The quantity, price and amount formats for n decimal places ("0", "0.0",
// "0.00", ...), and back: the decimals of a format are its length minus 2,
// never below 0.
QString numberFormatFor(int decimals);
int decimalsOf(const QString &format);

// A whole number as the settings read it: optional blanks and sign, digits.
bool parseWholeNumber(const QString &text, int *value);

} // namespace tovix::basekit
