#pragma once
// The list of a family's documents (its heads) and the list's filter, told
// apart by the descriptor; a document's own list derives from DocumentList.
#include "modules/documents/document_editor.h"
#include "platform/basekit/forms/described_filter.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/entry_head_form.h"

#include <QPointer>

class QLabel;
class QLineEdit;

namespace tovix::widgets {
class TLinkEdit;
class TBase_Link;
}

namespace tovix::documents {

class DocumentFilter : public tovix::basekit::DescribedFilter {
    Q_OBJECT
public:
    DocumentFilter(const DocumentDescriptor &d, QWidget *owner = nullptr);
    ~DocumentFilter() override;

    const DocumentDescriptor &Document;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr; // number range
    tovix::widgets::TLinkEdit *KH_ID = nullptr;
    QLabel *KG_NAME = nullptr;
    // Warehouse documents: the warehouse (readable ones), usable only while
    // the warehouse choice is not fixed for reading (G_CKCOUNT_R); receipts:
    // the supplier's delivery-note number.
    tovix::widgets::TLinkEdit *CK_ID = nullptr;
    QLabel *CK_NAME = nullptr;
    QLineEdit *GYS_NOID = nullptr;
    // A second warehouse (every warehouse, always usable).
    tovix::widgets::TLinkEdit *ck_id1 = nullptr;
    // The lookups under KH_ID, CK_ID (the warehouse's only while usable) and ck_id1.
    QPointer<tovix::widgets::TBase_Link> KHLookup, CKLookup, CK1Lookup;

    // The last 30 days (or yesterday and today, as the descriptor says).
    void InitForm() override;
    using TFrm_Sys_Filter::InitForm;

protected:
};

class DocumentList : public tovix::basekit::TFrm_Base_Entry_Head {
    Q_OBJECT
public:
    DocumentList(const DocumentDescriptor &d, QWidget *owner = nullptr);

    const DocumentDescriptor &Document;
    DocumentEditor *Editor = nullptr;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Entry_Head::InitForm;
    // Suspends or resumes the current document, or every selected one, in
    // one batch; on failure nothing flips.
    void Act_CheckExecute() override;
    // A list of documents only looked at offers no adding, copying or editing.
    void applyRights() override;

protected:
    // The editor the list opens its documents with (its EditForm), given the
    // call record and the slots: createEditor's, kept as Editor. A member
    // with an editor of its own kind returns that, and Editor stays null.
    virtual tovix::basekit::RecordEditor *listEditor(const tovix::basekit::Trecord &r,
                                                     const tovix::basekit::BodyParams &body);
    virtual DocumentEditor *createEditor() { return new DocumentEditor(Document, this); }
    virtual DocumentFilter *createFilter() { return new DocumentFilter(Document, this); }
    // The seventeen slots the list and its editor take for this record: the
    // body's, the head query built for the user where the list builds one.
    virtual tovix::basekit::BodyParams listBody(const tovix::basekit::Trecord &) const;
    // Whether a list column of the descriptor is shown.
    virtual bool listColumnShown(const tovix::basekit::ColumnDescription &) const { return true; }
    // Whether an approved document is kept from deletion.
    virtual bool approvedLocked() const { return false; }
};

} // namespace tovix::documents
