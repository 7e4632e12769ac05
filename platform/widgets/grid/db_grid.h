#pragma once
// TDBGridEh: the data grid over a client dataset. Columns are bound to fields and carry
// titles (levels split at '|'), width, alignment, format, footers, colours, check
// boxes, pick lists, an edit button and a pop-up form shown while typing in the column.
// The indicator column shows record numbers (ShowSerialNo); FullGrid draws empty rows
// below the data.
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/grid/grid_column.h"

#include <QFrame>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollBar;

namespace tovix::text {
class IniFile;
}

namespace tovix::widgets {

class TDBGridEh;
class GridModel;
class GridView;
class GridFooter;

// The cell a colouring hook is asked about; values are read from that row.
struct GridCell {
    data::ClientDataSet *dataSet = nullptr;
    int row = -1; // 0-based position in the dataset's order
    TColumnEh *column = nullptr;
    bool selected = false;
    bool focused = false;
    int recNo() const { return row + 1; }
    QVariant value(const QString &fieldName) const;
    bool isNull(const QString &fieldName) const { return value(fieldName).isNull(); }
};

struct CellParams {
    QColor background;
    QColor fontColor;
    QFont font;
    Qt::Alignment alignment;
    QString text;
};

class TDBGridEh : public QFrame, public StoredLayout {
    Q_OBJECT
    Q_INTERFACES(tovix::widgets::StoredLayout)
public:
    using CellHook = std::function<void(TDBGridEh &, const GridCell &, CellParams &)>;
    using KeyDownHook = std::function<void(TDBGridEh &, int &key, Qt::KeyboardModifiers)>;
    using KeyPressHook = std::function<void(TDBGridEh &, QChar &key)>;
    using NotifyHook = std::function<void(TDBGridEh &)>;
    using TitleHook = std::function<void(TDBGridEh &, TColumnEh &)>;
    using ErrorHook = std::function<void(TDBGridEh &, const QString &)>;

    explicit TDBGridEh(QWidget *parent = nullptr);
    ~TDBGridEh() override;

    // ---- data
    void setDataSet(data::ClientDataSet *ds);
    data::ClientDataSet *dataSet() const { return ds_; }

    // ---- columns. Without columns of its own the grid shows every visible field.
    TColumnEh *addColumn(const QString &fieldName, const QString &title = {}, int width = 64);
    void clearColumns();
    int columnCount() const { return int(columns_.size()); }
    TColumnEh *column(int i) const;
    TColumnEh *findColumn(const QString &fieldName) const;
    // Takes a copy of another grid's columns, footer rows and frozen columns (a form
    // that switches between layouts kept in hidden template grids).
    void assignColumns(const TDBGridEh &from);
    // Applies changed column properties (visibility, width, titles).
    void columnsChanged();

    // Column order, fields, titles, widths, visibility, read-only, colours and frozen
    // columns, kept in a section of a settings file from one run to the next.
    // A property storage keeps it as "<grid>.Layout".
    bool saveLayout(tovix::text::IniFile &ini, const QString &section) const override;
    // Columns of fields the file does not name keep their place after the named ones.
    void restoreLayout(const tovix::text::IniFile &ini, const QString &section) override;

    // ---- switches
    bool ShowSerialNo() const { return showSerialNo_; }
    void setShowSerialNo(bool on);
    bool FullGrid() const { return fullGrid_; }
    void setFullGrid(bool on);
    bool showIndicator() const { return showIndicator_; }
    void setShowIndicator(bool on);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    bool RowSelect() const { return rowSelect_; }
    void setRowSelect(bool on);
    bool MultiSelect() const { return multiSelect_; }
    void setMultiSelect(bool on);
    bool AlwaysShowEditor() const { return alwaysShowEditor_; }
    void setAlwaysShowEditor(bool on);
    // Title clicks sort the rows and show a sort mark.
    bool TitleSort() const { return titleSort_; }
    void setTitleSort(bool on);
    int FooterRowCount() const { return footerRows_; }
    void setFooterRowCount(int n);
    int FrozenCols() const { return frozenCols_; }
    void setFrozenCols(int n);
    int RowHeight() const { return rowHeight_; }
    void setRowHeight(int h);
    int TitleHeight() const { return titleHeight_; }
    void setTitleHeight(int h);
    // Without a colour the titles keep theirs (a new size, say).
    void setTitleFont(const QFont &font, std::optional<std::uint32_t> color = {});
    QFont titleFont() const { return titleFont_; }
    QColor titleFontColor() const { return titleColor_; } // invalid: the palette's

    // Column and row lines: the cells', the titles', the footer's and those of
    // the empty rows FullGrid draws. On by default.
    bool GridLines() const { return gridLines_; }
    void setGridLines(bool on);

    void setEvenRowColor(std::optional<std::uint32_t> bgr);
    void setFixedColor(std::uint32_t bgr);
    void setFooterColor(std::uint32_t bgr);
    void setGridFont(const QFont &font);
    // Typing in a read-only cell finds the first row whose value there starts with the
    // typed text (the text restarts after a pause).
    bool IncSearch() const { return incSearch_; }
    void setIncSearch(bool on) { incSearch_ = on; }
    // Column widths follow the grid's width.
    void setAutoFitColWidths(bool on);
    // Lines grow as the user types: a printable key in an empty grid appends a line
    // and types into it; Down on the last line appends the next one. Off by default.
    bool AutoAppend() const { return autoAppend_; }
    void setAutoAppend(bool on) { autoAppend_ = on; }

    // ---- cursor
    int row() const;          // current row, -1 without one
    int SelectedIndex() const; // current column
    void setSelectedIndex(int col);
    // Record numbers (1-based) of the selected rows (multi-select).
    std::vector<int> selectedRecNos() const;
    void selectAll();
    void clearSelection();
    // The selected cells as text: every row and column the selection spans
    // (a rectangle, whole rows or the whole grid), cells as drawn, joined by
    // tabs, rows by line breaks; the current cell when nothing is selected.
    QString selectionText() const;
    // Ctrl+C puts selectionText() on the clipboard. Off by default.
    bool CopyAllowed() const { return copyAllowed_; }
    void setCopyAllowed(bool on) { copyAllowed_ = on; }

    // ---- hooks
    CellHook OnGetCellParams;
    CellHook OnDrawColumnCell;
    KeyDownHook OnKeyDown;
    KeyPressHook OnKeyPress;
    KeyDownHook OnKeyUp;
    NotifyHook OnDblClick;
    NotifyHook OnColEnter;
    NotifyHook OnColExit;
    TitleHook OnTitleBtnClick;
    ErrorHook OnError; // a refused value; a message box when unset

    // ---- what is shown
    QString cellText(int row, int col) const;
    CellParams cellParams(int row, int col, bool selected, bool focused) const;
    QString footerText(int col, int footerRow = 0) const;
    // Rows that total others (a report's subtotals, the period's total, a
    // closing balance): footers neither sum nor count them. Unset: every row
    // is a line.
    using RowTest = std::function<bool(const data::ClientDataSet &, int row)>;
    void setTotalRows(RowTest isTotal);
    bool isTotalRow(int row) const;
    double footerSum(int col, int footerRow = 0) const;
    // Totals of the whole result, as its statement computed them (a report
    // whose rows still load): a Sum footer over a field named in sums shows
    // that value and a Count footer the rows, not what the loaded rows add
    // up to. Unset (the default, or after a load without them): the rows'.
    struct FooterTotals {
        QHash<QString, double> sums; // by field name, any case
        qint64 rows = -1;            // -1: count the rows
        // The totals are still to come: Sum and Count footers show nothing
        // (the loaded rows' sums would pass for the report's).
        bool pending = false;
    };
    void setFooterTotals(std::optional<FooterTotals> totals);
    const std::optional<FooterTotals> &footerTotals() const { return footerTotals_; }
    CellParams footerParams(int col, int footerRow = 0) const;
    int indicatorWidth() const;
    // The width that shows every visible column without scrolling sideways:
    // the frame, the indicator (numbering up to rows records, or those of the
    // data set when more), the columns and a vertical scroll bar.
    int widthForColumns(int rows = 0) const;
    // Data rows drawn (with FullGrid, also the empty ones).
    int visibleDataRowCount() const;

    QTableView *view() const;
    // The view over the frozen columns (null without frozen columns).
    QTableView *frozenView() const;
    QWidget *footerWidget() const;
    // The open cell editor, if any.
    QWidget *cellEditor() const;
    bool editorShowing() const { return cellEditor() != nullptr; }
    void showEditor();

    // Pop-ups of the columns go under the cell editor when this is 9, else to the
    // bottom-right corner of the screen.
    static qint16 dbgridehshowmodal;

private:
    friend class GridModel;
    friend class GridView;
    friend class GridFooter;
    friend class GridDelegate;
    friend class GridIndicator;
    friend class GridTitle;
    friend class TDBGridInplaceEdit;

    void rebuildDefaultColumns();
    void renumber();
    void applyColumnLayout();
    void syncCurrentFromDataSet();
    void moveDataSetTo(int row);
    void onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void titleClicked(int col);
    void reportError(const QString &message);
    void invalidateFooters();
    // The width that shows the column's sums and counts whole (0: none).
    int footerFigureWidth(int col) const;
    void updateIndicatorWidth();
    bool cellEditable(int row, int col) const;
    bool columnEditable(int col) const;
    bool appendForTyping();
    bool appendOnDown();
    // Tab: the focus goes to the window's next control after the grid (with
    // Shift, the one before it); false when there is none.
    bool leaveByTab(bool forward);
    // F3 on a cell whose column has an edit button: the cell editor opens
    // (an empty grid that grows as typed gets its line) and its button is pressed.
    bool pressEditButton();
    QColor fixedColor() const;
    QColor evenColor() const;
    int titleLevelCount() const;

    data::ClientDataSet *ds_ = nullptr;
    std::vector<std::unique_ptr<TColumnEh>> columns_;
    bool defaultColumns_ = true;
    GridModel *model_ = nullptr;
    GridView *view_ = nullptr;
    GridFooter *footer_ = nullptr;
    QScrollBar *hbar_ = nullptr;
    bool showSerialNo_ = true;
    bool fullGrid_ = true;
    bool showIndicator_ = true;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    bool multiSelect_ = false;
    bool copyAllowed_ = false;
    bool alwaysShowEditor_ = false;
    bool titleSort_ = false;
    bool autoFit_ = false;
    bool incSearch_ = false;
    bool autoAppend_ = false;
    bool gridLines_ = true;
    QString incText_;
    qint64 incLast_ = 0;
    bool incrementalSearch(QChar ch);
    int footerRows_ = 0;
    RowTest totalRows_;
    int frozenCols_ = 0;
    GridView *frozenView_ = nullptr;
    void updateFrozenView();
    void placeFrozenView();
    int rowHeight_ = 19;
    int titleHeight_ = 21;
    QFont titleFont_;
    QColor titleColor_;
    std::optional<std::uint32_t> evenRowColor_;
    std::uint32_t fixedColor_ = 0xFF00000F; // button face
    std::uint32_t footerColor_ = 0xFF000005; // window
    QPointer<QWidget> editor_;
    bool syncing_ = false;
    int lastCol_ = -1;
    std::optional<FooterTotals> footerTotals_;
    mutable bool footerCacheValid_ = false;
    mutable std::vector<std::vector<double>> footerCache_;
};

} // namespace tovix::widgets
