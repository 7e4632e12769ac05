// The rights cells, the rights tree and the user and role saves, run on the
// real engine and schema without a window.
#include "modules/system/users/user_logic.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/module_rights.h"
#include "platform/basekit/utils.h"
#include "modules/system/tests/sys_form_test.h"
#include "tests/support/form_testing/form_test.h"

#include <gtest/gtest.h>

using namespace tovix::sys;
using namespace tovix::basekit;

namespace {

// A module table of its own: two menus with a separator, a hidden module, a
// third level, a menu without modules, an orphan, a MAIN_ID cycle and a row
// that names the root as its own code.
const char *const kModules = R"(
delete from sys_MODUL
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (1, 0, 1, '基础', ' ',' ',' ',' ',' ',' ',' ',' ',' ',' ',' ')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (2, 0, 2, '系统', ' ',' ',' ',' ',' ',' ',' ',' ',' ',' ',' ')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (3, 0, 3, '空菜单', ' ',' ',' ',' ',' ',' ',' ',' ',' ',' ',' ')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (0, 0, 4, '根', '1','1','1','1','1','1','1','1','1','1','1')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (101, 1, 1, '商品', ' ','0','1','0','0','0','0','0','0','0','0')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (102, 1, 2, '-', '1','1','1','1','1','1','1','1','1','1','1')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (103, 1, 3, '报表', '1','0','0',' ',' ',' ','1','1',' ',' ',' ')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (1031, 103, 1, '日报', '1','0','0',' ',' ',' ','1','1',' ',' ',' ')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (1032, 103, 2, '月报', '1','0','0',' ',' ',' ','1','1',' ',' ',' ')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (104, 1, 0, '隐藏', '1','1','1','1','1','1','1','1','1','1','1')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (201, 2, 1, '用户', '1','0','0','1','1','1','0','0','0','0','0')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (501, 50, 1, '孤儿', '1','1','1','1','1','1','1','1','1','1','1')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (601, 602, 1, '甲', '1','1','1','1','1','1','1','1','1','1','1')
insert into sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) values (602, 601, 1, '乙', '1','1','1','1','1','1','1','1','1','1','1')
insert into D1008 (BM_ID, BM_NAME) values ('01', '门店')
insert into D1007 (CK_ID, CK_NAME, PYM, OID) values ('01','总店','ZD','Z')
insert into D1007 (CK_ID, CK_NAME, PYM, OID) values ('02','分店','FD','Z')
insert into D1007 (CK_ID, CK_NAME, PYM, OID) values ('03','三店','SD','Z')
insert into sys_USER_SP (SP_ID, SP_NAME) values ('R1','收银组')
insert into sys_USER_SP (SP_ID, SP_NAME) values ('R2','店长')
)";

// Each test starts from DbFormTest's database, deletes every sys_MODUL row, loads the module table
// above with one department, three warehouses and the roles R1 and R2, then grants the system
// rights; any EVERYONE or role rows a test needs, it inserts itself.
class UserSaves : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run(QString::fromUtf8(kModules));
        tovix::sys::testing::grantSystemRights(*db);
    }

    // Opens the rights query of the given table and owner through the form data access and builds
    // the tree from its rows; a failing open is recorded as a test failure, and the tree is then
    // built from whatever rows came back.
    RightsTree tree(const RightsTable &table, const QString &code)
    {
        tovix::ResultSet rows;
        EXPECT_TRUE(requireDataAccess().openSql("911", rightsQuerySql(table, code), rows));
        return buildRightsTree(rows);
    }
    // Linear search by the node's shown text, returning the first match; an absent text records a
    // failure without stopping the test and yields -1, which cells turns into an empty string.
    static int node(const RightsTree &t, const QString &text)
    {
        for (int i = 0; i < int(t.nodes.size()); ++i)
            if (t.nodes[size_t(i)].text == text)
                return i;
        ADD_FAILURE() << "no node " << text.toStdString();
        return -1;
    }
    // One character per right, in the same READER_ALL to OT3 column order that stored uses, so
    // "00000010000" is PRINTED alone.
    static QString cells(const RightsTree &t, const QString &text)
    {
        const int n = node(t, text);
        return n < 0 ? QString() : QString::fromLatin1(t.nodes[size_t(n)].cells.data(), RightCount);
    }
    // Runs a batch keyed by a record code in a save mode; the tests take "Y" as success and any
    // other returned text as the failure.
    QString exec(const QString &key, const QString &mode, const QString &sql)
    {
        return requireDataAccess().execSql("911", key, mode, sql);
    }
    // old is the code the user had before the save, empty on Add; roles and warehouses default to
    // none, so a save can carry the tree alone.
    QString saveUser(const QString &mode, const QString &old, const UserRecord &u, const RightsTree &t,
                     const std::vector<CodeChoice> &roles = {}, const std::vector<WarehouseRight> &ck = {})
    {
        return exec(u.code, mode, userSaveBatch(mode, old, u, t, roles, ck));
    }
    // The stored rights of a user as text per module: "101:' 01...'".
    QString stored(const QString &user)
    {
        // The eleven one-character columns are joined into one text per module, so blanks stay
        // visible, as in "1031:100   11   ".
        const tovix::ResultSet rs = db->rows(
            "select MOD_ID, READER_ALL+READER_BM+READER_ME+NEW+MODIFY+DELETED+PRINTED+EXCEL+OT1+OT2+OT3 as R from "
            "sys_USER_LIST where USER_ID='" + user + "'");
        // The map orders modules numerically, which is why the expected strings read 101, 201,
        // 1031, 1032 and not in tree order.
        std::map<int, QString> byModule;
        for (size_t i = 0; i < rs.rows.size(); ++i)
            byModule[rs.rows[i][0].toInt()] = rs.rows[i][1].toString();
        QString out;
        for (const auto &[modId, rights] : byModule)
            out += QStringLiteral("%1:%2;").arg(modId).arg(rights);
        return out;
    }
};

} // namespace

TEST(RightCell, ADefaultBlankStaysAStoredRowDecidesElseTheDefault)
{
    // default ' ', '0', '1' x stored none, '0', '1' -> shown (and saved).
    struct Case {
        const char *moduleDefault;
        bool stored;
        const char *storedValue;
        char shown;
    } cases[] = {
        {" ", false, nullptr, ' '}, {" ", true, "0", ' '}, {" ", true, "1", ' '},
        {"0", false, nullptr, '0'}, {"0", true, "0", '0'}, {"0", true, "1", '1'},
        {"1", false, nullptr, '1'}, {"1", true, "0", '0'}, {"1", true, "1", '1'},
        {"1", true, nullptr, '0'},  {"1", true, "x", '0'}, {nullptr, false, nullptr, '0'},
    };
    // Read as a table: a blank default always shows blank; otherwise a stored "0" or "1" wins, a
    // stored row holding NULL or any other value shows "0", no stored row shows the default, and a
    // NULL default with no row shows "0".
    for (const Case &c : cases) {
        const QVariant d = c.moduleDefault ? QVariant(QString::fromLatin1(c.moduleDefault)) : QVariant();
        const QVariant s = c.storedValue ? QVariant(QString::fromLatin1(c.storedValue)) : QVariant();
        // The first argument is a blank exactly when the module default is a single blank, else
        // "0".
        const char applies = c.moduleDefault && QLatin1String(c.moduleDefault) == QLatin1String(" ") ? ' ' : '0';
        EXPECT_EQ(rightCell(applies, d, c.stored, s), c.shown)
            << (c.moduleDefault ? c.moduleDefault : "NULL") << " stored " << c.stored << " "
            << (c.storedValue ? c.storedValue : "NULL");
    }
}

TEST(PosRights, ShortOrOddTextsLoadUntickedAndSaveEighteenPlaces)
{
    struct Case {
        const char *loaded;
        bool panelShown;
        const char *saved;
    } cases[] = {
        {"1", true, "100000000000000000"},
        {"1x1", true, "101000000000000000"},
        {"", true, "000000000000000000"},
        {"111111111111111111111", true, "111111111111111111"},
        {"1x1", false, "1x1"},                                   // hidden: as loaded
        {"010101010101010101", false, "010101010101010101"},
        {"", false, "000000000000000000"},                       // nothing loaded: the boxes
    };
    // With the panel shown only "1" ticks: "1x1" becomes "101" padded with zeros to eighteen
    // places, and a longer text is cut to eighteen; with it hidden the loaded text is saved
    // untouched unless it is empty, when the unticked boxes give eighteen zeros.
    for (const Case &c : cases)
        EXPECT_EQ(posRightsToSave(c.panelShown, QString::fromLatin1(c.loaded), posRightsFromText(QString::fromLatin1(c.loaded))),
                  QString::fromLatin1(c.saved))
            << c.loaded << " shown " << c.panelShown;
    // Of the levels tried, only "2", "3", "4" and "45" show the panel; "0", "1", "5", "9" and an
    // empty level hide it.
    for (const char *level : {"0", "1", "5", "9", ""})
        EXPECT_FALSE(posPanelShown(QString::fromLatin1(level))) << level;
    for (const char *level : {"2", "3", "4", "45"})
        EXPECT_TRUE(posPanelShown(QString::fromLatin1(level))) << level;
}

TEST(Password, StoredAsTheDigestOfItsLowerCase)
{
    EXPECT_EQ(passwordDigest("AbC"), "90DAD17FCFF9DC007EECF3757E79146E"); // MD5 of "abc"
    // The digest is upper-case hex of the lowered text, so "AbC" and "abc" store the same value.
    EXPECT_EQ(passwordDigest("AbC"), GetMD5("abc"));
}

TEST_F(UserSaves, TheTreeFollowsTheMenuAndStoresOnlyLeavesBelowTopNodes)
{
    // No stored rows exist for EVERYONE here, so every cell comes from the module defaults.
    const RightsTree t = tree(kUserRights, "EVERYONE");
    QStringList texts;
    for (const RightsNode &n : t.nodes)
        texts << n.text;
    // Depth first; no separator, hidden module, orphan, cycle or root row.
    EXPECT_EQ(texts, (QStringList{"1 基础", "101", "103", "1031", "1032", "2 系统", "201", "3 空菜单"}));
    EXPECT_EQ(t.nodes[size_t(node(t, "1031"))].name, "日报");
    EXPECT_EQ(cells(t, "3 空菜单"), "           "); // a top node has no cells
    QStringList storedTexts;
    // Only leaves under a top node are stored: 103 has children, so 1031 and 1032 are stored in
    // its place, and the top nodes 1, 2 and 3 never are.
    for (int i : storedNodes(t))
        storedTexts << t.nodes[size_t(i)].text;
    EXPECT_EQ(storedTexts, (QStringList{"101", "1031", "1032", "201"}));

    // The inserts, in that order, each ended by a line feed and a carriage return.
    const QString inserts = rightsInserts(kUserRights, "U1", t);
    // Four inserts, one for each stored node 101, 1031, 1032 and 201.
    EXPECT_EQ(inserts.count(QStringLiteral(");\n\r")), 4);
    EXPECT_LT(inserts.indexOf("'U1',101,"), inserts.indexOf("'U1',1031,"));
    EXPECT_LT(inserts.indexOf("'U1',1031,"), inserts.indexOf("'U1',1032,"));
    EXPECT_LT(inserts.indexOf("'U1',1032,"), inserts.indexOf("'U1',201,"));
}

TEST_F(UserSaves, AddCopyAddAndEditRows)
{
    db->run("insert into sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
            "PRINTED, EXCEL, OT1, OT2, OT3) values ('EVERYONE', 201, '1','1','0','0','0','0','0','0','0','0','0')");
    // "Add" starts from EVERYONE's rights.
    RightsTree t = tree(kUserRights, rightsOwner("Add", "U1"));
    // The stored EVERYONE row wins over 201's own defaults, which alone would give "10011100000".
    EXPECT_EQ(cells(t, "201"), "11000000000");
    // The fields are code, name, department and POS text; the quote in the name exercises the
    // batch's quoting, and the pinyin code drops it ("ONeil").
    const UserRecord u1{"U1", "O'Neil", "01", "100000000000000000"};
    // Only R1 is stored: R2 is unticked and a row with an empty code is skipped. Warehouse 01
    // (write only) and 02 (read only) get rows, while 03 with neither tick gets none.
    ASSERT_EQ(saveUser("Add", "", u1, t, {{"R1", true}, {"R2", false}, {"", true}},
                       {{.warehouse = "01", .write = true}, {.warehouse = "02", .read = true}, {.warehouse = "03"}}),
              "Y");
    // In these saves POS follows the first place of POS_QS: 1 here, 0 for the later all-zero and
    // trailing-"1" texts; T is 1 for a new user.
    EXPECT_EQ(db->value("select USER_NAME+'|'+PYM+'|'+BM_ID+'|'+POS_QS+'|'+convert(varchar,POS)+'|'+convert(varchar,T) "
                        "from sys_user where USER_ID='U1'"),
              "O'Neil|ONeil|01|100000000000000000|1|1");
    // Add leaves the password NULL; it is set only through passwordSql.
    EXPECT_TRUE(db->rows("select password from sys_user where USER_ID='U1'").isNull(0, "password"));
    // 101 and the two reports keep their blanks from the defaults, 201 takes the EVERYONE row, and
    // 103 and the top nodes get no rows.
    EXPECT_EQ(stored("U1"), "101: 0100000000;201:11000000000;1031:100   11   ;1032:100   11   ;");
    EXPECT_EQ(db->value("select SP_ID from sys_USER_SPA where USER_ID='U1'"), "R1");
    EXPECT_EQ(db->value("select count(*) from sys_USER_SPA"), "1");
    // value reads the first row only, so this checks 01's write flag; the count below shows that
    // 02 was stored as well.
    EXPECT_EQ(db->value("select CK_ID+':'+convert(varchar,W)+';' from sys_USER_CK where USER_ID='U1' order by CK_ID"),
              "01:1;");
    EXPECT_EQ(db->count("select count(*) from sys_USER_CK where USER_ID='U1'"), 2);

    // "CopyAdd" copies under a new code.
    t = tree(kUserRights, "U1");
    ASSERT_EQ(saveUser("CopyAdd", "U1", {"U2", "二号", "01", "000000000000000000"}, t, {{"R1", true}}), "Y");
    EXPECT_EQ(stored("U2"), stored("U1"));
    EXPECT_EQ(db->value("select POS from sys_user where USER_ID='U2'"), "0");

    // "Edit" rewrites the rights, roles and warehouses of the user only.
    t = tree(kUserRights, "U1");
    // New is the fourth place of 201, so "11000000000" becomes "11010000000".
    ASSERT_TRUE(toggleRight(t, node(t, "201"), tovix::basekit::New));
    ASSERT_EQ(saveUser("Edit", "U1", {"U1", "新名", "01", "000000000000000001"}, t, {{"R2", true}},
                       {{.warehouse = "03", .read = true, .write = true}}),
              "Y");
    // The pinyin code is rebuilt from the new name; POS is 0 since the first place is now "0".
    EXPECT_EQ(db->value("select USER_NAME+'|'+PYM+'|'+POS_QS+'|'+convert(varchar,POS) from sys_user where USER_ID='U1'"),
              "新名|XM|000000000000000001|0");
    EXPECT_EQ(stored("U1"), "101: 0100000000;201:11010000000;1031:100   11   ;1032:100   11   ;");
    // Roles and warehouses now follow the new choices: R2, and 03 with both ticks.
    EXPECT_EQ(db->value("select SP_ID from sys_USER_SPA where USER_ID='U1'"), "R2");
    EXPECT_EQ(db->value("select CK_ID+':'+convert(varchar,W) from sys_USER_CK where USER_ID='U1'"), "03:1");
    // Editing U1 leaves in place the role row that U2 got from CopyAdd.
    EXPECT_EQ(db->count("select count(*) from sys_USER_SPA where USER_ID='U2'"), 1);
}

TEST_F(UserSaves, WarehouseRowsFollowTheTicks)
{
    // U9 is never added; each Edit pass still succeeds and leaves only that pass's warehouse rows,
    // which the loop reads back.
    const RightsTree t = tree(kUserRights, "EVERYONE");
    struct Case {
        // A tick in either box stores a row; W is 1 exactly when write is ticked, and no tick
        // stores nothing.
        bool read, write;
        const char *rows;
    } cases[] = {
        {false, true, "1"}, {true, false, "0"}, {false, false, ""}, {true, true, "1"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(saveUser("Edit", "U9", {"U9", "九号", "01", ""}, t, {},
                           {{.warehouse = "01", .read = c.read, .write = c.write}}),
                  "Y");
        QString w;
        const tovix::ResultSet rs = db->rows("select W from sys_USER_CK where USER_ID='U9'");
        for (size_t i = 0; i < rs.rows.size(); ++i)
            w += rs.text(i, "W");
        EXPECT_EQ(w, QString::fromLatin1(c.rows)) << c.read << c.write;
    }
}

// The decided rule: a save writes exactly the cells shown, so a revoked right
// stays revoked, and Basekit's merge then grants exactly the shown "1" cells.
TEST_F(UserSaves, ARevokedRightStaysRevokedAcrossSaves)
{
    // The shown cells of 101 and 201, read back through a fresh tree, so the check covers the load
    // as well as the save.
    const auto stateOf = [&](const QString &user) {
        const RightsTree t = tree(kUserRights, user);
        return cells(t, "101") + "|" + cells(t, "201");
    };
    const UserRecord u{"U1", "一号", "01", ""};
    RightsTree t = tree(kUserRights, rightsOwner("Add", "U1"));
    ASSERT_EQ(saveUser("Add", "", u, t), "Y");
    // No EVERYONE rows here, so both modules save their defaults.
    EXPECT_EQ(stateOf("U1"), " 0100000000|10011100000");

    t = tree(kUserRights, "U1");
    ASSERT_TRUE(toggleRight(t, node(t, "201"), ReadAll)); // default "1": revoked
    ASSERT_TRUE(toggleRight(t, node(t, "101"), ReadOwn)); // default "1": revoked
    EXPECT_FALSE(toggleRight(t, node(t, "101"), ReadAll)); // a blank stays
    EXPECT_FALSE(toggleRight(t, node(t, "1 基础"), New)); // a top node has no cells
    ASSERT_EQ(saveUser("Edit", "U1", u, t), "Y");
    // 101's third place and 201's first went from "1" to "0" and were stored as "0".
    EXPECT_EQ(stateOf("U1"), " 0000000000|00011100000");

    // Saved again for another reason: still revoked.
    t = tree(kUserRights, "U1");
    ASSERT_EQ(saveUser("Edit", "U1", {"U1", "改名", "01", ""}, t), "Y");
    EXPECT_EQ(stateOf("U1"), " 0000000000|00011100000");

    // The host's merge grants exactly the shown "1" cells; a role's grant adds.
    const auto merged = [&] {
        // The defaults are keyed by MOD_ID and merged with the rows rightRowsSql returns for U1;
        // the result must equal what the editor shows.
        tovix::ResultSet defaults, rows;
        EXPECT_TRUE(requireDataAccess().openSql("911", rightDefaultsSql(), defaults));
        EXPECT_TRUE(requireDataAccess().openSql("911", rightRowsSql("U1"), rows));
        std::map<int, RightDefaults> d;
        for (int i = 0; i < int(defaults.rows.size()); ++i)
            d[int(defaults.number(size_t(i), "MOD_ID"))] = readRightDefaults(defaults, i);
        const auto m = mergeRights(d, rows);
        return m.at(101).text() + "|" + m.at(201).text();
    };
    EXPECT_EQ(merged(), stateOf("U1"));
    // R1 grants READER_ALL on 201 and U1 joins R1, so the merge shows 201's first place as "1"
    // again, although U1's own row still stores "0".
    db->run("insert into sys_USER_SP_LIST (SP_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
            "PRINTED, EXCEL, OT1, OT2, OT3) values ('R1', 201, '1','0','0','0','0','0','0','0','0','0','0')");
    db->run("insert into sys_USER_SPA values ('R1','U1')");
    EXPECT_EQ(merged(), " 0000000000|10011100000");
}

TEST_F(UserSaves, QuotesAndFailuresAndDeletedUsers)
{
    const RightsTree t = tree(kUserRights, "EVERYONE");
    // A failing batch changes nothing: the user's rows stay as they were.
    ASSERT_EQ(saveUser("Add", "", {"U1", "一号", "01", ""}, t, {{"R1", true}}, {{.warehouse = "01", .read = true}}),
              "Y");
    const QString before = stored("U1");
    // Adding the same code again fails and leaves no trace: the name, the role and the rights rows
    // all stay as the first Add wrote them.
    const QString failed = saveUser("Add", "", {"U1", "重复", "01", ""}, t, {{"R2", true}});
    EXPECT_NE(failed, "Y");
    EXPECT_EQ(stored("U1"), before);
    EXPECT_EQ(db->value("select USER_NAME from sys_user where USER_ID='U1'"), "一号");
    EXPECT_EQ(db->value("select SP_ID from sys_USER_SPA where USER_ID='U1'"), "R1");

    // Deleted: the rights rows go with the user, and the code can be added again.
    ASSERT_EQ(exec("U1", "D", "delete from SYS_USER Where USER_ID='U1'"), "Y");
    EXPECT_EQ(db->count("select count(*) from sys_USER_LIST where USER_ID='U1'"), 0);
    EXPECT_EQ(db->count("select count(*) from sys_USER_SPA where USER_ID='U1'"), 0);
    EXPECT_EQ(db->count("select count(*) from sys_USER_CK where USER_ID='U1'"), 0);
    EXPECT_EQ(saveUser("Add", "", {"U1", "再来", "01", ""}, t), "Y");
}

TEST_F(UserSaves, PasswordAndValidity)
{
    const RightsTree t = tree(kUserRights, "EVERYONE");
    ASSERT_EQ(saveUser("Add", "", {"U1", "一号", "01", ""}, t), "Y");
    // The stored password is the upper-case digest of "abc", the lowered "AbC".
    ASSERT_EQ(exec("U1", "Edit", passwordSql("U1", "AbC")), "Y");
    EXPECT_EQ(db->value("select password from sys_user where USER_ID='U1'"), "90DAD17FCFF9DC007EECF3757E79146E");
    // validSql sets t to 0 for false and to 1 for true.
    ASSERT_EQ(exec("U1", "Edit", validSql("U1", false)), "Y");
    EXPECT_EQ(db->value("select convert(varchar,t) from sys_user where USER_ID='U1'"), "0");
    ASSERT_EQ(exec("U1", "Edit", validSql("U1", true)), "Y");
    EXPECT_EQ(db->value("select convert(varchar,t) from sys_user where USER_ID='U1'"), "1");
    // The lookup finds "U1" from "u1"; the replace turns the existence query into a count, which
    // relies on the query starting with "select user_id".
    EXPECT_EQ(db->count(userExistsSql("u1").replace("select user_id", "select count(*)")), 1);
}

TEST_F(UserSaves, RoleSavesAndMembers)
{
    // An all-zero EVERYONE role row for 201, so a new role starts with 201 unticked instead of
    // with 201's defaults.
    db->run("insert into sys_USER_SP_LIST (SP_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, DELETED, "
            "PRINTED, EXCEL, OT1, OT2, OT3) values ('EVERYONE', 201, '0','0','0','0','0','0','0','0','0','0','0')");
    // A new role starts from EVERYONE.
    RightsTree t = tree(kRoleRights, rightsOwner("Add", "R3"));
    EXPECT_EQ(cells(t, "201"), "00000000000");
    // Print is the seventh place, matching PRINTED below and "00000010000" on reload.
    ASSERT_TRUE(toggleRight(t, node(t, "201"), Print));
    ASSERT_EQ(exec("R3", "Add", roleSaveBatch("Add", "", {"R3", "O'Role", "备注"}, t)), "Y");
    EXPECT_EQ(db->value("select SP_NAME+'|'+SP_NOTE from sys_USER_SP where SP_ID='R3'"), "O'Role|备注");
    EXPECT_EQ(db->value("select PRINTED from sys_USER_SP_LIST where SP_ID='R3' and MOD_ID=201"), "1");

    // "Edit": the update runs into the rights inserts without a separator.
    t = tree(kRoleRights, "R3");
    EXPECT_EQ(cells(t, "201"), "00000010000");
    ASSERT_TRUE(toggleRight(t, node(t, "201"), ReadAll));
    const QString batch = roleSaveBatch("Edit", "R3", {"R3", "新角色", ""}, t);
    // Pins the batch text: the update of sys_USER_SP runs straight into the first insert with no
    // separator, and the engine still accepts it.
    EXPECT_TRUE(batch.contains("where SP_ID='R3'INSERT INTO sys_USER_SP_LIST")) << batch.toStdString();
    ASSERT_EQ(exec("R3", "Edit", batch), "Y");
    EXPECT_EQ(db->value("select SP_NAME from sys_USER_SP where SP_ID='R3'"), "新角色");
    EXPECT_EQ(db->value("select READER_ALL+PRINTED from sys_USER_SP_LIST where SP_ID='R3' and MOD_ID=201"), "11");
    // Four rows, the stored leaves 101, 1031, 1032 and 201, none doubled by the Edit.
    EXPECT_EQ(db->count("select count(*) from sys_USER_SP_LIST where SP_ID='R3'"), 4);

    // Members: the role's rows replaced, rows without a user never stored.
    db->run("insert into sys_USER_SPA values ('R3','OLD')");
    // OLD is removed, U2 is unticked and the empty code is skipped, so only U1 and O'B remain, O'B
    // stored with its quote.
    ASSERT_EQ(exec("R3", "Edit", membersBatch("R3", {{"U1", true}, {"U2", false}, {"", true}, {"O'B", true}})), "Y");
    EXPECT_EQ(db->value("select count(*) from sys_USER_SPA where SP_ID='R3'"), "2");
    EXPECT_EQ(db->count("select count(*) from sys_USER_SPA where SP_ID='R3' and USER_ID='O''B'"), 1);

    // Deleted: its rights and members go with it.
    ASSERT_EQ(exec("R3", "D", "delete from SYS_USER_SP Where SP_ID='R3'"), "Y");
    // As with users, deleting the role takes its rights rows and its memberships with it.
    EXPECT_EQ(db->count("select count(*) from sys_USER_SP_LIST where SP_ID='R3'"), 0);
    EXPECT_EQ(db->count("select count(*) from sys_USER_SPA where SP_ID='R3'"), 0);
}
