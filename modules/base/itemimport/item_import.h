#pragma once
// The item list's "导入": opens the new-item import on the list, modally; the
// items it creates are appended to the list's data set.
namespace tovix::basekit {
class TFrm_Base_Outer;
}

namespace tovix::base {

void openItemImport(tovix::basekit::TFrm_Base_Outer &list);

} // namespace tovix::base
