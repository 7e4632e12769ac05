#include "platform/widgets/grid/db_grid.h"

#include "platform/text/delphi_format.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/grid/grid_parts.h"
#include "platform/widgets/grid/grid_rules.h"
#include "platform/widgets/support/delphi_color.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tovix::widgets {

qint16 TDBGridEh::dbgridehshowmodal = 0;

// ---------------------------------------------------------------- columns

TColumnFooterEh &TColumnEh::Footer(int row)
{
    if (int(Footers.size()) <= row)
        Footers.resize(size_t(row) + 1);
    return Footers[size_t(row)];
}

Field *TColumnEh::field() const
{
    if (!grid_ || !grid_->dataSet() || FieldName.isEmpty())
        return nullptr;
    return grid_->dataSet()->findField(FieldName);
}

QString TColumnEh::displayTitle() const
{
    if (!Title.isEmpty())
        return Title;
    if (Field *f = field())
        return f->displayLabel();
    return FieldName;
}

QVariant GridCell::value(const QString &fieldName) const
{
    if (!dataSet || row < 0)
        return {};
    Field *f = dataSet->findField(fieldName);
    return f ? dataSet->valueAt(row, f->index()) : QVariant();
}

// ---------------------------------------------------------------- grid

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
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setWordWrap(false);
    view_->setTabKeyNavigation(true);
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
    connect(inner, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        hbar_->setRange(min, max);
        hbar_->setPageStep(view_->horizontalScrollBar()->pageStep());
        hbar_->setSingleStep(view_->horizontalScrollBar()->singleStep());
        hbar_->setVisible(max > min);
    });
    connect(inner, &QScrollBar::valueChanged, hbar_, &QScrollBar::setValue);
    connect(hbar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEh::titleClicked);
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                if (TColumnEh *c = column(logical); c && !autoFit_ && size > 0)
                    c->Width = size;
                if (frozenView_ && logical < frozenCols_) {
                    frozenView_->horizontalHeader()->resizeSection(logical, size);
                    placeFrozenView();
                }
                footer_->update();
            });
    setFocusProxy(view_);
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
    delete frozenView_;
    frozenView_ = nullptr;
    delete view_;
    view_ = nullptr;
    delete footer_;
    footer_ = nullptr;
}

void TDBGridEh::setDataSet(ClientDataSet *ds)
{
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
    columns_.clear();
    if (ds_)
        for (int i = 0; i < ds_->fieldCount(); ++i) {
            Field *f = ds_->field(i);
            if (!f->visible())
                continue;
            auto c = std::make_unique<TColumnEh>();
            c->FieldName = f->fieldName();
            c->Width = std::clamp(f->size() > 0 ? f->size() * 7 : 64, 40, 200);
            columns_.push_back(std::move(c));
        }
    renumber();
}

TColumnEh *TDBGridEh::addColumn(const QString &fieldName, const QString &title, int width)
{
    if (defaultColumns_) {
        columns_.clear();
        defaultColumns_ = false;
    }
    auto c = std::make_unique<TColumnEh>();
    c->FieldName = fieldName;
    c->Title = title;
    c->Width = width;
    TColumnEh *raw = c.get();
    columns_.push_back(std::move(c));
    renumber();
    model_->columnsReset();
    applyColumnLayout();
    return raw;
}

void TDBGridEh::assignColumns(const TDBGridEh &from)
{
    if (&from == this)
        return;
    columns_.clear();
    defaultColumns_ = from.defaultColumns_;
    if (defaultColumns_) {
        rebuildDefaultColumns();
    } else {
        for (const auto &c : from.columns_) {
            auto copy = std::make_unique<TColumnEh>(*c);
            copy->sortMark_ = 0;
            columns_.push_back(std::move(copy));
        }
        renumber();
    }
    footerRows_ = from.footerRows_;
    model_->columnsReset();
    setFrozenCols(from.frozenCols_);
    applyColumnLayout();
}

void TDBGridEh::clearColumns()
{
    columns_.clear();
    defaultColumns_ = true;
    rebuildDefaultColumns();
    model_->columnsReset();
    applyColumnLayout();
}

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
    return i >= 0 && i < int(columns_.size()) ? columns_[size_t(i)].get() : nullptr;
}

TColumnEh *TDBGridEh::findColumn(const QString &fieldName) const
{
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

void TDBGridEh::applyColumnLayout()
{
    QHeaderView *h = view_->horizontalHeader();
    for (int i = 0; i < columnCount(); ++i) {
        TColumnEh *c = column(i);
        // Showing a hidden section gives it back its old size (and the
        // resize handler would take that as the width): the width set
        // meanwhile wins.
        const int width = c->Width;
        view_->setColumnHidden(i, !c->Visible);
        if (c->Visible && !autoFit_) {
            c->Width = width;
            h->resizeSection(i, width);
        }
    }
    if (frozenView_) {
        for (int i = 0; i < columnCount(); ++i) {
            frozenView_->setColumnHidden(i, i >= frozenCols_ || !column(i)->Visible);
            frozenView_->horizontalHeader()->resizeSection(i, h->sectionSize(i));
        }
        frozenView_->verticalHeader()->setDefaultSectionSize(rowHeight_);
    }
    const int levels = titleLevelCount();
    const QFontMetrics fm(titleFont_);
    h->setFixedHeight(std::max(titleHeight_, levels * (fm.height() + 4)));
    footer_->setFixedHeight(footerRows_ * rowHeight_ + (footerRows_ > 0 ? 1 : 0));
    footer_->setVisible(footerRows_ > 0);
    if (autoFit_) {
        QResizeEvent ev(view_->size(), view_->size());
        QApplication::sendEvent(view_, &ev);
    }
    placeFrozenView();
}

int TDBGridEh::titleLevelCount() const
{
    int levels = 1;
    for (const auto &c : columns_)
        if (c->Visible)
            levels = std::max(levels, int(grid_rules::titleLevels(c->displayTitle()).size()));
    return levels;
}

bool TDBGridEh::saveLayout(tovix::text::IniFile &ini, const QString &section) const
{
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
    if (!ini.sectionExists(section) || defaultColumns_)
        return;
    const int n = ini.readInteger(section, QStringLiteral("Columns"), 0);
    std::vector<std::unique_ptr<TColumnEh>> ordered;
    for (int i = 0; i < n; ++i) {
        const QString k = QStringLiteral("Column%1").arg(i);
        const QString name = ini.readString(section, k);
        auto it = std::find_if(columns_.begin(), columns_.end(), [&](const auto &c) {
            return c && c->FieldName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == columns_.end())
            continue;
        TColumnEh &c = **it;
        c.Title = ini.readString(section, k + QStringLiteral(".Title"), c.Title);
        c.Width = ini.readInteger(section, k + QStringLiteral(".Width"), c.Width);
        c.Visible = ini.readBool(section, k + QStringLiteral(".Visible"), c.Visible);
        c.ReadOnly = ini.readBool(section, k + QStringLiteral(".ReadOnly"), c.ReadOnly);
        const int color = ini.readInteger(section, k + QStringLiteral(".Color"), -1);
        c.Color = color >= 0 ? std::optional<std::uint32_t>(std::uint32_t(color)) : std::nullopt;
        ordered.push_back(std::move(*it));
    }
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
    if (on && cellEditor())
        view_->closePersistentEditor(view_->currentIndex());
    view_->viewport()->update();
}

void TDBGridEh::setRowSelect(bool on)
{
    rowSelect_ = on;
    view_->setSelectionBehavior(on || multiSelect_ ? QAbstractItemView::SelectRows
                                                   : QAbstractItemView::SelectItems);
}

void TDBGridEh::setMultiSelect(bool on)
{
    multiSelect_ = on;
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
    setRowSelect(rowSelect_);
}

void TDBGridEh::setAlwaysShowEditor(bool on)
{
    alwaysShowEditor_ = on;
    if (on)
        showEditor();
}

void TDBGridEh::setTitleSort(bool on) { titleSort_ = on; }

void TDBGridEh::setFooterRowCount(int n)
{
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
    if (frozenCols_ == 0) {
        delete frozenView_;
        frozenView_ = nullptr;
        footer_->update();
        return;
    }
    if (!frozenView_) {
        // An overlay over the left columns that does not scroll sideways.
        frozenView_ = new GridView(this);
        frozenView_->setParent(view_);
        frozenView_->setModel(model_);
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
    for (int i = 0; i < std::min(frozenCols_, columnCount()); ++i)
        if (!view_->isColumnHidden(i))
            w += view_->columnWidth(i);
    const QRect vp = view_->viewport()->geometry();
    const int headerH = view_->horizontalHeader()->height();
    frozenView_->horizontalHeader()->setFixedHeight(headerH);
    frozenView_->setGeometry(vp.left(), vp.top() - headerH, w, vp.height() + headerH);
    frozenView_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
    frozenView_->raise();
}

void TDBGridEh::setRowHeight(int h)
{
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
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyColumnLayout();
}

QColor TDBGridEh::fixedColor() const { return delphiColor(fixedColor_); }

QColor TDBGridEh::evenColor() const
{
    return evenRowColor_ ? delphiColor(*evenRowColor_) : QColor();
}

int TDBGridEh::indicatorWidth() const
{
    const bool open = ds_ && ds_->active();
    return grid_rules::indicatorWidth(showSerialNo_, open, open ? ds_->recordCount() : 0,
                                      QFontMetrics(view_->font()));
}

void TDBGridEh::updateIndicatorWidth()
{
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
    return editor_ && editor_->isVisible() ? editor_.data() : nullptr;
}

void TDBGridEh::showEditor()
{
    const QModelIndex cur = view_->currentIndex();
    if (cur.isValid() && cellEditable(cur.row(), cur.column()) && !cellEditor())
        (frozenView_ && cur.column() < frozenCols_ ? frozenView_ : view_)->edit(cur);
}

// ---------------------------------------------------------------- cursor

int TDBGridEh::row() const
{
    const QModelIndex cur = view_->currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

int TDBGridEh::SelectedIndex() const
{
    const QModelIndex cur = view_->currentIndex();
    return cur.isValid() ? cur.column() : lastCol_;
}

void TDBGridEh::setSelectedIndex(int col)
{
    if (col < 0 || col >= columnCount())
        return;
    const int r = std::max(0, row());
    if (model_->rowCount() == 0) {
        lastCol_ = col;
        return;
    }
    view_->setCurrentIndex(model_->index(r, col));
}

std::vector<int> TDBGridEh::selectedRecNos() const
{
    std::vector<int> out;
    for (const QModelIndex &i : view_->selectionModel()->selectedRows())
        out.push_back(i.row() + 1);
    std::sort(out.begin(), out.end());
    return out;
}

void TDBGridEh::selectAll() { view_->selectAll(); }

void TDBGridEh::clearSelection() { view_->clearSelection(); }

void TDBGridEh::syncCurrentFromDataSet()
{
    if (syncing_ || !ds_ || !ds_->active())
        return;
    const int r = ds_->recNo() - 1;
    if (r < 0 || r >= model_->rowCount())
        return;
    const QModelIndex cur = view_->currentIndex();
    if (cur.isValid() && cur.row() == r)
        return;
    syncing_ = true;
    const int col = cur.isValid() ? cur.column() : std::max(0, std::min(lastCol_, columnCount() - 1));
    const auto flags = multiSelect_ ? QItemSelectionModel::NoUpdate
                                    : QItemSelectionModel::ClearAndSelect |
                                          (rowSelect_ ? QItemSelectionModel::Rows
                                                      : QItemSelectionModel::NoUpdate);
    view_->selectionModel()->setCurrentIndex(model_->index(r, col), flags);
    syncing_ = false;
}

void TDBGridEh::moveDataSetTo(int row)
{
    // By the row's record: leaving the current record may drop an untouched new
    // line or re-sort a posted one, and the rows below move.
    const int target = ds_->bookmarkAt(row);
    if (target < 0 || !ds_->gotoBookmark(target))
        ds_->setRecNo(row + 1);
}

void TDBGridEh::onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    view_->verticalHeader()->viewport()->update();
    if (!current.isValid())
        return;
    if (!syncing_ && ds_ && ds_->active() && ds_->recNo() != current.row() + 1) {
        syncing_ = true;
        try {
            moveDataSetTo(current.row());
        } catch (const DataSetError &e) {
            syncing_ = false;
            reportError(e.message());
            const int back = ds_->recNo() - 1;
            if (back >= 0 && back < model_->rowCount()) {
                syncing_ = true;
                view_->setCurrentIndex(model_->index(back, previous.isValid() ? previous.column()
                                                                              : current.column()));
            }
        }
        syncing_ = false;
    }
    if (current.column() != lastCol_) {
        if (lastCol_ >= 0 && OnColExit)
            OnColExit(*this);
        lastCol_ = current.column();
        if (OnColEnter)
            OnColEnter(*this); // may move the cursor on
    }
    if (alwaysShowEditor_) {
        QPointer<TDBGridEh> self(this);
        QMetaObject::invokeMethod(
            this, [self] { if (self) self->showEditor(); }, Qt::QueuedConnection);
    }
}

void TDBGridEh::titleClicked(int col)
{
    TColumnEh *c = column(col);
    if (!c)
        return;
    if (titleSort_ && c->TitleButton && ds_ && ds_->active() && c->field()) {
        const int mark = c->sortMark_ == 1 ? -1 : 1;
        for (auto &o : columns_)
            o->sortMark_ = 0;
        c->sortMark_ = mark;
        try {
            if (mark == 1) {
                ds_->setIndexFieldNames(c->FieldName);
            } else {
                const QString name = QStringLiteral("grid_desc_") + c->FieldName;
                try {
                    ds_->setIndexName(name);
                } catch (const DataSetError &) {
                    ds_->addIndex(name, c->FieldName, c->FieldName);
                    ds_->setIndexName(name);
                }
            }
        } catch (const DataSetError &e) {
            reportError(e.message());
        }
        view_->horizontalHeader()->viewport()->update();
    }
    if (OnTitleBtnClick)
        OnTitleBtnClick(*this, *c);
}

bool TDBGridEh::incrementalSearch(QChar ch)
{
    const QModelIndex cur = view_->currentIndex();
    TColumnEh *c = column(cur.isValid() ? cur.column() : 0);
    Field *f = c ? c->field() : nullptr;
    if (!incSearch_ || !f || !ds_ || !ds_->active() || !ch.isPrint())
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - incLast_ > 1500)
        incText_.clear();
    incLast_ = now;
    incText_ += ch;
    try {
        if (!ds_->locate(f->fieldName(), incText_,
                         ClientDataSet::PartialKey | ClientDataSet::CaseInsensitive))
            QApplication::beep();
    } catch (const DataSetError &) {
        QApplication::beep();
    }
    return true;
}

void TDBGridEh::reportError(const QString &message)
{
    if (OnError)
        OnError(*this, message);
    else
        QMessageBox::warning(this, QApplication::applicationDisplayName(), message);
}

// ---------------------------------------------------------------- cells

bool TDBGridEh::cellEditable(int row, int col) const
{
    return row >= 0 && columnEditable(col);
}

bool TDBGridEh::columnEditable(int col) const
{
    TColumnEh *c = column(col);
    if (readOnly_ || !c || c->ReadOnly || !ds_ || !ds_->active())
        return false;
    Field *f = c->field();
    return f && !f->readOnly() && f->fieldKind() != FieldKind::Calculated;
}

bool TDBGridEh::appendForTyping()
{
    if (!autoAppend_ || readOnly_ || !ds_ || !ds_->active() || !ds_->isEmpty())
        return false;
    // The typed key opens a text editor: not on a check box or hidden column.
    auto typable = [this](int i) {
        const TColumnEh *c = column(i);
        return c && c->Visible && !c->Checkboxes && columnEditable(i);
    };
    int col = SelectedIndex();
    if (!typable(col)) {
        col = -1;
        for (int i = 0; i < columnCount() && col < 0; ++i)
            if (typable(i))
                col = i;
    }
    if (col < 0)
        return false;
    lastCol_ = col; // the new line's cursor lands in this column
    try {
        ds_->append();
    } catch (const DataSetError &e) {
        reportError(e.message());
        return false;
    }
    const int r = ds_->recNo() - 1;
    if (r < 0 || r >= model_->rowCount())
        return false;
    if (view_->currentIndex() != model_->index(r, col))
        view_->setCurrentIndex(model_->index(r, col));
    return true;
}

bool TDBGridEh::appendOnDown()
{
    const QModelIndex cur = view_->currentIndex();
    if (!autoAppend_ || !cur.isValid() || cur.row() != model_->rowCount() - 1 ||
        !columnEditable(cur.column()))
        return false;
    // Text typed into the cell goes into its line first; refused, it stays to be mended.
    if (QWidget *ed = cellEditor()) {
        if (auto *e = qobject_cast<TDBGridInplaceEdit *>(ed)) {
            if (e->text() != e->originalText) {
                if (!model_->setData(cur, e->text(), Qt::EditRole))
                    return true;
                e->originalText = e->text();
            }
        } else {
            emit view_->itemDelegate()->commitData(ed);
        }
    }
    if (!ds_ || !ds_->active() || ds_->recNo() != model_->rowCount())
        return false;
    if (ds_->state() == DataSetState::Insert && !ds_->modified())
        return false; // a new line nothing was typed into gets no follower
    const int col = cur.column();
    try {
        ds_->append();
    } catch (const DataSetError &e) {
        reportError(e.message());
        return true;
    }
    const int r = ds_->recNo() - 1;
    if (r >= 0 && r < model_->rowCount() && view_->currentIndex() != model_->index(r, col))
        view_->setCurrentIndex(model_->index(r, col));
    return true;
}

namespace {

bool isFloatType(FieldType t) { return t == FieldType::Float || t == FieldType::Currency; }

} // namespace

CellParams TDBGridEh::cellParams(int row, int col, bool selected, bool focused) const
{
    CellParams p;
    TColumnEh *c = column(col);
    p.font = view_->font();
    const QPalette pal = view_->palette();
    p.fontColor = pal.color(QPalette::Text);
    p.background = pal.color(QPalette::Base);
    p.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (!c)
        return p;
    Field *f = c->field();
    if (c->FontBold)
        p.font.setBold(true);
    if (c->FontColor)
        p.fontColor = delphiColor(*c->FontColor);
    if (c->Color)
        p.background = delphiColor(*c->Color);
    else if (evenRowColor_ && (row + 1) % 2 == 0)
        p.background = evenColor();
    if (selected) {
        p.background = pal.color(QPalette::Active, QPalette::Highlight);
        p.fontColor = pal.color(QPalette::Active, QPalette::HighlightedText);
    }
    if (c->Alignment)
        p.alignment = *c->Alignment;
    else if (f)
        p.alignment = f->alignment();
    if (!(p.alignment & Qt::AlignVertical_Mask))
        p.alignment |= Qt::AlignVCenter;

    if (f && ds_ && ds_->active() && row >= 0 && row < ds_->recordCount() && !c->Checkboxes) {
        const QVariant v = ds_->valueAt(row, f->index());
        bool empty = false;
        if (c->Tag == 9 && isFloatType(f->dataType()) && !v.isNull() && v.toDouble() == 0.0)
            empty = true;
        if (!empty && c->HideDuplicates && row > 0 &&
            ds_->displayTextAt(row - 1, f->index()) == ds_->displayTextAt(row, f->index()))
            empty = true;
        if (!empty) {
            if (!c->DisplayFormat.isEmpty() && !v.isNull() && f->isNumeric())
                p.text = tovix::text::formatFloat(c->DisplayFormat, v.toDouble());
            else if (!c->DisplayFormat.isEmpty() && !v.isNull() &&
                     f->dataType() == FieldType::DateTime)
                p.text = tovix::text::formatDateTime(c->DisplayFormat, v.toDateTime());
            else
                p.text = ds_->displayTextAt(row, f->index());
        }
    }
    GridCell cell{ds_, row, c, selected, focused};
    auto &self = const_cast<TDBGridEh &>(*this);
    if (OnGetCellParams)
        OnGetCellParams(self, cell, p);
    if (OnDrawColumnCell)
        OnDrawColumnCell(self, cell, p);
    return p;
}

QString TDBGridEh::cellText(int row, int col) const { return cellParams(row, col, false, false).text; }

void TDBGridEh::invalidateFooters()
{
    footerCacheValid_ = false;
    if (footer_)
        footer_->update();
}

double TDBGridEh::footerSum(int col, int footerRow) const
{
    TColumnEh *c = column(col);
    if (!c || footerRow < 0 || footerRow >= int(c->Footers.size()) || !ds_ || !ds_->active())
        return 0.0;
    if (!footerCacheValid_) {
        footerCache_.assign(columns_.size(), {});
        footerCacheValid_ = true;
    }
    auto &cache = footerCache_[size_t(col)];
    if (cache.size() < c->Footers.size())
        cache.assign(c->Footers.size(), std::numeric_limits<double>::quiet_NaN());
    double &slot = cache[size_t(footerRow)];
    if (!std::isnan(slot))
        return slot;
    const TColumnFooterEh &ft = c->Footers[size_t(footerRow)];
    const QString name = ft.FieldName.isEmpty() ? c->FieldName : ft.FieldName;
    if (!ds_->findField(name))
        return slot = 0.0;
    switch (ft.ValueType) {
    case FooterValueType::Sum: slot = ds_->sum(name); break;
    case FooterValueType::Count: slot = ds_->recordCount(); break;
    default: slot = 0.0;
    }
    return slot;
}

QString TDBGridEh::footerText(int col, int footerRow) const
{
    TColumnEh *c = column(col);
    if (!c || footerRow < 0 || footerRow >= int(c->Footers.size()))
        return {};
    const TColumnFooterEh &ft = c->Footers[size_t(footerRow)];
    switch (ft.ValueType) {
    case FooterValueType::StaticText:
        return ft.Value;
    case FooterValueType::Sum:
    case FooterValueType::Count: {
        if (!ds_ || !ds_->active())
            return {};
        const double v = footerSum(col, footerRow);
        if (!ft.DisplayFormat.isEmpty())
            return tovix::text::formatFloat(ft.DisplayFormat, v);
        return tovix::text::floatToStr(v);
    }
    case FooterValueType::None:
        break;
    }
    return {};
}

CellParams TDBGridEh::footerParams(int col, int footerRow) const
{
    CellParams p;
    p.font = view_->font();
    p.fontColor = view_->palette().color(QPalette::Text);
    p.background = delphiColor(footerColor_);
    p.alignment = Qt::AlignRight | Qt::AlignVCenter;
    TColumnEh *c = column(col);
    if (!c)
        return p;
    if (c->FontBold)
        p.font.setBold(true);
    if (c->Alignment)
        p.alignment = *c->Alignment | Qt::AlignVCenter;
    if (footerRow >= 0 && footerRow < int(c->Footers.size())) {
        const TColumnFooterEh &ft = c->Footers[size_t(footerRow)];
        if (ft.Alignment)
            p.alignment = *ft.Alignment | Qt::AlignVCenter;
        if (ft.ValueType == FooterValueType::StaticText && !ft.Alignment && !c->Alignment)
            p.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (ft.Color)
            p.background = delphiColor(*ft.Color);
        if (ft.FontColor)
            p.fontColor = delphiColor(*ft.FontColor);
        if (ft.FontBold)
            p.font.setBold(true);
    }
    p.text = footerText(col, footerRow);
    return p;
}

} // namespace tovix::widgets
