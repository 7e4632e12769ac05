#pragma once
// Tfrm_Base_Entry_Body: the document editor, head controls over a line grid,
// with its item lines (entry_items.cpp).
#include "platform/basekit/forms/item_lines.h"
#include "platform/basekit/forms/panel_form.h"
#include "platform/basekit/forms/record_editor.h"

#include <QPointer>

namespace tovix::widgets {
class TColumnEh;
struct GridCell;
struct CellParams;
} // namespace tovix::widgets

namespace tovix::basekit {

class TFrm_Sys_GETCK_WL;
class TFrm_Sys_GETDW;

// Document editor: head controls over a line grid; the save pipeline
// AllCheck, SaveData, SaveHeadData; Enter navigation, the quit question and
// the line actions every editor shares.
class Tfrm_Base_Entry_Body : public TFrm_Base_Panel, public RecordEditor {
    Q_OBJECT
public:
    explicit Tfrm_Base_Entry_Body(QWidget *owner = nullptr);
    ~Tfrm_Base_Entry_Body() override;

    QString EntryMode;
    tovix::data::ClientDataSet *ListData = nullptr;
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
    // A module's own actions: Act_Other on F10 (Act_OtherExecute), Act_Check
    // and Act_SetColumn (no key). Each is hidden and disabled, its key dead
    // and its tool button gone, unless the editor uses it with its caption.
    QAction *Act_Other = nullptr, *Act_Check = nullptr, *Act_SetColumn = nullptr;
    void useOther(const QString &caption);
    void useCheck(const QString &caption);
    void useSetColumn(const QString &caption);
    virtual void Act_OtherExecute() {}
    virtual void Act_CheckExecute() {}
    virtual void Act_SetColumnExecute() {}

    bool OpenRecord(const QString &mode, tovix::data::ClientDataSet *listData) override;
    // Fills and prepares the editor for a mode without showing it.
    void InitEntry(const QString &mode, tovix::data::ClientDataSet *listData);

    // --- hooks; overrides call these first.
    // Loads the lines with slot 2 (the key of the list row, or none for "Add")
    // and applies the mode.
    virtual void RefreshData();
    // A document's own check of its head, run by a save that checks before
    // any exit check of the head controls (the focused one's included) and
    // before AllCheck; a message and a silent stop refuse the save. Nothing
    // here.
    virtual void HeadCheck() {}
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
    virtual void DataSourceDataChange(tovix::data::Field *field);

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
    // The save action's steps (HeadCheck, the focused control's exit check,
    // AllCheck, SaveData, SaveHeadData with the list row posted), then the
    // editor closes; true when saved.
    bool Save();
    // The same steps, HeadCheck and AllCheck only when check is set, with the
    // editor left open and what it shows taken as unchanged; true when saved.
    // A failed step leaves the list row as it was.
    bool SaveOpen(bool check);

    // --- item lines (entry_items.cpp). The editors create the pickers and
    // store them here; the hooks are overridable and overrides call these.
    QPointer<TFrm_Sys_GETCK_WL> ItemPicker;
    QPointer<TFrm_Sys_GETDW> UnitPicker;
    QAction *Act_TM = nullptr; // barcode entry
    // Item code or barcode typed into the line: looked up (in the warehouse
    // FormParam1, none when empty) and the line filled; an unknown code is
    // refused with a message and leaves the line as it was.
    virtual void WL_IDSetText(tovix::data::Field &field, const QString &text);
    // Unit typed into the line (several units on): a unit of the line's item
    // by name or code re-prices the line; any other text shows the unit picker.
    virtual void DW_IDSetText(tovix::data::Field &field, const QString &text);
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
    // The keys of the line actions are the editor's also in a head edit or
    // a cell editor (where Ctrl+Insert would copy and Ctrl+Delete delete a
    // word), though not in a pop-up's controls.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Writes the open cell editor's text into the line; false when refused.
    bool commitCellEditor();

private:
    QAction *moduleAction(const char *name, const QKeySequence &key, std::function<void()> run);
    static void useAction(QAction *action, const QString &caption);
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
