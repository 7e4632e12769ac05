/*
 * Turns the rows of one rights query into what the rights editors show and save. rightsQuerySql
 * joins every visible module to the stored rights of one user or role, rightCells reduces a row to
 * one character per right, buildRightsTree hangs the rows under their MAIN_ID parents, toggleRight
 * flips cells in place and rightsInserts writes one insert per leaf node. Nodes refer to each
 * other by their position in RightsTree::nodes, so that vector must not be reordered between
 * building and saving.
 */
#include "modules/system/users/rights_logic.h"

#include "platform/basekit/sql_literal.h"

#include <algorithm>
#include <map>

namespace tovix::sys {

using namespace tovix::basekit;

QString rightsOwner(const QString &mode, const QString &code)
{
    // Any mode other than exactly "Add", an empty one included, keeps the given code.
    return mode == QLatin1String("Add") ? QStringLiteral("EVERYONE") : code;
}

QString rightsQuerySql(const RightsTable &table, const QString &code)
{
    const QString t = QLatin1String(table.table);
    QString sql = QStringLiteral("SELECT sys_MODUL.MOD_ID, sys_MODUL.CHS_NAME, sys_MODUL.MAIN_ID");
    for (const char *c : kRightColumns)
        sql += QStringLiteral(", sys_MODUL.") + QLatin1String(c);
    // Each stored value comes back as T plus its column name, so it does not clash with the
    // module's default column of the same name; rightCells reads it back under that name.
    for (const char *c : kRightColumns)
        sql += QStringLiteral(", %1.%2 AS T%2").arg(t, QLatin1String(c));
    // The owner test sits in the join condition, so a module without a stored row still appears,
    // with null T columns and a null TMOD_ID; in the WHERE clause it would drop such modules.
    sql += QStringLiteral(", %1.MOD_ID AS TMOD_ID FROM sys_MODUL LEFT OUTER JOIN %1 ON sys_MODUL.MOD_ID = %1.MOD_ID "
                          "AND (%1.%2 = %3) WHERE (sys_MODUL.xh>0) and (sys_MODUL.CHS_NAME <> '-') "
                          "ORDER BY sys_MODUL.main_id,sys_MODUL.xh")
               .arg(t, QLatin1String(table.codeColumn), QuotedStr(code));
    return sql;
}

char rightCell(char defaultApplies, const QVariant &moduleDefault, bool stored, const QVariant &storedValue)
{
    // The blank test comes first, so a stored value never turns a right that does not apply into a
    // checkbox.
    if (defaultApplies == ' ')
        return ' ';
    const QVariant &v = stored ? storedValue : moduleDefault;
    // Example: a stored " 1 " trims to "1" and gives '1'; a null, "0" or "Y" gives '0'.
    return !v.isNull() && v.toString().trimmed() == QLatin1String("1") ? '1' : '0';
}

RightCells rightCells(const tovix::ResultSet &rows, int row)
{
    const RightDefaults defaults = readRightDefaults(rows, row);
    // TMOD_ID comes from the joined table, so it is null exactly when the owner has no stored row
    // for this module.
    const bool stored = !rows.isNull(size_t(row), QStringLiteral("TMOD_ID"));
    RightCells cells{};
    for (int r = 0; r < RightCount; ++r) {
        const QString column = QLatin1String(kRightColumns[size_t(r)]);
        cells[size_t(r)] = rightCell(defaults[size_t(r)], rows.value(size_t(row), column), stored,
                                     rows.value(size_t(row), QLatin1Char('T') + column));
    }
    return cells;
}

namespace {

struct TreeBuilder {
    const tovix::ResultSet &rows;
    RightsTree tree;
    std::multimap<qint64, int> byParent; // MAIN_ID -> rows, in the query's order
    // The codes from the root down to the node being expanded; addChildren checks it to stop a
    // MAIN_ID cycle.
    std::vector<qint64> path;

    void addChildren(qint64 parentCode, int parentNode)
    {
        const auto [first, last] = byParent.equal_range(parentCode);
        for (auto it = first; it != last; ++it) {
            const int row = it->second;
            const qint64 code = qint64(rows.number(size_t(row), QStringLiteral("MOD_ID")));
            // Example: if module 5 has 7 as its parent and 7 has 5, expanding 7 adds 5, and 5's
            // child 7 is then skipped because 7 is on the path.
            if (std::find(path.begin(), path.end(), code) != path.end())
                continue; // already on the path: a cycle
            RightsNode n;
            n.text = rows.text(size_t(row), QStringLiteral("MOD_ID"));
            n.name = rows.text(size_t(row), QStringLiteral("CHS_NAME"));
            n.cells = rightCells(rows, row);
            n.modId = int(code);
            n.parent = parentNode;
            const int index = int(tree.nodes.size());
            tree.nodes.push_back(std::move(n));
            // Children hold indexes, not pointers, and the parent is reached through tree.nodes
            // again after push_back, so a reallocation of the vector breaks no link.
            tree.nodes[size_t(parentNode)].children.push_back(index);
            path.push_back(code);
            // Recursing right after adding a node is what gives the depth-first order of nodes.
            addChildren(code, index);
            path.pop_back();
        }
    }
};

} // namespace

RightsTree buildRightsTree(const tovix::ResultSet &rows)
{
    TreeBuilder b{rows, {}, {}, {}};
    for (int r = 0; r < int(rows.rows.size()); ++r)
        b.byParent.emplace(qint64(rows.number(size_t(r), QStringLiteral("MAIN_ID"))), r);
    // Only rows with MAIN_ID 0 start the tree; a row whose parent is never reached from them is
    // never visited.
    const auto [first, last] = b.byParent.equal_range(0);
    int n = 0;
    for (auto it = first; it != last; ++it) {
        const int row = it->second;
        const qint64 code = qint64(rows.number(size_t(row), QStringLiteral("MOD_ID")));
        if (code == 0)
            continue; // the root itself: its children are the top nodes
        RightsNode top;
        // Top nodes are numbered in the order met, starting at 1, so the second top row named X
        // reads "2 X".
        top.text = QString::number(++n) + QLatin1Char(' ') + rows.text(size_t(row), QStringLiteral("CHS_NAME"));
        top.top = true;
        top.modId = int(code);
        top.cells.fill(' ');
        const int index = int(b.tree.nodes.size());
        b.tree.nodes.push_back(std::move(top));
        b.tree.roots.push_back(index);
        // Both 0 and the top code are on the path, so a row pointing back to either is not added
        // below it.
        b.path = {0, code};
        b.addChildren(code, index);
    }
    return std::move(b.tree);
}

bool toggleRight(RightsTree &tree, int node, int right)
{
    // Out-of-range indexes return false, so a caller may pass the node -1 of an invalid index.
    if (node < 0 || node >= int(tree.nodes.size()) || right < 0 || right >= RightCount)
        return false;
    RightsNode &n = tree.nodes[size_t(node)];
    if (n.top)
        return false;
    char &c = n.cells[size_t(right)];
    if (c != '1' && c != '0')
        return false;
    c = c == '1' ? '0' : '1';
    return true;
}

std::vector<int> storedNodes(const RightsTree &tree)
{
    std::vector<int> out;
    for (int i = 0; i < int(tree.nodes.size()); ++i)
        if (!tree.nodes[size_t(i)].top && tree.nodes[size_t(i)].children.empty())
            out.push_back(i);
    return out;
}

QString rightsInserts(const RightsTable &table, const QString &code, const RightsTree &tree)
{
    QString head = QStringLiteral("INSERT INTO %1 (%2, MOD_ID").arg(QLatin1String(table.table), QLatin1String(table.codeColumn));
    for (const char *c : kRightColumns)
        head += QStringLiteral(", ") + QLatin1String(c);
    // The owner code is quoted once into the head; each node then appends its MOD_ID and one
    // quoted character per cell, a blank included.
    head += QStringLiteral(") VALUES (") + QuotedStr(code) + QLatin1Char(',');
    QString sql;
    for (int i : storedNodes(tree)) {
        const RightsNode &n = tree.nodes[size_t(i)];
        sql += head + sqlInt(n.modId);
        for (char c : n.cells)
            sql += QLatin1Char(',') + QuotedStr(QString(QLatin1Char(c)));
        sql += QStringLiteral(");\n\r");
    }
    return sql;
}

} // namespace tovix::sys
