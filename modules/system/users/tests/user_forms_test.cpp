// Users (911) and roles (912) opened through ProcSys and driven as a user
// does: keys and clicks on the editors, the tree, the grids and the dialogs.
#include "modules/system/users/user_forms.h"

#include "modules/system/tests/sys_form_test.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"
#include "platform/dataserver/inprocess.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace tovix::basekit;
using namespace tovix::sys;
using tovix::testing::locateRow;
using tovix::testing::typeText;

namespace {

const char *const kSeed = R"(
insert into D1008 (BM_ID, BM_NAME) values ('01', '门店')
insert into D1007 (CK_ID, CK_NAME, PYM, OID) values ('01','总店','ZD','Z')
insert into D1007 (CK_ID, CK_NAME, PYM, OID) values ('02','分店','FD','Z')
insert into sys_USER_SP (SP_ID, SP_NAME) values ('R1','收银组')
insert into sys_USER_SP (SP_ID, SP_NAME) values ('R2','店长')
)";

class UserForms : public tovix::sys::testing::SysFormTest {
protected:
    void SetUp() override
    {
        SysFormTest::SetUp();
        db->run(QString::fromUtf8(kSeed));
        U_glo().G_CheckYWGJ = QStringLiteral("2");
    }

    // Clicks the cell of the tree's node with that text in a column.
    static void clickTree(RightsTreeView *tre, const QString &text, int column)
    {
        const RightsTree &t = tre->rights()->tree();
        for (int i = 0; i < int(t.nodes.size()); ++i)
            if (t.nodes[size_t(i)].text == text) {
                const QModelIndex at = tre->rights()->indexOf(i, column);
                tre->scrollTo(at);
                QTest::mouseClick(tre->viewport(), Qt::LeftButton, {}, tre->visualRect(at).center());
                return;
            }
        ADD_FAILURE() << "no node " << text.toStdString();
    }
    static QString treeCell(RightsTreeView *tre, const QString &text, int column)
    {
        const RightsTree &t = tre->rights()->tree();
        for (int i = 0; i < int(t.nodes.size()); ++i)
            if (t.nodes[size_t(i)].text == text)
                return tre->rights()->indexOf(i, column).data().toString();
        return QStringLiteral("<none>");
    }
    static int gridRow(CheckGrid *g, const QString &code)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->cell(r, 0) == code)
                return r;
        ADD_FAILURE() << "no row " << code.toStdString();
        return -1;
    }
    // The font colour the list's hook gives the current row.
    static QColor rowFontColor(Tsys_user &list)
    {
        tovix::widgets::GridCell cell;
        cell.dataSet = list.AdoQry_Main;
        cell.row = list.AdoQry_Main->recNo() - 1;
        tovix::widgets::CellParams p;
        list.DBGridEh->OnGetCellParams(*list.DBGridEh, cell, p);
        return p.fontColor;
    }
    static void clickGrid(CheckGrid *g, const QString &code, int column)
    {
        const QModelIndex at = g->model()->index(gridRow(g, code), column);
        g->scrollTo(at);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
    }
    // A key as the user presses it: to the control that holds the focus.
    static void press(QWidget *f, Qt::Key key) { QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, key); }
    static void save(QWidget *f) { press(f, Qt::Key_F2); }

    // Every modal form shown goes to the function of its kind.
    struct Drivers {
        std::function<void(TSYS_USER_1 &)> user;
        std::function<void(tSYS_USER_p &)> password;
        std::function<void(TSYS_USER_SP_1 &)> role;
        std::function<void(TSYS_USER_SP_2 &)> members;
    };
    static ScopedModalDriver drive(Drivers &d)
    {
        return ScopedModalDriver([&d](TFrm_Base &f) {
            if (auto *u = qobject_cast<TSYS_USER_1 *>(&f); u && d.user)
                d.user(*u);
            else if (auto *p = qobject_cast<tSYS_USER_p *>(&f); p && d.password)
                d.password(*p);
            else if (auto *r = qobject_cast<TSYS_USER_SP_1 *>(&f); r && d.role)
                d.role(*r);
            else if (auto *m = qobject_cast<TSYS_USER_SP_2 *>(&f); m && d.members)
                d.members(*m);
            else
                f.setModalResult(mrCancel);
        });
    }
};

// Columns of the tree: 2 "全部" (READER_ALL), 3 "部门" (READER_BM).
constexpr int kAll = 2, kDepartment = 3;

} // namespace

TEST_F(UserForms, AUserAddedWithRightsRoleAndWarehouseShowsThemAgainAndARevokeStays)
{
    auto *list = openHosted<Tsys_user>(911);
    ASSERT_TRUE(list);
    Drivers d;
    auto driver = drive(d);

    // Add: code, name, department; a right, a role, a warehouse and a till right ticked.
    d.user = [&](TSYS_USER_1 &e) {
        EXPECT_TRUE(e.Pnl_POS->isVisible());
        EXPECT_FALSE(e.CAN_PASS->isVisible());
        typeText(e.Edit1, "U7");
        typeText(e.Edit2, "七号");
        typeText(e.edit3, "01");
        EXPECT_EQ(treeCell(e.tre, "101", kDepartment), "0");
        clickTree(e.tre, "101", kDepartment);
        clickGrid(e.StringGrid1, "R1", 2);
        clickGrid(e.StringGrid2, "02", 3);
        QTest::mouseClick(e.CHB[2], Qt::LeftButton);
        save(&e);
    };
    list->Act_Add->trigger();
    EXPECT_TRUE(texts().empty()) << texts().front().toStdString();
    EXPECT_EQ(db->value("select READER_ALL+READER_BM from sys_USER_LIST where USER_ID='U7' and MOD_ID=101"), "11");
    EXPECT_EQ(db->value("select SP_ID from sys_USER_SPA where USER_ID='U7'"), "R1");
    EXPECT_EQ(db->value("select CK_ID+convert(varchar,W) from sys_USER_CK where USER_ID='U7'"), "021");
    EXPECT_EQ(db->value("select POS_QS+'|'+BM_ID from sys_user where USER_ID='U7'"), "001000000000000000|01");
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "USER_ID", "U7"));
    EXPECT_EQ(list->AdoQry_Main->fieldByName("BM_NAME")->asString(), "门店");

    // Reopened: what was saved shows; the right granted by default is revoked.
    QStringList shown;
    d.user = [&](TSYS_USER_1 &e) {
        shown << treeCell(e.tre, "101", kAll) + treeCell(e.tre, "101", kDepartment)
              << e.StringGrid1->cell(gridRow(e.StringGrid1, "R1"), 2)
              << e.StringGrid2->cell(gridRow(e.StringGrid2, "02"), 2) + e.StringGrid2->cell(gridRow(e.StringGrid2, "02"), 3)
              << QString::number(e.CHB[2]->isChecked()) << e.BM_NAME->text();
        clickTree(e.tre, "101", kAll);
        save(&e);
    };
    list->Act_Edit->trigger();
    EXPECT_EQ(shown, (QStringList{"11", "1", "11", "1", "门店"}));
    EXPECT_EQ(db->value("select READER_ALL+READER_BM from sys_USER_LIST where USER_ID='U7' and MOD_ID=101"), "01");

    // Saved again for another reason: the revoke stays.
    d.user = [&](TSYS_USER_1 &e) {
        EXPECT_EQ(treeCell(e.tre, "101", kAll), "0");
        typeText(e.Edit2, "七号改");
        save(&e);
    };
    list->Act_Edit->trigger();
    EXPECT_EQ(db->value("select READER_ALL+READER_BM from sys_USER_LIST where USER_ID='U7' and MOD_ID=101"), "01");
    EXPECT_EQ(list->AdoQry_Main->fieldByName("USER_NAME")->asString(), "七号改");
}

// A new user starts without the system administration rights; the module
// defaults still give the others.
TEST_F(UserForms, ANewUserHoldsNoSystemRightUntilGranted)
{
    auto *list = openHosted<Tsys_user>(911);
    ASSERT_TRUE(list);
    Drivers d;
    auto driver = drive(d);
    QStringList shown;
    d.user = [&](TSYS_USER_1 &e) {
        for (const char *module : {"901", "902", "911", "912", "921", "931", "932", "101"})
            shown << QString::fromLatin1(module) + QLatin1Char(':') + treeCell(e.tre, QString::fromLatin1(module), kAll);
        typeText(e.Edit1, "U6");
        typeText(e.Edit2, "六号");
        typeText(e.edit3, "01");
        save(&e);
    };
    list->Act_Add->trigger();
    EXPECT_EQ(shown, (QStringList{"901:0", "902:0", "911:0", "912:0", "921:0", "931:0", "932:0", "101:1"}));
    EXPECT_EQ(db->value("select count(*) from sys_USER_LIST where USER_ID='U6' and MOD_ID>900 and "
                        "'1' in (READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL)"),
              "0");
}

// The server keeps the user module's rights: without its add right the save
// is refused with SQL Server's permission error and nothing is written.
TEST_F(UserForms, TheServerRefusesAUserWithoutTheRight)
{
    db->run("UPDATE sys_USER_LIST SET NEW='0' WHERE USER_ID='TEST' AND MOD_ID=911");
    auto *list = openHosted<Tsys_user>(911);
    ASSERT_TRUE(list);
    Drivers d;
    auto driver = drive(d);
    d.user = [&](TSYS_USER_1 &e) {
        activate(&e);
        typeText(e.Edit1, "U8");
        typeText(e.Edit2, "八号");
        typeText(e.edit3, "01");
        clickGrid(e.StringGrid2, "02", 3);
        save(&e);
        EXPECT_TRUE(e.isVisible());
        press(&e, Qt::Key_Escape);
    };
    list->Act_Add->trigger();
    ASSERT_FALSE(texts().empty());
    EXPECT_TRUE(texts().front().contains(QStringLiteral("拒绝了对对象 'sys_user' 的 INSERT 权限。"))) << texts().front().toStdString();
    EXPECT_EQ(db->count("select count(*) from sys_user where USER_ID='U8'"), 0);
    EXPECT_EQ(db->count("select count(*) from sys_USER_CK where USER_ID='U8'"), 0);
}

TEST_F(UserForms, TakenCodesFailedSavesAndReadOnly)
{
    db->run("INSERT INTO sys_USER (USER_ID, USER_NAME, PYM, BM_ID, POS_QS, POS) VALUES ('U1','一号','YH','01','1x1',1)");
    auto *list = openHosted<Tsys_user>(911);
    ASSERT_TRUE(list);
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "USER_ID", "U1"));
    Drivers d;
    auto driver = drive(d);

    // "CopyAdd" with the code unchanged.
    d.user = [&](TSYS_USER_1 &e) {
        EXPECT_EQ(e.Edit1->text(), "U1");
        // An odd cashier text loads unticked.
        EXPECT_TRUE(e.CHB[0]->isChecked());
        EXPECT_FALSE(e.CHB[1]->isChecked());
        EXPECT_TRUE(e.CHB[2]->isChecked());
        save(&e);
        EXPECT_TRUE(e.isVisible());
        press(&e, Qt::Key_Escape);
    };
    list->Act_CopyAdd->trigger();
    EXPECT_EQ(texts(), (std::vector<QString>{"用户编号已登记!"}));

    // A failing save changes nothing and leaves the list row; the editor stays open.
    sink->clear();
    d.user = [&](TSYS_USER_1 &e) {
        typeText(e.Edit2, "改名");
        calls->failWith = QStringLiteral("连接中断");
        save(&e);
        EXPECT_TRUE(e.isVisible());
        calls->failWith.clear();
        press(&e, Qt::Key_Escape);
    };
    list->Act_Edit->trigger();
    EXPECT_EQ(db->value("select USER_NAME from sys_user where USER_ID='U1'"), "一号");
    EXPECT_EQ(list->AdoQry_Main->fieldByName("USER_NAME")->asString(), "一号");
    EXPECT_EQ(texts(), (std::vector<QString>{"连接中断"}));

    // Read-only: nothing toggles, both buttons hidden.
    d.user = [&](TSYS_USER_1 &e) {
        EXPECT_FALSE(e.CAN_PASS->isVisible());
        EXPECT_FALSE(e.Button1->isVisible());
        const QString before = treeCell(e.tre, "101", kDepartment);
        clickTree(e.tre, "101", kDepartment);
        clickGrid(e.StringGrid1, "R1", 2);
        EXPECT_EQ(treeCell(e.tre, "101", kDepartment), before);
        EXPECT_EQ(e.StringGrid1->cell(gridRow(e.StringGrid1, "R1"), 2), "0");
        press(&e, Qt::Key_Escape);
    };
    list->Act_ReadOnly->trigger();

    // Hidden cashier panel: the text saves as loaded.
    U_glo().G_CheckYWGJ = QStringLiteral("1");
    auto *other = openHosted<Tsys_user>(911);
    ASSERT_TRUE(locateRow(*other->AdoQry_Main, "USER_ID", "U1"));
    d.user = [&](TSYS_USER_1 &e) {
        EXPECT_FALSE(e.Pnl_POS->isVisibleTo(&e));
        typeText(e.Edit2, "一号甲");
        save(&e);
    };
    other->Act_Edit->trigger();
    EXPECT_EQ(db->value("select POS_QS+'|'+convert(varchar,POS) from sys_user where USER_ID='U1'"), "1x1|1");
}

TEST_F(UserForms, PasswordAndValidityAreStoredAtOnce)
{
    db->run("INSERT INTO sys_USER (USER_ID, USER_NAME, PYM, BM_ID, POS_QS, POS) VALUES ('U1','一号','YH','01','',0)");
    auto *list = openHosted<Tsys_user>(911);
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "USER_ID", "U1"));
    Drivers d;
    auto driver = drive(d);

    // A second session of U1 on the same database, checked on every call.
    tovix::dataserver::ServiceOptions options;
    options.userCheckSeconds = 0;
    tovix::dataserver::InProcessServer other(db->path(), options);
    ASSERT_TRUE(other.started()) << other.startError().toStdString();
    auto channel = other.connect();
    const auto login = [&](const QString &password) {
        tovix::dataserver::Request q;
        q.type = tovix::dataserver::MessageType::Login;
        q.user = QStringLiteral("U1");
        q.digest = GetMD5(password);
        q.database = q.adapter = QStringLiteral("TEST");
        const auto a = channel->call(q);
        return a.ok() && a.authenticated;
    };
    const auto query = [&] {
        tovix::dataserver::Request q;
        q.type = tovix::dataserver::MessageType::Query;
        q.sql = QStringLiteral("SELECT 1 AS X");
        return channel->call(q);
    };
    EXPECT_FALSE(login("abc")); // no password until one is set
    U_glo().G_UserId = QStringLiteral("U1"); // as if U1 were the one logged in here

    std::vector<QString> stages;
    d.password = [&](tSYS_USER_p &p) {
        typeText(p.Edit1, "AbC");
        typeText(p.Edit2, "abd");
        press(&p, Qt::Key_F2);
        EXPECT_TRUE(p.isVisible());
        typeText(p.Edit2, "ABC");
        press(&p, Qt::Key_F2);
        EXPECT_FALSE(p.isModalShowing() && p.ModalResult() == mrNone);
    };
    d.user = [&](TSYS_USER_1 &e) {
        EXPECT_EQ(e.Button1->text(), "失效");
        QTest::mouseClick(e.CAN_PASS, Qt::LeftButton);
        stages.push_back(db->value("select password from sys_user where USER_ID='U1'"));
        stages.push_back(U_glo().G_Pwd); // the kept login's digest follows
        EXPECT_TRUE(login("abc"));
        EXPECT_TRUE(query().ok());

        // Invalid: stored at once, the row and the caption follow.
        QTest::mouseClick(e.Button1, Qt::LeftButton);
        EXPECT_EQ(e.Button1->text(), "生效");
        EXPECT_FALSE(list->AdoQry_Main->fieldByName("T")->asBoolean());
        EXPECT_EQ(rowFontColor(*list), QColor(Qt::blue)); // an invalid user's row
        const auto refused = query();
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.text, "用户已停用或删除,请重新登录");
        EXPECT_FALSE(login("abc"));

        // A refused change leaves the caption and the row.
        calls->failWith = QStringLiteral("连接中断");
        QTest::mouseClick(e.Button1, Qt::LeftButton);
        calls->failWith.clear();
        EXPECT_EQ(e.Button1->text(), "生效");
        EXPECT_FALSE(list->AdoQry_Main->fieldByName("T")->asBoolean());

        QTest::mouseClick(e.Button1, Qt::LeftButton);
        EXPECT_EQ(e.Button1->text(), "失效");
        EXPECT_FALSE(rowFontColor(*list).isValid()); // the grid's own
        EXPECT_TRUE(login("abc"));
        press(&e, Qt::Key_Escape); // the changes stay, whatever the editor does
    };
    list->Act_Edit->trigger();
    EXPECT_EQ(stages, (std::vector<QString>{"900150983CD24FB0D6963F7D28E17F72", "900150983CD24FB0D6963F7D28E17F72"}));
    EXPECT_EQ(texts(), (std::vector<QString>{"两次密码不相同!", "连接中断"}));
    EXPECT_EQ(db->value("select convert(varchar,t) from sys_user where USER_ID='U1'"), "1");

    // A new user has no password to set yet.
    d.user = [&](TSYS_USER_1 &e) {
        e.CAN_PASSClick();
        press(&e, Qt::Key_Escape);
    };
    sink->clear();
    list->Act_Add->trigger();
    EXPECT_EQ(texts(), (std::vector<QString>{"请保存後再进行设置!"}));

    // Deleted: refused the same way, and the rights rows are gone.
    db->run("insert into SYS_USER_CK values('U1','01',1)");
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "USER_ID", "U1"));
    sink->answer("y");
    list->Act_Delete->trigger();
    EXPECT_EQ(db->count("select count(*) from sys_user where USER_ID='U1'"), 0);
    EXPECT_EQ(db->count("select count(*) from SYS_USER_CK where USER_ID='U1'"), 0);
    EXPECT_FALSE(query().ok());
    EXPECT_FALSE(login("abc"));
}

TEST_F(UserForms, RolesTheirEditorAndMembers)
{
    db->run("INSERT INTO sys_USER (USER_ID, USER_NAME, BM_ID) VALUES ('U1','一号','01')");
    db->run("INSERT INTO sys_USER (USER_ID, USER_NAME, BM_ID, T) VALUES ('U2','二号','01',0)");
    db->run("insert into sys_USER_SPA values ('R1','U1')");
    auto *list = openHosted<Tsys_user_sp>(912);
    ASSERT_TRUE(list);
    Drivers d;
    auto driver = drive(d);

    // A new role starts from EVERYONE; members only after it is saved.
    db->run("insert into sys_USER_SP_LIST (SP_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
            "PRINTED, EXCEL, OT1, OT2, OT3) values ('EVERYONE', 101, '0','1','0','0','0','0','0','0','0','0','0')");
    d.role = [&](TSYS_USER_SP_1 &e) {
        EXPECT_EQ(treeCell(e.tre, "101", kAll) + treeCell(e.tre, "101", kDepartment), "01");
        QTest::mouseClick(e.Button3, Qt::LeftButton);
        typeText(e.Edit1, "R3");
        typeText(e.Edit2, "新角色");
        clickTree(e.tre, "101", kAll);
        save(&e);
    };
    list->Act_Add->trigger();
    EXPECT_EQ(texts(), (std::vector<QString>{"请保存後再进行设置!"}));
    EXPECT_EQ(db->value("select READER_ALL+READER_BM from sys_USER_SP_LIST where SP_ID='R3' and MOD_ID=101"), "11");

    // Read-only: the members show and cannot change.
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "SP_ID", "R1"));
    QStringList seen;
    d.members = [&](TSYS_USER_SP_2 &m) {
        clickGrid(m.StringGrid1, "U1", 2);
        seen << m.StringGrid1->cell(gridRow(m.StringGrid1, "U1"), 2) + m.StringGrid1->cell(gridRow(m.StringGrid1, "U2"), 2)
             << QString::number(m.btn_ok->isEnabled());
        press(&m, Qt::Key_Escape);
    };
    d.role = [&](TSYS_USER_SP_1 &e) {
        QTest::mouseClick(e.Button3, Qt::LeftButton);
        press(&e, Qt::Key_Escape);
    };
    list->Act_ReadOnly->trigger();
    EXPECT_EQ(seen, (QStringList{"10", "0"}));

    // Edit: members stored by the dialog's OK even when the editor is cancelled.
    d.members = [&](TSYS_USER_SP_2 &m) {
        clickGrid(m.StringGrid1, "U1", 2);
        clickGrid(m.StringGrid1, "U2", 2);
        press(&m, Qt::Key_F2);
    };
    list->Act_Edit->trigger();
    EXPECT_EQ(db->value("select USER_ID from sys_USER_SPA where SP_ID='R1'"), "U2");
    EXPECT_EQ(db->count("select count(*) from sys_USER_SPA where SP_ID='R1'"), 1);

    // A failing member save is shown and the dialog stays open.
    sink->clear();
    d.members = [&](TSYS_USER_SP_2 &m) {
        clickGrid(m.StringGrid1, "U1", 2);
        calls->failWith = QStringLiteral("连接中断");
        press(&m, Qt::Key_F2);
        calls->failWith.clear();
        EXPECT_EQ(m.ModalResult(), mrNone);
        press(&m, Qt::Key_Escape);
    };
    list->Act_Edit->trigger();
    EXPECT_EQ(texts(), (std::vector<QString>{"连接中断"}));
    EXPECT_EQ(db->count("select count(*) from sys_USER_SPA where SP_ID='R1'"), 1);

    // Deleted with its rows.
    sink->answer("y");
    list->Act_Delete->trigger();
    EXPECT_EQ(db->count("select count(*) from sys_USER_SP where SP_ID='R1'"), 0);
    EXPECT_EQ(db->count("select count(*) from sys_USER_SPA where SP_ID='R1'"), 0);
}

// The role's head holds what its table's columns hold: a note column
// narrower than the shipped one cuts the typed text at its size.
TEST_F(UserForms, TheRoleHeadTakesTheLengthsOfItsColumns)
{
    db->run("DROP TABLE sys_USER_SP");
    db->run("CREATE TABLE sys_USER_SP (SP_ID varchar(10) NOT NULL PRIMARY KEY, SP_NAME varchar(10) NULL, "
            "SP_NOTE varchar(6) NULL)");
    Drivers d;
    auto driver = drive(d);
    QString kept;
    d.role = [&](TSYS_USER_SP_1 &e) {
        typeText(e.edit3, "ABCDEFGH");
        kept = e.edit3->text();
        press(&e, Qt::Key_Escape);
    };
    // The editor is left without saving.
    sink->answer("n");
    auto *roles = openHosted<Tsys_user_sp>(912);
    ASSERT_TRUE(roles);
    roles->Act_Add->trigger();
    EXPECT_EQ(kept, "ABCDEF");
}

// The department edit drops the department lookup: F3 opens it on the
// first row, Down moves one row, Enter takes it.
TEST_F(UserForms, TheDepartmentLookupOpensByKeys)
{
    db->run("insert into D1008 (BM_ID, BM_NAME) values ('02', '仓储')");
    // The second department as the lookup lists them.
    const auto departments = db->rows("SELECT BM_ID, BM_NAME FROM D1008 where (1>0)").rows;
    ASSERT_GE(departments.size(), 2u);
    const QString second = departments[1][0].toString(), secondName = departments[1][1].toString();
    auto *list = openHosted<Tsys_user>(911);
    ASSERT_TRUE(list);
    Drivers d;
    auto driver = drive(d);
    QStringList shown;
    d.user = [&](TSYS_USER_1 &e) {
        activate(&e);
        typeText(e.Edit1, "U8");
        typeText(e.Edit2, "八号");
        e.edit3->setFocus();
        QTest::keyClick(e.edit3, Qt::Key_F3);
        ASSERT_TRUE(e.edit3->MyForm) << "the department edit drops its lookup";
        EXPECT_TRUE(e.edit3->MyForm->isVisible());
        QTest::keyClick(e.edit3, Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        shown << e.edit3->text() << e.BM_NAME->text();
        save(&e);
    };
    list->Act_Add->trigger();
    EXPECT_TRUE(texts().empty()) << texts().front().toStdString();
    EXPECT_EQ(shown, (QStringList{second, secondName}));
    EXPECT_EQ(db->value("select BM_ID from sys_user where USER_ID='U8'"), second);
}

// By keys alone the arrows reach a right of the tree and a cell of the
// roles and warehouse grids, and Space flips it.
TEST_F(UserForms, ArrowsReachTheRightsAndSpaceFlipsThem)
{
    auto *list = openHosted<Tsys_user>(911);
    ASSERT_TRUE(list);
    Drivers d;
    auto driver = drive(d);
    QStringList shown;
    d.user = [&](TSYS_USER_1 &e) {
        activate(&e);
        typeText(e.Edit1, "U9");
        typeText(e.Edit2, "九号");
        typeText(e.edit3, "01");

        // The tree: from the name of module 101 two cells right is "部门".
        const RightsTree &t = e.tre->rights()->tree();
        int node = -1;
        for (int i = 0; i < int(t.nodes.size()); ++i)
            if (t.nodes[size_t(i)].text == QLatin1String("101"))
                node = i;
        ASSERT_GE(node, 0);
        e.tre->setFocus();
        e.tre->setCurrentIndex(e.tre->rights()->indexOf(node, 1));
        QTest::keyClick(e.tre, Qt::Key_Right);
        QTest::keyClick(e.tre, Qt::Key_Right);
        shown << QString::number(e.tre->currentIndex().column()) << treeCell(e.tre, "101", kDepartment);
        QTest::keyClick(e.tre, Qt::Key_Space);
        shown << treeCell(e.tre, "101", kDepartment);

        // The grids: from a row's code, the arrows to its check cells.
        e.StringGrid1->setFocus();
        e.StringGrid1->setCurrentCell(gridRow(e.StringGrid1, "R2"), 0);
        QTest::keyClick(e.StringGrid1, Qt::Key_Right);
        QTest::keyClick(e.StringGrid1, Qt::Key_Right);
        QTest::keyClick(e.StringGrid1, Qt::Key_Space);
        e.StringGrid2->setFocus();
        e.StringGrid2->setCurrentCell(gridRow(e.StringGrid2, "01"), 0);
        QTest::keyClick(e.StringGrid2, Qt::Key_Right);
        QTest::keyClick(e.StringGrid2, Qt::Key_Right);
        QTest::keyClick(e.StringGrid2, Qt::Key_Space);
        save(&e);
    };
    list->Act_Add->trigger();
    EXPECT_TRUE(texts().empty()) << texts().front().toStdString();
    EXPECT_EQ(shown, (QStringList{"3", "0", "1"}));
    EXPECT_EQ(db->value("select READER_BM from sys_USER_LIST where USER_ID='U9' and MOD_ID=101"), "1");
    EXPECT_EQ(db->value("select SP_ID from sys_USER_SPA where USER_ID='U9'"), "R2");
    EXPECT_EQ(db->value("select CK_ID+convert(varchar,W) from sys_USER_CK where USER_ID='U9'"), "010");
}
