#pragma once
// Deleting a POS bill: what the bill did to its member is taken back, by the
// kind of bill, in the batch that deletes it. A count-card top-up gives its
// uses back only while the member still has them, a stored-value top-up its
// amount only while the balance holds it; a bill a daily close has taken is
// never deleted. Each bill's checks run again inside the batch, so a batch
// of several bills deletes all of them or none.
#include <QString>

namespace tovix::pos {

// A bill as listed (D712's row).
struct PosBill {
    QString number = {};
    QString member = {}; // VIPID, "" without a member
    bool countTopUp = false; // CI
    bool countUse = false;   // CU
    bool storedTopUp = false; // M
    bool closed = false;     // T: taken by a daily close
    double due = 0;          // S1
    double storedPaid = 0;   // S4
    double points = 0;       // VIPF
};

enum class BillKind {
    CountTopUp, // CI
    CountUse,   // CU, CI off
    StoredTopUp, // M
    MemberSale, // a member, none of the above
    Plain,      // no member
};
BillKind billKind(const PosBill &bill);

// "该销售单已日结,不能删除!" and "本单为储值单，删除本单将造成帐户负数，本次删除不成功!".
QString closedBillText();
QString topUpRefusalText();

// The query that finds a row when the bill cannot be deleted because its
// member no longer holds what the top-up added (count-card uses by the sum
// of the bill's lines, stored value by S1); "" for other kinds.
QString topUpCheckSql(const PosBill &bill);

// The bill's own statements: the closed check and the top-up check raised
// inside the batch, the reversal of its kind and the delete of its head
// (its lines go with it).
QString billDeleteSql(const PosBill &bill);

} // namespace tovix::pos
