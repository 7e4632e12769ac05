/*
 * Helpers behind the member card. They normalize birthday text to month.day and check it, decide
 * from the digit count and the mode whether a number is drawn, and build D702's insert, update and
 * lookup statements from a VipCardValues.
 */
#include "modules/pos/members/card_logic.h"

#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/sqltext/statements.h"

#include <QRegularExpression>

namespace tovix::pos {

using namespace tovix::basekit;

QString normalizeBirthday(const QString &text)
{
    // Removes the first blank, turns the first ".0" into "." and drops one leading zero. For
    // example, "03.05" becomes "03.5" and then "3.5".
    QString s = text;
    if (const int blank = s.indexOf(QLatin1Char(' ')); blank >= 0)
        s.remove(blank, 1);
    if (const int dotZero = s.indexOf(QStringLiteral(".0")); dotZero >= 0)
        s.replace(dotZero, 2, QStringLiteral("."));
    if (s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return s;
}

bool birthdayAccepted(const QString &normalized)
{
    // A blank birthday is allowed.
    if (normalized.trimmed().isEmpty())
        return true;
    static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,4})\\.(\\d{1,4})$"));
    const auto m = monthDay.match(normalized);
    // The date is checked in 2001, which is not a leap year, so "2.29" and "13.1" are both
    // refused.
    return m.hasMatch() && QDate(2001, m.captured(1).toInt(), m.captured(2).toInt()).isValid();
}

QString birthdayText(const QDate &day)
{
    return QString::number(day.month()) + QLatin1Char('.') + QString::number(day.day());
}

// A digit count of 0 or less never draws, and Edit mode never draws.
bool drawsNumber(int digits, const QString &mode) { return digits > 0 && mode != kModeEdit; }

namespace {

// What the card edits in every mode; the balances and the number are not among them.
std::vector<tovix::sqltext::ColumnValue> memberDetails(const VipCardValues &v)
{
    // Grade and state go in as quoted index numbers, and the discount goes in unquoted with two
    // decimals.
    return {{"VIPNAME", QuotedStr(v.name)},
            {"PYM", QuotedStr(GetPY(v.name))},
            {"VIPTEL", QuotedStr(v.phone)},
            {"VIPFAX", QuotedStr(v.fax)},
            {"VIPADD", QuotedStr(v.address)},
            {"VIPEMAIL", QuotedStr(v.email)},
            {"VIPNUM", QuotedStr(v.idNumber)},
            {"BDATE", sqlDate(v.issued)},
            {"EDATE", sqlDate(v.validUntil)},
            {"BIRDATE", QuotedStr(v.birthday)},
            {"VIPGRARD", QuotedStr(QString::number(v.grade))},
            {"VIPZK", sqlFixed(v.discount, 2).trimmed()},
            {"VIPNOTE", QuotedStr(v.note)},
            {"VIP_SJ", boltos(v.memberPrice)},
            {"T", QuotedStr(QString::number(v.state))}};
}

} // namespace

QString vipInsertSql(const VipCardValues &v)
{
    // Each opening is formatted once and written to both its opening column and its running
    // balance column.
    const QString points = sqlFixed(v.openingPoints, 2).trimmed();
    const QString balance = sqlFixed(v.openingBalance, 2).trimmed();
    const QString uses = sqlFixed(v.openingUses, 2).trimmed();
    std::vector<tovix::sqltext::ColumnValue> row{{"VIPID", QuotedStr(v.vipId)}};
    for (tovix::sqltext::ColumnValue &c : memberDetails(v))
        row.push_back(std::move(c));
    // a new member's balances are its openings
    row.insert(row.end(), {{"VIPF", points},
                           {"VIPF_B", points},
                           {"VIPM", balance},
                           {"VIPM_B", balance},
                           {"VIPC", uses},
                           {"VIPC_B", uses}});
    return tovix::sqltext::insertStatement(QStringLiteral("D702"), row);
}

QString vipUpdateSql(const VipCardValues &v)
{
    // Only the details change. VIPID picks the row, and the balance and opening columns are not
    // touched.
    return tovix::sqltext::updateStatement(QStringLiteral("D702"), memberDetails(v), {"VIPID", QuotedStr(v.vipId)});
}

QString vipExistsSql(const QString &vipId) { return QStringLiteral("select * from D702 where VIPID=") + QuotedStr(vipId); }

} // namespace tovix::pos
