#pragma once
// What the partner and account form tests share: a database with a region
// and a delivery method, and the module opened as the host opens it with its
// list's filter answered.
#include "modules/base/partners/cash_bank_forms.h"
#include "modules/base/partners/partner_forms.h"
#include "modules/base/tests/base_form_test.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"

#include <QTest>
#include <functional>

namespace tovix::base::testing {

class PartnerFormTest : public BaseFormTest {
protected:
    void SetUp() override
    {
        BaseFormTest::SetUp();
        tovix::basekit::U_glo().GPARAM6 = 0;
        db->run("INSERT INTO D1002 (ADDR_ID, ADDR_NAME, OID) VALUES ('01', '华南', 'Z')");
        db->run("INSERT INTO D1002 (ADDR_ID, ADDR_NAME, OID) VALUES ('02', '华北', 'Z')");
        db->run("INSERT INTO D1011 (SEND_ID, SEND_NAME) VALUES ('01', '自提')");
    }
    // Opens the module as the host does, with every right (or the given
    // ones); the filter dialog of a partner list is answered by filter().
    template <class Form>
    Form *open(int code, const QString &rights = QStringLiteral("11111111111"))
    {
        return openHosted<Form>(code, rights, [&](tovix::basekit::TFrm_Base &f) { filter(f); });
    }
    // The filter dialog when a list opens: OK with nothing typed.
    std::function<void(tovix::basekit::TFrm_Base &)> filter = [](tovix::basekit::TFrm_Base &f) {
        activate(&f);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };

    static QStringList column(tovix::data::ClientDataSet *ds, const QString &field)
    {
        QStringList out;
        const int keep = ds->recNo();
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName(field)->asString();
        ds->setRecNo(keep);
        return out;
    }
};

} // namespace tovix::base::testing
