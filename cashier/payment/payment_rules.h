#pragma once
// The payment dialog's rules without a window: the five amount fields, the
// change, the key filter, Enter, leaving a field, the ring of Up/Down and the
// keypad's full-amount key. TS001 shows them.
#include <QString>

#include <array>

namespace tovix::cashier {

// The amount fields in the order of their Tag: S2 write-off .. S6 cash.
enum PayField { WriteOff = 0, Coupon = 1, StoredValue = 2, BankCard = 3, Cash = 4 };

struct PaymentRows {
    bool writeOff = true, coupon = true, storedValue = true, bankCard = true;
    bool operator==(const PaymentRows &) const = default;
};

// The trimmed text as a number; 0 when empty or not a number.
double AmountOf(const QString &text);

class PaymentRules {
public:
    // One showing: due and balance as texts; decimals = GPOSPARAM19.
    void show(const QString &due, const QString &balance, PaymentRows rows, bool online, bool redemption,
              int decimals, bool changeLimit);

    double due() const { return due_; }
    int decimals() const { return decimals_; }
    bool redemption() const { return redemption_; }
    bool visible(int field) const;
    // The amounts are locked: a redemption bill with nothing due.
    bool locked() const { return redemption_ && !(due_ > 0); }

    // LABZ01 .. LABZ07 as the dialog shows them.
    QString text(int column) const { return texts_[column]; }
    // Sets an amount field (0..4) and recomputes the change.
    void setField(int field, const QString &text);
    QString field(int field) const { return texts_[field + 1]; }
    double change() const { return AmountOf(texts_[6]); }

    // The key filter: Pass, Drop, or Clear (Space empties the field and is dropped).
    enum class Key { Pass, Drop, Clear };
    Key filterKey(QChar key, const QString &fieldText) const;

    // Enter in field: true closes with OK.
    bool enterCloses(int field) const;
    // Leaving field: false keeps the focus; true rewrites it with F19.
    bool leave(int field);
    // Up/Down: the next visible field of the ring, or field itself.
    int next(int field, bool down) const;
    // The keypad's multiply key: the open amount into field; true closes with OK.
    bool fullAmount(int field);

    // "%10.nF", "%18.nF", "%19.nF" of the till's decimals.
    QString f10(double v) const;
    QString formatAmount(double v) const; // F18 trimmed

private:
    void recompute();

    std::array<QString, 7> texts_;
    PaymentRows rows_;
    double due_ = 0;
    int decimals_ = 0;
    bool redemption_ = false;
    bool changeLimit_ = true;
};

} // namespace tovix::cashier
