#include "modules/pos/promotions/promotion_logic.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"

#include <QStringList>
#include <algorithm>

namespace tovix::pos {

using namespace tovix::basekit;

const std::array<PromotionSlotDescriptor, kPromotionSlots> &promotionSlots()
{
    using D = PromotionSlotDescriptor;
    auto hidden = [](int slot, const char *button) {
        return D{.slot = slot, .description = SlotDescription::Edit, .methods = true, .numbers = true,
                 .dates = SlotDates::Days, .button = button, .buttonCaption = "-->"};
    };
    static const std::array<D, kPromotionSlots> table = {
        D{.slot = 0, .dates = SlotDates::Fixed, .button = "Button2", .buttonCaption = "礼品设定"},
        D{.slot = 1, .visible = true, .priority = true, .caption = "【特价促销】", .button = "Button1",
          .buttonCaption = "商品选择"},
        D{.slot = 2, .visible = true, .priority = true, .caption = "【打折促销】", .button = "Button3",
          .buttonCaption = "-->"},
        D{.slot = 3, .visible = true, .priority = true, .description = SlotDescription::List, .methods = true,
          .numbers = true, .dates = SlotDates::DateTime, .caption = "类别打折促销", .button = "Button4",
          .buttonCaption = "-->"},
        hidden(4, "Button5"), hidden(5, "Button6"), hidden(6, "Button11"), hidden(7, "Button7"),
        hidden(8, "Button8"), hidden(9, "Button9"), hidden(10, "Button10"),
    };
    return table;
}

const QStringList &promotionMethods()
{
    static const QStringList items{QStringLiteral("【满量】"), QStringLiteral("【吊牌满】"), QStringLiteral("【折后满】")};
    return items;
}

const QStringList &discountMethods()
{
    static const QStringList items{QStringLiteral("打折"), QStringLiteral("折现"), QStringLiteral("送礼品")};
    return items;
}

QString promotionListSql(bool warehouseRights, const QString &userId)
{
    if (warehouseRights)
        return QStringLiteral("SELECT d1007.ck_id,d1007.ck_name,CS_DATE, case when SYS_USER_CK.w=0 then 0 else 1 "
                              "end as T, case when SYS_USER_CK.w=0 then '读' else '写' end as w from d1007  "
                              "INNER JOIN sys_USER_CK ON d1007.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id=") +
               QuotedStr(userId) + QStringLiteral(") ");
    return QStringLiteral("SELECT ck_id,ck_name,CS_DATE,1 as t,'写' as w from d1007");
}

QString schemeLoadSql(const QString &warehouse)
{
    return QStringLiteral("SELECT * FROM D704 where ck_id=") + QuotedStr(warehouse) + QStringLiteral(" ORDER BY I");
}

namespace {

QString promoStoredNumber(const tovix::data::Field *f)
{
    if (!f || f->isNull())
        return {};
    return QString::number(f->asFloat(), 'g', 15);
}

int promoItemIndex(const tovix::data::Field *f, int count)
{
    const int i = f && !f->isNull() ? int(f->asInteger()) : 0;
    return i >= 0 && i < count ? i : 0;
}

} // namespace

PromotionScheme schemeFromRows(tovix::data::ClientDataSet &rows, const QDateTime &now)
{
    PromotionScheme scheme;
    for (PromotionSlot &s : scheme) {
        s.bdate = now;
        s.edate = now;
    }
    if (!rows.active())
        return scheme;
    for (rows.first(); !rows.eof(); rows.next()) {
        const int slot = int(rows.fieldByName("I")->asInteger());
        if (slot < 0 || slot >= kPromotionSlots)
            continue;
        PromotionSlot &s = scheme[size_t(slot)];
        const PromotionSlotDescriptor &d = promotionSlots()[size_t(slot)];
        s.active = rows.fieldByName("T")->asBoolean();
        if (slot == 0)
            continue;
        if (d.priority) {
            const int p = int(rows.fieldByName("FINDEX")->asInteger());
            s.priority = p >= 1 && p <= 3 ? p : 1;
        }
        auto date = [&](const char *name, QDateTime &to) {
            if (auto *f = rows.findField(name); f && !f->isNull())
                to = f->asDateTime();
        };
        date("BDATE", s.bdate);
        date("EDATE", s.edate);
        if (d.description != SlotDescription::None)
            s.description = rows.fieldByName("FA")->asString();
        if (d.methods) {
            s.method = promoItemIndex(rows.findField("CLA"), int(promotionMethods().size()));
            s.discountMethod = promoItemIndex(rows.findField("CLAZK"), int(discountMethods().size()));
        }
        if (d.numbers) {
            s.f1 = promoStoredNumber(rows.findField("F1"));
            s.f2 = promoStoredNumber(rows.findField("F2"));
            s.f3 = promoStoredNumber(rows.findField("F3"));
        }
    }
    return scheme;
}

bool prioritiesDiffer(const PromotionScheme &scheme)
{
    std::vector<int> seen;
    for (const PromotionSlotDescriptor &d : promotionSlots()) {
        if (!d.priority)
            continue;
        const int p = scheme[size_t(d.slot)].priority;
        if (std::find(seen.begin(), seen.end(), p) != seen.end())
            return false;
        seen.push_back(p);
    }
    return true;
}

QString schemeNumber(const QString &typed)
{
    bool ok = false;
    const double v = typed.trimmed().toDouble(&ok);
    return sqlFixed(ok ? v : 0.0, 4).trimmed();
}

QString slotInsertSql(const QString &warehouse, int slot, const PromotionSlot &values)
{
    const PromotionSlotDescriptor &d = promotionSlots()[size_t(slot)];
    const bool own = d.numbers; // description, methods and numbers of its own
    QStringList v;
    v << sqlInt(d.priority ? values.priority : 0) << QuotedStr(warehouse) << QuotedStr(QString::number(slot))
      << QuotedStr(boltos(values.active)) << QuotedStr(own ? values.description : QString())
      << QuotedStr(QString::number(own ? values.method : 0)) << QuotedStr(QString::number(own ? values.discountMethod : 0))
      << (own ? schemeNumber(values.f1) : QStringLiteral("0")) << (own ? schemeNumber(values.f2) : QStringLiteral("0"))
      << (own ? schemeNumber(values.f3) : QStringLiteral("0"));
    switch (d.dates) {
    case SlotDates::Fixed:
        v << QuotedStr(QStringLiteral("1990-01-01")) << QuotedStr(QStringLiteral("2050-01-01"));
        break;
    case SlotDates::DateTime:
        v << sqlDateTime(values.bdate) << sqlDateTime(values.edate);
        break;
    case SlotDates::Days:
        v << sqlDate(values.bdate.date()) << sqlDate(values.edate.date());
        break;
    }
    return QStringLiteral("INSERT INTO D704 VALUES(") + v.join(u',') + QStringLiteral(");");
}

QString stampSql(const QString &warehouse)
{
    return QStringLiteral("UPDATE D1007 SET CS_DATE=GETDATE() where ck_id=") + QuotedStr(warehouse) + u';';
}

QString schemeSaveSql(const QString &warehouse, const PromotionScheme &scheme)
{
    QString sql = stampSql(warehouse) + QStringLiteral("delete from d704 where ck_id=") + QuotedStr(warehouse) + u';';
    for (int slot = 0; slot < kPromotionSlots; ++slot)
        sql += slotInsertSql(warehouse, slot, scheme[size_t(slot)]);
    return sql;
}

QString chooserGateSql(const QString &warehouse)
{
    return QStringLiteral("SELECT top 1 ck_id FROM D704 where ck_id=") + QuotedStr(warehouse) +
           QStringLiteral(" ORDER BY I");
}

QString clearAllSql(const QString &warehouse)
{
    const QString ck = QuotedStr(warehouse);
    return QStringLiteral("delete FROM D704 where ck_id=") + ck + QStringLiteral(";delete FROM D704A where ck_id=") +
           ck + QStringLiteral(";delete FROM D704B where ck_id=") + ck + u';';
}

QString itemSearchSql(const QString &warehouse, const QString &text)
{
    const QString ck = QuotedStr(warehouse);
    const QString like = likeContains(text);
    return QStringLiteral(
               "SELECT TOP 10 D1004.CLASS_ID, D1004.CLASS_NAME, D1801DW.ADW, D1003.DW_NAME,D1801DW.TM, D1801.WL_ID, "
               "D1801.WL_NAME, D1801DW.SJ,D1801DW.VIPSJ, D1801DW.SJ as SJT,D1801DW.VIPSJ AS VIPSJT FROM D1801 "
               "INNER JOIN D1004 ON D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1802 ON D1801.WL_ID = D1802.WL_ID "
               "INNER JOIN V_CKSJ D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = "
               "D1003.DW_ID WHERE (D1802.CK_ID = ") +
           ck + QStringLiteral(") and (D1801DW.CK_ID= ") + ck + QStringLiteral(") and ((d1801dw.tm like ") + like +
           QStringLiteral(") or (D1801.wl_id like ") + like +
           // The same test on the unit index alone, per item of the warehouse
           // before its rows are read: a whole barcode no longer reads every item.
           QStringLiteral(")) and exists (SELECT 1 FROM D1801DW X WHERE X.WL_ID = D1802.WL_ID and ((X.TM like ") +
           like + QStringLiteral(") or (X.WL_ID like ") + like + QStringLiteral(")))");
}

QString chosenItemsSql(const QString &warehouse, int slot)
{
    const QString ck = QuotedStr(warehouse);
    return QStringLiteral(
               "SELECT D1004.CLASS_ID, D1004.CLASS_NAME, D704A.ADW, D1003.DW_NAME,D1801DW.TM, D1801.WL_ID, "
               "D1801.WL_NAME, D1801DW.SJ, D1801DW.VIPSJ,D704A.SJT, D704A.VIPSJT,d704a.bdate,d704a.edate FROM D1801 "
               "INNER JOIN D1004 on D1801.CLASS_ID = D1004.CLASS_ID INNER JOIN D1802 on D1801.WL_ID = D1802.WL_ID "
               "INNER JOIN v_cksj D1801DW on D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 on D1801DW.DW_ID = "
               "D1003.DW_ID INNER JOIN D704A on D1801DW.ADW = D704A.ADW WHERE D704A.I=") +
           sqlInt(slot) + QStringLiteral(" AND (D704A.CK_ID = ") + ck + QStringLiteral(") AND (D1802.CK_ID = ") + ck +
           QStringLiteral(") AND (D1801DW.CK_ID = ") + ck + u')';
}

std::optional<int> firstItemWithoutPrice(const std::vector<ChosenItem> &rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].sjt)
            return int(i);
    return std::nullopt;
}

QString itemPriceRefusal(const QString &wlId)
{
    return QStringLiteral("商品【") + wlId + QStringLiteral("】的促销零售价不能为空!");
}

QString itemSaveSql(const QString &warehouse, int slot, const std::vector<ChosenItem> &rows)
{
    const QString ck = QuotedStr(warehouse);
    QString sql = stampSql(warehouse) + QStringLiteral("DELETE FROM D704A WHERE I=") + sqlInt(slot) +
                  QStringLiteral(" AND (CK_ID=") + ck + QStringLiteral(");");
    for (const ChosenItem &r : rows) {
        const double sjt = r.sjt.value_or(0.0);
        sql += QStringLiteral("INSERT INTO D704A (I, ADW,CK_ID,WL_ID,SJT,VIPSJT,bdate,edate) VALUES(") + sqlInt(slot) +
               u',' + sqlInt(r.adw) + u',' + ck + u',' + QuotedStr(r.wlId) + u',' + sqlPrice(sjt) + u',' +
               sqlPrice(r.vipsjt.value_or(sjt)) + u',' + sqlDateTime(r.bdate) + u',' + sqlDateTime(r.edate) +
               QStringLiteral(");");
    }
    return sql;
}

QString categoriesSql(const QString &warehouse)
{
    return QStringLiteral("SELECT D1004.CLASS_ID, D1004.CLASS_NAME, D704b.SJT, D704b.VIPSJT FROM D1004 LEFT OUTER "
                          "JOIN D704b ON D1004.CLASS_ID = D704b.CLASS_ID AND D704b.CK_ID =  ") +
           QuotedStr(warehouse);
}

bool discountInRange(std::optional<double> v)
{
    // Checked as it is written: a discount that rounds to 0 at the price's
    // decimals would make the item free.
    const double d = sqlPrice(v.value_or(0.0)).trimmed().toDouble();
    return d > 0.0 && d <= 1.0;
}

std::optional<int> firstBadDiscount(const std::vector<CategoryDiscount> &rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (!discountInRange(rows[i].sjt) || (rows[i].vipsjt && !discountInRange(rows[i].vipsjt)))
            return int(i);
    return std::nullopt;
}

QString categorySaveSql(const QString &warehouse, const std::vector<CategoryDiscount> &rows)
{
    const QString ck = QuotedStr(warehouse);
    QString sql = stampSql(warehouse) + QStringLiteral("DELETE FROM D704b WHERE (CK_ID=") + ck + QStringLiteral(");");
    for (const CategoryDiscount &r : rows) {
        const double sjt = r.sjt.value_or(0.0);
        sql += QStringLiteral("INSERT INTO D704b (CLASS_ID,CK_ID,SJT,VIPSJT) VALUES(") + QuotedStr(r.classId) + u',' +
               ck + u',' + sqlPrice(sjt) + u',' + sqlPrice(r.vipsjt.value_or(sjt)) + QStringLiteral(");");
    }
    return sql;
}

ChooserCellColours chooserCellColours(bool selected, bool gridFocused)
{
    if (!selected)
        return {0xFFFFFF, 0x000000};
    if (gridFocused)
        return {0xC08080, 0xFFFFFF};
    return {0x80FFFF, 0x000000};
}

} // namespace tovix::pos
