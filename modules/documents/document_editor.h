#pragma once
// The editor of one document of the family (head over lines), told apart
// by its descriptor; a document's own editor derives from it.
#include "modules/documents/document_descriptor.h"
#include "modules/documents/document_steps.h"
#include "platform/basekit/forms/entry_body_form.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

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
    // A view's head labels, one per descriptor's viewHeads, in order.
    std::vector<QLabel *> ViewHeads;
    QPointer<tovix::lookup::TFrm_Sys_BJ> PricePicker;
    // The lookups under the partner, delivery-method, payment-method,
    // salesman and account edits (null where the head has no such edit).
    QPointer<tovix::widgets::TBase_Link> KHLookup, SELookup, FSLookup, YWLookup, JYLookup;

    void RefreshData() override;
    // The line checks of item documents, one skeleton: the current line
    // dropped while it is blank (lineIsBlank) and not the only one, the
    // lines' refusal (lineRefusal) with the controls quiet, no two lines of
    // one duplicateKey (none while it is empty), then checkMoreLines.
    void AllCheck() override;
    // The one save of the family: refused first for a head without its
    // partner (checkPartner), whatever its control's state; then the head
    // (headToSave), the grid's lines (linesToSave with lineExtras; IDs kept
    // on edit where later documents point to the lines) and the batch
    // (saveBatchOf) in one ExecSql; or,
    // where the descriptor says so, in chunks (chunkedSave, each chunk ending
    // with chunkEnd) sent one call each with its mark through the data
    // object's execFlagged under the chunks' operation word. A first chunk
    // refused stores nothing and shows the refusal; a later one leaves the
    // head and the earlier chunks stored: the list row shows the stored head,
    // the editor stays open as typed, saves as an edit from then on
    // (editFromNowOn) and tells where the save stopped (kind 4).
    void SaveData() override;
    // The pause after each full chunk (milliseconds), taken on the save's
    // worker behind its progress; tests put their own.
    std::function<void(int ms)> ChunkPause;
    void SaveHeadData() override;
    void ColumnClick() override;
    void Act_SaveExecute() override;
    void Act_TMExecute() override;
    // The quantity-price-amount rule; a price of 0 typed while the price
    // picker shows takes the picker's price instead.
    void SetFloatText(tovix::data::Field &field, const QString &text) override;
    // The descriptor's head columns fixed once the lines change; a blank
    // partner is never fixed, so it can still be chosen.
    void DataSourceDataChange(tovix::data::Field *field) override;
    // The grid column of the descriptor's first column in the picker role
    // (null for none).
    tovix::widgets::TColumnEh *pickerColumn(tovix::basekit::ColumnPicker role) const;
    // A taken number is replaced by a fresh one.
    void Edit1Exit();
    // The head's text of a column ("" when the head has no such control).
    QString headText(const QString &column) const;

protected:
    // Enter in a column that appends (appendOnEnter) on the last line, when
    // that line holds one of the column's fields, appends a line with the
    // cursor in that column.
    void FormKeyPress(QChar &key) override;
    // The columns where Enter on the last line appends one; each rule
    // replaces one of the same column. Item documents: column 0 once WL_ID is
    // filled.
    void appendOnEnter(const QString &column, const QStringList &filled);
    void clearAppendOnEnter() { appendRules_.clear(); }
    // The skeleton's pieces (see AllCheck).
    virtual bool lineIsBlank(const tovix::data::ClientDataSet &) const { return false; }
    virtual QString lineRefusal(tovix::data::ClientDataSet &lines);
    virtual QString duplicateKey() const { return QStringLiteral("WL_ID"); }
    virtual void checkMoreLines(tovix::data::ClientDataSet &) {}
    void DBGridEhKeyPress(QChar &key);
    bool pricePickerOn() const;
    // The head's first control after the number: the partner, else what follows.
    QWidget *firstHeadControl() const;
    // The numbering group of a number that replaces a taken one: the partner.
    virtual QString numberGroup() const;
    // The head's part of a save: every head control's column as its literal,
    // USER_ID, EDATE NULL on insert and GETDATE() on update.
    HeadSave headSave(SaveMode mode) const;
    // The save's pieces a member makes its own. The head as saved: headSave
    // with T 0 on insert where the document has a state.
    virtual HeadSave headToSave(SaveMode mode) const;
    // What the lines take beside their columns (the links, the head's
    // columns, whether the expiry date shows); here the links of lineLinks.
    virtual LineExtras lineExtras() const;
    // The current line's links to other documents' lines; none here.
    virtual std::vector<ColumnValue> lineLinks(const tovix::data::ClientDataSet &) const { return {}; }
    // The batch of the save (saveBatch here); a member puts its own
    // statements around it.
    virtual QString saveBatchOf(const HeadSave &head, const std::vector<SaveLine> &lines,
                                const std::vector<LoadedLine> &loaded) const;
    // What every chunk of a save in chunks ends with: the descriptor's
    // re-pricing for the number, or nothing.
    virtual QString chunkEnd(const HeadSave &head) const;
    // The document is stored under its number: "Edit" with its locks.
    virtual void editFromNowOn();
    tovix::basekit::CardBuilder &headCard() const { return *head_; }
    // An editor held narrower than its head (a fixed width) lays the head
    // out with fewer pairs to a row, so no label stands over a control.
    void fitInto(const QSize &room) override;
    // The lines as loaded for an edit (their IDs kept).
    std::vector<LoadedLine> loaded_;

private:
    void bindFigures(bool on);
    void saveInChunks(const HeadSave &head, const std::vector<SaveLine> &lines);
    std::unique_ptr<tovix::basekit::CardBuilder> head_;
    bool lengthsRead_ = false;
    struct AppendRule {
        QString column;
        QStringList filled;
    };
    std::vector<AppendRule> appendRules_;
    // The lookups hung under the head's edits, in the head's order.
    std::vector<QPointer<tovix::widgets::TBase_Link>> headLookups_;
};

} // namespace tovix::documents
