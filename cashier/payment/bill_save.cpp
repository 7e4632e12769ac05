#include "cashier/payment/bill_save.h"

#include "platform/core/clock.h"
#include "cashier/store/sys_global.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/text/delphi_format.h"

#include <QDateTime>

#include <cmath>

namespace tovix::cashier {

using basekit::QuotedStr;
using basekit::sqlFixed;
using basekit::sqlInt;

namespace {

const QString kZ = QStringLiteral("Z");

QString num(double v)
{
    return sqlFixed(v, 4).trimmed();
}

// Clears Busy however the call ends.
struct BusyScope {
    explicit BusyScope(bool &b) : busy(b) { busy = true; }
    ~BusyScope() { busy = false; }
    bool &busy;
};

} // namespace

QString payNumber(const QString &text)
{
    const QString t = basekit::convertmonText(1, 4, text.trimmed());
    return t.isEmpty() ? QStringLiteral("0") : t;
}

std::optional<double> serverBalance(const QString &card)
{
    tovix::ResultSet r;
    if (!basekit::opensql(r, QStringLiteral("719"),
                          QStringLiteral("select VIPM FROM D702 WHERE vipid=") + QuotedStr(card) + u';'))
        return std::nullopt;
    if (r.rows.empty())
        return 0.0;
    return r.rows.front().front().toDouble();
}

SaleBatch BuildSaleSql(const SaleBill &bill, const SaleContext &ctx, const BalanceLookup &balance)
{
    SaleBatch out;
    const bool member = !bill.memberCard.isEmpty();
    const QString card = QuotedStr(bill.memberCard);
    const QString noid = QuotedStr(bill.billNumber);

    QString body;
    for (const SaleLine &l : bill.lines) {
        const bool z = l.wlId == kZ;
        const bool unit = l.adw != -1 && !z;
        double dj = l.dj, odj = l.odj, money = l.money;
        if (z) {
            out.redemption = true;
            bool ok = false;
            const int p = l.tm.trimmed().toInt(&ok);
            out.points = ok ? p : 0;
            if (bill.total < 0) {
                const double raise = std::fabs(bill.total);
                dj += raise;
                odj += raise;
                money += raise;
            }
        }
        body += QStringLiteral("INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, DJ,ODJ,i, MONEY, ZK, NOTE) VALUES (")
                + noid + u',' + QuotedStr(l.wlId) + QStringLiteral(",'1',")
                + (unit ? sqlInt(l.adw) : QStringLiteral("NULL")) + u','
                + (unit ? QuotedStr(bill.warehouseId) : QStringLiteral("NULL")) + u',' + num(l.sl) + u',' + num(dj)
                + u',' + num(odj) + u',' + sqlInt(l.i) + u',' + num(money) + u',' + num(l.zk)
                + QStringLiteral(",' ');");
    }

    if (member && ctx.online) {
        if (!out.redemption) {
            const int rate = ctx.pointsRate < 1 ? 1 : ctx.pointsRate;
            out.points = std::trunc(basekit::convertmon(1, 6, bill.total / rate));
        }
        body += QStringLiteral("update d702 set vipf=vipf+(") + sqlInt(qint64(out.points))
                + QStringLiteral(") where vipid=") + card + u';';
    }

    // Count card, by the bill's current line.
    int countFlag = 0; // 1 top-up, 2 use
    if (ctx.countCards() && member && bill.currentLine >= 0 && size_t(bill.currentLine) < bill.lines.size()) {
        const SaleLine &cur = bill.lines[size_t(bill.currentLine)];
        if (cur.tm == ctx.countA)
            countFlag = 1;
        else if (cur.tm == ctx.countB)
            countFlag = 2;
        if (countFlag)
            body += QStringLiteral("update d702 set vipc=vipc") + (countFlag == 1 ? u'+' : u'-') + num(cur.sl)
                    + QStringLiteral(" where vipid=") + card + u';';
    }

    const double stored = bill.pay.storedValue;
    if (member && stored != 0) {
        if (!ctx.online) {
            out.stop = QStringLiteral("系统离线不可使用储值卡进行消费!");
            return out;
        }
        const auto have = balance ? balance(bill.memberCard) : std::nullopt;
        if (!have) {
            out.stop = QStringLiteral("会员储值卡余额读取失败!");
            return out;
        }
        if (*have < stored) {
            out.stop = QStringLiteral("会员储值卡余额不足：") + QString::number(*have);
            return out;
        }
        body += QStringLiteral("update d702 set vipm=vipm-(") + num(stored) + QStringLiteral(") where vipid=") + card + u';';
    }

    const QString memberPart = member ? card + u',' + sqlInt(qint64(out.points)) : QStringLiteral("NULL,0");
    const QString salesman = bill.salesman.isEmpty() ? QStringLiteral("NULL") : QuotedStr(bill.salesman);
    QString head = QStringLiteral("INSERT INTO D712 (NOID, CK_ID,ZD_ID, CLASSID, VIPID,VIPF, yw_id,BDATE,USER_ID,S1,"
                                  "S2,S3,S4,S5,S6,S7, NOTE) VALUES (")
                   + noid + u',' + QuotedStr(bill.warehouseId) + u',' + QuotedStr(bill.terminalId)
                   + QStringLiteral(",'1',") + memberPart + u',' + salesman + u',' + QuotedStr(bill.billDate) + u','
                   + QuotedStr(bill.userId);
    for (const PaymentColumn &c : kPaymentColumns)
        head += u',' + num(bill.pay.*c.amount);
    head += QStringLiteral(",NULL);");

    out.sql = head + body;
    if (countFlag)
        out.sql += (countFlag == 1 ? QStringLiteral(" UPDATE D712 SET CI=1 WHERE NOID=")
                                   : QStringLiteral(" UPDATE D712 SET CU=1 WHERE NOID="))
                   + noid + u';';
    return out;
}

qint32 counterAfter(const QVariant &maxNoid, const QString &prefix)
{
    const QString s = maxNoid.isNull() ? QString() : maxNoid.toString().trimmed();
    bool ok = false;
    const qint32 n = s.mid(prefix.size(), 8).toInt(&ok);
    return ok && n > 0 ? n + 1 : 10000001;
}

QString maxNumberSql(const QString &prefix)
{
    return QStringLiteral("select max(noid) as noid from d712 where noid like ") + basekit::likeStartsWith(prefix);
}

QString storedBillSql(const QString &noid)
{
    const QString n = QuotedStr(noid);
    return QStringLiteral("select ZD_ID,USER_ID,VIPID,S1,S2,S3,S4,S5,S6,S7,(select count(*) from D712A where NOID=")
           + n + QStringLiteral(") as LINES from D712 where NOID=") + n;
}

bool isSameSale(const tovix::ResultSet &stored, const SaleBill &bill)
{
    if (stored.rows.empty())
        return false;
    if (stored.text(0, QStringLiteral("ZD_ID")) != bill.terminalId.trimmed()
        || stored.text(0, QStringLiteral("USER_ID")).compare(bill.userId.trimmed(), Qt::CaseInsensitive) != 0
        || stored.text(0, QStringLiteral("VIPID")) != bill.memberCard.trimmed())
        return false;
    for (const PaymentColumn &c : kPaymentColumns)
        if (std::fabs(stored.number(0, QString::fromLatin1(c.name)) - bill.pay.*c.amount) > 0.00005)
            return false;
    return qint64(stored.number(0, QStringLiteral("LINES"))) == qint64(bill.lines.size());
}

QString shiftTotalsSql(double quantity, const Payment &pay)
{
    QString s = QStringLiteral("update db_info set NUM=NUM+1,SL=SL+") + num(quantity);
    for (const PaymentColumn &c : kPaymentColumns) {
        const QString column = QString::fromLatin1(c.name).toLower();
        s += u',' + column + u'=' + column + u'+' + num(pay.*c.amount);
    }
    return s + QStringLiteral(",emoney=emoney+") + num(pay.due);
}

SaveCalls SaveCalls::standard()
{
    SaveCalls c;
    c.exec = [](const QString &modId, const QString &key, const QString &op, const QString &sql, bool mustOnline,
                bool forceLocal) { return PosExec(modId, key, op, sql, mustOnline, false, false, forceLocal); };
    c.open = [](tovix::ResultSet &rows, const QString &sql, bool forceLocal) {
        return PosOpen(rows, sql, forceLocal) != 0;
    };
    c.serverOpen = [](tovix::ResultSet &rows, const QString &sql) {
        return basekit::opensql(rows, QStringLiteral("719"), sql) != 0;
    };
    c.balance = serverBalance;
    c.offline = [] { return bool(basekit::U_glo().ftj); };
    return c;
}

SaveOutcome saveSale(TillState &till, SaleBill &bill, const SaleContext &ctx, const SaveCalls &calls)
{
    SaveOutcome out;
    SaleBatch batch = BuildSaleSql(bill, ctx, calls.balance);
    if (!batch.stop.isEmpty()) {
        out.stop = batch.stop;
        return out;
    }
    const bool mustOnline = bill.pay.storedValue > 0;
    for (int i = 0; i < 3 && out.answer != QLatin1String("Y"); ++i) {
        const bool wasOnline = !calls.offline();
        {
            BusyScope busy(till.Busy);
            out.answer = calls.exec(QStringLiteral("719"), bill.billNumber, QStringLiteral("Add"), batch.sql,
                                    mustOnline, !wasOnline);
        }
        if (out.answer == QLatin1String("Y"))
            continue;
        if (wasOnline && calls.offline()) {
            // The connection failed during the call: the server may have stored
            // the sale before its answer was lost, and the batch was not kept
            // locally. Later attempts cannot reach the server.
            tovix::ResultSet stored;
            if (calls.serverOpen && calls.serverOpen(stored, storedBillSql(bill.billNumber))
                && isSameSale(stored, bill)) {
                out.answer = QStringLiteral("Y");
                break;
            }
        }
        if (!out.answer.contains(QLatin1String("PK_D712")))
            continue;
        const bool local = calls.offline();
        tovix::ResultSet stored;
        if (calls.open(stored, storedBillSql(bill.billNumber), local) && isSameSale(stored, bill)) {
            out.answer = QStringLiteral("Y"); // an earlier attempt went through; its answer was lost
            break;
        }
        tovix::ResultSet max;
        if (!calls.open(max, maxNumberSql(till.BillPrefix), local))
            continue;
        till.BillCounter = counterAfter(max.rows.empty() ? QVariant() : max.rows.front().front(), till.BillPrefix);
        bill.billNumber = till.BillPrefix + QString::number(till.BillCounter);
        batch = BuildSaleSql(bill, ctx, calls.balance);
        if (!batch.stop.isEmpty()) {
            out.stop = batch.stop;
            out.answer.clear();
            return out;
        }
    }
    return out;
}

bool closeSale(TillState &till, SaleCloseInput &in, const SaleContext &ctx, SaleCloseHooks &hooks,
               const SaveCalls &calls)
{
    auto &g = basekit::U_glo();
    SaleBill &bill = in.bill;
    if (bill.lines.empty())
        return false;
    if (till.ShiftMode && !till.OnShift) {
        hooks.Hint(QStringLiteral("不是当班用户不可进行收银功能"));
        return false;
    }
    if (!(bill.total > 0) && !till.RightReturn)
        return false;
    const bool member = !bill.memberCard.isEmpty();
    if (ctx.countCards() && !member && bill.currentLine >= 0 && size_t(bill.currentLine) < bill.lines.size()) {
        const QString &tm = bill.lines[size_t(bill.currentLine)].tm;
        if (tm == ctx.countA || tm == ctx.countB) {
            hooks.Hint(QStringLiteral("会员计次卡储值或消费，必须要录入会员，请录入会员!"));
            return false;
        }
    }
    bool redemption = false;
    for (const SaleLine &l : bill.lines)
        redemption = redemption || l.wlId == kZ;
    PaymentRows rows;
    // The write-off is a discount: only with the round-off right.
    rows.writeOff = till.PayRoundOff && till.RightRoundOff;
    rows.coupon = till.PayCoupon;
    rows.storedValue = till.PayStoredValue && ctx.online && member;
    rows.bankCard = till.PayBankCard;
    std::array<bool, 6> shown{};
    if (!hooks.Pay(QString::number(bill.total, 'f', 6), in.balance, rows, redemption, bill.pay, shown))
        return false;

    double billPoints = 0;
    if (!in.practice) {
        if (till.AutoBillDate)
            bill.billDate = tovix::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const SaveOutcome saved = saveSale(till, bill, ctx, calls);
        if (!saved.stop.isEmpty()) {
            hooks.Hint(saved.stop);
            return false;
        }
        if (saved.answer != QLatin1String("Y")) {
            basekit::DISPINFO(saved.answer, 5);
            return false;
        }
    }

    hooks.ShowTotals(QStringLiteral("应  收"), bill.pay, shown);
    const QString change = text::formatFixed(bill.pay.change, 18, g.GPOSPARAM19).trimmed();
    if (till.TotalAsChange)
        hooks.ShowChangeAsTotal(change);
    hooks.OpenCashDrawer();
    hooks.ShowOnDisplay(QStringLiteral("4"), change);
    if (till.PrintSwitch) {
        // The change stays a moment on the customer display, then the print delay.
        const int delayMs = (in.displayOn ? 300 : 0) + int(std::lround(in.printDelay * 1000));
        tovix::ResultSet points;
        double memberPoints = 0;
        if (calls.open(points,
                       QStringLiteral("SELECT D712.VIPF AS VIPF_B, D702.VIPF FROM D712 LEFT OUTER JOIN D702 ON "
                                      "D712.VIPID = D702.VIPID WHERE (D712.NOID = ")
                           + QuotedStr(bill.billNumber) + u')',
                       false)) {
            memberPoints = points.number(0, QStringLiteral("VIPF"));
            billPoints = points.number(0, QStringLiteral("VIPF_B"));
        }
        hooks.PrintTicket(bill, memberPoints, billPoints, delayMs);
    }
    if (till.ShiftMode && till.OnShift && !in.practice) {
        double qty = 0;
        for (const SaleLine &l : bill.lines)
            qty += l.sl;
        calls.exec(QStringLiteral("719"), QStringLiteral("Add"), QString(), shiftTotalsSql(qty, bill.pay), false,
                   true);
    }
    return true;
}

} // namespace tovix::cashier
