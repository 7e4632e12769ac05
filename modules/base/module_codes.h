#pragma once
// The module codes RV_BASE opens: one row per code, the list form it creates
// and the form's caption. ProcDLL1 answers any other code with the plain box.
#include "platform/basekit/forms/module_entry.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace tovix::basekit {
class TFrm_Base_Common;
}

namespace tovix::base {

struct BaseModule {
    int code = 0;
    QString caption;
    std::function<tovix::basekit::TFrm_Base_Common *(QWidget *owner)> create;
};

// The rows, in code order.
const std::vector<BaseModule> &baseModules();
// The entry table built from the rows.
const tovix::basekit::ModuleTable &baseModuleTable();

} // namespace tovix::base
