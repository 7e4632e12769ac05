/*
 * Describes, tab by tab, each field the settings dialog shows, and composes the SQL that stores
 * them. Most switches are places in the single param text column, reached through paramList and
 * kParam; the remaining fields map to columns of their own. Menu entries live in SYS_MODUL, where
 * a module shows when its xh holds its positive order number and hides when it holds the negation.
 * menuBoxesSql and readMenuBoxes read that state into the boxes, and menuStatements and
 * extraMenuStatements write it back. settingsBatch joins the sys_co update, the menu rows, the
 * no-code item's name and the d1999 deduction switch into one string.
 */
#include "modules/stock/settings/settings_logic.h"

#include "platform/basekit/sql_literal.h"

#include <algorithm>

namespace tovix::stock {

using namespace tovix::basekit;

namespace {

// Box i (m1 = 0) shows module mod with order number xh.
struct MenuBox {
    // The SYS_MODUL mod_id this box stands for.
    int mod;
    // The order number the module holds while shown; hiding stores its negation.
    int xh;
};
// Index i is box m(i+1): index 7, which is m8, is module 221 with order 235. The module ids all
// differ, so a SYS_MODUL row matches at most one box.
constexpr MenuBox kBoxes[kMenuBoxes] = {{201, 201}, {202, 202}, {211, 221}, {212, 222}, {217, 231}, {218, 232},
                                        {219, 233}, {221, 235}, {222, 236}, {232, 239}, {233, 240}, {932, 932}};
// Indices of the two boxes the dialog hides; allMenus leaves them as they are.
constexpr int kHiddenBoxes[] = {7, 8}; // m8, m9

// Shows or hides one module: menuRow(201, 201, false) gives update SYS_MODUL set xh=-201 where
// mod_id=201; each statement ends in a semicolon so that several can be joined into one batch.
QString menuRow(int mod, int xh, bool shown)
{
    return QStringLiteral("update SYS_MODUL set xh=") + sqlInt(shown ? xh : -xh) + QStringLiteral(" where mod_id=")
           + sqlInt(mod) + QStringLiteral(";");
}

} // namespace

const ListColumn &paramList()
{
    // A function-local static, so every caller and kParam share one object whose address stays the
    // same.
    static const ListColumn list{.column = "param", .places = SystemParams::kPlaces, .padding = "1"};
    return list;
}

namespace {

// The list that every param-place field points at, so all of them read and write the same composed
// text.
const ListColumn *const kParam = &paramList();
// Places 24 and 25 read as on only for exactly "1"; place 28 is stored
// inverted.
constexpr CheckTexts kOnlyOne{.onlyOn = true};
// A checked box stores "0" and an unchecked one stores "1".
constexpr CheckTexts kInverted{.on = "0", .off = "1", .onlyOn = true};

} // namespace

const std::vector<FieldDescription> &companyFields()
{
    static const std::vector<FieldDescription> fields{
        {.column = "co", .object = "t1", .caption = "公司名称"},
        {.column = "fzr", .object = "t2", .caption = "负 责 人"},
        {.column = "tel", .object = "t3", .caption = "电    话", .upperCase = true},
        {.column = "fax", .object = "t4", .caption = "传    真"},
        {.column = "addr", .object = "t5", .caption = "地    址"},
        {.column = "email", .object = "t6", .caption = "电    邮"},
        {.column = "note", .object = "t7", .caption = "备    注"}};
    return fields;
}

const std::vector<FieldDescription> &backupFields()
{
    // The four decimal-place spins run from 0 to 4 with 2 as the default, and the accounting
    // period's day runs from 1 to 31; the last three fields are param places, and a choice's value
    // decides which radio is checked, with "1" checking chkparam22_2 for the item code.
    static const std::vector<FieldDescription> fields{
        {.column = "BACKPATH", .object = "path", .caption = "备份文件存放路径:"},
        {.column = "backday", .object = "backday", .caption = "隔", .kind = FieldKind::Spin, .hint = "天提醒备份",
         .minimum = 0, .maximum = 365, .initial = "0"},
        {.column = "PriceLen", .object = "PriceLen", .caption = "单    价", .kind = FieldKind::Spin, .minimum = 0,
         .maximum = 4, .initial = "2"},
        {.column = "AmountLen", .object = "AmountLen", .caption = "金    额", .kind = FieldKind::Spin, .minimum = 0,
         .maximum = 4, .initial = "2"},
        {.column = "QtyLen", .object = "QtyLen", .caption = "数    量", .kind = FieldKind::Spin, .minimum = 0,
         .maximum = 4, .initial = "2"},
        {.column = "ck_date", .object = "ck_date", .caption = "会计期间", .kind = FieldKind::Spin, .minimum = 1,
         .maximum = 31, .initial = "1"},
        {.object = "chkparam21", .caption = "正式启用  (单机版有效/更改后重新登录生效)", .kind = FieldKind::Check,
         .list = kParam, .place = place::FormalUse},
        {.object = "chkparam22", .caption = "主要检索关键字：", .kind = FieldKind::Choice, .list = kParam,
         .place = place::SearchByItemCode, .initial = "1",
         .choices = {{"1", "chkparam22_2", "商品编码"}, {"0", "chkparam22_1", "条码"}}},
        {.object = "chkparam23", .caption = "商品录入窗口：", .kind = FieldKind::Choice, .list = kParam,
         .place = place::ItemEntryWindow, .initial = "1",
         .choices = {{"0", "chkparam23_1", "简单表达(收银类)"},
                     {"1", "chkparam23_2", "商品多单位录入方式"},
                     {"2", "chkparam23_3", "简单表达（多种销售价格）"}}}};
    return fields;
}

const std::vector<FieldDescription> &generalFields()
{
    // chkparam2 and chkparam3 share the group serial, and chkparam16 and chkparam17 share the
    // group partner, each pair also sharing one caption.
    static const std::vector<FieldDescription> fields{
        {.object = "chkparam1", .caption = "商品自动编码", .kind = FieldKind::Check, .list = kParam,
         .place = place::AutoItemCode},
        {.object = "chkparam2", .caption = "类别+          位流水码", .kind = FieldKind::Check, .group = "serial",
         .list = kParam, .place = place::ItemCodeByCategory},
        // read as at least 6, though 4 and 5 may be chosen
        {.object = "chkparam3", .caption = "类别+          位流水码", .kind = FieldKind::Spin, .group = "serial",
         .list = kParam, .place = place::ItemSerialDigits, .minimum = 4, .maximum = 10, .atLeast = 6, .initial = "6"},
        {.object = "chkparam4", .caption = "启用仓库权限控制:可设定不同用户有权操作不同的仓库",
         .kind = FieldKind::Check, .list = kParam, .place = place::WarehouseRights},
        {.object = "chkparam5", .caption = "启用商品多单位(一个商品多种计量单位)", .kind = FieldKind::Check,
         .list = kParam, .place = place::MultiUnit},
        {.object = "chkparam15", .caption = "单仓库自动初始化库存信息(单仓库应该选用/多仓库此功能不生效)",
         .kind = FieldKind::Check, .list = kParam, .place = place::OneWarehouseStock},
        {.object = "chkparam16", .caption = "客户/供应商自动编码", .kind = FieldKind::Check, .group = "partner",
         .list = kParam, .place = place::AutoPartnerCode},
        {.object = "chkparam17", .caption = "客户/供应商自动编码", .kind = FieldKind::Spin, .group = "partner",
         .list = kParam, .place = place::PartnerCodeDigits, .minimum = 4, .maximum = 6, .initial = "4"},
        {.object = "chkparam18", .caption = "记录用户操作日记", .kind = FieldKind::Check, .list = kParam,
         .place = place::OperationLog},
        {.object = "chkparam19", .caption = "销售金额小数位数：", .kind = FieldKind::Spin, .list = kParam,
         .place = place::SaleAmountDecimals, .minimum = 0, .maximum = 2, .initial = "1"},
        {.object = "chkparam20", .caption = "金额进位方法：", .kind = FieldKind::Choice, .list = kParam,
         .place = place::Rounding, .initial = "1",
         .choices = {{"1", "chkparam20_1", "四舍五入"}, {"2", "chkparam20_2", "直接进位"},
                     {"3", "chkparam20_3", "直接抹去"}}},
        // "0" off, else the digits; a stored "1" reads as off
        {.object = "chkparam29_1", .caption = "会员自动编码", .kind = FieldKind::Spin, .list = kParam,
         .place = place::MemberNumberDigits, .minimum = 4, .maximum = 6, .initial = "5", .unset = "1",
         .texts = {.off = "0"}, .switchObject = "chkparam29"}};
    return fields;
}

const std::vector<FieldDescription> &tillFields()
{
    // The caption shared by the four fields of the group weighing.
    static const char *const weighing = "称重码=标识码     +         位商品码+         位价格码";
    // Every field but the last is a param place; the last, column t, has no list, so its value
    // stays under t, which InitForm reads from d1999 and settingsBatch writes back there rather
    // than to sys_co.
    static const std::vector<FieldDescription> fields{
        {.object = "chkparam6", .caption = "启用<折扣>", .kind = FieldKind::Check, .list = kParam,
         .place = place::TillDiscount},
        {.object = "chkparam7", .caption = "启用<无码>", .kind = FieldKind::Check, .list = kParam,
         .place = place::TillNoBarcode},
        {.object = "chkparam8", .caption = "显示<规格>栏", .kind = FieldKind::Check, .list = kParam,
         .place = place::TillSpecColumn},
        // one radio pair over two places: the item code, read after the barcode, wins
        {.object = "chkparam9", .caption = "条码", .kind = FieldKind::Radio, .group = "code", .list = kParam,
         .place = place::TillShowsBarcode},
        {.object = "chkparam10", .caption = "商品编码", .kind = FieldKind::Radio, .group = "code", .list = kParam,
         .place = place::TillShowsItemCode},
        {.object = "chkparam11", .caption = weighing, .kind = FieldKind::Check, .group = "weighing", .list = kParam,
         .place = place::TillWeighing},
        // "1" leaves the three at their initial values
        {.object = "chkparam12", .caption = weighing, .group = "weighing", .list = kParam,
         .place = place::WeighPrefix, .initial = "99", .unset = "1", .inputMask = "99"},
        {.object = "chkparam13", .caption = weighing, .kind = FieldKind::Spin, .group = "weighing", .list = kParam,
         .place = place::WeighItemDigits, .minimum = 4, .maximum = 8, .initial = "5", .unset = "1"},
        {.object = "chkparam14", .caption = weighing, .kind = FieldKind::Spin, .group = "weighing", .list = kParam,
         .place = place::WeighPriceDigits, .minimum = 5, .maximum = 7, .initial = "6", .unset = "1"},
        {.object = "chkparam7_1", .caption = "无码商品名称显示为：", .storedLength = kNoBarcodeNameLength,
         .list = kParam, .place = place::NoBarcodeName, .initial = "1"},
        {.object = "VIPF", .caption = "消费", .storedLength = kPointsRateLength, .hint = "元积 1 分",
         .list = kParam, .place = place::PointsRate, .initial = "1"},
        // d1999's row 7190: "1" POS bills take their stock when saved
        {.column = "t", .object = "chkparam34", .kind = FieldKind::Choice, .messageCaption = "收银系统库存扣数方法",
         .initial = "0",
         .choices = {{"0", "chkparam34_1", "日结扣数"}, {"1", "chkparam34_2", "POS销售单保存成功即扣数"}}}};
    return fields;
}

const std::vector<FieldDescription> &wholesaleFields()
{
    // chkparam26's values do not follow its radio names: "0" checks chkparam26_2 and "1" checks
    // chkparam26_1.
    static const std::vector<FieldDescription> fields{
        {.object = "chkparam24", .caption = "启用报价功能 （菜单将显示 销售报价  及 报价明细表 模块）",
         .kind = FieldKind::Check, .list = kParam, .place = place::Quotations, .texts = kOnlyOne},
        {.object = "chkparam25",
         .caption = "启用保质期提醒  （现款采购单将需要录入保质期，查询报表多出保质期查询模块）",
         .kind = FieldKind::Check, .list = kParam, .place = place::ShelfLife, .texts = kOnlyOne},
        {.object = "chkparam26", .caption = "销售价格选定：", .kind = FieldKind::Choice, .list = kParam,
         .place = place::SalePricePolicy, .initial = "1",
         .choices = {{"0", "chkparam26_2", "批发价/零售价"}, {"1", "chkparam26_1", "零售价"},
                     {"2", "chkparam26_3", "客户最近售价"}}},
        {.object = "chkparam28", .caption = "【现款采购】 与 【现款销售】 单使用双数量录入格式(批发功能选用)",
         .kind = FieldKind::Check, .list = kParam, .place = place::DoubleQuantity, .texts = kInverted}};
    return fields;
}

const std::vector<FieldDescription> &countCardFields()
{
    // CI, CU and CM are sys_co columns of their own, not param places.
    static const std::vector<FieldDescription> fields{
        {.column = "CI", .object = "CI", .caption = "充值定义的条码为："},
        {.column = "CU", .object = "CU", .caption = "计次消费的条码为："},
        {.column = "CM", .object = "CM", .caption = "充值优惠设定：", .kind = FieldKind::Memo,
         .hint = "1=50\n2=90\n3=120", .initial = "1=50\n2=90\n3=120\n4=150\n5=190"}};
    return fields;
}

QString menuBoxesSql()
{
    // Lists each box's module id, e.g. select MOD_ID, XH from sys_MODUL where MOD_ID in
    // (201,202,211,...,932).
    QStringList mods;
    for (const MenuBox &b : kBoxes)
        mods << sqlInt(b.mod);
    return QStringLiteral("select MOD_ID, XH from sys_MODUL where MOD_ID in (") + mods.join(QLatin1Char(','))
           + QStringLiteral(")");
}

MenuBoxes readMenuBoxes(const tovix::ResultSet &rows)
{
    // Boxes start false, so a module without a row, or with a negative or different order number,
    // reads unchecked.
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

// Takes the boxes by value and returns the copy, with every box except indices 7 and 8 set to on.
MenuBoxes allMenus(MenuBoxes boxes, bool on)
{
    for (int i = 0; i < kMenuBoxes; ++i)
        if (std::find(std::begin(kHiddenBoxes), std::end(kHiddenBoxes), i) == std::end(kHiddenBoxes))
            boxes[size_t(i)] = on;
    return boxes;
}

QStringList menuStatements(const MenuBoxes &m, const MenuSwitches &s)
{
    // Box numbers here are one-based: box(1) is m[0].
    const auto box = [&](int n) { return m[size_t(n - 1)]; };
    QStringList out;
    // Boxes 1 to 11 each write their own module and order number from kBoxes.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        out << menuRow(kBoxes[n - 1].mod, kBoxes[n - 1].xh, box(n));
    out << menuRow(234, 241, box(11)); // the arrival check goes with the transfers
    // Box 12 is written with the same module and order number as kBoxes[11].
    out << menuRow(932, 932, box(12));
    // Module 216 shows only when boxes 5, 6 and 7 are all checked.
    out << menuRow(216, 230, box(5) && box(6) && box(7));
    // Module 220 follows boxes 8 and 9, the two the dialog hides, so it keeps reflecting what
    // InitForm read for them.
    out << menuRow(220, 234, box(8) && box(9));
    // Modules 717 and 718 show only while POS bills do not take their stock when saved.
    out << menuRow(717, 717, !s.deductOnSave);
    out << menuRow(718, 718, !s.deductOnSave);
    // Seventeen statements in all, in this order.
    return out;
}

QStringList extraMenuStatements(const MenuSwitches &s)
{
    // Modules 197, 198 and 199 all take order number 201 and follow quotations; module 283 follows
    // shelfLife.
    return {menuRow(197, 201, s.quotations), menuRow(198, 201, s.quotations), menuRow(199, 201, s.quotations),
            menuRow(283, 283, s.shelfLife)};
}

QString settingsBatch(const RecordValues &row, const MenuBoxes &menus)
{
    // Looks each column up in the merged row that rowValues produced.
    const auto text = [&](const char *column) { return valueOf(row, QLatin1String(column)); };
    // Trimmed and read as an integer; text that is not a number gives 0.
    const auto number = [&](const char *column) { return sqlInt(text(column).trimmed().toInt()); };
    // Reads one place of param by its key in the row.
    const auto param = [&](int place) { return valueOf(row, placeKey(paramList().column, place)); };
    // backday is written as a quoted number, while the decimal places and ck_date go unquoted;
    // param is recomposed from its places, ck_qs is 1 only when the warehouse-rights place is
    // exactly "1", and CK_MENOY is always 4.
    QString b = QStringLiteral("update sys_co set co=") + QuotedStr(text("co")) + QStringLiteral(",fzr=")
                + QuotedStr(text("fzr")) + QStringLiteral(",tel=") + QuotedStr(text("tel")) + QStringLiteral(",fax=")
                + QuotedStr(text("fax")) + QStringLiteral(",addr=") + QuotedStr(text("addr"))
                + QStringLiteral(",email=") + QuotedStr(text("email")) + QStringLiteral(",note=")
                + QuotedStr(text("note")) + QStringLiteral(",CI=") + QuotedStr(text("CI")) + QStringLiteral(",CU=")
                + QuotedStr(text("CU")) + QStringLiteral(",CM=") + QuotedStr(text("CM"))
                + QStringLiteral(",BACKPATH=") + QuotedStr(text("BACKPATH")) + QStringLiteral(",backday=")
                + QuotedStr(QString::number(text("backday").trimmed().toInt())) + QStringLiteral(",param=")
                + QuotedStr(listText(paramList(), row)) + QStringLiteral(",PriceLen=") + number("PriceLen")
                + QStringLiteral(",AmountLen=") + number("AmountLen") + QStringLiteral(",QtyLen=") + number("QtyLen")
                + QStringLiteral(",ck_date=") + number("ck_date") + QStringLiteral(",ck_qs=")
                + (param(place::WarehouseRights) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"))
                + QStringLiteral(",CK_MENOY=4;");
    // Each switch is on only for exactly "1"; a blank or "0" turns it off.
    const MenuSwitches sw{.deductOnSave = text("t") == QLatin1String("1"),
                          .quotations = param(place::Quotations) == QLatin1String("1"),
                          .shelfLife = param(place::ShelfLife) == QLatin1String("1")};
    for (const QString &m : menuStatements(menus, sw))
        b += m;
    // The no-code item, wl_id '00', takes the name typed into chkparam7_1.
    b += QStringLiteral("update d1801 set wl_name=") + QuotedStr(param(place::NoBarcodeName))
         + QStringLiteral(" where wl_id='00';");
    // The deduction switch goes back to d1999's 7190 row, where InitForm read it.
    b += QStringLiteral("update d1999 set t=") + (sw.deductOnSave ? QStringLiteral("1") : QStringLiteral("0"))
         + QStringLiteral(" where mtype=7190;");
    // Appended last, after the d1999 update.
    for (const QString &m : extraMenuStatements(sw))
        b += m;
    return b;
}

} // namespace tovix::stock
