#pragma once
// A user's right on a warehouse as sys_USER_CK keeps it: a row lets the user
// read the warehouse, W 1 also write. Both the warehouse's rights dialog and
// the user editor store their ticks by this one rule.
#include <QString>

namespace tovix::basekit {

struct WarehouseRight {
    QString userId = {};
    QString warehouse = {};
    bool read = false;
    bool write = false; // implies read
};

// The row's insert ("" when neither read nor write is ticked): W from write.
QString warehouseRightInsert(const WarehouseRight &right);

} // namespace tovix::basekit
