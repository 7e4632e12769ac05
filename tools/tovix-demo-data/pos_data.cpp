#include "tools/tovix-demo-data/pos_data.h"

#include "cashier/payment/bill_save.h"
#include "cashier/payment/shift.h"
#include "cashier/sale/sale_rules.h"
#include "modules/pos/close/close_logic.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tovix::demo {

namespace {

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

} // namespace

std::vector<std::vector<BillRange>> writeMembersAndBills(BatchWriter &w, std::mt19937 &rng, const DemoOptions &o,
                                                         const std::vector<Unit> &units,
                                                         const std::vector<Terminal> &terminals,
                                                         StockLedger &ledger)
{
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto chance = [&](double p) { return real(0, 1) < p; };
    const QDate first = o.today.addDays(-o.days);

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
    return billRanges;
}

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

} // namespace tovix::demo
