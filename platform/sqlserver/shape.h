#pragma once
// Translations by statement shape: texts that differ only in the values of
// their literals share one program, the literals bound as parameters.
#include "platform/sqlserver/lexer.h"
#include "platform/sqlserver/translator.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::detail {

// The lifts of a program whose parameters are still in its SQL (a literal
// written out again after all, a normalised date say, leaves an unused one).
std::vector<bool> usedLifts(const Program &program);

// The text with the chosen literals replaced by other values of their kind
// and digit layout: variant 0 gives longer texts and other digits, variant 1
// empty texts and ones. A program that is the same for the text and both
// variants does not depend on those literals' values.
std::string probeText(std::string_view text, const std::vector<Literal> &literals,
                      const std::vector<bool> &replace, int variant);

// Same SQL, parameters, result columns and control steps.
bool sameProgram(const Program &a, const Program &b);

} // namespace tovix::sql::detail
