#pragma once
// The item picker hung on the item column of a document editor's line grid,
// and the small prompt the barcode entry asks its barcodes with.
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/item_lines.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::basekit {

// Item picker: lists the active items matching the search text (code, name,
// pinyin initials; with a warehouse only the items stocked there); Enter or a
// double-click appends the chosen item to the lines and posts it; Esc closes.
class TFrm_Sys_GETCK_WL : public TFrm_Base_Common {
    Q_OBJECT
public:
    explicit TFrm_Sys_GETCK_WL(QWidget *owner = nullptr);

    // lines: the editor's lines; warehouseEdit: the edit holding the warehouse
    // (null: none); module: the module literal that chooses the item rule;
    // customerEdit: the partner edit (sale price policy "2"; may be null).
    void init(tovix::data::ClientDataSet *lines, QWidget *warehouseEdit, const QString &module,
              const QString &param4, const QString &param5, QWidget *customerEdit);

    // Re-runs the query for the search text.
    void refdate();
    // Appends the item of list row `row` to the lines and posts it; false when
    // there is no such row or nothing could be appended.
    bool pick(int row);
    // Rows listed (as the query returned them).
    const tovix::ResultSet &rows() const { return rows_; }
    const ItemProfile &profile() const { return profile_; }

    QLineEdit *SearchEdit = nullptr;
    QTableWidget *List = nullptr;
    QLabel *Lab_Info = nullptr;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Each showing lists afresh (the warehouse may have changed).
    void showEvent(QShowEvent *event) override;

private:
    QString warehouse() const;
    bool needsWarehouse() const;
    void closePicker();

    tovix::data::ClientDataSet *lines_ = nullptr;
    QPointer<QWidget> warehouseEdit_, customerEdit_;
    ItemProfile profile_;
    tovix::ResultSet rows_;
};

// Barcode prompt of the barcode entry: one barcode per modal showing; OK with
// the text, Esc (or an empty text) ends the entry.
class TFrm_Sys_TMInput : public TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TFrm_Sys_TMInput(QWidget *owner = nullptr);
    void btn_okClick() override;
    QLineEdit *Edit1 = nullptr;
    QLabel *Lab_Last = nullptr; // what the previous barcode did

protected:
    // Enter (a scanner ends each barcode with it) confirms.
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
};

// The text of an edit-like control (line edit, combo box, or a "text" property).
QString controlText(const QWidget *w);

} // namespace tovix::basekit
