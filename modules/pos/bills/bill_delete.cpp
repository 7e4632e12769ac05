/*
 * Builds the SQL batch that deletes a till bill from D712 and undoes what it did to the member's
 * account in D702. billKind sorts a bill into one kind from its flags, and billDeleteSql lays out
 * the batch in a fixed order. First it raises the closed-bill error when the bill has T=1. Then,
 * for top-ups, it raises an error when the member's balance is below what the reversal would take
 * away. Then it adds the reversal for the bill's kind, and last the delete of the head row.
 */
#include "modules/pos/bills/bill_delete.h"

#include "platform/basekit/sql_literal.h"
#include "platform/sqltext/statements.h"

namespace tovix::pos {

using tovix::basekit::QuotedStr;
using tovix::basekit::sqlFixed;

namespace {

// The bill's count-card lines summed per member.
QString billCountSum(const QString &number)
{
    // Derived table t holds the bill's count-card quantity (SL of D712A) summed per member,
    // limited to members found in D702 by the inner join. A bill with no such lines gives no rows,
    // so the updates and checks joined to t touch nothing.
    return QStringLiteral("(SELECT A.VIPID, SUM(B.SL) AS SL FROM D712 A INNER JOIN  D702 C ON A.VIPID = C.VIPID "
                          "INNER JOIN D712A B ON A.NOID = B.NOID WHERE (A.NOID =") +
           QuotedStr(number) + QStringLiteral(") GROUP BY A.VIPID) t");
}

// Wraps a check as "IF EXISTS (condition) <raise text>;", so the error is raised only when the
// condition's query returns a row.
QString raisedInBatch(const QString &condition, const QString &text)
{
    return QStringLiteral("IF EXISTS (") + condition + QStringLiteral(") ") +
           tovix::sqltext::raiseErrorStatement(QuotedStr(text)) + u';';
}

// What a member sale did at the till: its points (VIPF, negative for a
// redemption) and the stored value it spent (S4).
QString memberSaleReversal(const PosBill &b)
{
    // The values sit in parentheses so a negative one stays valid SQL. Points of -5 give
    // vipf=vipf-(-5.00), which gives a redemption's points back. Stored value paid of 30 gives
    // vipm=vipm+(30.0000).
    return QStringLiteral("update d702 set vipf=vipf-(") + sqlFixed(b.points, 2) + QStringLiteral("),vipm=vipm+(") +
           sqlFixed(b.storedPaid, 4) + QStringLiteral(") where vipid=") + QuotedStr(b.member) + u';';
}

} // namespace

// The flags are tested in this order, so a bill with both countTopUp and storedTopUp set is a
// CountTopUp. With no flag set, a member ID that is blank after trimming makes the bill Plain.
BillKind billKind(const PosBill &bill)
{
    if (bill.countTopUp)
        return BillKind::CountTopUp;
    if (bill.countUse)
        return BillKind::CountUse;
    if (bill.storedTopUp)
        return BillKind::StoredTopUp;
    return bill.member.trimmed().isEmpty() ? BillKind::Plain : BillKind::MemberSale;
}

QString closedBillText() { return QStringLiteral("该销售单已日结,不能删除!"); }

QString topUpRefusalText() { return QStringLiteral("本单为储值单，删除本单将造成帐户负数，本次删除不成功!"); }

// Rows of this query mean the deletion would leave the account negative. For a count top-up, that
// is a member whose VIPC is below the bill's summed count. For a stored top-up, it is a VIPM below
// the bill's due amount. Every other kind gets an empty string and no check.
QString topUpCheckSql(const PosBill &b)
{
    switch (billKind(b)) {
    case BillKind::CountTopUp:
        return QStringLiteral("SELECT D702.VIPC, t.SL FROM D702 INNER JOIN ") + billCountSum(b.number) +
               QStringLiteral(" ON D702.VIPID = t.VIPID WHERE D702.VIPC < t.SL");
    case BillKind::StoredTopUp:
        return QStringLiteral("SELECT vipid FROM D702 where (vipm<") + sqlFixed(b.due, 4) +
               QStringLiteral(") and (vipid=") + QuotedStr(b.member) + u')';
    default:
        return {};
    }
}

QString billDeleteSql(const PosBill &b)
{
    const QString number = QuotedStr(b.number);
    QString sql = raisedInBatch(QStringLiteral("SELECT 1 FROM D712 WHERE NOID=") + number + QStringLiteral(" AND T=1"),
                         closedBillText());
    if (const QString check = topUpCheckSql(b); !check.isEmpty())
        sql += raisedInBatch(check, topUpRefusalText());
    switch (billKind(b)) {
    case BillKind::CountTopUp:
    case BillKind::CountUse: {
        // Deleting a count top-up takes the granted counts back off VIPC, and deleting a count use
        // returns the used counts.
        const QChar sign = billKind(b) == BillKind::CountTopUp ? u'-' : u'+';
        sql += QStringLiteral("update d702 set vipc=vipc") + sign + QStringLiteral("t.sl from ") + billCountSum(b.number) +
               QStringLiteral(" where d702.vipid=t.vipid;");
        // the till's member statements of the same bill
        sql += memberSaleReversal(b);
        break;
    }
    case BillKind::StoredTopUp:
        sql += QStringLiteral("update d702 set vipm=vipm-(") + sqlFixed(b.due, 4) + QStringLiteral(") where vipid=") +
               QuotedStr(b.member) + u';';
        break;
    case BillKind::MemberSale:
        sql += memberSaleReversal(b);
        break;
    case BillKind::Plain:
        break;
    }
    // The head is deleted only at the end, because billCountSum finds the bill's lines through
    // D712 by NOID. Deleting it earlier would leave the count sums empty.
    return sql + QStringLiteral("delete from d712 Where (noid=") + number + u')';
}

} // namespace tovix::pos
