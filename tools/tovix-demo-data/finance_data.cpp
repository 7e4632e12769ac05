#include "tools/tovix-demo-data/finance_data.h"

#include <algorithm>
#include <random>
#include <string>

namespace tovix::demo {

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

} // namespace tovix::demo
