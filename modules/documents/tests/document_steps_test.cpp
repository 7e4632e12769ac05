// The family's shared steps against the real schema: the save batch in every
// mode with line IDs kept and linked lines guarded, the delete guard, the
// suspend batch, the filter's condition run by the engine, the line checks
// and the quantity-price-amount rule.
#include "modules/documents/document_steps.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "tests/support/form_testing/form_test.h"

using namespace tovix::basekit;
using namespace tovix::documents;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

namespace {

// An order kept with its lines' IDs, deliveries pointing to them.
DocumentDescriptor order()
{
    // An order has a state column and line IDs that delivery lines point to. Its filter has a
    // customer lookup and a number range.
    DocumentDescriptor d;
    d.module = 201;
    d.headTable = "D8101";
    d.lineTable = "D8101A";
    d.hasState = true;
    // D8102A.D8101AID points to D8101A's line IDs. The save and delete guards check this link.
    d.links = {"D8102A", "D8101AID"};
    // The lookup entry reads object KH_ID. The range entry reads Edit1 as from and Edit2 as to.
    d.filter = {.dateColumn = "d8101.BDATE",
                .dateTitle = "开单日期",
                .entries = {{.kind = tovix::basekit::FilterEntryKind::Lookup,
                             .field = {.column = "KH_GYS_ID", .object = "KH_ID"},
                             .column = "d8101.KH_GYS_ID",
                             .description = "  ●客户编号:%1"},
                            {.kind = tovix::basekit::FilterEntryKind::Range,
                             .field = {.column = "NOID", .object = "Edit1"},
                             .column = "d8101.noid",
                             .match = tovix::basekit::FilterMatch::Range,
                             .description = " ●订 单 号:%1 至 %2",
                             .toObject = "Edit2"}}};
    return d;
}

// What the filter dialog of a document list is given.
struct Typed {
    // Dates and texts as the filter dialog would be given them.
    QDate from, to;
    QString partner, fromNumber, toNumber;
};

FilterOutcome filterCondition(const DocumentDescriptor &d, const Typed &t)
{
    // Qualified so the call reaches the library's filterCondition and not this overload. It maps
    // the typed values onto the object names KH_ID, Edit1 and Edit2.
    return tovix::basekit::filterCondition(
        documentFilter(d),
        {.from = t.from, .to = t.to, .texts = {{"KH_ID", t.partner}, {"Edit1", t.fromNumber}, {"Edit2", t.toNumber}}});
}

// A quotation: nothing points to its lines.
DocumentDescriptor quotation()
{
    // No state and no links. Its figure columns are SJ and SMONEY instead of DJ and MONEY.
    DocumentDescriptor d;
    d.module = 197;
    d.headTable = "D8100";
    d.lineTable = "D8100A";
    d.priceField = "SJ";
    d.amountField = "SMONEY";
    return d;
}

// A stock issue: an amount typed gives the quantity; its lines re-priced
// at the items' average cost after the save.
DocumentDescriptor quantityFromAmount()
{
    DocumentDescriptor d;
    d.module = 401;
    d.headTable = "D8401";
    d.lineTable = "D8401A";
    d.amountGives = AmountGives::Quantity;
    // %S takes the document's number, so only that document's lines are re-priced. Each line gets
    // DJ = the item's DJ × its unit's ABASE and MONEY = SL × that price.
    d.repricing = "UPDATE D8401A SET DJ=M.DJ*D.ABASE,MONEY=D8401A.sl*M.DJ*D.ABASE FROM D1801 M,d1801dw D "
                  "WHERE (D8401A.WL_ID=M.WL_ID) AND D8401A.ADW=D.ADW  AND (NOID=%S);";
    return d;
}

SaveLine line(int id, const QString &item, int unit, double qty, double price, const QString &note = {})
{
    // The amount is derived here as qty × price, for example 2.5 × 4 = 10. The note is quoted so
    // an apostrophe survives.
    return {.id = id,
            .item = item,
            .unit = unit,
            .values = {{"SL", sqlQty(qty)},
                       {"DJ", sqlPrice(price)},
                       {"MONEY", sqlAmount(qty * price)},
                       {"ZK", "0"},
                       {"NOTE", QuotedStr(note)}}};
}

HeadSave head(SaveMode mode, const QString &number, const QString &note)
{
    HeadSave h;
    h.mode = mode;
    // Number and list number are equal: the document is saved under the number the list knows it
    // by.
    h.number = h.listNumber = number;
    h.columns = {{"KH_GYS_ID", QuotedStr(QStringLiteral("K1"))}, {"BDATE", sqlDate(QDate(2024, 5, 2))}, {"NOTE", QuotedStr(note)}};
    // On insert EDATE is null and T is 0. Only an update stamps EDATE.
    h.insertOnly = {{"EDATE", "NULL"}, {"T", "0"}};
    h.updateOnly = {{"EDATE", "GETDATE()"}};
    return h;
}

class DocumentSteps : public tovix::testing::DbFormTest {
protected:
    // The rows of a query, columns joined by ':' and rows by ' ' (NULL: "null").
    QString exec(const QString &sql) { return requireDataAccess().execSql("201", "S1", "Edit", sql); }

    // Order S1 with lines A1, A2, A3; a delivery line points to A1's line.
    void seedDeliveredOrder()
    {
        // Three new lines (id 0) with their own units 1, 2 and 3.
        ASSERT_EQ(exec(saveBatch(order(), head(SaveMode::Add, "S1", "n"),
                                 {line(0, "A1", 1, 5, 2), line(0, "A2", 2, 1, 3), line(0, "A3", 3, 2, 1)}, {})),
                  "Y");
        ids = {};
        for (const auto &row : db->rows("select ID from D8101A where NOID='S1' order by ID").rows)
            ids.push_back(row[0].toInt());
        ASSERT_EQ(ids.size(), 3u);
        // The delivery F1 points to A1's line. This is the link the guards protect.
        db->run(QString("insert into D8102A (NOID, D8101AID, WL_ID, ADW, SL) values ('F1', %1, 'A1', 1, 2)").arg(ids[0]));
    }
    // The lines as an editor would have loaded them: ID, item and unit.
    std::vector<LoadedLine> loaded() const { return {{ids[0], "A1", 1}, {ids[1], "A2", 2}, {ids[2], "A3", 3}}; }
    QString lines() { return db->table("select ID, WL_ID, SL from D8101A where NOID='S1' order by ID"); }

    std::vector<int> ids;
};

// A head is never saved without its partner: the check reads the head's
// value, not its control, and names the partner's caption.
TEST_F(DocumentSteps, AHeadWithoutItsPartnerIsRefused)
{
    // Receipt and payment have partners with different captions. The issue has none, so any value
    // passes.
    DocumentDescriptor receipt = documentOf(631, "D631", "D631A", Partner::Customer);
    receipt.head.fields = {heads::number("单    号"), heads::partner(Partner::Customer, "客    户")};
    DocumentDescriptor payment = documentOf(641, "D641", "D641A", Partner::Supplier);
    payment.head.fields = {heads::number("单    号"), heads::partner(Partner::Supplier, "供 应 商")};
    const DocumentDescriptor issue = documentOf(401, "D8401", "D8401A", Partner::None);
    const struct {
        const DocumentDescriptor *d;
        const char *partner;
        // An empty refusal means the check must pass.
        QString refusal; // "": passes
    } cases[] = {
        {&receipt, "", QStringLiteral("【客户】不能为空!")},
        {&receipt, "  ", QStringLiteral("【客户】不能为空!")},
        {&receipt, "K1", {}},
        {&payment, "", QStringLiteral("【供应商】不能为空!")},
        {&payment, "G1", {}},
        {&issue, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.d->headTable.toStdString()) + " '" + c.partner + "'");
        // Cleared so lastText reflects only this case's message.
        sink->clear();
        bool refused = false;
        try {
            // A refusal is signalled by SilentAbort, after the message is sent to the sink.
            checkPartner(*c.d, QString::fromLatin1(c.partner));
        } catch (const tovix::SilentAbort &) {
            refused = true;
        }
        EXPECT_EQ(refused, !c.refusal.isEmpty());
        EXPECT_EQ(sink->lastText(), c.refusal);
    }
}

TEST_F(DocumentSteps, NewDocumentsInsertTheHeadAndTheLinesInGridOrder)
{
    // Quantities take three decimals from this format.
    U_glo().G_QtyFormat = "0.000";
    for (SaveMode mode : {SaveMode::Add, SaveMode::CopyAdd}) {
        const QString no = mode == SaveMode::Add ? "S1" : "S2";
        // The second line arrives with ID 7, yet the document is new, so it is inserted as a fresh
        // line.
        ASSERT_EQ(exec(saveBatch(order(), head(mode, no, "O'N"), {line(0, "B2", 1, 2.5, 4), line(7, "A1", 2, 1, 1)}, {})),
                  "Y");
        // "O'N" comes back intact. T and EDATE come from insertOnly.
        EXPECT_EQ(db->table("select NOTE, T, EDATE from D8101 where NOID='" + no + "'"), "O'N:0:null");
        // A copied document's lines are fresh: the ID it came with is not used.
        EXPECT_EQ(db->table("select WL_ID, SL, MONEY from D8101A where NOID='" + no + "' order by ID"),
                  "B2:2.5:10 A1:1:1");
    }
    // The quantity's decimals follow the login's format, 18 wide.
    EXPECT_EQ(sqlQty(2.5), "             2.500");
    U_glo().G_AmountFormat = "0.00";
    // Amounts follow G_AmountFormat the same way, padded to 18 characters.
    EXPECT_EQ(sqlAmount(10), "             10.00");
}

// The re-pricing closes the batch in every mode: each line of the document
// whose unit row exists takes the item's average cost in its unit; a line
// whose unit row is gone, and other documents, keep theirs.
TEST_F(DocumentSteps, TheRepricingClosesTheBatchOfTheDocumentItSaves)
{
    // A1 has a unit row ADW 1 with ABASE 12 and an average DJ of 2.5. A2 has no unit row 9. The
    // document OLD holds a line at price 7.
    db->run("UPDATE sys_co SET CK_END_DATE='2024-01-01';"
            "INSERT INTO D1801 (WL_ID, WL_NAME, DJ) VALUES ('A1','螺丝',2.5), ('A2','螺母',1);"
            "SET IDENTITY_INSERT D1801DW ON;"
            "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE) VALUES (1,'A1','01',12);"
            "SET IDENTITY_INSERT D1801DW OFF;"
            "INSERT INTO D8401 (NOID, CK_ID, BDATE, USER_ID) VALUES ('OLD','01','2024-05-01','U');"
            "INSERT INTO D8401A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY) VALUES ('OLD','01','A1',1,1,7,7);");
    auto stockLine = [](const QString &item, int unit, double qty, double price) {
        return SaveLine{.item = item,
                        .unit = unit,
                        .values = {{"CK_ID", QuotedStr(QStringLiteral("01"))},
                                   {"SL", sqlQty(qty)},
                                   {"DJ", sqlPrice(price)},
                                   {"MONEY", sqlAmount(qty * price)}}};
    };
    // No insertOnly or updateOnly is given for this head.
    HeadSave h{.mode = SaveMode::Add, .number = "L1", .listNumber = "L1"};
    h.columns = {{"CK_ID", QuotedStr(QStringLiteral("01"))}, {"BDATE", sqlDate(QDate(2024, 5, 2))},
                 {"USER_ID", QuotedStr(QStringLiteral("U"))}};
    // A1 is re-priced to 2.5 × 12 = 30, so its amount is 3 × 30 = 90. A2's unit row 9 is missing,
    // so it keeps 4 and 2 × 4 = 8.
    ASSERT_EQ(exec(saveBatch(quantityFromAmount(), h, {stockLine("A1", 1, 3, 0), stockLine("A2", 9, 2, 4)}, {})), "Y");
    EXPECT_EQ(db->table("select WL_ID, DJ, MONEY from D8401A where NOID='L1' order by WL_ID"), "A1:30:90 A2:4:8");
    h.mode = SaveMode::Edit;
    // The edit's typed price 99 is replaced too: 2 × 30 = 60.
    ASSERT_EQ(exec(saveBatch(quantityFromAmount(), h, {stockLine("A1", 1, 2, 99)}, {})), "Y");
    EXPECT_EQ(db->table("select WL_ID, DJ, MONEY from D8401A where NOID='L1'"), "A1:30:60");
    // OLD uses the same unit row but a different number, so it keeps 7.
    EXPECT_EQ(db->table("select DJ, MONEY from D8401A where NOID='OLD'"), "7:7");
}

TEST_F(DocumentSteps, AnEditKeepsTheLineIdsSoLaterDocumentsStillPointToTheirLines)
{
    seedDeliveredOrder();
    db->clock().advanceSecs(60);
    // A1's quantity changes, A3 is removed, B9 is added.
    const QString sql = saveBatch(order(), head(SaveMode::Edit, "S1", "改"),
                                  {line(ids[0], "A1", 1, 8, 2), line(ids[1], "A2", 2, 1, 3), line(0, "B9", 1, 1, 1)},
                                  loaded());
    ASSERT_EQ(exec(sql), "Y");
    // A1 and A2 keep their IDs and A3's line goes. B9 takes the next ID after ids[2].
    EXPECT_EQ(lines(), QString("%1:A1:8 %2:A2:1 %3:B9:1").arg(ids[0]).arg(ids[1]).arg(ids[2] + 1));
    EXPECT_EQ(db->table("select NOTE, T from D8101 where NOID='S1'"), "改:0");
    EXPECT_FALSE(db->value("select EDATE from D8101 where NOID='S1'").isEmpty());
    // The delivery still points to A1's kept line ID.
    EXPECT_EQ(db->count(QString("select count(*) from D8102A where D8101AID=%1").arg(ids[0])), 1);
}

TEST_F(DocumentSteps, ALinkedLineCannotBeRemovedNorChangeItsItemOrUnit)
{
    seedDeliveredOrder();
    const QString before = lines();
    struct Case {
        const char *what;
        std::vector<SaveLine> lines;
    };
    // Each case breaks the link on A1's line: dropping it, or changing its item or unit.
    const Case cases[] = {
        {"removed", {line(ids[1], "A2", 2, 1, 3), line(ids[2], "A3", 3, 2, 1)}},
        {"other item", {line(ids[0], "B1", 1, 5, 2), line(ids[1], "A2", 2, 1, 3), line(ids[2], "A3", 3, 2, 1)}},
        {"other unit", {line(ids[0], "A1", 4, 5, 2), line(ids[1], "A2", 2, 1, 3), line(ids[2], "A3", 3, 2, 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The whole batch is refused with a message naming the linked line's item.
        EXPECT_EQ(exec(saveBatch(order(), head(SaveMode::Edit, "S1", "改"), c.lines, loaded())),
                  "商品【A1】已有后续单据引用,不能删除或更改其商品、单位!");
        EXPECT_EQ(lines(), before);
        // The head's note stays "n", so the refusal also stops the head update.
        EXPECT_EQ(db->value("select NOTE from D8101 where NOID='S1'"), "n");
    }
    // A free line may go, and the linked one may change its quantity.
    ASSERT_EQ(exec(saveBatch(order(), head(SaveMode::Edit, "S1", "n"), {line(ids[0], "A1", 1, 1, 2)}, loaded())), "Y");
    EXPECT_EQ(lines(), QString("%1:A1:1").arg(ids[0]));
}

// A member's statements stand around the lines: before the stored lines go
// they still see them, after the new lines are in they see those.
TEST_F(DocumentSteps, AMembersStatementsStandAroundTheLines)
{
    struct Case {
        const char *what;
        DocumentDescriptor d;
        const char *head, *lines;
    };
    const Case cases[] = {{"lines kept by ID", order(), "D8101", "D8101A"},
                          {"lines inserted again", quotation(), "D8100", "D8100A"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each run appends "/" and the current line count to the head's note.
        const QString seen = QString("UPDATE %1 SET NOTE=NOTE+'/'+(SELECT CAST(COUNT(*) AS varchar(10)) FROM %2 "
                                     "WHERE NOID='S7') WHERE NOID='S7';")
                                 .arg(c.head, c.lines);
        const SaveHooks hooks{.beforeLinesGo = seen, .afterLinesIn = seen};
        HeadSave h = head(SaveMode::Add, "S7", "n");
        // The quotation has no state, so its insert does not set T.
        if (!c.d.hasState)
            h.insertOnly = {{"EDATE", "NULL"}};
        ASSERT_EQ(exec(saveBatch(c.d, h, {line(0, "A1", 1, 1, 5), line(0, "A2", 1, 2, 5)}, {}, hooks)), "Y");
        // On the add only one count is appended to NOTE, 2 after both lines are in.
        EXPECT_EQ(db->value(QString("select NOTE from %1 where NOID='S7'").arg(c.head)), "n/2");
        std::vector<LoadedLine> loaded;
        if (c.d.linesHaveId())
            for (const auto &row : db->rows(QString("select ID, WL_ID from %1 where NOID='S7'").arg(c.lines)).rows)
                loaded.push_back({row[0].toInt(), row[1].toString(), 1});
        h = head(SaveMode::Edit, "S7", "e");
        ASSERT_EQ(exec(saveBatch(c.d, h, {line(0, "B1", 1, 1, 1)}, loaded, hooks)), "Y");
        // The update resets NOTE to "e". It then gets 2 (old lines, before they go) and 1 (after
        // B1 is in).
        EXPECT_EQ(db->value(QString("select NOTE from %1 where NOID='S7'").arg(c.head)), "e/2/1");
    }
}

TEST_F(DocumentSteps, QuotationLinesAreDeletedAndInsertedAgain)
{
    // Quotation lines have no IDs, so an edit deletes every stored line and inserts the new set.
    const auto d = quotation();
    HeadSave h = head(SaveMode::Add, "Q1", "q");
    h.insertOnly = {{"EDATE", "NULL"}};
    ASSERT_EQ(exec(saveBatch(d, h, {line(0, "A1", 1, 1, 5), line(0, "A2", 1, 2, 5)}, {})), "Y");
    h.mode = SaveMode::Edit;
    ASSERT_EQ(exec(saveBatch(d, h, {line(0, "A2", 1, 3, 5)}, {})), "Y");
    // A1 is gone and A2 is stored anew at 3 × 5 = 15.
    EXPECT_EQ(db->table("select WL_ID, SL, MONEY from D8100A where NOID='Q1'"),
              "A2:3:15");
}

TEST_F(DocumentSteps, AnEditOfADocumentAnotherUserDeletedIsRefusedAndWritesNothing)
{
    // Lines kept by ID and lines inserted again.
    struct Case {
        const char *what;
        DocumentDescriptor d;
        const char *head, *lines;
    };
    const Case cases[] = {{"order", order(), "D8101", "D8101A"}, {"quotation", quotation(), "D8100", "D8100A"}};
    // A second connection plays the other user.
    tovix::testing::OtherSession other;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HeadSave added = head(SaveMode::Add, "S9", "n");
        if (!c.d.hasState)
            added.insertOnly = {{"EDATE", "NULL"}};
        ASSERT_EQ(exec(saveBatch(c.d, added, {line(0, "A1", 1, 5, 2), line(0, "A2", 1, 1, 3)}, {})), "Y");
        std::vector<LoadedLine> loaded;
        if (c.d.linesHaveId())
            for (const auto &row : db->rows(QString("select ID, WL_ID from %1 where NOID='S9' order by ID").arg(c.lines)).rows)
                loaded.push_back({row[0].toInt(), row[1].toString(), 1});
        // The edit's batch is built before the deletion, as an open editor would have it.
        const QString edit = saveBatch(c.d, head(SaveMode::Edit, "S9", "改"),
                                       {line(c.d.linesHaveId() ? loaded[0].id : 0, "A1", 1, 6, 2), line(0, "B9", 1, 1, 1)},
                                       loaded);
        // The editor is open on S9 when another user deletes it.
        ASSERT_EQ(other.exec(QString("delete from %1 where NOID='S9';delete from %2 where NOID='S9'").arg(c.lines, c.head)),
                  "Y");
        // The edit is refused with the deleted-document text.
        EXPECT_EQ(exec(edit), deletedDocumentText());
        EXPECT_EQ(db->count(QString("select count(*) from %1 where NOID='S9'").arg(c.head)), 0);
        // Neither head nor lines came back, so the refused batch inserted nothing.
        EXPECT_EQ(db->count(QString("select count(*) from %1 where NOID='S9'").arg(c.lines)), 0);
    }
}

// A quotation saved in chunks of 100 lines.
DocumentDescriptor chunkedQuotation()
{
    DocumentDescriptor d = quotation();
    d.chunks = {.size = 100, .operation = "E"};
    return d;
}

// n new lines numbered I0, I1, … each at 1 × 2.
std::vector<SaveLine> manyLines(int n)
{
    std::vector<SaveLine> out;
    for (int i = 0; i < n; ++i)
        out.push_back(line(0, QString("I%1").arg(i), 1, 1, 2));
    return out;
}

// Each chunk carries up to 100 lines; the first the head (and in an edit the
// delete of the stored lines), every later one the check that the head still
// exists; full chunks go with 0, a closing one that is not full with $FFFF;
// each ends with the statement given.
TEST_F(DocumentSteps, ChunksCarryTheHeadFirstAndTheirMarks)
{
    struct Case {
        SaveMode mode;
        int lines;
        std::vector<int> chunkLines;
        std::vector<quint16> marks;
    };
    // 250 lines give 100, 100 and 50, and only the last, partly filled chunk is marked 0xFFFF. 200
    // lines end on a full chunk, so every mark is 0. No lines still yields one empty chunk marked
    // 0xFFFF.
    const Case cases[] = {
        {SaveMode::Add, 250, {100, 100, 50}, {0, 0, 0xFFFF}},
        {SaveMode::Edit, 250, {100, 100, 50}, {0, 0, 0xFFFF}},
        {SaveMode::Add, 200, {100, 100}, {0, 0}},
        {SaveMode::CopyAdd, 99, {99}, {0xFFFF}},
        {SaveMode::Add, 0, {0}, {0xFFFF}},
        {SaveMode::Edit, 0, {0}, {0xFFFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " " + std::to_string(c.lines));
        // The apostrophe in the number checks the quoting in every chunk.
        HeadSave h = head(c.mode, "Q'1", "q");
        h.insertOnly = {{"EDATE", "NULL"}};
        const std::vector<SaveChunk> chunks = chunkedSave(chunkedQuotation(), h, manyLines(c.lines), "/*end*/");
        std::vector<int> lines;
        std::vector<quint16> marks;
        for (size_t i = 0; i < chunks.size(); ++i) {
            const QString &sql = chunks[i].sql;
            lines.push_back(chunks[i].lines);
            marks.push_back(chunks[i].mark);
            EXPECT_EQ(sql.count("INSERT INTO D8100A", Qt::CaseInsensitive), chunks[i].lines);
            EXPECT_EQ(sql.contains("INSERT INTO D8100 ", Qt::CaseInsensitive), i == 0 && c.mode != SaveMode::Edit);
            EXPECT_EQ(sql.contains("UPDATE D8100 ", Qt::CaseInsensitive), i == 0 && c.mode == SaveMode::Edit);
            EXPECT_EQ(sql.contains("delete from D8100A", Qt::CaseInsensitive), i == 0 && c.mode == SaveMode::Edit);
            // Every chunk after the first checks that its head still exists, and so does an edit's
            // first chunk.
            EXPECT_EQ(sql.contains(deletedDocumentText()), i > 0 || c.mode == SaveMode::Edit);
            EXPECT_TRUE(sql.endsWith("/*end*/"));
        }
        EXPECT_EQ(lines, c.chunkLines);
        EXPECT_EQ(marks, c.marks);
    }
    // A descriptor without chunk settings cannot be chunked.
    EXPECT_THROW(chunkedSave(quotation(), head(SaveMode::Add, "Q1", ""), {}), std::logic_error);
}

// On the engine: the chunks of a new document store it whole; when another
// user deletes the head between two chunks of an edit, the next chunk is
// refused and writes nothing.
TEST_F(DocumentSteps, ChunksStoreTheDocumentAndALaterChunkFindsItsHeadGone)
{
    const DocumentDescriptor d = chunkedQuotation();
    HeadSave h = head(SaveMode::Add, "Q1", "q");
    h.insertOnly = {{"EDATE", "NULL"}};
    // All three chunks of a new 250-line document are sent in order.
    for (const SaveChunk &c : chunkedSave(d, h, manyLines(250)))
        ASSERT_EQ(exec(c.sql), "Y");
    EXPECT_EQ(db->count("select count(*) from D8100A where NOID='Q1'"), 250);

    const std::vector<SaveChunk> edit = chunkedSave(d, head(SaveMode::Edit, "Q1", "改"), manyLines(150));
    ASSERT_EQ(edit.size(), 2u);
    // The edit's first chunk replaces the 250 stored lines with its 100.
    ASSERT_EQ(exec(edit[0].sql), "Y");
    EXPECT_EQ(db->count("select count(*) from D8100A where NOID='Q1'"), 100);
    tovix::testing::OtherSession other;
    ASSERT_EQ(other.exec("delete from D8100A where NOID='Q1';delete from D8100 where NOID='Q1'"), "Y");
    // The second chunk finds its head gone and is refused.
    EXPECT_EQ(exec(edit[1].sql), deletedDocumentText());
    // It wrote none of its 50 lines.
    EXPECT_EQ(db->count("select count(*) from D8100A where NOID='Q1'"), 0);
}

// The chunks go in order; the first refused stops the save, and a pause
// follows each full chunk stored.
TEST(ChunkSending, TheFirstRefusalStopsTheSave)
{
    // Two full chunks and a closing partial one: 100 + 100 + 50 lines.
    const std::vector<SaveChunk> chunks = {{"a", 100, 0}, {"b", 100, 0}, {"c", 50, 0xFFFF}};
    struct Case {
        int refused; // the chunk refused, -1 none
        int sent, chunks, lines, pauses;
        bool ok;
    };
    // If the second chunk is refused, two are sent, one is stored with 100 lines and one pause
    // follows it. The closing 0xFFFF chunk is never followed by a pause, so a full success pauses
    // twice.
    const Case cases[] = {{-1, 3, 3, 250, 2, true}, {0, 1, 0, 0, 0, false}, {1, 2, 1, 100, 1, false},
                          {2, 3, 2, 200, 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refused);
        int sent = 0, pauses = 0;
        const ChunksSent out = sendChunks(
            chunks,
            [&](const SaveChunk &) {
                // Counts every send and refuses the one whose index matches the case.
                return sent++ == c.refused ? tovix::sql::ExecOutcome::failed("拒绝") : tovix::sql::ExecOutcome::success();
            },
            [&](int ms) {
                EXPECT_EQ(ms, 100);
                ++pauses;
            });
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(out.chunks, c.chunks);
        EXPECT_EQ(out.lines, c.lines);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.text, c.ok ? QString() : QString("拒绝"));
    }
    // After 200 stored lines the message says lines from 201 on were not saved, then gives the
    // engine's text.
    EXPECT_EQ(chunksStoppedText(200, "错误"), "明细未全部保存:前200行已保存,从第201行起未保存!\n错误");
}

TEST_F(DocumentSteps, ADocumentThatLaterDocumentsPointToIsNotDeleted)
{
    seedDeliveredOrder();
    // S2 has one line and nothing points to it. Only S1 is linked.
    ASSERT_EQ(exec(saveBatch(order(), head(SaveMode::Add, "S2", ""), {line(0, "A1", 1, 1, 1)}, {})), "Y");
    // The template keeps a %S for the quoted key.
    const QString tmpl = linkGuardedDelete(order(), order().body);
    // Alone, and first or last in a delete of several rows: nothing goes.
    for (const QString &sql : {withQuotedKey(tmpl, "S1"), withQuotedKey(tmpl, "S2") + ";" + withQuotedKey(tmpl, "S1"),
                               withQuotedKey(tmpl, "S1") + ";" + withQuotedKey(tmpl, "S2")}) {
        EXPECT_EQ(exec(sql), "该单据已有后续单据引用,不能删除!");
        EXPECT_EQ(db->count("select count(*) from D8101"), 2);
        // Four lines: S1's three and S2's one.
        EXPECT_EQ(db->count("select count(*) from D8101A"), 4);
    }
    ASSERT_EQ(exec(withQuotedKey(tmpl, "S2")), "Y");
    EXPECT_EQ(db->table("select NOID from D8101"), "S1");
    // Nothing points to a quotation's lines: its template stays as it is.
    EXPECT_EQ(linkGuardedDelete(quotation(), {.deleteTemplate = "delete from D8100 Where NOID=%S"}),
              "delete from D8100 Where NOID=%S");
}

// The statements a descriptor does not write come from its head table and
// key; a template of its own stays.
TEST_F(DocumentSteps, TheHeadTableGivesTheStatementsADescriptorDoesNotWrite)
{
    // The stock period is open from before these dates.
    db->run("update sys_co set CK_END_DATE='2024-01-01';"
            "insert into D8401 (NOID, T, BDATE) values ('L1', 0, '2024-05-02'), ('L2', 0, '2024-05-03');"
            "insert into D8401A (NOID, WL_ID, ADW, SL) values ('L1', 'A1', 1, 1)");
    // The bare default for 401 with no partner.
    const DocumentDescriptor d = documentOf(401, "D8401", "D8401A", Partner::None);
    // No default filter entry has a lookup, and no entry's column starts with 'd'.
    EXPECT_TRUE(std::none_of(d.filter.entries.begin(), d.filter.entries.end(),
                             [](const tovix::basekit::FilterEntry &e) { return e.field.lookup || *e.column == 'd'; }));
    // The number check returns the number if it is stored and nothing otherwise.
    EXPECT_EQ(db->table(numberCheckSql(d, "L1")), "L1");
    EXPECT_EQ(db->table(numberCheckSql(d, "L9")), "");
    // The filter: the head's dates and numbers; a partner typed is no condition.
    const FilterOutcome f = filterCondition(d, {QDate(2024, 5, 1), QDate(2024, 5, 31), "K1", "L2", ""});
    EXPECT_EQ(db->table("select NOID from D8401 where " + f.condition), "L2");
    ASSERT_EQ(exec(withQuotedKey(linkGuardedDelete(d, d.body), "L2")), "Y");
    EXPECT_EQ(db->table("select NOID from D8401"), "L1");
    // A template the descriptor supplies is kept as written.
    EXPECT_EQ(linkGuardedDelete(d, {.deleteTemplate = "delete from D8401A Where NOID=%S;delete from D8401 Where NOID=%S"}),
              "delete from D8401A Where NOID=%S;delete from D8401 Where NOID=%S");
}

TEST_F(DocumentSteps, SuspendFlipsEachRowInOneBatch)
{
    // S1 and S'2 are stored with T 0, S3 with T 1.
    for (const char *no : {"S1", "S'2", "S3"})
        db->run(QString("insert into D8101 (NOID, T) values (%1, %2)").arg(QuotedStr(QString::fromUtf8(no))).arg(no[1] == '3' ? 1 : 0));
    const SuspendBatch b = suspendBatch(order(), {{"S1", 0}, {"S'2", 0}, {"S3", 1}});
    // Each state flips: 0 becomes 1 and 1 becomes 0.
    EXPECT_EQ(b.states, (std::vector<int>{1, 1, 0}));
    // One statement per row, all sent as a single batch.
    EXPECT_EQ(b.sql.count(';'), 3);
    ASSERT_EQ(exec(b.sql), "Y");
    // "S'2" sorts before "S1" because the apostrophe sorts below the digit.
    EXPECT_EQ(db->table("select NOID, T from D8101 order by NOID"), "S'2:1 S1:1 S3:0");
    EXPECT_EQ(stateName(0), "有效");
    EXPECT_EQ(stateName(1), "中止");
}

TEST_F(DocumentSteps, TheFilterSelectsTheRowsItDescribes)
{
    const QString rows[][3] = {{"S1", "K1", "2024-05-01"}, {"S2", "K2", "2024-05-31"}, {"S3", "K1", "2024-06-01"},
                               {"S'4", "K1", "2024-05-10"}, {"S5", "K2", "2024-05-20"}};
    for (const auto &r : rows)
        db->run(QString("insert into D8101 (NOID, KH_GYS_ID, BDATE) values (%1, %2, %3)")
                    .arg(QuotedStr(r[0]), QuotedStr(r[1]), QuotedStr(r[2])));
    struct Case {
        Typed in;
        QString caption, noids;
    };
    const QDate may1(2024, 5, 1), may31(2024, 5, 31);
    // May holds 31 days, so S3 (June 1) drops out. A from number alone has no upper bound, so from
    // S2 gives S2 and S5 and excludes S'4 and S1, which sort below it. Widening to June 1 gives 32
    // days, and S2–S3 keeps S2 and S3.
    const Case cases[] = {
        {{may1, may31, "", "", ""}, " ●开单日期:05-01 至 05-31 (31天)", "S'4 S1 S2 S5"},
        {{may1, may31, "K1", "", ""}, " ●开单日期:05-01 至 05-31 (31天)  ●客户编号:K1", "S'4 S1"},
        {{may1, may31, "", "S2", ""}, " ●开单日期:05-01 至 05-31 (31天) ●订 单 号:S2 至 ", "S2 S5"},
        {{may1, QDate(2024, 6, 1), "", "S2", "S3"}, " ●开单日期:05-01 至 06-01 (32天) ●订 单 号:S2 至 S3", "S2 S3"},
        {{may1, may31, "", "S'4", "S'4"}, " ●开单日期:05-01 至 05-31 (31天) ●订 单 号:S'4 至 S'4", "S'4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const FilterOutcome f = filterCondition(order(), c.in);
        EXPECT_TRUE(f.refusal.isEmpty());
        EXPECT_EQ(f.description, c.caption);
        EXPECT_EQ(db->table("select NOID from d8101 where " + f.condition + " order by NOID"), c.noids);
    }
    // A from date later than the to date is refused.
    const FilterOutcome late = filterCondition(order(), {may31, may1, "", "", ""});
    EXPECT_EQ(late.refusal, "开始日期不能大于结束日期!");

    // A descriptor's own dates description and a to-date compared with "<=".
    DocumentDescriptor days = order();
    days.filter.dateDescription = "●开单日期:%1至%2";
    days.filter.dateToInclusive = true;
    const FilterOutcome f = filterCondition(days, {may1, may31, "", "", "S2"});
    // The descriptor's own date text shows full dates. An empty from number still leaves its place
    // blank.
    EXPECT_EQ(f.description, "●开单日期:2024-05-01至2024-05-31 ●订 单 号: 至 S2");
    EXPECT_TRUE(f.condition.contains("(d8101.BDATE<='2024-05-31')", Qt::CaseInsensitive)) << f.condition.toStdString();
    // With only a to number of S2, S5 drops out and S'4, S1 and S2 remain.
    EXPECT_EQ(db->table("select NOID from d8101 where " + f.condition + " order by NOID"), "S'4 S1 S2");
}

TEST_F(DocumentSteps, LineChecks)
{
    struct Case {
        const char *what;
        std::vector<std::pair<QString, double>> lines; // the last is current
        QString refusal;
        int left;
        bool quantityRule;
    };
    // An empty item is dropped only when it is the current last line and others remain; otherwise
    // the save is refused. With the quantity rule, 0 and below are refused. Without it, they pass.
    const Case cases[] = {
        {"one empty line", {{"", 0}}, "单据明细不可保存空白的商品编号!请将此行删除!", 1, true},
        {"empty current second line dropped", {{"A1", 1}, {" ", 0}}, "", 1, true},
        {"empty line not current", {{"", 1}, {"A1", 1}}, "单据明细不可保存空白的商品编号!请将此行删除!", 2, true},
        {"quantity 0", {{"A1", 1}, {"A2", 0}, {"A3", 1}}, "数量必须大于0", 3, true},
        {"quantity below 0", {{"A1", -1}}, "数量必须大于0", 1, true},
        {"good lines", {{"A1", 1}, {"A2", 0.5}}, "", 2, true},
        {"no quantity rule", {{"A1", 0}, {"A2", -1}, {"", 0}}, "", 2, false},
        {"no quantity rule, blank item", {{"", 1}, {"A1", 0}}, "单据明细不可保存空白的商品编号!请将此行删除!", 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        ds.addField("WL_ID", FieldType::String, 20);
        ds.addField("SL", FieldType::Float);
        ds.createDataSet();
        for (const auto &[item, qty] : c.lines) {
            ds.append();
            ds.fieldByName("WL_ID")->setAsString(item);
            ds.fieldByName("SL")->setAsFloat(qty);
            ds.post();
        }
        // An empty quantity field name switches the quantity rule off.
        EXPECT_EQ(checkLines(ds, "WL_ID", c.quantityRule ? "SL" : ""), c.refusal);
        EXPECT_EQ(ds.recordCount(), c.left);
    }
}

TEST_F(DocumentSteps, QuantityPriceAmountRule)
{
    struct Case {
        const DocumentDescriptor d;
        QString field;
        LineFigures in, out;
    };
    // A typed amount over quantity gives the price (100 / 4 = 25), and quantity 0 leaves it
    // unchanged. A typed quantity or price gives amount = quantity × price (4 × 2.5 = 10, 3 × 2 =
    // 6). Field names match in any case.
    const Case cases[] = {
        {order(), "money", {4, 0, 100}, {4, 25, 100}},
        {order(), "MONEY", {0, 3, 100}, {0, 3, 100}},
        {order(), "SL", {4, 2.5, 0}, {4, 2.5, 10}},
        {order(), "dj", {3, 2, 1}, {3, 2, 6}},
        {quotation(), "SMONEY", {4, 0, 100}, {4, 25, 100}},
        {quotation(), "sj", {2, 5, 0}, {2, 5, 10}},
        // an amount that gives the quantity: over the price, nothing at price 0
        {quantityFromAmount(), "MONEY", {0, 4, 100}, {25, 4, 100}},
        {quantityFromAmount(), "MONEY", {3, 0, 100}, {3, 0, 100}},
        {quantityFromAmount(), "SL", {5, 4, 0}, {5, 4, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const auto figure = figureOf(c.d, c.field);
        ASSERT_TRUE(figure);
        const LineFigures got = recomputeLine(*figure, c.in, c.d.amountGives);
        EXPECT_DOUBLE_EQ(got.quantity, c.out.quantity);
        EXPECT_DOUBLE_EQ(got.price, c.out.price);
        EXPECT_DOUBLE_EQ(got.amount, c.out.amount);
    }
    // Each descriptor answers only for its own figure columns. The order's SJ, the quotation's DJ
    // and NOTE give nothing.
    EXPECT_FALSE(figureOf(order(), "SJ"));
    EXPECT_FALSE(figureOf(quotation(), "DJ"));
    EXPECT_FALSE(figureOf(order(), "NOTE"));
}

TEST_F(DocumentSteps, SaleFiguresRule)
{
    // Quantity 3, price 2, amount 0, sale price 4, sale amount 0.
    const SaleFigures line{3, 2, 0, 4, 0};
    // Quantity gives amount 3 × 2 = 6. Sale price gives sale amount 3 × 4 = 12.
    EXPECT_EQ(recomputeSale("sl", line).amount, 6);
    EXPECT_EQ(recomputeSale("SJ", line).saleAmount, 12);
    SaleFigures typed = line;
    typed.saleAmount = 90;
    // A typed sale amount gives sale price 90 / 3 = 30. At quantity 0 the price keeps 4.
    EXPECT_EQ(recomputeSale("SMONEY", typed).salePrice, 30);
    typed.quantity = 0;
    EXPECT_EQ(recomputeSale("SMONEY", typed).salePrice, 4);
    // A field that is no figure changes nothing, so the amount stays 0.
    EXPECT_EQ(recomputeSale("NOTE", typed).amount, 0);
}

} // namespace
