/*
 * Exercises DataSetModel over a bill dataset from the shared fixture. Qt's model tester checks the
 * begin/end contract while records are appended, inserted, cancelled, sorted, deleted, filtered,
 * emptied and closed. The other tests cover cell roles, flags, row signals, edits routed through
 * set-text handlers, cursor moves when another row is edited, and a model that outlives its
 * dataset. Before each fixture test the dataset gets two lines, A and B, and a model over it.
 */
#include "platform/widgets/dataset/dataset_model.h"
#include "platform/data/tests/bill_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace tovix::widgets;
using namespace tovix::widgets::test;

namespace {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineBill(ds);
        appendLine(ds, {"A", "苹果", 1, 2.5});
        appendLine(ds, {"B", "香蕉", 2, 3});
        model = std::make_unique<DataSetModel>(&ds);
    }
    // The column is looked up by field name, so the cases do not depend on the fixture's field
    // order.
    QModelIndex at(int row, const char *field) { return model->index(row, ds.fieldByName(field)->index()); }

    // ds is declared before model, so the model is destroyed first and unregisters from a dataset
    // that still exists.
    ClientDataSet ds{"Adoqry_Main"};
    std::unique_ptr<DataSetModel> model;
};

int g_modelFailures = 0;
// In Warning mode the tester logs contract breaks instead of aborting, and this handler counts
// messages containing FAIL so the test can fail on any of them.
void countModelFailures(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (msg.contains("FAIL"))
        ++g_modelFailures;
}

// Qt's own checks of the model contract while the dataset changes.
TEST(DataSetModelContract, PassesTheModelTester)
{
    ClientDataSet ds("cds");
    ds.addField("WL_ID", FieldType::String, 20);
    ds.addField("SL", FieldType::Float);
    ds.createDataSet();
    DataSetModel model(&ds);
    g_modelFailures = 0;
    const QtMessageHandler old = qInstallMessageHandler(countModelFailures);
    {
        // The tester lives in an inner scope, so it is destroyed while the counting handler is
        // still installed.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        for (const char *id : {"C", "A", "B"}) {
            ds.append();
            ds.fieldByName("WL_ID")->setAsString(id);
            ds.post();
        }
        ds.first();
        // Insert then cancel adds and removes an unposted row; the sort, the edit, the delete, the
        // filter, emptyDataSet and close each change rows under the tester's watch.
        ds.insert();
        ds.cancel();
        ds.setIndexFieldNames("WL_ID");
        ds.last();
        ds.edit();
        ds.fieldByName("WL_ID")->setAsString("0");
        ds.post();
        ds.deleteRecord();
        ds.setFiltered(true);
        ds.emptyDataSet();
        ds.close();
    }
    qInstallMessageHandler(old);
    EXPECT_EQ(g_modelFailures, 0);
}

TEST_F(ModelTest, ShowsFieldsAsColumnsAndRecordsAsRows)
{
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), ds.fieldCount());
    EXPECT_EQ(model->headerData(ds.fieldByName("WL_NAME")->index(), Qt::Horizontal).toString(), QString::fromUtf8("品名"));
    EXPECT_EQ(model->headerData(1, Qt::Vertical).toInt(), 2);

    struct Cell {
        int row;
        const char *field;
        int role;
        QVariant expected;
    };
    const Cell cells[] = {
        {0, "AUTOID", Qt::DisplayRole, "1"},
        {1, "AUTOID", Qt::DisplayRole, "2"},
        {1, "WL_NAME", Qt::DisplayRole, QString::fromUtf8("香蕉")},
        {0, "DJ", Qt::DisplayRole, "2.50"},
        {0, "DJ", Qt::EditRole, "2.5"},
        {0, "DJ", DataSetModel::ValueRole, 2.5},
        {0, "XH", Qt::DisplayRole, ""},
        {0, "XH", DataSetModel::ValueRole, QVariant()},
        {0, "DJ", Qt::TextAlignmentRole, QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter))},
        {0, "WL_ID", Qt::TextAlignmentRole, QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter))},
        {0, "VIPF", Qt::CheckStateRole, int(Qt::Unchecked)},
        {0, "WL_ID", Qt::CheckStateRole, QVariant()},
        {5, "WL_ID", Qt::DisplayRole, QVariant()},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(c.row) + " role " + std::to_string(c.role));
        const QVariant v = model->data(model->index(c.row, ds.fieldByName(c.field)->index()), c.role);
        // A check state is compared as an int, because the model returns a Qt::CheckState value
        // while the case holds an int.
        if (c.role == Qt::CheckStateRole && v.isValid())
            EXPECT_EQ(v.toInt(), c.expected.toInt());
        else
            EXPECT_EQ(v, c.expected);
    }
    EXPECT_FALSE(model->flags(at(0, "AUTOID")) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(at(0, "SL")) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(at(0, "VIPF")) & Qt::ItemIsUserCheckable);
    // Flags read the field on each call, so the read-only change takes effect without any model
    // event.
    ds.fieldByName("SL")->setReadOnly(true);
    EXPECT_FALSE(model->flags(at(0, "SL")) & Qt::ItemIsEditable);
}

TEST_F(ModelTest, FollowsInsertsDeletesAndSorting)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy current(model.get(), &DataSetModel::currentRowChanged);
    ds.first();
    ds.insert();
    // The inserted row shows at once, before it is posted.
    EXPECT_EQ(model->rowCount(), 3);
    ds.fieldByName("WL_ID")->setAsString("0");
    ds.post();
    ds.last();
    ds.deleteRecord();
    ds.append();
    ds.cancel();
    // The two inserts come from insert and append; the two removes come from deleteRecord and
    // cancelling the appended line.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_GE(current.count(), 3);
    EXPECT_EQ(model->currentRow(), ds.recNo() - 1);

    ds.setIndexFieldNames("WL_ID");
    // The new sort order arrives as one reset, after which the line '0' sorts first.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model->data(model->index(0, ds.fieldByName("WL_ID")->index())).toString(), "0");

    ds.disableControls();
    for (int i = 0; i < 5; ++i)
        appendLine(ds, {"X", "x", 1, 1});
    // A disabled dataset sends no events, so the model keeps its old count until enableControls
    // sends one reset covering all five lines.
    EXPECT_EQ(model->rowCount(), 2); // nothing told while disabled
    ds.enableControls();
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model->rowCount(), 7);
}

TEST_F(ModelTest, EditingThroughTheModelIsTypedInput)
{
    int setTextCalls = 0;
    // The handler posts by itself, so setData leaves the record in Browse state; MONEY becomes 4 ×
    // 2.5 = 10.00.
    ds.fieldByName("SL")->setOnSetText([&](Field &f, const QString &text) {
        ++setTextCalls;
        f.setAsString(text);
        f.dataSet()->fieldByName("MONEY")->setAsFloat(f.asFloat() * f.dataSet()->fieldByName("DJ")->asFloat());
        f.dataSet()->post(); // a handler may post
    });
    QSignalSpy failed(model.get(), &DataSetModel::editFailed);
    ds.last();
    EXPECT_TRUE(model->setData(at(0, "SL"), "4"));
    EXPECT_EQ(setTextCalls, 1);
    // The cursor started on the last line and moved to row 0 for the edit.
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(model->data(at(0, "MONEY")).toString(), "10.00");

    // abc is not a valid number for DJ, so setData fails, editFailed fires once, and the record
    // stays in edit state until cancelled.
    EXPECT_FALSE(model->setData(at(1, "DJ"), "abc"));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.cancel();

    // Qt::Checked passed as an int sets the boolean, and the edit stays pending until post.
    EXPECT_TRUE(model->setData(at(1, "VIPF"), int(Qt::Checked), Qt::CheckStateRole));
    ds.post();
    EXPECT_EQ(model->data(at(1, "VIPF"), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

TEST_F(ModelTest, EditingAnotherRowDropsAnEmptyNewLineAndKeepsTheTarget)
{
    ds.first();
    ds.insert(); // an empty line above "A", never filled in
    ASSERT_EQ(model->rowCount(), 3);
    // B is row 2 while the empty line sits at row 0; leaving that line drops it, yet the edit
    // still lands on B.
    const QModelIndex b = at(2, "WL_NAME");
    EXPECT_TRUE(model->setData(b, "梨"));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(ds.fieldByName("WL_ID")->asString(), "B");
    EXPECT_EQ(ds.fieldByName("WL_NAME")->asString(), QString::fromUtf8("梨"));
}

TEST_F(ModelTest, OutlivesItsDataSet)
{
    auto owned = std::make_unique<ClientDataSet>("tmp");
    defineBill(*owned);
    DataSetModel m(owned.get());
    // Destroying the dataset sends Destroyed, which leaves the model empty and detached.
    owned.reset();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.dataSet(), nullptr);
}

} // namespace
