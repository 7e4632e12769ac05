#include "modules/stock/settings/settings_logic.h"

#include "platform/basekit/sql_literal.h"

#include <algorithm>

namespace tovix::stock {

using namespace tovix::basekit;

namespace {

// Box i (m1 = 0) shows module mod with order number xh.
struct MenuBox {
    int mod;
    int xh;
};
constexpr MenuBox kBoxes[kMenuBoxes] = {{201, 201}, {202, 202}, {211, 221}, {212, 222}, {217, 231}, {218, 232},
                                        {219, 233}, {221, 235}, {222, 236}, {232, 239}, {233, 240}, {932, 932}};
constexpr int kHiddenBoxes[] = {7, 8}; // m8, m9

QString menuRow(int mod, int xh, bool shown)
{
    return QStringLiteral("update SYS_MODUL set xh=") + sqlInt(shown ? xh : -xh) + QStringLiteral(" where mod_id=")
           + sqlInt(mod) + QStringLiteral(";");
}

// A spin's value from a place: the number when it is one, else as it was;
// kept inside the spin's range.
int spinValue(const QString &place, int current, int lo, int hi)
{
    int v = 0;
    if (!parseWholeNumber(place, &v))
        v = current;
    return std::clamp(v, lo, hi);
}

QString coText(const tovix::ResultSet &rs, const char *column)
{
    return rs.rows.empty() ? QString() : rs.text(0, QLatin1String(column));
}

int coNumber(const tovix::ResultSet &rs, const char *column, int fallback)
{
    bool ok = false;
    const int v = coText(rs, column).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

ParamControls readParams(const SystemParams &p)
{
    ParamControls c;
    c.chkparam1 = p.flag(place::AutoItemCode);
    c.chkparam2 = p.flag(place::ItemCodeByCategory);
    c.chkparam3 = std::min(p.digits(place::ItemSerialDigits, 6), 10);
    c.chkparam4 = p.flag(place::WarehouseRights);
    c.chkparam5 = p.flag(place::MultiUnit);
    c.chkparam6 = p.flag(place::TillDiscount);
    c.chkparam7 = p.flag(place::TillNoBarcode);
    c.chkparam8 = p.flag(place::TillSpecColumn);
    // One radio pair: the item code, ticked after the barcode, wins.
    c.chkparam10 = p.flag(place::TillShowsItemCode);
    c.chkparam9 = p.flag(place::TillShowsBarcode) && !c.chkparam10;
    c.chkparam11 = p.flag(place::TillWeighing);
    if (const QString t = p.textUnlessOne(place::WeighPrefix); !t.isEmpty())
        c.chkparam12 = t;
    if (const QString t = p.textUnlessOne(place::WeighItemDigits); !t.isEmpty())
        c.chkparam13 = spinValue(t, c.chkparam13, 4, 8);
    if (const QString t = p.textUnlessOne(place::WeighPriceDigits); !t.isEmpty())
        c.chkparam14 = spinValue(t, c.chkparam14, 5, 7);
    c.chkparam15 = p.flag(place::OneWarehouseStock);
    c.chkparam16 = p.flag(place::AutoPartnerCode);
    c.chkparam17 = std::min(p.digits(place::PartnerCodeDigits, 4), 6);
    c.chkparam18 = p.flag(place::OperationLog);
    c.chkparam19 = spinValue(p.place(place::SaleAmountDecimals), c.chkparam19, 0, 2);
    c.rounding = p.rounding();
    c.chkparam21 = p.flag(place::FormalUse);
    c.chkparam22_2 = p.flag(place::SearchByItemCode);
    c.entryWindow = p.choice(place::ItemEntryWindow).toInt();
    c.chkparam7_1 = p.place(place::NoBarcodeName);
    c.chkparam24 = p.flagExactlyOne(place::Quotations);
    c.chkparam25 = p.flagExactlyOne(place::ShelfLife);
    c.pricePolicy = p.choice(place::SalePricePolicy).toInt();
    c.VIPF = p.place(place::PointsRate);
    c.chkparam28 = p.doubleQuantity();
    c.chkparam29 = p.memberNumberingOn();
    c.chkparam29_1 = c.chkparam29 ? spinValue(p.place(place::MemberNumberDigits), 5, 4, 6) : 5;
    return c;
}

SystemParams writeParams(const ParamControls &c)
{
    SystemParams p;
    p.setFlag(place::AutoItemCode, c.chkparam1);
    p.setFlag(place::ItemCodeByCategory, c.chkparam2);
    p.setPlace(place::ItemSerialDigits, QString::number(c.chkparam3));
    p.setFlag(place::WarehouseRights, c.chkparam4);
    p.setFlag(place::MultiUnit, c.chkparam5);
    p.setFlag(place::TillDiscount, c.chkparam6);
    p.setFlag(place::TillNoBarcode, c.chkparam7);
    p.setFlag(place::TillSpecColumn, c.chkparam8);
    p.setFlag(place::TillShowsBarcode, c.chkparam9);
    p.setFlag(place::TillShowsItemCode, c.chkparam10);
    p.setFlag(place::TillWeighing, c.chkparam11);
    p.setPlace(place::WeighPrefix, c.chkparam12);
    p.setPlace(place::WeighItemDigits, QString::number(c.chkparam13));
    p.setPlace(place::WeighPriceDigits, QString::number(c.chkparam14));
    p.setFlag(place::OneWarehouseStock, c.chkparam15);
    p.setFlag(place::AutoPartnerCode, c.chkparam16);
    p.setPlace(place::PartnerCodeDigits, QString::number(c.chkparam17));
    p.setFlag(place::OperationLog, c.chkparam18);
    p.setPlace(place::SaleAmountDecimals, QString::number(c.chkparam19));
    p.setPlace(place::Rounding, QString::number(c.rounding));
    p.setFlag(place::FormalUse, c.chkparam21);
    p.setFlag(place::SearchByItemCode, c.chkparam22_2);
    p.setPlace(place::ItemEntryWindow, QString::number(c.entryWindow));
    p.setPlace(place::NoBarcodeName, c.chkparam7_1);
    p.setFlag(place::Quotations, c.chkparam24);
    p.setFlag(place::ShelfLife, c.chkparam25);
    p.setPlace(place::SalePricePolicy, QString::number(c.pricePolicy));
    p.setPlace(place::PointsRate, c.VIPF);
    p.setDoubleQuantity(c.chkparam28);
    p.setMemberNumbering(c.chkparam29, QString::number(c.chkparam29_1));
    return p;
}

QString menuBoxesSql()
{
    QStringList mods;
    for (const MenuBox &b : kBoxes)
        mods << sqlInt(b.mod);
    return QStringLiteral("select MOD_ID, XH from sys_MODUL where MOD_ID in (") + mods.join(QLatin1Char(','))
           + QStringLiteral(")");
}

MenuBoxes readMenuBoxes(const tovix::ResultSet &rows)
{
    MenuBoxes boxes{};
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        const int mod = rows.value(r, QStringLiteral("MOD_ID")).toInt();
        const int xh = rows.value(r, QStringLiteral("XH")).toInt();
        for (int i = 0; i < kMenuBoxes; ++i)
            if (mod == kBoxes[i].mod && xh == kBoxes[i].xh)
                boxes[size_t(i)] = true;
    }
    return boxes;
}

MenuBoxes allMenus(MenuBoxes boxes, bool on)
{
    for (int i = 0; i < kMenuBoxes; ++i)
        if (std::find(std::begin(kHiddenBoxes), std::end(kHiddenBoxes), i) == std::end(kHiddenBoxes))
            boxes[size_t(i)] = on;
    return boxes;
}

QStringList menuStatements(const MenuBoxes &m, const MenuSwitches &s)
{
    const auto box = [&](int n) { return m[size_t(n - 1)]; };
    QStringList out;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        out << menuRow(kBoxes[n - 1].mod, kBoxes[n - 1].xh, box(n));
    out << menuRow(234, 241, box(11)); // the arrival check goes with the transfers
    out << menuRow(932, 932, box(12));
    out << menuRow(216, 230, box(5) && box(6) && box(7));
    out << menuRow(220, 234, box(8) && box(9));
    out << menuRow(717, 717, !s.deductOnSave);
    out << menuRow(718, 718, !s.deductOnSave);
    return out;
}

QStringList extraMenuStatements(const MenuSwitches &s)
{
    return {menuRow(197, 201, s.quotations), menuRow(198, 201, s.quotations), menuRow(199, 201, s.quotations),
            menuRow(283, 283, s.shelfLife)};
}

void readSettingsRow(const tovix::ResultSet &co, SettingsState &s)
{
    s.co = coText(co, "co");
    s.fzr = coText(co, "fzr");
    s.tel = coText(co, "tel");
    s.fax = coText(co, "fax");
    s.addr = coText(co, "addr");
    s.email = coText(co, "email");
    s.note = coText(co, "note");
    s.CI = coText(co, "CI");
    s.CU = coText(co, "CU");
    s.CM = coText(co, "CM");
    s.path = coText(co, "BACKPATH");
    s.backday = std::clamp(coNumber(co, "backday", 0), 0, 365);
    s.PriceLen = std::clamp(coNumber(co, "PriceLen", 2), 0, 4);
    s.AmountLen = std::clamp(coNumber(co, "AmountLen", 2), 0, 4);
    s.QtyLen = std::clamp(coNumber(co, "QtyLen", 2), 0, 4);
    s.ck_date = std::clamp(coNumber(co, "ck_date", 1), 1, 31);
    s.params = readParams(SystemParams::parse(coText(co, "param")));
}

QString settingsBatch(const SettingsState &s)
{
    const ParamControls &c = s.params;
    QString b = QStringLiteral("update sys_co set co=") + QuotedStr(s.co) + QStringLiteral(",fzr=") + QuotedStr(s.fzr)
                + QStringLiteral(",tel=") + QuotedStr(s.tel) + QStringLiteral(",fax=") + QuotedStr(s.fax)
                + QStringLiteral(",addr=") + QuotedStr(s.addr) + QStringLiteral(",email=") + QuotedStr(s.email)
                + QStringLiteral(",note=") + QuotedStr(s.note) + QStringLiteral(",CI=") + QuotedStr(s.CI)
                + QStringLiteral(",CU=") + QuotedStr(s.CU) + QStringLiteral(",CM=") + QuotedStr(s.CM)
                + QStringLiteral(",BACKPATH=") + QuotedStr(s.path) + QStringLiteral(",backday=")
                + QuotedStr(QString::number(s.backday)) + QStringLiteral(",param=")
                + QuotedStr(writeParams(c).text()) + QStringLiteral(",PriceLen=") + sqlInt(s.PriceLen)
                + QStringLiteral(",AmountLen=") + sqlInt(s.AmountLen) + QStringLiteral(",QtyLen=") + sqlInt(s.QtyLen)
                + QStringLiteral(",ck_date=") + sqlInt(s.ck_date) + QStringLiteral(",ck_qs=")
                + (c.chkparam4 ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(",CK_MENOY=4;");
    const MenuSwitches sw{.deductOnSave = s.deductOnSave, .quotations = c.chkparam24, .shelfLife = c.chkparam25};
    for (const QString &m : menuStatements(s.menus, sw))
        b += m;
    b += QStringLiteral("update d1801 set wl_name=") + QuotedStr(c.chkparam7_1) + QStringLiteral(" where wl_id='00';");
    b += QStringLiteral("update d1999 set t=") + (s.deductOnSave ? QStringLiteral("1") : QStringLiteral("0"))
         + QStringLiteral(" where mtype=7190;");
    for (const QString &m : extraMenuStatements(sw))
        b += m;
    return b;
}

} // namespace tovix::stock
