#pragma once
// The flat registers (staff, units, delivery and payment methods, currencies)
// as descriptors: the list's queries, the record with its card, the guards.
#include "platform/basekit/forms/register_form.h"

#include <QString>
#include <vector>

namespace tovix::base {

using tovix::basekit::RegisterDescription;

const RegisterDescription &staffRegister();    // 112
const RegisterDescription &unitRegister();     // 103
const RegisterDescription &deliveryRegister(); // 123
const RegisterDescription &paymentRegister();  // 124
const RegisterDescription &currencyRegister(); // 125
const std::vector<const RegisterDescription *> &flatRegisters();

// The staff filter's condition over code, name, telephone and pinyin ("" for
// blank text; the text is matched as typed).
QString staffFilterCondition(const QString &text);

// The commission: a number not above 1; refuses with the notice otherwise.
void checkCommission(const QString &text, const QString &caption);

} // namespace tovix::base
