// The registry of lent forms: a caller gets the form by its interface, or one
// message when the table, the library or the form is missing.
#include "platform/basekit/forms/lent_forms.h"

#include "platform/basekit/forms/dialog_form.h"
#include "tests/support/form_testing/form_test.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

using namespace tovix::basekit;
using tovix::testing::FormTest;

namespace {

class FakeMemberCard : public TFrm_Base_Dialog, public MemberCard {
    Q_OBJECT
    Q_INTERFACES(tovix::basekit::MemberCard)
public:
    using TFrm_Base_Dialog::TFrm_Base_Dialog;
    void SetStatus() override { ++prepared; }
    QString newVipCode() const override { return QStringLiteral("*K%1").arg(prepared); }
    int prepared = 0;
};

class LentFormsTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        LentForms::instance().setLibraryDir(dir.path());
    }
    void TearDown() override
    {
        LentForms::instance().setLibraryDir({});
        FormTest::TearDown();
    }
    void writeTable(const QString &rows)
    {
        QFile f(dir.filePath("lent_forms.tsv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("# interface  library\n" + rows).toUtf8());
    }

    QTemporaryDir dir;
};

TEST_F(LentFormsTest, AMissingTableRowLibraryOrFormIsOneMessage)
{
    // A library that loads but lends nothing: one of the platform's own.
    const QString platformLibrary = QCoreApplication::applicationDirPath() + "/libtovix_basekit_forms.so";
    ASSERT_TRUE(QFile::exists(platformLibrary));
    struct Case {
        const char *what;
        QString table; // empty: no table file
        QString says;
    };
    const Case cases[] = {
        {"no table", {}, "读不到借用窗体表"},
        {"no row", "tovix.lent.ItemCard RV_BASE\n", "没有登记提供它的模块库"},
        {"library missing", "tovix.lent.MemberCard   RV_GONE  # not built\n", "找不到模块库"},
        {"library lends nothing", "tovix.lent.MemberCard RV_EMPTY\n", "没有提供它"},
    };
    ASSERT_TRUE(QFile::link(platformLibrary, dir.filePath("libRV_EMPTY.so")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.filePath("lent_forms.tsv"));
        if (!c.table.isEmpty())
            writeTable(c.table);
        sink->clear();
        QWidget owner;
        const auto card = borrowForm<MemberCard>(&owner);
        EXPECT_FALSE(card);
        EXPECT_EQ(card.form, nullptr);
        EXPECT_TRUE(owner.findChildren<TFrm_Base *>().isEmpty());
        ASSERT_EQ(sink->messages().size(), 1u);
        EXPECT_EQ(sink->messages().back().kind, MsgFailure);
        EXPECT_TRUE(sink->lastText().startsWith("无法打开会员资料:")) << sink->lastText().toStdString();
        EXPECT_TRUE(sink->lastText().contains(c.says)) << sink->lastText().toStdString();
    }
}

TEST_F(LentFormsTest, AFakeIsLentByItsInterfaceUntilItsScopeEnds)
{
    writeTable("tovix.lent.MemberCard RV_GONE\n");
    QWidget owner;
    {
        auto fake = ScopedLentForm::of<MemberCard>([](QWidget *o) { return new FakeMemberCard(o); });
        const auto card = borrowForm<MemberCard>(&owner);
        ASSERT_TRUE(card);
        EXPECT_EQ(card.form->parentWidget(), &owner);
        card->SetStatus();
        EXPECT_EQ(card->newVipCode(), "*K1");
        EXPECT_TRUE(sink->messages().empty());
    }
    // Gone with its scope: the table's library is asked for, and is missing.
    EXPECT_FALSE(borrowForm<MemberCard>(&owner));
    EXPECT_TRUE(sink->lastText().contains("找不到模块库"));
}

TEST_F(LentFormsTest, AFormWithoutTheInterfaceIsFreedAndReported)
{
    QPointer<TFrm_Base> made;
    auto wrong = ScopedLentForm::of<ItemCard>([&](QWidget *o) { return made = new TFrm_Base_Dialog(o); });
    QWidget owner;
    EXPECT_FALSE(borrowForm<ItemCard>(&owner));
    EXPECT_TRUE(made.isNull());
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_TRUE(sink->lastText().startsWith("无法打开商品资料:"));
}

TEST_F(LentFormsTest, ALenderWithNoFormForTheSettingsAnswersNothingQuietly)
{
    auto none = ScopedLentForm::of<ItemCard>([](QWidget *) { return nullptr; });
    QWidget owner;
    EXPECT_FALSE(borrowForm<ItemCard>(&owner));
    EXPECT_TRUE(sink->messages().empty());
}

} // namespace

#include "lent_forms_test.moc"
