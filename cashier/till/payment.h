#pragma once
// What a bill is paid with: the payment dialog's amounts, read from it once.
// The bill head (D712) and the shift row (DB_INFO) store them as S1..S7, the
// receipt and the totals panel show them; each step takes an amount by name.
#include <array>

namespace tovix::cashier {

struct Payment {
    double due = 0;         // S1 应收
    double writeOff = 0;    // S2 抹零
    double coupon = 0;      // S3 现金券
    double storedValue = 0; // S4 储值卡
    double bankCard = 0;    // S5 银联
    double cash = 0;        // S6 现金
    double change = 0;      // S7 找零
    bool operator==(const Payment &) const = default;
};

// The stored columns in their order, each with its amount.
struct PaymentColumn {
    const char *name;
    double Payment::*amount;
};
inline constexpr std::array<PaymentColumn, 7> kPaymentColumns{{
    {.name = "S1", .amount = &Payment::due},
    {.name = "S2", .amount = &Payment::writeOff},
    {.name = "S3", .amount = &Payment::coupon},
    {.name = "S4", .amount = &Payment::storedValue},
    {.name = "S5", .amount = &Payment::bankCard},
    {.name = "S6", .amount = &Payment::cash},
    {.name = "S7", .amount = &Payment::change},
}};

} // namespace tovix::cashier
