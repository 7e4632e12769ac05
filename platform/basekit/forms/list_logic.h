#pragma once
// Decisions of the list forms that need no window: the list query with its
// conditions, the delete batch, the module rights and the cost hiding.
#include <QString>
#include <QStringList>
#include <array>

namespace tovix::basekit {

// The query joined to its non-empty conditions with " where " and " and ".
QString composeListSql(const QString &base, const QStringList &conditions);

// The delete batch for one or more keys: the template once per key, with %S
// and %s standing for the quoted key, the pieces joined with ";". A template
// may hold several statements. Empty when there is no key.
QString deleteBatch(const QString &deleteTemplate, const QStringList &keys);

// Module rights: eleven flags in the order read all, read department, read
// own, new, modify, delete, print, export, see cost, approve, change price.
struct ModuleRights {
    enum Right {
        ReadAll, ReadDepartment, ReadOwn, New, Modify, Delete, Print, Export, SeeCost, Approve, ChangePrice,
    };
    std::array<bool, 11> flags{};
    bool has(Right r) const { return flags[size_t(r)]; }
    // From eleven characters, '1' granted.
    static ModuleRights fromText(const QString &elevenFlags);
    static ModuleRights all();
    // Granted in either.
    ModuleRights operator|(const ModuleRights &o) const;
};

// The rights rows of a user for a module: the user's own row and the rows of
// the user's roles (one row each, the eleven columns in order).
QString moduleRightsSql(const QString &userId, int moduleCode);

} // namespace tovix::basekit
