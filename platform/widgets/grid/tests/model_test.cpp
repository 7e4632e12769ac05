// The grid's model over a client dataset: Qt's contract, what the cells show,
// following the dataset's changes, and editing through it as typed input.
#include "platform/data/tests/bill_fixture.h"
#include "platform/data/tests/random_edits.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>

using namespace tovix::widgets;
using namespace tovix::data;
using namespace tovix::data::test;

namespace {

// Set to zero by each ModelFailureCount and raised by countModelFailures, so a test reads how many
// complaints arrived while its counter lived.
int g_modelFailures = 0;
void countModelFailures(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    // Any message that contains "FAIL" counts. Every message goes only here and never to the
    // previous handler while this one is installed.
    if (msg.contains("FAIL"))
        ++g_modelFailures;
}

// Counts the model tester's complaints while it lives.
struct ModelFailureCount {
    // The comma expression zeroes the count before the handler is installed. The destructor puts
    // back the handler that was in place before.
    QtMessageHandler old = (g_modelFailures = 0, qInstallMessageHandler(countModelFailures));
    ~ModelFailureCount() { qInstallMessageHandler(old); }
};

// Each test gets a bill dataset with lines A and B, a grid bound to it with VIPF drawn as a
// checkbox, and the grid's error messages collected in errors.
class GridModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineBill(ds);
        appendLine(ds, {"A", "苹果", 1, 2.5});
        appendLine(ds, {"B", "香蕉", 2, 3});
        grid = std::make_unique<TDBGridEh>();
        grid->setDataSet(&ds);
        // Turning on checkboxes makes the VIPF column answer CheckStateRole, show no text and
        // report ItemIsUserCheckable.
        grid->findColumn("VIPF")->Checkboxes = true;
        grid->OnError = [this](TDBGridEh &, const QString &message) { errors << message; };
        model = grid->view()->model();
    }
    // Looks up the column through the grid by field name, so the tests do not depend on field
    // order.
    QModelIndex at(int row, const char *field) { return model->index(row, grid->findColumn(field)->Index()); }

    // ds is declared before grid, so it is destroyed after grid.
    ClientDataSet ds{"Adoqry_Main"};
    std::unique_ptr<TDBGridEh> grid;
    QAbstractItemModel *model = nullptr;
    QStringList errors;
};

// Qt's own checks of the model contract while the dataset changes.
TEST(GridModelContract, PassesTheModelTester)
{
    ClientDataSet ds("cds");
    ds.addField("WL_ID", FieldType::String, 20);
    ds.addField("SL", FieldType::Float);
    ds.createDataSet();
    TDBGridEh grid;
    grid.setDataSet(&ds);
    // The counter is made before the tester. The tester lives in an inner block, so all its checks
    // are done before the count is read.
    ModelFailureCount failures;
    {
        QAbstractItemModelTester tester(grid.view()->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        for (const char *id : {"C", "A", "B"}) {
            ds.append();
            ds.fieldByName("WL_ID")->setAsString(id);
            ds.post();
        }
        // Each step is a different kind of change: a cancelled insert, a re-sort, an edit that
        // moves a row, a delete, a filter, emptying the data and closing. The model must signal
        // each one consistently.
        ds.first();
        ds.insert();
        ds.cancel();
        ds.setIndexFieldNames("WL_ID");
        ds.last();
        ds.edit();
        // "0" sorts before "A" under the WL_ID index, so posting this moves the last record to the
        // top.
        ds.fieldByName("WL_ID")->setAsString("0");
        ds.post();
        ds.deleteRecord();
        ds.setFiltered(true);
        ds.emptyDataSet();
        ds.close();
    }
    EXPECT_EQ(g_modelFailures, 0);
}

// Random edits of the dataset: the model keeps to Qt's contract and its row count.
TEST(GridModelContract, FollowsRandomEdits)
{
    ClientDataSet ds("cds");
    defineRandomTable(ds);
    TDBGridEh grid;
    grid.setDataSet(&ds);
    QAbstractItemModel *model = grid.view()->model();
    ModelFailureCount failures;
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    editAtRandom(ds, 2000, [&] {
        // The model's row count must match the dataset's record count after each check, as well as
        // the tester's complaint count staying at zero.
        ASSERT_EQ(model->rowCount(), ds.recordCount());
        ASSERT_EQ(g_modelFailures, 0);
    });
}

TEST_F(GridModelTest, ShowsFieldsAsColumnsAndRecordsAsRows)
{
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), ds.fieldCount());
    EXPECT_EQ(model->headerData(grid->findColumn("WL_NAME")->Index(), Qt::Horizontal).toString(),
              QString::fromUtf8("品名"));
    // Vertical headers number rows from one, so row index 1 is labelled 2.
    EXPECT_EQ(model->headerData(1, Qt::Vertical).toInt(), 2);

    struct Cell {
        int row;
        const char *field;
        int role;
        QVariant expected;
    };
    // DJ shows formatted as "2.50" but edits as the stored "2.5". Null XH and the checkbox VIPF
    // show empty text. A column without checkboxes and the out-of-range row 5 give invalid
    // variants.
    const Cell cells[] = {
        {0, "AUTOID", Qt::DisplayRole, "1"},
        {1, "AUTOID", Qt::DisplayRole, "2"},
        {1, "WL_NAME", Qt::DisplayRole, QString::fromUtf8("香蕉")},
        {0, "DJ", Qt::DisplayRole, "2.50"},
        {0, "DJ", Qt::EditRole, "2.5"},
        {0, "XH", Qt::DisplayRole, ""},
        {0, "DJ", Qt::TextAlignmentRole, int(Qt::AlignRight | Qt::AlignVCenter)},
        {0, "WL_ID", Qt::TextAlignmentRole, int(Qt::AlignLeft | Qt::AlignVCenter)},
        {0, "VIPF", Qt::DisplayRole, ""},
        {0, "VIPF", Qt::CheckStateRole, int(Qt::Unchecked)},
        {0, "WL_ID", Qt::CheckStateRole, QVariant()},
        {5, "WL_ID", Qt::DisplayRole, QVariant()},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(c.row) + " role " + std::to_string(c.role));
        const QVariant v = model->data(at(c.row, c.field), c.role);
        // Valid alignment and check-state values are compared as ints. An invalid result still
        // compares the whole variant, so a missing value fails.
        if ((c.role == Qt::CheckStateRole || c.role == Qt::TextAlignmentRole) && v.isValid())
            EXPECT_EQ(v.toInt(), c.expected.toInt());
        else
            EXPECT_EQ(v, c.expected);
    }
    // The stored values reach whoever colours the cells: NULL stays NULL.
    QVariant dj, xh;
    grid->OnGetCellParams = [&](TDBGridEh &, const GridCell &cell, CellParams &) {
        dj = cell.value("DJ");
        xh = cell.value("XH");
    };
    // Asking for any display cell runs OnGetCellParams, which can read other fields of the same
    // record through cell.value.
    model->data(at(0, "SL"), Qt::DisplayRole);
    EXPECT_EQ(dj, QVariant(2.5));
    EXPECT_TRUE(xh.isNull());

    EXPECT_FALSE(model->flags(at(0, "AUTOID")) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(at(0, "SL")) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(at(0, "VIPF")) & Qt::ItemIsUserCheckable);
    // Flags are read live, so marking the field read-only removes ItemIsEditable at once.
    ds.fieldByName("SL")->setReadOnly(true);
    EXPECT_FALSE(model->flags(at(0, "SL")) & Qt::ItemIsEditable);
}

TEST_F(GridModelTest, FollowsInsertsDeletesAndSorting)
{
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    ds.first();
    // Inserting at the first record puts the new row at 0, and the grid's current row follows it.
    ds.insert();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(grid->row(), 0);
    ds.fieldByName("WL_ID")->setAsString("0");
    ds.post();
    ds.last();
    EXPECT_EQ(grid->row(), 2);
    ds.deleteRecord();
    ds.append();
    ds.cancel();
    // The inserted count is 2, from insert and append. The removed count is 2, from deleteRecord
    // and the cancelled append.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(grid->row(), ds.recNo() - 1);

    // A re-sort arrives as one model reset, not as row moves.
    ds.setIndexFieldNames("WL_ID");
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model->data(at(0, "WL_ID")).toString(), "0");

    ds.disableControls();
    for (int i = 0; i < 5; ++i)
        appendLine(ds, {"X", "x", 1, 1});
    // After enableControls there is a single reset, and the count goes from 2 to 2 + 5 = 7.
    EXPECT_EQ(model->rowCount(), 2); // nothing told while disabled
    ds.enableControls();
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model->rowCount(), 7);
}

TEST_F(GridModelTest, EditingThroughTheModelIsTypedInput)
{
    int setTextCalls = 0;
    // setData goes through this text handler as typed input would. The handler computes MONEY from
    // SL and DJ and posts.
    ds.fieldByName("SL")->setOnSetText([&](Field &f, const QString &text) {
        ++setTextCalls;
        f.setAsString(text);
        f.dataSet()->fieldByName("MONEY")->setAsFloat(f.asFloat() * f.dataSet()->fieldByName("DJ")->asFloat());
        f.dataSet()->post(); // a handler may post
    });
    ds.last();
    // The last record is current, yet editing row 0 makes record 1 current first. MONEY becomes 4
    // × 2.5 = 10, shown as "10.00".
    EXPECT_TRUE(model->setData(at(0, "SL"), "4"));
    EXPECT_EQ(setTextCalls, 1);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(model->data(at(0, "MONEY")).toString(), "10.00");

    // "abc" is rejected for the float DJ. setData returns false and OnError reports once. The
    // record stays in Edit, so the test cancels.
    EXPECT_FALSE(model->setData(at(1, "DJ"), "abc"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.cancel();

    EXPECT_TRUE(model->setData(at(1, "VIPF"), int(Qt::Checked), Qt::CheckStateRole));
    // The checkbox write leaves the record in Edit, and posting stores it.
    ds.post();
    EXPECT_EQ(model->data(at(1, "VIPF"), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

TEST_F(GridModelTest, EditingAnotherRowDropsAnEmptyNewLineAndKeepsTheTarget)
{
    struct Case {
        const char *name;
        bool newLineFirst; // the empty line above "A", else between "A" and "B"
        int target;        // row edited, counted with the empty line
        const char *expectedId;
    } cases[] = {
        {"edit below the new line at the top", true, 2, "B"},
        {"edit just below the new line at the top", true, 1, "A"},
        {"edit below a new line in the middle", false, 2, "B"},
        {"edit above a new line in the middle", false, 0, "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With recNo 1 the empty line goes above A (new, A, B). With recNo 2 it goes between them
        // (A, new, B). Targets count rows in that layout.
        ds.setRecNo(c.newLineFirst ? 1 : 2);
        ds.insert(); // an empty line, never filled in
        ASSERT_EQ(model->rowCount(), 3);
        EXPECT_TRUE(model->setData(at(c.target, "WL_NAME"), "梨"));
        EXPECT_EQ(model->rowCount(), 2);
        EXPECT_EQ(ds.fieldByName("WL_ID")->asString(), c.expectedId);
        EXPECT_EQ(ds.fieldByName("WL_NAME")->asString(), QString::fromUtf8("梨"));
        // Cancelling keeps A and B unchanged for the next case.
        ds.cancel();
    }
}

TEST_F(GridModelTest, OutlivesItsDataSet)
{
    auto owned = std::make_unique<ClientDataSet>("tmp");
    defineBill(*owned);
    appendLine(*owned, {"A", "苹果", 1, 2.5});
    TDBGridEh g;
    g.setDataSet(owned.get());
    // Destroying the dataset while the grid lives must leave the grid with no dataset and no rows.
    owned.reset();
    EXPECT_EQ(g.view()->model()->rowCount(), 0);
    EXPECT_EQ(g.dataSet(), nullptr);
}

} // namespace
