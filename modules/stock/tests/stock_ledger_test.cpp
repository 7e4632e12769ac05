// The movement ledger STOCK_LEDGER on the real schema: after every save,
// edit, delete, approval and take-back, assembly, split, daily close, till
// bill, cost recompute, unit change and refused batch it holds exactly the
// rows of the definition V_STOCK_DOC_MOVES, V_STOCK_MOVES (read from the
// ledger) gives the rows the definition gives, and the balance check (per
// stock row through the ledger) the rows of a grouping of every movement.
// The cost recompute lets other sessions write while it computes and
// computes again when what it read changed meanwhile.
#include "modules/stock/tests/stock_test_db.h"
#include "platform/sqlserver/engine_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace tovix::sql;

namespace {

using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::show;

// Warehouses 01 and 02; item A in pieces (unit 1) and boxes of 12 (unit 2),
// item B (unit 3), item M in packs of 6 (unit 4). Shortages allowed, so no
// movement is refused for the stock it takes. The open period starts on
// 2024-03-01.
const char *const kItems = R"(
update sys_co set CK_END_DATE = '2024-03-01'
insert into D1007 (CK_ID, CK_NAME) values ('01', '总店')
insert into D1007 (CK_ID, CK_NAME) values ('02', '分店')
insert into D1003 (DW_ID, DW_NAME) values ('01', '个')
insert into D1003 (DW_ID, DW_NAME) values ('02', '箱')
insert into D1801 (WL_ID, WL_NAME, DJ, KC, MONEY, CHECK_KC) values ('A', '甲', 2, 100, 200, 1)
insert into D1801 (WL_ID, WL_NAME, DJ, KC, MONEY, CHECK_KC) values ('B', '乙', 4, 10, 40, 1)
insert into D1801 (WL_ID, WL_NAME, DJ, KC, MONEY, CHECK_KC) values ('M', '丙', 1.5, 0, 0, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '02', 12, 0)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('B', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('M', '02', 6, 1)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, CHECK_KC) values ('A', '01', 100, 100, 200, 1)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, CHECK_KC) values ('B', '01', 10, 10, 40, 1)
)";

// The balance check as first written: every movement and stock row grouped.
const char *const kCheckAsFirstWritten = R"(
SELECT p.ck_id, p.wl_id, p.TOTKC, p.KC
FROM (SELECT x.CK_ID AS ck_id, x.WL_ID AS wl_id, SUM(x.Q) AS TOTKC, SUM(x.K) AS KC
      FROM (SELECT WL_ID, CK_ID, BEGIN_SL AS Q, KC AS K FROM D1802
            UNION ALL
            SELECT WL_ID, CK_ID, IN2 - OU2, 0 FROM V_STOCK_DOC_MOVES) x
      GROUP BY x.WL_ID, x.CK_ID) p
WHERE ROUND(p.TOTKC - p.KC, 4) <> 0
ORDER BY p.ck_id, p.wl_id
)";

struct LedgerDb : tovix::stock::testing::StockTestDb {
    LedgerDb() : StockTestDb(kItems) {}

    // The ledger holds the definition's rows, each once, and V_STOCK_MOVES
    // gives what the definition gives.
    void expectLedgerRight(const std::string &step)
    {
        const QString cols = QStringLiteral("SRC, LINE, KIND, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON");
        const Rows ledger = rows(QStringLiteral("select %1, OU_MON from STOCK_LEDGER order by SRC, LINE, KIND").arg(cols));
        const Rows docs = rows(QStringLiteral("select %1, CASE WHEN SRC = 'D712A' THEN NULL ELSE OU_MON END "
                                              "from V_STOCK_DOC_MOVES order by SRC, LINE, KIND")
                                   .arg(cols));
        EXPECT_EQ(ledger, docs) << step << "\nledger " << show(ledger) << "\ndocuments " << show(docs);
        const QString moves = QStringLiteral("KIND, TYPE_NAME, NOID, BDATE, CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON, OU_MON");
        const QString order = QStringLiteral(" order by KIND, NOID, CK_ID, WL_ID, ADW, SL, IN_MON");
        EXPECT_EQ(rows(QStringLiteral("select %1 from V_STOCK_MOVES").arg(moves) + order),
                  rows(QStringLiteral("select %1 from V_STOCK_DOC_MOVES").arg(moves) + order))
            << step;
        // The balance check gives the rows of its first grouping of every
        // movement of the definition.
        const Rows check = rows(QStringLiteral("select ck_id, wl_id, TOTKC, KC from V_CHECKKC order by ck_id, wl_id"));
        EXPECT_EQ(check, rows(QString::fromUtf8(kCheckAsFirstWritten))) << step << "\n" << show(check);
    }
};

// A kind of document: its head and line tables, whether it has an approval
// (T) and the approval step, and whether its lines name their warehouse.
struct DocKind {
    const char *head;
    const char *lines;
    bool approvable;
    bool lineWarehouse;
    bool headSide; // an assembly or split: the head moves its own item
};

const DocKind kDocKinds[] = {
    {"D8402", "D8402A", true, false, false}, {"D8403", "D8403A", true, false, false},
    {"D8103", "D8103A", true, false, false}, {"D8301", "D8301A", true, false, false},
    {"D8303", "D8303A", true, false, false}, {"D8202", "D8202A", true, false, false},
    {"D8401", "D8401A", true, false, false}, {"D8102", "D8102A", true, false, false},
    {"D8302", "D8302A", true, false, false}, {"D8203", "D8203A", true, false, false},
    {"D8304", "D8304A", false, false, true}, {"D8305", "D8305A", false, false, true},
    {"D713", "D713A", false, true, false},   {"D712", "D712A", false, true, false},
};

struct Unit {
    const char *item;
    int adw;
};
const Unit kUnits[] = {{"A", 1}, {"A", 2}, {"B", 3}, {"M", 4}};

// Random documents and changes to them, each step one batch as the program
// sends it.
class Walk {
public:
    Walk(LedgerDb &db, unsigned seed) : db_(db), rng_(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    QString date() { return QStringLiteral("2024-03-%1").arg(2 + pick(26), 2, 10, QLatin1Char('0')); }
    QString warehouse() { return pick(2) ? QStringLiteral("'01'") : QStringLiteral("'02'"); }
    QString quantity() { return QString::number((pick(9) - 2) * 0.5 + (pick(4) ? 0 : 0.25)); }

    QString lineInsert(const DocKind &k, const QString &noid)
    {
        const Unit &u = kUnits[pick(4)];
        const QString q = quantity();
        if (k.lineWarehouse)
            return QStringLiteral("insert into %1 (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('%2', '%3', %4, %5, %6, %7);")
                .arg(QLatin1String(k.lines), noid, QLatin1String(u.item), QString::number(u.adw), warehouse(), q,
                     QString::number(q.toDouble() * 3));
        return QStringLiteral("insert into %1 (NOID, WL_ID, ADW, SL, MONEY) values ('%2', '%3', %4, %5, %6);")
            .arg(QLatin1String(k.lines), noid, QLatin1String(u.item), QString::number(u.adw), q,
                 QString::number(q.toDouble() * 3));
    }

    QString headInsert(const DocKind &k, const QString &noid)
    {
        const QString head = QLatin1String(k.head);
        if (k.headSide) {
            const Unit &u = kUnits[pick(4)];
            return QStringLiteral("insert into %1 (NOID, CK_ID, BDATE, WL_ID, ADW, SL, MONEY) values ('%2', %3, '%4', "
                                  "'%5', %6, %7, 12);")
                .arg(head, noid, warehouse(), date(), QLatin1String(u.item), QString::number(u.adw),
                     QString::number(1 + pick(3)));
        }
        if (head == QLatin1String("D713"))
            return QStringLiteral("insert into D713 (NOID, CK_ID, BDATE) values ('%1', %2, '%3');")
                .arg(noid, warehouse(), date());
        if (head == QLatin1String("D712"))
            return QStringLiteral("insert into D712 (NOID, CK_ID, BDATE, T, F) values ('%1', %2, '%3', 0, %4);")
                .arg(noid, warehouse(), date(), QString::number(pick(3) ? 1 : 0));
        const QString extra = head == QLatin1String("D8303") ? QStringLiteral(", CK_ID_IN") : QString();
        const QString extraValue = head == QLatin1String("D8303") ? QStringLiteral(", '02'") : QString();
        return QStringLiteral("insert into %1 (NOID, T, CK_ID, BDATE%2) values ('%3', %4, %5, '%6'%7);")
            .arg(head, extra, noid, QString::number(pick(2)), warehouse(), date(), extraValue);
    }

    // One step; its name for the failure message.
    std::string step()
    {
        const int what = docs_.empty() ? 0 : pick(12);
        if (what <= 2) { // a new document, its head before or after its lines
            const DocKind &k = kDocKinds[pick(int(std::size(kDocKinds)))];
            const QString noid = QStringLiteral("L%1").arg(++made_);
            QString lines;
            for (int i = 0, n = 1 + pick(3); i < n; ++i)
                lines += lineInsert(k, noid);
            const QString head = headInsert(k, noid);
            db_.exec(pick(2) ? head + lines : lines + head);
            docs_.push_back({&k, noid});
            return "save " + noid.toStdString() + " " + k.head;
        }
        auto &[k, noid] = docs_[size_t(pick(int(docs_.size())))];
        const QString head = QLatin1String(k->head), lines = QLatin1String(k->lines);
        const std::string name = noid.toStdString() + " " + k->head;
        switch (what) {
        case 3: // a line's quantity and amount
            db_.exec(QStringLiteral("update %1 set SL = %2, MONEY = %3 where NOID = '%4' and WL_ID = '%5';")
                         .arg(lines, quantity(), QString::number(pick(50)), noid, QLatin1String(kUnits[pick(4)].item)));
            return "edit lines " + name;
        case 4: // lines added and removed
            db_.exec(QStringLiteral("delete from %1 where NOID = '%2' and ADW = %3;")
                         .arg(lines, noid, QString::number(kUnits[pick(4)].adw)) +
                     lineInsert(*k, noid));
            return "replace lines " + name;
        case 5: // the head's date and warehouse
            db_.exec(QStringLiteral("update %1 set BDATE = '%2', CK_ID = %3 where NOID = '%4';")
                         .arg(head, date(), warehouse(), noid));
            return "edit head " + name;
        case 6: // deleted, its lines with it or left behind
            db_.exec(QStringLiteral("delete from %1 where NOID = '%2';").arg(head, noid) +
                     (pick(2) ? QStringLiteral("delete from %1 where NOID = '%2';").arg(lines, noid) : QString()));
            return "delete " + name;
        case 7: // approved or taken back; a till bill completed or reopened
            if (k->approvable)
                db_.exec(QStringLiteral("exec SYS_APPROVE '%1', '%2', 'U1', %3").arg(head, noid).arg(pick(2)));
            else if (head == QLatin1String("D712"))
                db_.exec(QStringLiteral("update D712 set F = 1 - F where NOID = '%1'").arg(noid));
            else
                db_.exec(QStringLiteral("update %1 set SL = SL + 1, ADW = %2 where NOID = '%3'")
                             .arg(head, QString::number(kUnits[pick(4)].adw), noid));
            return "approve " + name;
        case 8: // the till bills take their stock when saved, or not
            db_.exec(QStringLiteral("update d1999 set t = 1 - t where mtype = 7190"));
            return "switch 7190";
        case 9: // a unit's factor
            db_.exec(QStringLiteral("update D1801DW set ABASE = %1 where ADW = %2")
                         .arg(QString::number(1 + pick(12)), QString::number(kUnits[pick(4)].adw)));
            return "unit factor";
        case 10: // the cost recompute rewrites the amounts
            db_.exec(pick(2) ? QStringLiteral("exec SYS_CBKS") : QStringLiteral("exec SYS_CBKS '2024-03-10'"));
            return "recompute";
        default: { // a batch refused after its changes: nothing of it stays
            const QString r = db_.exec(lineInsert(*k, noid) +
                                       QStringLiteral("update %1 set BDATE = '2024-03-03' where NOID = '%2';").arg(head, noid) +
                                       QStringLiteral("RAISERROR('no', 16, 1)"));
            EXPECT_NE(r, QStringLiteral("Y"));
            return "refused " + name;
        }
        }
    }

private:
    LedgerDb &db_;
    std::mt19937 rng_;
    std::vector<std::pair<const DocKind *, QString>> docs_;
    int made_ = 0;
};

} // namespace

TEST(StockLedger, FollowsRandomDocumentsStepByStep)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LedgerDb db;
        Walk walk(db, seed);
        for (int i = 0; i < 60; ++i) {
            const std::string step = walk.step();
            db.expectLedgerRight(std::to_string(i) + ": " + step);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// The till bills under d1999 row 7190: counted only while it has t 1, their
// out amount valued at the item's current cost when read.
TEST(StockLedger, TillBillsCountWhileTheyTakeStockAndAtTheCurrentCost)
{
    LedgerDb db;
    db.run(QStringLiteral("insert into D712 (NOID, CK_ID, BDATE, T, F) values ('B1', '01', '2024-03-05', 0, 1);"
                          "insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('B1', 'A', 2, '01', 1, 30)"));
    const QString bills = QStringLiteral("select NOID, OU2, OU_MON from V_STOCK_MOVES where KIND = 'OU10'");
    EXPECT_EQ(db.rows(bills), Rows{});
    db.run(QStringLiteral("update d1999 set t = 1 where mtype = 7190"));
    EXPECT_EQ(db.rows(bills), (Rows{{"B1", "12", "24"}}));
    db.run(QStringLiteral("update D1801 set DJ = 2.5 where WL_ID = 'A'"));
    EXPECT_EQ(db.rows(bills), (Rows{{"B1", "12", "30"}}));
    db.run(QStringLiteral("update d1999 set t = 0 where mtype = 7190"));
    EXPECT_EQ(db.rows(bills), Rows{});
    db.expectLedgerRight("7190 off");
}

// The posting reads its document's rows from the ledger: an approved delivery
// saved with its posting moves the stock, its reversal before the edit moves
// it back.
TEST(StockLedger, PostingReadsTheDocumentsLedgerRows)
{
    LedgerDb db;
    db.run(QStringLiteral("insert into D8102 (NOID, C, T, CK_ID, BDATE) values ('S1', 0, 1, '01', '2024-03-05');"
                          "insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) values ('S1', 'A', 2, 2, 50);"
                          "exec SYS_STOCK_POST 'D8102', 'S1', 1"));
    EXPECT_EQ(db.rows(QStringLiteral("select KC from D1802 where WL_ID = 'A' and CK_ID = '01'")), (Rows{{"76"}}));
    db.run(QStringLiteral("exec SYS_STOCK_POST 'D8102', 'S1', -1;"
                          "update D8102A set SL = 1 where NOID = 'S1';"
                          "exec SYS_STOCK_POST 'D8102', 'S1', 1"));
    EXPECT_EQ(db.rows(QStringLiteral("select KC from D1802 where WL_ID = 'A' and CK_ID = '01'")), (Rows{{"88"}}));
    db.expectLedgerRight("posted");
}

namespace {

// The amounts the cost recompute writes: every re-costed line and head, the
// items and the ledger.
Rows recomputedAmounts(LedgerDb &db)
{
    QString q;
    for (const char *t : {"D8401A", "D8402A", "D8403A", "D8302A", "D8301A", "D8303A", "D8102A", "D8103A", "D8203A",
                          "D713A", "D8304A", "D8304", "D8305", "D8305A"})
        q += QStringLiteral("select '%1' AS T, CONVERT(varchar(20), rowid) AS K, DJ, MONEY from %1 union all ")
                 .arg(QLatin1String(t));
    q += QStringLiteral("select 'D1801', WL_ID, DJ, MONEY from D1801 order by 1, 2");
    Rows r = db.rows(q);
    const Rows ledger = db.rows(QStringLiteral("select SRC, LINE, KIND, IN_MON, OU_MON from STOCK_LEDGER order by SRC, LINE, KIND"));
    r.insert(r.end(), ledger.begin(), ledger.end());
    return r;
}

// A set of documents of every kind made by the random steps (no recompute
// among them), till bills counted.
void makeDocuments(LedgerDb &db)
{
    Walk walk(db, 11);
    for (int i = 0; i < 80; ++i)
        walk.step();
    db.run(QStringLiteral("update d1999 set t = 1 where mtype = 7190;"
                          "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R1', 1, '01', '2024-03-11');"
                          "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R1', 'A', 2, 3, 80);"
                          "insert into D8102 (NOID, C, T, CK_ID, BDATE) values ('S1', 0, 1, '01', '2024-03-13');"
                          "insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) values ('S1', 'A', 1, 7, 0)"));
}

struct HookGuard {
    explicit HookGuard(std::function<void()> hook) { tovix::sql::detail::setSnapshotTurnHook(std::move(hook)); }
    ~HookGuard() { tovix::sql::detail::setSnapshotTurnHook({}); }
};

} // namespace

// The recompute computes without holding the writers up: another session's
// write commits within its time-out while the recompute is between its
// reading and its write; with nothing it read changed (another table, a till
// bill while bills take no stock), it computes once.
TEST(StockLedger, RecomputeLetsOtherSessionsWriteWhileItComputes)
{
    struct Case {
        const char *name;
        const char *before; // run before the recompute
        const char *write;  // the other session's, while it computes
    };
    const Case cases[] = {
        {"another table", "", "insert into D1007 (CK_ID, CK_NAME) values ('09', '临时')"},
        {"a till bill, 7190 off", "update d1999 set t = 0 where mtype = 7190",
         "insert into D712 (NOID, CK_ID, BDATE, T, F) values ('BX', '01', '2024-03-12', 0, 1);"
         "insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('BX', 'A', 1, '01', 5, 15)"},
    };
    for (const char *recompute : {"exec SYS_CBKS", "exec SYS_CBKS '2024-03-10'"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(recompute) + ": " + c.name);
            LedgerDb db;
            makeDocuments(db);
            if (*c.before)
                db.run(QString::fromUtf8(c.before));
            auto other = db.db->newSession();
            int calls = 0;
            CallResult written;
            {
                HookGuard hook([&] {
                    ++calls;
                    CallOptions o;
                    o.timeoutSeconds = 1;
                    written = other->run(QString::fromUtf8(c.write), o);
                });
                db.run(QString::fromLatin1(recompute));
            }
            EXPECT_EQ(calls, 1);
            EXPECT_TRUE(written.ok) << written.error.toStdString();
            db.expectLedgerRight(recompute);
        }
    }
}

// A change of what the recompute read, made while it computes, makes it
// compute again: the result is that of a recompute run alone after the
// change. Each case on two databases made alike.
TEST(StockLedger, RecomputeRunsAgainWhenWhatItReadChanges)
{
    struct Case {
        const char *name;
        const char *change;
    };
    const Case cases[] = {
        {"a receipt's amount", "update D8202A set MONEY = MONEY + 7 where NOID = 'R1'"},
        {"a till bill", "insert into D712 (NOID, CK_ID, BDATE, T, F) values ('BX', '01', '2024-03-12', 0, 1);"
                        "insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('BX', 'A', 1, '01', 5, 15)"},
        {"a document taken back", "update D8102 set T = 0 where NOID = 'S1'"},
        {"an opening stock", "update D1802 set BEGIN_MONEY = BEGIN_MONEY + 50 where WL_ID = 'A' and CK_ID = '01'"},
        {"an item's average", "update D1801 set DJ = DJ + 1"},
    };
    for (const char *recompute : {"exec SYS_CBKS", "exec SYS_CBKS '2024-03-10'"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(recompute) + ": " + c.name);
            LedgerDb during, alone;
            makeDocuments(during);
            makeDocuments(alone);
            auto other = during.db->newSession();
            int calls = 0;
            {
                HookGuard hook([&] {
                    if (calls++ == 0) {
                        EXPECT_TRUE(other->run(QString::fromUtf8(c.change)).ok);
                    }
                });
                during.run(QString::fromLatin1(recompute));
            }
            EXPECT_EQ(calls, 2);
            alone.run(QString::fromUtf8(c.change));
            alone.run(QString::fromLatin1(recompute));
            EXPECT_EQ(recomputedAmounts(during), recomputedAmounts(alone));
            during.expectLedgerRight(c.name);
        }
    }
}

// Movements that change during every computation: after five it gives up
// with its error and writes nothing.
TEST(StockLedger, RecomputeGivesUpWhenMovementsNeverSettle)
{
    LedgerDb db;
    makeDocuments(db);
    auto other = db.db->newSession();
    int calls = 0;
    const Rows before = recomputedAmounts(db);
    QString answer;
    {
        HookGuard hook([&] {
            ++calls;
            EXPECT_TRUE(other->run(QStringLiteral("update D1802 set BEGIN_SL = BEGIN_SL + 1 where WL_ID = 'B'")).ok);
        });
        answer = db.exec(QStringLiteral("exec SYS_CBKS"));
    }
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(answer, QStringLiteral("成本重算未完成: 重算期间库存单据一直在变动,请稍后再试!"));
    EXPECT_EQ(recomputedAmounts(db), before);
}
