#pragma once
// The check every library's entry test makes of its code table: each code
// opens a new form of its own in the host's frame, as the host opens it.
#include "platform/basekit/forms/module_entry.h"
#include "platform/basekit/module_host.h"

#include <QString>
#include <functional>
#include <set>
#include <vector>

namespace tovix::basekit {
class TFrm_Base_Common;
}

namespace tovix::testing {

class RecordingHost;

// Opens the code of each row of a library's table (a list) through entry in
// a host of its own (a filter shown on opening is cancelled) and expects one
// form in the frame: a TFrm_Base_Common of a class no other code opens,
// titled with the row's caption,
// with the code as Tag and UserParam1 and the frame as parent; a second call
// puts a second, new form there. each (when given) checks the first form
// further. A row without a form (its form still to come) opens nothing and
// answers "模块未制作" + code. A dialog row redraws the frame and shows its
// dialog modally (cancelled at once) with the record's six strings as user
// parameters, without Tag, and frees it. The class names of the forms.
std::set<QString> expectEachCodeOpensItsOwnForm(
    tovix::basekit::ModuleEntry entry, const std::vector<tovix::basekit::ModuleRow> &rows,
    const std::function<void(tovix::basekit::TFrm_Base_Common &form, RecordingHost &host)> &each = {});

} // namespace tovix::testing
