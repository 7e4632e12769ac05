#pragma once
// Decisions of the list forms that need no window: the list query with its
// conditions and the delete batch (the module rights: module_rights.h).
#include <QString>
#include <QStringList>

namespace tovix::basekit {

// The query joined to its non-empty conditions with " where " and " and ".
QString composeListSql(const QString &base, const QStringList &conditions);

// The delete batch for one or more keys: the template once per key, with %S
// and %s standing for the quoted key, the pieces joined with ";". A template
// may hold several statements. Empty when there is no key.
QString deleteBatch(const QString &deleteTemplate, const QStringList &keys);

} // namespace tovix::basekit
