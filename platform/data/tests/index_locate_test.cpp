/*
 * Tests ordering, searching and navigation in ClientDataSet: indexes built from field names or
 * from named definitions with descending and case-insensitive fields, locate with its option
 * flags, bookmarks, lookup and a calculated field. ItemsTest fills four rows in a fixed entry
 * order, one of them with a NULL price, and table-driven cases compare the resulting WL_ID or ID
 * column. LoadedRowsTest fills the dataset from a ResultSet instead, so it can check that rows
 * loaded from a result and rows written afterwards compare alike under the same index.
 */
#include "platform/data/tests/bill_fixture.h"

using namespace tovix::data;
using namespace tovix::data::test;

namespace {

// Item rows: code, name, price, date (NULL where the cell is empty).
class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.addField("WL_ID", FieldType::String, 20);
        ds.addField("WL_NAME", FieldType::String, 80);
        ds.addField("SJ", FieldType::Float);
        ds.addField("TM", FieldType::String, 30);
        // BL is calculated: indexing it throws, and its values come only from the handler set by
        // setOnCalcFields.
        ds.addCalcField("BL", FieldType::Float);
        ds.createDataSet();
        struct Item {
            const char *id, *name;
            QVariant sj;
            const char *tm;
        };
        const Item items[] = {
            {"b02", "张三牌", 3.0, "692"},
            {"A01", "阿胶", 10.0, "691"},
            {"a03", "白糖", QVariant(), "692"},
            {"C04", "陈醋", 3.0, "690"},
        };
        for (const auto &i : items) {
            ds.append();
            ds.fieldByName("WL_ID")->setAsString(i.id);
            ds.fieldByName("WL_NAME")->setAsString(QString::fromUtf8(i.name));
            // setValue takes the QVariant as given, so the empty QVariant for a03 leaves its SJ
            // NULL.
            ds.fieldByName("SJ")->setValue(i.sj);
            ds.fieldByName("TM")->setAsString(i.tm);
            ds.post();
        }
    }
    ClientDataSet ds{"AdoQry_Main"};
};

struct SortCase {
    const char *name;
    // fields, desc and caseIns are semicolon-separated field-name lists in the form addIndex
    // takes, such as "TM;SJ".
    const char *fields;
    const char *desc;
    const char *caseIns;
    QStringList order; // WL_ID in the resulting order
};

// b02 and C04 share the price 3.0, so the SJ cases show that equal keys keep entry order both
// ascending and descending, and that NULL sorts first ascending and last descending.
TEST_F(ItemsTest, IndexesOrderTheRows)
{
    // In the two-field case C04 leads on TM 690 and A01 follows on 691; among the 692 rows, SJ
    // descending puts b02's 3.0 before a03's NULL.
    const SortCase cases[] = {
        {"no index keeps the entry order", "", "", "", {"b02", "A01", "a03", "C04"}},
        {"text is case sensitive by default", "WL_ID", "", "", {"A01", "C04", "a03", "b02"}},
        {"case-insensitive index", "WL_ID", "", "WL_ID", {"A01", "a03", "b02", "C04"}},
        {"names in pinyin order", "WL_NAME", "", "", {"A01", "a03", "C04", "b02"}},
        {"NULL first, ties keep the entry order", "SJ", "", "", {"a03", "b02", "C04", "A01"}},
        {"descending", "SJ", "SJ", "", {"A01", "b02", "C04", "a03"}},
        {"two fields, second descending", "TM;SJ", "SJ", "", {"C04", "A01", "b02", "a03"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both the definitions and the field-name index are reset, so each case starts from entry
        // order and not from the previous case's index.
        ds.clearIndexDefs();
        ds.setIndexFieldNames(QString());
        // setIndexFieldNames gives only ascending, case-sensitive keys, so any descending or
        // case-insensitive field needs a named index made with addIndex and selected by
        // setIndexName.
        if (*c.desc || *c.caseIns) {
            ds.addIndex("ix", c.fields, c.desc, c.caseIns);
            ds.setIndexName("ix");
        } else {
            ds.setIndexFieldNames(c.fields);
        }
        EXPECT_EQ(column(ds, "WL_ID"), c.order);
    }
}

TEST_F(ItemsTest, IndexIsKeptAcrossEditsAndClearingItRestoresEntryOrder)
{
    ds.setIndexFieldNames("WL_ID");
    ds.locate("WL_ID", "b02");
    ds.edit();
    // Under the case-sensitive WL_ID index "0" sorts before "A01", so the edited record moves from
    // the last position to the first.
    ds.fieldByName("WL_ID")->setAsString("0");
    ds.post();
    EXPECT_EQ(column(ds, "WL_ID"), QStringList({"0", "A01", "C04", "a03"}));
    EXPECT_EQ(ds.recNo(), 1); // the cursor moved with the record
    EXPECT_EQ(ds.fieldByName("WL_ID")->asString(), "0");

    // With the index cleared the rows go back to entry order, where the edited record still holds
    // b02's first slot.
    ds.setIndexFieldNames(QString());
    ds.append(); // a new line goes to the end
    ds.fieldByName("WL_ID")->setAsString("00");
    ds.post();
    EXPECT_EQ(column(ds, "WL_ID"), QStringList({"0", "A01", "a03", "C04", "00"}));
}

TEST_F(ItemsTest, IndexesRefuseUnknownAndCalculatedFields)
{
    EXPECT_THROW(ds.setIndexFieldNames("NOPE"), DataSetError);
    EXPECT_THROW(ds.setIndexFieldNames("BL"), DataSetError);
    EXPECT_THROW(ds.setIndexName("missing"), DataSetError);
    EXPECT_THROW(ds.addIndex("bl", "BL"), DataSetError);
    // None of the failed calls left an index in place.
    EXPECT_EQ(ds.indexFieldNames(), QString());
}

struct LocateCase {
    const char *name;
    const char *fields;
    QVariant values;
    int options;
    int recNo; // 0: not found
};

TEST_F(ItemsTest, LocateFindsTheFirstMatchingRow)
{
    // Each case starts from the last record, so a miss must leave recNo at 4. The two-field hit is
    // b02 at 1, the first row with TM 692 and SJ 3.0, because a03 also has TM 692 but its SJ is
    // NULL.
    const LocateCase cases[] = {
        {"exact", "WL_ID", "a03", 0, 3},
        {"exact is case sensitive", "WL_ID", "A03", 0, 0},
        {"case-insensitive", "WL_ID", "A03", ClientDataSet::CaseInsensitive, 3},
        {"partial key", "WL_NAME", QString::fromUtf8("陈"), ClientDataSet::PartialKey, 4},
        {"partial key is no match without the option", "WL_NAME", QString::fromUtf8("陈"), 0, 0},
        {"partial and case-insensitive", "WL_ID", "B", ClientDataSet::PartialKey | ClientDataSet::CaseInsensitive, 1},
        {"number given as text", "SJ", "10", 0, 2},
        {"NULL matches NULL", "SJ", QVariant(), 0, 3},
        {"two fields", "TM;SJ", QVariantList{"692", 3.0}, 0, 1},
        {"two fields, no match", "TM;SJ", QVariantList{"690", 10.0}, 0, 0},
        {"a value that cannot be a number matches nothing", "SJ", "abc", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ds.last();
        const bool found = ds.locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.recNo != 0);
        EXPECT_EQ(ds.recNo(), c.recNo ? c.recNo : 4); // not found: the cursor stays
    }
    // Two field names with a single value that is not a list is an error, not a miss.
    EXPECT_THROW(ds.locate("TM;SJ", "692"), DataSetError);
}

TEST_F(ItemsTest, BookmarksFollowTheRecordThroughSortsAndFilters)
{
    ds.locate("WL_ID", "a03");
    const int mark = ds.bookmark();
    ds.setIndexFieldNames("WL_NAME");
    ds.last();
    EXPECT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.fieldByName("WL_ID")->asString(), "a03");
    // The filter hides rows whose SJ is NULL, and a03 is one of them.
    ds.setOnFilterRecord([](ClientDataSet &d) { return !d.fieldByName("SJ")->isNull(); });
    ds.setFiltered(true);
    EXPECT_FALSE(ds.gotoBookmark(mark)); // hidden by the filter
    ds.setFiltered(false);
    ASSERT_TRUE(ds.gotoBookmark(mark));
    ds.deleteRecord();
    // Once the record is deleted its bookmark no longer resolves, and -1 names no record.
    EXPECT_FALSE(ds.gotoBookmark(mark));
    EXPECT_FALSE(ds.gotoBookmark(-1));
}

TEST_F(ItemsTest, LookupDoesNotMoveTheCursor)
{
    ds.setRecNo(2);
    EXPECT_EQ(ds.lookup("WL_ID", "C04", "WL_NAME").toString(), QString::fromUtf8("陈醋"));
    // Several result fields come back as a QVariantList in the order they are named.
    EXPECT_EQ(ds.lookup("WL_ID", "C04", "TM;SJ"), QVariant(QVariantList{"690", 3.0}));
    EXPECT_TRUE(ds.lookup("WL_ID", "X", "WL_NAME").isNull());
    EXPECT_EQ(ds.recNo(), 2);
}

// The share-of-funds column: a calculated ratio of the total, sortable only
// through an index on the amount it comes from.
TEST_F(ItemsTest, CalculatedRatioFollowsTheData)
{
    ds.setOnCalcFields([](ClientDataSet &d) {
        const double total = d.sum("SJ");
        d.fieldByName("BL")->setAsFloat(total > 0 ? 100 * d.fieldByName("SJ")->asFloat() / total : 0);
    });
    // SJ totals 3 + 10 + 3 = 16, with a03's NULL adding nothing, so BL is 18.75, 62.5, 0 and
    // 18.75, which sum to 100.
    EXPECT_DOUBLE_EQ(ds.sum("BL"), 100);
    ds.addIndex("money", "SJ", "SJ");
    ds.setIndexName("money");
    ds.first();
    // The descending SJ index puts A01, priced 10, first: 100 * 10 / 16 = 62.5.
    EXPECT_DOUBLE_EQ(ds.fieldByName("BL")->asFloat(), 62.5);
}

// Rows loaded from a result: the sort reads the result's texts as they lie,
// a record written since then from its own values; both must order alike.
class LoadedRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QVariant null;
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // no GBK code: encoded as the substitute
        const QString grin = QString::fromUtf8("\xF0\x9F\x98\x81");  // the same substitute
        tovix::ResultSet rs;
        rs.columns = {{"ID", tovix::ColumnType::Text, 4, -1},
                      {"NAME", tovix::ColumnType::Text, 20, -1},
                      {"QTY", tovix::ColumnType::Decimal, 0, 2}};
        // Rows 4 and 6 hold texts that encode to the same substitute, rows 1 and 7 the same b, and
        // rows 2 and 8 a NULL quantity.
        rs.rows = {{QString("1"), QString("b"), 2.0},       {QString("2"), QString("B"), null},
                   {QString("3"), null, 1.0},               {QString("4"), smile, 2.0},
                   {QString("5"), QString("a"), 1.0},       {QString("6"), grin, 3.0},
                   {QString("7"), QString("b"), 2.0},       {QString("8"), QString::fromUtf8("陈"), null}};
        // The dataset has no fields of its own, so it takes them from the result's columns.
        ds.loadFromResultSet(rs);
    }
    // Clears the previous index and always builds a named one, even for plain ascending keys, then
    // returns the ID column in the new order.
    QStringList orderBy(const char *fields, const char *desc, const char *caseIns)
    {
        ds.clearIndexDefs();
        ds.setIndexFieldNames(QString());
        ds.addIndex("ix", fields, desc, caseIns);
        ds.setIndexName("ix");
        return column(ds, "ID");
    }
    ClientDataSet ds{"AdoQry_Main"};
};

TEST_F(LoadedRowsTest, IndexesOrderLoadedAndWrittenRowsAlike)
{
    // For QTY;NAME the two NULL quantities come first, B before 陈. Quantity 1 follows, with row
    // 3's NULL name before a, then quantity 2, where the substitute text comes before the two b
    // rows, which keep the order 1 then 7. Row 6, with quantity 3, comes last.
    const SortCase cases[] = {
        {"NULL first, texts equal once encoded and equal texts keep the load order", "NAME", "", "",
         {"3", "4", "6", "2", "5", "1", "7", "8"}},
        {"case-insensitive: B ties with the two b", "NAME", "", "NAME", {"3", "4", "6", "5", "1", "2", "7", "8"}},
        {"descending: ties still keep the load order, NULL last", "NAME", "NAME", "",
         {"8", "1", "7", "5", "2", "4", "6", "3"}},
        {"number then text", "QTY;NAME", "", "", {"2", "8", "3", "5", "4", "1", "7", "6"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderBy(c.fields, c.desc, c.caseIns), c.order);
    }

    // a written record's text ties with the equal loaded one
    ds.setIndexFieldNames(QString());
    ASSERT_TRUE(ds.locate("ID", "5"));
    ds.edit();
    // Row 5 now holds a written B, which must tie with row 2's loaded B and stay after it in load
    // order.
    ds.fieldByName("NAME")->setAsString("B");
    ds.post();
    EXPECT_EQ(orderBy("NAME", "", ""), QStringList({"3", "4", "6", "2", "5", "1", "7", "8"}));
    // a written NULL becomes a text among the loaded ones
    ASSERT_TRUE(ds.locate("ID", "3"));
    ds.edit();
    // Row 3's NULL becomes a written a. Without regard to case it follows the substitute texts of
    // 4 and 6 and comes before the four b and B rows, which tie and keep the load order 1, 2, 5,
    // 7.
    ds.fieldByName("NAME")->setAsString("a");
    ds.post();
    EXPECT_EQ(orderBy("NAME", "", "NAME"), QStringList({"4", "6", "3", "1", "2", "5", "7", "8"}));
}

} // namespace
