/*
 * Holds the current bill into a folder of held bills, or takes one back, depending on whether the
 * bill has lines. The constructor lists each bill already stored in the folder on the held-bill
 * list and continues numbering after them. HoldOrRecall is the only entry point. It switches
 * member pricing off, then either hold writes the bill through HeldBills and adds a list entry, or
 * recall lets the cashier pick an entry from TS003's modal list, reloads that bill and reads its
 * member again. After either path the sale's changed callback runs.
 */
#include "cashier/sync/hold_recall.h"

#include "cashier/sale/sale_logic.h"
#include "cashier/sale/sale_rules.h"
#include "cashier/sync/ts003.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"

namespace tovix::cashier {

using tovix::basekit::QuotedStr;

HoldRecall::HoldRecall(SaleLogic &sale, TS003 &list, const QString &programFolder)
    : sale_(sale), list_(list), files_(programFolder)
{
    // Stored bills are listed with an empty card, so recalling one of them reads no member.
    for (const StoredHeldBill &b : files_.stored())
        list_.AddHeldBill(b.number, b.description, QString());
    counter_ = files_.nextNumber();
}

void HoldRecall::HoldOrRecall()
{
    // While the totals are shown, nothing happens at all, and the changed callback is not called
    // either.
    if (sale_.TotalsShown)
        return;
    // Member pricing is off before either path; only readMember turns it back on, from the
    // member's row.
    sale_.till().MemberPrice = false;
    if (!sale_.bill().isEmpty())
        hold();
    else
        recall();
    // This runs even when hold or recall returned early, for example on a cancelled choice.
    if (sale_.changed)
        sale_.changed();
}

void HoldRecall::hold()
{
    // For example, if counter_ is 3 and the folder's next number is 5, the bill is held as 5 and
    // counter_ becomes 6.
    counter_ = qMax(counter_, files_.nextNumber()); // never over a held file
    QString description;
    // If the folder write fails, the bill, the labels and the counter stay as they were.
    if (!files_.hold(sale_.bill(), counter_, &description))
        return;
    sale_.input.clear();
    SaleLabels &l = sale_.labels;
    l.Total = QStringLiteral("0");
    // The card goes to the list before it is cleared below, so a later recall can restore it.
    list_.AddHeldBill(counter_, description, l.MemberCard);
    ++counter_;
    l.MemberCard.clear();
    l.MemberName.clear();
    l.Points.clear();
    l.StoredValue = QStringLiteral("0");
    l.CountCard = QStringLiteral("0");
    l.Hint = QStringLiteral("已挂起一张销售单!");
}

void HoldRecall::recall()
{
    // A cancelled list, or one with no chosen entry, leaves the empty bill as it is.
    if (list_.ShowModal() != tovix::basekit::mrOk || list_.ChosenNumber.isEmpty())
        return;
    bool ok = false;
    const int number = list_.ChosenNumber.toInt(&ok);
    if (!ok)
        return;
    // When the recall fails, an entry the list took away is put back with its description and
    // card.
    if (!files_.recall(sale_.bill(), number)) {
        if (list_.Taken) // not recalled: it stays held
            list_.AddHeldBill(number, list_.ChosenDescription, list_.ChosenCard);
        return;
    }
    // An entry taken off the list leaves the folder too, so it is not listed again at the next start.
    if (list_.Taken)
        files_.remove(number);
    // The card comes from the chosen entry, because hold cleared the labels.
    sale_.labels.MemberCard = list_.ChosenCard;
    // the total first: a member that cannot be read leaves the lines priced as held
    sale_.RefreshTotal();
    if (!list_.ChosenCard.isEmpty())
        readMember(list_.ChosenCard);
    sale_.labels.Hint = QStringLiteral("已从挂起的销售单中取出一张单!");
}

void HoldRecall::readMember(const QString &card)
{
    tovix::ResultSet rows;
    // The row is looked up by card number. If the query fails or finds no row, the member labels
    // stay empty as hold left them and member pricing stays off.
    if (!tovix::basekit::opensql(rows, QStringLiteral("719"),
                                 "SELECT VIPNAME, vipf, vipc, VIPM, vip_sj FROM D702 WHERE VIPID=" + QuotedStr(card)) ||
        rows.rows.empty())
        return;
    const auto &r = rows.rows[0];
    SaleLabels &l = sale_.labels;
    l.MemberName = r[0].toString();
    // The points are kept as a truncated int for the sale, while the label shows them through
    // numberText.
    sale_.MemberPoints = int(r[1].toDouble());
    l.Points = numberText(r[1].toDouble());
    l.CountCard = numberText(r[2].toDouble());
    l.StoredValue = numberText(r[3].toDouble());
    sale_.till().MemberPrice = r[4].toBool();
}

} // namespace tovix::cashier
