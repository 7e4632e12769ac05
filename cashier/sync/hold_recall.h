#pragma once
// PgDn on the sale screen: a bill with lines is held, an empty bill takes one
// back from the held-bill list.
#include "cashier/sync/held_bills.h"

#include <QString>

namespace tovix::cashier {

class SaleLogic;
class TS003;

class HoldRecall {
public:
    // list is the held-bill list made at start-up; the bills already held in
    // the folder are added to it and numbering goes on after them.
    HoldRecall(SaleLogic &sale, TS003 &list, const QString &programFolder);

    void HoldOrRecall();
    int holdCounter() const { return counter_; }

private:
    void hold();
    void recall();
    void readMember(const QString &card);

    SaleLogic &sale_;
    TS003 &list_;
    HeldBills files_;
    int counter_ = 0; // the next hold number
};

} // namespace tovix::cashier
