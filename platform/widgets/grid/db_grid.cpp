/*
 * Data grid widget: a frame that stacks a GridView over a GridModel, a footer strip and a separate
 * horizontal scroll bar. The grid owns its columns. Until columns are added, each visible field of
 * the dataset gets a default column. Changes to columns and switches all end in applyColumnLayout,
 * which pushes widths, visibility and heights into the header, the footer and the frozen overlay.
 * The frozen overlay is a second view over the same model and selection, laid over the leftmost
 * columns. Column layouts can be saved to and restored from a settings file section.
 */
#include "platform/widgets/grid/db_grid.h"

#include "platform/text/delphi_format.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/grid/grid_cell_editor.h"
#include "platform/widgets/grid/grid_delegate.h"
#include "platform/widgets/grid/grid_footer.h"
#include "platform/widgets/grid/grid_indicator.h"
#include "platform/widgets/grid/grid_model.h"
#include "platform/widgets/grid/grid_rules.h"
#include "platform/widgets/grid/grid_title.h"
#include "platform/widgets/grid/grid_view.h"
#include "platform/widgets/support/delphi_color.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace tovix::widgets {

qint16 TDBGridEh::dbgridehshowmodal = 0;

TDBGridEh::TDBGridEh(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    model_ = new GridModel(this);
    view_ = new GridView(this);
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(this));
    view_->setVerticalHeader(new GridIndicator(this));
    view_->setHorizontalHeader(new GridTitle(this));
    view_->setFrameShape(QFrame::NoFrame);
    // The view's own horizontal bar stays off so hbar_ can sit below the footer; the inner bar
    // still tracks the range and value.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setWordWrap(false);
    view_->setTabKeyNavigation(false); // Tab leaves the grid
    footer_ = new GridFooter(this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(view_, 1);
    lay->addWidget(footer_);
    lay->addWidget(hbar_);
    footer_->hide();
    hbar_->hide();
    QScrollBar *inner = view_->horizontalScrollBar();
    // Copies the inner bar's range and steps into hbar_ and shows hbar_ only when the content is
    // wider than the viewport (max > min).
    connect(inner, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        hbar_->setRange(min, max);
        hbar_->setPageStep(view_->horizontalScrollBar()->pageStep());
        hbar_->setSingleStep(view_->horizontalScrollBar()->singleStep());
        hbar_->setVisible(max > min);
    });
    // The two bars mirror each other's value; the loop stops because setValue emits no
    // valueChanged when the value is already the same.
    connect(inner, &QScrollBar::valueChanged, hbar_, &QScrollBar::setValue);
    connect(hbar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEh::titleClicked);
    // A drag on a title stores the new width back into the column, except under auto-fit (the view
    // sets the widths) or at size 0 (a hidden section).
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                if (TColumnEh *c = column(logical); c && !autoFit_ && size > 0)
                    c->Width = size;
                // The overlay's width is the sum of the frozen columns, so any resize of one of
                // them must also resize and re-place the overlay.
                if (frozenView_ && logical < frozenCols_) {
                    frozenView_->horizontalHeader()->resizeSection(logical, size);
                    placeFrozenView();
                }
                footer_->update();
            });
    // Focus given to the grid goes to the table view.
    setFocusProxy(view_);
    // titleFont_ must be set before setRowHeight, because that call runs applyColumnLayout, which
    // measures the title font; by this point the view and footer already exist as well.
    titleFont_ = font();
    setRowHeight(rowHeight_);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->verticalHeader()->setHighlightSections(false);
    updateIndicatorWidth();
}

TDBGridEh::~TDBGridEh()
{
    // The view asks the columns while it goes; it goes first.
    model_->attach(nullptr);
    // The overlay is a child of view_; it is deleted and nulled first, so nothing that runs while
    // view_ goes finds a stale frozenView_.
    delete frozenView_;
    frozenView_ = nullptr;
    delete view_;
    view_ = nullptr;
    delete footer_;
    footer_ = nullptr;
}

void TDBGridEh::setDataSet(data::ClientDataSet *ds)
{
    // Default columns are rebuilt before the model attaches, so the model sees the new dataset's
    // fields; the indicator is sized afterwards because its width depends on the record count.
    ds_ = ds;
    if (defaultColumns_)
        rebuildDefaultColumns();
    model_->attach(ds);
    invalidateFooters();
    applyColumnLayout();
    updateIndicatorWidth();
    syncCurrentFromDataSet();
}

void TDBGridEh::rebuildDefaultColumns()
{
    // Fields that are not visible get no column. Each width comes from the field's size. This
    // method does not reset the model; its callers do that.
    columns_.clear();
    if (ds_)
        for (int i = 0; i < ds_->fieldCount(); ++i) {
            data::Field *f = ds_->field(i);
            if (!f->visible())
                continue;
            auto c = std::make_unique<TColumnEh>();
            c->FieldName = f->fieldName();
            c->Width = grid_rules::defaultColumnWidth(f->size(), view_->fontMetrics());
            columns_.push_back(std::move(c));
        }
    renumber();
}

TColumnEh *TDBGridEh::addColumn(const QString &fieldName, const QString &title, int width)
{
    // The first explicit column throws away the default ones: a grid showing 5 field columns holds
    // only the new one after addColumn.
    if (defaultColumns_) {
        columns_.clear();
        defaultColumns_ = false;
    }
    auto c = std::make_unique<TColumnEh>();
    c->FieldName = fieldName;
    c->Title = title;
    c->Width = width;
    // The column stays owned by the grid; the pointer is valid until the columns are cleared or
    // rebuilt.
    TColumnEh *raw = c.get();
    columns_.push_back(std::move(c));
    renumber();
    model_->columnsReset();
    applyColumnLayout();
    return raw;
}

void TDBGridEh::assignColumns(const TDBGridEh &from)
{
    // Self-assignment must return here, because clearing columns_ would destroy the source
    // columns.
    if (&from == this)
        return;
    columns_.clear();
    defaultColumns_ = from.defaultColumns_;
    if (defaultColumns_) {
        // Default columns are rebuilt from this grid's own dataset, not copied.
        rebuildDefaultColumns();
    } else {
        for (const auto &c : from.columns_) {
            auto copy = std::make_unique<TColumnEh>(*c);
            // Copies start without a sort mark, because this grid's rows were not sorted by that
            // title.
            copy->sortMark_ = 0;
            columns_.push_back(std::move(copy));
        }
        renumber();
    }
    footerRows_ = from.footerRows_;
    model_->columnsReset();
    // setFrozenCols runs applyColumnLayout only when the frozen count is non-zero, so the layout
    // is applied again below for the zero case.
    setFrozenCols(from.frozenCols_);
    applyColumnLayout();
}

void TDBGridEh::clearColumns()
{
    columns_.clear();
    // Back to default columns: from here on, every visible field of the dataset has a column.
    defaultColumns_ = true;
    rebuildDefaultColumns();
    model_->columnsReset();
    applyColumnLayout();
}

// Gives each column its back-pointer and position after any change of order or count. The footer
// cache is indexed by column, so it is dropped.
void TDBGridEh::renumber()
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        columns_[i]->grid_ = this;
        columns_[i]->index_ = int(i);
    }
    footerCacheValid_ = false;
}

TColumnEh *TDBGridEh::column(int i) const
{
    // Any index outside the list, -1 included, gives null.
    return i >= 0 && i < int(columns_.size()) ? columns_[size_t(i)].get() : nullptr;
}

TColumnEh *TDBGridEh::findColumn(const QString &fieldName) const
{
    // Returns the first column whose field name matches, in any case.
    for (const auto &c : columns_)
        if (c->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

void TDBGridEh::columnsChanged()
{
    footerCacheValid_ = false;
    applyColumnLayout();
    view_->viewport()->update();
    view_->horizontalHeader()->viewport()->update();
    footer_->update();
}

int TDBGridEh::footerFigureWidth(int col) const
{
    const TColumnEh *c = column(col);
    int width = 0;
    // No column or no open data gives 0: no footer figure, so no width to add.
    if (!c || !ds_ || !ds_->active())
        return width;
    // Only Sum and Count footers count, and only the rows that are both shown and configured for
    // this column. Example: figure text 40 pixels wide gives 46.
    for (int r = 0; r < std::min(footerRows_, int(c->Footers.size())); ++r) {
        const FooterValueType kind = c->Footers[size_t(r)].ValueType;
        if (kind != FooterValueType::Sum && kind != FooterValueType::Count)
            continue;
        const CellParams p = footerParams(col, r);
        // The footer's margins (2 and 3) and its line.
        width = std::max(width, QFontMetrics(p.font).horizontalAdvance(p.text) + 6);
    }
    return width;
}

void TDBGridEh::applyColumnLayout()
{
    QHeaderView *h = view_->horizontalHeader();
    for (int i = 0; i < columnCount(); ++i) {
        TColumnEh *c = column(i);
        // Showing a hidden section gives it back its old size (and the
        // resize handler would take that as the width): the width set
        // meanwhile wins. A date column narrower than a date widens to show
        // it whole, and so does a column narrower than its total or count.
        const data::Field *f = ds_ ? ds_->findField(c->FieldName) : nullptr;
        // Width = max(column width, or the date width if larger for DateTime fields, footer figure
        // width). Example: Width 50, date width 70, footer 46 gives 70, which is also stored back
        // into Width.
        const int width = std::max(f && f->dataType() == data::FieldType::DateTime
                                       ? std::max(c->Width, grid_rules::dateColumnWidth(view_->fontMetrics()))
                                       : c->Width,
                                   footerFigureWidth(i));
        // Hidden columns keep their stored width. Under auto-fit no width is set here at all.
        view_->setColumnHidden(i, !c->Visible);
        if (c->Visible && !autoFit_) {
            c->Width = width;
            h->resizeSection(i, width);
        }
    }
    if (frozenView_) {
        // The overlay mirrors the view's section sizes, but shows only the first frozenCols_
        // columns, and only those that are visible.
        for (int i = 0; i < columnCount(); ++i) {
            frozenView_->setColumnHidden(i, i >= frozenCols_ || !column(i)->Visible);
            frozenView_->horizontalHeader()->resizeSection(i, h->sectionSize(i));
        }
        frozenView_->verticalHeader()->setDefaultSectionSize(rowHeight_);
    }
    const int levels = titleLevelCount();
    const QFontMetrics fm(titleFont_);
    // Example: 2 title levels with a font height of 13 give max(21, 2 × 17) = 34.
    h->setFixedHeight(std::max(titleHeight_, levels * (fm.height() + 4)));
    // One pixel is added for the footer's line. Example: 2 footer rows of 19 give 39; with 0 rows
    // the footer is hidden.
    footer_->setFixedHeight(footerRows_ * rowHeight_ + (footerRows_ > 0 ? 1 : 0));
    footer_->setVisible(footerRows_ > 0);
    if (autoFit_) {
        // A resize event of the same size makes the view fit its columns to its width again.
        QResizeEvent ev(view_->size(), view_->size());
        QApplication::sendEvent(view_, &ev);
    }
    placeFrozenView();
}

int TDBGridEh::titleLevelCount() const
{
    // Counts only visible columns' titles, and the result is never below 1.
    int levels = 1;
    for (const auto &c : columns_)
        if (c->Visible)
            levels = std::max(levels, int(grid_rules::titleLevels(c->displayTitle()).size()));
    return levels;
}

bool TDBGridEh::saveLayout(tovix::text::IniFile &ini, const QString &section) const
{
    // The section is erased first, so entries left by an earlier save with more columns do not
    // remain. Each write sits on the left of &&, so every write still runs after a failure, and
    // one failure makes the result false.
    bool ok = ini.eraseSection(section);
    ok = ini.writeInteger(section, QStringLiteral("Columns"), columnCount()) && ok;
    ok = ini.writeInteger(section, QStringLiteral("FrozenCols"), frozenCols_) && ok;
    for (int i = 0; i < columnCount(); ++i) {
        const TColumnEh *c = column(i);
        const QString k = QStringLiteral("Column%1").arg(i);
        ok = ini.writeString(section, k, c->FieldName) && ok;
        ok = ini.writeString(section, k + QStringLiteral(".Title"), c->Title) && ok;
        ok = ini.writeInteger(section, k + QStringLiteral(".Width"), c->Width) && ok;
        ok = ini.writeBool(section, k + QStringLiteral(".Visible"), c->Visible) && ok;
        ok = ini.writeBool(section, k + QStringLiteral(".ReadOnly"), c->ReadOnly) && ok;
        ok = ini.writeInteger(section, k + QStringLiteral(".Color"),
                              c->Color ? int(*c->Color) : -1) && ok;
    }
    return ok;
}

void TDBGridEh::restoreLayout(const tovix::text::IniFile &ini, const QString &section)
{
    // Grids still on default columns do not restore a layout.
    if (!ini.sectionExists(section) || defaultColumns_)
        return;
    const int n = ini.readInteger(section, QStringLiteral("Columns"), 0);
    std::vector<std::unique_ptr<TColumnEh>> ordered;
    for (int i = 0; i < n; ++i) {
        const QString k = QStringLiteral("Column%1").arg(i);
        const QString name = ini.readString(section, k);
        auto it = std::find_if(columns_.begin(), columns_.end(), [&](const auto &c) {
            // Moved columns leave null slots in columns_, which the search skips, so each column
            // is matched at most once.
            return c && c->FieldName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == columns_.end())
            continue;
        TColumnEh &c = **it;
        // A missing key keeps the column's current value, except Color: its default of -1 clears
        // the colour.
        c.Title = ini.readString(section, k + QStringLiteral(".Title"), c.Title);
        c.Width = ini.readInteger(section, k + QStringLiteral(".Width"), c.Width);
        c.Visible = ini.readBool(section, k + QStringLiteral(".Visible"), c.Visible);
        c.ReadOnly = ini.readBool(section, k + QStringLiteral(".ReadOnly"), c.ReadOnly);
        const int color = ini.readInteger(section, k + QStringLiteral(".Color"), -1);
        c.Color = color >= 0 ? std::optional<std::uint32_t>(std::uint32_t(color)) : std::nullopt;
        ordered.push_back(std::move(*it));
    }
    // Columns the file does not name follow in their current order. Example: columns A, B, C and a
    // file listing C, A give C, A, B.
    for (auto &c : columns_)
        if (c)
            ordered.push_back(std::move(c));
    columns_ = std::move(ordered);
    renumber();
    model_->columnsReset();
    setFrozenCols(ini.readInteger(section, QStringLiteral("FrozenCols"), frozenCols_));
    applyColumnLayout();
}

void TDBGridEh::setShowSerialNo(bool on)
{
    showSerialNo_ = on;
    updateIndicatorWidth();
}

void TDBGridEh::setFullGrid(bool on)
{
    fullGrid_ = on;
    view_->viewport()->update();
    view_->verticalHeader()->viewport()->update();
}

void TDBGridEh::setShowIndicator(bool on)
{
    showIndicator_ = on;
    view_->verticalHeader()->setVisible(on);
    updateIndicatorWidth();
}

void TDBGridEh::setReadOnly(bool on)
{
    readOnly_ = on;
    // Turning read-only on closes an open editor on the current cell.
    if (on && cellEditor())
        view_->closePersistentEditor(view_->currentIndex());
    view_->viewport()->update();
}

void TDBGridEh::setRowSelect(bool on)
{
    rowSelect_ = on;
    // Multi-select always selects whole rows.
    view_->setSelectionBehavior(on || multiSelect_ ? QAbstractItemView::SelectRows
                                                   : QAbstractItemView::SelectItems);
}

void TDBGridEh::setMultiSelect(bool on)
{
    multiSelect_ = on;
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
    // Reapplied so the selection behavior follows the new multiSelect_.
    setRowSelect(rowSelect_);
}

void TDBGridEh::setAlwaysShowEditor(bool on)
{
    alwaysShowEditor_ = on;
    // Turning this off leaves an open editor open.
    if (on)
        showEditor();
}

void TDBGridEh::setTitleSort(bool on) { titleSort_ = on; }

void TDBGridEh::setFooterRowCount(int n)
{
    // Negative counts become 0. Footers are only grown here, so footer settings on higher rows
    // survive a lower count.
    footerRows_ = std::max(0, n);
    for (auto &c : columns_)
        if (int(c->Footers.size()) < footerRows_)
            c->Footers.resize(size_t(footerRows_));
    footerCacheValid_ = false;
    applyColumnLayout();
}

void TDBGridEh::setFrozenCols(int n)
{
    frozenCols_ = std::max(0, n);
    updateFrozenView();
}

QTableView *TDBGridEh::frozenView() const { return frozenView_; }

void TDBGridEh::updateFrozenView()
{
    // Zero frozen columns removes the overlay and returns without a layout pass.
    if (frozenCols_ == 0) {
        delete frozenView_;
        frozenView_ = nullptr;
        footer_->update();
        return;
    }
    if (!frozenView_) {
        // An overlay over the left columns that does not scroll sideways.
        frozenView_ = new GridView(this);
        // The overlay becomes a child of view_ so it can be placed over view_'s viewport and
        // titles.
        frozenView_->setParent(view_);
        frozenView_->setModel(model_);
        // Sharing the model, selection model and delegate keeps the current cell and the selection
        // the same in both views.
        frozenView_->setSelectionModel(view_->selectionModel());
        frozenView_->setItemDelegate(view_->itemDelegate());
        frozenView_->setHorizontalHeader(new GridTitle(this));
        frozenView_->verticalHeader()->hide();
        frozenView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozenView_->verticalHeader()->setMinimumSectionSize(1);
        frozenView_->verticalHeader()->setDefaultSectionSize(rowHeight_);
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->setFrameShape(QFrame::NoFrame);
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setEditTriggers(view_->editTriggers());
        frozenView_->setSelectionMode(view_->selectionMode());
        frozenView_->setSelectionBehavior(view_->selectionBehavior());
        frozenView_->setWordWrap(false);
        frozenView_->setFont(view_->font());
        frozenView_->horizontalHeader()->setSectionsClickable(true);
        frozenView_->horizontalHeader()->setHighlightSections(false);
        frozenView_->setShowGrid(gridLines_);
        connect(frozenView_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &TDBGridEh::titleClicked);
        // The vertical bars drive each other, so the frozen rows scroll with the rest; these
        // connections are made once, when the overlay is created.
        connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged,
                view_->verticalScrollBar(), &QScrollBar::setValue);
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged,
                frozenView_->verticalScrollBar(), &QScrollBar::setValue);
        connect(view_->verticalHeader(), &QHeaderView::geometriesChanged, this,
                &TDBGridEh::placeFrozenView);
        connect(view_->horizontalHeader(), &QHeaderView::geometriesChanged, this,
                &TDBGridEh::placeFrozenView);
        frozenView_->show();
    }
    applyColumnLayout();
}

void TDBGridEh::placeFrozenView()
{
    if (!frozenView_)
        return;
    int w = 0;
    // Example: 2 frozen columns of 64 and 80 pixels give an overlay 144 pixels wide. Hidden
    // columns add nothing.
    for (int i = 0; i < std::min(frozenCols_, columnCount()); ++i)
        if (!view_->isColumnHidden(i))
            w += view_->columnWidth(i);
    const QRect vp = view_->viewport()->geometry();
    const int headerH = view_->horizontalHeader()->height();
    frozenView_->horizontalHeader()->setFixedHeight(headerH);
    // The overlay starts one header height above the viewport, so it covers the frozen titles as
    // well as the cells.
    frozenView_->setGeometry(vp.left(), vp.top() - headerH, w, vp.height() + headerH);
    frozenView_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
    // Raised so it paints over the cells it covers.
    frozenView_->raise();
}

void TDBGridEh::setRowHeight(int h)
{
    // Heights below 1 become 1. The minimum section size of 1 lets small default heights take
    // effect.
    rowHeight_ = std::max(1, h);
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setDefaultSectionSize(rowHeight_);
    applyColumnLayout();
}

void TDBGridEh::setTitleHeight(int h)
{
    titleHeight_ = h;
    applyColumnLayout();
}

void TDBGridEh::setTitleFont(const QFont &font, std::optional<std::uint32_t> color)
{
    titleFont_ = font;
    // Without a colour, titleColor_ keeps its previous value.
    if (color)
        titleColor_ = delphiColor(*color);
    applyColumnLayout();
}

void TDBGridEh::setEvenRowColor(std::optional<std::uint32_t> bgr)
{
    evenRowColor_ = bgr;
    view_->viewport()->update();
}

void TDBGridEh::setGridLines(bool on)
{
    gridLines_ = on;
    view_->setShowGrid(on);
    if (frozenView_)
        frozenView_->setShowGrid(on);
    view_->horizontalHeader()->viewport()->update();
    view_->verticalHeader()->viewport()->update();
    footer_->update();
    update();
}

void TDBGridEh::setFixedColor(std::uint32_t bgr)
{
    fixedColor_ = bgr;
    // The titles and the indicator are painted in it.
    view_->horizontalHeader()->viewport()->update();
    view_->verticalHeader()->viewport()->update();
    update();
}

void TDBGridEh::setFooterColor(std::uint32_t bgr)
{
    footerColor_ = bgr;
    footer_->update();
}

void TDBGridEh::setGridFont(const QFont &font)
{
    setFont(font);
    view_->setFont(font);
    updateIndicatorWidth();
}

void TDBGridEh::setAutoFitColWidths(bool on)
{
    autoFit_ = on;
    // The view's own bar stays off in both modes; hbar_ handles sideways scrolling.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyColumnLayout();
}

QColor TDBGridEh::fixedColor() const { return delphiColor(fixedColor_); }

QColor TDBGridEh::evenColor() const
{
    // No even-row colour gives an invalid QColor.
    return evenRowColor_ ? delphiColor(*evenRowColor_) : QColor();
}

int TDBGridEh::indicatorWidth() const
{
    // A closed dataset is numbered as if it had 0 records.
    const bool open = ds_ && ds_->active();
    return grid_rules::indicatorWidth(showSerialNo_, open, open ? ds_->recordCount() : 0,
                                      QFontMetrics(view_->font()));
}

int TDBGridEh::widthForColumns(int rows) const
{
    int w = 2 * frameWidth() + 2 * view_->frameWidth();
    if (showIndicator_) {
        const bool open = ds_ && ds_->active();
        // The indicator is sized as if the data were open, for max(rows, record count). Example:
        // rows 100 with 20 records numbers up to 100. The scroll bar's width is always added.
        w += grid_rules::indicatorWidth(showSerialNo_, true, std::max(rows, open ? ds_->recordCount() : 0),
                                        QFontMetrics(view_->font()));
    }
    for (const auto &c : columns_)
        if (c->Visible)
            w += c->Width;
    return w + view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
}

void TDBGridEh::updateIndicatorWidth()
{
    // With the indicator hidden, its width is left as it was.
    if (!showIndicator_)
        return;
    view_->verticalHeader()->setFixedWidth(indicatorWidth());
    footer_->update();
}

int TDBGridEh::visibleDataRowCount() const
{
    const bool open = ds_ && ds_->active();
    return grid_rules::dataRowCount(fullGrid_, view_->viewport()->height(), 0, rowHeight_, open,
                                    open ? ds_->recordCount() : 0);
}

QTableView *TDBGridEh::view() const { return view_; }

QWidget *TDBGridEh::footerWidget() const { return footer_; }

QWidget *TDBGridEh::cellEditor() const
{
    // The QPointer becomes null when the editor is deleted; a hidden editor counts as no editor.
    return editor_ && editor_->isVisible() ? editor_.data() : nullptr;
}

void TDBGridEh::showEditor()
{
    const QModelIndex cur = view_->currentIndex();
    if (cur.isValid() && cellEditable(cur.row(), cur.column()) && !cellEditor())
        (frozenView_ && cur.column() < frozenCols_ ? frozenView_ : view_)->edit(cur);
}

bool TDBGridEh::leaveByTab(bool forward)
{
    // A target is in this window and outside the grid, has no focus proxy, takes Tab focus, and is
    // visible and enabled.
    const auto takesTab = [this](QWidget *w) {
        return w->window() == window() && !isAncestorOf(w) && !w->focusProxy() &&
               (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(window()) && w->isEnabled();
    };
    // Walks the focus chain away from the grid and stops when it comes back round to the grid.
    for (QWidget *w = forward ? nextInFocusChain() : previousInFocusChain(); w && w != this;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain())
        if (takesTab(w)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    return false;
}

bool TDBGridEh::pressEditButton()
{
    TColumnEh *c = column(SelectedIndex());
    if (!c || !c->ShowEditButton || !columnEditable(c->Index()))
        return false;
    // An empty grid that appends as the user types gets its line first, so the editor has a row to
    // open on.
    appendForTyping();
    showEditor();
    auto *editor = qobject_cast<TDBGridInplaceEdit *>(cellEditor());
    // False when the open editor is not a TDBGridInplaceEdit.
    return editor && editor->pressButton();
}

} // namespace tovix::widgets
