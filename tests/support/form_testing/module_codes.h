#pragma once
// The check every library's entry test makes of its code table: each code
// opens a new form of its own in the host's frame, as the host opens it.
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

struct ModuleCode {
    int code;
    QString caption;
};

// Opens each code through entry in a host of its own (a filter shown on
// opening is cancelled) and expects one form in the frame: a
// TFrm_Base_Common of a class no other code opens, titled with the caption,
// with the code as Tag and UserParam1 and the frame as parent; a second call
// puts a second, new form there. each (when given) checks the first form
// further. The class names of the forms.
std::set<QString> expectEachCodeOpensItsOwnForm(
    tovix::basekit::ModuleEntry entry, const std::vector<ModuleCode> &codes,
    const std::function<void(tovix::basekit::TFrm_Base_Common &form, RecordingHost &host)> &each = {});

// The codes and captions of a library's table (rows with code and caption).
template <class Rows>
std::vector<ModuleCode> moduleCodes(const Rows &rows)
{
    std::vector<ModuleCode> codes;
    for (const auto &row : rows)
        codes.push_back({row.code, QString(row.caption)});
    return codes;
}

} // namespace tovix::testing
