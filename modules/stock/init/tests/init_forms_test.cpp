// The initialisation dialogs driven as a user drives them, opened through
// ProcDLL2 on the real schema with a program folder of the test's own: the
// templates, the item tab's five steps with the import question, customers
// with and without the clearing, clearing all documents and the
// carry-forward dialog.
#include "modules/stock/init/init_forms.h"

#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/os/file_opener.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"
#include "tests/support/xlsx_writer/xlsx_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

// The module's entry point, called by the tests with a module record and a host in the same way
// the host calls it. Code 932 opens the initialisation dialog and 933 opens the carry-forward
// dialog.
extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::stock::TCKS01;
using tovix::stock::TCKS01_1;
using tovix::stock::TCKS02;
using tovix::testing::TestDatabase;

namespace {

// Records each path it is asked to open and always reports success. The template buttons can then
// be checked by the path they passed, without any program being started.
struct TemplateRecorder : tovix::os::FileOpener {
    QStringList opened;
    bool open(const QString &file) override
    {
        opened << file;
        return true;
    }
};

// Old data the tools replace: a sales order, a log row of module 1, rights of
// another user and a customer.
const char *kOldRows = "INSERT INTO D8101 (NOID) VALUES ('SO1'); INSERT INTO D8102 (NOID) VALUES ('SD1');"
                       "INSERT INTO sys_LOG_IUD (modid) VALUES (1);"
                       "INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('OTHER','01',1);"
                       "INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('OLD','老客户');";

// Each test writes its sheets into a temporary program folder's r/ folder and drives the dialogs
// through open(). The db, sink, calls and host members come from the ModuleFormTest base.
class InitDialogs : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        // Gives the test user every right on module 932. The test of a refused import deletes this
        // row so that the server refuses the import's log and rights writes.
        db->run(QStringLiteral("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, "
                               "MODIFY, DELETED) VALUES ('%1', 932, '1','1','1','1','1','1')")
                    .arg(QLatin1String(TestDatabase::kUser)));
        // The import writes warehouse rights for this user, which is why sys_USER_CK ends up
        // holding TEST:01 and TEST:02 after the five steps.
        U_glo().G_UserId = QLatin1String(TestDatabase::kUser);
        // Fixes today at 2024-03-17. The import's open period therefore starts on 2024-03-01,
        // which is the value the five-step test reads back from sys_co.
        db->clock().set(QDateTime(QDate(2024, 3, 17), QTime(10, 0)));
        // Two document heads make documents() start at "2". OTHER's warehouse right is there to be
        // replaced. Customer OLD either collides with an imported code or is removed by the
        // clearing.
        db->run(kOldRows);
        // The dialogs look for their templates under r/. SetUp stops here if the folder cannot be
        // made.
        ASSERT_TRUE(QDir(program.path()).mkdir("r"));
    }

    // Writes a sheet into the program folder's r/ (an .xlsx under the
    // template's name: the reader goes by content).
    void writeSheet(const char *file, const std::vector<QStringList> &rows)
    {
        tovix::testing::XlsxFixture book;
        book.sheet();
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    book.text(int(r), c, rows[r][c]);
        QString error;
        ASSERT_TRUE(book.write(QDir(program.path()).filePath(QStringLiteral("r/") + file), &error))
            << error.toStdString();
    }
    // The item sheet: three warehouses named in Y1, Z1, AA1.
    void writeItems()
    {
        // 28 cells match the item sheet's width. Index 2 is column C, and indices 24, 25 and 26
        // are the warehouse names of Y1, Z1 and AA1.
        QStringList title(28);
        title[2] = QStringLiteral("商品名称");
        title[24] = QStringLiteral("一号仓");
        title[25] = QStringLiteral("二号仓");
        title[26] = QStringLiteral("三号仓");
        std::vector<QStringList> rows{title};
        // Each item gives, in order, column B code, C name, E category, J unit, then the values at
        // indices 23 and 24. Index 23 is multiplied by each quantity to give BEGIN_MONEY: for
        // cola, 2 × 10 = 20.
        const char *items[][6] = {{"A1", "可乐", "饮料", "瓶", "2", "10"},
                                  {"B2", "雪碧", "饮料", "瓶", "1", "4"},
                                  {"C3", "饼干", "食品", "盒", "3", ""}};
        for (const auto &it : items) {
            QStringList r(28);
            r[0] = "1";
            r[1] = QString::fromUtf8(it[0]);
            r[2] = QString::fromUtf8(it[1]);
            r[4] = QString::fromUtf8(it[2]);
            r[9] = QString::fromUtf8(it[3]);
            r[10] = "5";
            r[23] = QString::fromUtf8(it[4]);
            r[24] = QString::fromUtf8(it[5]);
            // Every item has quantity 1 in the third warehouse's column. Index 25 is never filled,
            // so the second warehouse is left out and the third is numbered 02.
            r[26] = "1";
            rows.push_back(r);
        }
        // Written as an .xlsx under the template's .xls name, because the reader decides the
        // format by the file's content.
        writeSheet("imp.xls", rows);
    }
    // Writes `count` rows with codes K1, K2 and so on. Row `at` (counted from 1) gets `repeated`
    // as its code instead, so tests can repeat a stored or an earlier code.
    void writeCustomers(int count, const QString &repeated = {}, int at = -1)
    {
        // Column C (the full name) ends the sheet when empty.
        std::vector<QStringList> rows{{"编号", "名称", "全称"}};
        for (int i = 1; i <= count; ++i)
            rows.push_back({i == at ? repeated : QStringLiteral("K%1").arg(i), QStringLiteral("客户%1").arg(i),
                            QStringLiteral("客户全称%1").arg(i)});
        writeSheet("kh.xls", rows);
    }

    // Opens a dialog module as the host does; each modal form goes to its
    // handler, the main dialog with the test's program folder.
    void open(int code, const std::function<void(TCKS01 &)> &main, const std::function<void(TCKS01_1 &)> &import = {},
              const std::function<void(TCKS02 &)> &carry = {})
    {
        // Each modal form goes to its own handler and is then cancelled. ProcDLL2 therefore
        // returns, and the test goes on after open().
        ScopedModalDriver driver([&](TFrm_Base &f) {
            if (auto *d = qobject_cast<TCKS01_1 *>(&f)) {
                if (import)
                    import(*d);
            } else if (auto *d = qobject_cast<TCKS01 *>(&f)) {
                // Points the dialog at the test's folder before the handler runs, so templates and
                // sheets are read from its r/ folder.
                d->ProgramDir = program.path();
                main(*d);
            } else if (auto *d = qobject_cast<TCKS02 *>(&f)) {
                carry(*d);
            }
            f.setModalResult(mrCancel);
        });
        // Each open gets a new host. The recorded calls, however, persist across opens, as the
        // customer-clearing test's exec counts show.
        host = std::make_unique<tovix::testing::RecordingHost>();
        const Trecord r = tovix::testing::moduleRecord(code);
        ProcDLL2(&r, host.get());
    }

    // The number of rows in the two document tables added together, returned as text. It is "2"
    // after SetUp.
    QString documents() { return db->table("SELECT (SELECT COUNT(*) FROM D8101) + (SELECT COUNT(*) FROM D8102)"); }

    QTemporaryDir program;
};

TEST_F(InitDialogs, TheTemplatesOpenInTheDesktopsProgram)
{
    auto fake = std::make_shared<TemplateRecorder>();
    auto old = tovix::os::setFileOpener(fake);
    writeItems();
    open(932, [&](TCKS01 &d) {
        EXPECT_EQ(d.bspc->currentIndex(), 0);
        EXPECT_EQ(d.bspc->count(), 5);
        // The item tab's template button hands the canonical path of r/imp.xls to the file opener,
        // and no message is shown.
        d.Button5->click();
        EXPECT_EQ(fake->opened, QStringList{QFileInfo(program.filePath("r/imp.xls")).canonicalFilePath()});
        EXPECT_TRUE(sink->messages().empty());
        d.bspc->setCurrentIndex(3);
        d.Button12->click(); // vip.xls is missing
    });
    // The missing member template never reaches the opener. A failure message names its path
    // instead.
    EXPECT_EQ(fake->opened.size(), 1);
    EXPECT_EQ(sink->lastText(), QStringLiteral("无法打开模板文件【") + program.filePath("r/vip.xls") + QStringLiteral("】!"));
    EXPECT_EQ(sink->messages().back().kind, MsgFailure);
    // Puts the previous opener back, so later tests are not affected by the recorder.
    tovix::os::setFileOpener(old);
}

TEST_F(InitDialogs, StepsOutOfOrderAreRefused)
{
    QFile junk(program.filePath("r/imp.xls"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Bytes that are not a workbook, so the scan step's refusal can be seen.
    junk.write("no workbook");
    junk.close();
    open(932, [&](TCKS01 &d) {
        // Upload before any scan and import before any upload are both refused, each naming the
        // step to run first. The scan then fails on the unreadable file and leaves the grid empty.
        d.Button2->click();
        EXPECT_EQ(sink->lastText(), QStringLiteral("无资料上传,请先运行第2步 准备上传"));
        d.Button4->click();
        EXPECT_EQ(sink->lastText(), QStringLiteral("请先运行第2步!"));
        d.Button1->click();
        EXPECT_TRUE(sink->lastText().startsWith(QStringLiteral("无法读取文件【"))) << sink->lastText().toStdString();
        EXPECT_TRUE(d.g.rows.empty());
    });
    // None of the refused steps reached the server.
    EXPECT_TRUE(calls->execs.isEmpty());
}

TEST_F(InitDialogs, TheItemTabsFiveStepsImportAfterTheQuestion)
{
    writeItems();
    int importShown = 0;
    open(
        932,
        [&](TCKS01 &d) {
            d.Button1->click();
            // Four rows: the title row plus the three items.
            ASSERT_EQ(d.g.rows.size(), 4u);
            EXPECT_EQ(d.Button1->text(), QStringLiteral("正在扫描数据...3"));
            d.Button2->click();
            EXPECT_EQ(sink->lastText(), QStringLiteral("资料上传完毕!共上传记录3笔!请进行下一步数据验证!"));
            // The upload button shows chunks sent out of the total. Three rows fit in one chunk of
            // 50.
            EXPECT_EQ(d.Button2->text(), "3/3");
            d.Button3->click();
            EXPECT_EQ(sink->lastText(), QStringLiteral("资料验证完毕,资料符合导入格式,请进行下一步!"));
            d.Button4->click();
            EXPECT_EQ(importShown, 1);
            // A change of tab forgets the scanned rows, not the warehouse names.
            d.bspc->setCurrentIndex(1);
            EXPECT_TRUE(d.g.rows.empty());
            EXPECT_EQ(d.g.names[2], QStringLiteral("三号仓"));
        },
        [&](TCKS01_1 &d) {
            ++importShown;
            activate(&d);
            // The items name two categories (饮料 and 食品) and two units (瓶 and 盒). The warehouses
            // are the first and the third.
            EXPECT_EQ(d.CDS1->recordCount(), 2);
            EXPECT_EQ(d.CDS2->recordCount(), 2);
            // The second warehouse holds no quantity.
            EXPECT_EQ(tovix::testing::locateRow(*d.CDS3, "CK_NAME", QStringLiteral("三号仓")), true);
            EXPECT_EQ(d.CDS3->fieldByName("CK_ID")->asString(), "02");
            EXPECT_EQ(d.CDS3->recordCount(), 2);
            // The user renames the first category (食品, 01) to 10.
            d.CDS1->first();
            ASSERT_TRUE(tovix::testing::typeCell(d.GRID1, "CLASS_ID", "10"));
            d.Button1->click(); // the code format, no question
            EXPECT_EQ(sink->lastText(), QStringLiteral("格式化编码完成!导入的资料已按格式进行了编码!"));
            // Each code is the category code followed by a six-digit serial. Renaming 食品 to 10
            // gives biscuits 10000001, and both 饮料 items take 02 with serials 1 and 2.
            EXPECT_EQ(db->table("SELECT B FROM D1801IMP ORDER BY B"), "02000001 02000002 10000001");

            const QString before = documents();
            // Answering no to the import question must leave both the documents and the items
            // untouched.
            sink->answer("n");
            d.btn_ok->click();
            EXPECT_EQ(sink->messages().back().kind, MsgQuestion);
            EXPECT_EQ(documents(), before);
            EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801 WHERE CLASS_ID IS NOT NULL"), 0);

            sink->answer("y");
            d.btn_ok->click();
        });
    // One unit row per item makes 3. The stock rows are 2 for cola, 2 for sprite and 1 for
    // biscuits, whose first-warehouse cell is empty: 5 in all.
    EXPECT_EQ(sink->lastText(), QStringLiteral("系统已成功导入资料!\n类别2个,单位2个,仓库2个,商品3个,商品单位3条,库存5条。"));
    EXPECT_EQ(documents(), "0");
    EXPECT_EQ(db->table("SELECT WL_ID, WL_NAME, CLASS_ID FROM D1801 WHERE CLASS_ID IS NOT NULL ORDER BY WL_ID"),
              QStringLiteral("02000001:可乐:02 02000002:雪碧:02 10000001:饼干:10"));
    // OTHER's right is gone, and the test user now has rights to both imported warehouses.
    EXPECT_EQ(db->table("SELECT USER_ID, CK_ID FROM sys_USER_CK ORDER BY CK_ID"), "TEST:01 TEST:02");
    // For biscuits the cost of 3 times the third warehouse's quantity of 1 gives BEGIN_MONEY 3.
    EXPECT_EQ(db->table("SELECT WL_ID, CK_ID, KC, BEGIN_MONEY FROM D1802 ORDER BY WL_ID, CK_ID"),
              "02000001:01:10:20 02000001:02:1:2 02000002:01:4:4 02000002:02:1:1 10000001:02:1:3");
    EXPECT_EQ(db->value("SELECT CONVERT(varchar(10), CK_END_DATE, 120) FROM sys_co"), "2024-03-01");
    // One call, without a time-out.
    const auto &batch = calls->execs.back();
    // The batch opens with the empty-stage guard, so an empty D1801IMP is refused before anything
    // is deleted.
    EXPECT_TRUE(batch.sql.startsWith("IF NOT EXISTS (SELECT 1 FROM D1801IMP)"));
    EXPECT_TRUE(batch.sql.contains("DELETE FROM[D631]"));
    EXPECT_TRUE(batch.flags.flag3);
}

TEST_F(InitDialogs, RepeatedCodesAndARefusedImportChangeNothing)
{
    writeItems();
    const QString before = documents();
    open(
        932,
        [&](TCKS01 &d) {
            d.Button1->click();
            d.Button2->click();
            d.Button4->click();
        },
        [&](TCKS01_1 &d) {
            activate(&d);
            // Gives the last unit the first unit's code 01. The import is refused on the client:
            // no call is added and a repeated-code message is shown.
            d.CDS2->last();
            ASSERT_TRUE(tovix::testing::typeCell(d.GRID2, "DW_ID", "01"));
            const auto execs = calls->execs.size();
            d.btn_ok->click();
            EXPECT_EQ(sink->lastText(), QStringLiteral("编号【01】重复,请更改后再导入!"));
            EXPECT_EQ(calls->execs.size(), execs);
            d.CDS2->last();
            // With a distinct code the import is sent, but the rights row has been removed. The
            // assertions below show that none of the batch's clearing stays and no success message
            // appears.
            ASSERT_TRUE(tovix::testing::typeCell(d.GRID2, "DW_ID", "07"));
            // Without the initialisation's right the server refuses the logs and rights.
            db->run("DELETE FROM sys_USER_LIST WHERE MOD_ID = 932");
            sink->answer("y");
            d.btn_ok->click();
        });
    EXPECT_EQ(sink->messages().back().kind, MsgFailure);
    EXPECT_TRUE(sink->lastText().startsWith(QStringLiteral("导入失败!\n"))) << sink->lastText().toStdString();
    for (const auto &m : sink->messages())
        EXPECT_FALSE(m.text.contains(QStringLiteral("成功")));
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(db->table("SELECT USER_ID FROM sys_USER_CK"), "OTHER");
}

TEST_F(InitDialogs, CustomersWithoutTheClearingGoInTensAndStopAtARefusal)
{
    // The first send of ten rows succeeds. The second send holds row 15 with code OLD and is
    // refused, so 10 new rows plus OLD are stored and no third send is made.
    writeCustomers(25, "OLD", 15); // row 15 repeats a stored code
    open(932, [&](TCKS01 &d) {
        d.bspc->setCurrentIndex(1);
        // The second radio button imports without clearing first.
        d.bsSkinCheckRadioBox2->click();
        d.Button6->click();
    });
    EXPECT_TRUE(sink->lastText().startsWith(QStringLiteral("导入失败,请检查编号是否重复!\n此前已导入记录10笔。")))
        << sink->lastText().toStdString();
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1102"), 11);
    EXPECT_EQ(calls->execs.size(), 2);
    // Pins the flags the first send was made with.
    EXPECT_EQ(calls->execs[0].flags, (ExecFlags{0xFFFF, false, false, false, true}));
}

TEST_F(InitDialogs, CustomersWithTheClearingAreOneCallAfterTheQuestion)
{
    writeCustomers(12, "K3", 5); // K3 twice: the whole call is refused
    open(932, [&](TCKS01 &d) {
        d.bspc->setCurrentIndex(1);
        // The clearing radio button is the default.
        ASSERT_TRUE(d.bsSkinCheckRadioBox1->isChecked());
        sink->answer("n");
        d.Button6->click();
        EXPECT_EQ(sink->lastText(), QStringLiteral("导入前将清空全部【客户资料】,此操作不可恢复,确定要导入吗?"));
        EXPECT_TRUE(calls->execs.isEmpty());
        sink->answer("y");
        d.Button6->click();
        // With the clearing, every row goes in one call. The repeated K3 refuses that call whole,
        // so the old customer remains.
        EXPECT_TRUE(sink->lastText().startsWith(QStringLiteral("导入失败!,请检查编号是否重复!")));
        EXPECT_EQ(db->table("SELECT KH_GYS_ID FROM D1102"), "OLD");
    });
    EXPECT_EQ(calls->execs.size(), 1);
    writeCustomers(12);
    open(932, [&](TCKS01 &d) {
        d.bspc->setCurrentIndex(1);
        sink->answer("y");
        d.Button6->click();
        EXPECT_EQ(d.Button6->text(), QStringLiteral("共导入记录...12"));
    });
    EXPECT_EQ(sink->lastText(), QStringLiteral("成功导入!\n共读取12行,导入12行,未导入0行。"));
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1102"), 12);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1102 WHERE KH_GYS_ID = 'OLD'"), 0);
    // One call for each of the two opens: the refused one and then the complete one.
    EXPECT_EQ(calls->execs.size(), 2);
}

// An upload that leaves a row out is no upload to import: the checks and the
// confirmation refuse, saying so, and nothing is cleared.
TEST_F(InitDialogs, AFailedUploadRefusesTheChecksAndTheImport)
{
    writeItems();
    int importShown = 0;
    const QString before = documents();
    open(
        932,
        [&](TCKS01 &d) {
            d.Button1->click();
            d.Button2->click(); // a complete upload first
            ASSERT_EQ(sink->lastText(), QStringLiteral("资料上传完毕!共上传记录3笔!请进行下一步数据验证!"));
            QStringList title(28), good(28), bad(28);
            title[2] = QStringLiteral("商品名称");
            title[24] = QStringLiteral("一号仓");
            title[25] = QStringLiteral("二号仓");
            title[26] = QStringLiteral("三号仓");
            good[1] = "N1";
            good[2] = QStringLiteral("新品");
            good[4] = QStringLiteral("饮料");
            bad = good;
            bad[1] = "N2";
            // Column K (售价) holds text. This row is refused before sending, while N1 is staged.
            bad[10] = "abc";
            writeSheet("imp.xls", {title, good, bad});
            d.Button1->click();
            d.Button2->click();
            EXPECT_EQ(sink->messages().back().kind, MsgFailure);
            EXPECT_EQ(sink->lastText(), QStringLiteral("资料上传失败!共读取2行,已上传1行,未上传1行,不能导入,请修改后重新上传!\n"
                                                       "第3行K列(售价): 【abc】不是数字,该商品未导入!"));
            // The stage is emptied before the new rows are sent, so the earlier complete upload
            // does not survive.
            EXPECT_EQ(db->table("SELECT B FROM D1801IMP"), "N1"); // the earlier upload is gone
            const QString refusal = QStringLiteral("上次上传失败,有1行未上传!请修改后重新上传,再进行此步骤。");
            // Because the last upload left a row out, both the checks and the import confirmation
            // refuse, and the import dialog never opens.
            d.Button3->click();
            EXPECT_EQ(sink->lastText(), refusal);
            d.Button4->click();
            EXPECT_EQ(sink->lastText(), refusal);
        },
        [&](TCKS01_1 &) { ++importShown; });
    EXPECT_EQ(importShown, 0);
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801 WHERE CLASS_ID IS NOT NULL"), 0);
}

TEST_F(InitDialogs, CustomersInUseAreNotCleared)
{
    // A document now names customer OLD, so the clearing inside the batch refuses and names that
    // customer.
    db->run("UPDATE D8102 SET KH_GYS_ID = 'OLD'");
    writeCustomers(3);
    open(932, [&](TCKS01 &d) {
        d.bspc->setCurrentIndex(1);
        sink->answer("y");
        d.Button6->click();
    });
    EXPECT_EQ(sink->lastText(), QStringLiteral("导入失败!\n客户【OLD 老客户】已有业务往来单据或期初余额,不能清空原有资料!导入未执行。"));
    EXPECT_EQ(db->table("SELECT KH_GYS_ID FROM D1102"), "OLD");
}

TEST_F(InitDialogs, MembersFromALibreOfficeSheetAreImportedWhole)
{
    // A sheet saved by LibreOffice Calc, copied under the member template's name.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVIX_WORKBOOK_FIXTURES "/calc_vip.xls"), program.filePath("r/vip.xls")));
    open(932, [&](TCKS01 &d) {
        d.bspc->setCurrentIndex(3);
        sink->answer("y");
        d.Button8->click();
        EXPECT_EQ(d.Button8->text(), QStringLiteral("共导入记录...3"));
    });
    EXPECT_EQ(sink->lastText(), QStringLiteral("成功导入!\n共读取3行,导入3行,未导入0行。"));
    // The second member's empty phone is stored as an empty value.
    EXPECT_EQ(db->table("SELECT VIPID, VIPTEL FROM D702 ORDER BY VIPID"), QStringLiteral("V0001:13800000000 V0002: V0003:13900000000"));
}

TEST_F(InitDialogs, ClearingAllDocumentsAsksAndReports)
{
    // Item X holds stock 5, with an opening quantity of 2 and an opening money of 6.
    db->run("INSERT INTO D1801 (WL_ID, CLASS_ID, KC) VALUES ('X', NULL, 5);"
            "INSERT INTO D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) VALUES ('X','01',5,2,6)");
    open(932, [&](TCKS01 &d) {
        d.bspc->setCurrentIndex(4);
        sink->answer("n");
        d.Button9->click();
        EXPECT_EQ(sink->lastText(), QStringLiteral("将清除所有单据(保留期初库存),此操作不可恢复,确定要清除吗?"));
        EXPECT_TRUE(calls->execs.isEmpty());
        // Makes the next call fail with this server text. The documents remain, and the failure is
        // reported with that text.
        calls->failWith = QStringLiteral("锁请求超时");
        sink->answer("y");
        d.Button9->click();
        EXPECT_EQ(sink->lastText(), QStringLiteral("单据清除错误!\n锁请求超时"));
        EXPECT_EQ(documents(), "2");
        calls->failWith.clear();
        sink->answer("y");
        d.Button9->click();
    });
    EXPECT_EQ(sink->lastText(), QStringLiteral("单据已全部清除!\n共清除单据2张。"));
    EXPECT_EQ(documents(), "0");
    // Keeping the opening values sets stock back to BEGIN_SL 2 and money to 6, and DJ = 6 / 2 = 3.
    EXPECT_EQ(db->table("SELECT KC, MONEY, DJ FROM D1801 WHERE WL_ID = 'X'"), "2:6:3");
    const auto &batch = calls->execs.back();
    // The clearing is sent under module 901 as operation B, with these flags.
    EXPECT_EQ(batch.moduleId, "901");
    EXPECT_EQ(batch.operation, "B");
    EXPECT_EQ(batch.flags, (ExecFlags{0, false, true, true, true}));
}

TEST_F(InitDialogs, TheCarryForwardShowsTheOpenPeriodAndWritesNothing)
{
    db->run("UPDATE sys_co SET CK_END_DATE = '2024-02-01'");
    // Module 933 opens only the carry-forward dialog, so no main or import handler is given.
    open(933, {}, {}, [&](TCKS02 &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("帐套清转"));
        EXPECT_EQ(d.BDATE->value(), QDate(2024, 2, 1));
        EXPECT_FALSE(d.BDATE->isEnabled());
        EXPECT_TRUE(d.btn_ok->isEnabled());
        EXPECT_EQ(d.btn_ok->text(), QStringLiteral("月结(F2)"));
        // The month-end button neither calls the server nor shows a message.
        d.btn_ok->click();
    });
    EXPECT_TRUE(calls->execs.isEmpty());
    EXPECT_TRUE(sink->messages().empty());
}

} // namespace
