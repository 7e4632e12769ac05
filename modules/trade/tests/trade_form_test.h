#pragma once
// The fixture the trade forms' tests share: the document forms' fixture on
// RV_CK's entry (ProcDLL2).
#include "tests/support/form_testing/document_form_test.h"

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

namespace tovix::trade::testing {

template <class Editor>
class TradeFormTest : public tovix::testing::DocumentFormTest<&ProcDLL2, Editor> {};

} // namespace tovix::trade::testing
