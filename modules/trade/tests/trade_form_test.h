#pragma once
// The fixture the trade forms' tests share: the document forms' fixture on
// RV_CK's entry (ProcDLL2), the stock period open since 2000 so that the
// documents' dates never fall into a closed month.
#include "tests/support/form_testing/document_form_test.h"

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

namespace tovix::trade::testing {

template <class Editor>
class TradeFormTest : public tovix::testing::DocumentFormTest<&ProcDLL2, Editor> {
protected:
    void SetUp() override
    {
        tovix::testing::DocumentFormTest<&ProcDLL2, Editor>::SetUp();
        this->db->run("UPDATE sys_co SET CK_END_DATE='2000-01-01'");
    }
};

} // namespace tovix::trade::testing
