#pragma once
// The POS registers (terminals, shift classes, points rules) as descriptors:
// the list's query, key and delete template, its columns, the record with
// its card (controls, code check, statements) and the list row it writes.
#include "platform/basekit/forms/record_card.h"
#include "platform/basekit/forms/record_description.h"

#include <QString>

namespace tovix::pos {

struct PosRegister {
    const char *caption = "";   // the list's caption
    const char *listSql = "";
    const char *deleteSql = ""; // "%S" stands for the quoted key
    tovix::basekit::RecordDescription record = {};
    tovix::basekit::RecordCardDescription card = {};
    // The list offers adding and copying rows.
    bool adds = true;
    // Rows that keep a row from being deleted ("" none; %S the quoted key)
    // and the refusal, checked inside the delete batch.
    const char *keptWhile = "";
    const char *keptMessage = "";
};

const PosRegister &terminalRegister();   // D701
const PosRegister &shiftClassRegister(); // D711
const PosRegister &pointsRuleRegister(); // D705

// The terminal's refusal while it has bills no daily close has taken.
inline constexpr const char *kTerminalHasOpenBills = "该终端还有未日结的销售单,不能删除!";

// The list's delete template: a kept row is refused inside the batch, so a
// multi-row delete with one such row deletes nothing.
QString registerDeleteTemplate(const PosRegister &reg);

} // namespace tovix::pos
