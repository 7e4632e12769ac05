#pragma once
// The lookup dialogs hung under lookup edits, by kind. The lookup library
// lends a factory for each kind when it loads (as plug-ins lend forms):
//
//   const bool lent = tovix::basekit::LookupDialogs::instance().lend(
//       LookupDialog::Staff, [](QWidget *owner, TLinkEdit *edit, const LookupSource &) { ... });
//
// A form, or the card builder for a field whose record names a dialog, asks
// for the kind:
//
//   hangLookupDialog(records::staff(), YW_ID, this);
//   hangLookupDialog(LookupDialog::Units, DW_ID, this, {.warehouse = CK_ID, .item = wl_id, .unitLabel = ADW});
//
// Tests install fakes with ScopedLookupDialog. A kind nobody lends hangs
// nothing.
#include "platform/basekit/forms/record_description.h"

#include <functional>
#include <map>

class QLabel;
class QLineEdit;
class QWidget;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
} // namespace tovix::widgets

namespace tovix::basekit {

// What a dialog reads besides its edit.
struct LookupSource {
    // Items: only those the warehouse stocks; units: with item, the warehouse
    // the item's units are stocked in.
    tovix::widgets::TLinkEdit *warehouse = nullptr;
    // Units: only those of this edit's item (read each time the list loads),
    // the picked row's unit row (ADW) into unitLabel.
    QLineEdit *item = nullptr;
    QLabel *unitLabel = nullptr;
};

// Makes the dialog of one kind under owner, picking for edit.
using LookupDialogFactory =
    std::function<tovix::widgets::TBase_Link *(QWidget *owner, tovix::widgets::TLinkEdit *edit, const LookupSource &)>;

class LookupDialogs {
public:
    // The registry of the process.
    static LookupDialogs &instance();

    // Registers the factory of kind; a later registration replaces an
    // earlier one. Returns true, for static initialisers.
    bool lend(LookupDialog kind, LookupDialogFactory factory);
    // Removes the factory of kind (a test's fake going away).
    void withdraw(LookupDialog kind);
    // The registered factory of kind, if any.
    LookupDialogFactory factory(LookupDialog kind) const;

private:
    LookupDialogs() = default;
    std::map<LookupDialog, LookupDialogFactory> factories_;
};

// The dialog of kind made under owner and hung under edit as its MyForm; null
// (nothing hung) without an edit, for None or a kind nobody lends. A form
// owner enrols it with its pop-ups (TFrm_Base::closeOnQuit).
tovix::widgets::TBase_Link *hangLookupDialog(LookupDialog kind, tovix::widgets::TLinkEdit *edit, QWidget *owner,
                                             const LookupSource &source = {});
// The dialog the record names (RecordDescription::dialog).
tovix::widgets::TBase_Link *hangLookupDialog(const RecordDescription &record, tovix::widgets::TLinkEdit *edit,
                                             QWidget *owner, const LookupSource &source = {});

// Installs a factory for the life of the object and puts back what was there
// (tests' fakes).
class ScopedLookupDialog {
public:
    ScopedLookupDialog(LookupDialog kind, LookupDialogFactory factory);
    ~ScopedLookupDialog();
    ScopedLookupDialog(const ScopedLookupDialog &) = delete;
    ScopedLookupDialog &operator=(const ScopedLookupDialog &) = delete;

private:
    LookupDialog kind_;
    LookupDialogFactory old_;
};

} // namespace tovix::basekit
