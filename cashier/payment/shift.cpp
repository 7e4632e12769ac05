#include "cashier/payment/shift.h"
#include "platform/core/wall_clock.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"

#include <QRegularExpression>

#include <cmath>

namespace tovix::cashier {

using basekit::QuotedStr;

namespace {

const QString kCR = QString(QChar(13));
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

QString shiftName(int classId)
{
    switch (classId) {
    case 2: return QStringLiteral("中班");
    case 3: return QStringLiteral("晚班");
    default: return QStringLiteral("早班");
    }
}

QString plainNumber(double v)
{
    const double r = basekit::convertmon(1, 6, v);
    return QString::number(r == 0 ? 0 : r, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

HandOverView handOverView(const tovix::ResultSet &row, const QDateTime &now)
{
    HandOverView v;
    v.terminal = row.text(0, QStringLiteral("ZD_ID")).trimmed();
    v.user = row.text(0, QStringLiteral("USER_ID")).trimmed();
    v.classId = row.text(0, QStringLiteral("CLASSID")).trimmed();
    v.firstBill = row.text(0, QStringLiteral("BNOID")).trimmed();
    v.shift = shiftName(v.classId.toInt());
    const QDateTime start = row.dateTime(0, QStringLiteral("BDATE"));
    v.start = start.isValid() ? start.toString(kTime) : row.text(0, QStringLiteral("BDATE")).trimmed();
    v.end = now.toString(kTime);
    const qint64 secs = start.isValid() ? start.secsTo(tovix::toWallClock(now)) : 0;
    v.elapsed = QStringLiteral("%1:%2").arg((secs / 3600) % 24, 2, 10, QChar(u'0')).arg((secs / 60) % 60, 2, 10,
                                                                                     QChar(u'0'));
    v.storedBmoney = row.value(0, QStringLiteral("BMONEY")).toString();
    v.storedNum = row.value(0, QStringLiteral("NUM")).toString();
    v.storedSl = row.value(0, QStringLiteral("SL")).toString();
    v.storedBmoneyValue = row.value(0, QStringLiteral("BMONEY")).toDouble();
    v.storedEmoney = row.value(0, QStringLiteral("EMONEY")).toDouble();
    v.storedSlValue = row.value(0, QStringLiteral("SL")).toDouble();
    v.openingCash = v.storedBmoneyValue;
    v.bills = row.value(0, QStringLiteral("NUM")).toInt();
    v.quantity = basekit::convertmon(1, 2, v.storedSlValue);
    for (int i = 0; i < 7; ++i) {
        const QVariant s = row.value(0, QStringLiteral("S%1").arg(i + 1));
        v.storedS[size_t(i)] = s.toString();
        v.storedSValue[size_t(i)] = s.toDouble();
        v.s[size_t(i)] = basekit::convertmon(1, 2, s.toDouble());
    }
    v.handOverCash = basekit::convertmon(1, 6, v.storedBmoneyValue + v.storedSValue[5] - v.storedSValue[6]);
    return v;
}

QString shiftStartSql(const QString &terminal, const QString &billNumber, int classIndex, const QString &userId,
                      const QString &startTime, const QString &openingCash)
{
    return QStringLiteral("INSERT INTO DB_INFO(ZD_ID,BNOID,CLASSID, USER_ID, BDATE, BMONEY, EMONEY, SL) VALUES (")
           + QuotedStr(terminal) + u',' + QuotedStr(billNumber) + u',' + QuotedStr(QString::number(classIndex + 1))
           + u',' + QuotedStr(userId) + u',' + QuotedStr(startTime) + u',' + payNumber(openingCash)
           + QStringLiteral(",0,0);");
}

QString handOverSql(const HandOverView &v, const QString &nextBill)
{
    const auto num = [](double x) { return basekit::sqlFixed(x, 4).trimmed(); };
    QString s = QStringLiteral("INSERT INTO D703(ZD_ID,BNOID,ENOID,CLASSID, USER_ID, BDATE, EDATE, BMONEY, "
                               "EMONEY,sl,num,s1,s2,s3,s4,s5,s6,s7,T) VALUES (")
                + QuotedStr(v.terminal) + u',' + QuotedStr(v.firstBill) + u',' + QuotedStr(nextBill) + u','
                + QuotedStr(v.classId) + u',' + QuotedStr(v.user) + u',' + QuotedStr(v.start) + u','
                + QuotedStr(v.end) + u',' + num(v.storedBmoneyValue) + u','
                + num(basekit::convertmon(1, 6, v.storedEmoney + v.storedBmoneyValue)) + u',' + num(v.storedSlValue)
                + u',' + basekit::sqlInt(v.bills);
    for (double x : v.storedSValue)
        s += u',' + num(x);
    return s + QStringLiteral(",1 )");
}

QString voucherText(const HandOverView &v, const QString &cashierName)
{
    const QString cr = kCR;
    QString t = cr + QString(8, u' ') + QStringLiteral("前台收银交班凭证") + QString(9, u' ') + cr + cr;
    t += QStringLiteral("机  号:") + v.terminal + cr;
    t += QStringLiteral("收银员:") + cashierName + cr;
    t += QStringLiteral("班  次:") + v.shift + cr;
    t += QStringLiteral("当班时间:") + v.start + cr;
    t += QStringLiteral("交班时间:") + v.end + cr + cr;
    t += QStringLiteral("当班金额:") + v.storedBmoney + cr;
    t += QStringLiteral("开票张数:") + v.storedNum + cr;
    t += QStringLiteral("销售数量:") + v.storedSl + cr;
    static const char *labels[] = {"应 收 款:", "抹    零:", "现 金 券:", "储 值 卡:",
                                   "银    联:", "现    金:", "找    零:"};
    for (int i = 0; i < 7; ++i)
        t += QString::fromUtf8(labels[i]) + v.storedS[size_t(i)] + cr;
    t += QStringLiteral("-------------------------") + cr;
    t += QStringLiteral("交班现金:") + plainNumber(v.handOverCash) + cr + cr;
    t += QStringLiteral("收银员签名:         财务签名:") + cr + cr + cr + cr;
    return t;
}

QString handOverClearSql(const QString &voucher)
{
    return QStringLiteral("delete from db_info;delete from db_pao;insert into db_pao(t) VALUES (") + QuotedStr(voucher)
           + u')';
}

namespace {

bool readShift(tovix::ResultSet &rows, const SaveCalls &calls)
{
    return calls.open(rows, QStringLiteral("SELECT * FROM DB_INFO"), true);
}

} // namespace

void CheckShift(TillState &till, ShiftHooks &hooks, const SaveCalls &calls)
{
    if (!till.ShiftMode)
        return;
    auto &g = basekit::U_glo();
    tovix::ResultSet rows;
    if (!readShift(rows, calls))
        return;
    if (rows.rows.empty()) {
        int classIndex = 0;
        QString cash, start;
        if (!hooks.StartShift(g.G_UserId, till.TerminalId, classIndex, cash, start))
            return;
        const QString bill = till.BillPrefix + QString::number(till.BillCounter);
        const QString answer = calls.exec(QStringLiteral("711"), QStringLiteral("E"), QString(),
                                          shiftStartSql(till.TerminalId, bill, classIndex, g.G_UserId, start, cash),
                                          false, true);
        if (answer != QLatin1String("Y")) {
            basekit::DISPINFO(answer, 5);
            return;
        }
        hooks.ShowShiftName(shiftName(classIndex + 1));
        till.OnShift = true;
        return;
    }
    const QString holder = rows.value(0, QStringLiteral("USER_ID")).toString();
    if (holder.trimmed().toUpper() == g.G_UserId.trimmed().toUpper()) {
        hooks.ShowShiftName(shiftName(rows.value(0, QStringLiteral("CLASSID")).toString().trimmed().toInt()));
        till.OnShift = true;
    } else {
        hooks.Hint(QStringLiteral("现在当班为收银员:") + holder + QStringLiteral(",且还未交班,您将不可以进行收银!"));
    }
}

void HandOver(TillState &till, bool billHasLines, const QString &billNumber, const QString &cashierName,
              bool printOn, ShiftHooks &hooks, const SaveCalls &calls, const QDateTime &now)
{
    if (!till.ShiftMode) {
        hooks.Hint(QStringLiteral("本机未启用当班功能!"));
        return;
    }
    tovix::ResultSet rows;
    if (!readShift(rows, calls))
        return;
    if (billHasLines) {
        hooks.Hint(QStringLiteral("当前还有未处理的销售业务!请处理后再进行交班!"));
        return;
    }
    if (rows.rows.empty()) {
        CheckShift(till, hooks, calls);
        return;
    }
    if (!till.OnShift) {
        hooks.Hint(QStringLiteral("当前登录用户不是当班状态，请用当班登录再进行交班"));
        return;
    }
    const HandOverView view = handOverView(rows, now);
    if (!hooks.ConfirmHandOver(view))
        return;
    const QString answer =
        calls.exec(QStringLiteral("711"), QStringLiteral("E"), QString(), handOverSql(view, billNumber), false, false);
    if (answer != QLatin1String("Y")) {
        // The shift stays open with its totals.
        basekit::DISPINFO(answer, 5);
        return;
    }
    till.OnShift = false;
    const QString voucher = voucherText(view, cashierName);
    calls.exec(QStringLiteral("711"), QStringLiteral("E"), QString(), handOverClearSql(voucher), false, true);
    if (printOn) {
        try {
            hooks.PrintVoucher(voucher);
        } catch (...) {
            hooks.Logout();
            throw;
        }
    }
    hooks.Logout();
}

QString lastVoucher(const SaveCalls &calls)
{
    tovix::ResultSet rows;
    if (!calls.open(rows, QStringLiteral("SELECT * FROM DB_PAO"), true) || rows.rows.empty()) {
        basekit::DISPINFO(QStringLiteral("无上一班交班信息!"), 5);
        return {};
    }
    return rows.rows.front().front().toString();
}

} // namespace tovix::cashier
