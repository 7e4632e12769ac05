/*
 * FakeHooks answers every SaleHooks call from fields a test presets, such as itemChoice, payment
 * or loginOk, and logs each call's name in calls. A test drives SaleLogic through enter and key,
 * then checks which hooks ran, what they were shown, and which tickets and bill counters they
 * received. seedShop fills the server database and, through a callback, the local store with the
 * same items. SaleTest's SetUp runs the store fixture, the seeding, the global user and
 * parameters, the till of terminal 001 and a fresh SaleLogic, in that order. SaleLogic is built
 * over the fixture's till, bill and hooks, and TearDown destroys it before the store fixture tears
 * down.
 */
#pragma once
// A till on the real schema: the server database behind the in-process data
// server and the local store, both with a few items, members and a
// salesman of terminal 001; the sale screen's logic on them with fake hooks.
#include "cashier/sale/sale_logic.h"
#include "cashier/store/tests/store_fixture.h"
#include "platform/basekit/u_glo.h"

#include <vector>

namespace tovix::testing {

struct FakeHooks : cashier::SaleHooks {
    // Hook names in call order, repeats included; WriteBillCounter records into counters instead,
    // so called() never reports it.
    std::vector<QString> calls;
    // Indexes the two choosers return; -1, the default, is what the tests use for a cancelled
    // choice, and an index counts rows in the order they were shown.
    int itemChoice = -1, memberChoice = -1;
    // Row counts of the last result set each chooser received, e.g. 10 when the code 9011 is
    // matched only by 690110..690119.
    int itemRowsShown = 0, memberRowsShown = 0;
    // Returned by ChooseRedemption whatever its arguments; left empty it answers no rule.
    std::optional<cashier::RedemptionRule> rule;
    // Returned as is by NewMemberCard; the logic places it in the input line, so a useful value
    // starts with the member prefix, as in *V2000.
    QString newCard;
    bool loginOk = false;
    // Answer of TopUpPayment; left empty the payment counts as cancelled and no top-up bill is
    // stored.
    std::optional<cashier::Payment> payment;
    std::optional<cashier::BillDateChoice> billDate;
    // Value RunSync hands back; the offline tests use 1 for a finished sync and 5 for the switch
    // to offline.
    int syncResult = 0;
    // Every ticket request in print order, index for index with ticketItems.
    std::vector<cashier::TicketRequest> tickets;
    std::vector<QStringList> ticketItems; // the item codes of each ticket's lines, as handed over
    // Every value given to WriteBillCounter, in order; SetUp clears it after the first ResetBill.
    std::vector<qint32> counters;

    int ChooseItem(const tovix::ResultSet &rs) override
    {
        calls.push_back("ChooseItem");
        itemRowsShown = int(rs.rows.size());
        return itemChoice;
    }
    int ChooseMember(const tovix::ResultSet &rs) override
    {
        calls.push_back("ChooseMember");
        memberRowsShown = int(rs.rows.size());
        return memberChoice;
    }
    std::optional<cashier::RedemptionRule> ChooseRedemption(const QString &, const QString &, int, bool,
                                                            bool) override
    {
        calls.push_back("ChooseRedemption");
        return rule;
    }
    QString NewMemberCard() override { calls.push_back("NewMemberCard"); return newCard; }
    std::optional<cashier::BillDateChoice> AskBillDate(bool, const QString &) override
    {
        calls.push_back("AskBillDate");
        return billDate;
    }
    void LockScreen() override { calls.push_back("LockScreen"); }
    void RequestClose() override { calls.push_back("RequestClose"); }
    void CloseLoginLog() override { calls.push_back("CloseLoginLog"); }
    bool ShowLogin() override { calls.push_back("ShowLogin"); return loginOk; }
    void StartCalculator() override { calls.push_back("StartCalculator"); }
    void ToggleLayout() override { calls.push_back("ToggleLayout"); }
    void ApplySkin(int) override { calls.push_back("ApplySkin"); }
    // Only the value is kept, not a call name.
    void WriteBillCounter(qint32 c) override { counters.push_back(c); }
    void CloseSale() override { calls.push_back("CloseSale"); }
    std::optional<cashier::Payment> TopUpPayment(double) override
    {
        calls.push_back("TopUpPayment");
        return payment;
    }
    // Both dialogs always report false and leave their out-parameter untouched, so no settings or
    // bill number come back from them.
    bool OpenSettings(cashier::SettingsChoice &) override { calls.push_back("OpenSettings"); return false; }
    void ShowPaymentTotals(const QString &) override { calls.push_back("ShowPaymentTotals"); }
    bool BillLookup(QString &) override { calls.push_back("BillLookup"); return false; }
    void SalesList(const QString &) override { calls.push_back("SalesList"); }
    void HandOver(const tovix::ResultSet &) override { calls.push_back("HandOver"); }
    void CheckShift() override { calls.push_back("CheckShift"); }
    int RunSync() override { calls.push_back("RunSync"); return syncResult; }
    void ChangePassword() override { calls.push_back("ChangePassword"); }
    void HoldOrRecall() override { calls.push_back("HoldOrRecall"); }
    void GridSettings() override { calls.push_back("GridSettings"); }
    // Keeps the request and reads the WL_ID of every line at printing time, from the result-set
    // rows when lineRows is set, else by walking the dataset lines.
    void PrintTicket(const cashier::TicketRequest &t) override
    {
        calls.push_back("PrintTicket");
        tickets.push_back(t);
        QStringList items;
        // lineRows wins when both are set; with neither, an empty list is still pushed so
        // ticketItems stays aligned with tickets.
        if (t.lineRows) {
            // Column looked up by its lower-case name; when it is absent each row yields an empty
            // string, keeping one entry per line.
            const int c = t.lineRows->columnIndex(QStringLiteral("wl_id"));
            for (const auto &row : t.lineRows->rows)
                items << (c < 0 ? QString() : row[size_t(c)].toString());
        } else if (t.lines) {
            // Walking the dataset needs non-const access because first and next move its cursor.
            auto &lines = const_cast<data::ClientDataSet &>(*t.lines);
            for (lines.first(); !lines.eof(); lines.next())
                items << lines.fieldByName(QStringLiteral("WL_ID"))->asString();
        }
        ticketItems.push_back(items);
    }
    void OpenCashDrawer() override { calls.push_back("OpenCashDrawer"); }
    void DisconnectServer() override { calls.push_back("DisconnectServer"); }

    // Exact match on the whole name anywhere in calls; order and count are ignored.
    bool called(const char *name) const
    {
        for (const auto &c : calls)
            if (c == QLatin1String(name))
                return true;
        return false;
    }
};

// Items of warehouse 01: barcodes 6901 (exact), 690100..690124 (25 containing
// "6901"), the weighing item 12345 and a member price item.
inline void seedShop(TestDatabase &server, const std::function<void(const QString &)> &local)
{
    // Server side: warehouse 01 with terminal 001 in it, unit 01, salesman 07 and two members, of
    // whom only V1001 has VIP_SJ set, with 500 in VIPF and 20 in VIPM.
    server.run(QStringLiteral(
        "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01', '总店');"
        "INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID) VALUES ('001', '一号机', '01');"
        "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '个');"
        "INSERT INTO D1101 (YW_ID, YW_NAME, T) VALUES ('07', '小李', 0);"
        "INSERT INTO D702 (VIPID, VIPNAME, VIPTEL, VIPF, VIPM, VIPC, T, VIP_SJ) VALUES"
        " ('V1001', '张三', '13800001111', 500, 20, 0, 0, 1),"
        " ('V1002', '李四', '13800002222', 10, 0, 0, 0, 0)"));
    // The local store gets only member V1001, so offline look-ups cannot find V1002; it also gets
    // two D704C rows with FINDEX 0 and 1, the latter used by the special-price test.
    local(QStringLiteral("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '个');"
                         "INSERT INTO D704C (FINDEX, FNAME) VALUES (0, '');"
                         "INSERT INTO D704C (FINDEX, FNAME) VALUES (1, '特价');"
                         "INSERT INTO D1101 (YW_ID, YW_NAME, T) VALUES ('07', '小李', 0);"
                         "INSERT INTO D702 (VIPID, VIPNAME, VIPTEL, VIPF, VIPM, VIPC, T, VIP_SJ) VALUES"
                         " ('V1001', '张三', '13800001111', 500, 20, 0, 0, 1)"));
    // sj and vipsj go to SJ and VIPSJ of the item's single unit, the list price and the member
    // price.
    struct Item {
        QString id, name, tm;
        double sj, vipsj;
    };
    std::vector<Item> items{{"A1", "可乐", "6901", 10, 9}, {"W1", "苹果", "12345", 8, 8}};
    // Two-digit padding: i = 2 gives id B02 and barcode 690102, at price 5 and member price 4.5.
    for (int i = 0; i < 25; ++i)
        items.push_back({QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("饼干%1").arg(i),
                         QStringLiteral("6901%1").arg(i, 2, 10, QLatin1Char('0')), 5, 4.5});
    // Local units are numbered by insertion: A1 gets ADW 1, W1 2, B00 3, up to B24 at 27; the
    // server rows leave ADW to the database.
    int adw = 0;
    for (const Item &it : items) {
        ++adw;
        // Each arg fills the lowest remaining marker: the pair fills %1 and %2, then sj, vipsj and
        // tm fill %3 to %5. Only the server side also links the item to warehouse 01 in D1802.
        server.run(QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME) VALUES ('%1', '%2');"
                                  "INSERT INTO D1801DW (WL_ID, DW_ID, ABASE, SJ, VIPSJ, TM) VALUES ('%1', '01', 1, %3, %4, '%5');"
                                  "INSERT INTO D1802 (WL_ID, CK_ID) VALUES ('%1', '01')")
                       .arg(it.id, it.name)
                       .arg(it.sj)
                       .arg(it.vipsj)
                       .arg(it.tm));
        // Here the adw counter fills %6, so it must be the last arg.
        local(QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME) VALUES ('%1', '%2');"
                             "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, SJ, VIPSJ, TM) VALUES (%6, '%1', '01', 1, %3, %4, '%5')")
                  .arg(it.id, it.name)
                  .arg(it.sj)
                  .arg(it.vipsj)
                  .arg(it.tm)
                  .arg(adw));
    }
}

class SaleTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first: it provides server, holder and the local store the
        // seeding writes into.
        StoreTest::SetUp();
        // Each local batch is run with false and then followed by an empty call with true, the
        // same pair the tests use after their own local inserts; both must answer Y, and a failure
        // reports holder's last local error.
        seedShop(*server, [this](const QString &sql) {
            ASSERT_EQ(cashier::LocalExec(sql, false), QStringLiteral("Y")) << holder->lastLocalError().toStdString();
            ASSERT_EQ(cashier::LocalExec(QString(), true), QStringLiteral("Y"));
        });
        // Global session state the logic reads: the test user plus two parameters fixed for every
        // test.
        auto &g = basekit::U_glo();
        g.G_UserId = QString::fromLatin1(TestDatabase::kUser);
        g.G_UserName = QStringLiteral("测试");
        g.GPARAM20 = 1;
        g.GPOSPARAM19 = 2;
        // Bill numbers join prefix and counter: 001 and 10000001 give 00110000001, the NOID the
        // top-up test expects.
        till.TerminalId = till.BillPrefix = QStringLiteral("001");
        till.WarehouseId = QStringLiteral("01");
        till.BillCounter = 10000001;
        // Every right starts granted; tests revoke single rights through the till fields.
        grantAll(true);
        logic = std::make_unique<cashier::SaleLogic>(till, bill, hooks);
        // Any counter this first ResetBill writes is discarded, so counters holds only what a test
        // itself causes.
        logic->ResetBill(0, true);
        hooks.counters.clear();
    }
    void TearDown() override
    {
        logic.reset();
        StoreTest::TearDown();
    }
    // Sets all sixteen listed rights together; RightsOfTheKeys grants all of them and then turns
    // off one.
    void grantAll(bool on)
    {
        for (bool *r : {&till.RightDrawer, &till.RightReprint, &till.RightCancelItem, &till.RightHold,
                        &till.RightDiscount, &till.RightLookup, &till.RightRoundOff, &till.RightPassword,
                        &till.RightPractice, &till.RightRedeem, &till.RightChangeAmount, &till.RightSettings,
                        &till.RightMembers, &till.RightOffline, &till.RightReturn, &till.RightChangeDate})
            *r = on;
    }
    // Types text into the input line and presses Enter.
    void enter(const QString &text)
    {
        logic->InputChanged(text);
        logic->KeyDown(Qt::Key_Return, Qt::NoModifier);
    }
    // Returns KeyDown's result; the tests read true as the key being consumed and false as it also
    // reaching the input line.
    bool key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return logic->KeyDown(k, m); }
    // Both read the bill's current record, so a test moves it with setRecNo before reading another
    // line.
    QString f(const char *field) const { return bill.fieldByName(QString::fromLatin1(field))->asString(); }
    double n(const char *field) const { return bill.fieldByName(QString::fromLatin1(field))->asFloat(); }

    cashier::TillState till;
    // The screen's bill dataset, shared with the logic; each added line becomes a record here.
    data::ClientDataSet bill{QStringLiteral("Adoqry_Main")};
    FakeHooks hooks;
    std::unique_ptr<cashier::SaleLogic> logic;
};

} // namespace tovix::testing
