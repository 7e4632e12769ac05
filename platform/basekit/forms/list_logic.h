#pragma once
// Decisions of the list forms that need no window: the list query with its
// conditions and the delete batch (the module rights: module_rights.h).
#include <QString>
#include <QStringList>
#include <vector>

namespace tovix::basekit {

// The query joined to its non-empty conditions with " where " and " and ".
QString composeListSql(const QString &base, const QStringList &conditions);

// The delete batch of one or more rows: each row's statement (which may
// hold several), the pieces joined with ";". Empty when there is no row.
QString deleteBatch(const QStringList &rowStatements);
// The same for keys: the template once per key, with %S and %s standing for
// the quoted key.
QString deleteBatch(const QString &deleteTemplate, const QStringList &keys);

// A register row in use: rows of `table` name it in `column`. By default the
// column holds the row's key; `of` names another column of the register row
// whose value it holds. `where` narrows the using rows (alias U). A guard
// with a `message` refuses with that text in place of naming the row.
struct DeleteGuard {
    QString table;
    QString column;
    QString what;  // the use, as the refusal names it: "已被商品使用"
    QString where = {};
    QString of = {};
    QString message = {};
};

// The register a delete template guards: its table, key column and what
// the refusal calls one of its rows ("单位").
struct GuardedRegister {
    QString table;
    QString key;
    QString noun;
};

// The RAISERROR of a delete template (%S for the quoted key) that refuses a
// row: before + key + after. The key is RAISERROR's argument, never part of
// its message, where a % in a code would be read as a mark.
QString keyRefusal(const QString &before, const QString &after);

// The refusal of a row in use: noun【key】what,不能删除!
QString inUseMessage(const GuardedRegister &reg, const QString &key, const DeleteGuard &guard);

// A delete template (%S for the quoted key) that first refuses the row while
// any guard finds a use of it, each with its own message; the check runs in
// the delete batch, so a refused key deletes nothing of the batch.
QString guardedDeleteTemplate(const GuardedRegister &reg, const std::vector<DeleteGuard> &guards,
                              const QString &deleteTemplate);

} // namespace tovix::basekit
