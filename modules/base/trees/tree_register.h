#pragma once
// The tree registers (categories, regions, warehouses, departments) as
// descriptors, their statements, and the warehouse rights statements.
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/forms/record_card.h"
#include "platform/basekit/forms/record_description.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tovix::base {

// One tree register: the tree's query, the record with its card, the guards.
struct TreeRegister {
    int code = 0;
    const char *treeSql = "";
    const char *deleteSql = ""; // "%S" stands for the quoted key
    tovix::basekit::RecordDescription record = {};
    tovix::basekit::RecordCardDescription card = {}; // with the node's load query and parent column
    // What a refusal calls a node, and the rows that keep one from being deleted.
    const char *noun = "";
    std::vector<tovix::basekit::DeleteGuard> guards = {};
};

const TreeRegister &categoryRegister();   // 104
const TreeRegister &regionRegister();     // 111
const TreeRegister &warehouseRegister();  // 107
const TreeRegister &departmentRegister(); // 108
const std::vector<const TreeRegister *> &treeRegisters();

// The tree's delete template: refused while a guard finds the node in use.
QString treeDeleteTemplate(const TreeRegister &reg);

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
