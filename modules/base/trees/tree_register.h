#pragma once
// The tree registers (categories, regions, warehouses, departments) as
// descriptors, their statements, and the warehouse rights statements.
#include "platform/basekit/forms/list_logic.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace tovix::base {

struct TreeField {
    const char *column;  // in the table and the load query
    const char *object;  // the control's object name
    const char *caption;
    int width = 0;
    bool upper = false;
    bool notBlank = false;
};

struct TreeRegister {
    int code = 0;
    const char *treeSql;
    const char *keyField;
    const char *parentField;
    const char *deleteSql; // "%S" stands for the quoted key
    const char *table;
    std::vector<TreeField> fields; // [0] the code, [1] the name
    const char *loadSql;   // the quoted code and ")" are appended
    const char *checkCaption;
    const char *existsSql; // the quoted code is appended
    const char *takenMessage;
    // Insert columns: the fields' columns, "PYM" (pinyin of the trimmed name)
    // and "OID" (the parent). Positional: the insert names no columns.
    std::vector<const char *> insertColumns;
    bool positionalInsert = false;
    std::vector<const char *> updateColumns;
    bool trimUpdate = false; // the update writes trimmed values
    const char *caption;
    int cardWidth = 0, cardHeight = 0;
    // What a refusal calls a node, and the rows that keep one from being deleted.
    const char *noun = "";
    std::vector<tovix::basekit::DeleteGuard> guards = {};
};

const TreeRegister &categoryRegister();   // 104
const TreeRegister &regionRegister();     // 111
const TreeRegister &warehouseRegister();  // 107
const TreeRegister &departmentRegister(); // 108
const std::vector<const TreeRegister *> &treeRegisters();

using TreeValues = std::map<QString, QString>; // by upper-case column

QString treeInsertSql(const TreeRegister &reg, const TreeValues &values, const QString &parent);
QString treeUpdateSql(const TreeRegister &reg, const TreeValues &values, const QString &selectedCode);
QString treeLoadSql(const TreeRegister &reg, const QString &code);
QString treeExistsSql(const TreeRegister &reg, const QString &code);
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
