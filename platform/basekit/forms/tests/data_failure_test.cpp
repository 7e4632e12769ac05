// A failed data call at form level: the error text as a failure message, the
// action stopped, never an empty answer. Each case runs on a fresh test
// database of the real schema, reached through Basekit's calls and the
// in-process data server; the case breaks it (an unknown column, a dropped
// table).
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/item_lines.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/forms/message_forms.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/list_form.h"
#include "platform/basekit/forms/pickers.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"

#include <QLineEdit>
#include <QTableWidget>
#include <functional>
#include <memory>

using namespace tovix::basekit;
using tovix::testing::moduleRecord;
using tovix::testing::RecordingDataAccess;
using tovix::testing::TestDatabase;
using tovix::data::ClientDataSet;

namespace {

// A list form over one statement: body entry 0 holds the statement and entry 3 holds CK_ID. Paging
// lets the paged cases run the same statement with paging on.
class StoreList : public TFrm_Base_List {
public:
    StoreList(const QString &sql, bool paging)
    {
        QStringList body(17);
        body[0] = sql;
        body[3] = QStringLiteral("CK_ID");
        SetBodyParam(body);
        Paging = paging;
    }
};

// An order editor that takes its number when it saves.
class OrderEditor : public Tfrm_Base_Entry_Body {
public:
    // The line statement goes in body entry 1 and NOID in entry 3; the editor takes module 201's
    // record.
    explicit OrderEditor(const QString &lineSql)
    {
        QStringList body(17);
        body[1] = lineSql;
        body[3] = QStringLiteral("NOID");
        SetBodyParam(body);
        SetUserParam(moduleRecord(201));
    }
    void SaveData() override
    {
        // Base saving runs first, and only then is a document number taken and the D8101 row
        // inserted with it, quoted. The save cases expect D8101 to stay empty when taking the
        // number fails or gives an empty number.
        Tfrm_Base_Entry_Body::SaveData();
        const QString no = GetNOID();
        ExecSql(no, QStringLiteral("Add"),
                QStringLiteral("INSERT INTO D8101 (NOID, KH_GYS_ID) VALUES (%1, 'K01')").arg(QuotedStr(no)));
    }
};

// The number call answers an empty number without an error: only a stand-in
// can do that.
class EmptyNumber : public RecordingDataAccess {
public:
    // Answers an empty number with no error text. The form therefore gets no failure from the data
    // layer and has to notice the empty number itself.
    QString getNoid(const QString &, const QString &, int) override { return QString(); }
    QString lastError() const override { return QString(); }
};

// One broken data call: the SQL that breaks the database for it, the one failure message the run
// must produce, and the action itself.
struct Case {
    const char *name;
    const char *breakSql;   // run before the action (empty: none)
    QString message;        // the failure message expected
    // The action as the user starts it; true when it ran to its end.
    std::function<bool(TestDatabase &)> action;
};

// The error text expected, word for word, for the column NOPE that the broken statements name.
const QString kUnknownColumn = QStringLiteral("列名 'NOPE' 无效。");
// The same kind of error text for a missing table, with that table's name put in.
QString unknownTable(const char *t) { return QStringLiteral("对象名 '%1' 无效。").arg(QLatin1String(t)); }

std::vector<Case> cases()
{
    return {
        {"list over an unknown column", "", kUnknownColumn,
         [](TestDatabase &) {
             StoreList list(QStringLiteral("SELECT CK_ID, NOPE FROM D1007"), false);
             list.InitForm(moduleRecord(104));
             list.OpenList();
             // The action counts as run when the main query ended up open, so a failed open has to
             // leave it closed.
             return list.AdoQry_Main->active();
         }},
        {"paged list over an unknown column", "", kUnknownColumn,
         [](TestDatabase &) {
             StoreList list(QStringLiteral("SELECT CK_ID, NOPE FROM D1007"), true);
             list.InitForm(moduleRecord(104));
             list.OpenList();
             return list.AdoQry_Main->active();
         }},
        {"list refresh after a good first load", "", kUnknownColumn,
         [](TestDatabase &) {
             StoreList list(QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007"), false);
             list.InitForm(moduleRecord(104));
             list.OpenList();
             // The first load shows the one D1007 row inserted for every case, so the failure that
             // follows can come only from the changed statement.
             EXPECT_EQ(list.AdoQry_Main->recordCount(), 1);
             list.setBodyParam(1, QStringLiteral("SELECT CK_ID, NOPE FROM D1007"));
             // Counts as run if the refresh ran through or if the main query is still open
             // afterwards; the case passes only when both are false.
             return list.runFormAction([&] { list.GetData(); }) || list.AdoQry_Main->active();
         }},
        {"paged list refresh after a good first load", "", kUnknownColumn,
         [](TestDatabase &) {
             StoreList list(QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007"), true);
             list.InitForm(moduleRecord(104));
             list.OpenList();
             EXPECT_EQ(list.AdoQry_Main->recordCount(), 1);
             list.setBodyParam(1, QStringLiteral("SELECT CK_ID, NOPE FROM D1007"));
             return list.runFormAction([&] { list.GetData(); }) || list.AdoQry_Main->active();
         }},
        {"module rights of a list", "DROP TABLE sys_USER_SPA", unknownTable("sys_USER_SPA"),
         [](TestDatabase &) {
             StoreList list(QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007"), false);
             // With sys_USER_SPA dropped, reading the list's module rights during InitForm has to
             // fail before the list is ever opened.
             return runAction([&] { list.InitForm(moduleRecord(104)); });
         }},
        {"editor lines", "", kUnknownColumn,
         [](TestDatabase &) {
             OrderEditor editor(QStringLiteral("SELECT NOPE FROM D8101A WHERE NOID=%S"));
             bool shown = false;
             // Records whether any modal form was shown; a failed line load must not show the
             // editor.
             ScopedModalDriver driver([&](TFrm_Base &) { shown = true; });
             const bool opened = editor.OpenRecord(QStringLiteral("Add"), nullptr);
             EXPECT_FALSE(shown);
             // The failure must not leave the main query's controls disabled.
             EXPECT_FALSE(editor.AdoQry_Main->controlsDisabled());
             return opened;
         }},
        {"document number in the save", "DROP TABLE sys_MODUL", unknownTable("sys_MODUL"),
         [](TestDatabase &db) {
             OrderEditor editor(QStringLiteral("SELECT NOID, WL_ID FROM D8101A WHERE NOID=%S"));
             editor.InitEntry(QStringLiteral("Add"), nullptr);
             const bool saved = editor.Save();
             // Nothing reaches D8101 when the number could not be taken.
             EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM D8101")), 0);
             return saved;
         }},
        {"empty document number", "", QStringLiteral("没有取到单据编号,不能保存!"),
         [](TestDatabase &db) {
             // The empty-number access replaces the recording one for this case only;
             // setDataAccess returns the one it replaced, and that one is put back before the
             // count.
             auto old = setDataAccess(std::make_shared<EmptyNumber>());
             OrderEditor editor(QStringLiteral("SELECT NOID, WL_ID FROM D8101A WHERE NOID=%S"));
             editor.InitEntry(QStringLiteral("Add"), nullptr);
             const bool saved = editor.Save();
             setDataAccess(old);
             EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM D8101")), 0);
             return saved;
         }},
        {"code check of a lookup edit", "DROP TABLE D1007", unknownTable("D1007"),
         [](TestDatabase &) {
             TFrm_Base_Dialog dlg;
             auto *edit = new tovix::widgets::TLinkEdit(dlg.ClientPanel);
             // Kind 1007 reads D1007 and the code 01 was inserted there, so only the dropped table
             // makes the check fail.
             edit->CheckParam1 = 1007;
             edit->setText(QStringLiteral("01"));
             return dlg.runFormAction([&] { dlg.CheckId(edit); });
         }},
        {"pick list of a lookup edit", "DROP TABLE D1007", unknownTable("D1007"),
         [](TestDatabase &) {
             TFrm_Base_Dialog dlg;
             auto *edit = new tovix::widgets::TLinkEdit(dlg.ClientPanel);
             edit->CheckParam1 = 1007;
             bool shown = false;
             ScopedModalDriver driver([&](TFrm_Base &) { shown = true; });
             const bool ran = dlg.runFormAction([&] { dlg.GetId(edit); });
             // No pick list may show when its rows could not be read.
             EXPECT_FALSE(shown);
             return ran;
         }},
        {"pick list over a table", "", kUnknownColumn,
         [](TestDatabase &) {
             TFrm_Base_Dialog dlg;
             auto *edit = new QLineEdit(dlg.ClientPanel);
             bool shown = false;
             ScopedModalDriver driver([&](TFrm_Base &) { shown = true; });
             const bool ran = dlg.runFormAction([&] {
                 // The pick list asks for the column NOPE of D1007, which fails even though the
                 // table is intact.
                 CommonHint(&dlg, edit, QStringLiteral("NOPE"), QStringLiteral("名称"), QStringLiteral("CK_ID"),
                            QStringLiteral("代号"), QStringLiteral("D1007"), QString());
             });
             EXPECT_FALSE(shown);
             return ran;
         }},
        {"period start of a date check", "DROP TABLE sys_co", unknownTable("sys_co"),
         [](TestDatabase &) {
             // Turns the date check on so that CheckDateCk reads the period start from the dropped
             // sys_co. resetGlobals undoes this setting for the next case.
             U_glo().G_CHECKDATE = true;
             TFrm_Base_Dialog dlg;
             auto *edit = new QLineEdit(QStringLiteral("2026-01-05"), dlg.ClientPanel);
             return dlg.runFormAction([&] { dlg.CheckDateCk(edit); });
         }},
        {"typed item code", "DROP TABLE D1801DW", unknownTable("D1801DW"),
         [](TestDatabase &) {
             bool found = false;
             const bool ran = runAction([&] {
                 // found stays false if the call breaks off. It is checked apart from ran, so an
                 // empty answer cannot pass as a found code.
                 found = findItemCode(requireDataAccess(), QStringLiteral("201"), QStringLiteral("I1"), QString()).has_value();
             });
             EXPECT_FALSE(found);
             return ran;
         }},
        {"item picker", "DROP TABLE D1801", unknownTable("D1801"),
         [](TestDatabase &) {
             ClientDataSet lines;
             TFrm_Sys_GETCK_WL picker;
             picker.SetUserParam(QStringLiteral("201"), {}, {}, {}, {}, {});
             // The item picker gets an empty line set and module 219. Its refresh is expected to
             // fail on the dropped D1801 and to list no rows.
             picker.init(&lines, nullptr, QStringLiteral("219"), {}, {}, nullptr);
             const bool ran = picker.runFormAction([&] { picker.refdate(); });
             EXPECT_EQ(picker.List->rowCount(), 0);
             return ran;
         }},
        {"unit picker", "DROP TABLE D1003", unknownTable("D1003"),
         [](TestDatabase &) {
             ClientDataSet lines;
             // One line for item I1, so the unit picker has an item whose units it must read from
             // the dropped D1003.
             lines.addField(QStringLiteral("WL_ID"), tovix::data::FieldType::String, 20);
             lines.addField(QStringLiteral("ADW"), tovix::data::FieldType::Integer);
             lines.createDataSet();
             lines.append();
             lines.fieldByName(QStringLiteral("WL_ID"))->setAsString(QStringLiteral("I1"));
             lines.post();
             TFrm_Sys_GETDW picker;
             picker.init(&lines, QStringLiteral("201"));
             const bool ran = picker.runFormAction([&] { picker.RefreshList(); });
             EXPECT_EQ(picker.List->rowCount(), 0);
             return ran;
         }},
    };
}

class FormDataFailures : public tovix::testing::FormTest {};

TEST_F(FormDataFailures, ShowTheErrorAndStopTheAction)
{
    // Every case gets a fresh database, cleared globals and sink, the test user as the current
    // user and the same seed rows, and then its breaking SQL.
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        resetGlobals();
        sink->clear();
        TestDatabase db;
        U_glo().G_UserId = QString::fromLatin1(TestDatabase::kUser);
        db.run(QStringLiteral("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01', '总仓');"
                              "INSERT INTO D1801 (WL_ID, WL_NAME, WL_YS) VALUES ('I1', '商品一', 1);"
                              "INSERT INTO D1801DW (WL_ID, DW_ID, T, TM) VALUES ('I1', '01', 1, '6901')"));
        // An empty breakSql breaks nothing; the action's own statement supplies the failure.
        if (*c.breakSql)
            db.run(QString::fromUtf8(c.breakSql));
        // Each action runs over a recording data access, and the previous access is put back
        // before the checks.
        const auto old = setDataAccess(std::make_shared<RecordingDataAccess>());
        const bool ran = c.action(db);
        setDataAccess(old);
        EXPECT_FALSE(ran);
        // Exactly one message is allowed: a failure reported twice fails here, and so does an
        // empty answer with no message. The last text is printed to help tell which happened.
        ASSERT_EQ(sink->messages().size(), 1u) << sink->lastText().toStdString();
        EXPECT_EQ(sink->messages()[0], (RecordingSink::Message{c.message, MsgFailure}));
    }
}

} // namespace
