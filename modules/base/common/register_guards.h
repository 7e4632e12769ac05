#pragma once
// What keeps a register row from being deleted: the rows that use it, as
// guards of the register's delete template.
#include "platform/basekit/forms/list_logic.h"

#include <initializer_list>
#include <vector>

namespace tovix::base {

using tovix::basekit::DeleteGuard;

// Rows of table name the register row in column; the refusal says it is used
// by user ("已被<user>使用").
DeleteGuard usedBy(const char *table, const char *column, const QString &user);
// Rows of the register's own table name it as their parent.
DeleteGuard hasChildren(const char *table, const char *parentColumn, const QString &children);
// others, then the documents among tables that name the register row in
// column, each refusal naming its kind of document.
std::vector<DeleteGuard> documentsUsing(const char *column, std::initializer_list<const char *> tables,
                                        std::vector<DeleteGuard> others = {});

} // namespace tovix::base
