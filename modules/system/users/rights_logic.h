#pragma once
// The module rights of one user or role as the editors show and save them:
// the cells of a rights row, the tree of modules built from the rows, and
// the inserts that store the shown cells.
#include "platform/basekit/module_rights.h"
#include "platform/core/result_set.h"

#include <QString>
#include <array>
#include <vector>

namespace tovix::sys {

using RightCells = std::array<char, tovix::basekit::RightCount>;

// Where the rights are stored: the user's or the role's table and its code column.
struct RightsTable {
    const char *table;
    const char *codeColumn;
};
inline constexpr RightsTable kUserRights{"sys_USER_LIST", "USER_ID"};
inline constexpr RightsTable kRoleRights{"sys_USER_SP_LIST", "SP_ID"};

// The code whose rights an editor starts from: "EVERYONE" for a new record.
QString rightsOwner(const QString &mode, const QString &code);

// The modules in the trees (XH above 0, no separators) in menu order, with
// their defaults and the stored row of code (its columns prefixed with "T",
// TMOD_ID set when there is one).
QString rightsQuerySql(const RightsTable &table, const QString &code);

// A right cell as shown and saved: ' ' where the module's default is a
// single blank (the right does not apply); otherwise, with a stored row,
// '1' for a stored "1" and '0' for anything else; without one, the default
// ('1' for "1", else '0').
char rightCell(char defaultApplies, const QVariant &moduleDefault, bool stored, const QVariant &storedValue);
// The eleven cells of a row of rightsQuerySql.
RightCells rightCells(const tovix::ResultSet &rows, int row);

// The rights tree: top nodes (MAIN_ID 0) read "n name" and have no cells;
// below them each module reads its code, with its name and cells.
struct RightsNode {
    QString text;        // column 0
    QString name;        // column 1 (children)
    RightCells cells{};  // columns 2 to 12 (children)
    bool top = false;
    int modId = 0;
    int parent = -1;
    std::vector<int> children;
};

struct RightsTree {
    std::vector<RightsNode> nodes; // in depth-first order
    std::vector<int> roots;
};

// Built from the rows of rightsQuerySql (ordered by MAIN_ID, XH): the top
// nodes from the rows whose MAIN_ID is 0, each node's children from the rows
// under its code. Rows whose parent is not in the tree are left out, and a
// module already on the path from the root is not added again (a MAIN_ID
// cycle would not end).
RightsTree buildRightsTree(const tovix::ResultSet &rows);

// Flips a right cell of a node between "1" and "0" (a blank, or a top node,
// stays); true when the cell changed.
bool toggleRight(RightsTree &tree, int node, int right);

// The nodes whose rights are stored: those without children below a top
// node, in depth-first order.
std::vector<int> storedNodes(const RightsTree &tree);

// One insert per stored node with its shown cells, each followed by a line
// feed and a carriage return.
QString rightsInserts(const RightsTable &table, const QString &code, const RightsTree &tree);

} // namespace tovix::sys
