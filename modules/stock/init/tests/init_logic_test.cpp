// The initialisation tools' rules on the real engine: the sheet scan, the
// upload in chunks with its log, the checks, the numbering and code format,
// the import batch, the partner plan and the clearing, read back as rows.
#include "modules/stock/init/init_logic.h"

#include "platform/basekit/u_glo.h"
#include "platform/text/gbk.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/xlsx_writer/xlsx_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tovix::stock;
using tovix::testing::TestDatabase;

namespace {

// A sheet row of 28 cells from letters: {{"B", "A1"}, {"C", "可乐"}}.
QStringList sheetRow(std::initializer_list<std::pair<const char *, QString>> cells)
{
    // Every cell starts as an empty string, so a letter never written reads back as empty and each
    // row has kItemColumns cells whichever letters are given.
    QStringList row;
    for (int i = 0; i < kItemColumns; ++i)
        row << QString();
    for (const auto &[letter, text] : cells) {
        const QByteArray l(letter);
        // A single letter maps to 0–25, as in "Y" → 24. For two letters only the second counts,
        // added to 26: "AA" → 26. The first letter is never read, so only A-prefixed pairs are
        // meant.
        const int column = l.size() == 1 ? l[0] - 'A' : 26 + (l[1] - 'A');
        row[column] = text;
    }
    return row;
}

// Prepends a title row whose C holds the name heading, the shape scanSheet returns. Data rows
// therefore start at index 1, and the upload notes number them from 2: the second data row is
// reported as 第3行.
ScannedRows scanned(std::vector<QStringList> data)
{
    ScannedRows s;
    // Only C is filled, which is enough for the scan's row rule; the warehouse names in s.names
    // stay empty.
    s.rows.push_back(sheetRow({{"C", QStringLiteral("商品名称")}}));
    for (auto &r : data)
        s.rows.push_back(std::move(r));
    return s;
}

// An item row: code, name, category, base unit, cost and three quantities.
QStringList item(const QString &code, const QString &name, const QString &category, const QString &unit,
                 const QString &cost = {}, const QString &q1 = {}, const QString &q2 = {}, const QString &q3 = {})
{
    // A and F are set to 1, and K (the price, per the upload notes) to 3.5. X takes the cost and
    // Y, Z and AA take the quantities of warehouses one to three. The import test reads K back as
    // the base unit's SJ 3.5.
    return sheetRow({{"A", "1"}, {"B", code}, {"C", name}, {"E", category}, {"F", "1"}, {"J", unit},
                     {"K", "3.5"}, {"L", "2"}, {"X", cost}, {"Y", q1}, {"Z", q2}, {"AA", q3}});
}

// Grants every right on module 932, the module id the uploads pass. The import test deletes these
// rows to show that a batch run without them is refused.
void grantInitRights(TestDatabase &db)
{
    // The insert goes straight through db, so it is not one of the calls the upload tests count.
    db.run(QStringLiteral("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, "
                          "DELETED) VALUES ('%1', 932, '1','1','1','1','1','1')")
               .arg(QLatin1String(TestDatabase::kUser)));
}

class InitRules : public tovix::testing::DbFormTest {
protected:
    // The base SetUp must run first: it provides db and calls, which the rights insert and every
    // upload use.
    void SetUp() override
    {
        DbFormTest::SetUp();
        grantInitRights(*db);
        // The process-wide user id is set to the same test user whose rights were just granted.
        tovix::basekit::U_glo().G_UserId = QLatin1String(TestDatabase::kUser);
    }
    // Uploads the rows; the outcome.
    UploadOutcome upload(const ScannedRows &rows)
    {
        // Each upload writes its log to LOG/C.TXT inside the fixture's temporary directory. The
        // tests read that file back to check the entry for a refused chunk.
        return uploadRows(*calls, QStringLiteral("932"), uploadPlan(rows), log.filePath("LOG/C.TXT"));
    }
    // QTemporaryDir removes the directory and the log with it when the fixture is destroyed, so no
    // log survives from one test to the next.
    QTemporaryDir log;
};

// ---- scan

TEST(InitScan, StopsAtTheFirstRowWithoutCodeValidAndNameAndKeepsTheWarehouseNames)
{
    // One directory serves every case. Each case overwrites imp.xls in it.
    QTemporaryDir dir;
    // Each case is a sheet of columns A–C and the number of rows the scan must keep. The scan
    // stops at the first row whose A, B and C are all empty or blank. A row with only a code, only
    // a name, or a code without a name is still kept.
    const struct {
        const char *name;
        std::vector<std::vector<QString>> cells; // rows of columns A, B, C
        int rows;                                // in g, the title row included
    } cases[] = {
        {"an empty name ends nothing",
         {{"", "", "名称"}, {"1", "A", "可乐"}, {"1", "B", "雪碧"}, {"1", "C", ""}, {"", "D", ""}, {"", "", "茶"}, {}, {"1", "E", "x"}},
         6},
        {"blanks count as empty", {{"", "", "名称"}, {"1", "A", "可乐"}, {" ", "  ", "  "}, {"1", "B", "雪碧"}}, 2},
        {"a title row alone", {{"", "", "名称"}}, 1},
        {"an empty C in the title row", {{"有效", "编码", ""}, {"1", "A", "可乐"}}, 2},
        {"an empty title row", {{"", "", ""}, {"1", "A", "可乐"}}, 0},
    };
    // In the first case the scan ends at the empty row with index 6, so the row holding E after it
    // is never read.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tovix::testing::XlsxFixture book;
        book.sheet();
        // Only non-empty cells are written, so an empty string in a case means an absent cell, not
        // a cell holding "".
        for (size_t r = 0; r < c.cells.size(); ++r)
            for (size_t col = 0; col < c.cells[r].size(); ++col)
                if (!c.cells[r][col].isEmpty())
                    book.text(int(r), int(col), c.cells[r][col]);
        // The three warehouse names sit in the title row at columns Y, Z and AA (24–26). They are
        // read even when the scan keeps no row, as the last case shows.
        book.text(0, 24, QStringLiteral("一号仓")).text(0, 25, QStringLiteral("二号仓")).text(0, 26, QStringLiteral("三号仓"));
        const QString path = dir.filePath("imp.xls"); // told apart by content
        QString error;
        ASSERT_TRUE(book.write(path, &error)) << error.toStdString();
        // The reader has to succeed before scanSheet is reached; a failed read stops the case.
        const auto result = tovix::workbook::readFirstSheet(path);
        ASSERT_TRUE(result.ok());
        std::vector<int> progress;
        // The callback is called once per kept row, title included, with the row's index. The last
        // value is rows − 1, for example 5 for the six rows of the first case.
        const ScannedRows s = scanSheet(result.sheet, kItemColumns, kItemLastRow, [&](int n) { progress.push_back(n); });
        ASSERT_EQ(int(s.rows.size()), c.rows);
        // dataRows leaves the title out; std::max covers the empty-title case, where nothing is
        // kept and the count is 0, not −1.
        EXPECT_EQ(s.dataRows(), std::max(0, c.rows - 1));
        EXPECT_EQ(int(progress.size()), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(progress.back(), c.rows - 1);
        }
        for (const QStringList &row : s.rows)
            EXPECT_EQ(row.size(), kItemColumns);
        if (c.rows > 1) {
            // Row 1 is the first data row. Its B keeps the code "A" in every case that has one.
            EXPECT_EQ(s.rows[1][1], "A");
        }
        EXPECT_EQ(s.names[0], QStringLiteral("一号仓"));
        EXPECT_EQ(s.names[1], QStringLiteral("二号仓"));
        EXPECT_EQ(s.names[2], QStringLiteral("三号仓"));
    }
}

TEST(InitScan, StopsAtTheLastRowAllowed)
{
    // Ten rows each with a name in C, so the name rule alone would keep all of them.
    tovix::workbook::Sheet sheet;
    for (int r = 0; r < 10; ++r)
        sheet.set(r, 2, QStringLiteral("名称%1").arg(r));
    // The last-row limit counts the title row: a limit of 4 keeps rows 0–3 of the ten. Each kept
    // row is padded to kPartnerColumns, not to the item width.
    EXPECT_EQ(scanSheet(sheet, kPartnerColumns, 4).rows.size(), 4u);
    EXPECT_EQ(scanSheet(sheet, kPartnerColumns, 4).rows[3].size(), kPartnerColumns);
}

TEST(InitScan, TheShippedTemplatesHoldTheirTitlesAndNoRows)
{
    // The three partner templates are scanned with the item widths and limits too. Each holds only
    // its title row.
    for (const char *file : {"imp.xls", "kh.xls", "gys.xls", "vip.xls"}) {
        SCOPED_TRACE(file);
        const auto result = tovix::workbook::readFirstSheet(QStringLiteral(TOVIX_INIT_TEMPLATES "/") + file);
        ASSERT_TRUE(result.ok()) << result.detail.toStdString();
        const ScannedRows s = scanSheet(result.sheet, kItemColumns, kItemLastRow);
        ASSERT_EQ(s.rows.size(), 1u);
        EXPECT_EQ(s.dataRows(), 0);
        // Only the item template is checked for its name heading and for the warehouse names in
        // its title row.
        if (QByteArray(file) == "imp.xls") {
            EXPECT_EQ(s.rows[0][2], QStringLiteral("商品名称"));
            EXPECT_EQ(s.names[0], QStringLiteral("仓库一"));
            EXPECT_EQ(s.names[2], QStringLiteral("仓库三"));
        }
    }
}

// ---- upload

TEST_F(InitRules, UploadsInChunksOfFiftyAfterEmptyingTheStagingTableOnItsOwn)
{
    // A stale row in the stage proves that the upload empties the table before sending anything.
    db->run("INSERT INTO D1801IMP (B, C) VALUES ('OLD', '旧')");
    std::vector<QStringList> rows;
    // 120 zero-padded codes (I001…I120) give chunks of 50, 50 and 20.
    for (int i = 1; i <= 120; ++i)
        rows.push_back(item(QStringLiteral("I%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i),
                            QStringLiteral("饮料"), QStringLiteral("瓶")));
    const UploadOutcome outcome = upload(scanned(rows));
    EXPECT_EQ(outcome.read, 120);
    EXPECT_EQ(outcome.stored, 120);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_TRUE(outcome.complete());
    // Four calls in all: the emptying goes alone, then one call per chunk.
    ASSERT_EQ(calls->execs.size(), 4);
    EXPECT_EQ(calls->execs[0].sql, "delete from d1801imp;");
    const int counts[] = {0, 50, 50, 20};
    // The last chunk carries an empty module id, unlike the emptying and the first two chunks.
    const char *modules[] = {"932", "932", "932", ""};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(calls->execs[i].sql.count("insert into d1801imp"), counts[i]);
        EXPECT_EQ(calls->execs[i].sql.contains("delete"), i == 0);
        EXPECT_EQ(calls->execs[i].moduleId, QLatin1String(modules[i]));
        EXPECT_EQ(calls->execs[i].operation, "E");
        // Every send uses the default exec flags, unlike the import and clearing batches.
        EXPECT_EQ(calls->execs[i].flags, tovix::basekit::ExecFlags{});
    }
    // The stale OLD row is gone and all 120 uploaded rows are present.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801IMP"), 120);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801IMP WHERE B = 'OLD'"), 0);
    // On success the date is not used. It only names the dated log in the failure reports.
    EXPECT_EQ(uploadReport(outcome, QDate(2024, 3, 5)), QStringLiteral("资料上传完毕!共上传记录120笔!请进行下一步数据验证!"));
    // uploadRefusal is empty both for a complete upload and for no outcome at all.
    EXPECT_EQ(uploadRefusal(outcome), "");
    EXPECT_EQ(uploadRefusal(std::nullopt), "");
}

// A row the stage cannot hold used to refuse its whole chunk with the
// emptying of the stage in it: the old upload stayed and was imported.
TEST_F(InitRules, ARowTheStageCannotHoldIsRefusedAloneAndTheOldUploadIsGone)
{
    // Ten OLD rows are staged first, so each case can show that a refused row does not keep the
    // previous upload.
    std::vector<QStringList> old;
    for (int i = 1; i <= 10; ++i)
        old.push_back(item(QStringLiteral("OLD%1").arg(i), QStringLiteral("旧商品"), QStringLiteral("饮料"), QStringLiteral("瓶")));
    ASSERT_TRUE(upload(scanned(old)).complete());
    // The name overflows its column but is not refused. It is stored cut to 40 characters, while a
    // code over 40 bytes (21 characters) refuses its row.
    const QString longName = QString(41, QChar(0x540D)); // 41 Chinese characters: 82 bytes
    // Indexes 13 and 14 are N and O: the second unit and its factor. The note names the factor
    // O列(单位2换算).
    QStringList twoBoxes = item("B2", QStringLiteral("雪碧"), QStringLiteral("饮料"), QStringLiteral("瓶"));
    twoBoxes[13] = QStringLiteral("箱");
    twoBoxes[14] = QStringLiteral("两箱"); // the second unit's factor
    // Each bad row is the second data row, so every note says 第3行. The first four notes name the
    // column letter and heading; the empty name has no column.
    const struct {
        const char *name;
        QStringList bad;
        const char *note;
    } cases[] = {
        {"no number in a factor", twoBoxes, "第3行O列(单位2换算): 【两箱】不是数字,该商品未导入!"},
        {"a separator in a price", sheetRow({{"A", "1"}, {"B", "B2"}, {"C", QStringLiteral("雪碧")}, {"K", "1,234"}}),
         "第3行K列(售价): 【1,234】不是数字,该商品未导入!"},
        {"a text in a quantity", sheetRow({{"A", "1"}, {"B", "B2"}, {"C", QStringLiteral("雪碧")}, {"Y", "abc"}}),
         "第3行Y列(仓库1数量): 【abc】不是数字,该商品未导入!"},
        {"a code too long", sheetRow({{"B", QString(21, QChar(0x7801))}, {"C", QStringLiteral("雪碧")}}),
         "第3行B列(商品编码): 超过40个字节,该商品未导入!"},
        {"an empty name", sheetRow({{"A", "1"}, {"B", "B2"}, {"E", QStringLiteral("饮料")}}), "第3行: 品名不能为空,该商品未导入!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A good row with the long name comes first, so each case stores one row and refuses one.
        const UploadOutcome outcome =
            upload(scanned({item("A1", longName, QStringLiteral("饮料"), QStringLiteral("瓶")), c.bad}));
        EXPECT_FALSE(outcome.complete());
        EXPECT_EQ(outcome.read, 2);
        EXPECT_EQ(outcome.stored, 1);
        EXPECT_EQ(outcome.refused, 1);
        // The OLD rows are gone in every case: the emptying still runs when a row is refused.
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801IMP WHERE B LIKE 'OLD%'"), 0);
        // The long name as much as its column holds.
        EXPECT_EQ(db->table("SELECT B, C FROM D1801IMP"), QStringLiteral("A1:") + QString(40, QChar(0x540D)));
        // The report gives the counts read, stored and refused, then each refused row's note on
        // its own line.
        EXPECT_EQ(uploadReport(outcome, QDate(2024, 3, 5)),
                  QStringLiteral("资料上传失败!共读取2行,已上传1行,未上传1行,不能导入,请修改后重新上传!\n") +
                      QString::fromUtf8(c.note));
        // The refusal text carries the count of rows not uploaded.
        EXPECT_EQ(uploadRefusal(outcome), QStringLiteral("上次上传失败,有1行未上传!请修改后重新上传,再进行此步骤。"));
    }
}

// The first row fills every column with padded text to show the trimming. The second holds only a
// name, to show what empty cells become.
TEST_F(InitRules, UploadedTextsAreTrimmedWithQuotesDoubledAndEmptyCellsNullOrText)
{
    // Cell A " 0x" reads back as "0". Each apostrophe becomes a double quote ("it's" → it"s). pym
    // is derived from the name (可'乐 → KL), and the sixth cell "17" lands in check_kc as 1.
    QStringList full = sheetRow({{"A", " 0x"}, {"B", " it's "}, {"C", QStringLiteral("  可'乐 ")}, {"D", "330'ml"},
                                 {"E", QStringLiteral("饮料")}, {"F", "17"}});
    // Cells 7–27 (G–AA) hold their own numbers padded with blanks, so each staging column's value
    // names the cell it came from.
    for (int c = 6; c < 27; ++c)
        full[c] = QStringLiteral(" %1 ").arg(c + 1);
    QStringList empty = sheetRow({{"C", QStringLiteral("空")}});
    ASSERT_EQ(upload(scanned({full, empty})).failed, 0);
    EXPECT_EQ(db->table("SELECT A, B, C, pym, D, E, check_kc FROM D1801IMP WHERE C <> '空'"),
              QStringLiteral("0:it\"s:可\"乐:KL:330\"ml:饮料:1"));
    // Staging F holds "7", which comes from sheet column G. The shift runs through Z = "27", from
    // AA.
    EXPECT_EQ(db->table("SELECT F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z FROM D1801IMP "
                        "WHERE C <> '空'"),
              "7:8:9:10:11:12:13:14:15:16:17:18:19:20:21:22:23:24:25:26:27");
    // Columns 9, 12, 17 and 22 (H, K, P, U) are always texts, the others NULL when empty.
    EXPECT_EQ(db->table("SELECT A, B, D, E, check_kc, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z "
                        "FROM D1801IMP WHERE C = '空'"),
              ":::::null:null::null:null::null:null:null:null::null:null:null:null::null:null:null:null:null");
}

// A refused chunk is counted as failed. It is logged and the next chunks are still sent.
TEST_F(InitRules, ARefusedChunkIsLoggedAndCountedApartAndTheUploadGoesOn)
{
    const struct {
        const char *name;
        // With 120 rows, chunk 2 holds I051–I100 and chunk 3 holds I101–I120. The stored/failed
        // pairs follow: 50+20 and 50, or 50+50 and 20.
        int badChunk; // from 1, the emptying not counted
        int stored, failed;
    } cases[] = {{"a middle chunk", 2, 70, 50}, {"the last chunk", 3, 100, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        calls->execs.clear();
        // Each case starts from a fresh log, so the single Mainform entry counted below belongs to
        // this case.
        QFile::remove(log.filePath("LOG/C.TXT"));
        std::vector<QStringList> rows;
        for (int i = 1; i <= 120; ++i)
            rows.push_back(item(QStringLiteral("I%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("商品"),
                                QStringLiteral("饮料"), QStringLiteral("瓶")));
        // The server refuses one chunk (a lock held elsewhere).
        int sent = 0;
        // The callback runs after each chunk has been sent, so failWith set there refuses the next
        // chunk. With badChunk 2, sent reaches 1 after chunk 1 and I051's chunk fails; the next
        // call clears it. The logged code confirms which chunk failed.
        const UploadOutcome outcome =
            uploadRows(*calls, QStringLiteral("932"), uploadPlan(scanned(rows)), log.filePath("LOG/C.TXT"), [&](int) {
                calls->failWith = ++sent == c.badChunk - 1 ? QStringLiteral("锁请求超时") : QString();
            });
        // The failure is cleared before the database checks, so they are not refused too.
        calls->failWith.clear();
        EXPECT_EQ(outcome.stored, c.stored);
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_FALSE(outcome.complete());
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801IMP"), c.stored);
        QFile f(log.filePath("LOG/C.TXT"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The log is GBK text with CRLF line ends. The entry holds the Mainform marker, the
        // server's message and the refused SQL starting with "Errmsg:".
        const QString entry = tovix::text::fromGbk(f.readAll());
        EXPECT_TRUE(entry.contains(QStringLiteral("\r\nMainform\r\n锁请求超时\r\n")));
        EXPECT_TRUE(entry.contains(QStringLiteral("Errmsg:insert into d1801imp")));
        EXPECT_TRUE(entry.contains(c.badChunk == 2 ? "I051" : "I101"));
        EXPECT_TRUE(entry.endsWith("\r\n"));
        EXPECT_EQ(entry.count("Mainform"), 1);
        // The report builds its own dated log name from the date it is given, whatever path the
        // upload actually wrote to.
        EXPECT_EQ(uploadReport(outcome, QDate(2024, 3, 5)),
                  QStringLiteral("资料上传失败!共读取120行,已上传%1行,未上传%2行,不能导入,请修改后重新上传!\n"
                                 "另有%2行被服务器拒绝,详见LOG/C20240305.TXT!")
                      .arg(c.stored)
                      .arg(c.failed));
    }
    // uploadLogPath appends LOG/C plus the date as yyyyMMdd and .TXT to the folder.
    EXPECT_EQ(uploadLogPath("/opt/tovix", QDate(2024, 3, 5)), "/opt/tovix/LOG/C20240305.TXT");
    // The emptying refused: nothing else goes.
    calls->execs.clear();
    calls->failWith = QStringLiteral("锁请求超时");
    const UploadOutcome none = upload(scanned({item("A1", QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("瓶"))}));
    calls->failWith.clear();
    EXPECT_EQ(calls->execs.size(), 1);
    EXPECT_EQ(none.stored, 0);
    EXPECT_FALSE(none.complete());
    EXPECT_EQ(uploadReport(none, QDate(2024, 3, 5)),
              QStringLiteral("资料上传失败!清空上传表出错,未上传任何记录,详见LOG/C20240305.TXT!\n锁请求超时"));
}

// ---- checks

TEST_F(InitRules, TheFirstFailingCheckNamesItsFault)
{
    // Runs the checks in their order and returns the text of the first whose query finds any row.
    // If none finds a row, it returns kStagingPassed.
    const auto firstFailing = [&]() -> QString {
        for (const StagingCheck &check : stagingChecks())
            if (!db->rows(QString::fromUtf8(check.sql)).rows.empty())
                return QString::fromUtf8(check.text);
        return kStagingPassed;
    };
    // Empty codes appear twice without tripping the repeated-code check. A2 shows a valid pair of
    // extra units with factors 12 and 24.
    const char *passing = "('A1','瓶',NULL,NULL,NULL,NULL),('A2','瓶','箱',12,'件',24),('','瓶',NULL,NULL,NULL,NULL),"
                          "('','瓶',NULL,NULL,NULL,NULL)";
    const struct {
        const char *name;
        const char *rows; // (B, I, M, N, R, S)
        const char *text;
    } cases[] = {
        {"the passing set (empty codes not compared)", passing, "资料验证完毕,资料符合导入格式,请进行下一步!"},
        {"a repeated code", "('A1','瓶',NULL,NULL,NULL,NULL),('A1','箱',NULL,NULL,NULL,NULL)", "存在重复的商品编号!"},
        {"a factor of 1", "('A1','瓶','箱',1,NULL,NULL)", "副单位的转换比例不能是 1 或者 是 0!"},
        {"a factor of 0", "('A1','瓶','箱',12,'件',0)", "副单位的转换比例不能是 1 或者 是 0!"},
        {"a second unit without factor", "('A1','瓶','箱',NULL,NULL,NULL)", "副单位2填写了单位而转换比例没有填写!"},
        {"a third unit without factor", "('A1','瓶','箱',12,'件',NULL)", "副单位3填写了单位而转换比例没有填写!"},
        {"two equal units", "('A1','瓶','箱',12,'瓶',24)", "如果一个商品有两个以上的单位，其中三个单位不能有两个相同!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the staged rows entirely, so only its own rows are checked.
        db->run(QStringLiteral("DELETE FROM D1801IMP; INSERT INTO D1801IMP (B, I, M, N, R, S) VALUES ") +
                QString::fromUtf8(c.rows));
        EXPECT_EQ(firstFailing(), QString::fromUtf8(c.text));
    }
}

// ---- numbering

TEST(InitNumbering, CategoriesUnitsAndWarehousesAreNumbered)
{
    // With at most 100 categories the code is the index as two digits, so 100 wraps to "00". With
    // more than 100 it becomes 100 + index: 1 → "101" and 101 → "201".
    EXPECT_EQ(categoryCode(1, 100), "01");
    EXPECT_EQ(categoryCode(99, 100), "99");
    EXPECT_EQ(categoryCode(100, 100), "00");
    EXPECT_EQ(categoryCode(1, 101), "101");
    EXPECT_EQ(categoryCode(101, 101), "201");
    QStringList hundred;
    for (int i = 0; i < 100; ++i)
        hundred << QString::number(i);
    // Adding a 101st name switches every code to the three-digit form, not just the new one.
    EXPECT_EQ(numberCategories(hundred).back().code, "00");
    hundred << "x";
    EXPECT_EQ(numberCategories(hundred).front().code, "101");
    EXPECT_EQ(numberCategories(hundred).back().code, "201");
    // Units are numbered from 01 in the order given, keeping their names.
    const auto units = numberUnits({QStringLiteral("件"), QStringLiteral("瓶")});
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].code, "01");
    EXPECT_EQ(units[1].code, "02");
    EXPECT_EQ(units[1].name, QStringLiteral("瓶"));

    // Only the flagged warehouse columns get a row. Codes run on without gaps (01, 02), while id
    // keeps the column's number (1, 3).
    const QString names[3] = {QStringLiteral("一号仓"), QStringLiteral("二号仓"), QStringLiteral("三号仓")};
    const bool some[3] = {true, false, true};
    const auto warehouses = numberWarehouses(names, some);
    ASSERT_EQ(warehouses.size(), 2u);
    EXPECT_EQ(warehouses[0].code, "01");
    EXPECT_EQ(warehouses[0].id, 1);
    EXPECT_EQ(warehouses[1].code, "02");
    EXPECT_EQ(warehouses[1].name, QStringLiteral("三号仓"));
    EXPECT_EQ(warehouses[1].id, 3);
}

TEST_F(InitRules, TheStagedUnitsAreEachNamedOnceAndSorted)
{
    // Units are gathered from I, M and R, each named once. NULL and empty cells are left out and
    // the list is sorted.
    db->run("INSERT INTO D1801IMP (B, I, M, R) VALUES ('1','瓶','箱',NULL), ('2','箱',NULL,''), ('3','件','瓶','盒')");
    EXPECT_EQ(db->table(kStagedUnitsSql), db->table("SELECT '件' UNION SELECT '瓶' UNION SELECT '盒' UNION SELECT '箱' ORDER BY 1"));
    // Three counts, one per warehouse column. They are all zero because no quantity was staged;
    // gridsOf counts a warehouse only when its count is positive.
    EXPECT_EQ(db->table(kStagedQuantitiesSql), "0:0:0");
}

TEST_F(InitRules, TheCodeFormatNumbersTheItemsOfEachCategory)
{
    // Three 饮料 items and one 食品 item, so the per-category serials reach 3 and 1.
    db->run("INSERT INTO D1801IMP (B, C, E) VALUES ('x','a','饮料'), ('y','b','食品'), ('z','c','饮料'), ('w','d','饮料')");
    const std::vector<CodedName> categories = {{"01", QStringLiteral("饮料"), 0}, {"02", QStringLiteral("食品"), 0}};
    // Each statement must answer "Y". With per-category numbering and 6 digits, a code is the
    // category code plus the serial, so a gets 01 + 000001.
    for (const QString &sql : codeFormatSql(categories, true, 6))
        ASSERT_EQ(calls->execSql("", "", "E", sql), "Y") << sql.toStdString();
    EXPECT_EQ(db->table("SELECT C, B FROM D1801IMP ORDER BY C"), "a:01000001 b:02000001 c:01000002 d:01000003");
    // Without per-category numbering the serial runs across all items, 5 digits wide and with no
    // category prefix.
    for (const QString &sql : codeFormatSql(categories, false, 5))
        ASSERT_EQ(calls->execSql("", "", "E", sql), "Y") << sql.toStdString();
    EXPECT_EQ(db->table("SELECT C, B FROM D1801IMP ORDER BY C"), "a:00001 b:00002 c:00003 d:00004");
}

// ---- the import batch

// Documents of every subsystem, logs, till records, promotions, count
// entries, rights rows of two users and the old master data.
const char *kOldData =
    "INSERT INTO D631 (NOID) VALUES ('R1'); INSERT INTO D641 (NOID) VALUES ('P1');"
    "INSERT INTO D8101 (NOID) VALUES ('SO1'); INSERT INTO D8102 (NOID) VALUES ('SD1');"
    "INSERT INTO D8201 (NOID) VALUES ('PO1'); INSERT INTO D8100 (NOID) VALUES ('Q1');"
    "INSERT INTO D8401 (NOID) VALUES ('M1'); INSERT INTO D8302 (NOID) VALUES ('T1');"
    "INSERT INTO D8301 (NOID) VALUES ('C1'); INSERT INTO D8300 (NOID, D8301NOID) VALUES ('E1','C1');"
    "INSERT INTO D712 (NOID) VALUES ('B1'); INSERT INTO D713 (NOID) VALUES ('DC1');"
    "INSERT INTO D701 (ZD_ID) VALUES ('01'); INSERT INTO D703 (ZD_ID) VALUES ('01');"
    "INSERT INTO D704 (CK_ID, I) VALUES ('01', 1); INSERT INTO D704A (I, ADW, CK_ID) VALUES (1, 1, '01');"
    "INSERT INTO D704B (CLASS_ID, CK_ID) VALUES ('01','01');"
    "INSERT INTO sys_LOG_ERR (modid) VALUES (1); INSERT INTO sys_LOG_IUD (modid) VALUES (1);"
    "INSERT INTO sys_log_login (user_id) VALUES ('TEST'); INSERT INTO sys_back (path) VALUES ('/tmp');"
    "INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('TEST','01',1), ('OTHER','01',1), ('OTHER','02',1);"
    "INSERT INTO D1004 (CLASS_ID, CLASS_NAME) VALUES ('01','旧类');"
    "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01','旧单位');"
    "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01','旧仓');"
    "INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID) VALUES ('OLD','旧商品','01'), ('FREE','无类别商品',NULL);"
    "INSERT INTO D1801DW (WL_ID, DW_ID, T) VALUES ('OLD','01',1);"
    "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('OLD','01',5);";

// Each import test starts from kOldData, with the clock fixed at 2024-03-17 10:00.
class InitImport : public InitRules {
protected:
    void SetUp() override
    {
        InitRules::SetUp();
        db->clock().set(QDateTime(QDate(2024, 3, 17), QTime(10, 0)));
        db->run(kOldData);
    }
    // Stages the rows and numbers the grids as the import dialog does.
    ImportGrids stage(const std::vector<QStringList> &rows, const QString (&names)[3])
    {
        EXPECT_EQ(upload(scanned(rows)).failed, 0);
        return gridsOf(names);
    }
    ImportGrids gridsOf(const QString (&names)[3])
    {
        ImportGrids g;
        QStringList categories, units;
        // The category name is read from the query's second column and the unit name from the
        // first.
        const auto cats = db->rows(kStagedCategoriesSql);
        for (size_t i = 0; i < cats.rows.size(); ++i)
            categories << cats.rows.value(i, 1).toString();
        const auto us = db->rows(kStagedUnitsSql);
        for (size_t i = 0; i < us.rows.size(); ++i)
            units << us.rows.value(i, 0).toString();
        const auto q = db->rows(kStagedQuantitiesSql);
        // A warehouse enters the grids only when its staged quantity count is positive.
        const bool has[3] = {q.rows.value(0, 0).toInt() > 0, q.rows.value(0, 1).toInt() > 0, q.rows.value(0, 2).toInt() > 0};
        g.categories = numberCategories(categories);
        g.units = numberUnits(units);
        g.warehouses = numberWarehouses(names, has);
        return g;
    }
    // The batch runs with these flags and the answer's text is returned; "Y" means it went
    // through.
    QString importAs(const ImportGrids &g, const QString &user = QLatin1String(TestDatabase::kUser))
    {
        return calls->execFlagged("", "", "E", importBatchSql(g, user, QDate(2024, 3, 17)),
                                  tovix::basekit::ExecFlags{0xFFFF, false, true, true, true})
            .text;
    }
    ImportCounts counts()
    {
        const auto r = db->rows(kImportCountsSql);
        ImportCounts c;
        // The eight pointers fix the order of kImportCountsSql's columns.
        int *f[] = {&c.categories, &c.units, &c.warehouses, &c.items, &c.unitRows, &c.stockRows, &c.notImported, &c.withoutUnit};
        for (size_t i = 0; i < 8; ++i)
            *f[i] = r.rows.value(0, i).toInt();
        return c;
    }
    const QString names[3] = {QStringLiteral("一号仓"), QStringLiteral("二号仓"), QStringLiteral("三号仓")};
};

TEST_F(InitImport, ReplacesDocumentsAndMasterDataWithTheStagedItems)
{
    // B2 has a cost of 2, a negative first quantity and 4 in the third warehouse. Its second unit
    // is a box of 12 priced 40.
    QStringList second = item("B2", QStringLiteral("雪碧"), QStringLiteral("饮料"), QStringLiteral("瓶"), "2", "-1", "", "4");
    second[13] = QStringLiteral("箱"); // the second unit, 12 bottles
    second[14] = "12";
    second[15] = "40";
    const ImportGrids g = stage({item("A1", QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("瓶"), "2.5", "10", "", "3"),
                                 second,
                                 item("C3", QStringLiteral("饼干"), QStringLiteral("食品"), QStringLiteral("箱"), "", "", "", "6"),
                                 item("D4", QStringLiteral("散装"), QStringLiteral("食品"), QString(), "1", "2")},
                                names);
    // Only warehouses one and three have quantities, so the second warehouse is never created.
    ASSERT_EQ(g.warehouses.size(), 2u); // Z holds no quantity
    ASSERT_EQ(importAs(g), "Y");

    // Every document, log and counting table seeded by kOldData is emptied.
    for (const char *t : {"D631", "D641", "D8101", "D8102", "D8201", "D8100", "D8401", "D8302", "D8301", "D8300",
                          "D712", "D713", "D701", "D703", "D704", "D704A", "D704B", "sys_LOG_ERR", "sys_log_login", "sys_back"})
        EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM ") + t), 0) << t;
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM sys_LOG_IUD WHERE modid = 1"), 0); // the import logs itself
    // OLD, which had a category, is gone, and FREE, which had none, stays. The items 00 and 000
    // are added without a category.
    EXPECT_EQ(db->table("SELECT WL_ID, CLASS_ID FROM D1801 ORDER BY WL_ID"),
              "00:null 000:null A1:02 B2:02 C3:01 D4:01 FREE:null"); // the special items have no category
    // Categories are numbered in the order kStagedCategoriesSql returns them, here 食品 before 饮料,
    // each with OID Z.
    EXPECT_EQ(db->table("SELECT CLASS_ID, CLASS_NAME, OID FROM D1004 ORDER BY CLASS_ID"),
              QStringLiteral("01:食品:Z 02:饮料:Z"));
    // The third warehouse is renumbered 02 because the second was left out.
    EXPECT_EQ(db->table("SELECT CK_ID, CK_NAME FROM D1007 ORDER BY CK_ID"), QStringLiteral("01:一号仓 02:三号仓"));
    // OTHER's rights rows are gone. The importing user gets a row for each new warehouse.
    EXPECT_EQ(db->table("SELECT USER_ID, CK_ID, W FROM sys_USER_CK ORDER BY CK_ID"), "TEST:01:true TEST:02:true");
    // The third warehouse's column is both stock and opening quantity; a
    // negative or missing quantity makes no row.
    EXPECT_EQ(db->table("SELECT WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY FROM D1802 ORDER BY WL_ID, CK_ID"),
              "A1:01:10:10:25 A1:02:3:3:7.5 B2:02:4:4:8 C3:02:6:6:0 D4:01:2:2:2");
    // Item totals add up the warehouse rows: A1 has 13 in stock worth 32.5, a unit price of 2.5.
    EXPECT_EQ(db->table("SELECT WL_ID, KC, MONEY, DJ FROM D1801 WHERE WL_ID IN ('A1','B2') ORDER BY WL_ID"),
              "A1:13:32.5:2.5 B2:4:8:2");
    // Each base unit row has T true, ABASE 1 and SJ from K (3.5). B2's box row carries factor 12
    // and price 40. D4 has no base unit, so it gets no row.
    EXPECT_EQ(db->table("SELECT WL_ID, T, ABASE, SJ FROM D1801DW ORDER BY WL_ID, T DESC"),
              "A1:true:1:3.5 B2:true:1:3.5 B2:false:12:40 C3:true:1:3.5");
    // The end date expected is the first day of the import date's month.
    EXPECT_EQ(db->value("SELECT CONVERT(varchar(10), CK_END_DATE, 120) FROM sys_co"), "2024-03-01");
    const ImportCounts c = counts();
    EXPECT_EQ(c.categories, 2);
    EXPECT_EQ(c.units, 2);
    EXPECT_EQ(c.warehouses, 2);
    EXPECT_EQ(c.items, 4);
    EXPECT_EQ(c.unitRows, 4);
    EXPECT_EQ(c.stockRows, 5);
    EXPECT_EQ(c.notImported, 0);
    // withoutUnit counts D4, the item staged without a base unit.
    EXPECT_EQ(c.withoutUnit, 1);
    EXPECT_EQ(importReport(c), QStringLiteral("系统已成功导入资料!\n类别2个,单位2个,仓库2个,商品4个,商品单位4条,库存5条。\n"
                                              "基本单位为空、未写入单位的商品1个。"));
}

TEST_F(InitImport, StagedItemsWhoseCategoryMatchesNothingAreCounted)
{
    ImportGrids g = stage({item("A1", QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("瓶")),
                           item("C3", QStringLiteral("饼干"), QStringLiteral("食品"), QStringLiteral("瓶"))},
                          names);
    // Dropping the last numbered category leaves one staged item whose category matches nothing.
    g.categories.pop_back();
    ASSERT_EQ(importAs(g), "Y");
    EXPECT_EQ(counts().notImported, 1);
    EXPECT_TRUE(importReport(counts()).contains(QStringLiteral("类别不符未导入的商品1个")));
}

// The snapshot covers items, rights rows, a document table and the log rows. Equality afterwards
// means the failed batch left all of them as they were.
TEST_F(InitImport, AFailingBatchChangesNothing)
{
    const QString before = db->table("SELECT WL_ID FROM D1801 ORDER BY WL_ID") + db->table("SELECT USER_ID, CK_ID FROM sys_USER_CK ORDER BY USER_ID, CK_ID") +
                           db->table("SELECT COUNT(*) FROM D8101") + db->table("SELECT COUNT(*) FROM sys_LOG_IUD WHERE modid = 1");
    const auto now = [&] {
        return db->table("SELECT WL_ID FROM D1801 ORDER BY WL_ID") + db->table("SELECT USER_ID, CK_ID FROM sys_USER_CK ORDER BY USER_ID, CK_ID") +
               db->table("SELECT COUNT(*) FROM D8101") + db->table("SELECT COUNT(*) FROM sys_LOG_IUD WHERE modid = 1");
    };
    // Two staged items with one code.
    const ImportGrids g = stage({item("A1", QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("瓶"), "", "1"),
                                 item("A1", QStringLiteral("雪碧"), QStringLiteral("饮料"), QStringLiteral("瓶"), "", "1")},
                                names);
    // The duplicate code A1 makes the batch fail.
    EXPECT_NE(importAs(g), "Y");
    EXPECT_EQ(now(), before);
    // A user without the initialisation's right: the server refuses the rights rows and logs.
    db->run("DELETE FROM sys_USER_LIST WHERE MOD_ID = 932");
    const ImportGrids ok = stage({item("A1", QStringLiteral("可乐"), QStringLiteral("饮料"), QStringLiteral("瓶"), "", "1")}, names);
    EXPECT_NE(importAs(ok), "Y");
    EXPECT_EQ(now(), before);
}

// With every chunk refused the stage was empty and the import cleared
// everything and wrote nothing.
TEST_F(InitImport, AnEmptyStageRefusesTheImportInsideTheBatch)
{
    // The snapshot covers items, stock rows, a document table and warehouses, all of which a
    // clearing import would change.
    const auto now = [&] {
        return db->table("SELECT WL_ID FROM D1801 ORDER BY WL_ID") + db->table("SELECT COUNT(*) FROM D1802") +
               db->table("SELECT COUNT(*) FROM D8101") + db->table("SELECT COUNT(*) FROM D1007");
    };
    const QString before = now();
    db->run("DELETE FROM D1801IMP");
    ImportGrids g;
    g.categories = {{"01", QStringLiteral("饮料"), 0}};
    g.warehouses = {{"01", QStringLiteral("一号仓"), 1}};
    // The grids are valid but the stage is empty. The batch fails with kEmptyStaging in its text
    // and changes nothing.
    const auto answer = calls->execFlagged("", "", "E", importBatchSql(g, QLatin1String(TestDatabase::kUser), QDate(2024, 3, 17)),
                                           tovix::basekit::ExecFlags{0xFFFF, false, true, true, true});
    EXPECT_FALSE(answer.ok());
    EXPECT_TRUE(answer.text.contains(kEmptyStaging)) << answer.text.toStdString();
    EXPECT_EQ(now(), before);
}

// A sheet saved by LibreOffice: names from a shared text formula, prices
// and quantities shown with thousands separators and currency.
TEST_F(InitImport, ALibreOfficeSheetIsImportedByItsCellValues)
{
    // The same sheet in both formats must give the same rows.
    for (const char *file : {"calc_imp.xls", "calc_imp.xlsx"}) {
        SCOPED_TRACE(file);
        const auto read = tovix::workbook::readFirstSheet(QStringLiteral(TOVIX_WORKBOOK_FIXTURES "/") + file);
        ASSERT_TRUE(read.ok()) << read.detail.toStdString();
        const ScannedRows s = scanSheet(read.sheet, kItemColumns, kItemLastRow);
        // Exactly three data rows are scanned, so rows after them in the fixture are not read.
        ASSERT_EQ(s.dataRows(), 3);
        const UploadOutcome outcome = upload(s);
        ASSERT_TRUE(outcome.complete()) << uploadReport(outcome, QDate(2024, 3, 17)).toStdString();
        ASSERT_EQ(importAs(gridsOf(s.names)), "Y");
        // The prices come out as plain numbers even though the cells show them with separators and
        // currency.
        EXPECT_EQ(db->table("SELECT D1801.WL_ID, WL_NAME, SJ, CGJ FROM D1801 JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID "
                            "ORDER BY D1801.WL_ID"),
                  QStringLiteral("A001:雪碧330ml:2899:2999 A002:雪碧600ml:3.5:2 A003:饼干:5:4"));
        EXPECT_EQ(db->table("SELECT WL_ID, CK_NAME, KC, BEGIN_MONEY FROM D1802 JOIN D1007 ON D1802.CK_ID = D1007.CK_ID "
                            "ORDER BY WL_ID, D1802.CK_ID"),
                  QStringLiteral("A001:一号仓:1000:1234500 A002:一号仓:10:20 A002:三号仓:3:6 A003:一号仓:2:0"));
    }
}

TEST(InitImportCodes, EmptyOrRepeatedCodesAreRefused)
{
    // A code of one blank counts as empty.
    const CodedName a{"01", "a", 0}, b{"02", "b", 0}, blank{" ", "c", 0};
    const struct {
        const char *name;
        ImportGrids grids;
        QString refusal;
    } cases[] = {
        {"distinct codes", {{a, b}, {a, b}, {a}}, {}},
        {"one code in two grids", {{a}, {a}, {a}}, {}},
        {"a repeated category", {{a, b, a}, {}, {}}, QStringLiteral("编号【01】重复,请更改后再导入!")},
        {"a repeated unit", {{a}, {b, {"02", "x", 0}}, {}}, QStringLiteral("编号【02】重复,请更改后再导入!")},
        {"an empty warehouse code", {{}, {}, {a, blank}}, QStringLiteral("【编号】不能为空!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importCodeRefusal(c.grids), c.refusal);
    }
}

// ---- customers, suppliers, members

TEST(InitPartners, KeepingTheRowsSendsTensWithTheClearingOneCall)
{
    // 25 rows after a title row. Partner rows need only code and name.
    ScannedRows s;
    s.rows.push_back(QStringList{"编号", "名称"});
    for (int i = 0; i < 25; ++i)
        s.rows.push_back(QStringList{QStringLiteral("K%1").arg(i), QStringLiteral("客户")});
    const PartnerSheet &customers = *partnerSheet(21);
    // Without clearing, the rows go in sends of 10: 10, 10 and 5. Only the final send has last
    // set, and no send deletes anything.
    const auto kept = partnerPlan(customers, s, false).sends;
    ASSERT_EQ(kept.size(), 3u);
    const int rows[] = {10, 10, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kept[size_t(i)].rows, rows[i]);
        EXPECT_EQ(kept[size_t(i)].sql.count("INSERT INTO D1102"), rows[i]);
        EXPECT_EQ(kept[size_t(i)].last, i == 2);
        EXPECT_FALSE(kept[size_t(i)].sql.contains("delete"));
    }
    // With clearing, a single send deletes first and then inserts all 25 rows.
    const auto cleared = partnerPlan(customers, s, true).sends;
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].sql.count("delete from d1102;"), 1);
    EXPECT_LT(cleared[0].sql.indexOf("delete from d1102;"), cleared[0].sql.indexOf("INSERT INTO D1102"));
    EXPECT_EQ(cleared[0].rows, 25);
    EXPECT_TRUE(cleared[0].last);
    // The supplier sheet (22) clears its own table, so its delete text differs from the customer
    // one.
    EXPECT_TRUE(partnerPlan(*partnerSheet(22), s, true).sends[0].sql.contains("delete  from d1103;"));
    EXPECT_EQ(partnerQuestion(*partnerSheet(23)), QStringLiteral("导入前将清空全部【会员资料】,此操作不可恢复,确定要导入吗?"));
    // Tag 24 has no sheet, so partnerSheet returns null.
    EXPECT_EQ(partnerSheet(24), nullptr);
}

// A row without a name is left out with its note; a value that cannot be
// written refuses the whole import, naming its row and column; a sheet
// without a row to import clears nothing.
TEST(InitPartners, RowsWithoutANameAreLeftOutAndBadValuesRefuseTheImport)
{
    const auto sheetOf = [](std::vector<QStringList> rows) {
        ScannedRows s;
        s.rows.push_back(QStringList{"编号", "名称"});
        for (auto &r : rows)
            s.rows.push_back(r);
        return s;
    };
    // The blank name of V2 leaves that row out with a note. The other two rows go in a single
    // clearing send.
    const PartnerPlan plan = partnerPlan(*partnerSheet(23), sheetOf({{"V1", QStringLiteral("张三")}, {"V2", " "}, {"V3", QStringLiteral("王五")}}), true);
    EXPECT_EQ(plan.refusal, "");
    EXPECT_EQ(plan.read, 3);
    ASSERT_EQ(plan.sends.size(), 1u);
    EXPECT_EQ(plan.sends[0].rows, 2);
    EXPECT_EQ(plan.notes, QStringList{QStringLiteral("第3行: 姓名不能为空,该会员未导入!")});
    // The second argument is the number of rows imported. One row was left out, so the report
    // leads with the count not imported and ends with the notes.
    EXPECT_EQ(partnerReport(plan, 2), QStringLiteral("导入完成,有1行未导入!\n共读取3行,导入2行,未导入1行。\n第3行: 姓名不能为空,该会员未导入!"));

    // A customer row of 17 cells with only code and name set. with() changes one cell of a copy.
    QStringList customer(17);
    customer[0] = "K1";
    customer[1] = QStringLiteral("客户");
    const auto with = [&](int column, const QString &text) {
        QStringList r = customer;
        r[column] = text;
        return r;
    };
    const struct {
        const char *name;
        int tag;
        std::vector<QStringList> rows;
        bool clear;
        const char *refusal;
    } cases[] = {
        {"no number", 21, {customer, with(16, "1,234.5")}, false, "第3行Q列(期初余额): 【1,234.5】不是数字,导入未执行!"},
        {"no date", 22, {with(10, QStringLiteral("三月"))}, false, "第2行K列(开始日期): 【三月】不是日期,导入未执行!"},
        {"no such day", 21, {with(11, "2024-02-30")}, false, "第2行L列(结束日期): 【2024-02-30】不是日期,导入未执行!"},
        {"too long", 21, {with(0, "K0000000001")}, false, "第2行A列(编号): 【K0000000001】超过10个字节,导入未执行!"},
        {"a member's discount", 23, {{"V1", QStringLiteral("张三"), "", "", "", "", "", "", "", "", "", "九五折"}}, false,
         "第2行L列(折扣): 【九五折】不是数字,导入未执行!"},
        {"no row, cleared", 21, {{"K1", ""}}, true, "表中没有可导入的【客户资料】!原有资料未清空。\n第2行: 名称不能为空,该客户未导入!"},
        {"no row, kept", 23, {}, false, "表中没有可导入的【会员资料】!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PartnerPlan p = partnerPlan(*partnerSheet(c.tag), sheetOf(c.rows), c.clear);
        EXPECT_EQ(p.refusal, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(p.sends.empty());
    }
    // Cell B of the first data row is marked as a formula whose result was not saved. Its value
    // "0" is not used and the import is refused.
    ScannedRows lost = sheetOf({{"K1", "0"}});
    lost.lostFormulas.insert({1, 1});
    EXPECT_EQ(partnerPlan(*partnerSheet(21), lost, false).refusal,
              QStringLiteral("第2行B列(简称): 是公式,文件未存其文本结果,导入未执行!"));
}

TEST_F(InitRules, PartnerCellsLandInTheirColumnsTrimmed)
{
    QStringList member;
    // Sixteen member cells in column order. Some have blanks around them, and the name keeps an
    // apostrophe.
    const char *cells[] = {" V1 ", "张'三", " 13800 ", "fax", "上海路1号", "a@b.c", "ID9", "2024-01-01", "2025/1/2 08:30",
                           "1990-03-08", "A", "0.95", "12", "300", "备注", "0"};
    for (const char *c : cells)
        member << QString::fromUtf8(c);
    ScannedRows s;
    s.rows = {QStringList{"卡号"}, member};
    // Partner text keeps its apostrophe (张'三), unlike item staging. The birth date keeps only its
    // month and day (03-08), and the end date keeps its time.
    ASSERT_EQ(calls->execSql("", "", "E", partnerPlan(*partnerSheet(23), s, true).sends[0].sql), "Y");
    EXPECT_EQ(db->table("SELECT VIPID, VIPNAME, PYM, VIPTEL, VIPFAX, VIPADD, VIPEMAIL, VIPNUM, "
                        "CONVERT(varchar(10), BDATE, 120), CONVERT(varchar(16), EDATE, 120), BIRDATE, VIPGRARD, VIPZK, "
                        "VIPF, VIPM, VIPNOTE, T FROM D702"),
              QStringLiteral("V1:张'三:ZS:13800:fax:上海路1号:a@b.c:ID9:2024-01-01:2025-01-02 08:30:03-08:A:0.95:12:300:备注:0"));
    // Empty number cells take the columns' defaults, empty dates none.
    s.rows = {QStringList{"卡号"}, QStringList{"V2", QStringLiteral("李四")}};
    // Empty number cells take the column defaults (VIPZK 1, the others 0). Empty dates stay NULL.
    ASSERT_EQ(calls->execSql("", "", "E", partnerPlan(*partnerSheet(23), s, false).sends[0].sql), "Y");
    EXPECT_EQ(db->table("SELECT VIPZK, VIPF, VIPM, T, BDATE, EDATE FROM D702 WHERE VIPID = 'V2'"), "1:0:0:0:null:null");
    s.rows = {QStringList{"编号"}, QStringList{"K2", QStringLiteral("客户二")}};
    ASSERT_EQ(calls->execSql("", "", "E", partnerPlan(*partnerSheet(21), s, false).sends[0].sql), "Y");
    EXPECT_EQ(db->table("SELECT BEGIN_MONEY, BDATE FROM D1102 WHERE KH_GYS_ID = 'K2'"), "0:null");
    // Blanks are cut from code, name and phone. The last cell, index 16, becomes BEGIN_MONEY.
    QStringList customer{" K1 ", " 客户 ", "全称", "王", " 1 ", "2", "3", "A", "01", "02", "2024-01-01", "2025-01-01",
                         "地址", "m@x", "web", "note", "12.5"};
    s.rows = {QStringList{"编号"}, customer};
    ASSERT_EQ(calls->execSql("", "", "E", partnerPlan(*partnerSheet(22), s, false).sends[0].sql), "Y");
    EXPECT_EQ(db->table("SELECT KH_GYS_ID, KG_NAME, PYM, FULL_NAME, TEL, GRADE, BEGIN_MONEY, KM_IDA, KM_IDB FROM D1103"),
              QStringLiteral("K1:客户:KH:全称:1:A:12.5:A:A"));
    // DATALENGTH 2 proves " K1 " was stored trimmed, not just compared trimmed.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1103 WHERE KH_GYS_ID = 'K1' AND DATALENGTH(KH_GYS_ID) = 2"), 1);
}

// Sheets saved by LibreOffice: codes, names and phones with blanks, dates
// shown 2024年3月15日 and 03/15/24, amounts with separators and currency, a
// member without a phone and a customer without a full name, rows after them.
TEST_F(InitRules, LibreOfficePartnerSheetsAreImportedWhole)
{
    // Partner fixtures are scanned with the partner widths and last row, which the import then
    // relies on.
    const auto scan = [](const char *file) {
        const auto r = tovix::workbook::readFirstSheet(QStringLiteral(TOVIX_WORKBOOK_FIXTURES "/") + file);
        EXPECT_TRUE(r.ok()) << r.detail.toStdString();
        return scanSheet(r.sheet, kPartnerColumns, kPartnerLastRow);
    };
    const PartnerPlan members = partnerPlan(*partnerSheet(23), scan("calc_vip.xls"), true);
    ASSERT_EQ(members.refusal, "");
    ASSERT_EQ(members.sends.size(), 1u);
    // The member plan clears the table and fits in one send. The three rows come through with
    // their dates, amounts and a missing phone.
    ASSERT_EQ(calls->execSql("932", "", "E", members.sends[0].sql), "Y");
    EXPECT_EQ(partnerReport(members, members.sends[0].rows), QStringLiteral("成功导入!\n共读取3行,导入3行,未导入0行。"));
    EXPECT_EQ(db->table("SELECT VIPID, VIPNAME, VIPTEL, CONVERT(varchar(10), BDATE, 120), CONVERT(varchar(10), EDATE, 120), "
                        "VIPZK, VIPF, VIPM FROM D702 ORDER BY VIPID"),
              QStringLiteral("V0001:张三:13800000000:2024-03-15:2025-03-15:0.95:1200:2300 "
                             "V0002:李四::2024-03-15:null:1:0:0 V0003:王五:13900000000:null:null:1:0:1234.5"));
    // The customer plan keeps the existing rows, so only the K-codes from the sheet are compared.
    const PartnerPlan customers = partnerPlan(*partnerSheet(21), scan("calc_kh.xls"), false);
    ASSERT_EQ(customers.refusal, "");
    ASSERT_EQ(calls->execSql("932", "", "E", customers.sends[0].sql), "Y");
    EXPECT_EQ(db->table("SELECT KH_GYS_ID, KG_NAME, FULL_NAME, TEL, CONVERT(varchar(10), BDATE, 120), "
                        "CONVERT(varchar(10), EDATE, 120), BEGIN_MONEY FROM D1102 WHERE KH_GYS_ID LIKE 'K%' ORDER BY 1"),
              QStringLiteral("K0001:老客户:老客户有限公司:0571-88888888:2024-03-15:2025-03-15:1234.5 "
                             "K0002:新客户::0571-1:2024-03-15:null:2899 K0003:第三客户:第三客户全称::null:null:0"));
}

// Clearing the partners while a document, receipt, payment, bill or opening
// balance names one is refused inside the batch: nothing deleted, nothing
// written, the message names the partner.
TEST_F(InitRules, ClearingPartnersInUseIsRefusedInsideTheBatch)
{
    // C1 and C2 are customers, C1 is also a supplier and M1 is a member. Each case makes one of
    // them in use.
    db->run("INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('C1','甲客户'), ('C2','乙客户');"
            "INSERT INTO D1103 (KH_GYS_ID, KG_NAME) VALUES ('C1','甲供应商');"
            "INSERT INTO D702 (VIPID, VIPNAME) VALUES ('M1','张三')");
    const struct {
        const char *name;
        int tag;
        const char *use; // makes C2 (customers, suppliers) or M1 (members) in use
        const char *named;
    } cases[] = {
        {"a delivery", 21, "INSERT INTO D8102 (NOID, KH_GYS_ID) VALUES ('SD1','C2')", "客户【C2 乙客户"},
        {"a quotation", 21, "INSERT INTO D8100 (NOID, KH_GYS_ID) VALUES ('Q1','C2')", "客户【C2 乙客户"},
        {"a receipt line", 21, "INSERT INTO D631A (NOID, KH_GYS_ID) VALUES ('R1','C2')", "客户【C2 乙客户"},
        {"an opening receivable", 21, "UPDATE D1102 SET BEGIN_MONEY = 5 WHERE KH_GYS_ID = 'C2'", "客户【C2 乙客户"},
        {"a purchase receipt", 22, "INSERT INTO D8202 (NOID, KH_GYS_ID) VALUES ('PR1','C1')", "供应商【C1 甲供应商"},
        {"a payment", 22, "INSERT INTO D641 (NOID, KH_GYS_ID) VALUES ('P1','C1')", "供应商【C1 甲供应商"},
        {"a bill", 23, "INSERT INTO D712 (NOID, VIPID) VALUES ('B1','M1')", "会员【M1 张三"},
    };
    // A one-row sheet, so each plan is a single clearing send.
    ScannedRows s;
    s.rows = {QStringList{"编号"}, QStringList{"N1", QStringLiteral("新")}};
    const auto state = [&] {
        return db->table("SELECT KH_GYS_ID FROM D1102 ORDER BY 1") + db->table("SELECT KH_GYS_ID FROM D1103") +
               db->table("SELECT VIPID FROM D702");
    };
    const QString before = state();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All usage is reset first, so only the case's own row or balance keeps a partner in use.
        db->run("DELETE FROM D8102; DELETE FROM D8100; DELETE FROM D631A; DELETE FROM D8202; DELETE FROM D641;"
                "DELETE FROM D712; UPDATE D1102 SET BEGIN_MONEY = 0");
        db->run(c.use);
        const PartnerPlan plan = partnerPlan(*partnerSheet(c.tag), s, true);
        ASSERT_EQ(plan.sends.size(), 1u);
        // The clearing send is refused. The failure text names the partner in use, and no table
        // changed.
        const auto answer = calls->execFlagged("932", "", "E", plan.sends[0].sql, tovix::basekit::ExecFlags{});
        EXPECT_FALSE(answer.ok());
        EXPECT_EQ(partnerFailureText(plan.sends[0], 0, answer),
                  QStringLiteral("导入失败!\n") + QString::fromUtf8(c.named) + kPartnerInUse);
        EXPECT_EQ(state(), before);
    }
    // Unused partners are cleared.
    db->run("DELETE FROM D712");
    const PartnerPlan plan = partnerPlan(*partnerSheet(21), s, true);
    ASSERT_EQ(calls->execSql("932", "", "E", plan.sends[0].sql), "Y");
    EXPECT_EQ(db->table("SELECT KH_GYS_ID FROM D1102"), "N1");
}

// ---- clearing

class InitClearing : public InitRules {
protected:
    // OLD has opening quantities of 10 and 4 worth 20 and 8, so 28 in all. ZERO has an opening
    // amount of 5 but no opening quantity.
    void SetUp() override
    {
        InitRules::SetUp();
        db->run(kOldData);
        // Opening stock: item OLD 10 in 01 and 4 in 02 for 28; item ZERO an
        // amount without quantity.
        db->run("DELETE FROM D1802; INSERT INTO D1801 (WL_ID, CLASS_ID, KC, DJ, MONEY) VALUES ('ZERO','01',3,1,3);"
                "UPDATE D1801 SET KC = 7, DJ = 9, MONEY = 63 WHERE WL_ID = 'OLD';"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) VALUES ('OLD','01',1,10,20), ('OLD','02',9,4,8),"
                " ('ZERO','01',2,0,5)");
    }
    QString clear(bool keep)
    {
        // The clearing runs under module 901 with operation B and these flags; its answer text is
        // returned.
        return calls->execFlagged("901", "", "B", clearingSql(keep), tovix::basekit::ExecFlags{0, false, true, true, true}).text;
    }
};

TEST_F(InitClearing, KeepingTheOpeningStockPutsEveryStockBackToIt)
{
    // kOldData seeds 13 documents for clearedDocumentsSql to count.
    EXPECT_EQ(db->count(clearedDocumentsSql()), 13);
    ASSERT_EQ(clear(true), "Y");
    EXPECT_EQ(db->count(clearedDocumentsSql()), 0);
    for (const char *t : {"D704", "D704A", "D704B", "D8300"})
        EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM ") + t), 0) << t;
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM sys_LOG_IUD WHERE modid = 1"), 0); // the clearing logs itself
    // Each stock row goes back to its opening quantity: 10 and 4 for OLD, 0 for ZERO.
    EXPECT_EQ(db->table("SELECT WL_ID, CK_ID, KC FROM D1802 ORDER BY WL_ID, CK_ID"),
              "OLD:01:10 OLD:02:4 ZERO:01:0");
    // An amount without a quantity divides nothing: the item keeps its zeros.
    EXPECT_EQ(db->table("SELECT WL_ID, KC, MONEY, DJ FROM D1801 WHERE WL_ID IN ('OLD','ZERO') ORDER BY WL_ID"),
              "OLD:14:28:2 ZERO:0:0:0");
    EXPECT_EQ(clearingReport(13), QStringLiteral("单据已全部清除!\n共清除单据13张。"));
}

TEST_F(InitClearing, NotKeepingItRemovesTheStockRowsAndZeroesTheItems)
{
    // Without keeping the opening stock, every stock row is deleted and every item's quantity,
    // money and price is zeroed.
    ASSERT_EQ(clear(false), "Y");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1802"), 0);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1801 WHERE KC <> 0 OR MONEY <> 0 OR DJ <> 0"), 0);
    EXPECT_EQ(clearingQuestion(false), QStringLiteral("将清除所有单据(不保留库存初始值),此操作不可恢复,确定要清除吗?"));
}

} // namespace
