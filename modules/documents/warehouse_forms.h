#pragma once
// The warehouse variant of the document family, written once: the list and
// the editor of the documents that move goods out of or into a warehouse and
// wait for approval. Deliveries, receipts, cash sales, cash purchases and the
// returns stand on these; each family adds its own lines and save.
#include "modules/documents/document_forms.h"
#include "modules/documents/warehouse_steps.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/widgets/support/popup_host.h"

#include <QPointer>
#include <memory>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace tovix::documents {

class SourceLinePicker;

class WarehouseEditor : public DocumentEditor {
    Q_OBJECT
public:
    WarehouseEditor(const DocumentDescriptor &d, QWidget *owner = nullptr);

    tovix::widgets::TLinkEdit *CK_ID = nullptr;
    QLabel *CK_NAME = nullptr;

    // StockFlag 1; a new or copied document takes the user's warehouse
    // (G_ckid, G_CkName) and starts at the partner, another starts at the
    // date; the warehouse edit stays usable only while the warehouse choice
    // is not fixed for writing (G_CKCOUNT_W); a new document's account
    // (JY_ID, where the head has one) is "1" ("现金"). The descriptor's price columns
    // are typed only with the right to change prices, out of "ReadOnly"; the
    // expiry date column (JDATE) shows only while GPARAM25 is on.
    void RefreshData() override;
    // The list row takes the head, the user and t 0 (with the approval).
    void SaveHeadData() override;
    // Typed codes looked up in the head's warehouse where the descriptor says so.
    void WL_IDSetText(tovix::data::Field &field, const QString &text) override;
    // With a source-line picker: its button's check and showing.
    void ColumnClick() override;
    // Lines with a sale price (SJ): the sale figures rule, after the price
    // picker's step while GPARAM24 is on; other lines as the family has them.
    void SetFloatText(tovix::data::Field &field, const QString &text) override;

protected:
    // The price picker stays only while GPARAM24 is on; otherwise its columns
    // have no button.
    void pricePickerOnlyWithParam24();
    // The head's save: every head column between quotes, the kind C and
    // the state G_SKSTR on insert, never T on update.
    HeadSave headToSave(SaveMode mode) const override;
    // Each line repeats the head's warehouse CK_ID; the expiry date shows
    // while GPARAM25 is on.
    LineExtras lineExtras() const override;
    // Hangs the source-line picker on column 0 (the source document's
    // number, field NOID), with the lines, the warehouse and the partner: its
    // button shows the picker at the screen's corner once the partner and
    // the warehouse are given (else partnerMissing, warehouseMissing), and
    // text committed in the column takes the picker's row. The quit closes
    // that picker, then the price picker, first; Enter in the source column
    // on the last line, when it holds a source or an item, appends a line
    // (in place of the item column's rule).
    void hangSourcePicker(SourceLinePicker *picker, const QString &partnerMissing, const QString &warehouseMissing);

private:
    QPointer<SourceLinePicker> sourcePicker_;
    QString partnerMissing_, warehouseMissing_;
};

class WarehouseList : public DocumentList {
    Q_OBJECT
public:
    WarehouseList(const DocumentDescriptor &d, QWidget *owner = nullptr);

    // "审批" and "取消审批": the approval step on the current document, shown
    // to a user with the approve right while the step is on for the list.
    QAction *Act_Approve = nullptr, *Act_Unapprove = nullptr;
    void approveCurrent(bool on);
    void applyRights() override;

protected:
    bool approvedLocked() const override;
    // The family's warehouse editor, unless a member makes its own.
    DocumentEditor *createEditor() override { return new WarehouseEditor(Document, this); }
    tovix::basekit::BodyParams listBody(const tovix::basekit::Trecord &r) const override;
    bool listColumnShown(const tovix::basekit::ColumnDescription &c) const override;
};

// A picker of source lines (order lines, delivered or received lines): a tool
// window whose "加入(INS)", Insert key, Enter and setnoid take the current row
// and stay open, and whose double-click takes it and closes. A taken row leaves
// the list. It opens on its first row; each Down moves one row, the first one
// from the search text into the list as well.
// Each picker lays out its own search row, columns and legends with the makers
// below, in the order its controls are to be tabbed through. However it is
// closed (its own Esc, a double-click, the editor's quit), the search is
// emptied and the rows are let go.
class SourceLinePicker : public tovix::basekit::TFrm_Base_Dialog, public tovix::widgets::PopupClient {
    Q_OBJECT
public:
    explicit SourceLinePicker(QWidget *owner = nullptr);
    ~SourceLinePicker() override;

    QLineEdit *wl_name = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    tovix::data::ClientDataSet *AdoQry_Main = nullptr;
    QPushButton *BTN_INS = nullptr;
    QLabel *Label7 = nullptr; // rows listed
    QLabel *ck_id = nullptr;  // the warehouse

    // The lines taken rows go into, the warehouse edit, the partner edit.
    void init(tovix::data::ClientDataSet *lines, QWidget *warehouseEdit, QWidget *partnerEdit, const QString & = {});
    // Runs the query again.
    virtual void refdate() = 0;
    // Takes the current row as "加入(INS)" does.
    void setnoid();
    // Takes the current row into the lines; closes afterwards when close is set.
    virtual void BTN_INSClick(bool close = false) = 0;

protected:
    // Runs the picker's query; the footer shows the warehouse and the rows
    // listed. calcField, when named, is a calculated number the rows gain.
    void openRows(const QString &sql, const QString &calcField = {});
    // Whether there is a row to take and lines to take it into.
    bool rowToTake() const;
    // The search edit; a change of its text runs the query.
    QLineEdit *makeSearchEdit();
    // The read-only grid over the picker's rows, numbered, a double-click taking the row.
    void makeGrid();
    // The footer: "加入(INS)", the row count and the warehouse between its two
    // texts; the caller adds its legends and the layout.
    QHBoxLayout *makeFooter(const QString &beforeWarehouse, const QString &afterWarehouse);
    // Once the columns are in: the window widens to show them all without
    // scrolling sideways, numbers of up to three digits and a vertical scroll
    // bar included (the dialog keeps inside the screen when shown).
    void fitToGrid();
    QString warehouseText() const;
    QString partnerText() const;
    // The line a taken row goes into: the line at the end while its field
    // emptyField is blank, else a new one.
    tovix::data::ClientDataSet &lineForRow(const char *emptyField);
    // After a take: the line is posted, the row leaves the list, the picker
    // closes when close is set.
    void rowTaken(bool close);

    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void closeEvent(QCloseEvent *e) override;
    void popupClosed() override;

    tovix::data::ClientDataSet *lines_ = nullptr;

private:
    QPointer<QWidget> warehouseEdit_, partnerEdit_;
    std::unique_ptr<tovix::data::ClientDataSet> rows_;
};

} // namespace tovix::documents
