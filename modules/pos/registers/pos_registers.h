#pragma once
// The POS registers (terminals, shift classes, points rules) as register
// descriptions: the list's query, key and delete guards, its columns, the
// record with its card (controls, code check, statements).
#include "platform/basekit/forms/register_form.h"

namespace tovix::pos {

using tovix::basekit::RegisterDescription;

const RegisterDescription &terminalRegister();   // D701
const RegisterDescription &shiftClassRegister(); // D711
const RegisterDescription &pointsRuleRegister(); // D705

// The terminal's refusal while it has bills no daily close has taken.
inline constexpr const char *kTerminalHasOpenBills = "该终端还有未日结的销售单,不能删除!";

} // namespace tovix::pos
