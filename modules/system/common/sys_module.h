#pragma once
// The code table's row is Basekit's module row (module_entry.h); an area
// that still names it SysModule reads it through here.
#include "platform/basekit/forms/module_entry.h"

namespace tovix::sys {

using SysModule = tovix::basekit::ModuleRow;
using tovix::basekit::dialogModule;
using tovix::basekit::listModule;
using tovix::basekit::singleListModule;

} // namespace tovix::sys
