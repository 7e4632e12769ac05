#pragma once
// Grid forms: TFrm_Base_Panel and the lists built on it (TFrm_Base_Entry_Head
// document lists, TFrm_Base_Outer master-data lists, TFrm_Base_Qry reports,
// TFrm_Base_Inner lists edited in the grid), and Tfrm_Base_Entry_Body, the
// document editor.
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/item_lines.h"
#include "platform/basekit/forms/list_logic.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace tovix::widgets {
class ClientDataSet;
class Field;
class TDBGridEh;
class TColumnEh;
struct GridCell;
struct CellParams;
} // namespace tovix::widgets

namespace tovix::basekit {

class TFrm_Base_Condition;
class TFrm_Sys_GETCK_WL;
class TFrm_Sys_GETDW;
class TFrm_Sys_Report;

// What a list opens its records with (a record card or a document editor).
class RecordEditor {
public:
    virtual ~RecordEditor() = default;
    // Opens the list's current row (or a new one) in a mode, modally; true
    // when the record was saved.
    virtual bool OpenRecord(const QString &mode, tovix::widgets::ClientDataSet *listData) = 0;
};

class TFrm_Base_Panel : public TFrm_Base_Common {
    Q_OBJECT
public:
    explicit TFrm_Base_Panel(QWidget *owner = nullptr);
    ~TFrm_Base_Panel() override;

    tovix::widgets::ClientDataSet *AdoQry_Main = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    QToolBar *ToolBar = nullptr;
    QLabel *Lab_Condition = nullptr; // condition caption above the grid
    QWidget *HeadPanel = nullptr;    // controls above the grid
    QVBoxLayout *HeadLayout = nullptr;

    // Typed number of a numeric line field: stored as typed; "**" stores
    // nothing and leaves the value (callers use it to recompute only).
    virtual void SetFloatText(tovix::widgets::Field &field, const QString &text);
    // Attaches SetFloatText to the named fields.
    void bindFloatText(const QStringList &fields);
    // Display formats of the quantity, price and amount fields of slots 10-12
    // and of the date fields of slot 13.
    void applyNumberFormats();

    // Shows or hides the grid columns of the cost fields (see costFields).
    void setcbj(bool visible);
    QStringList costFields{"DJ", "MONEY"};

protected:
    QAction *addAction(const QString &name, const QString &text, const QKeySequence &key,
                       std::function<void()> run);
    QVBoxLayout *MainLayout = nullptr;

private:
    std::unique_ptr<tovix::widgets::ClientDataSet> main_;
};

// A list of records on the grid: query with conditions, filter dialog,
// record editor openings, delete with the slot-3 template, print, export,
// rights.
class TFrm_Base_List : public TFrm_Base_Panel {
    Q_OBJECT
public:
    explicit TFrm_Base_List(QWidget *owner = nullptr);

    // The filter (or report options) dialog and the record editor; owned by
    // the list (created with it as owner).
    QPointer<TFrm_Base_Condition> FilterForm;
    RecordEditor *EditForm = nullptr;
    // The report dialog, created on first print.
    QPointer<TFrm_Sys_Report> ReportForm;

    // Rights of the user for this module (read from the database by InitForm).
    ModuleRights Rights;

    void InitForm(const Trecord &r) override;
    using TFrm_Base_Common::InitForm;
    // The query: slot 1 joined to slot 6, slot 7 and the filter's condition.
    QString ListSql() const;
    // Loads AdoQry_Main: the whole result, or with paging on the page PageNo.
    virtual void GetData();

    // --- paging. Off by default: the whole result loads at once. With Paging
    // on, a page size above 0 and a key field (slot 4), GetData loads one page
    // of PageSize rows in the order of the key field, and the paging panel
    // under the grid moves between the pages. A disabled panel stays hidden.
    bool Paging = false;
    int PageSize = 50;  // rows per page; 0 = the whole result
    int PageNo = 1;     // the page loaded, from 1
    int PageCount = 0;  // pages of the last load
    int RecordTotal = 0; // rows of the whole result at the last load
    bool pagingActive() const;
    // Loads another page (clamped to the pages there are).
    void GotoPage(int page);
    QWidget *PagePanel = nullptr;
    QPushButton *btn_FirstPage = nullptr, *btn_PriorPage = nullptr, *btn_NextPage = nullptr,
                *btn_LastPage = nullptr;
    QLabel *Lab_Page = nullptr; // "第N页/共M页"

    // The opening action: the filter dialog (when there is one), then the load;
    // cancelling the filter loads nothing.
    void OpenList();

    QAction *Act_Filter = nullptr, *Act_Refresh = nullptr, *Act_Add = nullptr, *Act_CopyAdd = nullptr,
            *Act_Edit = nullptr, *Act_ReadOnly = nullptr, *Act_Delete = nullptr, *Act_Print = nullptr,
            *Act_ShowReport = nullptr, *Act_Export = nullptr, *Act_Quit = nullptr;

    virtual void Act_FilterExecute();
    virtual void Act_RefreshExecute() { GetData(); }
    virtual void Act_AddExecute() { openEditor(QStringLiteral("Add")); }
    virtual void Act_CopyAddExecute() { openEditor(QStringLiteral("CopyAdd")); }
    virtual void Act_EditExecute() { openEditor(QStringLiteral("Edit")); }
    virtual void Act_ReadOnlyExecute() { openEditor(QStringLiteral("ReadOnly")); }
    // Asks, then deletes the current row, or every selected row in one batch.
    virtual void Act_DeleteExecute();
    virtual void Act_PrintExecute();
    virtual void Act_ShowReportExecute();
    virtual void Act_ExportExecute();

    // Export target chooser (tests set one; null: a save dialog).
    static void setExportFileChooser(std::function<QString(QWidget *, const QString &)> chooser);
    // Writes the visible columns of the list as CSV (GBK) to file.
    bool exportTo(const QString &file) const;

    // Applies the rights to the actions.
    virtual void applyRights();

protected:
    void openEditor(const QString &mode);
    QList<int> targetRows() const; // selected rows (1-based), else the current one
    void updatePagePanel();
};

class TFrm_Base_Entry_Head : public TFrm_Base_List {
    Q_OBJECT
public:
    using TFrm_Base_List::TFrm_Base_List;
};

class TFrm_Base_Outer : public TFrm_Base_List {
    Q_OBJECT
public:
    using TFrm_Base_List::TFrm_Base_List;
};

// A report: options dialog in FilterForm, F3 locate, busy flag while loading.
class TFrm_Base_Qry : public TFrm_Base_List {
    Q_OBJECT
public:
    explicit TFrm_Base_Qry(QWidget *owner = nullptr);
    bool Busy = false;
    QAction *Act_Locate = nullptr;
    void GetData() override;
    // Finds the next row whose visible text contains the text (from the row
    // after the current one, wrapping); false when none.
    bool Locate(const QString &text);
    virtual void Act_LocateExecute();
    static void setLocateTextSource(std::function<QString(QWidget *)> source);
};

// A list edited in the grid. The save action runs SaveData as one save:
// registers run the base step first, then write the grid's pending changes
// with ApplyUpdate. Success merges the change log; a failure has been shown
// and keeps the changes pending.
class TFrm_Base_Inner : public TFrm_Base_List {
    Q_OBJECT
public:
    explicit TFrm_Base_Inner(QWidget *owner = nullptr);
    QAction *Act_Save = nullptr;

    // The base save step: posts the row being edited.
    virtual void SaveData();
    virtual void Act_SaveExecute() { Save(); }
    // True when SaveData ran to its end (the changes are then merged).
    bool Save();
    // Basekit's ApplyUpdate on the data set's pending changes: "Y" or the
    // failure text, already shown. Inside a save a failure stops the save.
    QString ApplyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                        const tovix::widgets::ClientDataSet &dataSet);

    // The grid's cursor has entered a column (DBGridEh->SelectedIndex());
    // a register may move it on with setSelectedIndex.
    virtual void DBGridEhColEnter() {}

    // Reloading (refresh, filter, another page), deleting and closing first
    // settle unsaved changes: the user saves them or lets them go.
    void GetData() override;
    void Act_DeleteExecute() override;
    // True when nothing unsaved is left.
    bool settlePending();

protected:
    void closeEvent(QCloseEvent *e) override;
};

// Document editor: head controls over a line grid; the save pipeline
// AllCheck, SaveData, SaveHeadData; Enter navigation, the quit question and
// the line actions every editor shares.
class Tfrm_Base_Entry_Body : public TFrm_Base_Panel, public RecordEditor {
    Q_OBJECT
public:
    explicit Tfrm_Base_Entry_Body(QWidget *owner = nullptr);
    ~Tfrm_Base_Entry_Body() override;

    QString EntryMode;
    tovix::widgets::ClientDataSet *ListData = nullptr;
    // Head controls (object names, comma-separated) locked in "Edit" only.
    QString EditLockList;
    // The head control that takes the focus when the editor opens.
    QPointer<QWidget> FirstControl;
    QPointer<QWidget> CustomerEdit;
    QPointer<QWidget> WarehouseEdit;
    int StockFlag = 0;
    // The module's change-price right; the list sets it before each opening.
    bool PriceChangeRight = true;
    QLabel *Lab_User = nullptr; // user of the document (the current user for "Add")
    bool Filling = false;       // true while the editor loads

    QAction *Act_Save = nullptr, *Act_Quit = nullptr, *Act_InsertLine = nullptr, *Act_DeleteLine = nullptr;

    bool OpenRecord(const QString &mode, tovix::widgets::ClientDataSet *listData) override;
    // Fills and prepares the editor for a mode without showing it.
    void InitEntry(const QString &mode, tovix::widgets::ClientDataSet *listData);

    // --- hooks; overrides call these first.
    // Loads the lines with slot 2 (the key of the list row, or none for "Add")
    // and applies the mode.
    virtual void RefreshData();
    // Writes typed cell text into its line, runs the exit checks of the head
    // controls the user can change and posts a pending line.
    virtual void AllCheck();
    virtual void SaveData() {}
    // Opens the list row for writing: a new row for "Add" and "CopyAdd", the
    // current one otherwise; the base posts it after the override.
    virtual void SaveHeadData();
    // The item column's action (through WL_IDBTNClick).
    virtual void ColumnClick() {}
    // Any change of the lines (field set, line added, deleted or moved);
    // not called while the editor loads. The base notes the change.
    virtual void DataSourceDataChange(tovix::widgets::Field *field);

    // Edit button of the item column: ColumnClick unless the lines are read-only.
    virtual void WL_IDBTNClick();
    // Gives a column an edit button bound to WL_IDBTNClick.
    void bindItemButton(tovix::widgets::TColumnEh *column);
    // Cell colours of the lines (the grid's OnGetCellParams unless an editor
    // sets its own): a line's non-zero COLORVALUE ($BBGGRR) colours the line;
    // otherwise cells of columns the user does not type in are tinted.
    void DBGridEhColorLine(tovix::widgets::TDBGridEh &grid, const tovix::widgets::GridCell &cell,
                           tovix::widgets::CellParams &params);

    virtual void Act_SaveExecute();
    // Asks before giving up changes; closes.
    virtual void Act_QuitExecute();
    // Appends an empty line with the cursor in its first typed column.
    virtual void Act_InsertLineExecute();
    // Deletes the current line.
    virtual void Act_DeleteLineExecute();
    bool Save();

    // --- item lines (entry_items.cpp). The editors create the pickers and
    // store them here; the hooks are overridable and overrides call these.
    QPointer<TFrm_Sys_GETCK_WL> ItemPicker;
    QPointer<TFrm_Sys_GETDW> UnitPicker;
    QAction *Act_TM = nullptr; // barcode entry
    // Item code or barcode typed into the line: looked up (in the warehouse
    // FormParam1, none when empty) and the line filled; an unknown code is
    // refused with a message and leaves the line as it was.
    virtual void WL_IDSetText(tovix::widgets::Field &field, const QString &text);
    // Unit typed into the line (several units on): a unit of the line's item
    // by name or code re-prices the line; any other text shows the unit picker.
    virtual void DW_IDSetText(tovix::widgets::Field &field, const QString &text);
    // The unit column's button: the unit picker (several units on).
    virtual void showdw();
    // Shows the item picker over the lines and puts the focus into it (what
    // the editors' ColumnClick does).
    void showItemPicker();
    // Barcode entry: barcodes asked one after another, each adding one of its
    // item in the barcode's unit; every line changed is posted.
    virtual void Act_TMExecute();
    // What the lines are filled for, with the warehouse given.
    LineContext lineContext(const QString &warehouse) const;
    // The warehouse of the barcode entry and of unit changes.
    QString itemWarehouse() const;
    // Re-prices the current line for the unit it holds.
    void repriceUnit();

    // The control the focus goes to when the control holding it is disabled:
    // the line grid, or FirstControl when the grid cannot take the focus.
    QWidget *DefaultControl() const;
    // Moves the focus to DefaultControl() when w (or a control inside it) has it.
    void moveFocusOff(QWidget *w);
    // Whether the lines or the head changed since the editor opened.
    bool DocumentChanged() const;
    // A column the user types in: visible, not Tag 1, not read-only.
    bool typedColumn(int col) const;

protected:
    void applyMode();
    void initItemLines();
    // Attaches the item and unit text handlers to the loaded lines.
    void bindItemFields();
    // Enter: in a head control the focus moves on as with Tab; in the line grid
    // the cursor moves to the next typed column, after the last one to the
    // first typed column of the next line (the line posted, a line appended
    // after the last). Editors handle their own Enter cases first.
    void FormKeyPress(QChar &key) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Writes the open cell editor's text into the line; false when refused.
    bool commitCellEditor();

private:
    void addScanned(const ItemUnit &unit, const LineContext &ctx);
    QStringList headState() const;
    QList<QWidget *> headInputs() const;
    bool gridHasFocus() const;
    void focusFirst();
    // Leaving a changed document: asks whether to save it. Yes saves (the
    // editor closes only when the save went through), no gives the changes
    // up and cancels a pending line.
    enum class QuitAnswer { Stay, Saved, GiveUp };
    QuitAnswer askQuit();
    struct Cursor {
        int recNo = 0, column = -1, count = 0;
        bool operator==(const Cursor &) const = default;
    };
    Cursor cursor() const;
    Cursor enterCursor_;
    bool enterInGrid_ = false;
    QStringList tagLocked_;
    bool linesChanged_ = false;
    int baseChangeCount_ = 0;
    QStringList baseHead_;
    bool quitting_ = false;
};

} // namespace tovix::basekit
