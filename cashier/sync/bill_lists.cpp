/*
 * Builds the SQL text for the bill lists as plain strings. Values enter only through QuotedStr,
 * sqlDate and likeContains, and the condition helpers return fragments starting with " and" that
 * salesListSql appends after its own filters.
 */
#include "cashier/sync/bill_lists.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::cashier::billlists {

using tovix::basekit::likeContains;
using tovix::basekit::QuotedStr;
using tovix::basekit::sqlDate;

QString lastBillsLocalSql()
{
    // The inner query takes the ten highest bill numbers and the outer query puts them in
    // ascending order; the local store is not filtered by terminal.
    return QStringLiteral("select * from (SELECT NOID, BDATE, S1,S2,S3,S4,S5, S6, S7 FROM D712 order by d712.noid desc "
                          "Limit 10 ) tmp order by noid");
}

QString lastBillsServerSql(const QString &terminal)
{
    // This has the same shape for the server, using top instead of Limit and limited to this
    // terminal's bills.
    return "select * from (SELECT top 10 NOID, BDATE, S1,S2,S3,S4,S5, S6, S7 FROM D712 WHERE (D712.ZD_ID=" +
           QuotedStr(terminal) + ") order by d712.noid desc) tmp order by noid";
}

QString periodCondition(int tag, const QDate &today, const QString &userId)
{
    // Ranges are half-open, with bdate >= from and < to. Today and tag 5 cover one day, and tag 2
    // ends at today. Tag 4 runs from the first of last month to the first of this month, and in
    // January addMonths(-1) reaches December of the previous year.
    QDate from = today;
    QDate to = today.addDays(1);
    const QDate monthStart(today.year(), today.month(), 1);
    switch (tag) {
    case 2:
        from = today.addDays(-1);
        to = today;
        break;
    case 3:
        from = monthStart;
        break;
    case 4:
        from = monthStart.addMonths(-1);
        to = monthStart;
        break;
    default:
        break;
    }
    QString sql = " and (d712.bdate>=" + sqlDate(from) + ") AND (D712.BDATE<" + sqlDate(to) + ")";
    // Tag 5 is today's period, further limited to this user.
    if (tag == 5)
        sql += " and (d712.user_id=" + QuotedStr(userId) + ")";
    return sql;
}

QString searchCondition(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    const QString like = likeContains(s);
    return " and  ((d712.noid like " + like + ") or (d712.vipid like " + like + ") or  (d1801.wl_id like " + like +
           "))";
}

QString salesListSql(const QString &terminal, const QString &condition)
{
    const QString t = QuotedStr(terminal);
    const QString part1 =
        "SELECT D712A.NOID, D712.BDATE, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,D712A.ADW, D1003.DW_ID, "
        "D1003.DW_NAME, D712A.SL, D712A.DJ,D712A.ODJ, D712A.ZK,D712A.MONEY, D712A.NOTE, D712A.XH, D712.VIPID, "
        "D712.USER_ID,D704C.FNAME FROM D1801DW INNER JOIN D712A ON D1801DW.ADW = D712A.ADW INNER JOIN D1003 ON "
        "D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801 ON D1801.WL_ID = D712A.WL_ID INNER JOIN D712 ON D712A.NOID = "
        "D712.NOID INNER JOIN D704C ON D712A.I = D704C.FINDEX WHERE D712.zd_id=" +
        t;
    const QString part2 =
        " UNION ALL SELECT D712A.NOID, D712.BDATE, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG,D712A.ADW, NULL, NULL, "
        "D712A.SL, D712A.DJ, D712A.oDJ, D712A.ZK,D712A.MONEY, D712A.NOTE, D712A.XH, D712.VIPID, D712.USER_ID,'    "
        "      ' AS FNAME FROM D1801 INNER JOIN D712A ON D1801.WL_ID = D712A.WL_ID AND D712A.ADW IS NULL INNER JOIN "
        "D712 ON D712A.NOID = D712.NOID and (D712.zd_id=" +
        t + ")";
    // condition is appended to both union parts: after the WHERE of the first, and inside the last
    // join condition of the second, so both parts are filtered alike. The second part takes lines
    // without a unit, giving NULL unit columns and a blank FNAME.
    return "SELECT * FROM (" + part1 + condition + part2 + condition + ") TMP ORDER BY BDATE,wl_ID ";
}

std::optional<std::uint32_t> salesRowColor(double sl, const QString &wlId)
{
    // A negative quantity takes precedence over the item-code colour.
    if (sl < 0)
        return 0xFFFF80;
    if (wlId == QLatin1String("ZZZZZ"))
        return 0xD2D2FF;
    return std::nullopt;
}

} // namespace tovix::cashier::billlists
