#pragma once
// The flat registers (staff, units, delivery and payment methods, currencies)
// as descriptors: the list's queries, the record with its card, the guards.
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/forms/record_card.h"
#include "platform/basekit/forms/record_description.h"

#include <QString>
#include <vector>

namespace tovix::base {

// One register: the list, the record card and its statements.
struct FlatRegister {
    int code = 0;
    const char *listSql = "";
    const char *deleteSql = ""; // "%S" stands for the quoted key
    tovix::basekit::RecordDescription record = {};
    tovix::basekit::RecordCardDescription card = {};
    // What a refusal calls a row, and the rows that keep one from being deleted.
    const char *noun = "";
    std::vector<tovix::basekit::DeleteGuard> guards = {};
};

const FlatRegister &staffRegister();    // 112
const FlatRegister &unitRegister();     // 103
const FlatRegister &deliveryRegister(); // 123
const FlatRegister &paymentRegister();  // 124
const FlatRegister &currencyRegister(); // 125
const std::vector<const FlatRegister *> &flatRegisters();

// The list's delete template: refused while a guard finds the row in use.
QString deleteTemplate(const FlatRegister &reg);

// The staff filter's condition over code, name, telephone and pinyin ("" for
// blank text; the text is matched as typed).
QString staffFilterCondition(const QString &text);

// The commission: a number not above 1; refuses with the notice otherwise.
void checkCommission(const QString &text, const QString &caption);

} // namespace tovix::base
