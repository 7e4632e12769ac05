#pragma once
// What the partner and account form tests share: a database with a region
// and a delivery method, the module opened through ProcDLL1 as the host
// opens it, and keys typed as a user types them.
#include "modules/base/partners/cash_bank_forms.h"
#include "modules/base/partners/partner_forms.h"
#include "platform/basekit/module_host.h"
#include "platform/basekit/module_rights.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "tests/support/form_testing/form_test.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <vector>

extern "C" void ProcDLL1(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

namespace tovix::base::testing {

class FakeHost : public tovix::basekit::ModuleHost {
public:
    QWidget frameWidget;
    std::vector<QPointer<QWidget>> added;
    QWidget *frame() override { return &frameWidget; }
    void addModuleForm(QWidget *form) override { added.emplace_back(form); }
    void redrawFrame() override {}
};

class PartnerFormTest : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        tovix::basekit::U_glo().GPARAM6 = 0;
        db->run("INSERT INTO D1002 (ADDR_ID, ADDR_NAME, OID) VALUES ('01', '华南', 'Z')");
        db->run("INSERT INTO D1002 (ADDR_ID, ADDR_NAME, OID) VALUES ('02', '华北', 'Z')");
        db->run("INSERT INTO D1011 (SEND_ID, SEND_NAME) VALUES ('01', '自提')");
    }
    void TearDown() override
    {
        delete host;
        DbFormTest::TearDown();
    }

    // Opens the module as the host does, with every right (or the given
    // ones); the filter dialog of a partner list is answered by filter().
    template <class Form>
    Form *open(int code, const QString &rights = QStringLiteral("11111111111"))
    {
        tovix::basekit::Trecord r;
        r.modcode = code;
        r.str[0] = QString::number(code);
        tovix::basekit::putRights(r, tovix::basekit::ModuleRights::fromText(rights));
        delete host;
        host = new FakeHost;
        {
            tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) { filter(f); });
            ProcDLL1(&r, host);
        }
        auto forms = host->frameWidget.findChildren<Form *>(Qt::FindDirectChildrenOnly);
        return forms.isEmpty() ? nullptr : forms.front();
    }
    // The filter dialog when a list opens: OK with nothing typed.
    std::function<void(tovix::basekit::TFrm_Base &)> filter = [](tovix::basekit::TFrm_Base &f) {
        activate(&f);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };

    // Types into an edit as a user does: focus, replace, text (an input
    // method commits Chinese text at once).
    static void type(QLineEdit *e, const QString &text)
    {
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 128;
        if (latin)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
    }
    static QStringList column(tovix::widgets::ClientDataSet *ds, const QString &field)
    {
        QStringList out;
        const int keep = ds->recNo();
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName(field)->asString();
        ds->setRecNo(keep);
        return out;
    }

    FakeHost *host = nullptr;
};

} // namespace tovix::base::testing
