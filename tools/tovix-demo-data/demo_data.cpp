#include "tools/tovix-demo-data/demo_data.h"

#include "cashier/payment/bill_save.h"
#include "cashier/payment/shift.h"
#include "cashier/sale/sale_rules.h"
#include "modules/pos/close/close_logic.h"
#include "platform/sqltext/sql_literal.h"
#include "tools/tovix-demo-data/demo_pictures.h"
#include "tools/tovix-demo-data/demo_support.h"
#include "tools/tovix-demo-data/stock_data.h"

#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tovix::demo {

DemoOptions DemoOptions::large()
{
    DemoOptions o;
    o.items = 100000;
    o.warehouses = 5;
    o.terminalsPerWarehouse = 2;
    o.members = 100000;
    o.days = 60;
    o.billLines = 1000000;
    o.barcodes = 200000;
    o.trade.days = 365;
    o.trade.quotations = 2000;
    o.trade.salesOrders = 20000;
    o.trade.deliveries = 20000;
    o.trade.cashSales = 20000;
    o.trade.purchaseOrders = 5000;
    o.trade.receipts = 5000;
    o.trade.cashPurchases = 5000;
    o.trade.lines = 10;
    o.trade.approved = 0.9;
    o.trade.returned = 0.03;
    o.closes.days = 365;
    o.stock.days = 365;
    o.stock.issues = 5000;
    o.stock.issueReturns = 1000;
    o.stock.intoStock = 3000;
    o.stock.scrap = 500;
    o.stock.transfers = 3000;
    o.stock.assemblies = 500;
    o.stock.splits = 500;
    o.stock.lines = 10;
    o.stock.approved = 0.9;
    o.stock.checked = 0.85;
    o.counts.lines = 2000;
    o.counts.entries = 4;
    o.counts.quarterly = true;
    o.stockDifferences = 0;
    o.customers = 1000;
    o.suppliers = 200;
    o.finance.receipts = 15000;
    o.finance.payments = 4000;
    o.finance.openingPartners = 0;
    return o;
}

int ean13CheckDigit(const std::string &d)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (d[size_t(i)] - '0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

std::string ean13(const std::string &twelveDigits)
{
    return twelveDigits + char('0' + ean13CheckDigit(twelveDigits));
}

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

struct Category {
    const char *id;
    const char *name;
    const char *parent;
    const char *pym;
    std::vector<const char *> products;
    std::vector<const char *> specs;
    const char *unit;     // base unit id
    const char *caseUnit; // unit id of the case, null when sold loose
    double low, high;     // retail price range of the base unit
};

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

const char *const kBrands[] = {"金穗", "福满园", "好日子", "清源", "丰谷", "乐家", "银河", "百味", "鲜之源",
                               "绿野", "山泉", "喜乐"};
const char *const kBrandPym[] = {"JS", "FMY", "HRZ", "QY", "FG", "LJ", "YH", "BW", "XZY", "LY", "SQ", "XL"};
const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const char *const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
                              "杰", "娟", "涛", "明", "超", "秀英", "霞", "平", "刚", "桂英", "华", "建国"};
const char *const kWarehouses[] = {"总店", "东门分店", "西街分店", "南湖分店", "北站分店", "新城分店",
                                   "滨江分店", "中山分店"};
const char *const kWarehousePym[] = {"ZD", "DMFD", "XJFD", "NHFD", "BZFD", "XCFD", "BJFD", "ZSFD"};

std::string md5Hex(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toStdString();
}


// An approved delivery or goods receipt that receipts and payments settle:
// its open amount is its total less what approved returns to the set-off
// account took.
struct Settleable {
    std::string noid, partner;
    QDate date;
    double open;
};

// Trade documents: each document a head and one insert of its lines. The
// lines that later documents point to (order lines, delivery and receipt
// lines) get their IDs written, so the links are known while writing. What
// the approved ones move goes to the ledger.
class TradeWriter {
public:
    TradeWriter(BatchWriter &w, std::mt19937 &rng, const std::vector<Unit> &units, int warehouses,
                const DemoOptions &o, StockLedger &ledger)
        : w_(w), rng_(rng), shelfRng_(o.seed ^ 0x5f3759dfu), units_(units), warehouses_(warehouses), o_(o),
          t_(o.trade), ledger_(ledger)
    {
    }

    void write()
    {
        if (units_.empty())
            return;
        quotations();
        side(true);
        side(false);
        w_.flush();
    }

    // The approved deliveries (sales) or goods receipts, in date order.
    const std::vector<Settleable> &settleable(bool sales) const { return sales ? deliveries_ : goodsReceipts_; }

private:
    struct Line {
        size_t unit;
        double sl, price;
        int orderLine = 0; // index+1 into orderLines_ when drawn from an order line
    };
    struct OrderLine {
        int id;
        size_t unit;
        double sl, price, sent = 0;
    };
    struct Order {
        QDate date;
        std::string partner;
        std::vector<int> lines; // indexes into orderLines_
    };

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    // count dates over the last days up to yesterday, in order.
    std::vector<QDate> dates(int count)
    {
        std::vector<QDate> d;
        for (int i = 0; i < count; ++i)
            d.push_back(o_.today.addDays(-uniform(1, std::max(1, t_.days))));
        std::sort(d.begin(), d.end());
        return d;
    }
    std::string number(const char *prefix, int n) { return std::string(prefix) + pad(n, 8); }
    std::string partner(bool sales)
    {
        return std::string(sales ? "K" : "G") + pad(uniform(1, std::max(1, sales ? o_.customers : o_.suppliers)), 4);
    }
    std::string warehouse() { return pad(uniform(1, warehouses_), 2); }
    std::string staff() { return pad(uniform(1, 6), 2); }
    // Lines of distinct items, about t_.lines of them.
    std::vector<Line> freeLines(bool sales)
    {
        const int lo = std::max(1, t_.lines / 2), hi = std::max(lo, t_.lines + t_.lines / 2);
        const int n = uniform(lo, hi);
        std::vector<Line> lines;
        std::vector<std::string> items;
        for (int tries = 0; int(lines.size()) < n && tries < n * 4; ++tries) {
            const size_t u = size_t(uniform(0, int(units_.size()) - 1));
            if (std::find(items.begin(), items.end(), units_[u].wlId) != items.end())
                continue;
            items.push_back(units_[u].wlId);
            lines.push_back({u, double(uniform(1, 20)), sales ? units_[u].sj : round2(units_[u].sj * 0.7)});
        }
        return lines;
    }
    double cost(const Unit &u) const { return round2(u.sj * 0.72); }

    // The expiry date of a cash purchase's line, or none. A small set gives
    // every line one, the first of each document within days of today (some
    // already passed); a large one half its lines, a shelf life after the
    // purchase. Drawn apart from the rest, so the set stays as it was.
    std::string expiry(const QDate &bought, size_t line)
    {
        auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(shelfRng_); };
        const bool small = t_.cashPurchases < 50;
        if (small && line == 0)
            return q(dateText(o_.today.addDays(draw(-10, 50))));
        if (!small && draw(0, 1) == 0)
            return "NULL";
        return q(dateText(bought.addDays(small ? draw(90, 720) : draw(30, 540))));
    }

    // Quotations: no state, no delivery date, lines without IDs.
    void quotations()
    {
        const auto when = dates(t_.quotations);
        for (int n = 0; n < t_.quotations; ++n) {
            const std::string noid = number("BJ", n + 1);
            w_.add("INSERT INTO D8100 (NOID, KH_GYS_ID, YW_ID, FF_ID, SEND_ID, BDATE, NOTE, USER_ID) VALUES (" +
                   q(noid) + "," + q(partner(true)) + "," + q(staff()) + ",'01','01'," + q(dateText(when[size_t(n)])) +
                   ",'','ADMIN')");
            std::string values;
            for (const Line &l : freeLines(true)) {
                const Unit &u = units_[l.unit];
                values += std::string(values.empty() ? "" : ",") + "(" + q(noid) + "," + q(u.wlId) + "," +
                          std::to_string(u.adw) + "," + num(l.sl, 0) + "," + num(l.price) + "," +
                          num(round2(l.sl * l.price)) + ",0,'')";
            }
            w_.add("INSERT INTO D8100A (NOID, WL_ID, ADW, SL, DJ, MONEY, ZK, NOTE) VALUES " + values);
        }
    }

    // One side: the orders, then deliveries or receipts (some drawn from the
    // orders), cash sales or purchases, and the returns of approved lines.
    void side(bool sales)
    {
        const int orderCount = sales ? t_.salesOrders : t_.purchaseOrders;
        const char *orderHead = sales ? "D8101" : "D8201";
        const char *orderLines = sales ? "D8101A" : "D8201A";
        orders_.clear();
        orderLines_.clear();
        int lineId = 0;
        const auto orderDates = dates(orderCount);
        for (int n = 0; n < orderCount; ++n) {
            Order order{orderDates[size_t(n)], partner(sales), {}};
            const std::string noid = number(sales ? "XD" : "CD", n + 1);
            // A few suspended orders (the second sales order of the demo).
            const bool suspended = orderCount < 50 ? sales && n == 1 : chance(0.02);
            w_.add(std::string("INSERT INTO ") + orderHead +
                   " (NOID, KH_GYS_ID, YW_ID, FF_ID, SEND_ID, BDATE, JDATE, T, NOTE, USER_ID) VALUES (" + q(noid) +
                   "," + q(order.partner) + "," + q(staff()) + ",'01','01'," + q(dateText(order.date)) + "," +
                   q(dateText(order.date.addDays(7))) + "," + (suspended ? "1" : "0") + ",'','ADMIN')");
            std::string values;
            for (const Line &l : freeLines(sales)) {
                const Unit &u = units_[l.unit];
                orderLines_.push_back({++lineId, l.unit, l.sl, l.price});
                order.lines.push_back(int(orderLines_.size()) - 1);
                values += std::string(values.empty() ? "" : ",") + "(" + std::to_string(lineId) + "," + q(noid) +
                          "," + q(u.wlId) + "," + std::to_string(u.adw) + "," + num(l.sl, 0) + "," +
                          num(l.price) + "," + num(round2(l.sl * l.price)) + ",0,'')";
            }
            w_.add(std::string("SET IDENTITY_INSERT ") + orderLines + " ON;INSERT INTO " + orderLines +
                   " (ID, NOID, WL_ID, ADW, SL, DJ, MONEY, ZK, NOTE) VALUES " + values + ";SET IDENTITY_INSERT " +
                   orderLines + " OFF");
            orders_.push_back(std::move(order));
        }
        w_.flush();

        sourceLineId_ = 0;
        returnCount_ = 0;
        forcedReturn_ = false;
        const int docs = sales ? t_.deliveries : t_.receipts;
        const int cash = sales ? t_.cashSales : t_.cashPurchases;
        const auto docDates = dates(docs);
        // The latest one is drawn from an order, so that even a small set has one.
        for (int n = 0; n < docs; ++n)
            document(sales, false, number(sales ? "FH" : "SH", n + 1), docDates[size_t(n)], n == docs - 1);
        w_.flush();
        const auto cashDates = dates(cash);
        for (int n = 0; n < cash; ++n)
            document(sales, true, number(sales ? "XS" : "XG", n + 1), cashDates[size_t(n)], false);
        w_.flush();
    }

    // A delivery or receipt (cash: a cash sale or purchase) with its lines,
    // and a return of some of them when the document is approved.
    void document(bool sales, bool cash, const std::string &noid, QDate date, bool fromOrder)
    {
        std::string who = partner(sales);
        std::vector<Line> lines;
        // Drawn from an order of that day or earlier with lines still open.
        if (!cash && !orders_.empty() && (chance(t_.fromOrders) || fromOrder)) {
            auto last = std::upper_bound(orders_.begin(), orders_.end(), date,
                                         [](const QDate &d, const Order &o) { return d < o.date; });
            if (last == orders_.begin() && fromOrder) { // no order yet: delivered on the first order's day
                date = orders_.front().date;
                ++last;
            }
            if (last != orders_.begin()) {
                const Order &order = orders_[size_t(uniform(0, int(last - orders_.begin()) - 1))];
                for (int i : order.lines) {
                    OrderLine &ol = orderLines_[size_t(i)];
                    const double open = ol.sl - ol.sent;
                    if (open <= 0)
                        continue;
                    const double sl = chance(0.7) ? open : std::max(1.0, std::floor(open / 2));
                    ol.sent += sl;
                    lines.push_back({ol.unit, sl, ol.price, i + 1});
                }
                if (!lines.empty())
                    who = order.partner;
            }
        }
        if (lines.empty())
            lines = freeLines(sales);
        const std::string ck = warehouse();
        const bool approved = chance(t_.approved);
        const std::string state = approved ? "1,'ADMIN'," + q(stamp(date, 18 * 3600)) : "0,NULL,NULL";
        const char *head = sales ? "D8102" : "D8202";
        const char *lineTable = sales ? "D8102A" : "D8202A";
        double total = 0;
        for (const Line &l : lines)
            total += round2(l.sl * l.price);
        std::string columns = "NOID, C, T, SK, SDATE, KH_GYS_ID, CK_ID, YW_ID, JY_ID, SEND_ID, BDATE, USER_ID, NOTE";
        std::string values = q(noid) + "," + (cash ? "1" : "0") + "," + state + "," + q(who) + "," + q(ck) + "," +
                             q(staff()) + "," + (cash ? q(chance(0.7) ? "1" : "2") : "NULL") + ",'01'," +
                             q(dateText(date)) + ",'ADMIN',''";
        if (!cash) {
            columns += ", TOLMONEY";
            values += "," + num(round2(total));
        }
        if (!sales && !cash) {
            columns += ", GYS_NOID";
            values += "," + q("GH" + noid.substr(2));
        }
        w_.add(std::string("INSERT INTO ") + head + " (" + columns + ") VALUES (" + values + ")");

        // What an approved return takes back of each line.
        struct Taken {
            double sl = 0, money = 0;
        };
        std::vector<Taken> taken(lines.size());
        bool anyReturn = false;
        if (approved)
            for (size_t i = 0; i < lines.size(); ++i)
                if (chance(t_.returned) || (!forcedReturn_ && i == 0)) {
                    taken[i].sl = double(uniform(1, int(lines[i].sl)));
                    taken[i].money = round2(taken[i].sl * lines[i].price);
                    anyReturn = forcedReturn_ = true;
                }
        const bool returnApproved = anyReturn && chance(t_.approved);
        const bool expires = cash && !sales; // cash purchases carry their batches' expiry dates
        std::string lineValues;
        std::vector<int> ids;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line &l = lines[i];
            const Unit &u = units_[l.unit];
            ids.push_back(++sourceLineId_);
            const double sl_return = returnApproved ? taken[i].sl : 0;
            const double money_return = returnApproved ? taken[i].money : 0;
            const std::string link = l.orderLine ? std::to_string(orderLines_[size_t(l.orderLine - 1)].id) : "NULL";
            std::string v = "(" + std::to_string(ids.back()) + "," + q(noid) + "," + link + "," + q(u.wlId) + "," +
                            std::to_string(u.adw) + "," + q(ck) + "," + num(l.sl, 0) + ",";
            if (sales)
                v += num(cost(u)) + "," + num(round2(l.sl * cost(u))) + "," + num(l.price) + "," +
                     num(round2(l.sl * l.price));
            else
                v += num(l.price) + "," + num(round2(l.sl * l.price));
            v += "," + num(sl_return, 0) + "," + num(money_return) + ",''";
            if (expires)
                v += "," + expiry(date, i);
            lineValues += (lineValues.empty() ? "" : ",") + v + ")";
        }
        const std::string link = sales ? "D8101AID" : "D8201AID";
        const std::string figures = sales ? "DJ, MONEY, SJ, SMONEY" : "DJ, MONEY";
        w_.add(std::string("SET IDENTITY_INSERT ") + lineTable + " ON;INSERT INTO " + lineTable + " (ID, NOID, " +
               link + ", WL_ID, ADW, CK_ID, SL, " + figures + ", SL_RETURN, sl_return_money, NOTE" +
               (expires ? ", JDATE" : "") + ") VALUES " + lineValues + ";SET IDENTITY_INSERT " + lineTable + " OFF");
        if (approved) {
            // Deliveries take the stock out, receipts bring it in at their price.
            const auto when = StockLedger::at(date.toJulianDay(), 18 * 3600);
            for (const Line &l : lines) {
                const Unit &u = units_[l.unit];
                if (sales)
                    ledger_.out(when, u.item, std::stoi(ck) - 1, l.sl * u.abase);
                else
                    ledger_.in(when, u.item, std::stoi(ck) - 1, l.sl * u.abase, round2(l.sl * l.price));
            }
        }
        const double setOff = anyReturn ? returnOf(sales, who, ck, date, lines, taken, ids, returnApproved) : 0;
        if (approved && !cash)
            (sales ? deliveries_ : goodsReceipts_).push_back({noid, who, date, round2(total - setOff)});
    }

    // What the return sets off (approved, to the set-off account '0').
    template <class Taken>
    double returnOf(bool sales, const std::string &who, const std::string &ck, const QDate &from,
                  const std::vector<Line> &lines, const std::vector<Taken> &taken, const std::vector<int> &ids,
                  bool approved)
    {
        const std::string noid = number(sales ? "XT" : "CT", ++returnCount_);
        const QDate yesterday = o_.today.addDays(-1);
        const QDate date = std::min(from.addDays(uniform(0, 10)), yesterday);
        const std::string state = approved ? "1,'ADMIN'," + q(stamp(date, 19 * 3600)) : "0,NULL,NULL";
        const char *account = "";
        w_.add(std::string("INSERT INTO ") + (sales ? "D8103" : "D8203") +
               " (NOID, T, SK, SDATE, KH_GYS_ID, CK_ID, YW_ID, JY_ID, BDATE, USER_ID, NOTE) VALUES (" + q(noid) + "," +
               state + "," + q(who) + "," + q(ck) + "," + q(staff()) + "," + q(account = chance(0.5) ? "0" : "1") +
               "," + q(dateText(date)) + ",'ADMIN','')");
        double setOff = 0;
        std::string values;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (taken[i].sl <= 0)
                continue;
            const Unit &u = units_[lines[i].unit];
            const double sl = taken[i].sl;
            // Sales returns: the sale price of the source line and the cost;
            // purchase returns: the purchase price and the list price.
            const double dj = sales ? cost(u) : lines[i].price, sj = sales ? lines[i].price : u.sj;
            values += std::string(values.empty() ? "" : ",") + "(" + q(noid) + "," + std::to_string(ids[i]) + "," +
                      q(u.wlId) + "," + std::to_string(u.adw) + "," + q(ck) + "," + num(sl, 0) + "," + num(dj) + "," +
                      num(round2(sl * dj)) + "," + num(sj) + "," + num(round2(sl * sj)) + ",'')";
            setOff += round2(sl * sj);
        }
        w_.add(std::string("INSERT INTO ") + (sales ? "D8103A (NOID, D8102AID" : "D8203A (NOID, D8202AID") +
               ", WL_ID, ADW, CK_ID, SL, DJ, MONEY, SJ, SMONEY, NOTE) VALUES " + values);
        if (!approved)
            return 0;
        // Sales returns come back at their cost, purchase returns go out.
        const auto when = StockLedger::at(date.toJulianDay(), 19 * 3600);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (taken[i].sl <= 0)
                continue;
            const Unit &u = units_[lines[i].unit];
            if (sales)
                ledger_.in(when, u.item, std::stoi(ck) - 1, taken[i].sl * u.abase, round2(taken[i].sl * cost(u)));
            else
                ledger_.out(when, u.item, std::stoi(ck) - 1, taken[i].sl * u.abase);
        }
        return account == std::string("0") ? setOff : 0;
    }

    BatchWriter &w_;
    std::mt19937 &rng_;
    std::mt19937 shelfRng_;
    const std::vector<Unit> &units_;
    int warehouses_;
    const DemoOptions &o_;
    const DemoOptions::Trade &t_;
    StockLedger &ledger_;
    std::vector<Order> orders_;
    std::vector<OrderLine> orderLines_;
    int sourceLineId_ = 0;
    int returnCount_ = 0;
    bool forcedReturn_ = false;
    std::vector<Settleable> deliveries_, goodsReceipts_;
};

// Opening balances, then the receipts (sales) or payments of one side with
// their lines, numbered in date order, then SUMMONEY of the side's documents
// from the lines. Drawn apart from the rest of the set.
void writeSettlements(BatchWriter &w, const DemoOptions &o, bool sales, const std::vector<Settleable> &docs)
{
    std::mt19937 rng(o.seed ^ (sales ? 0x6a09e667u : 0xbb67ae85u));
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    const int partners = sales ? o.customers : o.suppliers;
    const std::string letter = sales ? "K" : "G";
    const int opening = o.finance.openingPartners > 0 ? std::min(o.finance.openingPartners, partners) : partners;
    for (int n = 1; n <= opening; ++n)
        w.add(std::string("UPDATE ") + (sales ? "D1102" : "D1103") + " SET BEGIN_MONEY=" +
              num(uniform(5, 200) * 50.0) + " WHERE KH_GYS_ID=" + q(letter + pad(n, 4)));
    w.flush();

    const int count = sales ? o.finance.receipts : o.finance.payments;
    if (count <= 0)
        return;
    const int monthly = std::max(1, int(std::lround(count * o.finance.monthly)));
    const int withLines = std::max(0, count - monthly);
    const int advances = std::min(withLines, std::max(1, int(std::lround(count * o.finance.advances))));

    // One or two open documents of a partner, in date order, for each receipt with lines.
    std::map<std::string, std::vector<const Settleable *>> byPartner;
    for (const Settleable &d : docs)
        if (d.open > 0.005)
            byPartner[d.partner].push_back(&d);
    std::vector<std::vector<const Settleable *>> groups;
    for (auto &[partner, list] : byPartner)
        for (size_t i = 0; i < list.size();) {
            const size_t k = i + 1 < list.size() && chance(0.2) ? 2 : 1;
            groups.emplace_back(list.begin() + long(i), list.begin() + long(i + k));
            i += k;
        }
    std::shuffle(groups.begin(), groups.end(), rng);
    // The documents no receipt takes are left to the monthly settlements.
    std::map<std::string, std::vector<const Settleable *>> left;
    for (size_t g = size_t(std::max(0, withLines)); g < groups.size(); ++g)
        for (const Settleable *d : groups[g])
            left[d->partner].push_back(d);
    if (int(groups.size()) > withLines)
        groups.resize(size_t(withLines));
    std::vector<std::string> leftPartners;
    for (const auto &[partner, list] : left)
        leftPartners.push_back(partner);

    struct Receipt {
        QDate date;
        std::string partner;
        int type;
        std::vector<std::pair<std::string, double>> lines; // document, amount
        double money = 0;
    };
    std::vector<Receipt> receipts;
    const QDate yesterday = o.today.addDays(-1);
    for (size_t g = 0; g < groups.size(); ++g) {
        Receipt r{std::min(groups[g].back()->date.addDays(uniform(0, 10)), yesterday), groups[g].front()->partner,
                  int(g) < advances ? 1 : 0, {}, 0};
        for (const Settleable *d : groups[g]) {
            const double amount = chance(0.8) ? d->open : round2(d->open * uniform(30, 90) / 100.0);
            r.lines.emplace_back(d->noid, amount);
            r.money += amount;
        }
        receipts.push_back(std::move(r));
    }
    // A monthly settlement pays a share of what a partner's untaken documents
    // hold (they stay open: it names none of them), or a round sum.
    const int days = std::max(1, o.trade.days);
    for (int m = 0; m < monthly; ++m) {
        if (leftPartners.empty()) {
            receipts.push_back({o.today.addDays(-uniform(1, days)),
                                letter + pad(uniform(1, std::max(1, partners)), 4), 2, {}, double(uniform(4, 100) * 50)});
            continue;
        }
        const std::string &partner = leftPartners[size_t(uniform(0, int(leftPartners.size()) - 1))];
        double open = 0;
        QDate last;
        for (const Settleable *d : left[partner]) {
            open += d->open;
            last = std::max(last, d->date);
        }
        receipts.push_back({std::min(last.addDays(uniform(1, 10)), yesterday), partner, 2, {},
                            std::max(1.0, std::floor(open * uniform(20, 60) / 100.0))});
    }
    std::stable_sort(receipts.begin(), receipts.end(),
                     [](const Receipt &a, const Receipt &b) { return a.date < b.date; });

    const char *head = sales ? "D631" : "D641";
    const std::string lineInsert = std::string("INSERT INTO ") + (sales ? "D631A (NOID, D8102NOID" : "D641A (NOID, D8202NOID") +
                                   ", KH_GYS_ID, MONEY) VALUES ";
    for (size_t n = 0; n < receipts.size(); ++n) {
        const Receipt &r = receipts[n];
        const std::string noid = (sales ? "SK" : "FK") + pad(long(n) + 1, 8);
        w.add(std::string("INSERT INTO ") + head +
              " (T, NOID, KH_GYS_ID, JY_KM, KM_ID, JY_ID, MONEY, BDATE, EDATE, PH, USER_ID) VALUES (1," + q(noid) +
              "," + q(r.partner) + "," + std::to_string(r.type) + ",'1001'," + q(chance(0.7) ? "1" : "2") + "," +
              num(round2(r.money)) + "," + q(dateText(r.date)) + ",NULL,'','ADMIN')");
        if (r.lines.empty())
            continue;
        std::string values;
        for (const auto &[doc, amount] : r.lines)
            values += std::string(values.empty() ? "" : ",") + "(" + q(noid) + "," + q(doc) + "," + q(r.partner) + "," +
                      num(amount) + ")";
        w.add(lineInsert + values);
    }
    w.flush();
    w.add(sales ? "UPDATE D8102 SET SUMMONEY=ISNULL((SELECT SUM(t.MONEY) FROM D631A t WHERE t.D8102NOID=D8102.NOID),0) "
                  "WHERE C=0"
                : "UPDATE D8202 SET SUMMONEY=ISNULL((SELECT SUM(t.MONEY) FROM D641A t WHERE t.D8202NOID=D8202.NOID),0) "
                  "WHERE C=0");
    w.flush();
}

// The days the daily closes cover, back from today.
int closeDays(const DemoOptions &o) { return o.closes.days > 0 ? o.closes.days : o.days; }
// The last week's bills stay open for the daily close: no close covers them.
constexpr int kOpenDays = 7;
// Whether the daily closes cover a day.
bool closedDay(const DemoOptions &o, const QDate &day)
{
    return day >= o.today.addDays(-closeDays(o)) && day < o.today.addDays(-kOpenDays);
}
// Time of a daily close on a day.
constexpr int kCloseAt = 22 * 3600 + 30 * 60;

// The daily closes, written as statements over the rows already loaded, so
// that they hold what the bills and the items hold. What the days before the
// first bill take goes to the ledger (the bills' lines go there as they are
// written).
// The bill numbers a terminal gave on a day: the range a daily close of that
// day takes.
struct BillRange {
    std::string terminal, first, last;
};

void writeCloses(BatchWriter &w, const DemoOptions &o, int warehouses, const std::vector<Unit> &units,
                 StockLedger &ledger, const std::vector<std::vector<BillRange>> &billRanges)
{
    const int items = ledger.items();
    const QDate firstBill = o.today.addDays(-o.days);
    const int days = closeDays(o);
    // Base units by unit row number.
    std::vector<int> baseUnit;
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].abase == 1) {
            baseUnit.resize(size_t(units[i].adw) + 1, -1);
            baseUnit[size_t(units[i].adw)] = int(i);
        }
    // Lines per warehouse and day before the first bill: the set's bill
    // lines spread over the days the closes cover, or the bills' own rate
    // when that is lower. The bills of a large set are dense (a million
    // lines in two months): at their rate a year of closes would hold six
    // times the set's bills.
    const long long perDay = std::min(o.billLines / std::max(1, o.days), o.billLines / std::max(1, days));
    const long long rate = std::max<long long>(1, perDay / std::max(1, warehouses));
    const long long every = std::max<long long>(1, (items + rate - 1) / rate);
    int counter = 10000;
    w.flush();
    for (int back = days; back > kOpenDays; --back, ++counter) {
        const QDate day = o.today.addDays(-back);
        const std::string prefix = std::to_string(counter) + "-";
        const std::string closed = q(stamp(day, kCloseAt));
        if (day >= firstBill) {
            // The close's own statements over the bills of the day, all
            // terminals ticked. The stock they took is the ledger's: the
            // stock rows are written from it afterwards.
            std::vector<tovix::pos::CloseTerminal> ticked;
            const size_t index = size_t(firstBill.daysTo(day));
            if (index < billRanges.size())
                for (const BillRange &r : billRanges[index])
                    if (!r.first.empty())
                        ticked.push_back({.ticked = true,
                                          .zdId = QString::fromStdString(r.terminal),
                                          .count = 1,
                                          .minNoid = QString::fromStdString(r.first),
                                          .maxNoid = QString::fromStdString(r.last)});
            const tovix::pos::CloseSelection selection = tovix::pos::closeSelection(ticked);
            if (selection.count == 0)
                continue;
            const QString c = QString::number(counter);
            w.add(tovix::pos::closeHeadsSql(c, QStringLiteral("ADMIN"), selection.range).toStdString());
            w.add("UPDATE D713 SET BDATE=" + closed + " WHERE NOID LIKE " + q(prefix + "%"));
            w.add(tovix::pos::closeWorkTableSql(selection.range).toStdString());
            w.add(tovix::pos::closeLinesSql(c).toStdString());
            w.add(tovix::pos::closeDropWorkTableSql().trimmed().toStdString());
            w.add(tovix::pos::closeBillsSql(selection.range).toStdString());
        } else {
            // Every warehouse sells a share of the items, a few at a discount.
            for (int k = 0; k < warehouses; ++k) {
                const std::string ck = q(pad(k + 1, 2));
                const std::string salt = std::to_string(back * 7 + k * 3);
                const std::string sl = "((W.ADW * 13 + " + salt + ") % 5 + 1)";
                const std::string smoney = "ROUND(" + sl + " * V.SJ * CASE WHEN (W.ADW + " + salt +
                                           ") % 4 = 0 THEN 0.95 ELSE 1 END, 2)";
                w.add("INSERT INTO D713 (NOID, CK_ID, BDATE, USER_ID, NOTE) VALUES (" + q(prefix + pad(k + 1, 2)) +
                      "," + ck + "," + closed + ",'ADMIN',NULL)");
                w.add("INSERT INTO D713A (NOID, WL_ID, ADW, CK_ID, SL, DJ, SJ, MONEY, SMONEY, ODJ) SELECT " +
                      q(prefix + pad(k + 1, 2)) + ", W.WL_ID, W.ADW, V.CK_ID, " + sl + ", M.DJ, " + smoney + " / " +
                      sl + ", " + sl + " * M.DJ, " + smoney + ", V.SJ FROM D1801DW W INNER JOIN D1801 M ON M.WL_ID = "
                      "W.WL_ID INNER JOIN V_CKSJ V ON V.ADW = W.ADW AND V.CK_ID = " + ck + " WHERE W.T = 1 AND (W.ADW "
                      "+ " + salt + ") % " + std::to_string(every) + " = 0");
                // The same lines for the ledger.
                const long long s = back * 7 + k * 3;
                const auto when = StockLedger::at(day.toJulianDay(), kCloseAt);
                for (long long adw = (every - s % every) % every; adw < (long long)baseUnit.size(); adw += every)
                    if (baseUnit[size_t(adw)] >= 0)
                        ledger.out(when, units[size_t(baseUnit[size_t(adw)])].item, k, double((adw * 13 + s) % 5 + 1));
            }
        }
        w.flush();
    }
}

} // namespace

void writeDemoData(std::ostream &out, const DemoOptions &o)
{
    std::mt19937 rng(o.seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto chance = [&](double p) { return real(0, 1) < p; };
    BatchWriter w(out, o.statementsPerBatch);
    const std::string today = dateText(o.today);
    const QDate first = o.today.addDays(-o.days);

    // Settings: company name; the open stock period starts before the first
    // bill and the earliest day a stock document may have (set to the month
    // of the first stock document once they are drawn).
    const QDate earliest = std::min(first, o.today.addDays(-std::max(1, o.stock.days)));
    w.add("UPDATE sys_co SET co='演示超市', fzr='王经理', tel='0755-88886666', addr='深圳市福田区演示路1号', "
          "CK_END_DATE=" + q(dateText(QDate(earliest.year(), earliest.month(), 1))));
    w.flush();

    // Registers.
    const char *unitsOfMeasure[][3] = {{"01", "个", "G"}, {"02", "瓶", "P"}, {"03", "箱", "X"}, {"04", "包", "B"},
                              {"05", "袋", "D"}, {"06", "盒", "H"}, {"07", "千克", "QK"}, {"08", "提", "T"},
                              {"09", "盒装", "HZ"}};
    for (auto &u : unitsOfMeasure)
        w.add(std::string("INSERT INTO D1003 (DW_ID, DW_NAME, DW_NOTE, PYM) VALUES (") + q(u[0]) + "," + q(u[1]) +
              ",''," + q(u[2]) + ")");
    for (const Category &c : categories())
        w.add(std::string("insert into D1004 ValueS(") + q(c.id) + "," + q(c.name) + ",''," + q(c.parent) + "," +
              q(c.pym) + ")");
    const int warehouses = std::clamp(o.warehouses, 1, 8);
    StockLedger ledger(warehouses);
    for (int i = 0; i < warehouses; ++i)
        w.add("INSERT INTO D1007 (CK_ID, CK_NAME, CK_GL, CK_TEL, CK_ADDR, CK_NOTE, OID, PYM) VALUES (" +
              q(pad(i + 1, 2)) + "," + q(kWarehouses[i]) + ",'店长'," + q("0755-8888" + pad(1000 + i, 4)) +
              "," + q(std::string(kWarehouses[i]) + "营业厅") + ",'','Z'," + q(kWarehousePym[i]) + ")");
    const char *depts[][2] = {{"01", "销售部"}, {"02", "采购部"}, {"03", "门店部"}};
    for (auto &d : depts)
        w.add(std::string("insert into D1008 (bm_id,bm_name,pym,bm_zg,bm_note,oid) values (") + q(d[0]) + "," +
              q(d[1]) + ",'','','','Z')");
    for (int i = 0; i < 6; ++i) {
        std::string name = std::string(kSurnames[uniform(0, 19)]) + kGiven[uniform(0, 23)];
        w.add("INSERT INTO D1101(YW_ID, YW_NAME,PYM,BM_ID, TEL, FAX, EMAIL, ADDR, TC, BDATE, EDATE, T, NOTE) "
              "VALUES (" + q(pad(i + 1, 2)) + "," + q(name) + ",''," + q(depts[i % 3][0]) + "," +
              q("138" + pad(uniform(10000000, 99999999), 8)) + ",'','','',0.01," + q(dateText(first)) +
              ",NULL,0,'')");
    }
    w.add("insert into D1011 (send_id,send_name,PYM) values ('01','自提','ZT')");
    w.add("insert into D1011 (send_id,send_name,PYM) values ('02','送货上门','SHSM')");
    w.add("insert into D1012 (FF_id,pym,FF_name) values ('01','XJ','现金')");
    w.add("insert into D1012 (FF_id,pym,FF_name) values ('02','YJ','月结')");
    w.add("insert into D1010 (jy_id,jy_name,PYM,CLASSID, YH_NUM, YH_NAME, KM_ID) values "
          "('2','工商银行','GSYH',1,'6222020200112233','中国工商银行深圳分行','100201')");
    w.add("insert into D601 (KM_ID, KM_NAME, PYM) values ('100201','工商银行','GSYH')");
    // Sales regions: the partner lists show only partners with a region.
    const char *regions[][3] = {{"01", "福田区", "FTQ"}, {"02", "南山区", "NSQ"}, {"03", "罗湖区", "LHQ"}};
    for (auto &r : regions)
        w.add(std::string("insert into D1002 (ADDR_ID, ADDR_NAME, PYM, OID) values (") + q(r[0]) + "," + q(r[1]) +
              "," + q(r[2]) + ",'Z')");
    const char *firms[] = {"宏达", "金源", "顺发", "永兴", "恒通", "鑫隆", "万家", "利民", "新华", "安达"};
    const char *firmPym[] = {"HD", "JY", "SF", "YX", "HT", "XL", "WJ", "LM", "XH", "AD"};
    const char *kinds[] = {"商贸有限公司", "食品批发部", "日用品公司", "饮料经销处"};
    const char *kindPym[] = {"SMYXGS", "SPPFB", "RYPGS", "YLJXC"};
    // Partners with their two ledger accounts under the class accounts, as the
    // partner cards draw them (the counters go on after the demo's serials).
    // The first ten of each kind alternate; further ones come after them,
    // drawn apart from the rest so that the smaller sets stay as they were.
    auto writePartner = [&](bool supplier, int serialNumber, const std::string &tel) {
        const int i = 2 * (serialNumber - 1) + (supplier ? 1 : 0);
        std::string name = std::string(firms[i % 10]) + kinds[i / 10 % 4];
        std::string table = supplier ? "D1103" : "D1102";
        const std::string serial = pad(serialNumber, 4);
        const std::string kmA = (supplier ? "2121" : "1131") + serial, kmB = (supplier ? "1151" : "2131") + serial;
        const std::string pym = std::string(firmPym[i % 10]) + kindPym[i / 10 % 4];
        w.add("INSERT INTO " + table +
              "(KH_GYS_ID, KG_NAME,PYM,FULL_NAME, GRADE, ADDR_ID, SEND_ID, KM_IDA,KM_IDB, BDATE,EDATE, FZR, TEL, "
              "TEL1, FAX, ADDR, EMAIL, NOTE, WEB) VALUES (" +
              q((supplier ? "G" : "K") + serial) + "," + q(name) + "," + q(pym) + "," + q("深圳市" + name) + ",'A'," +
              q(regions[i % 3][0]) + ",'01'," + q(kmA) + "," + q(kmB) + "," + q(dateText(first)) + "," +
              q(dateText(first)) + ",'李先生'," + q(tel) + ",'','','深圳市','','','')");
        for (const std::string &km : {kmA, kmB})
            w.add("insert into D601 (KM_ID, KM_NAME, PYM) values (" + q(km) + "," + q(name) + "," + q(pym) + ")");
    };
    for (int i = 0; i < 20; ++i) {
        const bool supplier = i % 2;
        const std::string tel = "0755-2" + pad(uniform(1000000, 9999999), 7);
        if (i / 2 + 1 <= (supplier ? o.suppliers : o.customers))
            writePartner(supplier, i / 2 + 1, tel);
    }
    {
        std::mt19937 more(o.seed ^ 0x2545f491u);
        for (bool supplier : {false, true})
            for (int n = 11; n <= (supplier ? o.suppliers : o.customers); ++n)
                writePartner(supplier, n,
                             "0755-2" + pad(std::uniform_int_distribution<int>(1000000, 9999999)(more), 7));
    }
    w.add("insert into sys_NOID (NKEY, LASTNO) values ('MOD113|1131', " + std::to_string(std::max(10, o.customers)) +
          ")");
    w.add("insert into sys_NOID (NKEY, LASTNO) values ('MOD114|2121', " + std::to_string(std::max(10, o.suppliers)) +
          ")");
    w.add("insert into D711 ValueS('1','早班')");
    w.add("insert into D711 ValueS('2','中班')");
    w.add("insert into D711 ValueS('3','晚班')");
    w.add("insert into d705 (ID,vipf,vipfm,note) values ('DEMO-RULE-1',-100,-10,'100积分抵10元')");
    w.add("insert into d705 (ID,vipf,vipfm,note) values ('DEMO-RULE-2',-300,0,'300积分换购雨伞一把')");
    w.flush();

    // Users: four cashiers and a shop manager; everybody may use every warehouse.
    const std::string digest = md5Hex(o.password);
    struct User { const char *id, *name, *pym, *rights; };
    const User users[] = {{"01", "张丽", "ZL", "111111111111111111"}, {"02", "王芳", "WF", "111111110100100101"},
                          {"03", "刘洋", "LY", "100111110000000000"}, {"04", "陈静", "CJ", "100111110000000000"},
                          {"05", "李店长", "LDZ", "111111111111111111"}};
    for (const User &u : users) {
        w.add(std::string("INSERT INTO sys_USER (USER_ID, USER_NAME,PYM, BM_ID,POS_QS,POS) VALUES (") + q(u.id) +
              "," + q(u.name) + "," + q(u.pym) + ",'03'," + q(u.rights) + ",1)");
        w.add(std::string("UPDATE sys_user SET password=") + q(digest) + " WHERE USER_ID=" + q(u.id));
    }
    for (const char *id : {"ADMIN", "01", "02", "03", "04", "05"})
        for (int i = 0; i < warehouses; ++i)
            w.add(std::string("insert into SYS_USER_CK values(") + q(id) + "," + q(pad(i + 1, 2)) + ",1)");
    w.add("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
          "PRINTED, EXCEL, OT1, OT2, OT3) SELECT '05', MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, "
          "DELETED, PRINTED, EXCEL, OT1, OT2, OT3 FROM sys_MODUL WHERE MAIN_ID <> 0");
    // The cashiers' role: every right that applies on the POS modules.
    w.add("insert into sys_USER_SP (SP_ID, SP_NAME, SP_NOTE) VALUES ('01','收银组','前台收银员')");
    for (const char *id : {"01", "02", "03", "04"})
        w.add(std::string("insert into sys_USER_SPA VALUES ('01',") + q(id) + ")");
    {
        std::string columns, granted, refused;
        for (const char *c : {"READER_ALL", "READER_BM", "READER_ME", "NEW", "MODIFY", "DELETED", "PRINTED", "EXCEL",
                              "OT1", "OT2", "OT3"}) {
            columns += std::string(", ") + c;
            granted += std::string(", CASE WHEN ") + c + " = ' ' THEN ' ' ELSE '1' END";
            refused += std::string(", CASE WHEN ") + c + " = ' ' THEN ' ' ELSE '0' END";
        }
        w.add("INSERT INTO sys_USER_SP_LIST (SP_ID, MOD_ID" + columns + ") SELECT '01', MOD_ID" + granted +
              " FROM sys_MODUL WHERE MAIN_ID = 7");
        // Every other module has its row with nothing granted, so the role editor shows what the
        // role grants rather than the modules' defaults, and saving the role grants nothing more.
        w.add("INSERT INTO sys_USER_SP_LIST (SP_ID, MOD_ID" + columns + ") SELECT '01', MOD_ID" + refused +
              " FROM sys_MODUL WHERE MAIN_ID <> 7 AND MAIN_ID <> 0");
    }
    w.flush();

    // Terminals, two per warehouse by default.
    struct Terminal { std::string id, ck; int warehouse; };
    std::vector<Terminal> terminals;
    for (int i = 0; i < warehouses; ++i)
        for (int k = 0; k < std::max(1, o.terminalsPerWarehouse); ++k) {
            Terminal t{pad((i + 1) * 100 + k + 1, 3), warehouseCode(i), i};
            terminals.push_back(t);
            w.add("insert into d701(CK_ID, ZD_ID, ZD_NAME, ZD_KEY,db, BDATE, EDATE) values (" + q(t.ck) + "," +
                  q(t.id) + "," + q(std::to_string(k + 1) + "号收银机") + "," + q("DEMO-" + t.id) + ",'" +
                  (k == 0 ? "1" : "0") + "'," + q(dateText(first)) + "," + q(dateText(first)) + ")");
        }
    w.flush();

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

    // Members.
    std::vector<double> memberPoints(size_t(std::max(0, o.members)), 0);
    auto memberId = [](int i) { return "8800" + pad(i + 1, 4 + (i >= 9999 ? 2 : 0)); };
    for (int i = 0; i < o.members; ++i) {
        std::string name = std::string(kSurnames[uniform(0, 19)]) + kGiven[uniform(0, 23)];
        const int month = uniform(1, 12), day = uniform(1, 28);
        const double vipm = chance(0.3) ? double(uniform(1, 20) * 50) : 0;
        const double vipc = chance(0.1) ? double(uniform(1, 10)) : 0;
        w.add("INSERT INTO D702 (VIPID, VIPNAME, PYM, VIPTEL, VIPFAX, VIPADD, VIPEMAIL, VIPNUM, BDATE, EDATE,BIRDATE, "
              "VIPGRARD, VIPZK, VIPF,VIPF_B, VIPM,VIPM_B,VIPC,VIPC_B, VIPNOTE, T,VIP_SJ) VALUES (" +
              q(memberId(i)) + "," + q(name) + ",''," + q("13" + pad(uniform(100000000, 999999999), 9)) +
              ",'','深圳市','',''," + q(dateText(first.addDays(-uniform(0, 700)))) + "," +
              q(dateText(o.today.addYears(2))) + "," + q(std::to_string(month) + "." + std::to_string(day)) +
              "," + q(std::to_string(uniform(0, 4))) + ",1,0,0," + num(vipm) + "," + num(vipm) + "," +
              num(vipc, 0) + "," + num(vipc, 0) + ",'',0," + (chance(0.9) ? "1" : "0") + ")");
    }
    w.flush();

    // Till bills, day by day, terminal by terminal, up to yesterday.
    const long long perTerminalDay =
        std::max<long long>(1, o.billLines / std::max(1, o.days) / std::max<long long>(1, (long long)terminals.size()));
    long long linesWritten = 0;
    std::vector<long long> counter(terminals.size(), 10000000);
    std::vector<std::vector<BillRange>> billRanges;
    const char *cashierOf[] = {"01", "02", "03", "04"};
    for (int d = 0; d < o.days && linesWritten < o.billLines; ++d) {
        const QDate day = first.addDays(d);
        // The daily close of the day takes the stock the bills sold.
        const bool closed = closedDay(o, day);
        const auto closedAt = StockLedger::at(day.toJulianDay(), kCloseAt);
        billRanges.emplace_back(terminals.size());
        for (size_t t = 0; t < terminals.size() && linesWritten < o.billLines; ++t) {
            BillRange &range = billRanges.back()[t];
            range.terminal = terminals[t].id;
            // The last week's shifts end in a hand-over, one per terminal
            // and day, summed as the till sums its bills into DB_INFO.
            const bool handedOver = day >= o.today.addDays(-kOpenDays);
            tovix::cashier::HandOverView shift;
            shift.terminal = QString::fromStdString(terminals[t].id);
            shift.user = QString::fromLatin1(cashierOf[(t + size_t(d)) % 4]);
            shift.classId = QStringLiteral("1");
            shift.start = QString::fromStdString(stamp(day, 8 * 3600));
            shift.storedBmoneyValue = 200;
            // Yesterday the first three terminals open with a stored-value
            // top-up of a member, written as the till writes it (the bill
            // numbered in the terminal's run, the member's balance raised).
            if (day == o.today.addDays(-1) && t < 3 && o.members > 0) {
                const std::string noid = terminals[t].id + pad(++counter[t], 8);
                range.first = range.last = noid;
                shift.firstBill = QString::fromStdString(noid);
                tovix::cashier::TopUpBatch topUp;
                topUp.billNumber = QString::fromStdString(noid);
                topUp.warehouseId = QString::fromStdString(terminals[t].ck);
                topUp.terminalId = QString::fromStdString(terminals[t].id);
                topUp.memberCard = QString::fromStdString(memberId(int(t * 37 + 5) % o.members));
                topUp.userId = QString::fromLatin1(cashierOf[(t + size_t(d)) % 4]);
                topUp.amount = 100.0 * double(t + 1);
                topUp.payment.due = topUp.payment.cash = topUp.amount;
                w.add(tovix::cashier::topUpSql(topUp).toStdString());
                w.add("UPDATE D712 SET BDATE=" + q(stamp(day, 8 * 3600 + 60)) + " WHERE NOID=" + q(noid));
            }
            // And the next two sell a member ten uses of a count card, then
            // take two of them, as the till's bill save writes them.
            if (day == o.today.addDays(-1) && (t == 3 || t == 4) && o.members > 0 && !units.empty()) {
                const std::string noid = terminals[t].id + pad(++counter[t], 8);
                if (range.first.empty())
                    range.first = noid;
                range.last = noid;
                const Unit &u = units.front();
                tovix::cashier::SaleContext ctx;
                ctx.countA = QStringLiteral("JC01");
                ctx.countB = QStringLiteral("JC02");
                tovix::cashier::SaleBill bill;
                bill.billNumber = QString::fromStdString(noid);
                bill.warehouseId = QString::fromStdString(terminals[t].ck);
                bill.terminalId = QString::fromStdString(terminals[t].id);
                bill.userId = QString::fromLatin1(cashierOf[(t + size_t(d)) % 4]);
                bill.memberCard = QString::fromStdString(memberId(11 % o.members));
                bill.billDate = QString::fromStdString(stamp(day, 8 * 3600 + 120));
                const bool topUp = t == 3;
                const double sl = topUp ? 10 : 2, price = topUp ? u.sj : 0;
                bill.lines.push_back({.wlId = QString::fromStdString(u.wlId),
                                      .tm = topUp ? ctx.countA : ctx.countB,
                                      .adw = u.adw,
                                      .sl = sl,
                                      .dj = price,
                                      .odj = u.sj,
                                      .money = round2(sl * price),
                                      .zk = 1,
                                      .i = 0});
                bill.total = bill.lines.front().money;
                bill.pay.due = bill.pay.cash = bill.total;
                const tovix::cashier::SaleBatch sale = tovix::cashier::BuildSaleSql(bill, ctx, {});
                w.add(sale.sql.toStdString());
                if (handedOver) {
                    if (shift.firstBill.isEmpty())
                        shift.firstBill = bill.billNumber;
                    ++shift.bills;
                    shift.storedSlValue += sl;
                    shift.storedEmoney += bill.pay.due;
                    shift.storedSValue[0] += bill.pay.due;
                    shift.storedSValue[5] += bill.pay.cash;
                }
            }
            long long dayLines = 0;
            int second = 8 * 3600 + uniform(0, 600);
            const int busySeconds = 14 * 3600;
            const int bills = int(std::max<long long>(1, perTerminalDay / 3));
            const int step = std::max(1, busySeconds / bills);
            while (dayLines < perTerminalDay && linesWritten < o.billLines) {
                const std::string noid = terminals[t].id + pad(++counter[t], 8);
                if (range.first.empty())
                    range.first = noid;
                range.last = noid;
                const int member = o.members > 0 && chance(0.3) ? uniform(0, o.members - 1) : -1;
                const int nLines = uniform(1, 5);
                double total = 0, quantity = 0;
                std::vector<std::string> lines;
                for (int l = 0; l < nLines; ++l) {
                    const Unit &u = units[size_t(uniform(0, int(units.size()) - 1))];
                    double sl = units.size() && u.abase > 1 ? 1 : double(uniform(1, 3));
                    double list = u.sj, price = member >= 0 ? u.vipsj : u.sj;
                    if (u.warehousePriceFor >= 0 && terminals[t].ck == "02") {
                        list = u.warehouseSj;
                        price = member >= 0 ? u.warehouseVipsj : u.warehouseSj;
                    }
                    const double money = round2(sl * price);
                    total += money;
                    quantity += sl;
                    if (closed)
                        ledger.out(closedAt, u.item, terminals[t].warehouse, sl * u.abase);
                    lines.push_back("INSERT INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) "
                                    "VALUES(" + q(noid) + ",1," + q(u.wlId) + "," + std::to_string(u.adw) + "," +
                                    q(terminals[t].ck) + "," + num(sl, 0) + "," + num(list) + "," + num(price) +
                                    "," + num(money) + "," + num(list > 0 ? round2(price / list) : 1) +
                                    ",' ',0,0)");
                }
                total = round2(total);
                const double due = std::floor(total * 10) / 10; // small change written off
                const double writeOff = round2(total - due);
                double card = 0, cash = 0, change = 0;
                if (chance(0.3))
                    card = due;
                else {
                    static const double notes[] = {10, 20, 50, 100};
                    cash = due;
                    for (double n : notes)
                        if (n >= due) {
                            cash = chance(0.5) ? n : std::ceil(due);
                            break;
                        }
                    if (cash < due)
                        cash = std::ceil(due / 100) * 100;
                    change = round2(cash - due);
                }
                const int points = member >= 0 ? int(due) : 0;
                if (member >= 0)
                    memberPoints[size_t(member)] += points;
                second = std::min(second + uniform(step / 2, step + step / 2), 22 * 3600 - 1);
                w.add("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, YW_ID,BDATE,USER_ID, NOTE, S1, S2, S3,S4, "
                      "S5, S6, S7, VIPF, T,F,TJ) VALUES(" + q(noid) + "," + q(terminals[t].ck) + "," +
                      q(terminals[t].id) + ",'1'," + (member >= 0 ? q(memberId(member)) : "NULL") + ",NULL," +
                      q(stamp(day, second)) + "," + q(cashierOf[(t + size_t(d)) % 4]) + ",''," + num(total) + "," +
                      num(writeOff) + ",0,0," + num(card) + "," + num(cash) + "," + num(change) + "," +
                      std::to_string(points) + ",0,1,0)");
                for (const std::string &line : lines)
                    w.add(line);
                dayLines += nLines;
                linesWritten += nLines;
                if (handedOver) {
                    if (shift.firstBill.isEmpty())
                        shift.firstBill = QString::fromStdString(noid);
                    ++shift.bills;
                    shift.storedSlValue += quantity;
                    shift.storedEmoney += due;
                    const double paid[7] = {total, writeOff, 0, 0, card, cash, change};
                    for (size_t k = 0; k < 7; ++k)
                        shift.storedSValue[k] += paid[k];
                    shift.end = QString::fromStdString(stamp(day, std::min(second + 300, 22 * 3600)));
                }
            }
            if (handedOver && shift.bills > 0) {
                const std::string next = terminals[t].id + pad(counter[t] + 1, 8);
                w.add(tovix::cashier::handOverSql(shift, QString::fromStdString(next)).toStdString());
            }
        }
    }
    w.flush();
    for (size_t i = 0; i < memberPoints.size(); ++i)
        if (memberPoints[i] > 0)
            w.add("update d702 set vipf=vipf+(" + num(memberPoints[i], 0) + ") where vipid=" +
                  q(memberId(int(i))));
    w.flush();

    TradeWriter trade(w, rng, units, warehouses, o, ledger);
    trade.write();
    writeSettlements(w, o, true, trade.settleable(true));
    writeSettlements(w, o, false, trade.settleable(false));
    writeCloses(w, o, warehouses, units, ledger, billRanges);

    // The stock documents in the open stock period, then the stock every
    // movement left.
    StockDocuments stock(rng, units, baseUnitOf, warehouses, o);
    stock.plan(ledger);
    ledger.settle();
    QDate period = first;
    if (stock.firstDate().isValid())
        period = std::min(period, stock.firstDate());
    period = QDate(period.year(), period.month(), 1);
    w.add("UPDATE sys_co SET CK_END_DATE=" + q(dateText(period)));
    w.flush();
    stock.write(w, ledger);
    writeStockRows(w, ledger, units, baseUnitOf, period, o.stockDifferences);
}

} // namespace tovix::demo
