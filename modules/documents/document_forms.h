#pragma once
// The family of documents without warehouse or approval, written once and
// told apart by its descriptor: the list of heads, the editor of one
// document (head over lines) and the filter of the list. A document's own
// classes derive from these and choose their descriptor.
#include "modules/documents/document_descriptor.h"
#include "modules/documents/document_steps.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/entry_head_form.h"

#include <QPointer>
#include <memory>

class QLabel;
class QLineEdit;

namespace tovix::widgets {
class TLinkEdit;
class TColumnEh;
}
namespace tovix::lookup {
class TFrm_Sys_BJ;
}
namespace tovix::widgets {
class TBase_Link;
}
namespace tovix::widgets {
class DateEdit;
}
namespace tovix::basekit {
class CardBuilder;
}

namespace tovix::documents {

// Whether the grid column shows the field name (compared without case); false
// for no column.
bool isColumn(const tovix::widgets::TColumnEh *c, const QString &name);
inline bool isColumn(const tovix::widgets::TColumnEh *c, const char *name)
{
    return isColumn(c, QString::fromLatin1(name));
}

class DocumentFilter : public tovix::basekit::TFrm_Sys_Filter {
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
    // The partner lookup under KH_ID.
    QPointer<tovix::widgets::TBase_Link> KHLookup;

    // The last 30 days (or yesterday and today, as the descriptor says).
    void InitForm() override;
    using TFrm_Sys_Filter::InitForm;
    // The caption and condition; a from-date after the to-date is refused
    // and the dialog stays open.
    void btn_okClick() override;

protected:
    // Escape while the partner lookup shows closes only the lookup.
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

private:
    std::unique_ptr<tovix::basekit::CardBuilder> card_;
};

class DocumentEditor : public tovix::basekit::Tfrm_Base_Entry_Body {
    Q_OBJECT
public:
    DocumentEditor(const DocumentDescriptor &d, QWidget *owner = nullptr);
    ~DocumentEditor() override;

    const DocumentDescriptor &Document;
    QLineEdit *Edit1 = nullptr; // the number
    tovix::widgets::TLinkEdit *KH_ID = nullptr;
    tovix::widgets::DateEdit *BDATE = nullptr, *JDATE = nullptr;
    QLineEdit *NOTE = nullptr;
    QLabel *EDATE = nullptr;
    QLabel *Lab_over = nullptr; // "执行完毕"
    QPointer<tovix::lookup::TFrm_Sys_BJ> PricePicker;
    // The lookups under the partner, delivery-method, payment-method,
    // salesman and account edits (null where the head has no such edit).
    QPointer<tovix::widgets::TBase_Link> KHLookup, SELookup, FSLookup, YWLookup, JYLookup;

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;
    void ColumnClick() override;
    void Act_SaveExecute() override;
    // Closes the first showing of the partner, delivery-method, price,
    // payment-method and salesman pop-ups; with none showing, quits.
    void Act_QuitExecute() override;
    void Act_TMExecute() override;
    // The quantity-price-amount rule; a price of 0 typed while the price
    // picker shows takes the picker's price instead.
    void SetFloatText(tovix::data::Field &field, const QString &text) override;
    // A taken number is replaced by a fresh one.
    void Edit1Exit();
    // The head's text of a column ("" when the head has no such control).
    QString headText(const QString &column) const;

protected:
    void FormKeyPress(QChar &key) override;
    void DBGridEhKeyPress(QChar &key);
    bool pricePickerOn() const;
    // The head's part of a save: every head control's column as its literal,
    // USER_ID, EDATE NULL on insert and GETDATE() on update.
    HeadSave headSave(SaveMode mode) const;
    tovix::basekit::CardBuilder &headCard() const { return *head_; }
    // The lines as loaded for an edit (their IDs kept).
    std::vector<LoadedLine> loaded_;

private:
    void bindFigures(bool on);
    // Makes a lookup of class Dialog (owned by the editor) the MyForm of the
    // head's edit of column; null when the head has no such edit.
    template <class Dialog>
    tovix::widgets::TBase_Link *hangLookup(const char *column);
    std::unique_ptr<tovix::basekit::CardBuilder> head_;
    bool lengthsRead_ = false;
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

protected:
    virtual DocumentEditor *createEditor() { return new DocumentEditor(Document, this); }
    virtual DocumentFilter *createFilter() { return new DocumentFilter(Document, this); }
    // The seventeen slots the list and its editor take for this record.
    virtual tovix::basekit::BodyParams listBody(const tovix::basekit::Trecord &) const { return Document.body; }
    // Whether a list column of the descriptor is shown.
    virtual bool listColumnShown(const tovix::basekit::ListColumnDescription &) const { return true; }
};

} // namespace tovix::documents
