#pragma once
// The tree registers (categories, regions, warehouses, departments) as
// descriptors, their statements, and the warehouse rights statements.
#include "platform/basekit/forms/register_form.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tovix::base {

using tovix::basekit::RegisterDescription;

const RegisterDescription &categoryRegister();   // 104
const RegisterDescription &regionRegister();     // 111
const RegisterDescription &warehouseRegister();  // 107
const RegisterDescription &departmentRegister(); // 108
const std::vector<const RegisterDescription *> &treeRegisters();

// ---------------------------------------------------------------- warehouse rights

// One listed user's rights on the warehouse.
struct UserWarehouseRight {
    QString userId;
    bool read = false;
    bool write = false;
};

// The valid users with their rights on the warehouse (G: the first two
// characters of the user code, for grouping).
QString warehouseRightsSql(const QString &warehouse);

// Codes compared as the database compares them.
bool sameCode(const QString &a, const QString &b);

// The statements that store the listed users' rights on the loaded warehouse
// when it is the one being saved ("" otherwise): the listed users' rows of
// the warehouse are deleted, then a row per user with a right (W 1 for write,
// 0 for read only). Rows of users not listed stay.
QString warehouseRightsStatements(const QString &loaded, const QString &warehouse,
                                  const std::vector<UserWarehouseRight> &rows);

} // namespace tovix::base
