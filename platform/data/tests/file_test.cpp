/*
 * Tests the file round trip of ClientDataSet: saveToFile writes the rows, the field definitions
 * and the pending changes, and loadFromFile restores them into a dataset with its own fields or
 * into one with none. HeldBillTest builds a two-line bill inside a temporary directory. Each test
 * compares datasets through dump, which keeps every value's type name, so a reload that changes a
 * type but keeps the same text still fails. Failed loads and saves must throw DataSetError and
 * leave the rows as they were, and saving in the middle of an edit writes only posted records.
 */
#include "platform/data/tests/bill_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tovix::data;
using namespace tovix::data::test;

namespace {

// Every value of every row, NULL shown as "<null>", with its QVariant type.
QStringList dump(ClientDataSet &ds)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ds.fieldCount(); ++c) {
            const QVariant v = ds.valueAt(r, c);
            // Prefixing the type name makes an integer 3 and the text "3" give different cells,
            // and keeps NULL apart from an empty string.
            cells << (v.isNull() ? QString("<null>") : QString("%1:%2").arg(v.typeName(), v.toString()));
        }
        out << cells.join("|");
    }
    return out;
}

class HeldBillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defineBill(bill);
        appendLine(bill, {"00", "无码商品", 1, 9.9});
        bill.edit();
        // 65535 is the largest 16-bit unsigned value, so the round trip would show any narrowing
        // of the Word field.
        bill.fieldByName("XH")->setAsInteger(65535);
        bill.fieldByName("VIPF")->setAsBoolean(false);
        bill.fieldByName("BDATE")->setAsDateTime(QDateTime(QDate(2026, 12, 12), QTime(18, 1, 2, 345)));
        // Three bytes including a zero and 0xff, given with an explicit length so the embedded
        // zero is not taken as the end of the data.
        bill.fieldByName("PICT")->setAsBytes(QByteArray("\x00\xff\x10", 3));
        bill.post();
        appendLine(bill, {"Z", "积分兑换", -1, 0});
        bill.edit();
        bill.fieldByName("VIPF")->setAsBoolean(true);
        bill.fieldByName("WL_NAME")->setAsString(""); // empty, not NULL
        bill.post();
        // The file goes into the subfolder R, which must exist before saving because saveToFile
        // does not create folders.
        path = dir.filePath("R/0");
        QDir().mkpath(dir.filePath("R"));
    }
    QTemporaryDir dir;
    QString path;
    ClientDataSet bill{"Adoqry_Main"};
};

TEST_F(HeldBillTest, SaveAndLoadRestoreEveryRowAndField)
{
    const QStringList before = dump(bill);
    bill.saveToFile(path);
    // Emptying the source after saving means the recalled rows can only have come from the file.
    bill.emptyDataSet();

    ClientDataSet recalled("Adoqry_Main");
    defineBill(recalled); // the sale screen's own fields, with its calculated line number
    recalled.loadFromFile(path);
    EXPECT_EQ(dump(recalled), before);
    EXPECT_EQ(recalled.recordCount(), 2);
    recalled.first();
    EXPECT_EQ(recalled.fieldByName("XH")->asInteger(), 65535);
    EXPECT_TRUE(recalled.fieldByName("SL")->oldValue().isNull()); // still an inserted line
    // Neither appended line was merged, so both inserts are still pending after the reload.
    EXPECT_EQ(recalled.changeCount(), 2);

    // a dataset without fields takes them from the file
    ClientDataSet bare("bare");
    // With no fields defined, loadFromFile builds them from the file, with their sizes and exact
    // types.
    bare.loadFromFile(path);
    EXPECT_EQ(bare.fieldCount(), 9);
    EXPECT_EQ(bare.fieldByName("WL_ID")->size(), 20);
    EXPECT_EQ(bare.fieldByName("XH")->dataType(), FieldType::Word);
}

TEST_F(HeldBillTest, ChangeLogAndDeltaSurviveAFile)
{
    // Merging first makes both lines plain originals, so the clear and the delete below are the
    // only pending changes.
    bill.mergeChangeLog();
    bill.first();
    bill.edit();
    bill.fieldByName("SL")->clear();
    bill.post();
    bill.last();
    bill.deleteRecord();
    bill.saveToFile(path);

    ClientDataSet copy("copy");
    copy.loadFromFile(path);
    // The deleted last line is not counted, which leaves one visible record.
    EXPECT_EQ(copy.recordCount(), 1);
    const DataPacket a = bill.delta(), b = copy.delta();
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (size_t i = 0; i < a.rows.size(); ++i) {
        EXPECT_EQ(a.rows[i].status, b.rows[i].status);
        for (size_t c = 0; c < a.rows[i].values.size(); ++c) {
            // The assigned flag and the NULL state of each column are compared separately, so a
            // difference in either one fails.
            EXPECT_EQ(a.rows[i].assigned(int(c)), b.rows[i].assigned(int(c)));
            EXPECT_EQ(a.rows[i].values[c].isNull(), b.rows[i].values[c].isNull());
        }
    }

    // a delta written to a file comes back as a delta
    ClientDataSet d1("d1"), d2("d2");
    // setData loads the delta packet as the dataset's data, so d1 holds the delta rows rather than
    // the bill.
    d1.setData(bill.delta());
    d1.saveToFile(dir.filePath("delta"));
    d2.loadFromFile(dir.filePath("delta"));
    EXPECT_EQ(dump(d2), dump(d1));
    // The second delta row must come back as Modified with SL NULL, which is the change made by
    // clear above.
    d2.first();
    d2.next();
    EXPECT_EQ(d2.updateStatus(), UpdateStatus::Modified);
    EXPECT_TRUE(d2.fieldByName("SL")->isNull());
}

TEST_F(HeldBillTest, DamagedOrMissingFilesLeaveTheDataSetAsItWas)
{
    bill.saveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();

    const QStringList before = dump(bill);
    struct Bad {
        const char *name;
        QByteArray bytes;
    };
    // Each of these files must be rejected: no bytes at all, the last five bytes cut off, one
    // extra byte, and unrelated INI-style text.
    const Bad bad[] = {
        {"empty", QByteArray()},
        {"cut short", whole.left(whole.size() - 5)},
        {"trailing bytes", whole + "x"},
        {"other file", QByteArray("[sys]\r\nNET=1\r\n")},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.name);
        const QString p = dir.filePath("bad");
        QFile out(p);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        EXPECT_THROW(bill.loadFromFile(p), DataSetError);
        // A failed load must not have emptied or partly replaced the rows.
        EXPECT_EQ(dump(bill), before);
    }
    EXPECT_THROW(bill.loadFromFile(dir.filePath("none")), DataSetError);
    // Saving into a folder that does not exist throws as well.
    EXPECT_THROW(bill.saveToFile(dir.filePath("no/such/folder/1")), DataSetError);
    EXPECT_EQ(dump(bill), before);
}

TEST_F(HeldBillTest, SavingDuringAnEditLeavesTheUnpostedLineOut)
{
    bill.append();
    bill.fieldByName("WL_ID")->setAsString("NEW");
    // The appended line has not been posted when the save runs.
    bill.saveToFile(path);
    ClientDataSet copy("copy");
    copy.loadFromFile(path);
    // Only the two posted lines reach the file, and saving neither posts nor cancels the pending
    // insert.
    EXPECT_EQ(copy.recordCount(), 2);
    EXPECT_EQ(bill.state(), DataSetState::Insert);
}

} // namespace
