// The grid's cursor: current row and column, selection, title sorts, incremental search.
#include "platform/widgets/grid/db_grid.h"

#include "platform/widgets/grid/grid_footer.h"
#include "platform/widgets/grid/grid_model.h"
#include "platform/widgets/grid/grid_title.h"
#include "platform/widgets/grid/grid_view.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>
#include <set>

namespace tovix::widgets {

// -1 when the view has no current cell, for example in an empty grid.
int TDBGridEh::row() const
{
    const QModelIndex cur = view_->currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

// Falls back to lastCol_ when there is no current cell. This way a column chosen while the grid is
// empty survives until a line appears.
int TDBGridEh::SelectedIndex() const
{
    const QModelIndex cur = view_->currentIndex();
    return cur.isValid() ? cur.column() : lastCol_;
}

// Out-of-range columns are ignored. With no rows, only lastCol_ is stored. With no current row,
// row 0 is used.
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

// Gives 1-based record numbers, in ascending order. selectedRows lists only rows whose every
// column is selected, so a lone selected cell does not count.
std::vector<int> TDBGridEh::selectedRecNos() const
{
    std::vector<int> out;
    for (const QModelIndex &i : view_->selectionModel()->selectedRows())
        out.push_back(i.row() + 1);
    std::sort(out.begin(), out.end());
    return out;
}

void TDBGridEh::selectAll() { view_->selectAll(); }

// Copies the rectangle spanned by every selected row and column. For example, cells (0,1) and
// (2,3) give rows {0,2} × columns {1,3}: two lines of two cells each, including cells that were
// not themselves selected. Cells are separated by tabs and lines by newlines. Hidden columns are
// left out. With nothing selected, the current cell is copied.
QString TDBGridEh::selectionText() const
{
    std::set<int> rows, cols;
    for (const QModelIndex &i : view_->selectionModel()->selectedIndexes()) {
        rows.insert(i.row());
        cols.insert(i.column());
    }
    if (rows.empty() && view_->currentIndex().isValid()) {
        rows.insert(view_->currentIndex().row());
        cols.insert(view_->currentIndex().column());
    }
    QStringList lines;
    for (int r : rows) {
        QStringList cells;
        for (int c : cols)
            if (!view_->isColumnHidden(c))
                cells << cellText(r, c);
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

void TDBGridEh::clearSelection() { view_->clearSelection(); }

// Moves the view to the data set's record. syncing_ stays set during the move, so
// onViewCurrentChanged does not move the data set back in return.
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
    // Without a current cell, lastCol_ is used, clamped to the column range; for example lastCol_
    // 7 with 5 columns gives column 4.
    const int col = cur.isValid() ? cur.column() : std::max(0, std::min(lastCol_, columnCount() - 1));
    // In multi-select mode the existing selection is left alone. Otherwise it is replaced by the
    // new current cell, or by its whole row when row selection is on.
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
    // A negative bookmark, or one the data set cannot go to, falls back to the record number,
    // which is the row plus one.
    if (target < 0 || !ds_->gotoBookmark(target))
        ds_->setRecNo(row + 1);
}

void TDBGridEh::onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Repaints the row header for every change, including a change to an invalid index.
    view_->verticalHeader()->viewport()->update();
    if (!current.isValid())
        return;
    // Only moves the data set when the change came from the view and the records differ.
    if (!syncing_ && ds_ && ds_->active() && ds_->recNo() != current.row() + 1) {
        syncing_ = true;
        try {
            moveDataSetTo(current.row());
        } catch (const data::DataSetError &e) {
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
    // OnColExit fires only when a column was entered before (lastCol_ ≥ 0). lastCol_ is updated
    // before OnColEnter, so the hook reads the new column.
    if (current.column() != lastCol_) {
        if (lastCol_ >= 0 && OnColExit)
            OnColExit(*this);
        lastCol_ = current.column();
        if (OnColEnter)
            OnColEnter(*this); // may move the cursor on
    }
    // Queued, so the editor opens after the view has finished changing its current cell. The
    // QPointer skips the call if the grid has been destroyed by then.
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
        // Each click goes to ascending unless the column is already ascending; so 0 → 1, 1 → -1
        // and -1 → 1. All other columns lose their mark. The mark is set before the data set is
        // asked, so it stays even if sorting fails.
        const int mark = c->sortMark_ == 1 ? -1 : 1;
        for (auto &o : columns_)
            o->sortMark_ = 0;
        c->sortMark_ = mark;
        try {
            if (mark == 1) {
                ds_->setIndexFieldNames(c->FieldName);
            } else {
                // Descending uses a named index per field. If selecting it fails, the index is
                // added and then selected, so only the first descending click creates it.
                const QString name = QStringLiteral("grid_desc_") + c->FieldName;
                try {
                    ds_->setIndexName(name);
                } catch (const data::DataSetError &) {
                    ds_->addIndex(name, c->FieldName, c->FieldName);
                    ds_->setIndexName(name);
                }
            }
        } catch (const data::DataSetError &e) {
            reportError(e.message());
        }
        view_->horizontalHeader()->viewport()->update();
    }
    // Fires on every title click with a column, whether or not sorting ran.
    if (OnTitleBtnClick)
        OnTitleBtnClick(*this, *c);
}

// Returns false, leaving the key to others, when search is off, the column has no field, the data
// set is inactive or the character is not printable. Otherwise the key is consumed, even when
// nothing matches. Without a current cell, column 0 is searched.
bool TDBGridEh::incrementalSearch(QChar ch)
{
    const QModelIndex cur = view_->currentIndex();
    TColumnEh *c = column(cur.isValid() ? cur.column() : 0);
    data::Field *f = c ? c->field() : nullptr;
    if (!incSearch_ || !f || !ds_ || !ds_->active() || !ch.isPrint())
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Keys more than 1500 ms apart start a new search. For example, "a" at 0 ms and "b" at 1000 ms
    // search for "ab"; "c" at 3000 ms searches for "c" alone.
    if (now - incLast_ > 1500)
        incText_.clear();
    incLast_ = now;
    incText_ += ch;
    try {
        // A partial, case-insensitive match moves the data set. No match, or an error, only beeps.
        if (!ds_->locate(f->fieldName(), incText_,
                         data::ClientDataSet::PartialKey | data::ClientDataSet::CaseInsensitive))
            QApplication::beep();
    } catch (const data::DataSetError &) {
        QApplication::beep();
    }
    return true;
}

// An OnError hook replaces the message box entirely.
void TDBGridEh::reportError(const QString &message)
{
    if (OnError)
        OnError(*this, message);
    else
        QMessageBox::warning(this, QApplication::applicationDisplayName(), message);
}

} // namespace tovix::widgets
