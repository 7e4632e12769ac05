#pragma once
// Pickers hung on the line grid: the unit picker TFrm_Sys_GETDW and the sort
// dialog TFrm_Sys_SortOrder.
#include "platform/basekit/forms/dialog_form.h"

#include <functional>

class QLineEdit;
class QListWidget;
class QTableWidget;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::basekit {

// Unit picker: the units of the current line's item; a pick sets the line's
// ADW, DW_ID and DW_NAME (a line's DW_ZH, the item's units per case, stays).
class TFrm_Sys_GETDW : public TFrm_Base_Common {
    Q_OBJECT
public:
    explicit TFrm_Sys_GETDW(QWidget *owner = nullptr);
    void init(tovix::data::ClientDataSet *lines, const QString &moduleId);
    // Lists the units of the current line's item.
    void RefreshList();
    // Takes row i of the list into the line; false when there is no such row.
    bool pick(int row);
    // Runs after a pick has set the line's unit (the editor re-prices the line).
    std::function<void()> OnPicked;
    QLineEdit *SearchEdit = nullptr;
    QTableWidget *List = nullptr;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Shown by the grid while the user types: lists the current line's units.
    void showEvent(QShowEvent *event) override;

private:
    tovix::data::ClientDataSet *lines_ = nullptr;
    tovix::ResultSet units_;
};

// A picker shown inside its editor's window keeps Enter and Esc for itself:
// they do not fire the editor's shortcuts (Esc would close the editor).
// Call from the picker's eventFilter; true when the event was taken.
bool keepPickerKeys(QWidget *picker, QObject *watched, QEvent *event);

// Down in a picker's search edit: the focus goes to the picker's list and the
// highlight one row on, as every further Down moves it. False (the key left
// alone) when the search edit has not the focus or the list is empty.
bool stepIntoList(QLineEdit *search, QTableWidget *list);

// Sort dialog of a report grid: the columns to sort by, each ascending or
// descending ("-" in front); OK applies the order to the grid's rows.
class TFrm_Sys_SortOrder : public TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TFrm_Sys_SortOrder(QWidget *owner = nullptr);
    // Shows the dialog for the grid; sortText is the order in use ("A;-B").
    // Returns the new order text (empty when cancelled).
    QString InitForm(tovix::widgets::TDBGridEh *grid, const QString &sortText);
    using TFrm_Base_Common::InitForm;
    void btn_okClick() override;
    // The order text of the current choices.
    QString SortText() const;
    // Applies an order text to a data set ("A;-B": A ascending, B descending).
    static void applySort(tovix::data::ClientDataSet &ds, const QString &sortText);
    QListWidget *Columns = nullptr;

private:
    tovix::widgets::TDBGridEh *grid_ = nullptr;
};

} // namespace tovix::basekit
