#pragma once
// Where each row of a tree register goes: the plain rules of TFrm_Base_Node.
#include <QString>
#include <QStringList>
#include <vector>

namespace tovix::basekit {

// For each row, the index of its parent row, or -1 for the top level. A row
// whose parent is the root value, missing, itself, or part of a loop goes to
// the top level, so every row is reachable. Codes compare as the database
// compares them (case-insensitive, trailing blanks ignored).
std::vector<int> treeParents(const QStringList &codes, const QStringList &parents, const QString &root);

// "code name" of a node.
QString nodeCaption(const QString &code, const QString &name);

} // namespace tovix::basekit
