// TB001_IMP driven as a user would: default category and unit, a workbook
// path, "刷新", OK, the progress dialog's cancel; checked on the rows.
#include "modules/base/itemimport/import_form.h"
#include "modules/base/itemimport/item_import.h"
#include "tests/support/fake_file_chooser.h"
#include "tests/support/xlsx_writer/xlsx_fixture.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include "platform/basekit/forms/long_work.h"
#include "platform/basekit/forms/outer_form.h"
#include "platform/sqlserver/engine.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/prop_storage.h"
#include "lookup/dialogs/sys_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/result_rows.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace tovix::base;
using tovix::testing::ScopedFakeFileChooser;
using tovix::data::ClientDataSet;

using tovix::testing::typeText;

namespace {

// A workbook with a heading row and the given rows (texts; numbers where a
// price cell parses as one, as a shop's sheet holds prices).
QString writeWorkbook(const QString &path, const std::vector<QStringList> &rows)
{
    // The sheet's row 0 holds the five headings, so rows[0] lands in worksheet row 2, the first
    // row the import reads.
    tovix::testing::XlsxFixture x;
    x.sheet();
    const char *head[] = {"条码", "品名", "规格", "零售价", "会员价"};
    for (int c = 0; c < 5; ++c)
        x.text(0, c, QString::fromUtf8(head[c]));
    for (int r = 0; r < int(rows.size()); ++r) {
        // A row may hold fewer than five texts; the columns it lacks get no cells.
        for (int c = 0; c < rows[size_t(r)].size(); ++c) {
            const QString text = rows[size_t(r)][c];
            bool number = false;
            const double v = text.toDouble(&number);
            // Only columns 3 and 4, the two prices, become number cells, and only when the text
            // parses. For example, "3.5" there is written as 3.5, while "6901" in column 0 and
            // "abc" in column 3 stay text. An empty text writes no cell at all, so an empty
            // barcode reads as a missing first cell.
            if (number && c >= 3)
                x.number(r + 1, c, v);
            else if (!text.isEmpty())
                x.text(r + 1, c, text);
        }
    }
    QString error;
    // A failed write is reported, but the path is still returned, so the test goes on and fails at
    // the read.
    EXPECT_TRUE(x.write(path, &error)) << error.toStdString();
    return path;
}

} // namespace

// Each test opens TB001_IMP on its own item list data set. db runs statements on the database,
// calls records the data calls the form makes (execs) and can be made to fail them (failWith), and
// sink collects the messages shown.
class ImportForm : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The remembered path goes to a file of this test's own.
        oldTitle = QGuiApplication::applicationDisplayName();
        // The process id keeps the name apart from other test processes running at the same time;
        // TearDown removes the file and restores the old name.
        QGuiApplication::setApplicationDisplayName("tovix-import-test-" + QString::number(QCoreApplication::applicationPid()));
        // Category 77 and unit P are the defaults read() types; the tests count items by CLASS_ID
        // 77 and by numbers starting with 77.
        db->run("insert into D1004 (CLASS_ID, CLASS_NAME) values ('77', '饮料')");
        db->run("insert into D1003 (DW_ID, DW_NAME) values ('P', '瓶')");
        tovix::basekit::U_glo().G_UserId = "TEST";
        tovix::basekit::U_glo().G_UserName = "测试";
        // The list gets only the three fields the tests read back, and the append after an import
        // fills just the fields the list has.
        list.addField("WL_ID", tovix::data::FieldType::String);
        list.addField("TM", tovix::data::FieldType::String);
        list.addField("CLASS_NAME", tovix::data::FieldType::String);
        list.createDataSet();
    }
    void TearDown() override
    {
        // Removing the file keeps a path remembered by one test from showing up in the next.
        QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
        QGuiApplication::setApplicationDisplayName(oldTitle);
        DbFormTest::TearDown();
    }

    std::unique_ptr<TB001_IMP> open()
    {
        // The form is returned owned, so it is destroyed when the caller's scope ends; the
        // remembered-path test relies on this.
        auto form = std::make_unique<TB001_IMP>();
        form->InitForm(&list);
        activate(form.get());
        return form;
    }
    // Defaults and path typed, then "刷新".
    void read(TB001_IMP &form, const QString &path, const QString &category = "77", const QString &unit = "P")
    {
        // typeText enters the texts as typing would, so the edits' own handling runs, unlike the
        // setText used in the unknown-category test.
        typeText(form.CLASS_ID, category);
        typeText(form.dw_id, unit);
        typeText(form.Edt_path, path);
        form.btn_ref->click();
        // Lets the events the click queued finish before the test looks at the table.
        settle();
    }
    std::vector<QString> column(ClientDataSet &ds, const char *field)
    {
        std::vector<QString> out;
        const int index = ds.fieldByName(field)->index();
        // Collects the field's text of every record in record order, so the expectations compare
        // whole columns.
        for (int r = 0; r < ds.recordCount(); ++r)
            out.push_back(ds.textAt(r, index));
        return out;
    }

    QTemporaryDir dir;
    QString oldTitle;
    ClientDataSet list;
};

TEST_F(ImportForm, ReadsTheRowsAndCountsTheNextSheetRow)
{
    auto form = open();
    read(*form, writeWorkbook(dir.filePath("three.xlsx"),
                              {{"6901", "可乐", "330ml", "3.5", "3"}, {"6902", "雪碧", "", "3", "2.8"},
                               {"6903", "芬达", "", "3", "2.8"}}));
    // Three rows read from worksheet row 2 leave 5 as the next row (nextSheetRow(3)), so the hint
    // reads "5".
    EXPECT_EQ(form->lab_hint->text(), "5");
    EXPECT_EQ(column(*form->D_MAIN, "COL1"), (std::vector<QString>{"6901", "6902", "6903"}));
    EXPECT_EQ(column(*form->D_MAIN, "COL4"), (std::vector<QString>{"3.5", "3", "3"}));
    // After reading, the cursor stands on the first record.
    EXPECT_EQ(form->D_MAIN->recNo(), 1);

    // Row 2 without a barcode: nothing to import.
    read(*form, writeWorkbook(dir.filePath("gap.xlsx"), {{"", "可乐", "", "1", "1"}, {"6903", "芬达", "", "3", "3"}}));
    // Reading stops at the first empty barcode, so the 芬达 row after the gap is never read, and the
    // hint shows 2, the first data row.
    EXPECT_EQ(form->D_MAIN->recordCount(), 0);
    EXPECT_EQ(form->lab_hint->text(), "2");
    // Pressing OK on an empty table stores no item and makes no data call at all.
    form->btn_ok->click();
    settle();
    EXPECT_EQ(db->count("select count(*) from D1801 where CLASS_ID='77'"), 0);
    EXPECT_TRUE(calls->execs.isEmpty());
}

TEST_F(ImportForm, ImportsAnXlsWorkbookAsWell)
{
    // Rows 2 to 4 of the reader's .xls fixture: a barcode as text and as a
    // number, dates in the text columns and a formula's value as the price.
    auto form = open();
    // The .xls goes through the same read and import as an .xlsx.
    read(*form, QStringLiteral(TOVIX_WORKBOOK_FIXTURES "/items.xls"));
    EXPECT_EQ(form->lab_hint->text(), "5");
    form->btn_ok->click();
    settle();
    // The number-kept barcode comes through as its digits and the date stays as name text.
    // Ordering by WL_ID gives the rows in import order, because the numbers are drawn one after
    // another.
    EXPECT_EQ(tovix::testing::rowsOf(db->rows("select TM, WL_NAME, SJ, VIPSJ from D1801 join D1801DW on D1801.WL_ID = "
                                              "D1801DW.WL_ID where CLASS_ID='77' order by D1801.WL_ID")),
              (tovix::testing::Rows{{"6901234567892", "可口可乐", "3.5", "3"},
                                    {"6920000012345", "雪碧", "12", "10.25"},
                                    {"A-01", "2024-03-05", "7", "0.1"}}));
    // With every row imported, none is left in the table.
    EXPECT_EQ(form->D_MAIN->recordCount(), 0);
}

TEST_F(ImportForm, FilesThatAreNoWorkbookAreRefusedWithTheTableEmpty)
{
    // good.xlsx is a valid one-row workbook that each case reads first.
    const QString good = writeWorkbook(dir.filePath("good.xlsx"), {{"6901", "可乐", "", "1", "1"}});
    QFile text(dir.filePath("list.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // A comma-separated text file under an .xlsx name: its opening bytes are not those of any
    // workbook.
    text.write("6901,可乐,,1,1\n");
    text.close();
    QFile::copy(good, dir.filePath("cut.xls"));
    // Half of a valid .xlsx under an .xls name, so the reader meets a cut-off zip archive despite
    // the extension; the expected reason names the zip.
    QFile::resize(dir.filePath("cut.xls"), QFileInfo(good).size() / 2);

    auto form = open();
    // The reader's reason follows: which part of the file, what is wrong.
    const struct {
        const char *name;
        const char *reason;
    } cases[] = {{"list.xlsx", "文件开头没有 Excel 工作簿的标志"}, {"cut.xls", "zip 压缩包"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reading good first leaves one row in the table, so an empty table after the bad read
        // shows that the refusal cleared it.
        read(*form, good);
        ASSERT_EQ(form->D_MAIN->recordCount(), 1);
        // Cleared so that lastText is the message of this bad read only.
        sink->clear();
        read(*form, dir.filePath(c.name));
        // The message opens with the fixed refusal and adds the reader's reason after "原因: ".
        EXPECT_TRUE(sink->lastText().startsWith("无法读取该文件,请选择有效的Excel工作簿(.xls或.xlsx)!\n原因: "))
            << sink->lastText().toStdString();
        EXPECT_TRUE(sink->lastText().contains(QString::fromUtf8(c.reason))) << sink->lastText().toStdString();
        EXPECT_EQ(form->D_MAIN->recordCount(), 0);
    }
}

// A barcode is stored without the blanks around it, as the item card stores
// it; a row without a name stays with its note, as the card refuses it.
TEST_F(ImportForm, BarcodesAreTrimmedAndANamelessRowIsRefused)
{
    auto form = open();
    read(*form, writeWorkbook(dir.filePath("blanks.xlsx"),
                              {{" 6911111111119 ", "可乐", "", "3", "3"}, {"6911111111120", "  ", "330ml", "2", "2"}}));
    EXPECT_EQ(column(*form->D_MAIN, "COL1"), (std::vector<QString>{"6911111111119", "6911111111120"}));
    form->btn_ok->click();
    settle();
    EXPECT_EQ(tovix::testing::rowsOf(db->rows("select TM, WL_NAME from D1801 join D1801DW on D1801.WL_ID = D1801DW.WL_ID "
                                              "where CLASS_ID='77'")),
              (tovix::testing::Rows{{"6911111111119", "可乐"}}));
    EXPECT_EQ(column(*form->D_MAIN, "COL1"), (std::vector<QString>{"6911111111120"}));
    EXPECT_EQ(column(*form->D_MAIN, "COL6"), (std::vector<QString>{"品名不能为空,该商品未导入!"}));
}

TEST_F(ImportForm, ImportsNewItemsAndKeepsTheRefusedRowsWithTheirNote)
{
    // A stored item X1 already holds barcode 6900 in unit P.
    db->run("insert into D1801 (WL_ID, WL_NAME) values ('X1', '旧')");
    db->run("insert into D1801DW (WL_ID, DW_ID, TM, T) values ('X1', 'P', '6900', 1)");
    auto form = open();
    read(*form, writeWorkbook(dir.filePath("items.xlsx"),
                              {{"6901", "可乐", "330ml", "3.5", "3"},
                               {"6900", "重复", "", "1", "1"},   // stored already
                               {"6902", "雪碧", "", "abc", "1"}, // no price
                               {"6901", "又是可乐", "", "1", "1"}, // twice in the workbook
                               {"6903", "芬达", "", "3", "2.8"}}));
    ASSERT_EQ(form->D_MAIN->recordCount(), 5);
    form->btn_ok->click();
    settle();

    // Imported items are numbered in walk order under category 77: 可乐 gets 77000001, and 芬达, the
    // next row to pass, gets 77000002.
    EXPECT_EQ(tovix::testing::rowsOf(db->rows("select D1801.WL_ID, WL_NAME, TM from D1801 join D1801DW on D1801.WL_ID = D1801DW.WL_ID "
                          "where D1801.WL_ID like '77%' order by D1801.WL_ID")),
              (tovix::testing::Rows{{"77000001", "可乐", "6901"}, {"77000002", "芬达", "6903"}}));
    EXPECT_EQ(column(list, "WL_ID"), (std::vector<QString>{"77000001", "77000002"}));
    EXPECT_EQ(column(list, "CLASS_NAME"), (std::vector<QString>{"饮料", "饮料"}));
    // Refused rows stay in workbook order and imported rows leave the table. 6900 is stored
    // already, 6902 has no price, and the second 6901 meets the barcode the first one stored
    // earlier in the same walk.
    EXPECT_EQ(column(*form->D_MAIN, "COL1"), (std::vector<QString>{"6900", "6902", "6901"}));
    EXPECT_EQ(column(*form->D_MAIN, "COL6"),
              (std::vector<QString>{kBarcodeTaken, "价格无效,该商品未导入!", kBarcodeTaken}));
    EXPECT_TRUE(form->isVisible()); // stays open with the refused rows
}

TEST_F(ImportForm, FailingRowKeepsTheServerTextAndJoinsNoList)
{
    auto form = open();
    read(*form, writeWorkbook(dir.filePath("items.xlsx"), {{"6901", "可乐", "", "1", "1"}}));
    // Every data call now fails with this text, and the row keeps it unchanged as its note.
    calls->failWith = "与服务器的连接已断开";
    form->btn_ok->click();
    settle();
    EXPECT_EQ(db->count("select count(*) from D1801 where CLASS_ID='77'"), 0);
    // A failed row is not appended to the list.
    EXPECT_EQ(list.recordCount(), 0);
    EXPECT_EQ(column(*form->D_MAIN, "COL6"), (std::vector<QString>{"与服务器的连接已断开"}));
}

TEST_F(ImportForm, UnknownDefaultCategoryImportsNothing)
{
    auto form = open();
    read(*form, writeWorkbook(dir.filePath("items.xlsx"), {{"6901", "可乐", "", "1", "1"}}));
    form->CLASS_ID->setText("99"); // typed, OK pressed without leaving the edit
    sink->clear();
    form->btn_ok->click();
    settle();
    // A message is shown, no data call is made, and the row stays in the table.
    EXPECT_FALSE(sink->messages().empty());
    EXPECT_EQ(db->count("select count(*) from D1801 where CLASS_ID='77'"), 0);
    EXPECT_TRUE(calls->execs.isEmpty());
    EXPECT_EQ(form->D_MAIN->recordCount(), 1);
}

TEST_F(ImportForm, CancelStopsAfterTheCurrentRowAndKeepsWhatWasImported)
{
    auto form = open();
    read(*form, writeWorkbook(dir.filePath("items.xlsx"),
                              {{"6901", "a", "", "1", "1"}, {"6902", "b", "", "1", "1"}, {"6903", "c", "", "1", "1"},
                               {"6904", "d", "", "1", "1"}}));
    // The third row's batch waits for the write turn another session holds,
    // as a long call does, until the cancel interrupts it.
    class ThirdRowWaits : public tovix::testing::RecordingDataAccess {
    public:
        // Keeps the test's database so that a second session can be opened on it.
        explicit ThirdRowWaits(tovix::sql::Database &db) : db_(db) {}
        QString execNumbered(const QString &moduleId, const QString &group, int digits, const QString &operation,
                             const QString &sql, QString *number) override
        {
            std::unique_ptr<tovix::sql::Session> holder;
            // Only the third numbered call opens the other session with its transaction; the other
            // calls run straight through.
            if (++rows_ == 3) {
                holder = db_.newSession();
                EXPECT_TRUE(holder->beginTransaction().ok);
            }
            const QString answer = RecordingDataAccess::execNumbered(moduleId, group, digits, operation, sql, number);
            // The other session's transaction ends once the third call has answered, so the fourth
            // row would not wait.
            if (holder)
                holder->rollbackTransaction();
            return answer;
        }

    private:
        tovix::sql::Database &db_;
        int rows_ = 0;
    };
    // From here on, the form's importer uses this data access.
    tovix::basekit::setDataAccess(std::make_shared<ThirdRowWaits>(db->database()));
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, &canceller, [&] {
        // Polled every 10 ms. The progress window exists only while the walk runs, so a missing or
        // hidden window means keep waiting.
        QWidget *progress = tovix::basekit::LongWork::progressWindow();
        auto *bar = progress ? progress->findChild<QProgressBar *>() : nullptr;
        // A bar at 2 means two rows are done and the third row's batch is running. The timer stops
        // first so that cancel is clicked only once.
        if (bar && progress->isVisible() && bar->value() == 2) {
            canceller.stop();
            progress->findChild<QPushButton *>()->click();
        }
    });
    canceller.start(10);
    form->btn_ok->click();
    settle();
    // The first two items stay stored and listed. The interrupted third row and the untouched
    // fourth remain in the table, the third with the cancel note.
    EXPECT_EQ(db->count("select count(*) from D1801 where CLASS_ID='77'"), 2);
    EXPECT_EQ(list.recordCount(), 2);
    EXPECT_EQ(column(*form->D_MAIN, "COL1"), (std::vector<QString>{"6903", "6904"}));
    EXPECT_EQ(column(*form->D_MAIN, "COL6").front(), QStringLiteral("操作已被取消。"));
    // The progress window is gone once the walk has ended.
    EXPECT_EQ(tovix::basekit::LongWork::progressWindow(), nullptr);
}

TEST_F(ImportForm, BrowsedPathIsRememberedForTheNextUse)
{
    const QString path = writeWorkbook(dir.filePath("items.xlsx"), {{"6901", "a", "", "1", "1"}});
    {
        // The chooser answers the next file request with path and records the request.
        ScopedFakeFileChooser chooser;
        chooser->answers << path;
        auto form = open();
        form->btn_path->click();
        ASSERT_EQ(chooser->requests.size(), 1u);
        EXPECT_EQ(chooser->requests[0].mode, tovix::widgets::FileDialogMode::Open);
        // The chosen path lands in the path edit; the block's end destroys both the form and the
        // chooser.
        EXPECT_EQ(form->Edt_path->text(), path);
    }
    // A fresh form, opened after the first is gone, shows the path remembered from the browse.
    auto again = open();
    EXPECT_EQ(again->Edt_path->text(), path);
}

TEST_F(ImportForm, ListOpensTheImportModallyOnItsDataSet)
{
    tovix::basekit::TFrm_Base_Outer outer;
    bool shown = false;
    {
        // The driver's callback runs when a form is shown modally. It checks the caption and the
        // parent, then closes the form so that openItemImport returns.
        tovix::testing::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) {
            auto &form = dynamic_cast<TB001_IMP &>(f);
            shown = true;
            EXPECT_EQ(form.Caption(), "新商品导入");
            EXPECT_EQ(form.parentWidget(), &outer);
            f.Close();
        });
        openItemImport(outer);
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(outer.findChildren<TB001_IMP *>().isEmpty()); // freed after the showing
}

TEST_F(ImportForm, EscClosesTheOpenDropDownFirst)
{
    TB001_IMP form;
    form.InitForm(&list);
    // The same check runs for the category edit with its link and for the unit edit with its link.
    for (auto [edit, link] : {std::pair<tovix::widgets::TLinkEdit *, tovix::widgets::TBase_Link *>{form.CLASS_ID, form.ClassLink},
                              std::pair<tovix::widgets::TLinkEdit *, tovix::widgets::TBase_Link *>{form.dw_id, form.UnitLink}}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        tovix::testing::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &) {
            activate(&form);
            edit->setFocus(Qt::OtherFocusReason);
            // F3 opens the edit's drop-down.
            QTest::keyClick(edit, Qt::Key_F3);
            ASSERT_TRUE(link->isVisible());
            // The first Esc only closes the drop-down, and the form keeps mrNone.
            QTest::keyClick(edit, Qt::Key_Escape);
            EXPECT_FALSE(link->isVisible());
            EXPECT_EQ(form.ModalResult(), tovix::basekit::mrNone);
            // The second Esc, with no drop-down open, closes the form, so ShowModal answers
            // mrCancel.
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        EXPECT_EQ(form.ShowModal(), tovix::basekit::mrCancel);
    }
}

TEST_F(ImportForm, Screenshots)
{
    // Runs only when TOVIX_FORM_SHOTS names a folder for the images; otherwise the test is
    // skipped.
    const QByteArray folder = qgetenv("TOVIX_FORM_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP();
    db->run("insert into D1801 (WL_ID, WL_NAME) values ('X1', '旧')");
    db->run("insert into D1801DW (WL_ID, DW_ID, TM, T) values ('X1', 'P', '6900', 1)");
    auto form = open();
    read(*form, writeWorkbook(dir.filePath("items.xlsx"),
                              {{"6901", "可口可乐", "330ml", "3.5", "3"}, {"6900", "重复条码", "", "1", "1"},
                               {"6902", "雪碧", "500ml", "abc", "1"}, {"6903", "芬达", "", "3", "2.8"}}));
    // One image is taken after reading and one after OK, with the refused rows left in the table.
    form->grab().save(QString(folder) + "/import-read.png");
    form->btn_ok->click();
    settle();
    form->grab().save(QString(folder) + "/import-done.png");
}

TEST_F(ImportForm, TakesCellsAsShownAndRefusesFormulasSavedWithoutTheirText)
{
    // The reader's LibreOffice fixture: row 2 a barcode kept as a number and
    // formatted with its leading zero; row 3 text formulas, the barcode's
    // saved here as LibreOffice saves some to .xls: the number 0, no text.
    QFile fixture(QStringLiteral(TOVIX_WORKBOOK_FIXTURES "/calc_items.xls"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray xls = fixture.readAll();
    const int at = static_cast<int>(xls.indexOf(QByteArray::fromHex("06002400020000000f00"))); // A3
    // No match would give -1, which fails this check before any byte is changed.
    ASSERT_GT(at, 0);
    // Only the copy in memory is changed and then written to lost.xls; the fixture file stays as
    // it is.
    for (int k = 10; k < 18; ++k)
        xls[at + k] = '\0';
    xls[at + 4 + 36 + 1] = '\x0F'; // its STRING record no longer one
    QFile lost(dir.filePath("lost.xls"));
    ASSERT_TRUE(lost.open(QIODevice::WriteOnly));
    lost.write(xls);
    lost.close();

    auto form = open();
    read(*form, lost.fileName());
    // Both rows are read, the changed one too; it is refused at import, not at reading.
    ASSERT_EQ(form->D_MAIN->recordCount(), 2);
    form->btn_ok->click();
    settle();
    // Row 2's barcode, kept as a number, is taken as shown, with its leading zero.
    EXPECT_EQ(tovix::testing::rowsOf(db->rows("select TM, WL_NAME, WL_GG, SJ from D1801 join D1801DW on D1801.WL_ID = "
                                              "D1801DW.WL_ID where CLASS_ID='77'")),
              (tovix::testing::Rows{{"0123456789012", "可乐", "330ml", "3.5"}}));
    // The changed row's barcode reads as 0, and its note names only 条码.
    EXPECT_EQ(column(*form->D_MAIN, "COL1"), (std::vector<QString>{"0"}));
    EXPECT_EQ(column(*form->D_MAIN, "COL6"), (std::vector<QString>{"条码是公式,文件未存其文本结果,该商品未导入!"}));
}
