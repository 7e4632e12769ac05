// The warehouse variant's steps against the real schema: the list's slots for
// a user (kind condition, the user's warehouses, cost columns or zeros), the
// approval columns and row colour, the head's kind and state on insert only,
// numbers between quotes, and an edit that keeps the returned quantities.
#include "modules/documents/warehouse_steps.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"

using namespace tovix::basekit;
using namespace tovix::documents;

namespace {

// A delivery on D8102/D8102A (kind 0); returns point to its lines.
DocumentDescriptor delivery()
{
    DocumentDescriptor d;
    d.module = 202;
    d.headTable = "D8102";
    d.lineTable = "D8102A";
    d.links = {"D8103A", "D8102AID", "SL_RETURN"};
    // The line query receives the cost columns and splices them between d8102a.sl, and d8102a.sj,
    // so the trailing comma of costColumns keeps the select list valid: with cost it becomes
    // "d8102a.sl,d8102a.DJ, d8102a.MONEY, d8102a.sj", and without cost the first case below
    // expects zero columns in that place.
    d.warehouse = {.on = true,
                   .kind = "0",
                   .kindCondition = "(D8102.C = 0)",
                   .lineQuery =
                       [](const QString &costColumns) {
                           // The %s is kept in the returned text; both cases below expect it
                           // unchanged.
                           return "SELECT d8102a.sl," + costColumns + " d8102a.sj FROM d8102a WHERE (d8102a.noid =%s)";
                       },
                   .costColumns = "d8102a.DJ, d8102a.MONEY,"};
    // The user's warehouse clause goes between "INNER JOIN" and " d1011". When it is empty the
    // result reads "INNER JOIN d1011". When it is filled, the second case expects it to open with
    // a space and end with its own "INNER JOIN", which leaves the double space before d1011.
    d.list.headQuery = [](const QString &userWarehouses) {
        return "SELECT d8102.noid,d8102.t FROM d8102 INNER JOIN d1007 ON d8102.ck_id = d1007.ck_id "
               "INNER JOIN" +
               userWarehouses + " d1011 ON d8102.send_id = d1011.send_id";
    };
    // The expected user join compares d8102.CK_ID with sys_USER_CK.CK_ID, so this table name picks
    // the side of that join.
    d.list.userWarehouseTable = "d8102";
    return d;
}

class WarehouseSteps : public tovix::testing::DbFormTest {
protected:
    // Runs SQL under module "202", form "F1" and action "Edit". The tests read "Y" as success and
    // any other text as the refusal shown to the user.
    QString exec(const QString &sql) { return requireDataAccess().execSql("202", "F1", "Edit", sql); }
    // addWarehouseInsert reads G_SKSTR when head() is called, so a test must set the state before
    // building the head. EDATE is NULL on insert and GETDATE() on update, and the insert test
    // checks that null.
    HeadSave head(SaveMode mode, const QString &note)
    {
        HeadSave h;
        h.mode = mode;
        h.number = h.listNumber = "F1";
        h.columns = {{"KH_GYS_ID", QuotedStr(QStringLiteral("K1"))}, {"CK_ID", QuotedStr(QStringLiteral("01"))}, {"NOTE", QuotedStr(note)}};
        h.insertOnly = {{"EDATE", "NULL"}};
        h.updateOnly = {{"EDATE", "GETDATE()"}};
        h.quantityDecimals = 3;
        addWarehouseInsert(delivery(), h, U_glo().G_SKSTR);
        return h;
    }
    // Each value is quoted by the format helpers, and SMONEY is quantity times price: 2.5 × 4
    // gives the stored 10.
    static SaveLine line(int id, const QString &item, double qty, double price)
    {
        return {.id = id,
                .item = item,
                .unit = 1,
                .quantity = qty,
                .values = {{"CK_ID", QuotedStr(QStringLiteral("01"))},
                           {"SL", quotedQty(qty)},
                           {"SJ", quotedPrice(price)},
                           {"SMONEY", quotedAmount(qty * price)}}};
    }
};

TEST_F(WarehouseSteps, TheListsSlotsFollowTheUserAndTheKind)
{
    const DocumentDescriptor d = delivery();
    // cost grants the price columns, userWarehouses limits the list to the user's warehouses, and
    // held is a condition that already exists, which is joined to the kind condition with " and ".
    struct Case {
        bool cost, userWarehouses;
        QString held;
        const char *head, *lines, *condition;
    };
    // In the second case the user name O'K must appear as 'O''K', with its quote doubled inside
    // the literal.
    const Case cases[] = {
        {true, false, "",
         "SELECT d8102.noid,d8102.t FROM d8102 INNER JOIN d1007 ON d8102.ck_id = d1007.ck_id INNER JOIN d1011 ON "
         "d8102.send_id = d1011.send_id",
         "SELECT d8102a.sl,d8102a.DJ, d8102a.MONEY, d8102a.sj FROM d8102a WHERE (d8102a.noid =%s)", "(D8102.C = 0)"},
        {false, true, "(X=1)",
         "SELECT d8102.noid,d8102.t FROM d8102 INNER JOIN d1007 ON d8102.ck_id = d1007.ck_id INNER JOIN sys_USER_CK ON "
         "d8102.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id='O''K') INNER JOIN  d1011 ON d8102.send_id = "
         "d1011.send_id",
         "SELECT d8102a.sl,0.00 as DJ,0.00 as MONEY, d8102a.sj FROM d8102a WHERE (d8102a.noid =%s)",
         "(X=1) and (D8102.C = 0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        const BodyParams b = warehouseBody(d, c.cost, c.userWarehouses, "O'K", c.held);
        EXPECT_EQ(b.headQuery, c.head);
        EXPECT_EQ(b.lineQuery, c.lines);
        EXPECT_EQ(b.condition, c.condition);
    }
    // Prices every user sees keep their columns without the right.
    DocumentDescriptor forAll = d;
    // With costForAll set, the price columns stay even though the cost flag is false.
    forAll.warehouse.costForAll = true;
    EXPECT_EQ(warehouseBody(forAll, false, false, "U").lineQuery,
              "SELECT d8102a.sl,d8102a.DJ, d8102a.MONEY, d8102a.sj FROM d8102a WHERE (d8102a.noid =%s)");
}

TEST_F(WarehouseSteps, ApprovalColumnsAndColours)
{
    // Both approval titles are shown only when the flag is true. The column check below shows that
    // a column with another title stays visible with false.
    for (const char *title : {"审批", "审批日期"}) {
        const ColumnDescription c{.field = "SK", .title = title};
        EXPECT_TRUE(approvalColumnShown(c, true));
        EXPECT_FALSE(approvalColumnShown(c, false));
    }
    EXPECT_TRUE(approvalColumnShown({.field = "NOID", .title = "单号"}, false));
    // Only state 0 with the flag on gets a colour; every other pair checked returns 0.
    EXPECT_EQ(warehouseRowColour(0, true), 0xFFFF80u);
    EXPECT_EQ(warehouseRowColour(1, true), 0u);
    EXPECT_EQ(warehouseRowColour(0, false), 0u);
}

TEST_F(WarehouseSteps, TheStateIsWrittenOnInsertOnlyAndEveryValueIsQuoted)
{
    // With "0.000" the quantity comes out padded with leading spaces inside its quotes, as the
    // next check expects.
    U_glo().G_QtyFormat = "0.000";
    U_glo().G_PriceFormat = "0.00";
    U_glo().G_AmountFormat = "0.00";
    EXPECT_EQ(quotedQty(2.5), "'             2.500'");
    for (const char *state : {"1", "0"}) {
        SCOPED_TRACE(state);
        // Emptying both tables each round makes each select below return exactly one row.
        db->run("delete from D8102; delete from D8102A");
        U_glo().G_SKSTR = state;
        ASSERT_EQ(exec(saveBatch(delivery(), head(SaveMode::Add, "n"), {line(0, "A1", 2.5, 4)}, {})), "Y");
        // C is the kind "0", T is the state set above, and EDATE is null because of insertOnly.
        EXPECT_EQ(db->table("select C, T, EDATE, NOTE from D8102"), QString("0:%1:null:n").arg(state));
        // ADW 1 comes from the line's unit, and SMONEY 10 is 2.5 × 4.
        EXPECT_EQ(db->table("select WL_ID, ADW, CK_ID, SL, SJ, SMONEY from D8102A"), "A1:1:01:2.5:4:10");
        // An edit never writes the state, whatever the new documents' state is now.
        U_glo().G_SKSTR = state[0] == '1' ? "0" : "1";
        // The edit has to name the stored line, so its identity is read back from the table.
        const int id = db->value("select ID from D8102A").toInt();
        ASSERT_EQ(exec(saveBatch(delivery(), head(SaveMode::Edit, "e"), {line(id, "A1", 3, 4)}, {{id, "A1", 1}})), "Y");
        // T still holds the first round's state even though G_SKSTR was flipped before head() ran,
        // while NOTE shows that the edit itself went through.
        EXPECT_EQ(db->table("select C, T, NOTE from D8102"), QString("0:%1:e").arg(state));
    }
}

TEST_F(WarehouseSteps, AnEditKeepsWhatWasReturnedAndCannotGoBelowIt)
{
    U_glo().G_QtyFormat = "0.000";
    ASSERT_EQ(exec(saveBatch(delivery(), head(SaveMode::Add, "n"), {line(0, "A1", 5, 2), line(0, "A2", 1, 3)}, {})),
              "Y");
    // Ordering by ID puts A1 first, since it was saved first.
    const auto rows = db->rows("select ID from D8102A order by ID").rows;
    const int a1 = rows[0][0].toInt(), a2 = rows[1][0].toInt();
    // An approved return took 3 of A1 back.
    db->run(QString("update D8102A set SL_RETURN=3, sl_return_money=6 where ID=%1;"
                    "insert into D8103A (NOID, D8102AID, WL_ID, ADW, SL) values ('R1', %1, 'A1', 1, 3)")
                .arg(a1));
    // These are the lines as they were loaded before the edit: the pairs of id and item that the
    // save compares against the new lines.
    const std::vector<LoadedLine> loaded{{a1, "A1", 1}, {a2, "A2", 1}};
    // The snapshot lets each refusal prove that it wrote nothing.
    const QString before = db->table("select ID, WL_ID, SL, SL_RETURN, sl_return_money from D8102A order by ID");
    struct Refusal {
        const char *what;
        std::vector<SaveLine> lines;
        const char *text;
    };
    // "below" asks for 2.5 where 3 were returned, and the text shows 3 in the "0.000" quantity
    // format. "removed" leaves out A1. "other item" keeps A1's id but names B9.
    const Refusal refusals[] = {
        {"below", {line(a1, "A1", 2.5, 2), line(a2, "A2", 1, 3)}, "商品【A1】的数量不能小于已退货数量3.000!"},
        {"removed", {line(a2, "A2", 1, 3)}, "商品【A1】已有后续单据引用,不能删除或更改其商品、单位!"},
        {"other item", {line(a1, "B9", 5, 2), line(a2, "A2", 1, 3)},
         "商品【A1】已有后续单据引用,不能删除或更改其商品、单位!"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(exec(saveBatch(delivery(), head(SaveMode::Edit, "改"), r.lines, loaded)), r.text);
        // The lines and the head's NOTE both keep their values, so a refusal leaves no partial
        // write.
        EXPECT_EQ(db->table("select ID, WL_ID, SL, SL_RETURN, sl_return_money from D8102A order by ID"), before);
        EXPECT_EQ(db->value("select NOTE from D8102"), "n");
    }
    // A price and the quantity down to what was returned, A2 removed, B9
    // added: the return still points to its line, its quantities unchanged.
    ASSERT_EQ(exec(saveBatch(delivery(), head(SaveMode::Edit, "改"), {line(a1, "A1", 3, 7), line(0, "B9", 1, 1)},
                             loaded)),
              "Y");
    // A1 keeps its id with the new quantity and price and its returned 3 and 6. A2 is gone, and B9
    // is expected under the next identity, a2 + 1.
    EXPECT_EQ(db->table("select ID, WL_ID, SL, SJ, SL_RETURN, sl_return_money from D8102A order by ID"),
              QString("%1:A1:3:7:3:6 %2:B9:1:1:0:0").arg(a1).arg(a2 + 1));
    // The return still points to A1's id, which shows the line was updated in place rather than
    // replaced.
    EXPECT_EQ(db->value("select D8102AID from D8103A"), QString::number(a1));
}

// The refusals of an edit name the item as it is stored, whatever % marks
// its code holds.
TEST_F(WarehouseSteps, RefusalsNameItemCodesHoldingPercentMarks)
{
    U_glo().G_QtyFormat = "0.000";
    // Each code holds % marks. The expected texts put the code in through %1 with arg, so it must
    // come back exactly as stored.
    for (const QString &item : {QStringLiteral("%s"), QStringLiteral("5%"), QStringLiteral("%d%s")}) {
        SCOPED_TRACE(item.toStdString());
        db->run("delete from D8102; delete from D8102A; delete from D8103A");
        ASSERT_EQ(exec(saveBatch(delivery(), head(SaveMode::Add, "n"), {line(0, item, 5, 2)}, {})), "Y");
        const int id = db->value("select ID from D8102A").toInt();
        // Marking 3 as returned and adding a D8103A row that points at the line sets up both
        // refusals below.
        db->run(QString("update D8102A set SL_RETURN=3 where ID=%1;"
                        "insert into D8103A (NOID, D8102AID, WL_ID, ADW, SL) values ('R1', %1, %2, 1, 3)")
                    .arg(id)
                    .arg(QuotedStr(item)));
        const std::vector<LoadedLine> loaded{{id, item, 1}};
        EXPECT_EQ(exec(saveBatch(delivery(), head(SaveMode::Edit, "改"), {line(id, item, 2.5, 2)}, loaded)),
                  QStringLiteral("商品【%1】的数量不能小于已退货数量3.000!").arg(item));
        // An empty line list drops the referenced line, which is refused just like a change of
        // item.
        EXPECT_EQ(exec(saveBatch(delivery(), head(SaveMode::Edit, "改"), {}, loaded)),
                  QStringLiteral("商品【%1】已有后续单据引用,不能删除或更改其商品、单位!").arg(item));
        EXPECT_EQ(db->value("select NOTE from D8102"), "n");
    }
}

} // namespace

// A posting document's save, edit and delete move its stock in their own
// batch while it is approved; with the approval step on, the approved
// document is kept from edits and deletes until its approval is taken back.
TEST_F(WarehouseSteps, ApprovedDocumentsMoveTheirStockWithTheirSaves)
{
    // Seeds item A1 with 100 in stock in warehouse 01. IDENTITY_INSERT lets the unit row take ADW
    // 1, the unit that line() always uses.
    db->run("INSERT INTO D1801 (WL_ID, WL_NAME, DJ, KC, MONEY, CHECK_KC) VALUES ('A1','甲',2,100,200,0);"
            "SET IDENTITY_INSERT D1801DW ON;"
            "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, ABASE) VALUES (1,'A1','01',1,1);"
            "SET IDENTITY_INSERT D1801DW OFF;"
            "INSERT INTO D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) VALUES ('A1','01',100,100,200);");
    DocumentDescriptor d = delivery();
    d.stockPosting = true;
    const QString stock = "select KC from D1802";
    // The test expects this view to have no rows after each cycle.
    const QString unbalanced = "select count(*) from V_CHECKKC";
    // Re-reads the current line ids at each call and pairs every one with A1 and unit 1.
    auto ids = [&] {
        std::vector<LoadedLine> loaded;
        for (const auto &r : db->rows("select ID from D8102A order by ID").rows)
            loaded.push_back({r[0].toInt(), "A1", 1});
        return loaded;
    };
    // The delete statement is built once, keyed on "F1", and reused for the first cycle.
    const QString deleteSql = withQuotedKey(linkGuardedDelete(d, d.body), "F1");

    // Approval off: born approved, the stock follows every save.
    U_glo().G_SKSTR = "1";
    // With state "1" the save posts at once: 100 - 5 leaves 95. The edit down to 3 leaves 97, and
    // the delete gives back all 100.
    ASSERT_EQ(exec(saveBatch(d, head(SaveMode::Add, "n"), {line(0, "A1", 5, 2)}, {})), "Y");
    EXPECT_EQ(db->value(stock), "95");
    ASSERT_EQ(exec(saveBatch(d, head(SaveMode::Edit, "n"), {line(ids()[0].id, "A1", 3, 2)}, ids())), "Y");
    EXPECT_EQ(db->value(stock), "97");
    ASSERT_EQ(exec(deleteSql), "Y");
    EXPECT_EQ(db->value(stock), "100");
    EXPECT_EQ(db->count(unbalanced), 0);

    // Approval on: born awaiting it, posted by its approval, kept until taken back.
    U_glo().G_SKSTR = "0";
    // With state "0" the save leaves stock at 100 until the approval below posts the 5.
    ASSERT_EQ(exec(saveBatch(d, head(SaveMode::Add, "n"), {line(0, "A1", 5, 2)}, {})), "Y");
    EXPECT_EQ(db->value(stock), "100");
    ASSERT_EQ(exec(approvalStatement(d, "F1", "U1", true)), "Y");
    EXPECT_EQ(db->value(stock), "95");
    EXPECT_EQ(db->table("select T, SK from D8102"), "1:U1");
    HeadSave locked = head(SaveMode::Edit, "改");
    // With approvedLocked set, both the edit and the guarded delete return approvedDocumentText(),
    // and stock and NOTE stay as they were.
    locked.approvedLocked = true;
    EXPECT_EQ(exec(saveBatch(d, locked, {line(ids()[0].id, "A1", 1, 2)}, ids())), approvedDocumentText());
    EXPECT_EQ(exec(withQuotedKey(linkGuardedDelete(d, d.body, true), "F1")), approvedDocumentText());
    EXPECT_EQ(db->value(stock), "95");
    EXPECT_EQ(db->value("select NOTE from D8102"), "n");
    // Taking the approval back returns the 5, so the same locked edit and delete then succeed
    // without touching stock.
    ASSERT_EQ(exec(approvalStatement(d, "F1", "U1", false)), "Y");
    EXPECT_EQ(db->value(stock), "100");
    ASSERT_EQ(exec(saveBatch(d, locked, {line(ids()[0].id, "A1", 1, 2)}, ids())), "Y");
    ASSERT_EQ(exec(withQuotedKey(linkGuardedDelete(d, d.body, true), "F1")), "Y");
    EXPECT_EQ(db->value(stock), "100");
    EXPECT_EQ(db->count(unbalanced), 0);
}
