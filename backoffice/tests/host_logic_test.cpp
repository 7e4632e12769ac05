#include "platform/core/clock.h"
#include "platform/basekit/u_glo.h"
#include "backoffice/host_logic.h"
#include "backoffice/plugin_table.h"

#include <gtest/gtest.h>

using namespace tovix::host;
using tovix::ColumnType;

namespace {

ResultSet table(const QStringList &columns, const std::vector<QStringList> &rows)
{
    ResultSet rs;
    for (const QString &c : columns)
        rs.columns.push_back({c, ColumnType::Text});
    for (const QStringList &r : rows) {
        std::vector<QVariant> row;
        for (const QString &v : r)
            row.emplace_back(v == QLatin1String("<null>") ? QVariant() : QVariant(v));
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

const QStringList kModuleColumns = {"MOD_ID", "MAIN_ID", "XH", "CHS_NAME", "hint", "param2", "param3", "param4", "T",
                                    "READER_ALL", "READER_BM", "READER_ME", "NEW", "MODIFY", "DELETED", "PRINTED",
                                    "EXCEL", "OT1", "OT2", "OT3"};
const QStringList kRightsColumns = {"MOD_ID", "READER_ALL", "READER_BM", "READER_ME", "NEW", "MODIFY", "DELETED",
                                    "PRINTED", "EXCEL", "OT1", "OT2", "OT3"};

// A module row: code, parent, order, name, T and the eleven defaults as one text.
QStringList mod(int id, int parent, int xh, const QString &name, const QString &defaults = "10011111101",
                const QString &t = "1")
{
    QStringList r{QString::number(id), QString::number(parent), QString::number(xh), name, name + "!", "p2",
                  "p3", "p4", t};
    for (QChar c : defaults)
        r << QString(c);
    return r;
}

QStringList rightsRow(int id, const QString &flags)
{
    QStringList r{QString::number(id)};
    for (QChar c : flags)
        r << QString(c);
    return r;
}

// Captions of a menu level, "-" for separators, children in brackets.
QString shape(const std::vector<MenuNode> &nodes)
{
    QStringList parts;
    for (const MenuNode &n : nodes) {
        if (n.separator)
            parts << "-";
        else if (n.children.empty())
            parts << n.row.name;
        else
            parts << n.row.name + "[" + shape(n.children) + "]";
    }
    return parts.join(",");
}

} // namespace

TEST(HostLogin, AnswerOfTheLoginCall)
{
    const ResultSet none = table({"user_id", "user_NAME"}, {});
    const ResultSet user = table({"user_id", "user_NAME"}, {{"01", "张丽"}});
    const ResultSet failed = table({"ERRID", "ERRMSG"}, {{"1", "database locked"}});
    struct Case {
        int rc;
        ResultSet rows;
        LoginStatus status;
        QString message;
    } cases[] = {
        {0, user, LoginStatus::ConnectionFailed, "连接服务器失败!"},
        {1, none, LoginStatus::Refused, "用户或密码错误,请重新输入!"},
        {1, failed, LoginStatus::ServerFailed, "系统运行错误：\r\ndatabase locked"},
        {1, user, LoginStatus::Accepted, ""},
    };
    for (const Case &c : cases) {
        const LoginCheck r = checkLoginAnswer(c.rc, c.rows);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
    }
}

class HostMenu : public ::testing::Test {
protected:
    // Sales under 2, stock under 4, system under 9 with a sub-menu; codes in
    // the table not in menu order.
    std::vector<ModuleRow> modules = readModuleRows(table(
        kModuleColumns, {
                            mod(2, 0, 2, "销售管理", "           "),
                            mod(9, 0, 9, "系统管理", "           "),
                            mod(4, 0, 4, "库存管理", "           "),
                            mod(5, 0, 5, "空菜单", "           "),
                            mod(203, 2, 3, "现款销售"),
                            mod(201, 2, 1, "销售订单"),
                            mod(290, 2, 2, "-", "           "),
                            mod(202, 2, 2, "销售开单"),
                            mod(204, 2, 4, "停用", "10011111101", "0"),
                            mod(205, 2, -5, "隐藏"),
                            mod(291, 2, 9, "-", "           "),
                            mod(217, 4, 1, "领料单"),
                            mod(901, 9, 1, "系统设置", "           "),
                            mod(931, 9, 2, "数据库备份", "           "),
                            mod(95, 9, 3, "日志", "           "),
                            mod(921, 95, 1, "错误日志", "1   1111   "),
                            mod(922, 95, 2, "操作日志", "1   1111   "),
                            mod(501, 999, 1, "无父菜单"),
                            mod(601, 602, 1, "环A"),
                            mod(602, 601, 1, "环B"),
                        }));
};

TEST_F(HostMenu, ShowsOnlyWhatTheUserMayReadInOrder)
{
    // The user reads 201 and 203 (203 only through a role row) and 921; 922's
    // department right does not apply to it; 901 shows by its row although no
    // read right applies to it.
    const ResultSet rights = table(kRightsColumns, {
                                                       rightsRow(201, "10011111101"),
                                                       rightsRow(202, "00011111101"),
                                                       rightsRow(203, "00011111101"),
                                                       rightsRow(203, "10000000000"),
                                                       rightsRow(204, "10011111101"),
                                                       rightsRow(205, "10011111101"),
                                                       rightsRow(921, "10000000000"),
                                                       rightsRow(922, "01000000000"),
                                                       rightsRow(901, "           "),
                                                       rightsRow(501, "10000000000"),
                                                       rightsRow(601, "10000000000"),
                                                       rightsRow(602, "10000000000"),
                                                   });
    const auto menu = buildMenu(modules, mergeRights(modules, rights));
    EXPECT_EQ(shape(menu), "销售管理[销售订单,-,现款销售],系统管理[系统设置,日志[错误日志]]");
}

TEST_F(HostMenu, UserWithoutRightsGetsAnEmptyMenu)
{
    EXPECT_TRUE(buildMenu(modules, mergeRights(modules, table(kRightsColumns, {}))).empty());
}

TEST_F(HostMenu, RightsMergeUserAndRolesAndKeepBlanks)
{
    const ResultSet rights = table(kRightsColumns, {
                                                       rightsRow(921, "0001000 000"),
                                                       rightsRow(921, "00000001001"),
                                                       rightsRow(217, "0000000011 "),
                                                   });
    const auto merged = mergeRights(modules, rights);
    // 921's defaults are "1   1111   ": blanks stay blanks whatever is stored.
    EXPECT_EQ(merged.at(921).text(), "0   0001   ");
    EXPECT_TRUE(merged.at(921).stored);
    EXPECT_EQ(merged.at(217).text(), "00000000110");
    EXPECT_FALSE(merged.at(201).stored);
    EXPECT_EQ(merged.at(201).text(), "00000000000");
}

TEST(HostRecord, CarriesModuleIdRightsAndEdition)
{
    ModuleRow row;
    row.modId = 271;
    row.param2 = "a";
    row.param3 = "b";
    row.param4 = "c";
    tovix::basekit::GlobalState g;
    g.g_net = 1;
    g.G_Debug = true;

    struct Case {
        QString rights;   // eleven flags as merged
        QString queryOnly;
        QString cost;
        QString qs;       // add, modify, delete, print, export, approve, cost, price
    } cases[] = {
        {"10011111101", "0", "1", "11111011"},
        {"10000011000", "1", "0", "00011000"},  // reads and prints only
        {"100   11   ", "0", "0", "11111101"},  // a report: no write right applies; no cost without the right
        {"           ", "0", "0", "11111101"},  // a dialog module: nothing applies
    };
    for (const Case &c : cases) {
        ModuleRights r;
        for (int i = 0; i < RightCount; ++i)
            r.flags[size_t(i)] = c.rights[i].toLatin1();
        const auto rec = buildRecord(row, r, g);
        EXPECT_EQ(rec.str[0], "271");
        EXPECT_EQ(rec.str[1], c.queryOnly) << c.rights.toStdString();
        EXPECT_EQ(rec.str[2] + rec.str[3] + rec.str[4], "abc");
        EXPECT_EQ(rec.str[5], c.cost) << c.rights.toStdString();
        QString qs;
        for (bool b : rec.qsrecord.qs)
            qs += b ? '1' : '0';
        EXPECT_EQ(qs, c.qs) << c.rights.toStdString();
        EXPECT_EQ(rec.qsrecord.text, c.rights);
        EXPECT_EQ(rec.modcode, 271);
        EXPECT_EQ(rec.standalone, 1);
        EXPECT_EQ(rec.debug, 1);
    }
}

TEST(HostPlugins, CodesGoToTheirLibraryAndEntry)
{
    QString error;
    const auto table = PluginTable::readFile(TOVIX_PLUGIN_TABLE, &error);
    ASSERT_TRUE(table.has_value()) << error.toStdString();
    auto pluginFor = [&](int code) { return table->find(code); };
    struct Case {
        int code;
        QString library, entry;
    } cases[] = {
        {101, "RV_BASE", "ProcDLL1"}, {125, "RV_BASE", "ProcDLL1"}, {197, "RV_CK", "ProcDLL2"},
        {198, "RV_CK", "ProcDLL2"},   {242, "RV_CK", "ProcDLL2"},   {612, "RV_CW", "ProcDLL6"},
        {717, "RV_POS", "ProcDLL7"},  {901, "RV_CK", "ProcDLL2"},   {902, "SYS", "ProcSys"},
        {931, "SYS", "ProcSys"},      {932, "RV_CK", "ProcDLL2"},   {933, "RV_CK", "ProcDLL2"},
    };
    for (const Case &c : cases) {
        const auto t = pluginFor(c.code);
        ASSERT_TRUE(t.has_value()) << c.code;
        EXPECT_EQ(t->library, c.library) << c.code;
        EXPECT_EQ(t->entry, c.entry) << c.code;
    }
    EXPECT_FALSE(pluginFor(555).has_value());
    EXPECT_FALSE(pluginFor(0).has_value());
    EXPECT_EQ(libraryFileName("RV_CK"), "libRV_CK.so");
}

TEST(HostPlugins, TableRowsAreCheckedAndTheNarrowestRangeWins)
{
    const auto t = PluginTable::parse("# comment\n A  E1 100-199 # tail\n\nB E2 150-159 150\nC E3 150-159\n");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->find(100)->library, "A");
    EXPECT_EQ(t->find(150)->library, "B");  // the single code
    EXPECT_EQ(t->find(151)->library, "B");  // of equal ranges the first listed
    EXPECT_FALSE(t->find(200).has_value());

    struct Case {
        const char *text, *error;
    } bad[] = {
        {"A E1", "第1行"},
        {"A E1 100\n../x E1 5", "第2行: 库名或入口无效"},
        {"A E-1 5", "库名或入口无效"},
        {"A E1 199-100", "模块号无效: 199-100"},
        {"A E1 1x", "模块号无效: 1x"},
        {"A E1 -5", "模块号无效: -5"},
    };
    for (const Case &c : bad) {
        QString error;
        EXPECT_FALSE(PluginTable::parse(c.text, &error).has_value()) << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
}

TEST(HostGlobals, WarehousesFollowTheRightsSwitch)
{
    LoginData d;
    d.loginRow = table({"user_id", "user_NAME", "serverdate"}, {{"05", "李店长", "2024-03-05 09:30:00"}});
    d.warehouses = table({"CK_ID", "CK_NAME"}, {{"01", "总店"}, {"02", "分店"}, {"03", "仓库"}});
    d.userWarehouses = table({"CK_ID", "W"}, {{"02", "0"}, {"03", "1"}});
    HostSettings s;
    s.approval = true;
    s.businessLevel = "3";

    struct Case {
        QString ckqs;
        QString ckid;
        bool countR, countW, countC;
    } cases[] = {
        {"0", "01", false, false, false}, // rights off: every warehouse, the first is the user's
        {"1", "03", false, true, false},  // rights on: reads 02 and 03, writes only 03
    };
    for (const Case &c : cases) {
        d.company = table({"co", "param", "PriceLen", "AmountLen", "QtyLen", "ck_qs", "CI", "CU", "CM"},
                          {{"岚拓商店", "1,1,8,1,0", "3", "2", "0", c.ckqs, "CI01", "CU01", "1=50"}});
        tovix::basekit::GlobalState g;
        fillLoginGlobals(g, "DIGEST", "BACK:PC", d, s);
        EXPECT_EQ(g.G_UserId, "05");
        EXPECT_EQ(g.G_UserName, "李店长");
        EXPECT_EQ(g.G_Pwd, "DIGEST");
        EXPECT_EQ(g.G_CHKCK, c.ckqs == "1");
        EXPECT_EQ(g.G_ckid, c.ckid);
        EXPECT_EQ(g.G_CKCOUNT_R, c.countR);
        EXPECT_EQ(g.G_CKCOUNT_W, c.countW);
        EXPECT_EQ(g.G_CKCOUNT_C, c.countC);
        EXPECT_EQ(g.G_PriceFormat, "0.000");
        EXPECT_EQ(g.G_AmountFormat, "0.00");
        EXPECT_EQ(g.G_QtyFormat, "0");
        EXPECT_EQ(g.GPARAM2, 8);
        EXPECT_FALSE(g.GPARAM4); // place 4 is "0"
        EXPECT_TRUE(g.G_SK);
        EXPECT_EQ(g.G_SKSTR, "0");
        EXPECT_EQ(g.G_CheckYWGJ, "3");
        EXPECT_EQ(g.G_CoName, "岚拓商店");
        EXPECT_EQ(g.FcountA + g.FcountB + g.FcountM, "CI01CU011=50");
        EXPECT_EQ(g.G_JTdate, QDate(2024, 3, 5));
        EXPECT_EQ(g.G_record.standalone, 1);
        EXPECT_TRUE(g.floginflag);
    }
}

TEST(HostGlobals, OneWarehouseAndNoApproval)
{
    LoginData d;
    d.loginRow = table({"user_id", "user_NAME"}, {{"01", "张丽"}});
    d.company = table({"param", "ck_qs"}, {{"<null>", "0"}});
    d.warehouses = table({"CK_ID", "CK_NAME"}, {{"01", "总店"}});
    tovix::basekit::GlobalState g;
    const QDate before = tovix::today();
    fillLoginGlobals(g, "D", "A", d, HostSettings{});
    const QDate after = tovix::today();
    EXPECT_TRUE(g.G_CKCOUNT_C);
    EXPECT_TRUE(g.G_CKCOUNT_R);
    EXPECT_TRUE(g.G_CKCOUNT_W);
    EXPECT_FALSE(g.G_SK);
    EXPECT_EQ(g.G_SKSTR, "1"); // documents are born approved
    EXPECT_EQ(g.G_CheckYWGJ, "2");
    EXPECT_EQ(g.GPARAM2, 6); // an empty param reads as thirty "1"
    // no server date in the login row: the local date (midnight may pass during the call)
    EXPECT_TRUE(g.G_JTdate == before || g.G_JTdate == after) << g.G_JTdate.toString().toStdString();
}
