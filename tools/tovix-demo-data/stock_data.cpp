/*
 * Plans and writes the demo's stock documents: issues, issue returns, into-stock, scrap,
 * transfers, assemblies and splits, plus stock counts split into counting entries, and the
 * per-warehouse stock rows. StockDocuments::plan draws the documents kind by kind from
 * kStockKinds, posts each one's movements to the StockLedger, reserving slots there for costs and
 * values, then draws the counts and posts them too. write turns the plan into INSERT statements,
 * reading those slots back, so it depends on plan having run against the same ledger.
 * writeStockRows writes each item's stock per warehouse from the ledger, with a chosen number of
 * rows set off by a few units, then each item's totals.
 */
#include "tools/tovix-demo-data/stock_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace tovix::demo {

namespace {

enum class StockKind { Issue, IssueReturn, IntoStock, Scrap, Transfer, Assembly, Split };

// One row per document kind: head and line table names, the number prefix, a pointer to the member
// of DemoOptions::Stock that gives the count, the quantity range of a line, and up to three notes
// of which one is drawn (possibly the empty one).
struct StockKindInfo {
    StockKind kind;
    const char *head, *lines, *prefix;
    int DemoOptions::Stock::*count;
    int low, high; // quantity of a line in a base unit
    std::array<const char *, 3> notes;
};

// The order of this table is the order in which kinds are drawn and posted, and Doc::kindIndex
// indexes it.
const StockKindInfo kStockKinds[] = {
    {StockKind::Issue, "D8401", "D8401A", "LL", &DemoOptions::Stock::issues, 1, 10, {"车间领用", "门店自用", ""}},
    {StockKind::IssueReturn, "D8402", "D8402A", "TL", &DemoOptions::Stock::issueReturns, 1, 5, {"领用退回", "", ""}},
    {StockKind::IntoStock, "D8403", "D8403A", "RC", &DemoOptions::Stock::intoStock, 5, 40, {"完工入库", "补录入库", ""}},
    {StockKind::Scrap, "D8302", "D8302A", "BF", &DemoOptions::Stock::scrap, 1, 4, {"过期报废", "破损报废", ""}},
    {StockKind::Transfer, "D8303", "D8303A", "DB", &DemoOptions::Stock::transfers, 1, 20, {"门店补货", "调回总店", ""}},
    {StockKind::Assembly, "D8304", "D8304A", "ZZ", &DemoOptions::Stock::assemblies, 1, 5, {"礼盒组装", "", ""}},
    {StockKind::Split, "D8305", "D8305A", "CF", &DemoOptions::Stock::splits, 1, 5, {"拆箱零售", "", ""}},
};

const char *const kStockHandlers[] = {"王师傅", "李工", "赵主管", "陈仓管", "刘师傅"};
const char *const kStockCheckers[] = {"李店长", "张丽", "王芳"};

// Both times are seconds after midnight: 17:00 and 16:00.
constexpr int kApprovedAt = 17 * 3600; // approval time of a stock document
constexpr int kMadeAt = 16 * 3600;     // assemblies and splits move when made

} // namespace

// Holds references to the caller's generator, units, base-unit list and options, which must
// outlive the StockDocuments object.
struct StockDocuments::Plan {
    struct Line {
        // Index into units.
        size_t unit;
        // Quantity in the line's own unit, not the base unit.
        double sl;
        int slot = -1;      // cost value of the line
        double share = 0;   // split lines: share of the head's value
        double slY = 0;     // transfers: received
        bool shelfLife = false;
        int shelfDays = 0;
    };
    struct Doc {
        std::size_t kindIndex; // into kStockKinds
        const StockKindInfo &kind() const { return kStockKinds[kindIndex]; }
        std::string noid;
        QDate date;
        // Warehouse indexes; ckIn is the receiving warehouse of a transfer and -1 otherwise.
        int ck = 0, ckIn = -1;
        bool approved = false, checked = false;
        int edited = -1; // seconds of the day of the last change, -1 none
        std::string handler, note, user;
        // The assembled or split item's unit and quantity, and the slot holding its value.
        size_t mainUnit = 0; // assemblies and splits
        double mainSl = 0;
        int headSlot = -1;
        // Index into kStockCheckers.
        int checker = 0;
        std::vector<Line> lines;
    };

    // A count line: the item's base unit; the book stock, the difference's
    // value and the price come from the ledger. An entry holds its counted
    // total; one counted partly in cases holds the cases, the next entry the
    // rest.
    struct CountLine {
        size_t unit;
        double difference;
        int entry = 0;
        size_t caseUnit = kNoUnit;
        int value = -1, book = -1, price = -1;
    };
    struct Count {
        std::string noid;
        QDate date;
        int ck = 0;
        std::string handler, user, note;
        std::vector<CountLine> lines;
    };
    // Marks an item with no case unit, or a line counted wholly in base units.
    static constexpr size_t kNoUnit = size_t(-1);

    std::mt19937 &rng;
    const std::vector<Unit> &units;
    const std::vector<size_t> &baseUnitOf;
    int warehouses;
    const DemoOptions &o;
    std::vector<Doc> docs;
    std::vector<Count> counts;

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    // Picks n distinct items, with n between half and one and a half times the option, e.g. 4
    // gives 2 to 6. Units whose wlId equals except are skipped and each item is used once; after
    // 4n tries it stops, so fewer lines or none can come back. Case units (abase > 1) get 1 or 2,
    // the others the kind's range.
    std::vector<Line> lines(const StockKindInfo &k, const std::string &except)
    {
        const int avg = std::max(1, o.stock.lines);
        const int n = uniform(std::max(1, avg / 2), std::max(1, avg + avg / 2));
        std::vector<Line> out;
        std::vector<int> items;
        for (int tries = 0; int(out.size()) < n && tries < n * 4; ++tries) {
            const size_t u = size_t(uniform(0, int(units.size()) - 1));
            if (units[u].wlId == except || std::find(items.begin(), items.end(), units[u].item) != items.end())
                continue;
            items.push_back(units[u].item);
            out.push_back({u, double(units[u].abase > 1 ? uniform(1, 2) : uniform(k.low, k.high))});
        }
        return out;
    }

    // The documents of a kind, dated over the last days up to yesterday.
    void draw(const StockKindInfo &k)
    {
        // The count is read through the kind's pointer to member.
        const int count = o.stock.*k.count;
        // A transfer needs two warehouses.
        if (k.kind == StockKind::Transfer && warehouses < 2)
            return;
        std::vector<QDate> dates;
        for (int i = 0; i < count; ++i)
            dates.push_back(o.today.addDays(-uniform(1, std::max(1, o.stock.days))));
        std::sort(dates.begin(), dates.end());
        const bool small = count < 50;
        for (int n = 0; n < count; ++n) {
            Doc d;
            d.kindIndex = std::size_t(&k - kStockKinds);
            d.noid = std::string(k.prefix) + pad(n + 1, 8);
            d.date = dates[size_t(n)];
            d.ck = uniform(0, warehouses - 1);
            // A small set shows each state: the first approved, the last not;
            // the first transfer checked on arrival, the second not.
            d.approved = small ? n == 0 || (n < count - 1 && chance(o.stock.approved)) : chance(o.stock.approved);
            if (k.kind == StockKind::Transfer) {
                // Adding 1 to warehouses-1 modulo warehouses never lands on ck: with 3 warehouses,
                // ck 2 plus 2 gives 1.
                d.ckIn = (d.ck + uniform(1, warehouses - 1)) % warehouses;
                // Only approved transfers are checked; in a small set the first is checked, the
                // second never.
                d.checked = d.approved && (small ? n == 0 || (n > 1 && chance(o.stock.checked)) : chance(o.stock.checked));
                // The second transfer is forced approved, so it shows the approved but unchecked
                // state.
                if (small && n == 1)
                    d.approved = true;
                d.checker = uniform(0, int(std::size(kStockCheckers)) - 1);
            }
            // About a fifth of documents get an edit time between 9:00 and a minute before 16:00.
            if (chance(0.2))
                d.edited = uniform(9 * 3600, kMadeAt - 60);
            d.handler = kStockHandlers[uniform(0, int(std::size(kStockHandlers)) - 1)];
            d.note = k.notes[size_t(uniform(0, int(k.notes.size()) - 1))];
            d.user = chance(0.7) ? "ADMIN" : "05";
            std::string except;
            // The main item is the base unit of a random item, quantity 1 to 10, and lines skip
            // units with its wlId.
            if (k.kind == StockKind::Assembly || k.kind == StockKind::Split) {
                const size_t item = size_t(uniform(0, int(baseUnitOf.size()) - 1));
                d.mainUnit = baseUnitOf[item];
                d.mainSl = double(uniform(1, 10));
                except = units[d.mainUnit].wlId;
            }
            d.lines = lines(k, except);
            // A document that got no lines is dropped, so its number is left unused.
            if (d.lines.empty())
                continue;
            if (k.kind == StockKind::Transfer) {
                // A small set always shortens a checked transfer, otherwise one in ten: the first
                // line arrives one short if it sent more than 1, so 5 sent gives 4 received;
                // unchecked transfers record 0 received.
                const bool short1 = d.checked && chance(small ? 1.0 : 0.1);
                for (size_t i = 0; i < d.lines.size(); ++i) {
                    Line &l = d.lines[i];
                    // Every line draws a shelf life, but only about 30 percent use it.
                    l.shelfLife = chance(0.3);
                    l.shelfDays = uniform(90, 365);
                    l.slY = d.checked ? l.sl - (short1 && i == 0 && l.sl > 1 ? 1 : 0) : 0;
                }
            }
            docs.push_back(std::move(d));
        }
    }

    // The movements of a document: an approved one moves its stock, one not
    // yet approved only takes the cost it was saved with.
    void moves(Doc &d, StockLedger &ledger)
    {
        // Assemblies and splits move at 16:00 on their day even when not approved; the other kinds
        // move at 17:00 and only when approved.
        const bool made = d.kind().kind == StockKind::Assembly || d.kind().kind == StockKind::Split;
        const StockLedger::Time when = StockLedger::at(d.date.toJulianDay(), made ? kMadeAt : kApprovedAt);
        const bool moving = d.approved || made;
        // Converts to base units: 2 cases of 12 give 24.
        auto base = [&](size_t unit, double sl) { return sl * units[unit].abase; };
        // The main item goes out into the head slot; each line comes in with a share of that value
        // weighted by base quantity times opening cost, so weights 30 and 10 give 0.75 and 0.25.
        // With all weights zero the shares are equal.
        if (d.kind().kind == StockKind::Split) {
            d.headSlot = ledger.newSlot();
            const Unit &m = units[d.mainUnit];
            ledger.out(when, m.item, d.ck, base(d.mainUnit, d.mainSl), d.headSlot);
            double weights = 0;
            for (const Line &l : d.lines)
                weights += base(l.unit, l.sl) * ledger.openingCost(units[l.unit].item);
            for (Line &l : d.lines) {
                const double w = base(l.unit, l.sl) * ledger.openingCost(units[l.unit].item);
                l.share = weights > 0 ? w / weights : 1.0 / double(d.lines.size());
                ledger.inShareOf(when, units[l.unit].item, d.ck, base(l.unit, l.sl), d.headSlot, l.share);
            }
            return;
        }
        // The lines go out into the head slot, then the main item comes in at the whole of it.
        if (d.kind().kind == StockKind::Assembly)
            d.headSlot = ledger.newSlot();
        for (Line &l : d.lines) {
            l.slot = ledger.newSlot();
            const int item = units[l.unit].item;
            const double q = base(l.unit, l.sl);
            // An unapproved document only has its cost priced into the slot; no stock moves.
            if (!moving) {
                ledger.price(when, item, q, l.slot);
                continue;
            }
            switch (d.kind().kind) {
            case StockKind::IssueReturn:
            case StockKind::IntoStock:
                ledger.inAtCost(when, item, d.ck, q, l.slot);
                break;
            case StockKind::Transfer:
                ledger.transfer(when, item, d.ck, d.ckIn, q, l.slot);
                break;
            default:
                ledger.out(when, item, d.ck, q, l.slot, d.headSlot);
            }
        }
        if (d.kind().kind == StockKind::Assembly) {
            const Unit &m = units[d.mainUnit];
            ledger.inShareOf(when, m.item, d.ck, base(d.mainUnit, d.mainSl), d.headSlot, 1.0);
        }
    }

    // The counts' days and warehouses: the last day of every quarter in the
    // stock days, each warehouse; or one in the first warehouse.
    std::vector<std::pair<QDate, int>> countDays() const
    {
        const QDate yesterday = o.today.addDays(-1), from = o.today.addDays(-std::max(1, o.stock.days));
        std::vector<std::pair<QDate, int>> out;
        if (!o.counts.quarterly) {
            out.emplace_back(std::max(from, o.today.addDays(-3)), 0);
            return out;
        }
        for (QDate q(from.year(), (from.month() - 1) / 3 * 3 + 1, 1);; q = q.addMonths(3)) {
            const QDate last = q.addMonths(3).addDays(-1);
            if (last > yesterday)
                break;
            if (last >= from)
                for (int k = 0; k < warehouses; ++k)
                    out.emplace_back(last, k);
        }
        return out;
    }

    // Each count picks min(lines, items) distinct items. taken is cleared after each count, so
    // items can return in later ones; the loop ends because no more items are asked for than
    // exist.
    void drawCounts(StockLedger &ledger)
    {
        const int items = int(baseUnitOf.size());
        const int perCount = std::min(o.counts.lines, items);
        if (perCount < 1)
            return;
        std::vector<size_t> caseOf(size_t(items), kNoUnit);
        // caseOf keeps the last unit with abase > 1 seen for each item.
        for (size_t u = 0; u < units.size(); ++u)
            if (units[u].abase > 1)
                caseOf[size_t(units[u].item)] = u;
        const int entries = std::max(1, o.counts.entries);
        std::vector<char> taken(size_t(items), 0);
        for (const auto &[date, ck] : countDays()) {
            Count c;
            c.noid = "PD" + pad(int(counts.size()) + 1, 8);
            c.date = date;
            c.ck = ck;
            c.handler = kStockHandlers[uniform(0, int(std::size(kStockHandlers)) - 1)];
            c.user = chance(0.7) ? "ADMIN" : "05";
            c.note = o.counts.quarterly ? "季度盘点" : "月中抽盘";
            std::vector<int> picked;
            while (int(picked.size()) < perCount) {
                const int item = uniform(0, items - 1);
                if (taken[size_t(item)])
                    continue;
                taken[size_t(item)] = 1;
                picked.push_back(item);
            }
            std::sort(picked.begin(), picked.end());
            const StockLedger::Time when = StockLedger::at(date.toJulianDay(), kApprovedAt);
            for (const int item : picked) {
                taken[size_t(item)] = 0;
                CountLine l{baseUnitOf[size_t(item)], 0};
                // A quarter of lines get a difference: 40 percent of those a surplus of 1 to 3,
                // the rest a shortage of 1 to 3.
                if (chance(0.25))
                    l.difference = chance(0.4) ? uniform(1, 3) : -uniform(1, 3);
                l.entry = int(c.lines.size()) % entries;
                if (caseOf[size_t(item)] != kNoUnit && chance(0.3))
                    l.caseUnit = caseOf[size_t(item)];
                // Three slots: the price of one base unit, the value of the difference and the
                // book stock.
                l.price = ledger.newSlot();
                l.value = ledger.newSlot();
                l.book = ledger.newSlot();
                ledger.price(when, item, 1, l.price);
                ledger.count(when, item, ck, l.difference, l.value, l.book);
                c.lines.push_back(l);
            }
            counts.push_back(std::move(c));
        }
    }

    void writeCounts(BatchWriter &w, const StockLedger &ledger) const
    {
        const int entries = std::max(1, o.counts.entries);
        int entryNumber = 0;
        for (const Count &c : counts) {
            const std::string noid = q(c.noid), ck = q(warehouseCode(c.ck)), date = q(dateText(c.date));
            // The count head is always written approved by ADMIN at 17:00.
            w.add("INSERT INTO D8301 (NOID, T, SK, SDATE, CK_ID, BDATE, STRPARAM1, USER_ID, ca, NOTE, EDATE) VALUES (" +
                  noid + ",1,'ADMIN'," + q(stamp(c.date, kApprovedAt)) + "," + ck + "," + date + "," + q(c.handler) +
                  "," + q(c.user) + ",0," + q(c.note) + ",NULL)");
            std::string values;
            int rows = 0;
            auto flushLines = [&] {
                if (!values.empty())
                    w.add("INSERT INTO D8301A (NOID, CK_ID, WL_ID, ADW, KC, SL1, SL2, SL3, SL, DJ, MONEY, NOTE) VALUES " +
                          values);
                values.clear();
                rows = 0;
            };
            // What each entry holds: unit row, quantity, price per unit row.
            struct Held {
                const Unit *unit;
                double sl, dj;
            };
            auto held = std::vector<std::vector<Held>>(size_t(entries));
            for (const CountLine &l : c.lines) {
                const Unit &u = units[l.unit];
                // The counted quantity is the book stock plus the drawn difference.
                const double book = ledger.value(l.book), counted = book + l.difference;
                const double dj = ledger.value(l.price);
                values += std::string(values.empty() ? "" : ",") + "(" + noid + "," + ck + "," + q(u.wlId) + "," +
                          std::to_string(u.adw) + "," + num(book, 4) + "," + num(counted, 4) + ",0,0," +
                          num(l.difference, 4) + "," + num(dj, 4) + "," + num(ledger.value(l.value), 4) + ",'')";
                // Line rows are sent 100 to a statement.
                if (++rows >= 100)
                    flushLines();
                double rest = counted;
                // Whole cases go to the line's entry at the case price; the rest in base units
                // goes to the next entry, wrapping round. Counted 30 with cases of 12 gives 2
                // cases, then 6 units one entry on.
                if (l.caseUnit != kNoUnit && counted >= units[l.caseUnit].abase) {
                    const Unit &box = units[l.caseUnit];
                    const double boxes = std::floor(counted / box.abase);
                    held[size_t(l.entry)].push_back({&box, boxes, dj * box.abase});
                    rest = counted - boxes * box.abase;
                    if (rest > 0)
                        held[size_t((l.entry + 1) % entries)].push_back({&u, rest, dj});
                } else {
                    held[size_t(l.entry)].push_back({&u, rest, dj});
                }
            }
            // values is empty after this, so it is reused for the entries' rows.
            flushLines();
            for (int e = 0; e < entries; ++e) {
                if (held[size_t(e)].empty())
                    continue;
                // Entry numbers run on across all counts; empty entries get no number.
                const std::string entry = q("PL" + pad(++entryNumber, 8));
                w.add("INSERT INTO D8300 (NOID, D8301NOID, CK_ID, BDATE, STRPARAM1, USER_ID, NOTE, EDATE) VALUES (" +
                      entry + "," + noid + "," + ck + "," + date + "," +
                      q(kStockHandlers[size_t(e) % std::size(kStockHandlers)]) + "," + q(c.user) + "," +
                      q("第" + std::to_string(e + 1) + "组货架") + ",NULL)");
                for (const Held &h : held[size_t(e)]) {
                    values += std::string(values.empty() ? "" : ",") + "(" + entry + "," + ck + "," + q(h.unit->wlId) +
                              "," + std::to_string(h.unit->adw) + "," + num(h.sl, 4) + "," + num(h.dj, 4) + "," +
                              num(h.sl * h.dj, 4) + ",'')";
                    if (++rows >= 100 && !values.empty()) {
                        w.add("INSERT INTO D8300A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY, NOTE) VALUES " + values);
                        values.clear();
                        rows = 0;
                    }
                }
                if (!values.empty())
                    w.add("INSERT INTO D8300A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY, NOTE) VALUES " + values);
                values.clear();
                rows = 0;
            }
        }
        w.flush();
    }
};

StockDocuments::StockDocuments(std::mt19937 &rng, const std::vector<Unit> &units,
                               const std::vector<size_t> &baseUnitOf, int warehouses, const DemoOptions &o)
    : p_(new Plan{rng, units, baseUnitOf, warehouses, o, {}, {}})
{
}

StockDocuments::~StockDocuments() = default;

void StockDocuments::plan(StockLedger &ledger)
{
    // Nothing is planned without units or warehouses.
    if (p_->units.empty() || p_->warehouses < 1)
        return;
    // All kinds are drawn first, then every document is posted in kind order, then the counts are
    // drawn and posted.
    for (const StockKindInfo &k : kStockKinds)
        p_->draw(k);
    for (Plan::Doc &d : p_->docs)
        p_->moves(d, ledger);
    p_->drawCounts(ledger);
}

// Gives the earliest document or count date, or an invalid QDate when there is neither.
QDate StockDocuments::firstDate() const
{
    QDate first;
    for (const Plan::Doc &d : p_->docs)
        if (!first.isValid() || d.date < first)
            first = d.date;
    for (const Plan::Count &c : p_->counts)
        if (!first.isValid() || c.date < first)
            first = c.date;
    return first;
}

void StockDocuments::write(BatchWriter &w, const StockLedger &ledger) const
{
    const std::vector<Unit> &units = p_->units;
    const QDate yesterday = p_->o.today.addDays(-1);
    for (const Plan::Doc &d : p_->docs) {
        const StockKind kind = d.kind().kind;
        const std::string ck = q(warehouseCode(d.ck));
        const std::string edate = d.edited >= 0 ? q(stamp(d.date, d.edited)) : "NULL";
        const std::string common = q(dateText(d.date)) + "," + q(d.handler) + "," + q(d.user) + "," + q(d.note) + "," + edate;
        // Assembly and split heads carry the main item with its value and unit price, and no
        // approval columns.
        if (kind == StockKind::Assembly || kind == StockKind::Split) {
            const Unit &m = units[d.mainUnit];
            const double money = ledger.value(d.headSlot);
            w.add(std::string("INSERT INTO ") + d.kind().head +
                  " (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY, BDATE, STRPARAM1, USER_ID, NOTE, EDATE) VALUES (" +
                  q(d.noid) + "," + ck + "," + q(m.wlId) + "," + std::to_string(m.adw) + "," + num(d.mainSl, 0) +
                  "," + num(money / d.mainSl, 4) + "," + num(money, 4) + "," + common + ")");
        } else {
            std::string columns = "NOID, T, SK, SDATE, CK_ID, BDATE, STRPARAM1, USER_ID, NOTE, EDATE";
            // Approved documents get T = 1, ADMIN and a 17:00 stamp; others get 0 and two NULLs.
            std::string values = q(d.noid) + "," +
                                 (d.approved ? "1,'ADMIN'," + q(stamp(d.date, kApprovedAt)) : "0,NULL,NULL") + "," +
                                 ck + "," + common;
            if (kind == StockKind::Transfer) {
                double sent = 0, received = 0;
                for (const Plan::Line &l : d.lines) {
                    sent += l.sl;
                    received += l.slY;
                }
                columns += ", CK_ID_IN, y, YDATE, YNAME, y_note, y_wc";
                values += "," + q(warehouseCode(d.ckIn));
                if (d.checked) {
                    // Checked the next day at 10:00, but when the document is dated yesterday it
                    // is checked the same day at 20:00.
                    const QDate on = std::min(d.date.addDays(1), yesterday);
                    // The short note is written only when fewer arrived than were sent, and y_wc
                    // holds that difference.
                    values += ",1," + q(stamp(on, on == d.date ? 20 * 3600 : 10 * 3600)) + "," +
                              q(kStockCheckers[d.checker]) + "," + q(sent > received ? "少收,已告知调出方" : "") +
                              "," + std::to_string(int(sent - received));
                } else {
                    values += ",0,NULL,NULL,NULL,0";
                }
            }
            w.add(std::string("INSERT INTO ") + d.kind().head + " (" + columns + ") VALUES (" + values + ")");
        }
        std::string lineValues;
        for (const Plan::Line &l : d.lines) {
            const Unit &u = units[l.unit];
            // A split line takes its share of the head value; other lines their own slot. The
            // price is value divided by the line quantity.
            const double money = kind == StockKind::Split ? ledger.value(d.headSlot) * l.share : ledger.value(l.slot);
            lineValues += std::string(lineValues.empty() ? "" : ",") + "(" + q(d.noid) + "," + ck + "," + q(u.wlId) +
                          "," + std::to_string(u.adw) + "," + num(l.sl, 0) + "," + num(money / l.sl, 4) + "," +
                          num(money, 4) + ",''";
            // Transfer lines add an expiry date, the document date plus shelfDays, or NULL, and
            // the received quantity.
            if (kind == StockKind::Transfer)
                lineValues += "," + (l.shelfLife ? q(dateText(d.date.addDays(l.shelfDays))) : std::string("NULL")) +
                              "," + num(l.slY, 0);
            lineValues += ")";
        }
        w.add(std::string("INSERT INTO ") + d.kind().lines + " (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY, NOTE" +
              (kind == StockKind::Transfer ? ", BDATE, SL_Y" : "") + ") VALUES " + lineValues);
    }
    w.flush();
    p_->writeCounts(w, ledger);
}

// Writes the ledger's stock per item and warehouse as of from, then each item's totals into D1801.
void writeStockRows(BatchWriter &w, const StockLedger &ledger, const std::vector<Unit> &units,
                    const std::vector<size_t> &baseUnitOf, const QDate &from, int differences)
{
    const std::string date = q(dateText(from));
    const int warehouses = ledger.warehouses();
    // The rows left off: items spread over the set, each in the next warehouse.
    std::map<std::pair<int, int>, double> off;
    // Spreads the differing rows over the items: 100 items with 4 differences give items 0, 25, 50
    // and 75, in warehouses n % warehouses. The product is widened so it cannot overflow int.
    for (int n = 0; n < differences && ledger.items() > 0; ++n) {
        const int item = int((long long)n * ledger.items() / differences), k = n % warehouses;
        // The offsets cycle 2, -1, 3; an offset that would take the stock below zero is turned
        // positive.
        const double delta = std::array<double, 3>{2, -1, 3}[size_t(n % 3)];
        off[{item, k}] = ledger.stock(item, k) + delta < 0 ? -delta : delta;
    }
    std::string values;
    int rows = 0;
    auto flushRows = [&] {
        if (!values.empty())
            w.add("INSERT INTO D1802 (BDATE, WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) VALUES " + values);
        values.clear();
        rows = 0;
    };
    for (int i = 0; i < ledger.items(); ++i) {
        const std::string wl = q(units[baseUnitOf[size_t(i)]].wlId);
        for (int k = 0; k < warehouses; ++k) {
            const double opening = ledger.opening(i, k);
            // Opening money is the opening quantity times the item's opening cost.
            values += std::string(values.empty() ? "" : ",") + "(" + date + "," + wl + "," + q(warehouseCode(k)) +
                      "," + num(ledger.stock(i, k) + (off.count({i, k}) ? off[{i, k}] : 0), 4) + "," +
                      num(opening, 4) + "," +
                      num(opening * ledger.openingCost(i), 4) + ")";
            if (++rows >= 100)
                flushRows();
        }
    }
    flushRows();
    // Each item's totals and average cost, the cost kept to six decimals.
    for (int i = 0; i < ledger.items(); ++i)
        w.add("UPDATE D1801 SET KC=" + num(ledger.totalStock(i), 4) + ",MONEY=" + num(ledger.totalMoney(i), 4) +
              ",DJ=" + num(ledger.averageCost(i), 6) + " WHERE WL_ID=" + q(units[baseUnitOf[size_t(i)]].wlId));
    w.flush();
}

} // namespace tovix::demo
