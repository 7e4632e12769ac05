#include "platform/data/tests/bill_fixture.h"

#include "platform/core/silent_abort.h"
#include "platform/data/controls_disabled.h"

#include <functional>
#include <stdexcept>
#include <utility>

using namespace tovix::data;
using namespace tovix::data::test;

namespace {

class BillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineBill(ds);
        appendLine(ds, {"A", "苹果", 1, 2.5});
        appendLine(ds, {"B", "香蕉", 2, 3});
        appendLine(ds, {"C", "橙子", 3, 4});
    }
    Field *f(const char *name) { return ds.fieldByName(name); }
    ClientDataSet ds{"Adoqry_Main"};
};

// ---------------------------------------------------------------- states and cursor

struct StateCase {
    const char *name;
    std::function<void(ClientDataSet &)> ops;
    DataSetState state;
    int count;
    int recNo;
    bool bof;
    bool eof;
};

TEST_F(BillTest, StatesAndCursorFollowEachOperation)
{
    const StateCase cases[] = {
        {"first", [](ClientDataSet &d) { d.first(); }, DataSetState::Browse, 3, 1, true, false},
        {"last", [](ClientDataSet &d) { d.last(); }, DataSetState::Browse, 3, 3, false, true},
        {"next past the end", [](ClientDataSet &d) { d.last(); d.next(); }, DataSetState::Browse, 3, 3, false, true},
        {"prior before the start", [](ClientDataSet &d) { d.first(); d.prior(); }, DataSetState::Browse, 3, 1, true, false},
        {"moveBy clamps", [](ClientDataSet &d) { d.first(); d.moveBy(10); }, DataSetState::Browse, 3, 3, false, true},
        {"append", [](ClientDataSet &d) { d.first(); d.append(); }, DataSetState::Insert, 4, 4, false, true},
        {"insert before the current", [](ClientDataSet &d) { d.setRecNo(2); d.insert(); }, DataSetState::Insert, 4, 2, false, false},
        {"edit", [](ClientDataSet &d) { d.setRecNo(2); d.edit(); }, DataSetState::Edit, 3, 2, false, false},
        {"cancel an append", [](ClientDataSet &d) { d.append(); d.cancel(); }, DataSetState::Browse, 3, 3, false, false},
        {"cancel an insert", [](ClientDataSet &d) { d.setRecNo(2); d.insert(); d.cancel(); }, DataSetState::Browse, 3, 2, false, false},
        {"unchanged append is dropped on scroll", [](ClientDataSet &d) { d.append(); d.first(); }, DataSetState::Browse, 3, 1, true, false},
        {"changed append is posted on scroll",
         [](ClientDataSet &d) { d.append(); d.fieldByName("WL_ID")->setAsString("D"); d.first(); },
         DataSetState::Browse, 4, 1, true, false},
        {"delete in the middle lands on the next", [](ClientDataSet &d) { d.setRecNo(2); d.deleteRecord(); }, DataSetState::Browse, 2, 2, false, false},
        {"delete the last lands on the new last", [](ClientDataSet &d) { d.last(); d.deleteRecord(); }, DataSetState::Browse, 2, 2, false, true},
        {"delete while inserting cancels", [](ClientDataSet &d) { d.append(); d.deleteRecord(); }, DataSetState::Browse, 3, 3, false, false},
        {"delete everything", [](ClientDataSet &d) { d.last(); while (!d.isEmpty()) d.deleteRecord(); }, DataSetState::Browse, 0, 0, true, true},
        {"empty dataset", [](ClientDataSet &d) { d.emptyDataSet(); }, DataSetState::Browse, 0, 0, true, true},
        {"edit on an empty dataset appends", [](ClientDataSet &d) { d.emptyDataSet(); d.edit(); }, DataSetState::Insert, 1, 1, false, true},
        {"close", [](ClientDataSet &d) { d.close(); }, DataSetState::Inactive, 0, 0, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSet d("d");
        defineBill(d);
        for (const char *id : {"A", "B", "C"})
            appendLine(d, {id, "x", 1, 1});
        c.ops(d);
        EXPECT_EQ(d.state(), c.state);
        EXPECT_EQ(d.recordCount(), c.count);
        EXPECT_EQ(d.recNo(), c.recNo);
        EXPECT_EQ(d.bof(), c.bof);
        EXPECT_EQ(d.eof(), c.eof);
    }
}

TEST_F(BillTest, WalkingWithNextVisitsEveryRowOnce)
{
    QStringList seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen << f("WL_ID")->asString();
    EXPECT_EQ(seen, QStringList({"A", "B", "C"}));
}

TEST_F(BillTest, DeletingFromTheLastLineEmptiesTheBillInReverseOrder)
{
    QString description;
    ds.last();
    while (!ds.isEmpty()) {
        description += f("WL_NAME")->asString() + " / ";
        ds.deleteRecord();
    }
    EXPECT_EQ(description, QString::fromUtf8("橙子 / 香蕉 / 苹果 / "));
}

TEST_F(BillTest, EditCancelRestoresAndPostKeeps)
{
    ds.setRecNo(2);
    ds.edit();
    f("SL")->setAsFloat(9);
    EXPECT_EQ(f("SL")->asFloat(), 9);
    ds.cancel();
    EXPECT_EQ(f("SL")->asFloat(), 2);
    ds.edit();
    f("SL")->setAsFloat(7);
    ds.post();
    EXPECT_EQ(f("SL")->asFloat(), 7);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

TEST_F(BillTest, AssignmentOutsideEditIsRefused)
{
    EXPECT_THROW(f("SL")->setAsFloat(1), DataSetError);
    EXPECT_THROW(f("AUTOID")->setAsInteger(1), DataSetError);
    EXPECT_THROW(ds.fieldByName("NOPE"), DataSetError);
    EXPECT_EQ(ds.findField("nope"), nullptr);
    EXPECT_EQ(ds.findField("wl_id"), f("WL_ID")); // names without case
}

// ---------------------------------------------------------------- typed values

struct TextCase {
    const char *field;
    const char *text;
    QVariant stored; // invalid: NULL
    bool refused;
};

TEST_F(BillTest, TypedInputIsParsedPerFieldType)
{
    const TextCase cases[] = {
        {"SL", "2.5", 2.5, false},
        {"SL", " -3 ", -3.0, false},
        {"SL", "", QVariant(), false},
        {"SL", "abc", QVariant(), true},
        {"SL", "1,000", QVariant(), true},
        {"DJ", "1.23456", 1.2346, false},
        {"DJ", "1.00005", 1.0001, false},
        {"DJ", "-2.34565", -2.3457, false},
        {"DJ", "2.34564", 2.3456, false},
        {"XH", "65535", qlonglong(65535), false},
        {"XH", "65536", QVariant(), true},
        {"XH", "-1", QVariant(), true},
        {"XH", "1.5", QVariant(), true},
        {"VIPF", "True", true, false},
        {"VIPF", "0", false, false},
        {"VIPF", "maybe", QVariant(), true},
        {"BDATE", "2026-12-01", QDateTime(QDate(2026, 12, 1), QTime(0, 0)), false},
        {"BDATE", "2026-1-5 8:05:09", QDateTime(QDate(2026, 1, 5), QTime(8, 5, 9)), false},
        {"BDATE", "2026-02-30", QVariant(), true},
        {"WL_ID", "", QString(""), false},
        // varchar(20): texts are refused past 20 code page 936 bytes, never cut
        {"WL_ID", "ABCDEFGHIJKLMNOPQRST", QString("ABCDEFGHIJKLMNOPQRST"), false},
        {"WL_ID", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", QVariant(), true},
        {"WL_ID", "条码条码条码条码条码", QString::fromUtf8("条码条码条码条码条码"), false},
        {"WL_ID", "条码条码条码条码条码条码", QVariant(), true},
        {"WL_ID", "€€€€€€€€€€€€€€€€€€€€", QString::fromUtf8("€€€€€€€€€€€€€€€€€€€€"), false},
        {"WL_ID", "条码条码条码条码条码a", QVariant(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.text + "'");
        ds.first();
        ds.edit();
        f(c.field)->clear();
        if (c.refused) {
            EXPECT_THROW(f(c.field)->setText(QString::fromUtf8(c.text)), DataSetError);
            EXPECT_TRUE(f(c.field)->isNull());
        } else {
            f(c.field)->setText(QString::fromUtf8(c.text));
            EXPECT_EQ(f(c.field)->value(), c.stored);
            EXPECT_EQ(f(c.field)->isNull(), !c.stored.isValid());
        }
        ds.cancel();
    }
}

TEST_F(BillTest, CurrencyAccessRoundsFloatFieldsToFourDecimals)
{
    ds.first();
    ds.edit();
    f("SL")->setAsCurrency(1.23456);
    EXPECT_DOUBLE_EQ(f("SL")->asFloat(), 1.2346);
    f("SL")->setAsFloat(2.00005);
    EXPECT_DOUBLE_EQ(f("SL")->asFloat(), 2.00005);
    EXPECT_DOUBLE_EQ(f("SL")->asCurrency(), 2.0001);
}

TEST_F(BillTest, DisplayAndEditTexts)
{
    ds.first();
    ds.edit();
    f("DJ")->setAsFloat(3.5);
    f("SL")->setAsFloat(0.1 + 0.2);
    f("BDATE")->setAsDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    f("VIPF")->setAsBoolean(true);
    f("XH")->setAsInteger(12);
    EXPECT_EQ(f("DJ")->displayText(), "3.50");
    EXPECT_EQ(f("DJ")->text(), "3.5");
    EXPECT_EQ(f("SL")->asString(), "0.3");
    EXPECT_EQ(f("BDATE")->asString(), "2026-03-04 05:06:07");
    f("BDATE")->setDisplayFormat("yyyy-mm-dd");
    EXPECT_EQ(f("BDATE")->displayText(), "2026-03-04");
    EXPECT_EQ(f("VIPF")->asString(), "True");
    // Shown and printed in words; the text code reads stays as it was.
    EXPECT_EQ(f("VIPF")->displayText(), QString::fromUtf8("是"));
    f("VIPF")->setAsBoolean(false);
    EXPECT_EQ(f("VIPF")->displayText(), QString::fromUtf8("否"));
    EXPECT_EQ(f("VIPF")->text(), "False");
    EXPECT_EQ(f("XH")->asString(), "12");
    f("SL")->clear();
    EXPECT_EQ(f("SL")->displayText(), "");
    EXPECT_EQ(f("SL")->asFloat(), 0);
    EXPECT_EQ(f("WL_NAME")->displayLabel(), QString::fromUtf8("品名"));
    EXPECT_EQ(f("MONEY")->displayLabel(), "MONEY");
}

// ---------------------------------------------------------------- events

TEST_F(BillTest, SetTextHandlerRunsOnlyForTypedInput)
{
    int calls = 0;
    QString typed;
    f("SL")->setOnSetText([&](Field &field, const QString &text) {
        ++calls;
        typed = text;
        field.setAsString(text); // storing inside the handler does not call it again
    });
    ds.first();
    ds.edit();
    f("SL")->setAsFloat(5);
    f("SL")->setValue(6);
    f("SL")->setAsString("7");
    EXPECT_EQ(calls, 0);
    f("SL")->setText("8");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(typed, "8");
    EXPECT_EQ(f("SL")->asFloat(), 8);

    // detached, typed input stores directly; re-attached, it runs again
    const auto handler = f("SL")->onSetText();
    f("SL")->setOnSetText(nullptr);
    f("SL")->setText("9");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f("SL")->asFloat(), 9);
    f("SL")->setOnSetText(handler);
    f("SL")->setText("10");
    EXPECT_EQ(calls, 2);
}

// The line arithmetic of the document editors: the handler stores the typed
// number, then detaches the handlers of the three fields while it recomputes.
TEST_F(BillTest, HandlerDetachesAndReattachesItselfWhileRecomputing)
{
    int calls = 0;
    std::function<void(Field &, const QString &)> setFloatText;
    setFloatText = [&](Field &field, const QString &text) {
        ++calls;
        field.setAsString(text);
        ClientDataSet &d = *field.dataSet();
        for (const char *n : {"SL", "DJ", "MONEY"})
            d.fieldByName(n)->setOnSetText(nullptr);
        d.fieldByName("MONEY")->setText(QString::number(d.fieldByName("SL")->asFloat() * d.fieldByName("DJ")->asFloat()));
        for (const char *n : {"SL", "DJ", "MONEY"})
            d.fieldByName(n)->setOnSetText(setFloatText);
    };
    for (const char *n : {"SL", "DJ", "MONEY"})
        f(n)->setOnSetText(setFloatText);
    ds.setRecNo(2);
    ds.edit();
    f("SL")->setText("4");
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(f("MONEY")->asFloat(), 12);
    EXPECT_TRUE(f("MONEY")->onSetText() != nullptr);
}

// The price picker posts the line from inside the price field's handler.
TEST_F(BillTest, PostingFromInsideASetTextHandler)
{
    f("DJ")->setOnSetText([&](Field &field, const QString &text) {
        field.setAsString(text);
        if (field.asFloat() != 0)
            return;
        ClientDataSet &d = *field.dataSet();
        if (d.state() != DataSetState::Edit && d.state() != DataSetState::Insert)
            d.edit();
        d.fieldByName("DJ")->setAsFloat(6.5);
        d.fieldByName("MONEY")->setAsFloat(6.5 * d.fieldByName("SL")->asFloat());
        d.post();
    });
    ds.setRecNo(3);
    ds.edit();
    f("DJ")->setText("0");
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_DOUBLE_EQ(f("DJ")->asFloat(), 6.5);
    EXPECT_DOUBLE_EQ(f("MONEY")->asFloat(), 19.5);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Inserted);

    // the same while appending a new line under an index
    ds.setIndexFieldNames("WL_ID");
    ds.append();
    f("WL_ID")->setAsString("0");
    f("SL")->setAsFloat(2);
    f("DJ")->setText("0");
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(f("WL_ID")->asString(), "0");
    EXPECT_EQ(ds.recNo(), 1); // the posted line took its place in the index
    EXPECT_DOUBLE_EQ(f("MONEY")->asFloat(), 13);
}

TEST_F(BillTest, ValidateHandlerCanRefuseAChange)
{
    f("SL")->setOnValidate([](Field &field) {
        if (field.asFloat() < 0)
            throw DataSetError("数量不能为负");
    });
    ds.first();
    ds.edit();
    f("SL")->setAsFloat(4);
    EXPECT_THROW(f("SL")->setText("-1"), DataSetError);
    EXPECT_EQ(f("SL")->asFloat(), 4);
}

TEST_F(BillTest, BeforePostCanCompleteOrStopThePost)
{
    ds.setBeforePost([](ClientDataSet &d) {
        if (d.fieldByName("WL_ID")->asString().isEmpty())
            throw tovix::SilentAbort();
        d.fieldByName("MONEY")->setAsFloat(d.fieldByName("SL")->asFloat() * d.fieldByName("DJ")->asFloat());
    });
    ds.first();
    ds.edit();
    f("SL")->setAsFloat(10);
    ds.post();
    EXPECT_DOUBLE_EQ(f("MONEY")->asFloat(), 25);
    ds.append();
    EXPECT_THROW(ds.post(), tovix::SilentAbort);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.setBeforePost(nullptr);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(BillTest, AfterScrollFiresWhenTheRecordChanges)
{
    QStringList visited;
    ds.setAfterScroll([&](ClientDataSet &d) { visited << d.fieldByName("WL_ID")->asString(); });
    ds.first();
    ds.next();
    ds.next();
    ds.next(); // already at the end: no scroll
    ds.locate("WL_ID", "A");
    EXPECT_EQ(visited, QStringList({"A", "B", "C", "A"}));
}

TEST_F(BillTest, CalculatedFieldSeesTheRecordItComputes)
{
    const int autoid = f("AUTOID")->index();
    EXPECT_EQ(ds.valueAt(0, autoid), 1);
    EXPECT_EQ(ds.valueAt(2, autoid), 3);
    ds.setRecNo(2);
    EXPECT_EQ(f("AUTOID")->asInteger(), 2);
    ds.addIndex("back", "WL_ID", "WL_ID");
    ds.setIndexName("back");
    EXPECT_EQ(column(ds, "WL_ID"), QStringList({"C", "B", "A"}));
    EXPECT_EQ(column(ds, "AUTOID"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(ds.recNo(), 2); // the cursor stayed on B
}

TEST_F(BillTest, DataChangeNotificationsAndDisabledControls)
{
    int whole = 0;
    QStringList fields;
    ds.setOnDataChange([&](ClientDataSet &, Field *field) {
        if (field)
            fields << field->fieldName();
        else
            ++whole;
    });
    ds.first();
    ds.edit();
    f("SL")->setAsFloat(3);
    ds.post();
    EXPECT_EQ(fields, QStringList({"SL"}));
    EXPECT_GE(whole, 2);

    whole = 0;
    fields.clear();
    ds.disableControls();
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        f("SL")->setAsFloat(1);
        ds.post();
    }
    ds.enableControls();
    EXPECT_EQ(whole + fields.size(), 0);
    ds.enableControls();
    EXPECT_EQ(whole, 1);
    EXPECT_TRUE(fields.isEmpty());

    // The guard enables them again when its scope is left by a throw.
    try {
        ControlsDisabled quiet(ds);
        EXPECT_TRUE(ds.controlsDisabled());
        throw std::runtime_error("refused");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(ds.controlsDisabled());
}

// ---------------------------------------------------------------- lookup fields, filters, aggregates

TEST(DataSetLookup, LookupFieldShowsAndSetsTheKey)
{
    ClientDataSet units("DataSetDW");
    units.addField("DW_ID", FieldType::String, 2);
    units.addField("DW_NAME", FieldType::String, 6);
    units.createDataSet();
    for (auto [id, name] : {std::pair{"01", "个"}, {"02", "箱"}}) {
        units.append();
        units.fieldByName("DW_ID")->setAsString(id);
        units.fieldByName("DW_NAME")->setAsString(QString::fromUtf8(name));
        units.post();
    }
    ClientDataSet lines("DataSetDJ");
    lines.addField("DW_ID", FieldType::String, 2);
    Field *name = lines.addLookupField("dw_name", FieldType::String, 6, &units, "DW_ID", "DW_ID", "DW_NAME");
    lines.createDataSet();
    lines.append();
    lines.fieldByName("DW_ID")->setAsString("02");
    EXPECT_EQ(name->asString(), QString::fromUtf8("箱"));
    name->setAsString(QString::fromUtf8("个"));
    EXPECT_EQ(lines.fieldByName("DW_ID")->asString(), "01");
    EXPECT_THROW(name->setAsString(QString::fromUtf8("吨")), DataSetError);
    lines.post();
    EXPECT_EQ(units.recNo(), 2); // looking up did not move the other dataset
}

TEST_F(BillTest, FilterHidesRowsAndAggregatesFollowIt)
{
    EXPECT_DOUBLE_EQ(ds.sum("MONEY"), 2.5 + 6 + 12);
    EXPECT_EQ(ds.count("WL_ID"), 3);
    EXPECT_EQ(ds.count("XH"), 0);
    ds.setOnFilterRecord([](ClientDataSet &d) { return d.fieldByName("SL")->asFloat() >= 2; });
    ds.setFiltered(true);
    EXPECT_EQ(column(ds, "WL_ID"), QStringList({"B", "C"}));
    EXPECT_DOUBLE_EQ(ds.sum("MONEY"), 18);
    // a posted row that no longer passes leaves the view
    ds.first();
    ds.edit();
    f("SL")->setAsFloat(0);
    ds.post();
    EXPECT_EQ(column(ds, "WL_ID"), QStringList({"C"}));
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 3);
}

// ---------------------------------------------------------------- loading a result set

TEST(DataSetLoad, ColumnsBecomeFieldsWhenTheDataSetHasNone)
{
    tovix::ResultSet rs;
    rs.columns = {{"NOID", tovix::ColumnType::Text, 12, -1},
                  {"SL", tovix::ColumnType::Decimal, 0, 2},
                  {"T", tovix::ColumnType::Boolean, 0, -1},
                  {"BDATE", tovix::ColumnType::DateTime, 0, -1}};
    rs.rows = {{QString("0010001"), 1.5, true, QDateTime(QDate(2026, 1, 2), QTime(3, 4))},
               {QVariant(), QVariant(), false, QVariant()}};
    ClientDataSet ds("AdoQry_Tmp");
    ds.loadFromResultSet(rs);
    ASSERT_EQ(ds.fieldCount(), 4);
    EXPECT_EQ(ds.fieldByName("NOID")->dataType(), FieldType::String);
    EXPECT_EQ(ds.fieldByName("NOID")->size(), 12);
    EXPECT_EQ(ds.fieldByName("T")->dataType(), FieldType::Boolean);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.fieldByName("T")->asBoolean());
    ds.next();
    EXPECT_TRUE(ds.fieldByName("NOID")->isNull());
    EXPECT_TRUE(ds.fieldByName("SL")->isNull());

    // a second query with other columns replaces the fields
    tovix::ResultSet other;
    other.columns = {{"X", tovix::ColumnType::Integer, 0, -1}};
    other.rows = {{qlonglong(5)}};
    ds.loadFromResultSet(other);
    EXPECT_EQ(ds.fieldCount(), 1);
    EXPECT_EQ(ds.fieldByName("X")->asInteger(), 5);
}

struct LoadCase {
    const char *field;
    tovix::ColumnType type;
    QVariant source;
    QVariant stored;
};

TEST(DataSetLoad, ColumnValuesAreConvertedToTheFieldsOfTheForm)
{
    const LoadCase cases[] = {
        {"T", tovix::ColumnType::Integer, qlonglong(1), true},
        {"T", tovix::ColumnType::Integer, qlonglong(0), false},
        {"T", tovix::ColumnType::Text, QString("True"), true},
        {"T", tovix::ColumnType::Text, QString("false"), false},
        {"D", tovix::ColumnType::Text, QString("2026-12-12"), QDateTime(QDate(2026, 12, 12), QTime(0, 0))},
        {"D", tovix::ColumnType::Text, QString("2026-12-12 08:30:15.250"),
         QDateTime(QDate(2026, 12, 12), QTime(8, 30, 15, 250))},
        {"XH", tovix::ColumnType::Integer, qlonglong(7), qlonglong(7)},
        {"XH", tovix::ColumnType::Decimal, 7.0, qlonglong(7)},
        {"N", tovix::ColumnType::Integer, qlonglong(3), QString("3")},
        {"M", tovix::ColumnType::Text, QString("12.5"), 12.5},
        {"M", tovix::ColumnType::Integer, QVariant(), QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        ClientDataSet ds("cds");
        ds.addField("T", FieldType::Boolean);
        ds.addField("D", FieldType::DateTime);
        ds.addField("XH", FieldType::Word);
        ds.addField("N", FieldType::String, 10);
        ds.addField("M", FieldType::Float);
        ds.addField("ONLY_MINE", FieldType::Integer);
        tovix::ResultSet rs;
        rs.columns = {{c.field, c.type, 0, -1}, {"EXTRA", tovix::ColumnType::Text, 0, -1}};
        rs.rows = {{c.source, QString("x")}};
        ds.loadFromResultSet(rs);
        EXPECT_EQ(ds.fieldCount(), 6);
        EXPECT_EQ(ds.fieldByName(c.field)->value(), c.stored);
        EXPECT_TRUE(ds.fieldByName("ONLY_MINE")->isNull());
    }
}

// A result that does not fit, given as a copy or by move, leaves the old data.
TEST(DataSetLoad, AValueThatDoesNotFitLeavesTheOldData)
{
    for (bool byMove : {false, true}) {
        SCOPED_TRACE(byMove ? "by move" : "as a copy");
        ClientDataSet ds("cds");
        ds.addField("XH", FieldType::Word);
        ds.createDataSet();
        ds.append();
        ds.fieldByName("XH")->setAsInteger(1);
        ds.post();
        tovix::ResultSet rs;
        rs.columns = {{"XH", tovix::ColumnType::Integer, 0, -1}};
        rs.rows = {{qlonglong(2)}, {qlonglong(70000)}};
        if (byMove)
            EXPECT_THROW(ds.loadFromResultSet(std::move(rs)), DataSetError);
        else
            EXPECT_THROW(ds.loadFromResultSet(rs), DataSetError);
        EXPECT_EQ(ds.recordCount(), 1);
        EXPECT_EQ(ds.fieldByName("XH")->asInteger(), 1);
    }
}

// Given by move, the result's rows are taken over: the dataset holds what a
// copy would hold, also for rows shorter or longer than the columns, values
// of another type and NULLs of a type.
TEST(DataSetLoad, TakingTheRowsLoadsWhatACopyLoads)
{
    tovix::ResultSet rs;
    rs.columns = {{"T", tovix::ColumnType::Text, 0, -1},
                  {"XH", tovix::ColumnType::Integer, 0, -1},
                  {"N", tovix::ColumnType::Text, 4, -1},
                  {"M", tovix::ColumnType::Decimal, 0, 2}};
    rs.rows = {{QString("True"), qlonglong(7), QString("0010001"), 1.5},
               {QString("false"), QVariant(QMetaType(QMetaType::LongLong)), QString("ab"), QVariant()},
               {QString("True")},
               {QVariant(), qlonglong(2), QString(""), 2.25, QString("beyond the columns")}};
    auto withFields = [](ClientDataSet &ds) {
        ds.addField("T", FieldType::Boolean);
        ds.addField("XH", FieldType::Word);
        ds.addField("N", FieldType::String, 4);
        ds.addField("M", FieldType::Float);
    };
    for (bool ownFields : {false, true}) {
        SCOPED_TRACE(ownFields ? "fields of the form" : "fields from the columns");
        ClientDataSet copied("copied"), taken("taken");
        if (ownFields) {
            withFields(copied);
            withFields(taken);
        }
        copied.loadFromResultSet(rs);
        tovix::ResultSet given = rs;
        taken.loadFromResultSet(std::move(given));
        ASSERT_EQ(taken.recordCount(), copied.recordCount());
        ASSERT_EQ(taken.fieldCount(), copied.fieldCount());
        for (int row = 0; row < copied.recordCount(); ++row)
            for (int f = 0; f < copied.fieldCount(); ++f) {
                SCOPED_TRACE(testing::Message() << "row " << row << " field " << f);
                const QVariant want = copied.valueAt(row, f), got = taken.valueAt(row, f);
                EXPECT_EQ(got.isValid(), want.isValid());
                EXPECT_EQ(got.typeId(), want.typeId());
                EXPECT_EQ(got, want);
            }
        EXPECT_TRUE(given.rows.empty());
    }
}

} // namespace

namespace {

// Parts of one result, as a report loads them: rows N = first .. first + n - 1.
tovix::ResultSet partOfResult(int first, int n)
{
    tovix::ResultSet rs;
    rs.columns = {{"N", tovix::ColumnType::Integer, 0, -1},
                  {"NAME", tovix::ColumnType::Text, 20, -1},
                  {"SL", tovix::ColumnType::Decimal, 0, 2}};
    for (int i = first; i < first + n; ++i)
        rs.rows.push_back({qlonglong(i), i % 2 ? QVariant(QStringLiteral("饮料")) : QVariant(),
                           // a whole number in a decimal column arrives as an integer
                           i % 3 ? QVariant(i / 2.0) : QVariant(qlonglong(i))});
    return rs;
}

struct EventLog : DataSetObserver {
    std::vector<DataSetEvent> events;
    void dataSetEvent(ClientDataSet &, const DataSetEvent &e) override { events.push_back(e); }
};

// Further parts come after the rows loaded: views are told of the rows
// inserted (no reset), the cursor stays, each value as a load gives it.
TEST(DataSetLoad, PartsOfAResultAppendAfterTheRows)
{
    ClientDataSet ds("AdoQry_Main");
    ds.loadFromResultSet(partOfResult(0, 10));
    ds.setRecNo(4);
    EventLog log;
    ds.addObserver(&log);
    ds.appendFromResultSet(partOfResult(10, 25));
    ds.appendFromResultSet(partOfResult(35, 5));
    ds.removeObserver(&log);
    ASSERT_EQ(ds.recordCount(), 40);
    EXPECT_EQ(ds.recNo(), 4);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(ds.valueAt(i, 0), QVariant(qlonglong(i))) << i;
        EXPECT_EQ(ds.valueAt(i, 1), i % 2 ? QVariant(QStringLiteral("饮料")) : QVariant()) << i;
        const QVariant sl = ds.valueAt(i, 2);
        EXPECT_EQ(sl.typeId(), QMetaType::Double) << i;
        EXPECT_EQ(sl.toDouble(), i % 3 ? i / 2.0 : double(i)) << i;
    }
    ASSERT_EQ(log.events.size(), 4u);
    const struct {
        DataSetEvent::Kind kind;
        int row, count;
    } expected[] = {{DataSetEvent::AboutToInsertRow, 10, 25},
                    {DataSetEvent::RowInserted, 10, 25},
                    {DataSetEvent::AboutToInsertRow, 35, 5},
                    {DataSetEvent::RowInserted, 35, 5}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(log.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(log.events[i].row, expected[i].row) << i;
        EXPECT_EQ(log.events[i].count, expected[i].count) << i;
    }
    EXPECT_DOUBLE_EQ(ds.sum("N"), 39 * 40 / 2);
    // An index sorts the new rows in; the current record stays current.
    ds.setRecNo(3); // N = 2
    ds.addIndex("BYNAME", "NAME;N", "N");
    ds.setIndexName("BYNAME");
    const qlonglong current = ds.fieldByName("N")->asInteger();
    ds.appendFromResultSet(partOfResult(40, 4));
    EXPECT_EQ(ds.recordCount(), 44);
    EXPECT_EQ(ds.fieldByName("N")->asInteger(), current);
    EXPECT_EQ(ds.valueAt(0, 0), QVariant(qlonglong(42))); // NULL names first, N descending
    // A part of other columns is refused, the rows stay.
    tovix::ResultSet other;
    other.columns = {{"X", tovix::ColumnType::Integer, 0, -1}};
    other.rows = {{qlonglong(5)}};
    EXPECT_THROW(ds.appendFromResultSet(other), DataSetError);
    EXPECT_EQ(ds.recordCount(), 44);
}

} // namespace
