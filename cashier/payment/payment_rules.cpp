#include "cashier/payment/payment_rules.h"

#include "platform/basekit/utils.h"
#include "platform/text/delphi_format.h"

#include <cmath>

namespace tovix::cashier {

double AmountOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

namespace {

// Sums of typed amounts without the binary noise of their parts.
double exact(double v)
{
    const double r = basekit::convertmon(1, 6, v);
    return r == 0 ? 0 : r;
}

} // namespace

QString PaymentRules::f10(double v) const
{
    return text::formatFixed(v, 10, decimals_);
}

QString PaymentRules::formatAmount(double v) const
{
    return text::formatFixed(v, 18, decimals_).trimmed();
}

bool PaymentRules::visible(int field) const
{
    switch (field) {
    case WriteOff: return rows_.writeOff;
    case Coupon: return rows_.coupon;
    case StoredValue: return rows_.storedValue;
    case BankCard: return rows_.bankCard;
    default: return true;
    }
}

void PaymentRules::show(const QString &due, const QString &balance, PaymentRows rows, bool online, bool redemption,
                        int decimals, bool changeLimit)
{
    rows_ = rows;
    redemption_ = redemption;
    decimals_ = decimals < 0 ? 0 : decimals;
    changeLimit_ = changeLimit;
    due_ = AmountOf(due);
    const double have = AmountOf(balance);
    double stored = 0;
    if (rows.storedValue && online && have > 0 && due_ > 0)
        stored = have <= due_ ? have : due_;
    texts_[0] = f10(due_);
    for (int f = WriteOff; f <= Cash; ++f)
        texts_[f + 1] = f10(f == StoredValue ? stored : 0);
    texts_[6] = f10(0);
    recompute();
    if (locked()) {
        texts_[0] = texts_[Cash + 1];
        texts_[6] = texts_[Cash + 1];
    }
}

void PaymentRules::setField(int field, const QString &text)
{
    texts_[field + 1] = text;
    recompute();
}

void PaymentRules::recompute()
{
    if (locked())
        return;
    double sum = 0;
    for (int f = WriteOff; f <= Cash; ++f)
        sum += AmountOf(texts_[f + 1]);
    texts_[6] = f10(exact(sum - due_));
}

PaymentRules::Key PaymentRules::filterKey(QChar key, const QString &fieldText) const
{
    if (key == QChar(8))
        return Key::Pass;
    if (locked())
        return Key::Drop;
    if (key == u' ')
        return Key::Clear;
    if (key == u'.')
        return fieldText.contains(u'.') ? Key::Drop : Key::Pass;
    return key >= u'0' && key <= u'9' ? Key::Pass : Key::Drop;
}

bool PaymentRules::enterCloses(int field) const
{
    if (!(due_ > 0))
        return true;
    const QString t = texts_[field + 1].trimmed();
    const double v = AmountOf(t);
    if (t.isEmpty() || v < 0)
        return false;
    if (field == WriteOff && v > due_)
        return false;
    const double c = change();
    if (c < 0)
        return false;
    if (changeLimit_ && c >= 100)
        return false;
    return true;
}

bool PaymentRules::leave(int field)
{
    const double v = AmountOf(texts_[field + 1]);
    if (v < 0 || (field == WriteOff && v > due_))
        return false;
    texts_[field + 1] = text::formatFixed(v, 19, decimals_).trimmed();
    recompute();
    return true;
}

int PaymentRules::next(int field, bool down) const
{
    if (AmountOf(texts_[field + 1]) < 0)
        return field;
    int shown = 0;
    for (int f = WriteOff; f <= Cash; ++f)
        shown += visible(f) ? 1 : 0;
    if (shown < 2)
        return field;
    int f = field;
    do
        f = (f + (down ? 1 : 4)) % 5;
    while (!visible(f));
    return f;
}

bool PaymentRules::fullAmount(int field)
{
    setField(field, QStringLiteral("0"));
    if (due_ > 0)
        setField(field, formatAmount(0 - change()));
    return !(AmountOf(texts_[field + 1]) < 0);
}

} // namespace tovix::cashier
