// The arrival check driven as the receiving side drives it, on the real
// schema: received as sent and confirmed, given back, typed quantities, a
// refused batch, a second transfer, the locked number, and a transfer and
// its check saved one after the other.
#include "modules/stock/arrival/arrival_forms.h"
#include "modules/stock/arrival/arrival_logic.h"
#include "modules/stock/documents/stock_forms.h"
#include "modules/stock/documents/transfer_steps.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/entry_head_form.h"
#include "platform/data/client_dataset.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/support/delphi_color.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/document_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace tovix::basekit;
using tovix::stock::TCK234_1;

namespace {

// T1 has two lines, A 10 and B 5, with nothing received (SL_Y null). T2 has one line, A 4, with
// SL_Y 0. IDENTITY_INSERT lets the lines name unit rows 1 and 2 directly.
const char *kTransfers =
    "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01','个');"
    "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01','总仓'), ('02','门店');"
    "INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG) VALUES ('A','可乐','330ml'), ('B','雪碧','500ml');"
    "SET IDENTITY_INSERT D1801DW ON;"
    "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T) VALUES (1,'A','01',1,1), (2,'B','01',1,1);"
    "SET IDENTITY_INSERT D1801DW OFF;"
    "INSERT INTO D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE, STRPARAM1, USER_ID, NOTE, y, y_note) VALUES"
    " ('T1', 1, '01', '02', GETDATE(), '王五', 'TEST', '第一批', 0, '一号备注'),"
    " ('T2', 1, '01', '02', GETDATE(), '王五', 'TEST', '第二批', 0, '二号备注');"
    "INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY, SL_Y) VALUES ('T1','01','A',1,10,2,20,NULL),"
    " ('T1','01','B',2,5,3,15,NULL), ('T2','01','A',1,4,2,8,0);";

// The arrival list's rows (the approved transfers) and its line query.
const char *kListSql =
    " SELECT d8303.noid,d8303.y,d8303.yname,d8303.ydate,d8303.Y_WC,d8303.y_NOTE,d1007.ck_id,d1007.ck_name,"
    "d8303.bdate,d8303.edate, d8303.strparam1,sys_user.user_id,sys_user.user_name,d8303.note,CONVERT(tinyint,"
    "D8303.y) AS T, d8303.ck_id_in,d1007_1.ck_name AS ck_name_in FROM d8303 INNER JOIN d1007 d1007_1 ON "
    "d8303.ck_id_in = d1007_1.ck_id INNER JOIN d1007 ON d8303.ck_id = d1007.ck_id INNER JOIN sys_user ON "
    "d8303.user_id = sys_user.user_id WHERE (D8303.T = 1) ORDER BY d8303.noid";

// The line query and fields the arrival list hands its editor. %S stands in the query for the
// transfer's number.
BodyParams arrivalBody()
{
    return {.lineQuery = "SELECT D8303A.NOID, D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_ID,D1003.DW_NAME, "
                         "D8303A.SL,D8303A.SL_Y,D8303A.BDATE,D8303A.DJ, D8303A.MONEY,D8303A.NOTE, D8303A.ADW, "
                         "D1801DW.TM FROM D1801DW INNER JOIN D1003 on D1801DW.DW_ID = D1003.DW_ID INNER JOIN D1801 "
                         "INNER JOIN D8303A on D1801.WL_ID = D8303A.WL_ID on D1801DW.ADW = D8303A.ADW  WHERE "
                         "(D8303a.NOID =%S)",
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl,sl_Y",
            .priceFields = "dj",
            .amountFields = "money"};
}

// Each test gets a fresh database with T1 and T2, an editor owned by the fixture rather than a
// list, and a client dataset over the list's rows for OpenRecord.
class ArrivalCheck : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run(kTransfers);
        auto &g = U_glo();
        // The name set here is what a save writes as YNAME, so expectations read "收货员".
        g.G_UserId = tovix::testing::TestDatabase::kUser;
        g.G_UserName = QStringLiteral("收货员");
        g.G_QtyFormat = "0.00";
        // A null parent, so the unique_ptr alone owns and destroys the editor.
        editor.reset(tovix::stock::arrivalEditor(nullptr, Trecord{}, arrivalBody()));
        // The list rows come through the editor's own connection.
        ASSERT_TRUE(editor->opensql(list, kListSql));
    }
    // The editor goes before the base teardown, while the database it used still exists.
    void TearDown() override
    {
        editor.reset();
        DbFormTest::TearDown();
    }
    // Opens the list's transfer in "Edit" and lets act drive the editor;
    // whether it was saved and closed.
    bool check(const QString &number, const std::function<void(TCK234_1 &)> &act)
    {
        // The empty loop only moves the list onto the wanted number; an unknown number leaves it
        // at eof.
        for (list.first(); !list.eof() && list.fieldByName("NOID")->asString() != number; list.next()) {
        }
        // OpenRecord shows the editor modally. This driver runs act inside that modal loop, with
        // settling before and after so pending events are processed.
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &e = dynamic_cast<TCK234_1 &>(f);
            activate(&e);
            settle();
            act(e);
            settle();
        });
        // True only when the editor was saved and closed; a quit or a give-back returns false.
        return editor->OpenRecord(kModeEdit, &list);
    }
    QString received(const QString &number)
    {
        // Rows come back as "item:value" separated by spaces, with null shown as "null", as the
        // expectations read.
        return db->table("SELECT WL_ID, SL_Y FROM D8303A WHERE NOID='" + number + "' ORDER BY WL_ID");
    }
    QString head(const QString &number)
    {
        // Mark, receiver, remark and difference, in that order: "1:收货员:一号备注:0".
        return db->table("SELECT CONVERT(int,y), YNAME, y_note, CONVERT(int,y_wc) FROM D8303 WHERE NOID='" + number +
                         "'");
    }

    std::unique_ptr<TCK234_1> editor;
    tovix::data::ClientDataSet list;
};

// Full receipt path: 15 is outstanding before (10+5), 0 after Other, and T2 is left alone.
TEST_F(ArrivalCheck, ReceivedAsSentAndConfirmed)
{
    const bool saved = check("T1", [&](TCK234_1 &e) {
        EXPECT_EQ(e.Edit1->text(), "T1");
        EXPECT_EQ(e.CK_ID_IN_NAME->text(), QStringLiteral("门店"));
        EXPECT_EQ(e.Y_NOTE->text(), QStringLiteral("一号备注"));
        for (QAction *a : {e.Act_Other, e.Act_Check, e.Act_SetColumn})
            EXPECT_TRUE(a->isVisible() && a->isEnabled()) << a->text().toStdString();
        for (QAction *a : {e.Act_InsertLine, e.Act_DeleteLine})
            EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
        // Nothing received yet, so the difference is the whole 15 sent.
        EXPECT_EQ(e.Y_WC->text(), "15");
        e.Act_Other->trigger();
        EXPECT_EQ(e.Y_WC->text(), "0");
        e.Act_Save->trigger();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(received("T1"), "A:10 B:5");
    EXPECT_EQ(head("T1"), QStringLiteral("1:收货员:一号备注:0"));
    EXPECT_TRUE(list.fieldByName("Y")->asBoolean());
    EXPECT_EQ(list.fieldByName("YNAME")->asString(), QStringLiteral("收货员"));
    // T2's line still reads 0, its stored value, since T2 was never opened.
    EXPECT_EQ(received("T2"), "A:0");
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

// The head's edits hold what the transfer's columns hold (D8303: the number
// 12 bytes, the handler 16, the warehouses 4, the remarks 100), the date its
// ten characters; a remark typed longer stops where the column ends and is
// stored so.
TEST_F(ArrivalCheck, TheHeadHoldsWhatTheTransfersColumnsHold)
{
    // At two bytes each, 60 characters need 120 bytes; the 100-byte column holds 50 of them.
    const QString typed(60, QChar(0x5907)), held(50, QChar(0x5907)); // two bytes each
    const bool saved = check("T1", [&](TCK234_1 &e) {
        // Each edit's limit is in bytes, read from the column.
        const std::pair<QLineEdit *, int> limits[] = {{e.Edit1, 12}, {e.BDATE, 10},     {e.CK_ID, 4},  {e.CK_ID_IN, 4},
                                                      {e.STRPARAM1, 16}, {e.NOTE, 100}, {e.Y_NOTE, 100}};
        for (const auto &[edit, bytes] : limits) {
            SCOPED_TRACE(edit->objectName().toStdString());
            EXPECT_EQ(tovix::widgets::storedLengthLimit(edit), bytes);
        }
        // The remark is cleared first, so the limit counts only what is typed here.
        e.Y_NOTE->setFocus();
        e.Y_NOTE->clear();
        for (QChar c : typed) { // committed one by one, as an input method does
            QInputMethodEvent commit;
            commit.setCommitString(c);
            QApplication::sendEvent(e.Y_NOTE, &commit);
        }
        // Input stops at character 50, once the next one would pass 100 bytes.
        EXPECT_EQ(e.Y_NOTE->text(), held);
        e.Act_Save->trigger();
    });
    EXPECT_TRUE(saved);
    // The stored remark matches the edit, 50 characters.
    EXPECT_EQ(db->value("SELECT y_note FROM D8303 WHERE NOID='T1'"), held);
}

// Only SL_Y takes input; typing into any other listed column returns false.
TEST_F(ArrivalCheck, OnlyTheReceivedQuantityIsTyped)
{
    const bool saved = check("T1", [&](TCK234_1 &e) {
        auto *grid = e.DBGridEh;
        // Includes SL itself, the sent quantity.
        for (const char *field : {"WL_ID", "WL_NAME", "SL", "DW_NAME", "NOTE"})
            EXPECT_FALSE(tovix::testing::typeCell(grid, field, "9")) << field;
        e.AdoQry_Main->first();
        // 7 is typed on A; Enter moves on to B, record 2.
        EXPECT_TRUE(tovix::testing::typeCell(grid, "SL_Y", "7")); // Enter: on to the next line
        EXPECT_EQ(e.AdoQry_Main->recNo(), 2);
        EXPECT_TRUE(tovix::testing::typeCell(grid, "SL_Y", "5"));
        // Enter on the last line appends none
        settle();
        // Enter on B, the last line, leaves no inserted row; FormKeyPress cancels it.
        EXPECT_NE(e.AdoQry_Main->state(), tovix::data::DataSetState::Insert);
        EXPECT_EQ(e.AdoQry_Main->recordCount(), 2);
        // 15 sent minus 7 and 5 received gives 3.
        EXPECT_EQ(e.Y_WC->text(), "3");
        tovix::testing::typeText(e.Y_NOTE, QStringLiteral("少三个"));
        e.Act_Save->trigger();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(received("T1"), "A:7 B:5");
    // The stored y_wc is 3, the same whole number the label showed.
    EXPECT_EQ(head("T1"), QStringLiteral("1:收货员:少三个:3"));
    EXPECT_EQ(list.fieldByName("Y_NOTE")->asString(), QStringLiteral("少三个"));
    // SaveHeadData wrote the difference into the list row, so the list shows 3 without reloading.
    EXPECT_EQ(list.fieldByName("Y_WC")->asFloat(), 3);
    EXPECT_EQ(list.fieldByName("NOID")->asString(), "T1");
    EXPECT_EQ(list.fieldByName("CK_NAME_IN")->asString(), QStringLiteral("门店"));
}

// T1 starts as received (y 1), so a successful give-back shows as y 0.
TEST_F(ArrivalCheck, GivenBackOnlyWithNothingReceived)
{
    db->run("UPDATE D8303 SET y=1 WHERE NOID='T1'");
    const bool saved = check("T1", [&](TCK234_1 &e) {
        // Everything filled as sent, so the give-back below must be refused.
        e.Act_Other->trigger();
        e.Act_SetColumn->trigger();
        EXPECT_EQ(sink->lastText(), QStringLiteral("放弃前请先将收货数量清0"));
        // The refused give-back wrote nothing: the receiver is still null and the lines are
        // untouched.
        EXPECT_EQ(head("T1"), QStringLiteral("1:null:一号备注:0"));
        EXPECT_EQ(received("T1"), "A:null B:null");
        sink->clear();
        e.Act_Check->trigger();
        // After clearing, the give-back saves with Mark 0, shows no message and keeps the editor
        // open.
        e.Act_SetColumn->trigger();
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
        // Save is disabled after a give-back until Other is used again.
        EXPECT_FALSE(e.Act_Save->isEnabled());
        EXPECT_TRUE(e.isVisible());
        // nothing changed since: the quit asks nothing
        e.Act_Quit->trigger();
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    });
    // Closed by a quit, not a save, so OpenRecord reports false although the give-back was stored.
    EXPECT_FALSE(saved);
    EXPECT_EQ(received("T1"), "A:0 B:0");
    // y 0 with y_wc 15: all 15 sent, none received.
    EXPECT_EQ(head("T1"), QStringLiteral("0:收货员:一号备注:15"));
    EXPECT_FALSE(list.fieldByName("Y")->asBoolean());
}

// A quit answered "y" saves with the mark quitMark gives: 1 when anything was entered, else 0.
TEST_F(ArrivalCheck, QuittingMarksByWhatWasReceived)
{
    struct Case {
        const char *name;
        bool receive; // 3 of A typed, else every line cleared
        const char *head;
    };
    // 3 of A typed leaves 15-3=12; a full clear leaves 15.
    const Case cases[] = {
        {"something received: confirmed", true, "1:收货员:一号备注:12"},
        {"nothing received: not received", false, "0:收货员:一号备注:15"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        const bool saved = check("T1", [&](TCK234_1 &e) {
            if (c.receive) {
                e.AdoQry_Main->first();
                EXPECT_TRUE(tovix::testing::typeCell(e.DBGridEh, "SL_Y", "3"));
            } else {
                e.Act_Check->trigger();
            }
            sink->answer("y");
            e.Act_Quit->trigger();
        });
        EXPECT_TRUE(saved);
        EXPECT_EQ(sink->lastText(), QStringLiteral("是否保存所做的修改?"));
        EXPECT_EQ(head("T1"), QString::fromUtf8(c.head));
    }
}

// Opened read-only, the arrival actions are hidden and disabled, yet the remark still loads.
TEST_F(ArrivalCheck, OnlyAnEditOffersTheArrivalActions)
{
    list.first();
    // InitEntry loads the list's first row, T1, without a modal loop.
    editor->InitEntry(kModeReadOnly, &list);
    for (QAction *a : {editor->Act_Other, editor->Act_Check, editor->Act_SetColumn, editor->Act_InsertLine,
                       editor->Act_DeleteLine})
        EXPECT_FALSE(a->isVisible() || a->isEnabled()) << a->objectName().toStdString();
    // The renamed Save shows its shortcut in the text.
    EXPECT_EQ(editor->Act_Save->text(), QStringLiteral("确认(F2)"));
    EXPECT_EQ(editor->Y_NOTE->text(), QStringLiteral("一号备注"));
}

// A failing batch, whether from a lost connection or a transfer deleted meanwhile, keeps the
// editor open with Save enabled, and stores nothing on either path.
TEST_F(ArrivalCheck, AFailedSaveChangesNothing)
{
    struct Case {
        const char *name;
        std::function<void()> fail; // how the batch fails
        const char *message;
        const char *lines; // the transfer's lines after it
    };
    // The deletion runs from another session before the batch, so the batch finds no head and
    // raises the deleted-document message.
    const Case cases[] = {
        {"the connection", [&] { calls->failWith = QStringLiteral("连接中断"); }, "连接中断", "A:null B:null"},
        {"a transfer another user deleted",
         [&] { tovix::testing::OtherSession().exec("delete from D8303 Where (noid='T1')", "233"); },
         "该单据已被其他用户删除,不能保存!", ""}, // the lines went with their head
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        // Each failure is tried on the confirm path and on the give-back path.
        for (const bool giveBack : {false, true}) {
            const bool saved = check("T1", [&](TCK234_1 &e) {
                // The failure is armed after the editor has loaded, so only the save meets it.
                c.fail();
                if (giveBack) {
                    e.Act_Check->trigger();
                    e.Act_SetColumn->trigger();
                } else {
                    e.Act_Other->trigger();
                    e.Act_Save->trigger();
                }
                EXPECT_NE(sink->lastText().indexOf(QString::fromUtf8(c.message)), -1)
                    << sink->lastText().toStdString();
                // A failed save leaves Save enabled for another try.
                EXPECT_TRUE(e.Act_Save->isEnabled());
                EXPECT_TRUE(e.isVisible());
                // Answering "n" to the save question lets the editor close without trying again.
                sink->answer("n");
                e.Act_Quit->trigger();
            });
            EXPECT_FALSE(saved);
            // After the lost connection the nulls remain; after the deletion there are no lines at
            // all.
            EXPECT_EQ(received("T1"), c.lines);
            EXPECT_FALSE(list.fieldByName("Y")->asBoolean());
            EXPECT_TRUE(list.fieldByName("YNAME")->asString().isEmpty());
        }
        calls->failWith.clear();
    }
    // No path ever left T1 marked as received.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D8303 WHERE y=1"), 0);
}

// A remark typed for T1 and dropped does not carry over into T2; RefreshData clears both cards
// before filling them.
TEST_F(ArrivalCheck, ASecondTransferShowsItsOwnRemark)
{
    check("T1", [&](TCK234_1 &e) {
        tovix::testing::typeText(e.Y_NOTE, QStringLiteral("未保存"));
        sink->answer("n");
        e.Act_Quit->trigger();
    });
    check("T2", [&](TCK234_1 &e) {
        EXPECT_EQ(e.Edit1->text(), "T2");
        EXPECT_EQ(e.Y_NOTE->text(), QStringLiteral("二号备注"));
        EXPECT_EQ(e.NOTE->text(), QStringLiteral("第二批"));
        // T2 sends 4 and its stored SL_Y is 0, so 4 remains.
        EXPECT_EQ(e.Y_WC->text(), "4");
        e.Act_Quit->trigger();
    });
}

// The number is locked, so leaving it neither checks it against stored transfers nor replaces it.
TEST_F(ArrivalCheck, TheNumberPassingTheFocusStaysTheTransfers)
{
    const bool saved = check("T1", [&](TCK234_1 &e) {
        // The EditLockList makes Edit1 unchangeable by the user.
        EXPECT_FALSE(userCanChange(e.Edit1));
        e.Edit1->setFocus(Qt::OtherFocusReason);
        settle();
        // Tab out of the number, where an exit check would run if the edit were open.
        QTest::keyClick(e.Edit1, Qt::Key_Tab);
        settle();
        e.Y_NOTE->setFocus(Qt::OtherFocusReason);
        settle();
        EXPECT_EQ(e.Edit1->text(), "T1");
        e.Act_Other->trigger();
        e.Act_Save->trigger();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(received("T1"), "A:10 B:5");
    // Only T1 and T2 exist, so no new number was drawn for T1.
    EXPECT_EQ(db->table("SELECT NOID, CONVERT(int,y) FROM D8303 ORDER BY NOID"), "T1:1 T2:0");
}

// A list of approved transfers that opens them as the arrival list does.
class TransferList : public TFrm_Base_Entry_Head {
public:
    // Sets up the list and its editor as the arrival list does: the editor parented to the list
    // and set as its EditForm, then the list opened.
    void InitForm(const Trecord &r) override
    {
        TFrm_Base_Entry_Head::InitForm(r);
        BodyParams body = arrivalBody();
        // The list rows use kListSql, the same query the fixture uses.
        body.headQuery = kListSql;
        setBodyParams(*this, body);
        editor = tovix::stock::arrivalEditor(this, r, body);
        EditForm = editor;
        OpenList();
    }
    TCK234_1 *editor = nullptr;
};

// The list's edit action opens its current row, the last one (T2), in Edit mode, and the confirm
// shows in the list's own row.
TEST_F(ArrivalCheck, TheListOpensItsCurrentTransferForTheCheck)
{
    TransferList l;
    l.InitForm(tovix::testing::moduleRecord(234));
    ASSERT_TRUE(l.AdoQry_Main->active());
    // Ordered by NOID, so the last row is T2.
    l.AdoQry_Main->last();
    QString mode, number;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &e = dynamic_cast<TCK234_1 &>(f);
        mode = e.EntryMode;
        number = e.Edit1->text();
        e.Act_Other->trigger();
        e.Act_Save->trigger();
    });
    l.Act_EditExecute();
    EXPECT_EQ(mode, kModeEdit);
    EXPECT_EQ(number, "T2");
    // T2 had 4 sent and 0 stored, now filled as sent: difference 0.
    EXPECT_EQ(head("T2"), QStringLiteral("1:收货员:二号备注:0"));
    EXPECT_TRUE(l.AdoQry_Main->fieldByName("Y")->asBoolean());
}

// The arrival list itself, TCK234, as the entry opens it.
class ArrivalList : public ArrivalCheck {
protected:
    // The NOIDs in list order.
    static QStringList listed(const TFrm_Base_Entry_Head &l)
    {
        QStringList rows;
        for (l.AdoQry_Main->first(); !l.AdoQry_Main->eof(); l.AdoQry_Main->next())
            rows << l.AdoQry_Main->fieldByName("NOID")->asString();
        return rows;
    }
    // Matches the column field name case-insensitively; returns -1 when there is no such column.
    static int columnIndex(const tovix::widgets::TDBGridEh *grid, const char *field)
    {
        for (int i = 0; i < grid->columnCount(); ++i)
            if (grid->column(i)->FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Opens the list as the entry does, its filter confirmed as it opens.
    static void open(tovix::stock::TCK234 &l)
    {
        // The list opens its filter modally; pressing F2 on the filter's number edit confirms it.
        ScopedModalDriver confirm([](TFrm_Base &f) {
            if (auto *filter = qobject_cast<tovix::documents::DocumentFilter *>(&f))
                QTest::keyClick(filter->Edit1, Qt::Key_F2);
        });
        l.InitForm(tovix::testing::moduleRecord(234, tovix::testing::kAllRights));
    }
    // Adds T3 with T 0 and T4 from 02 into 01 with y 1. Both warehouse-rights switches start off.
    void SetUp() override
    {
        ArrivalCheck::SetUp();
        // T3 still awaits approval; T4 goes the other way, into the first warehouse.
        db->run("INSERT INTO D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE, USER_ID, y) VALUES"
                " ('T3', 0, '01', '02', GETDATE(), 'TEST', 0), ('T4', 1, '02', '01', GETDATE(), 'TEST', 1);");
        U_glo().G_CHKCK = false;
        U_glo().G_SK = false;
    }
};

// A held condition is kept and joined with "and" to the approved-only condition, so T3 never
// lists.
TEST_F(ArrivalList, OnlyApprovedTransfersAreListedBesideTheHeldCondition)
{
    struct Case {
        QString held, condition, rows;
    };
    // With no held condition only "(D8303.T = 1)" applies; holding NOID<>'T2' also drops T2.
    for (const Case &c : {Case{"", "(D8303.T = 1)", "T1 T2 T4"},
                          Case{"(D8303.NOID<>'T2')", "(D8303.NOID<>'T2') and (D8303.T = 1)", "T1 T4"}}) {
        SCOPED_TRACE(c.held.toStdString());
        tovix::stock::TCK234 l;
        BodyParams held;
        held.condition = c.held;
        setBodyParams(l, held);
        open(l);
        EXPECT_EQ(bodyParamsOf(l).condition, c.condition);
        EXPECT_EQ(listed(l).join(u' '), c.rows);
        EXPECT_EQ(l.windowTitle(), QStringLiteral("调拨到货点收"));
    }
}

// With G_CHKCK on, a sys_USER_CK row for 02 lets the user see only transfers received into 02.
TEST_F(ArrivalList, WithWarehouseRightsTheReceivingWarehouseDecides)
{
    db->run(QString("INSERT INTO sys_USER_CK (USER_ID, CK_ID) VALUES (%1,'02');")
                .arg(QuotedStr(QString(tovix::testing::TestDatabase::kUser))));
    U_glo().G_CHKCK = true;
    tovix::stock::TCK234 l;
    open(l);
    // T1 and T2 go into 02 and are listed; T4 goes into 01 and is not.
    EXPECT_EQ(listed(l).join(u' '), "T1 T2"); // T4 is sent from 02 into 01
}

// Rows not yet received get their own background, and a stored y_wc of 0 shows as an empty cell.
TEST_F(ArrivalList, NotReceivedIsColouredWithoutApprovalAndYWCZeroShowsEmpty)
{
    // T4 gets difference 0 and T1 gets 3, to test both how 0 is shown and how a value is shown.
    db->run("UPDATE D8303 SET y_wc=0 WHERE NOID='T4'; UPDATE D8303 SET y_wc=3 WHERE NOID='T1';");
    tovix::stock::TCK234 l;
    open(l);
    ASSERT_EQ(listed(l).join(u' '), "T1 T2 T4");
    const int noid = columnIndex(l.DBGridEh, "NOID"), wc = columnIndex(l.DBGridEh, "Y_WC");
    ASSERT_GE(wc, 0);
    EXPECT_LT(wc, columnIndex(l.DBGridEh, "NOTE")); // the arrival before the remark
    EXPECT_LT(columnIndex(l.DBGridEh, "SK"), 0);
    // T1 at row 0 (y 0) has this background; T4 at row 2 (y 1) does not.
    const QColor notReceived = tovix::widgets::delphiColor(0xFFFF80);
    EXPECT_EQ(l.DBGridEh->cellParams(0, noid, false, false).background, notReceived);
    EXPECT_NE(l.DBGridEh->cellParams(2, noid, false, false).background, notReceived);
    EXPECT_EQ(l.DBGridEh->cellText(0, wc), "3");
    // T4's stored 0 shows as nothing.
    EXPECT_EQ(l.DBGridEh->cellText(2, wc), "");
}

// Every right of the module: still no new, copy or delete, and the
// transfer stays whole.
TEST_F(ArrivalList, EveryRightOffersOnlyTheCheck)
{
    // Even with every right the three actions are hidden and disabled.
    tovix::stock::TCK234 l;
    open(l);
    for (QAction *a : {l.Act_Add, l.Act_CopyAdd, l.Act_Delete}) {
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    EXPECT_TRUE(l.Act_Edit->isVisible() && l.Act_Edit->isEnabled());
    EXPECT_EQ(l.Act_Edit->text(), QStringLiteral("点收(F2)"));
    EXPECT_EQ(l.Act_Edit->toolTip(), QStringLiteral("根据点收数量填写"));
    // Triggering the disabled delete removes neither the head nor its two lines.
    l.Act_Delete->trigger();
    EXPECT_EQ(db->table("SELECT COUNT(*) FROM D8303 WHERE NOID='T1'"), "1");
    EXPECT_EQ(db->table("SELECT COUNT(*) FROM D8303A WHERE NOID='T1'"), "2");
}

// Checked from the real list: after a full receipt the list row's Y_WC is 0, not null, and the
// grid shows it empty.
TEST_F(ArrivalList, TheCheckOpensTheCurrentTransferAndItsDifferenceShowsEmpty)
{
    tovix::stock::TCK234 l;
    open(l);
    ASSERT_TRUE(l.AdoQry_Main->locate("NOID", "T1"));
    QString mode, number;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &e = dynamic_cast<TCK234_1 &>(f);
        mode = e.EntryMode;
        number = e.Edit1->text();
        e.Act_Other->trigger();
        e.Act_Save->trigger();
    });
    l.Act_Edit->trigger();
    EXPECT_EQ(mode, kModeEdit);
    EXPECT_EQ(number, "T1");
    EXPECT_EQ(received("T1"), "A:10 B:5");
    EXPECT_EQ(head("T1"), QStringLiteral("1:收货员:一号备注:0"));
    // The value is present, so the empty cell comes from how 0 is shown, not from a null.
    ASSERT_FALSE(l.AdoQry_Main->fieldByName("Y_WC")->isNull());
    EXPECT_EQ(l.DBGridEh->cellText(l.AdoQry_Main->recNo() - 1, columnIndex(l.DBGridEh, "Y_WC")), "");
}

// The filter: its own date refusal, every sending warehouse, the receiving
// one by the user's rights.
TEST_F(ArrivalList, TheFilterOffersTheReceivingWarehouseByRights)
{
    // G_CKCOUNT_R set disables the second warehouse edit and drops its lookup; the first one stays
    // enabled with its lookup either way.
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        U_glo().G_CKCOUNT_R = fixed;
        tovix::stock::TCK234F f;
        f.InitForm();
        EXPECT_EQ(f.windowTitle(), "CK234F");
        ASSERT_TRUE(f.CK_ID && f.ck_id1);
        EXPECT_TRUE(f.CK_ID->isEnabled());
        EXPECT_FALSE(f.CKLookup.isNull());
        // The two edits carry different CheckParam1 values, as checked here.
        EXPECT_EQ(f.CK_ID->CheckParam1, 1007);
        EXPECT_EQ(f.ck_id1->CheckParam1, 10072);
        EXPECT_EQ(f.ck_id1->isEnabled(), !fixed);
        EXPECT_EQ(f.CK1Lookup.isNull(), fixed);
    }
    U_glo().G_CKCOUNT_R = false;
    tovix::stock::TCK234F f;
    f.InitForm();
    // A start date after the end date is refused with the filter's own notice.
    f.BDATE->setValue(QDate(2024, 3, 5));
    f.EDATE->setValue(QDate(2024, 3, 1));
    sink->clear();
    f.runFormAction([&] { f.btn_okClick(); });
    const std::vector<RecordingSink::Message> refusal = {{QStringLiteral("<开始日期> 不能大于 <结束日期>!"), MsgNotice}};
    EXPECT_EQ(sink->messages(), refusal);
    f.BDATE->setValue(QDate(2024, 3, 1));
    f.EDATE->setValue(QDate(2024, 3, 31));
    f.ck_id1->setText("02");
    f.runFormAction([&] { f.btn_okClick(); });
    // With 02 in the second edit, the condition and its caption both name the receiving warehouse.
    EXPECT_TRUE(f.Condition.contains("d1007_1.ck_ID")) << f.Condition.toStdString();
    EXPECT_TRUE(f.ConditionCaption.contains(QStringLiteral(" ●调入仓库=02"))) << f.ConditionCaption.toStdString();
}

// A transfer and its arrival check open at once over one database, the
// sending clerk in the transfer editor, the receiving one in the check:
// both load T1 (A, 10 sent), the check enters A as received in full, the
// transfer sends 6 of A and adds 5 of B; one saves, then the other.
class TransferAndArrival
    : public tovix::testing::DocumentFormTestOn<tovix::testing::DbFormTest, tovix::stock::StockEditor> {
protected:
    // A fresh database with T1 sending 10 of A from 01 to 02. Stock reflects that send, and the
    // closing date is set back so the transfer can still be edited. The transfer list (233) and
    // the arrival list (234) both open on T1.
    void SetUp() override
    {
        DocumentFormTestOn::SetUp();
        db->run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('02','门店');"
                "INSERT INTO D1801 (WL_ID, WL_NAME, WL_YS, DJ) VALUES ('A','可乐',1,2), ('B','雪碧',1,3);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T) VALUES (1,'A','01',1,1), (2,'B','01',1,1);"
                "SET IDENTITY_INSERT D1801DW OFF;"
                // the stock as the approved transfer of 10 A left it
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A','01',90), ('A','02',10), ('B','01',100);"
                "UPDATE sys_co SET CK_END_DATE='2024-01-01';"
                "INSERT INTO D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE, USER_ID, y) VALUES "
                "('T1', 1, '01', '02', GETDATE(), 'TEST', 0);"
                "INSERT INTO D8303A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY) VALUES ('T1','01','A',1,10,2,20);");
        auto &g = U_glo();
        // Switches the transfer module expects, set before either list opens.
        g.G_SKSTR = "1";
        g.G_CHKCK = false;
        g.G_SK = false;
        // Modal windows are then routed to onEditor or onOther while a test runs.
        driveModals();
        transfers.InitForm(tovix::testing::moduleRecord(233, tovix::testing::kAllRights));
        arrivals.InitForm(tovix::testing::moduleRecord(234, tovix::testing::kAllRights));
        ASSERT_TRUE(transfers.AdoQry_Main->locate("NOID", "T1"));
        ASSERT_TRUE(arrivals.AdoQry_Main->locate("NOID", "T1"));
    }
    // The sending clerk's changes: 6 of A, 5 of B added.
    static void sendOtherwise(tovix::stock::StockEditor &e)
    {
        // Posts 6 on the first line and appends B with 5.
        tovix::data::ClientDataSet &l = *e.AdoQry_Main;
        l.first();
        l.edit();
        l.fieldByName("SL")->setText("6");
        l.post();
        l.append();
        l.fieldByName("WL_ID")->setText("B");
        l.fieldByName("SL")->setText("5");
        l.post();
    }
    // Opens the transfer in the arrival list's check; act drives it.
    void inTheCheck(const std::function<void(TCK234_1 &)> &act)
    {
        // Only a window that is a TCK234_1 gets act; the return value tells the router whether
        // this hook took it.
        onOther = [&](TFrm_Base &f) {
            auto *e = qobject_cast<TCK234_1 *>(&f);
            if (e)
                act(*e);
            return e != nullptr;
        };
        // Opens T1 in the check as the list's edit action does; act runs while the check is shown.
        arrivals.Act_Edit->trigger();
        // The hook is cleared so later modals, such as the transfer editor, are not taken for the
        // check.
        onOther = nullptr;
    }
    void inTheTransfer(const std::function<void(tovix::stock::StockEditor &)> &act)
    {
        // The same pattern for the transfer editor, through the onEditor hook.
        onEditor = [&](tovix::stock::StockEditor &e) { act(e); };
        transfers.Act_Edit->trigger();
        onEditor = nullptr;
    }
    // Rows read "item:SL:SL_Y".
    QString stored() { return db->table("SELECT WL_ID, SL, SL_Y FROM D8303A WHERE NOID='T1' ORDER BY WL_ID"); }
    // Mark and difference as whole numbers.
    QString arrival() { return db->table("SELECT CONVERT(int,y), CONVERT(int,y_wc) FROM D8303 WHERE NOID='T1'"); }

    tovix::stock::TCK233 transfers;
    tovix::stock::TCK234 arrivals;
};

// The check loads T1 with A 10. The transfer then saves A 6 and B 5. The check's save finds the
// stored lines changed and is refused, staying open. Reopened, it shows the lines as they stand
// and saves.
TEST_F(TransferAndArrival, TheTransferSavedFirstRefusesTheCheckLoadedBefore)
{
    inTheCheck([&](TCK234_1 &check) {
        // Filled from the loaded line, A 10, which is no longer what is stored.
        check.Act_Other->trigger(); // all of A received
        inTheTransfer([&](tovix::stock::StockEditor &e) {
            sendOtherwise(e);
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_EQ(e.ModalResult(), mrOk);
        });
        // The transfer's save stored its new lines; SL_Y reads 0 on both.
        EXPECT_EQ(stored(), "A:6:0 B:5:0");
        activate(&check);
        sink->clear();
        check.Act_Save->trigger();
        // The two-way line comparison in arrivalBatch refused the save: loaded A 10 against stored
        // A 6 and B 5.
        EXPECT_EQ(sink->lastText(), tovix::stock::transferChangedText());
        // A refused save keeps the editor open with no result.
        EXPECT_EQ(check.ModalResult(), mrNone);
        sink->answer("n");
        check.Act_Quit->trigger();
    });
    EXPECT_EQ(stored(), "A:6:0 B:5:0");
    // Nothing was confirmed: mark 0, and the difference is still 0.
    EXPECT_EQ(arrival(), "0:0");
    EXPECT_FALSE(arrivals.AdoQry_Main->fieldByName("Y")->asBoolean());

    // Opened again, the check shows the transfer as it stands and stores it.
    inTheCheck([&](TCK234_1 &check) {
        // 6 + 5 sent, 0 received: 11.
        EXPECT_EQ(check.Y_WC->text(), "11");
        check.AdoQry_Main->first();
        EXPECT_TRUE(tovix::testing::typeCell(check.DBGridEh, "SL_Y", "6"));
        check.Act_Save->trigger();
    });
    EXPECT_EQ(stored(), "A:6:6 B:5:0");
    // 11 sent minus 6 received leaves 5, with mark 1.
    EXPECT_EQ(arrival(), "1:5");
}

// The other order: the check confirms T1 in full while the transfer editor holds unsaved changes,
// and the transfer's save is then refused.
TEST_F(TransferAndArrival, TheCheckConfirmedFirstRefusesTheTransfersEdit)
{
    inTheTransfer([&](tovix::stock::StockEditor &e) {
        sendOtherwise(e);
        inTheCheck([&](TCK234_1 &check) {
            check.Act_Other->trigger();
            check.Act_Save->trigger();
            EXPECT_EQ(check.ModalResult(), mrOk);
        });
        // The check stored A 10 received against the stored 10 sent; the transfer's pending 6 and
        // its B were never saved.
        EXPECT_EQ(stored(), "A:10:10");
        activate(&e);
        sink->clear();
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        // The transfer editor refuses to save a transfer already received.
        EXPECT_EQ(sink->lastText(), tovix::stock::receivedTransferText());
        EXPECT_EQ(e.ModalResult(), mrNone);
        sink->answer("n");
        e.Act_Quit->trigger();
    });
    EXPECT_EQ(stored(), "A:10:10");
    // The confirmed check stands: mark 1, difference 0.
    EXPECT_EQ(arrival(), "1:0");
}

} // namespace
