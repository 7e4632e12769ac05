// libRV_POS.so as its callers reach it: the host through the plug-in table
// and ProcDLL7, the till by borrowing its member card.
#include "modules/pos/pos_entry.h"

#include "backoffice/plugin_loader.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/lent_forms.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QLineEdit>
#include <QPointer>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::FormTest;
using tovix::testing::RecordingHost;

namespace {

QString programDir() { return QCoreApplication::applicationDirPath(); }

using PosEntry = FormTest;

TEST_F(PosEntry, HostOpensThe7xxCodesThroughTheLibrary)
{
    // The host's loader on the program folder, with the table it ships.
    tovix::host::PluginLoader loader(programDir());
    for (int code : {700, 701, 750, 799}) {
        SCOPED_TRACE(code);
        sink->clear();
        RecordingHost host;
        EXPECT_TRUE(loader.open(tovix::testing::moduleRecord(code), host)) << sink->lastText().toStdString();
        // No form of these codes is made yet: each is answered, none opens.
        ASSERT_EQ(sink->messages().size(), 1u);
        EXPECT_EQ(sink->lastText(), "模块未制作" + QString::number(code));
        EXPECT_EQ(sink->messages().back().kind, MsgNotice);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_EQ(host.redraws, 0);
    }
}

class TillCard : public DbFormTest {};

TEST_F(TillCard, TillBorrowsTheCardAndRegistersAMember)
{
    // Made once with the sale screen as owner, freed with it.
    auto saleScreen = std::make_unique<QWidget>();
    const auto borrowed = borrowForm<MemberCard>(saleScreen.get());
    ASSERT_TRUE(borrowed) << sink->lastText().toStdString();
    QPointer<TFrm_Base> card = borrowed.form;
    EXPECT_EQ(card->parentWidget(), saleScreen.get());

    const std::pair<const char *, const char *> members[] = {{"K1", "张三"}, {"K2", "李四"}};
    for (const auto &[no, name] : members) {
        SCOPED_TRACE(no);
        borrowed->SetStatus();
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            settle();
            auto *number = f.findChild<QLineEdit *>("Edit1");
            auto *person = f.findChild<QLineEdit *>("Edit2");
            ASSERT_TRUE(number && person);
            tovix::testing::typeText(number, no);
            tovix::testing::typeText(person, name);
            QTest::keyClick(person, Qt::Key_F2);
        });
        card->ShowModal();
    }
    EXPECT_EQ(borrowed->newVipCode(), "*K2");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D702"), 2);

    saleScreen.reset();
    EXPECT_TRUE(card.isNull());
}

} // namespace
