#include "backoffice/host_logic.h"

#include "platform/core/clock.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/sys_params.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"

#include <QDateTime>
#include <algorithm>
#include <set>

namespace tovix::host {

using basekit::QuotedStr;

// ---------------------------------------------------------------- cells

namespace {

// A whole number, or def for NULL and for a text that is none.
int cellInt(const ResultSet &rs, int row, const QString &column, int def = 0)
{
    bool ok = false;
    const int n = rs.text(size_t(row), column).trimmed().toInt(&ok);
    return ok ? n : def;
}

bool cellBool(const ResultSet &rs, int row, const QString &column)
{
    return cellInt(rs, row, column, 0) != 0;
}

} // namespace

// ---------------------------------------------------------------- login

QString refusedText()
{
    return QStringLiteral("用户或密码错误,请重新输入!");
}

QString connectionFailedText()
{
    return QStringLiteral("连接服务器失败!");
}

QString emptyUserText()
{
    return QStringLiteral("请输入用户号");
}

LoginCheck checkLoginAnswer(int callResult, const ResultSet &rows)
{
    if (callResult == 0)
        return {LoginStatus::ConnectionFailed, connectionFailedText()};
    if (rows.columnIndex(QStringLiteral("ERRID")) >= 0) {
        return {LoginStatus::ServerFailed,
                QStringLiteral("系统运行错误：\r\n") + rows.text(0, QStringLiteral("ERRMSG"))};
    }
    if (rows.rows.empty() || rows.text(0, QStringLiteral("user_id")).isEmpty())
        return {LoginStatus::Refused, refusedText()};
    return {LoginStatus::Accepted, {}};
}

// ---------------------------------------------------------------- rights

std::vector<ModuleRow> readModuleRows(const ResultSet &rs)
{
    std::vector<ModuleRow> out;
    for (int i = 0; i < int(rs.rows.size()); ++i) {
        ModuleRow m;
        m.modId = cellInt(rs, i, QStringLiteral("MOD_ID"));
        m.mainId = cellInt(rs, i, QStringLiteral("MAIN_ID"));
        m.xh = cellInt(rs, i, QStringLiteral("XH"));
        m.name = rs.text(size_t(i), QStringLiteral("CHS_NAME")).trimmed();
        m.hint = rs.text(size_t(i), QStringLiteral("hint")).trimmed();
        m.param2 = rs.text(size_t(i), QStringLiteral("param2"));
        m.param3 = rs.text(size_t(i), QStringLiteral("param3"));
        m.param4 = rs.text(size_t(i), QStringLiteral("param4"));
        m.inUse = rs.text(size_t(i), QStringLiteral("T")).trimmed() == QLatin1String("1");
        m.defaults = basekit::readRightDefaults(rs, i);
        out.push_back(std::move(m));
    }
    return out;
}

std::map<int, ModuleRights> mergeRights(const std::vector<ModuleRow> &modules, const ResultSet &rightRows)
{
    std::map<int, RightDefaults> defaults;
    for (const ModuleRow &m : modules)
        defaults[m.modId] = m.defaults;
    return basekit::mergeRights(defaults, rightRows);
}

bool mayOpen(const ModuleRights &rights)
{
    bool readApplies = false;
    for (Right r : {basekit::ReadAll, basekit::ReadDepartment, basekit::ReadOwn}) {
        if (rights.applies(r)) {
            readApplies = true;
            if (rights.granted(r))
                return true;
        }
    }
    return !readApplies && rights.stored;
}

// ---------------------------------------------------------------- menu

namespace {

struct MenuBuilder {
    std::map<int, std::vector<const ModuleRow *>> children;
    const std::map<int, ModuleRights> &rights;

    std::vector<MenuNode> build(int parent, std::set<int> &path) const
    {
        std::vector<MenuNode> out;
        auto it = children.find(parent);
        if (it == children.end())
            return out;
        for (const ModuleRow *row : it->second) {
            if (row->isSeparator()) {
                MenuNode sep;
                sep.row = *row;
                sep.separator = true;
                out.push_back(std::move(sep));
                continue;
            }
            if (path.count(row->modId))
                continue; // a loop in MAIN_ID
            MenuNode node;
            node.row = *row;
            auto r = rights.find(row->modId);
            if (r != rights.end())
                node.rights = r->second;
            if (children.count(row->modId)) {
                path.insert(row->modId);
                node.children = build(row->modId, path);
                path.erase(row->modId);
                const bool anyShown = std::any_of(node.children.begin(), node.children.end(),
                                                  [](const MenuNode &c) { return !c.separator; });
                if (anyShown)
                    out.push_back(std::move(node));
            } else if (parent != 0 && mayOpen(node.rights)) {
                out.push_back(std::move(node));
            }
        }
        // Separators only between shown entries.
        std::vector<MenuNode> cleaned;
        for (MenuNode &n : out) {
            if (n.separator && (cleaned.empty() || cleaned.back().separator))
                continue;
            cleaned.push_back(std::move(n));
        }
        while (!cleaned.empty() && cleaned.back().separator)
            cleaned.pop_back();
        return cleaned;
    }
};

} // namespace

std::vector<MenuNode> buildMenu(const std::vector<ModuleRow> &modules, const std::map<int, ModuleRights> &rights)
{
    MenuBuilder b{{}, rights};
    for (const ModuleRow &m : modules) {
        if (!m.inUse || m.xh <= 0)
            continue;
        if (!m.isSeparator() && m.modId == m.mainId)
            continue; // its own parent
        b.children[m.mainId].push_back(&m);
    }
    for (auto &[parent, list] : b.children) {
        std::stable_sort(list.begin(), list.end(), [](const ModuleRow *a, const ModuleRow *c) {
            return a->xh != c->xh ? a->xh < c->xh : a->modId < c->modId;
        });
    }
    std::set<int> path{0};
    return b.build(0, path);
}

// ---------------------------------------------------------------- call record

basekit::Trecord buildRecord(const ModuleRow &row, const ModuleRights &rights, const basekit::GlobalState &g)
{
    basekit::Trecord rec;
    rec.str[0] = QString::number(row.modId);
    rec.str[2] = row.param2;
    rec.str[3] = row.param3;
    rec.str[4] = row.param4;
    basekit::putRights(rec, rights);
    rec.debug = g.G_Debug ? 1 : 0;
    rec.standalone = g.g_net != 0 ? 1 : 0;
    rec.modcode = row.modId;
    return rec;
}

// ---------------------------------------------------------------- globals

void fillLoginGlobals(basekit::GlobalState &g, const QString &digest, const QString &adapter,
                      const LoginData &data, const HostSettings &settings)
{
    const ResultSet &login = data.loginRow;
    g.G_UserId = login.text(0, QStringLiteral("user_id"));
    g.G_UserName = login.text(0, QStringLiteral("user_NAME"));
    g.G_Pwd = digest;
    g.G_MacAdd = adapter;
    g.G_DbName = settings.dbName;
    g.g_net = settings.net;
    g.G_Debug = settings.debug;
    g.G_CheckYWGJ = settings.businessLevel;
    g.G_SK = settings.approval;
    g.G_SKSTR = settings.approval ? QStringLiteral("0") : QStringLiteral("1");

    const QDateTime serverTime = login.dateTime(0, QStringLiteral("serverdate"));
    g.G_JTdate = serverTime.isValid() ? serverTime.date() : tovix::today();

    // System settings.
    const ResultSet &co = data.company;
    const basekit::SystemParams params = basekit::SystemParams::parse(co.text(0, QStringLiteral("param")));
    basekit::applySystemParams(params, g);
    g.G_CHKCK = cellBool(co, 0, QStringLiteral("ck_qs"));
    g.G_QtyFormat = basekit::numberFormatFor(cellInt(co, 0, QStringLiteral("QtyLen"), 2));
    g.G_PriceFormat = basekit::numberFormatFor(cellInt(co, 0, QStringLiteral("PriceLen"), 2));
    g.G_AmountFormat = basekit::numberFormatFor(cellInt(co, 0, QStringLiteral("AmountLen"), 2));
    g.G_CoName = co.text(0, QStringLiteral("co"));
    g.FcountA = co.text(0, QStringLiteral("CI"));
    g.FcountB = co.text(0, QStringLiteral("CU"));
    g.FcountM = co.text(0, QStringLiteral("CM"));

    // Warehouses: with warehouse rights on, those granted to the user (a row
    // reads, W also writes); otherwise all of them.
    const ResultSet &all = data.warehouses;
    std::vector<std::pair<QString, QString>> readable, writable;
    std::map<QString, bool> granted; // CK_ID -> may write
    for (int i = 0; i < int(data.userWarehouses.rows.size()); ++i) {
        const QString id = data.userWarehouses.text(size_t(i), QStringLiteral("CK_ID")).trimmed().toUpper();
        const QString w = data.userWarehouses.text(size_t(i), QStringLiteral("W")).trimmed().toLower();
        granted[id] = granted[id] || w == QLatin1String("1") || w == QLatin1String("true");
    }
    for (int i = 0; i < int(all.rows.size()); ++i) {
        const QString id = all.text(size_t(i), QStringLiteral("CK_ID"));
        const QString name = all.text(size_t(i), QStringLiteral("CK_NAME"));
        if (!g.G_CHKCK) {
            readable.emplace_back(id, name);
            writable.emplace_back(id, name);
            continue;
        }
        auto it = granted.find(id.trimmed().toUpper());
        if (it == granted.end())
            continue;
        readable.emplace_back(id, name);
        if (it->second)
            writable.emplace_back(id, name);
    }
    g.G_CKCOUNT_C = all.rows.size() == 1;
    g.G_CKCOUNT_R = readable.size() == 1;
    g.G_CKCOUNT_W = writable.size() == 1;
    const auto &home = !writable.empty() ? writable : readable;
    g.G_ckid = home.empty() ? QString() : home.front().first;
    g.G_CkName = home.empty() ? QString() : home.front().second;

    // The record every module call starts from.
    g.G_record = basekit::Trecord{};
    g.G_record.debug = g.G_Debug ? 1 : 0;
    g.G_record.standalone = g.g_net != 0 ? 1 : 0;
    g.floginflag = true;
}

// ---------------------------------------------------------------- SQL texts

namespace sqltext {

QString company()
{
    return QStringLiteral("select co, param, PriceLen, AmountLen, QtyLen, ck_qs, CI, CU, CM from sys_co");
}

QString warehouses()
{
    return QStringLiteral("select CK_ID, CK_NAME from d1007 order by CK_ID");
}

QString userWarehouses(const QString &userId)
{
    return QStringLiteral("select CK_ID, W from sys_USER_CK where USER_ID=") + QuotedStr(userId);
}

QString modules()
{
    QString s = QStringLiteral("select MOD_ID, MAIN_ID, XH, CHS_NAME, hint, param2, param3, param4, T");
    for (const char *c : basekit::kRightColumns)
        s += QStringLiteral(", ") + QLatin1String(c);
    return s + QStringLiteral(" from sys_MODUL");
}

QString rights(const QString &userId)
{
    return basekit::rightRowsSql(userId);
}

QString openLoginLog(const QString &userId, const QString &computer, const QString &guid)
{
    return QStringLiteral("insert into sys_log_login (user_id, begindate, computer, guid) values (") +
           QuotedStr(userId) + QStringLiteral(", getdate(), ") + QuotedStr(computer.left(20)) + QStringLiteral(", ") +
           QuotedStr(guid) + QStringLiteral(")");
}

QString closeLoginLog(const QString &guid)
{
    return QStringLiteral("update sys_log_login set enddate=getdate() where guid=") + QuotedStr(guid);
}

} // namespace sqltext

} // namespace tovix::host
