#include "modules/pos/close/close_logic.h"

#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"

#include <utility>

namespace tovix::pos {

using tovix::basekit::QuotedStr;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The highest counter the five digits hold.
constexpr int kLastCounter = 99999;

} // namespace

QString closeTerminalListSql(bool warehouseRights, const QString &userId)
{
    QString sql = QStringLiteral(
        " SELECT d701.zd_id,convert(bit,1) as t,d701.zd_name,tmp.no_count,TMP.MINNOID,TMP.MAXNOID FROM (SELECT "
        "zd_id,count(*) AS no_count,max(noid) AS MAXNOID,min(noid) as MINNOID FROM d712  where (t = 0) and (f=1) "
        "group by zd_id) tmp inner join d701 ON tmp.zd_id = d701.zd_id ");
    if (warehouseRights)
        sql += QStringLiteral(" INNER JOIN  sys_USER_CK ON d701.CK_ID = sys_USER_CK.CK_ID AND sys_USER_CK.w=1 and "
                              "(sys_USER_CK.user_id=") +
               QuotedStr(userId) + QStringLiteral(") ");
    return sql;
}

std::vector<CloseTerminal> closeTerminals(const tovix::ResultSet &rows)
{
    std::vector<CloseTerminal> out;
    out.reserve(rows.rows.size());
    for (size_t r = 0; r < rows.rows.size(); ++r)
        out.push_back({.ticked = rows.number(r, QStringLiteral("T")) != 0,
                       .zdId = rows.text(r, QStringLiteral("ZD_ID")),
                       .count = int(rows.number(r, QStringLiteral("no_count"))),
                       .minNoid = rows.text(r, QStringLiteral("MINNOID")),
                       .maxNoid = rows.text(r, QStringLiteral("MAXNOID"))});
    return out;
}

CloseSelection closeSelection(const std::vector<CloseTerminal> &terminals)
{
    CloseSelection s;
    for (const CloseTerminal &t : terminals) {
        if (!t.ticked)
            continue;
        s.count += t.count;
        if (!s.range.isEmpty())
            s.range += QStringLiteral(" or ");
        s.range += QStringLiteral("((d712.zd_id=") + QuotedStr(t.zdId) + QStringLiteral(") and (d712.noid>=") +
                   QuotedStr(t.minNoid) + QStringLiteral(") and (d712.noid<=") + QuotedStr(t.maxNoid) +
                   QStringLiteral(")) ");
    }
    return s;
}

QString closeCounterSql() { return QStringLiteral("select max(noid) as noid from d713 where noid <'a'"); }

CloseCounter closeCounter(const QString &highest)
{
    if (highest.trimmed().isEmpty())
        return {.counter = QStringLiteral("10000"), .refusal = {}, .kind = 0};
    const QString digits = highest.left(5);
    bool ok = false;
    const int last = digits.trimmed().toInt(&ok);
    if (!ok)
        return {.counter = {},
                .refusal = QStringLiteral("'%1' is not a valid integer value").arg(digits),
                .kind = tovix::basekit::MsgFailure};
    if (last >= kLastCounter)
        return {.counter = {}, .refusal = closeCounterFullText(), .kind = tovix::basekit::MsgNotice};
    return {.counter = QString::number(last + 1), .refusal = {}, .kind = 0};
}

QString closeHeadsSql(const QString &counter, const QString &userId, const QString &range)
{
    return QStringLiteral("INSERT INTO D713 SELECT ") + QuotedStr(counter + QStringLiteral("-")) +
           QStringLiteral(" + CK_ID AS NOID, CK_ID, GETDATE(), ") + QuotedStr(userId) +
           QStringLiteral(", NULL FROM (SELECT D712A.CK_ID FROM D712A INNER JOIN D712 ON D712A.NOID = D712.NOID INNER "
                          "JOIN D1801DW ON D712A.ADW = D1801DW.ADW WHERE (D712. T = 0) and (d712.f=1) and (") +
           range + QStringLiteral(") GROUP BY D712A.CK_ID) TMP ;");
}

QString closeWorkTableSql(const QString &range)
{
    return QStringLiteral(
               "SELECT d712a.wl_id,d712a.ck_id,sum(d712a.sl* D1801DW.ABASE) AS sl,D1801.DJ,sum(d712a.sl* "
               "D1801DW.ABASE) * D1801.DJ AS MONEY ,sum(d712a.money) AS smoney INTO #TMP FROM d712a INNER JOIN d712 "
               "ON d712a.noid = d712.noid INNER JOIN d1801dw ON d712a.wl_id = d1801dw.wl_id and d712a.adw = "
               "d1801dw.adw INNER JOIN d1801 ON d1801dw.wl_id = d1801.wl_id where (d712.t = 0) and (d712.f=1) and (") +
           range + QStringLiteral(") group by d712a.wl_id,d712a.ck_id,D1801.DJ ;");
}

QString closeLinesSql(const QString &counter)
{
    // A quantity that nets to 0 has no average price.
    return QStringLiteral("INSERT INTO D713A (NOID, WL_ID, ADW, CK_ID, SL, DJ, SJ, MONEY, SMONEY,ODJ) SELECT ") +
           QuotedStr(counter + QStringLiteral("-")) +
           QStringLiteral(" + tmp.CK_ID,tmp.wl_id,d1801dw.adw,tmp.ck_id,tmp.sl,tmp.dj,CASE WHEN TMP.SL = 0 THEN 0 "
                          "ELSE TMP.SMONEY / TMP.SL END,tmp.money,tmp.smoney,V_CKSJ.SJ  FROM #tmp tmp INNER JOIN "
                          "d1801dw ON  tmp.wl_id = d1801dw.wl_id INNER JOIN V_CKSJ ON  V_CKSJ.ADW = d1801dw.ADW AND "
                          "TMP.CK_ID=V_CKSJ.CK_ID  where (d1801dw.t = 1);");
}

QString closeStockSql()
{
    QString sql;
    // A stock row for every item and warehouse that has none, so that the
    // deduction reaches it and the shortage rule sees it.
    sql += QStringLiteral("INSERT INTO D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, CHECK_KC) SELECT DISTINCT "
                          "b.wl_id, b.ck_id, 0, 0, 0, 0 FROM #tmp b WHERE NOT EXISTS (SELECT 1 FROM D1802 WHERE "
                          "D1802.WL_ID = b.wl_id AND D1802.CK_ID = b.ck_id);") +
           kCrLf;
    // (d) warehouse stock.
    sql += QStringLiteral("update d1802") + kCrLf + QStringLiteral(" set kc = kc -b.sl") + kCrLf +
           QStringLiteral(" FROM #tmp  b") + kCrLf +
           QStringLiteral(" where d1802.ck_id = b.ck_id and d1802.wl_id = b.wl_id") + kCrLf;
    // (e) item totals.
    sql += QStringLiteral(" update d1801") + kCrLf + QStringLiteral(" set kc = kc-b.sl,d1801.money =d1801.money-b.money") +
           kCrLf + QStringLiteral(" FROM (SELECT wl_id,sum(sl) AS sl,sum(money) AS money") + kCrLf +
           QStringLiteral(" FROM #tmp") + kCrLf + QStringLiteral(" group by wl_id) b") + kCrLf +
           QStringLiteral(" where d1801.wl_id = b.wl_id;") + kCrLf;
    // (f) the cost re-averaged where stock remains.
    sql += QStringLiteral(" update d1801") + kCrLf + QStringLiteral(" set dj=d1801.money/d1801.kc") + kCrLf +
           QStringLiteral(" FROM (SELECT wl_id") + kCrLf + QStringLiteral(" FROM #tmp") + kCrLf +
           QStringLiteral(" group by wl_id) b") + kCrLf + QStringLiteral(" where d1801.wl_id = b.wl_id and d1801.kc>0 ") +
           kCrLf;
    return sql;
}

QString closeDropWorkTableSql() { return QStringLiteral(" drop table #tmp;") + kCrLf; }

QString closeBillsSql(const QString &range)
{
    return QStringLiteral("UPDATE D712 SET T=1 WHERE (T=0) and (f=1) and (") + range + QStringLiteral(");");
}

QString closeBatchSql(const QString &counter, const QString &userId, const QString &range)
{
    return closeHeadsSql(counter, userId, range) + closeWorkTableSql(range) + closeLinesSql(counter) +
           closeStockSql() + closeDropWorkTableSql() + closeBillsSql(range);
}

QString closeShortageSql(const QString &range)
{
    return QStringLiteral(
               "SELECT TMP.*, ISNULL(D1802.KC, 0) AS KC FROM (SELECT D1007.CK_ID, D1007.CK_NAME, D712A.WL_ID, "
               "D1801.WL_NAME,D1801.WL_GG, D1003.DW_NAME, SUM(D712A.SL * D1801DW.ABASE) AS sl, D1801.CHECK_KC FROM D712A INNER JOIN "
               "D712 ON D712A.NOID = D712.NOID INNER JOIN D1801DW ON D712A.WL_ID = D1801DW.WL_ID AND D712A.ADW = "
               "D1801DW.ADW INNER JOIN D1801 ON D1801DW.WL_ID = D1801.WL_ID INNER JOIN D1801DW B ON B.WL_ID = "
               "D1801.WL_ID AND B.T = 1 INNER JOIN D1003 ON B.DW_ID = D1003.DW_ID INNER JOIN D1007 ON D712A.CK_ID = "
               "D1007.CK_ID WHERE (D712. T = 0) AND (D712.F = 1) AND (") +
           range +
           QStringLiteral(") GROUP BY D712A.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,D1007.CK_NAME, "
                          "D1007.CK_ID, D1801.CHECK_KC) TMP LEFT OUTER JOIN D1802 ON TMP.WL_ID = D1802.WL_ID AND TMP.CK_ID = "
                          "D1802.CK_ID WHERE TMP.sl > ISNULL(D1802.KC, 0) AND ISNULL(D1802.CHECK_KC, TMP.CHECK_KC) = 0");
}

CloseAnswer closeAnswer(const QString &answer)
{
    if (answer == QStringLiteral("Y"))
        return CloseAnswer::Done;
    if (answer.contains(QStringLiteral("库存不足")))
        return CloseAnswer::Shortage;
    return CloseAnswer::Failed;
}

QString closeNothingText() { return QStringLiteral("终端无单据!"); }
QString closeDoneText() { return QStringLiteral("日结完成!!"); }
QString closeCounterFullText() { return QStringLiteral("日结单号已达上限(99999),无法继续日结!"); }

DailyClose::DailyClose(tovix::basekit::DataAccess &access, QString moduleId, QString userId, bool warehouseRights)
    : access_(access), moduleId_(std::move(moduleId)), userId_(std::move(userId)), warehouseRights_(warehouseRights)
{
}

bool DailyClose::loadTerminals(tovix::ResultSet &out) const
{
    return access_.openSql(moduleId_, closeTerminalListSql(warehouseRights_, userId_), out);
}

CloseOutcome DailyClose::run(const std::vector<CloseTerminal> &terminals) const
{
    CloseOutcome out;
    const CloseSelection selection = closeSelection(terminals);
    if (selection.count == 0) {
        out.kind = CloseOutcome::Nothing;
        out.text = closeNothingText();
        out.messageKind = tovix::basekit::MsgNotice;
        return out;
    }
    tovix::ResultSet highest;
    if (!access_.openSql(moduleId_, closeCounterSql(), highest)) {
        out.kind = CloseOutcome::Refused;
        out.text = access_.lastError();
        out.messageKind = tovix::basekit::MsgFailure;
        return out;
    }
    const CloseCounter counter = closeCounter(highest.rows.empty() ? QString() : highest.text(0, QStringLiteral("noid")));
    if (counter.counter.isEmpty()) {
        out.kind = CloseOutcome::Refused;
        out.text = counter.refusal;
        out.messageKind = counter.kind;
        return out;
    }
    const tovix::basekit::ExecFlags flags{.mark = 0xFFFF, .flag1 = false, .flag2 = false, .flag3 = false, .flag4 = true};
    const QString answer = access_
                               .execFlagged(moduleId_, QStringLiteral("日结"), QStringLiteral("Add"),
                                            closeBatchSql(counter.counter, userId_, selection.range), flags)
                               .text;
    switch (closeAnswer(answer)) {
    case CloseAnswer::Done:
        out.kind = CloseOutcome::Done;
        out.text = closeDoneText();
        out.messageKind = tovix::basekit::MsgNotice;
        break;
    case CloseAnswer::Shortage:
        out.kind = CloseOutcome::Shortage;
        out.text = answer;
        out.shortageLoaded = access_.openSql(moduleId_, closeShortageSql(selection.range), out.shortage);
        break;
    case CloseAnswer::Failed:
        out.kind = CloseOutcome::Failed;
        out.text = answer;
        out.messageKind = tovix::basekit::MsgFailure;
        break;
    }
    return out;
}

} // namespace tovix::pos
