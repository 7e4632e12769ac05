/*
 * Builds the terminal registration's statements and checks, and reads the two numeric answers it
 * needs. The first is the next free terminal number; the second is the highest bill number, which
 * seeds the bill counter.
 */
#include "cashier/login/registration.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

namespace tovix::cashier {

using basekit::likeStartsWith;
using basekit::QuotedStr;

QString warehouseListSql(const QString &userCode)
{
    // If any SYS_CO row has ck_qs=1, the list is limited to the user's rows in VIEW_CK. Otherwise
    // every warehouse in d1007 is listed.
    return QStringLiteral("if exists (select top 1 ck_qs from sys_co  where ck_qs=1) select CK_ID, CK_NAME FROM VIEW_CK  where (user_id=")
        + QuotedStr(userCode) + QStringLiteral(")  else select ck_id,ck_name from d1007 ");
}

QString proposedTerminalNumber(const tovix::ResultSet &next)
{
    if (next.rows.empty() || next.rows.front().empty() || next.rows.front().front().isNull())
        return QStringLiteral("100");
    bool ok = false;
    const qint64 n = qint64(next.rows.front().front().toDouble(&ok));
    // An empty, null or non-numeric answer, or one below 100, gives "100". A fraction is
    // truncated, so 123.0 gives "123".
    if (!ok || n < 100)
        return QStringLiteral("100");
    return QString::number(n);
}

QString registrationRefusal(const QString &number, int warehouseCount, const QString &warehouseId)
{
    const QString n = number.trimmed();
    // The number must be exactly three digits after trimming, so "07" is refused and "007" is
    // accepted. The warehouse checks are made only after the number passes.
    bool digits = n.size() == 3;
    for (const QChar c : n)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits)
        return kMsgBadTerminalNumber;
    if (warehouseCount <= 0)
        return kMsgNoWarehouses;
    if (warehouseId.trimmed().isEmpty())
        return kMsgNoTerminalWarehouse;
    return {};
}

QString terminalExistsSql(const QString &number)
{
    return QStringLiteral("SELECT * FROM D701 WHERE ZD_ID=") + QuotedStr(number);
}

QString terminalInsertSql(const QString &warehouseId, const QString &number, const QString &name,
                          const QString &adapterText, bool shifts)
{
    return QStringLiteral("insert into d701(CK_ID, ZD_ID, ZD_NAME, ZD_KEY,db, BDATE, EDATE) values (") + QuotedStr(warehouseId)
        + QLatin1Char(',') + QuotedStr(number) + QLatin1Char(',') + QuotedStr(name) + QLatin1Char(',')
        + QuotedStr(adapterText) + QLatin1Char(',') + QuotedStr(basekit::boltos(shifts)) + QStringLiteral(",getdate(),getdate());");
}

QString highestBillSql(const QString &number)
{
    return QStringLiteral("SELECT MAX(NOID) AS NOID FROM D712 WHERE (NOID LIKE ") + likeStartsWith(number) + QLatin1Char(')');
}

qint64 billCounterSeed(const tovix::ResultSet &highest)
{
    if (highest.rows.empty() || highest.rows.front().empty() || highest.rows.front().front().isNull())
        return kFirstBillCounter;
    bool ok = false;
    // The eight characters after the three-character terminal prefix are read. For example,
    // "10100000123" gives "00000123", which is 123. Text that does not parse gives
    // kFirstBillCounter.
    const qint64 n = highest.rows.front().front().toString().trimmed().mid(3, 8).toLongLong(&ok);
    return ok ? n : kFirstBillCounter;
}

} // namespace tovix::cashier
