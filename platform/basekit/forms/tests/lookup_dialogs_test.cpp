// The registry of lookup dialogs: a form hangs the dialog of a kind, or of the
// kind its record names, from the factory lent for it; a test's fake stands
// in for the lookup library.
#include "platform/basekit/forms/lookup_dialogs.h"

#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/form_test.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace tovix::basekit;
using tovix::testing::FormTest;
using tovix::widgets::TBase_Link;
using tovix::widgets::TLinkEdit;

namespace {

// A fake dialog remembering what it was made for.
struct Made {
    QWidget *owner = nullptr;
    TLinkEdit *edit = nullptr;
    LookupSource source;
    int count = 0;
};

LookupDialogFactory fake(Made &made)
{
    return [&made](QWidget *owner, TLinkEdit *edit, const LookupSource &source) {
        made = {owner, edit, source, made.count + 1};
        return new TBase_Link(owner);
    };
}

using LookupDialogsTest = FormTest;

TEST_F(LookupDialogsTest, AFormHangsTheDialogLentForItsKind)
{
    TFrm_Base_Dialog form;
    auto *edit = new TLinkEdit(&form);
    auto *warehouse = new TLinkEdit(&form);
    Made staff, units;
    {
        ScopedLookupDialog staffLent(LookupDialog::Staff, fake(staff));
        ScopedLookupDialog unitsLent(LookupDialog::Units, fake(units));

        // by the record's kind
        TBase_Link *hung = hangLookupDialog(records::staff(), edit, &form);
        ASSERT_TRUE(hung);
        EXPECT_EQ(edit->MyForm.data(), hung);
        EXPECT_EQ(hung->parent(), &form);
        EXPECT_EQ(staff.count, 1);
        EXPECT_EQ(staff.edit, edit);
        // by kind, with what it reads besides its edit
        hung = hangLookupDialog(LookupDialog::Units, edit, &form, {.warehouse = warehouse});
        EXPECT_EQ(edit->MyForm.data(), hung);
        EXPECT_EQ(units.source.warehouse, warehouse);

        // nothing for no edit, a record naming none, or a kind nobody lends
        edit->MyForm = nullptr;
        EXPECT_FALSE(hangLookupDialog(records::staff(), nullptr, &form));
        EXPECT_FALSE(hangLookupDialog(records::units(), edit, &form));
        EXPECT_FALSE(hangLookupDialog(LookupDialog::Terminals, edit, &form));
        EXPECT_FALSE(edit->MyForm);
        EXPECT_EQ(staff.count, 1);
    }
    // The fakes went with their scope.
    EXPECT_FALSE(LookupDialogs::instance().factory(LookupDialog::Staff));
    EXPECT_FALSE(hangLookupDialog(records::staff(), edit, &form));
}

// Esc closes a showing lookup the form hung, not the form; with none
// showing it goes to the form (a dialog's cancel). A pop-up taken out of the
// order is passed by.
TEST_F(LookupDialogsTest, EscClosesTheShowingLookupBeforeTheForm)
{
    Made made;
    ScopedLookupDialog lent(LookupDialog::Staff, fake(made));
    TFrm_Base_Dialog form;
    auto *edit = new TLinkEdit(form.ClientPanel);
    form.ClientLayout->addWidget(edit);
    QPointer<TBase_Link> lookup = hangLookupDialog(records::staff(), edit, &form);
    ASSERT_TRUE(lookup);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    edit->setFocus();
    lookup->show();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(lookup->isVisible());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.closeFirstPopup());

    lookup->show();
    form.leaveOnQuit(lookup);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// A card's field hangs the dialog its record names, a narrowed record the
// dialog of its table with its own kind; Esc closes it before the card.
TEST_F(LookupDialogsTest, TheCardBuilderHangsWhatTheRecordNames)
{
    Made warehouses;
    ScopedLookupDialog lent(LookupDialog::Warehouses, fake(warehouses));
    TFrm_Base_Dialog form;
    auto *box = new QWidget(form.ClientPanel);
    form.ClientLayout->addWidget(box);
    CardBuilder card(form, box);
    const std::vector<FieldDescription> fields = {
        {.column = "CK_ID", .object = "CK_ID", .caption = "仓库", .lookup = &records::readableWarehouses(),
         .nameLabel = "CK_NAME"},
        {.column = "DW_ID", .object = "DW_ID", .caption = "单位", .lookup = &records::units(), .nameLabel = "DW_NAME"}};
    card.addFields(fields);
    auto *warehouse = qobject_cast<TLinkEdit *>(card.control("CK_ID"));
    auto *unit = qobject_cast<TLinkEdit *>(card.control("DW_ID"));
    ASSERT_TRUE(warehouse && unit);
    EXPECT_EQ(warehouse->CheckParam1, kReadableWarehouses);
    EXPECT_EQ(warehouses.edit, warehouse);
    ASSERT_TRUE(warehouse->MyForm);
    EXPECT_FALSE(unit->MyForm); // the units name no dialog

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    warehouse->setFocus();
    warehouse->MyForm->show();
    QTest::keyClick(warehouse, Qt::Key_Escape);
    EXPECT_FALSE(warehouse->MyForm->isVisible());
    EXPECT_TRUE(form.isVisible());
}

// The narrowed records keep their table's key, name and dialog.
TEST_F(LookupDialogsTest, NarrowedRecordsKeepTheirTable)
{
    const struct {
        const RecordDescription &narrowed, &table;
        int kind;
    } cases[] = {{records::writableWarehouses(), records::warehouses(), kWritableWarehouses},
                 {records::readableWarehouses(), records::warehouses(), kReadableWarehouses},
                 {records::accountsButTheSystems(), records::accounts(), kAccountsButTheSystems},
                 {records::customersOnly(), records::customers(), kCustomersOnly},
                 {records::suppliersOnly(), records::suppliers(), kSuppliersOnly}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.narrowed.lookupKind, c.kind);
        EXPECT_STREQ(c.narrowed.table, c.table.table);
        EXPECT_STREQ(c.narrowed.key, c.table.key);
        EXPECT_STREQ(c.narrowed.name, c.table.name);
        EXPECT_EQ(c.narrowed.dialog, c.table.dialog);
    }
    EXPECT_EQ(&records::partnersOnly(records::customers()), &records::customersOnly());
    EXPECT_EQ(&records::partnersOnly(records::suppliers()), &records::suppliersOnly());
    EXPECT_EQ(&records::partnersOnly(records::staff()), &records::staff());
}

} // namespace
