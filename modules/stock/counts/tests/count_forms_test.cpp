// Stock counts and count entries through their lists and editors on the real
// schema: the lines sent in chunks with their marks and pauses, a chunk
// refused in the middle, the empty count, the prices of a user without the
// cost right, the typed total, the entry's count, the list colours, and the
// whole round through the library's entry.
#include "modules/documents/document_steps.h"
#include "modules/stock/counts/count_forms.h"
#include "modules/stock/counts/count_logic.h"
#include "platform/basekit/forms/filter_description.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/data/controls_disabled.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/delphi_color.h"
#include "tests/support/form_testing/document_form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::stock;
using tovix::data::ClientDataSet;
using tovix::testing::typeCell;
using tovix::testing::typeText;

namespace {

// Items A (a piece and a box of 12), B and C stocked in warehouse 01; the
// warehouse 02.
const char *kStock =
    "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('02','箱');"
    "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('02','分仓');"
    "INSERT INTO D1801 (WL_ID, WL_NAME, WL_YS, DJ) VALUES ('A','螺丝',1,2.5), ('B','螺母',1,1), ('C','垫片',1,4);"
    "SET IDENTITY_INSERT D1801DW ON;"
    "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM) VALUES (1,'A','01',1,1,'690001'), (2,'A','02',12,0,'690002'),"
    " (3,'B','01',1,1,'690003'), (4,'C','01',1,1,'690004');"
    "SET IDENTITY_INSERT D1801DW OFF;"
    "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A','01',30), ('B','01',3), ('C','01',5);"
    "UPDATE sys_co SET CK_END_DATE='2024-01-01';";

Trecord recordOf(int code, bool cost = true)
{
    Trecord r = tovix::testing::moduleRecord(code, tovix::testing::kAllRights);
    r.qsrecord.qs.fill(true);
    r.qsrecord.qs[6] = cost;
    r.str[5] = cost ? "1" : "0";
    return r;
}

tovix::widgets::TColumnEh *columnOf(tovix::widgets::TDBGridEh *grid, const char *field)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (isColumn(grid->column(i), field))
            return grid->column(i);
    return nullptr;
}

// n lines of distinct items, as the grid holds them (a count's lines by their total).
void fillLines(StockEditor &e, int n)
{
    ClientDataSet &l = *e.AdoQry_Main;
    const bool count = l.findField("SL1") != nullptr;
    const tovix::data::ControlsDisabled quiet(l);
    for (int i = 0; i < n; ++i) {
        l.append();
        l.fieldByName("WL_ID")->setAsString(QString("I%1").arg(i, 3, 10, QChar(u'0')));
        l.fieldByName("ADW")->setAsInteger(1);
        l.fieldByName(count ? "SL1" : "SL")->setAsFloat(i + 1);
        l.post();
    }
}

class CountForms : public tovix::testing::DocumentFormTestOn<tovix::testing::DbFormTest, StockEditor> {
protected:
    void SetUp() override
    {
        DocumentFormTestOn::SetUp();
        db->run(kStock);
        driveModals();
    }

    void through(QAction *action, const std::function<void(StockEditor &)> &work)
    {
        onEditor = [&](StockEditor &e) { work(e); };
        action->trigger();
        onEditor = nullptr;
    }
    // The batches saved under number, in order.
    QList<tovix::testing::RecordingDataAccess::Exec> savedUnder(const QString &number) const
    {
        QList<tovix::testing::RecordingDataAccess::Exec> out;
        for (const auto &x : calls->execs)
            if (x.key == number)
                out << x;
        return out;
    }
    void seedCount(const QString &number, int state, const QString &warehouse = "01")
    {
        db->run(QString("INSERT INTO D8301 (NOID, T, CK_ID, BDATE, USER_ID, ca) VALUES (%1, %2, %3, GETDATE(), %4, 0)")
                    .arg(QuotedStr(number))
                    .arg(state)
                    .arg(QuotedStr(warehouse), QuotedStr(QString(tovix::testing::TestDatabase::kUser))));
    }
};

// A count of 250 lines goes in three calls ("E" with 0, 0 and $FFFF), the
// head (in an edit with the delete of the stored lines) in the first, with a
// pause after each full chunk; 200 lines in two calls with 0; an entry of
// 150 lines in two calls "PASS" with 0 and $FFFF.
TEST_F(CountForms, TheLinesGoInChunksOfAHundred)
{
    struct Case {
        int code, lines;
        bool edit;
        const char *operation;
        std::vector<quint16> marks;
    };
    const Case cases[] = {
        {231, 250, false, "E", {0, 0, 0xFFFF}},
        {231, 250, true, "E", {0, 0, 0xFFFF}},
        {231, 200, false, "E", {0, 0}},
        {235, 150, false, "PASS", {0, 0xFFFF}},
    };
    seedCount("P1", 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.lines) + (c.edit ? " edit" : ""));
        std::unique_ptr<StockList> list(c.code == 231 ? static_cast<StockList *>(new TCK231) : new TCK235);
        list->InitForm(recordOf(c.code));
        QString number;
        std::vector<int> pauses;
        through(c.edit ? list->Act_Edit : list->Act_Add, [&](StockEditor &e) {
            number = e.Edit1->text();
            e.ChunkPause = [&](int ms) { pauses.push_back(ms); };
            if (auto *entry = qobject_cast<TCK235_1 *>(&e))
                entry->D8301NOID->setEditText("P1");
            fillLines(e, c.lines);
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_EQ(e.ModalResult(), mrOk) << sink->lastText().toStdString();
        });
        const auto saved = savedUnder(number);
        ASSERT_EQ(saved.size(), qsizetype(c.marks.size()));
        const QString table = c.code == 231 ? "D8301" : "D8300";
        for (qsizetype i = 0; i < saved.size(); ++i) {
            EXPECT_EQ(saved[i].operation, c.operation);
            EXPECT_EQ(saved[i].flags, (ExecFlags{.mark = c.marks[size_t(i)]}));
            EXPECT_EQ(saved[i].sql.contains((c.edit ? "update " : "insert into ") + table + " ", Qt::CaseInsensitive),
                      i == 0);
            EXPECT_EQ(saved[i].sql.contains("delete from " + table + "A", Qt::CaseInsensitive), c.edit && i == 0);
        }
        EXPECT_EQ(pauses, std::vector<int>(size_t(c.lines / 100), 100));
        EXPECT_EQ(db->count(QString("select count(*) from %1A where NOID=%2").arg(table, QuotedStr(number))), c.lines);
        calls->execs.clear();
    }
}

// A chunk refused in the middle: the head and the chunk before stay stored,
// the user is told where the save stopped, the editor stays open and saves
// as an edit from then on, and saving again stores the count whole. An edit
// of a count another user deleted meanwhile writes nothing.
TEST_F(CountForms, AChunkRefusedInTheMiddleLeavesTheCountToBeSavedAgain)
{
    db->run("CREATE TRIGGER TR_TEST_REFUSE BEFORE INSERT ON D8301A WHEN NEW.WL_ID = 'I150' "
            "BEGIN SELECT RAISE(ABORT, '第150行不收'); END");
    TCK231 list;
    list.InitForm(recordOf(231));
    QString number;
    through(list.Act_Add, [&](StockEditor &e) {
        number = e.Edit1->text();
        e.ChunkPause = [](int) {};
        typeText(e.findChild<QLineEdit *>("STRPARAM1"), "王五");
        fillLines(e, 250);
        // The first chunk refused: nothing stored, the editor as typed.
        calls->failWith = QStringLiteral("连接中断");
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_EQ(sink->messages(), (std::vector<RecordingSink::Message>{{"连接中断", MsgFailure}}));
        EXPECT_EQ(savedUnder(number).size(), 1);
        EXPECT_EQ(e.EntryMode, "Add");
        EXPECT_EQ(list.AdoQry_Main->recordCount(), 0);
        calls->failWith.clear();

        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_NE(e.ModalResult(), mrOk);
        ASSERT_FALSE(sink->messages().empty());
        EXPECT_EQ(sink->messages().back().kind, MsgFailure);
        EXPECT_TRUE(sink->lastText().startsWith("明细未全部保存:前100行已保存,从第101行起未保存!\n"))
            << sink->lastText().toStdString();
        EXPECT_TRUE(sink->lastText().contains("第150行不收"));
        EXPECT_EQ(db->count("select count(*) from D8301A"), 100);
        EXPECT_EQ(db->table("select NOID, STRPARAM1, T from D8301"), number + ":王五:0");
        // The list shows the stored head; the editor saves it as an edit.
        EXPECT_EQ(list.AdoQry_Main->fieldByName("NOID")->asString(), number);
        EXPECT_EQ(e.EntryMode, "Edit");
        EXPECT_EQ(e.EditLockList, "EDIT1,CK_ID");
        EXPECT_FALSE(e.Edit1->isEnabled() && !e.Edit1->isReadOnly());
        EXPECT_EQ(e.AdoQry_Main->recordCount(), 250);

        db->run("DROP TRIGGER TR_TEST_REFUSE");
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_EQ(e.ModalResult(), mrOk) << sink->lastText().toStdString();
    });
    EXPECT_EQ(db->count("select count(*) from D8301A"), 250);
    EXPECT_EQ(db->count("select count(*) from D8301"), 1);
    EXPECT_NE(db->value("select EDATE from D8301"), "null");
    EXPECT_EQ(list.AdoQry_Main->recordCount(), 1);

    // Another user deletes the count while it is open.
    through(list.Act_Edit, [&](StockEditor &e) {
        tovix::testing::OtherSession other;
        ASSERT_EQ(other.exec("delete from D8301 where NOID=" + QuotedStr(number), "231"), "Y");
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_NE(e.ModalResult(), mrOk);
        EXPECT_EQ(sink->lastText(), deletedDocumentText());
        e.Act_Quit->trigger();
    });
    EXPECT_EQ(db->count("select count(*) from D8301A"), 0);
    EXPECT_EQ(db->count("select count(*) from D8301"), 0);
}

// A new count without lines is stored by its head (T 0, kind, person and
// note) under the mode as the operation word, after the head's checks; it
// then shows one empty line and cannot be saved again. An unknown warehouse
// stores nothing.
TEST_F(CountForms, AnEmptyCountIsStoredByItsHead)
{
    TCK231 list;
    list.InitForm(recordOf(231));
    QString first;
    for (QAction *action : {list.Act_Add, list.Act_CopyAdd}) {
        SCOPED_TRACE(action->objectName().toStdString());
        QString number;
        through(action, [&](StockEditor &editor) {
            auto &e = static_cast<TCK231_1 &>(editor);
            number = e.Edit1->text();
            EXPECT_FALSE(e.Act_Other->isVisible());
            EXPECT_TRUE(e.Act_Save->isEnabled());
            if (action == list.Act_Add) {
                EXPECT_EQ(e.CA->currentIndex(), 0);
                e.CA->setFocus();
                QTest::keyClick(e.CA, Qt::Key_Down);
                typeText(e.findChild<QLineEdit *>("STRPARAM1"), "王五");
                typeText(e.NOTE, "n'1");
            } else {
                EXPECT_EQ(e.CA->currentIndex(), 1); // the copied count's kind
            }
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_NE(e.ModalResult(), mrOk);
            EXPECT_EQ(e.AdoQry_Main->recordCount(), 1);
            EXPECT_TRUE(e.AdoQry_Main->fieldByName("WL_ID")->asString().isEmpty());
            EXPECT_FALSE(e.Act_Save->isEnabled());
            e.Act_Quit->trigger();
        });
        const auto saved = savedUnder(number);
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved[0].operation, action == list.Act_Add ? "Add" : "CopyAdd");
        EXPECT_EQ(db->table("select T, ca, STRPARAM1, NOTE, CK_ID from D8301 where NOID=" + QuotedStr(number)),
                  "0:1:王五:n'1:01");
        EXPECT_EQ(list.AdoQry_Main->fieldByName("CA_NAME")->asString(), "全部盘点");
    }
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();

    through(list.Act_Add, [&](StockEditor &e) {
        typeText(e.CK_ID, "99");
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_TRUE(sink->lastText().contains("99")) << sink->lastText().toStdString();
        e.Act_Quit->trigger();
    });
    EXPECT_EQ(db->count("select count(*) from D8301"), 2);
}

// A user without the cost right sees the count's prices as 0; a save keeps
// the items' average cost, not those zeros.
TEST_F(CountForms, WithoutTheCostRightACountKeepsTheAverageCost)
{
    seedCount("P1", 0);
    db->run("INSERT INTO D8301A (NOID, CK_ID, WL_ID, ADW, KC, SL1, SL, DJ, MONEY) VALUES"
            " ('P1','01','A',2,2,1,-1,31,-31), ('P1','01','B',3,3,5,2,1.5,3)");
    TCK231 list;
    list.InitForm(recordOf(231, false));
    through(list.Act_Edit, [&](StockEditor &e) {
        EXPECT_EQ(e.AdoQry_Main->fieldByName("DJ")->asFloat(), 0);
        EXPECT_FALSE(columnOf(e.DBGridEh, "DJ")->Visible);
        ClientDataSet &l = *e.AdoQry_Main;
        l.last();
        l.edit();
        l.fieldByName("SL1")->setText("4");
        l.post();
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_EQ(e.ModalResult(), mrOk) << sink->lastText().toStdString();
    });
    // A box of A at 12 x 2.5, B at 1.
    EXPECT_EQ(db->table("select WL_ID, SL1, SL, DJ, MONEY from D8301A order by WL_ID"), "A:1:-1:30:-30 B:4:1:1:1");
}

// Typing a counted total gives the difference and its value; the recount
// and check count change nothing; an item typed takes the warehouse's book
// stock in its unit.
TEST_F(CountForms, TypingACountedTotal)
{
    seedCount("P1", 0);
    db->run("INSERT INTO D8301A (NOID, CK_ID, WL_ID, ADW, KC, SL1, SL, DJ, MONEY) VALUES"
            " ('P1','01','A',1,10,10,0,2.5,0)");
    TCK231 list;
    list.InitForm(recordOf(231));
    through(list.Act_Edit, [&](StockEditor &e) {
        EXPECT_EQ(e.StockFlag, 2);
        ClientDataSet &l = *e.AdoQry_Main;
        const auto figures = [&] {
            return QString("%1:%2").arg(l.fieldByName("SL")->asFloat()).arg(l.fieldByName("MONEY")->asFloat());
        };
        for (const auto &[field, text, after] :
             {std::tuple{"SL1", "7", "-3:-7.5"}, std::tuple{"SL2", "9", "-3:-7.5"}, std::tuple{"SL3", "1", "-3:-7.5"},
              std::tuple{"SL1", "12", "2:5"}}) {
            SCOPED_TRACE(std::string(field) + "=" + text);
            l.edit();
            l.fieldByName(field)->setText(text);
            l.post();
            EXPECT_EQ(figures(), after);
        }
        l.append();
        l.fieldByName("WL_ID")->setText("C");
        l.post();
        EXPECT_EQ(QString("%1:%2:%3").arg(l.fieldByName("KC")->asFloat()).arg(l.fieldByName("SL1")->asFloat()).arg(
                      l.fieldByName("SL")->asFloat()),
                  "5:0:-5");
        e.Act_Quit->trigger();
    });
}

// The entry's count: an unknown or approved number is refused and keeps the
// focus, leaving for btn_Cancel checks nothing, a good one sets the
// warehouse; the drop-down offers the unapproved counts of every warehouse.
TEST_F(CountForms, AnEntryIsBoundToAnUnapprovedCount)
{
    seedCount("P1", 0, "02");
    seedCount("P2", 1);
    seedCount("P3", 0);
    db->run("INSERT INTO D8300 (NOID, D8301NOID, CK_ID, BDATE, USER_ID) VALUES ('E1','P1','02',GETDATE(),'TEST')");
    TCK235 list;
    list.InitForm(recordOf(235));
    through(list.Act_Add, [&](StockEditor &editor) {
        auto &e = static_cast<TCK235_1 &>(editor);
        EXPECT_EQ(e.UserParam1, "235");
        EXPECT_FALSE(e.CK_ID->isEnabled());
        e.D8301NOIDClick();
        QStringList offered;
        for (int i = 0; i < e.D8301NOID->count(); ++i)
            offered << e.D8301NOID->itemText(i);
        offered.sort();
        EXPECT_EQ(offered.join(u' '), "P1 P3");

        for (const char *refused : {"P9", "P2"}) {
            SCOPED_TRACE(refused);
            sink->clear();
            typeText(e.D8301NOID, refused);
            typeText(e.NOTE, "x");
            settle();
            EXPECT_EQ(sink->messages(), (std::vector<RecordingSink::Message>{{unknownCountText(), MsgNotice}}));
            EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(e.D8301NOID));
            EXPECT_EQ(e.CK_ID->text(), "01");
        }
        sink->clear();
        auto *cancel = new QPushButton("取消", &e);
        cancel->setObjectName("btn_Cancel");
        cancel->show();
        typeText(e.D8301NOID, "P9");
        cancel->setFocus();
        settle();
        EXPECT_TRUE(sink->messages().empty());

        typeText(e.D8301NOID, "P1");
        typeText(e.NOTE, "x");
        settle();
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
        EXPECT_EQ(e.CK_ID->text(), "02");
        EXPECT_EQ(e.CK_NAME->text(), "分仓");
        e.Act_Quit->trigger();
    });
    // An edit keeps the entry's count; a copy is bound anew.
    ASSERT_TRUE(tovix::testing::locateRow(*list.AdoQry_Main, "NOID", "E1"));
    through(list.Act_Edit, [&](StockEditor &editor) {
        auto &e = static_cast<TCK235_1 &>(editor);
        EXPECT_EQ(e.D8301NOID->currentText(), "P1");
        EXPECT_EQ(e.EditLockList, "EDIT1,CK_ID,D8301NOID");
        EXPECT_FALSE(userCanChange(e.D8301NOID));
        EXPECT_FALSE(e.CK_ID->isEnabled());
        e.Act_Quit->trigger();
    });
    through(list.Act_CopyAdd, [&](StockEditor &editor) {
        auto &e = static_cast<TCK235_1 &>(editor);
        EXPECT_TRUE(e.D8301NOID->currentText().isEmpty());
        EXPECT_TRUE(userCanChange(e.D8301NOID));
        e.Act_Quit->trigger();
    });
}

// After the barcode entry (F5) the focus is back in the lines where the user
// was: the keys that follow go into the line, not into a head field.
TEST_F(CountForms, TheFocusReturnsToTheLinesAfterTheBarcodeEntry)
{
    seedCount("P1", 0);
    TCK235 list;
    list.InitForm(recordOf(235));
    int prompts = 0;
    onOther = [&](TFrm_Base &f) {
        auto *prompt = qobject_cast<TFrm_Sys_TMInput *>(&f);
        if (!prompt)
            return false;
        if (prompts++ == 0) {
            QTest::keyClicks(prompt->Edit1, "690003");
            QTest::keyClick(prompt->Edit1, Qt::Key_Return);
        } else {
            QTest::keyClick(prompt->Edit1, Qt::Key_Escape);
        }
        return true;
    };
    through(list.Act_Add, [&](StockEditor &editor) {
        auto &e = static_cast<TCK235_1 &>(editor);
        typeText(e.D8301NOID, "P1");
        typeText(e.NOTE, "n");
        // In the first line's quantity, being typed.
        e.DBGridEh->setFocus();
        e.AdoQry_Main->append();
        e.DBGridEh->setSelectedIndex(0);
        QTest::keyClicks(e.DBGridEh->view(), "A");
        ASSERT_TRUE(e.DBGridEh->cellEditor());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        settle();
        EXPECT_EQ(prompts, 2);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(focus == e.DBGridEh || e.DBGridEh->isAncestorOf(focus)) << focus->objectName().toStdString();
        QTest::keyClicks(focus, "7");
        settle();
        EXPECT_EQ(e.NOTE->text(), "n");
        QStringList items;
        for (e.AdoQry_Main->first(); !e.AdoQry_Main->eof(); e.AdoQry_Main->next())
            items << e.AdoQry_Main->fieldByName("WL_ID")->asString();
        EXPECT_EQ(items.join(u' '), "A B");
        e.Act_Quit->trigger();
    });
}

// The filters: the dates, the warehouse and the number range of the count's
// and the entry's heads, with their captions.
TEST_F(CountForms, TheFiltersSelectTheirHeads)
{
    seedCount("P1", 0);
    seedCount("P2", 0, "02");
    db->run("INSERT INTO D8300 (NOID, D8301NOID, CK_ID, BDATE, USER_ID) VALUES ('E1','P1','01',GETDATE(),'TEST'),"
            " ('E2','P2','02',GETDATE(),'TEST')");
    struct Case {
        const DocumentDescriptor &d;
        QString warehouse, fromNumber, rows, caption;
    };
    const Case cases[] = {
        {stockCount(), "02", "", "P2", " ●仓库代号:02"},
        {stockCount(), "", "P2", "P2", " ●盘点单号:P2 至 "},
        {countEntry(), "", "", "E1 E2", " ●开单日期:"},
        {countEntry(), "01", "E", "E1", " ●单  号:E 至 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const FilterOutcome out = filterCondition(
            documentFilter(c.d), {.from = tovix::today().addDays(-1),
                                  .to = tovix::today(),
                                  .texts = {{"CK_ID", c.warehouse}, {"Edit1", c.fromNumber}, {"Edit2", ""}}});
        ASSERT_TRUE(out.ok());
        EXPECT_TRUE(out.description.contains(c.caption)) << out.description.toStdString();
        QStringList got;
        for (const auto &row :
             db->rows(c.d.list.headQuery(QString()) + " WHERE " + out.condition + " ORDER BY 1").rows)
            got << row[0].toString();
        EXPECT_EQ(got.join(u' '), c.rows);
    }
    TCK231 counts;
    counts.InitForm(recordOf(231));
    TCK235 entries;
    entries.InitForm(recordOf(235));
    EXPECT_EQ(counts.findChild<DocumentFilter *>()->windowTitle(), "CK231F");
    EXPECT_EQ(entries.findChild<DocumentFilter *>()->windowTitle(), "CK235F");
}

// The count list colours a count awaiting approval and keeps the approval
// columns whatever the approval step says; the entry list only with it, and
// shows a count number once for consecutive entries of that count.
TEST_F(CountForms, TheListColours)
{
    seedCount("P1", 0);
    seedCount("P2", 1);
    db->run("INSERT INTO D8300 (NOID, D8301NOID, CK_ID, BDATE, USER_ID, T) VALUES"
            " ('E1','P1','01',GETDATE(),'TEST',0), ('E2','P1','01',GETDATE(),'TEST',1)");
    const QColor awaiting = tovix::widgets::delphiColor(0xFFFF80);
    for (const bool approval : {false, true}) {
        SCOPED_TRACE(approval);
        U_glo().G_SK = approval;
        TCK231 counts;
        counts.InitForm(recordOf(231));
        TCK235 entries;
        entries.InitForm(recordOf(235));
        struct Listed {
            StockList *list;
            bool coloured;
        };
        for (const Listed &x : {Listed{&counts, true}, Listed{&entries, approval}}) {
            SCOPED_TRACE(x.list->Document.module);
            ClientDataSet &rows = *x.list->AdoQry_Main;
            ASSERT_EQ(rows.recordCount(), 2);
            for (int r = 0; r < 2; ++r) {
                rows.setRecNo(r + 1);
                const bool waits = rows.fieldByName("T")->asInteger() == 0;
                EXPECT_EQ(x.list->DBGridEh->cellParams(r, 1, false, false).background == awaiting, waits && x.coloured);
            }
            EXPECT_EQ(columnOf(x.list->DBGridEh, "SK") != nullptr, x.coloured || approval);
            EXPECT_EQ(columnOf(x.list->DBGridEh, "SDATE") != nullptr, x.coloured || approval);
        }
        auto *count = columnOf(entries.DBGridEh, "D8301NOID");
        ASSERT_TRUE(count);
        EXPECT_TRUE(count->HideDuplicates);
        EXPECT_EQ(bodyParamsOf(entries).furtherKeyField, "D8301NOID");
        EXPECT_EQ(bodyParamsOf(counts).numericFields, "KC,SL1,SL2,SL3");
    }
}

// The count list approves a count awaiting it and takes the approval back,
// for a user with the approve right, whether or not approval is in use; the
// count moves its stock with its approval, and an approved count is kept
// from deletes until its approval is taken back.
TEST_F(CountForms, TheListApprovesAndTakesBackACount)
{
    const QString stock = "select KC from D1802 where WL_ID='A' and CK_ID='01'";
    for (const bool approval : {false, true}) {
        SCOPED_TRACE(approval);
        U_glo().G_SK = approval;
        db->run("DELETE FROM D8301; UPDATE D1802 SET KC=30 WHERE WL_ID='A' AND CK_ID='01';");
        seedCount("P1", 0);
        db->run("INSERT INTO D8301A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY) VALUES ('P1','01','A',2,1,30,30)");
        TCK231 counts;
        counts.InitForm(recordOf(231));
        ASSERT_TRUE(counts.Act_Approve->isVisible() && counts.Act_Approve->isEnabled());
        ASSERT_TRUE(counts.Act_Unapprove->isVisible());
        ASSERT_TRUE(tovix::testing::locateRow(*counts.AdoQry_Main, "NOID", "P1"));

        sink->clear();
        sink->answer("y");
        counts.Act_Approve->trigger();
        EXPECT_EQ(sink->messages().front().text, "是否审批单据【P1】?");
        EXPECT_EQ(db->value(stock), "42");
        EXPECT_EQ(db->table("select T, SK from D8301"), "1:" + QString(tovix::testing::TestDatabase::kUser));
        EXPECT_EQ(counts.AdoQry_Main->fieldByName("T")->asInteger(), 1);
        EXPECT_EQ(counts.AdoQry_Main->fieldByName("SK")->asString(), tovix::testing::TestDatabase::kUser);

        // A second approval is refused; so is the delete of the approved count.
        sink->clear();
        sink->answer("y");
        counts.Act_Approve->trigger();
        EXPECT_EQ(sink->messages().back(), (RecordingSink::Message{"该单据已审批!", MsgFailure}));
        sink->clear();
        sink->answer("y");
        counts.Act_Delete->trigger();
        EXPECT_EQ(db->count("select count(*) from D8301"), 1);
        EXPECT_EQ(db->value(stock), "42");

        sink->clear();
        sink->answer("y");
        counts.Act_Unapprove->trigger();
        EXPECT_EQ(db->value(stock), "30");
        EXPECT_EQ(db->table("select T, SK from D8301"), "0:null");
        EXPECT_EQ(counts.AdoQry_Main->fieldByName("T")->asInteger(), 0);
    }
    // Without the approve right neither action shows.
    TCK231 counts;
    Trecord r = tovix::testing::moduleRecord(231, QStringLiteral("11111111101"));
    counts.InitForm(r);
    EXPECT_FALSE(counts.Act_Approve->isVisible());
    EXPECT_FALSE(counts.Act_Unapprove->isVisible());
}

// The round a shop makes, through the library's entry: an empty full count,
// two entries against it, the count opened in "Edit", "汇总" and saved.
class CountRound : public tovix::testing::DocumentFormTest<&ProcDLL2, StockEditor> {
protected:
    void SetUp() override
    {
        DocumentFormTest::SetUp();
        db->run(kStock);
        driveModals();
    }
};

TEST_F(CountRound, AnEmptyCountTwoEntriesAndTheSummary)
{
    QString count;
    auto *counts = openHosted<TCK231>(231);
    ASSERT_TRUE(counts);
    onEditor = [&](StockEditor &editor) {
        auto &e = static_cast<TCK231_1 &>(editor);
        count = e.Edit1->text();
        e.CA->setFocus();
        QTest::keyClick(e.CA, Qt::Key_Down);
        typeText(e.findChild<QLineEdit *>("STRPARAM1"), "盘点组");
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_FALSE(e.Act_Save->isEnabled());
        e.Act_Quit->trigger();
    };
    counts->Act_Add->trigger();
    ASSERT_FALSE(count.isEmpty());
    EXPECT_EQ(db->table("select ca, STRPARAM1 from D8301"), "1:盘点组");

    // Two counters' entries.
    auto *entries = openHosted<TCK235>(235);
    ASSERT_TRUE(entries);
    struct Typed {
        const char *item, *qty;
    };
    for (const std::vector<Typed> &lines : {std::vector<Typed>{{"A", "2"}, {"B", "3"}},
                                            std::vector<Typed>{{"A", "5"}, {"C", "4"}}}) {
        onEditor = [&](StockEditor &editor) {
            auto &e = static_cast<TCK235_1 &>(editor);
            typeText(e.D8301NOID, count);
            typeText(e.NOTE, "entry");
            // The item code, Enter appending the next line; then the quantity on the line above.
            for (const Typed &t : lines) {
                ASSERT_TRUE(typeCell(e.DBGridEh, "WL_ID", t.item));
                QTest::keyClick(e.DBGridEh->view(), Qt::Key_Up);
                ASSERT_TRUE(typeCell(e.DBGridEh, "SL", t.qty));
                QTest::keyClick(e.DBGridEh->view(), Qt::Key_Down);
            }
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_EQ(e.ModalResult(), mrOk) << sink->lastText().toStdString();
        };
        entries->Act_Add->trigger();
    }
    EXPECT_EQ(db->table("select D8300.D8301NOID, WL_ID, SL from D8300A inner join D8300 on D8300.NOID = D8300A.NOID "
                        "order by D8300A.NOID, WL_ID"),
              QString("%1:A:2 %1:B:3 %1:A:5 %1:C:4").arg(count));
    EXPECT_EQ(entries->AdoQry_Main->fieldByName("D8301NOID")->asString(), count);

    // The count in "Edit": the summary and the save.
    counts = openHosted<TCK231>(231);
    ASSERT_TRUE(counts);
    ASSERT_TRUE(tovix::testing::locateRow(*counts->AdoQry_Main, "NOID", count));
    onEditor = [&](StockEditor &editor) {
        auto &e = static_cast<TCK231_1 &>(editor);
        ASSERT_TRUE(e.Act_Other->isVisible() && e.Act_Other->isEnabled());
        EXPECT_EQ(e.Act_Other->text(), "汇总(F10)");
        e.Act_Other->trigger();
        EXPECT_EQ(e.AdoQry_Main->recordCount(), 3);
        EXPECT_TRUE(e.Act_Save->isEnabled());
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_EQ(e.ModalResult(), mrOk) << sink->lastText().toStdString();
    };
    counts->Act_Edit->trigger();
    EXPECT_EQ(db->table("select WL_ID, ADW, KC, SL1, SL, DJ, MONEY from D8301A order by WL_ID"),
              "A:1:30:7:-23:2.5:-57.5 B:3:3:3:0:1:0 C:4:5:4:-1:4:-4");
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

} // namespace
