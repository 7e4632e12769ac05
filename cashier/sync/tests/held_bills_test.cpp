// Holding and recalling bills: every field back as it was, the description,
// the R folder, and the list's Enter and double click.
#include "cashier/sync/held_bills.h"
#include "cashier/sync/ts003.h"

#include "platform/basekit/forms/base_form.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovix::cashier;
using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

namespace {

// The bill's field kinds: texts, a NULL unit, Booleans, 16-bit numbers, money, dates.
void makeBill(ClientDataSet &ds)
{
    ds.addField("wl_id", FieldType::String, 20);
    ds.addField("wl_name", FieldType::String, 80);
    ds.addField("ADW", FieldType::Integer);
    ds.addField("VIPF", FieldType::Boolean);
    ds.addField("XH", FieldType::Word);
    ds.addField("SL", FieldType::Float);
    ds.addField("MONEY", FieldType::Currency);
    ds.addField("BDATE", FieldType::DateTime);
    ds.createDataSet();
    // Value i of each row goes to field i, so each row lists its eight values in the addField
    // order. The rows mix edge values: NULL in the unit, Boolean and date, 65535 at the top of a
    // 16-bit unsigned range, negative amounts, and a time with seconds.
    const std::vector<std::vector<QVariant>> rows = {
        {"6901", "A", 11, true, 1, 2.5, 7.5, QDateTime(QDate(2027, 1, 2), QTime(9, 0))},
        {"00", "B", QVariant(), false, 65535, -1.0, -3.0, QVariant()},
        {"6902", "C", 12, QVariant(), 2, 0.001, 0.0, QDateTime(QDate(2027, 1, 2), QTime(9, 1, 5))},
    };
    for (const auto &r : rows) {
        ds.append();
        for (size_t i = 0; i < r.size(); ++i)
            ds.field(int(i))->setValue(r[i]);
        ds.post();
    }
}

// Reads every record by position with valueAt rather than moving the cursor, so a snapshot covers
// all fields, NULLs included, and can be compared as a whole.
std::vector<std::vector<QVariant>> contents(ClientDataSet &ds)
{
    std::vector<std::vector<QVariant>> out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        std::vector<QVariant> row;
        for (int f = 0; f < ds.fieldCount(); ++f)
            row.push_back(ds.valueAt(r, f));
        out.push_back(row);
    }
    return out;
}

// Holds a three-line bill and recalls it twice by the same number; the bill must come back equal
// each time, field by field.
TEST(HeldBills, HoldAndRecallRoundTripEveryField)
{
    QTemporaryDir dir;
    ClientDataSet bill;
    makeBill(bill);
    const auto before = contents(bill);
    // The temporary folder starts empty, so hold() has to create the R folder itself.
    HeldBills held(dir.path()); // no R folder yet
    QString description;
    ASSERT_TRUE(held.hold(bill, 0, &description));
    // The description is each line's wl_name from the last line to the first, each followed by " /
    // ": rows A, B, C give "C / B / A / ".
    EXPECT_EQ(description, "C / B / A / ");
    // A successful hold empties the bill, and the file is named after the hold number.
    EXPECT_TRUE(bill.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.path() + "/R/0"));

    ASSERT_TRUE(held.recall(bill, 0));
    EXPECT_EQ(contents(bill), before);
    // recalled again: the file stays
    ASSERT_TRUE(held.recall(bill, 0));
    EXPECT_EQ(contents(bill), before);
}

TEST(HeldBills, UnwritableOrMissingFileLeavesTheBill)
{
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/R"); // a file where the folder should be
    // Opening for writing creates an empty file called R, so nothing can make an R folder there.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ClientDataSet bill;
    makeBill(bill);
    const auto before = contents(bill);
    HeldBills held(dir.path());
    QString description = "unchanged";
    // A failed hold leaves the bill untouched, and the description is written only when the hold
    // succeeds.
    EXPECT_FALSE(held.hold(bill, 3, &description));
    EXPECT_EQ(contents(bill), before);
    EXPECT_EQ(description, "unchanged");
    // Number 7 was never held, so there is no file for recall to read.
    EXPECT_FALSE(held.recall(bill, 7));
    EXPECT_EQ(contents(bill), before);
}

// Only names hold() writes count as held bills.
TEST(HeldBills, FolderScanTakesHoldNumbersOnly)
{
    QTemporaryDir dir;
    HeldBills held(dir.path());
    EXPECT_EQ(held.nextNumber(), 0); // no R folder
    // mkpath makes R and a folder called 12 inside it; a folder is not a held bill, so it adds
    // nothing to the count.
    QDir(dir.path()).mkpath("R/12");
    // The names are not digits, start with zeros, are negative, carry a suffix, or lie outside the
    // int range.
    for (const char *name : {"x", "007", "-1", "3.bak", "99999999999"}) {
        QFile f(dir.path() + "/R/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(held.nextNumber(), 0);
    EXPECT_TRUE(held.stored().empty());

    ClientDataSet bill;
    makeBill(bill);
    // The description pointer may be null.
    ASSERT_TRUE(held.hold(bill, 4, nullptr));
    // The next number is one past the highest held one: holding 4 gives 5, even though 0 to 3 were
    // never used.
    EXPECT_EQ(held.nextNumber(), 5);
    ASSERT_EQ(held.stored().size(), 1u);
    EXPECT_EQ(held.stored()[0].number, 4);
    EXPECT_EQ(held.stored()[0].description, "C / B / A / ");
    EXPECT_TRUE(held.remove(4));
    EXPECT_EQ(held.nextNumber(), 0);
}

TEST(HeldBills, ListTakesWithEnterAndKeepsOnDoubleClick)
{
    TS003 list;
    list.AddHeldBill(0, "C / B / A / ", "V88");
    list.AddHeldBill(1, QString(120, QChar('x')), QString());
    // AddHeldBill takes the number, the description and the card. Field B keeps at most 100
    // characters of a 120-character description.
    EXPECT_EQ(list.cds->fieldByName("B")->asString().size(), 100);

    // This puts the cursor on bill 0, so Enter takes that bill.
    list.cds->first();
    {
        ScopedModalDriver driver([](TFrm_Base &f) { QTest::keyClick(&f, Qt::Key_Return); });
        EXPECT_EQ(list.ShowModal(), mrOk);
    }
    EXPECT_EQ(list.ChosenNumber, "0");
    EXPECT_EQ(list.ChosenCard, "V88");
    // Taking with Enter sets Taken and removes the entry, so two entries become one.
    EXPECT_TRUE(list.Taken);
    ASSERT_EQ(list.cds->recordCount(), 1);

    {
        // A double click closes with mrOk and chooses entry 1, but leaves Taken false and keeps
        // the entry.
        ScopedModalDriver driver([&](TFrm_Base &) { list.DBGridEhDblClick(); });
        EXPECT_EQ(list.ShowModal(), mrOk);
    }
    EXPECT_EQ(list.ChosenNumber, "1");
    EXPECT_FALSE(list.Taken);
    EXPECT_EQ(list.cds->recordCount(), 1);

    // On an empty list Enter still closes with mrOk, but no number is chosen.
    list.cds->emptyDataSet();
    {
        ScopedModalDriver driver([](TFrm_Base &f) { QTest::keyClick(&f, Qt::Key_Return); });
        EXPECT_EQ(list.ShowModal(), mrOk);
    }
    EXPECT_EQ(list.ChosenNumber, QString());
}

// F2 (the OK button's key) and Enter take the current entry off the list,
// moved to with the arrow keys, all by keys through the window.
TEST(HeldBills, ListTakesTheCurrentEntryByKeys)
{
    struct Case {
        const char *name;
        std::vector<int> keys;
        QString number;
    };
    // The cursor starts on the last entry added (2), and each Up moves it back by one.
    const Case cases[] = {
        {"Enter", {Qt::Key_Return}, "2"},
        {"F2", {Qt::Key_F2}, "2"},
        {"Up, F2", {Qt::Key_Up, Qt::Key_F2}, "1"},
        {"Up twice, Enter", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new list, so every one starts from three entries.
        TS003 list;
        for (int i = 0; i < 3; ++i)
            list.AddHeldBill(i, QStringLiteral("第%1单 / ").arg(i), QString());
        ScopedModalDriver driver([&](TFrm_Base &f) {
            // The window has to be active before key clicks sent to its handle reach the focused
            // widget.
            QApplication::setActiveWindow(&f);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == list.DBGridEh || list.DBGridEh->isAncestorOf(focus)) << "the focus starts in the list";
            for (int k : c.keys)
                QTest::keyClick(f.windowHandle(), Qt::Key(k));
        });
        EXPECT_EQ(list.ShowModal(), mrOk);
        EXPECT_EQ(list.ChosenNumber, c.number);
        EXPECT_TRUE(list.Taken);
        // Taking one of the three entries leaves two.
        EXPECT_EQ(list.cds->recordCount(), 2);
    }
}

} // namespace
