#include "modules/base/common/quick_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"

#include <cmath>

namespace tovix::base {

using namespace tovix::basekit;

const QuickCardKind &quickCardRetail()
{
    static const QuickCardKind k{QStringLiteral("TB00A_1"), {}};
    return k;
}

const QuickCardKind &quickCardReference()
{
    static const QuickCardKind k{QStringLiteral("TB00A_3"), {"PFJ1", "PFJ2", "PFJ3", "PFJ4"}};
    return k;
}

namespace {

QString bit(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

double referencePrice(const QuickItem &item, qsizetype i)
{
    return i < qsizetype(item.referencePrices.size()) ? item.referencePrices[size_t(i)] : 0.0;
}

} // namespace

QString quickSaveSql(const QuickCardKind &kind, const QuickItem &item, const QuickSaveContext &ctx)
{
    const QString number = QuotedStr(item.number.trimmed());
    QString sql;
    if (ctx.mode == QLatin1String("Edit")) {
        sql = "UPDATE D1801 set WL_NAME=" + QuotedStr(item.name) + ",WL_GG=" + QuotedStr(item.spec) +
              ",WL_YS=" + bit(item.valid) + ",CHECK_KC=" + bit(item.negativeAllowed) +
              ",CLASS_ID=" + QuotedStr(item.category) + ",NOTE=" + QuotedStr(item.note) +
              ",cd=" + QuotedStr(item.origin) + ",DW_ZH=" + sqlFixed(item.caseRate, 4) +
              ",DW_J_NAME=" + QuotedStr(item.caseUnitName) + ",USER_ID=" + QuotedStr(ctx.userId) +
              ",pym=" + QuotedStr(item.pinyin) + ",EDATE=GETDATE() where WL_ID=" + number + ";";
        sql += "insert into d1801b (WL_ID, WL_NAME, WL_GG, WL_YS,CHECK_KC, CLASS_ID, KC, DJ, money, USER_ID, "
               "BDATE,EDATE, T, NOTE,CD) select WL_ID, WL_NAME, WL_GG, WL_YS,CHECK_KC, CLASS_ID, KC, DJ, money, "
               "USER_ID, getdate(),EDATE, T, NOTE,CD from d1801 where wl_id=" + number + ";";
        sql += "update d1801dw set dw_id=" + QuotedStr(item.unit) + ",tm=" + QuotedStr(item.barcode) +
               ",pfj=" + sqlPrice(item.pfj);
        for (qsizetype i = 0; i < kind.referencePrices.size(); ++i)
            sql += "," + kind.referencePrices[i].toLower() + "=" + sqlPrice(referencePrice(item, i));
        sql += ",sj=" + sqlPrice(item.sj) + ",vipsj=" + sqlPrice(item.vipsj);
        if (ctx.costShown)
            sql += ",cgj=" + sqlPrice(item.cgj);
        sql += " where t=1 and wl_id=" + number + ";";
        sql += "update d1802 set CHECK_KC=" + bit(item.negativeAllowed) + " where wl_id=" + number + ";";
        return sql;
    }
    sql = "insert into D1801 (WL_ID, WL_NAME, WL_GG, WL_YS,CHECK_KC, CLASS_ID, DJ,MONEY,KC,  USER_ID, BDATE, T, "
          "NOTE,cd,PYM,DW_ZH,DW_J_NAME)  ValueS(" + number + "," + QuotedStr(item.name) + "," +
          QuotedStr(item.spec) + "," + bit(item.valid) + "," + bit(item.negativeAllowed) + "," +
          QuotedStr(item.category) + ",0,0,0," + QuotedStr(ctx.userId) + ",GETDATE(),1," + QuotedStr(item.note) +
          "," + QuotedStr(item.origin) + "," + QuotedStr(item.pinyin) + "," + sqlFixed(item.caseRate, 4) + "," +
          QuotedStr(item.caseUnitName) + ");";
    sql += "insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,pfj";
    for (const QString &p : kind.referencePrices)
        sql += "," + p.toLower();
    sql += ",cgj) values (1," + number + "," + QuotedStr(item.unit) + "," + QuotedStr(item.barcode) + ",1," +
           sqlPrice(item.sj) + "," + sqlPrice(item.vipsj) + "," + sqlPrice(item.pfj);
    for (qsizetype i = 0; i < kind.referencePrices.size(); ++i)
        sql += "," + sqlPrice(referencePrice(item, i));
    sql += "," + sqlPrice(ctx.costShown ? item.cgj : 0.0) + ");";
    if (ctx.oneWarehouse)
        sql += "INSERT INTO D1802 (WL_ID, CHECK_KC, CK_ID) select top 1 " + number + "," +
               bit(item.negativeAllowed) + ",ck_id from d1007;";
    return sql;
}

QString itemExistsSql(const QString &number)
{
    return "select wl_id from D1801 where wl_id=" + QuotedStr(number);
}

QString itemNegativeStockSql(const QString &number)
{
    return "select wl_id from D1802 where wl_id=" + QuotedStr(number) + " and kc<0";
}

QString itemUnitRowSql(const QString &number)
{
    return "select adw from D1801dw where wl_id=" + QuotedStr(number);
}

QString chooserLocalSql(const QString &barcode)
{
    return QStringLiteral("SELECT '本地库' as C,D1801DW.TM, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME, D1801.CD,"
                          "D1801DW.SJ, D1801DW.CGJ, D1801.BDATE, D1801.EDATE, D1801.WL_ID FROM D1801 INNER JOIN "
                          "D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = "
                          "D1003.DW_ID where D1801DW.tm=") +
           QuotedStr(barcode);
}

PurchaseAmounts purchaseAmounts(bool caseQuantities, double cases, double loose, double caseRate, double price)
{
    using tovix::data::Field;
    PurchaseAmounts a;
    a.sl = Field::roundCurrency(caseQuantities ? cases * caseRate + loose : loose);
    a.money = Field::roundCurrency(a.sl * price);
    return a;
}

QString IntToHexTrim(quint32 value)
{
    QString s = QString::number(value, 16).toUpper();
    return value == 0 ? QString() : s;
}

QString BarcodeLibKey(const QString &barcode)
{
    if (barcode.size() < 7)
        return {};
    const QString head = barcode.left(6);
    QString tail = barcode.mid(6, 7);
    if (tail.startsWith(u'0'))
        tail = u'1' + tail.rightJustified(7, u'0');
    auto whole = [](const QString &s, quint32 &out) {
        if (s.isEmpty())
            return false;
        quint64 v = 0;
        for (QChar c : s) {
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + quint64(c.unicode() - u'0');
            if (v > 0x7FFFFFFF)
                return false;
        }
        out = quint32(v);
        return true;
    };
    quint32 h = 0, t = 0;
    if (!whole(head, h) || !whole(tail, t))
        return QStringLiteral("ZZZZ");
    return IntToHexTrim(t) + IntToHexTrim(h);
}

} // namespace tovix::base
