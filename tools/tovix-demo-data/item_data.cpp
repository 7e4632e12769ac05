#include "tools/tovix-demo-data/item_data.h"

#include "platform/sqltext/sql_literal.h"
#include "tools/tovix-demo-data/demo_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace tovix::demo {

namespace {

// A shop price: two decimals ending in 0, 5 or 9 jiao.
double shopPrice(double v)
{
    double yuan = std::floor(v);
    double jiao = std::round((v - yuan) * 10);
    static const int ends[] = {0, 5, 9};
    int best = 0;
    for (int e : ends)
        if (std::abs(e - jiao) < std::abs(best - jiao))
            best = e;
    double p = yuan + best / 10.0;
    return p < 0.5 ? 0.5 : p;
}

const char *const kBrands[] = {"金穗", "福满园", "好日子", "清源", "丰谷", "乐家", "银河", "百味", "鲜之源",
                               "绿野", "山泉", "喜乐"};
const char *const kBrandPym[] = {"JS", "FMY", "HRZ", "QY", "FG", "LJ", "YH", "BW", "XZY", "LY", "SQ", "XL"};

} // namespace

const std::vector<Category> &categories()
{
    static const std::vector<Category> c = {
        {"01", "食品", "Z", "SP", {}, {}, nullptr, nullptr, 0, 0},
        {"0101", "饼干糕点", "01", "BGGD", {"苏打饼干", "夹心饼干", "蛋卷", "威化饼", "沙琪玛", "蛋黄派"},
         {"100g", "200g", "308g", "400g"}, "06", "03", 3, 18},
        {"0102", "方便食品", "01", "FBSP", {"红烧牛肉面", "酸菜牛肉面", "香辣方便粉", "自热米饭", "鲜虾鱼板面"},
         {"单包", "5连包", "桶装"}, "04", "03", 2.5, 25},
        {"0103", "休闲零食", "01", "XXLS", {"原味薯片", "番茄味薯片", "五香瓜子", "牛肉干", "花生米", "海苔"},
         {"50g", "100g", "150g", "250g"}, "05", nullptr, 3, 35},
        {"02", "日用品", "Z", "RYP", {}, {}, nullptr, nullptr, 0, 0},
        {"0201", "洗护用品", "02", "XHYP", {"洗发水", "沐浴露", "牙膏", "洗衣液", "香皂", "护手霜"},
         {"120g", "400ml", "750ml", "2kg"}, "01", nullptr, 5, 60},
        {"0202", "纸品", "02", "ZP", {"抽纸", "卷纸", "湿巾", "手帕纸"}, {"3包", "10卷", "80抽", "10包"}, "08",
         "03", 4, 40},
        {"0203", "厨房用品", "02", "CFYP", {"洗洁精", "保鲜膜", "一次性筷子", "百洁布"},
         {"500g", "1.5kg", "30m", "100双"}, "01", nullptr, 3, 25},
        {"03", "生鲜", "Z", "SX", {}, {}, nullptr, nullptr, 0, 0},
        {"0301", "水果", "03", "SG", {"红富士苹果", "香蕉", "脐橙", "鸭梨", "葡萄"}, {"散装"}, "07", nullptr, 4, 20},
        {"0302", "蔬菜", "03", "SC", {"大白菜", "土豆", "西红柿", "黄瓜", "胡萝卜"}, {"散装"}, "07", nullptr, 1.5, 9},
        {"04", "酒水乳品", "Z", "JSRP", {}, {}, nullptr, nullptr, 0, 0},
        {"0401", "饮料", "04", "YL", {"矿泉水", "绿茶", "可乐", "橙汁", "柠檬茶", "凉茶"},
         {"330ml", "500ml", "550ml", "1.5L"}, "02", "03", 1.5, 9},
        {"0402", "酒类", "04", "JL", {"啤酒", "米酒", "白酒", "红葡萄酒"}, {"330ml", "500ml", "750ml"}, "02",
         "03", 3, 150},
        {"0403", "乳品", "04", "RP", {"纯牛奶", "酸奶", "豆奶", "核桃奶"}, {"200ml", "250ml", "1L"}, "09", "03", 2.5,
         15},
    };
    return c;
}

Items writeItems(BatchWriter &w, std::mt19937 &rng, const DemoOptions &o, int warehouses, StockLedger &ledger)
{
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto chance = [&](double p) { return real(0, 1) < p; };
    const QDate first = o.today.addDays(-o.days);

    // Items, their units and barcodes, stock in every warehouse.
    std::vector<const Category *> leaves;
    for (const Category &c : categories())
        if (!c.products.empty())
            leaves.push_back(&c);
    std::vector<Unit> units;
    units.reserve(size_t(o.items) * 2);
    std::vector<size_t> baseUnitOf; // index into units of each item's base unit
    std::vector<std::string> itemClass;
    long long barcodeSerial = 0;
    auto nextBarcode = [&] {
        ++barcodeSerial;
        return ean13("69" + pad(3000000000LL + barcodeSerial * 7, 10));
    };
    std::map<std::string, int> serialOfClass;
    int adw = 0;
    // Extra barcodes: about one per two items in the large set, one per ten otherwise.
    const double extraShare = o.barcodes > 0 ? 0 : 0.1;
    const double caseShare = o.items >= 50000 ? 0.5 : 0.35;
    for (int i = 0; i < o.items; ++i) {
        const Category &c = *leaves[size_t(i) % leaves.size()];
        const int b = uniform(0, int(std::size(kBrands)) - 1);
        const char *product = c.products[size_t(uniform(0, int(c.products.size()) - 1))];
        const char *spec = c.specs[size_t(uniform(0, int(c.specs.size()) - 1))];
        std::string wlId = std::string(c.id) + pad(++serialOfClass[c.id], 6);
        std::string name = std::string(kBrands[b]) + product;
        double cost = round2(real(c.low, c.high) * 0.72);
        double sj = shopPrice(cost / 0.72);
        double vipsj = shopPrice(sj * 0.95);
        double stockTotal = 0;
        std::vector<double> stock;
        for (int k = 0; k < warehouses; ++k) {
            stock.push_back(double(uniform(20, 400)));
            stockTotal += stock.back();
        }
        w.add("insert into D1801 (WL_ID,WL_NAME,WL_GG,WL_YS,CHECK_KC,CLASS_ID,DJ,MONEY,KC,USER_ID,BDATE,T,NOTE,cd,"
              "dwcount,PYM) values (" + q(wlId) + "," + q(name) + "," + q(spec) + ",1," +
              (c.unit == std::string("07") ? "1" : "0") + "," + q(c.id) + "," + num(cost, 4) + "," +
              num(cost * stockTotal, 2) + "," + num(stockTotal, 0) + ",'ADMIN'," + q(dateText(first)) + ",1,'',"
              "'中国',1," + q(kBrandPym[b]) + ")");
        const int item = ledger.addItem(cost);
        for (int k = 0; k < warehouses; ++k)
            ledger.setOpening(item, k, stock[size_t(k)]);
        baseUnitOf.push_back(units.size());
        itemClass.push_back(c.id);
        units.push_back({++adw, wlId, 1, sj, vipsj, item});
        w.add("insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,PFJ,cgj) values (1," + q(wlId) + "," +
              q(c.unit) + "," + q(nextBarcode()) + ",1," + num(sj) + "," + num(vipsj) + "," +
              num(shopPrice(sj * 0.9)) + "," + num(cost) + ")");
        if (chance(extraShare))
            w.add("insert into D1801DWTM values(" + std::to_string(adw) + "," + q(nextBarcode()) + ")");
        if (c.caseUnit && chance(caseShare)) {
            const int per = std::array<int, 4>{6, 12, 20, 24}[size_t(uniform(0, 3))];
            const double caseSj = shopPrice(sj * per * 0.95);
            units.push_back({++adw, wlId, double(per), caseSj, shopPrice(caseSj * 0.96), item});
            w.add("insert into d1801dw(t,wl_id,dw_id,tm,abase,sj,vipsj,PFJ,cgj) values (0," + q(wlId) + "," +
                  q(c.caseUnit) + "," + q(nextBarcode()) + "," + std::to_string(per) + "," + num(caseSj) + "," +
                  num(units.back().vipsj) + "," + num(shopPrice(caseSj * 0.9)) + "," + num(cost * per) + ")");
            w.add("UPDATE D1801 SET dwcount=2 WHERE WL_ID=" + q(wlId));
        }
    }
    // Extra barcodes, unit by unit, up to the number of barcodes asked for.
    for (size_t i = 0; barcodeSerial < o.barcodes && !units.empty(); i = (i + 1) % units.size())
        w.add("insert into D1801DWTM values(" + std::to_string(units[i].adw) + "," + q(nextBarcode()) + ")");
    w.flush();

    // Pictures: the first item of each category and the placeholder of the
    // items without one.
    for (size_t i = 0; i < leaves.size() && i < size_t(o.items); ++i)
        w.add("UPDATE D1801 SET PICT=" + sqltext::sqlValue(itemPicture(int(i))).toStdString() + " WHERE WL_ID=" +
              q(std::string(leaves[i]->id) + pad(1, 6)));
    w.add("UPDATE sys_co SET mod_pict=" + sqltext::sqlValue(placeholderPicture()).toStdString());
    w.flush();

    // A few branch prices differ from the list prices.
    if (warehouses > 1)
        for (Unit &u : units)
            if (chance(0.03)) {
                u.warehousePriceFor = 1;
                u.warehouseSj = shopPrice(u.sj * 1.05);
                u.warehouseVipsj = shopPrice(u.vipsj * 1.05);
                w.add("insert into D1801DWSJ (ADW,CK_ID, SJ, VIPSJ) values (" + std::to_string(u.adw) + ",'02'," +
                      num(u.warehouseSj) + "," + num(u.warehouseVipsj) + ")");
            }
    w.flush();

    // Promotions of the main shop: special prices, discounts and a category discount.
    const std::string promoFrom = dateText(o.today.addDays(-7)), promoTo = dateText(o.today.addDays(14));
    for (int slot = 0; slot <= 10; ++slot) {
        const bool active = slot >= 1 && slot <= 3;
        const int findex = slot == 1 ? 3 : slot == 2 ? 2 : slot == 3 ? 1 : 0;
        std::string from = slot == 0 ? "1990-01-01" : slot == 3 ? promoFrom + " 00:00:00" : promoFrom;
        std::string to = slot == 0 ? "2050-01-01" : slot == 3 ? promoTo + " 23:59:59" : promoTo;
        w.add("INSERT INTO D704 VALUES(" + std::to_string(findex) + ",'01','" + std::to_string(slot) + "','" +
              (active ? "1" : "0") + "','" + (slot == 3 ? "饮料周" : "") + "','0','0','0','0','0','" + from +
              "','" + to + "')");
    }
    std::vector<size_t> picks;
    for (size_t i = 0; i < baseUnitOf.size() && picks.size() < 50; i += std::max<size_t>(1, baseUnitOf.size() / 50))
        picks.push_back(baseUnitOf[i]);
    for (size_t n = 0; n < picks.size(); ++n) {
        const Unit &u = units[picks[n]];
        const bool special = n % 2 == 0;
        const double sjt = special ? shopPrice(u.sj * 0.8) : 0.9;
        const double vipsjt = special ? shopPrice(u.sj * 0.75) : 0.85;
        w.add("INSERT INTO D704A (I, ADW,CK_ID,WL_ID,SJT,VIPSJT,bdate,edate) VALUES (" +
              std::string(special ? "1" : "2") + "," + std::to_string(u.adw) + ",'01'," + q(u.wlId) + "," +
              num(sjt) + "," + num(vipsjt) + "," + q(promoFrom + " 00:00:00") + "," + q(promoTo + " 23:59:59") +
              ")");
    }
    w.add("INSERT INTO D704b (CLASS_ID,CK_ID,SJT,VIPSJT) VALUES ('0401','01',0.95,0.9)");
    w.add("UPDATE D1007 SET CS_DATE=" + q(promoFrom + " 09:00:00") + " WHERE CK_ID='01'");
    w.flush();
    return {std::move(units), std::move(baseUnitOf)};
}

} // namespace tovix::demo
