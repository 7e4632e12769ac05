#include "platform/widgets/grid/grid_view.h"

#include "platform/widgets/grid/grid_footer.h"
#include "platform/widgets/grid/grid_keys.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QPainter>

namespace tovix::widgets {

using grid_keys::keyChar;
using grid_keys::kMods;

GridView::GridView(TDBGridEh *grid) : QTableView(grid), grid_(grid) {}

void GridView::keepCurrentRow()
{
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        grid_->syncCurrentFromDataSet();
}

void GridView::navigate(int key)
{
    keepCurrentRow();
    QAbstractItemView::CursorAction action;
    switch (key) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    default: return;
    }
    if (key == Qt::Key_Down && grid_->appendOnDown())
        return;
    const QModelIndex next = moveCursor(action, Qt::NoModifier);
    if (next.isValid() && next != currentIndex()) {
        const auto flags = grid_->MultiSelect() ? QItemSelectionModel::NoUpdate
                                                : QItemSelectionModel::ClearAndSelect |
                                                      (grid_->RowSelect() ? QItemSelectionModel::Rows
                                                                          : QItemSelectionModel::NoUpdate);
        selectionModel()->setCurrentIndex(next, flags);
    }
}

bool GridView::event(QEvent *e)
{
    if (e->type() == QEvent::Show && this == grid_->view_) {
        // A grid shows anew from its first column, whichever column its
        // cursor stands in (the view would scroll to it by the size it had
        // before it was laid out), and with a current row: its data's.
        const bool handled = QTableView::event(e);
        keepCurrentRow();
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        return handled;
    }
    if (this != grid_->view_ || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride))
        return QTableView::event(e);
    auto *ke = static_cast<QKeyEvent *>(e);
    const bool tab = (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && !(ke->modifiers() & Qt::AltModifier);
    if (e->type() == QEvent::ShortcutOverride) {
        // F3 on a cell with an edit button is the cell's, not a window shortcut.
        const TColumnEh *c = grid_->column(grid_->SelectedIndex());
        if (ke->key() == Qt::Key_F3 && !(ke->modifiers() & kMods) && c && c->ShowEditButton &&
            grid_->columnEditable(c->Index())) {
            e->accept();
            return true;
        }
        return QTableView::event(e);
    }
    if (!tab)
        return QTableView::event(e);
    // Tab and Ctrl+Tab: the grid's hook first, then the focus leaves the grid.
    int key = ke->key();
    if (grid_->OnKeyDown)
        grid_->OnKeyDown(*grid_, key, ke->modifiers());
    if (key != 0)
        grid_->leaveByTab(ke->key() == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier));
    e->accept();
    return true;
}

void GridView::keyPressEvent(QKeyEvent *e)
{
    // A grid whose rows were laid out anew (its columns set, say) has lost
    // its current row: the first key moves from the data's row, not onto
    // the first line.
    if (this == grid_->view_)
        keepCurrentRow();
    int key = e->key();
    if (grid_->OnKeyDown) {
        grid_->OnKeyDown(*grid_, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    if (e->matches(QKeySequence::Copy) && grid_->CopyAllowed()) {
        QGuiApplication::clipboard()->setText(grid_->selectionText());
        e->accept();
        return;
    }
    if (key == Qt::Key_F3 && !(e->modifiers() & kMods) && this == grid_->view_ && grid_->pressEditButton()) {
        e->accept();
        return;
    }
    if (key == Qt::Key_Down && e->key() == Qt::Key_Down && this == grid_->view_ &&
        !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
        grid_->appendOnDown()) {
        e->accept();
        return;
    }
    // Space ticks or clears a check-box cell (the delegate toggles it); it is
    // not typed, nor a search.
    if (key == Qt::Key_Space && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        currentIndex().isValid()) {
        TColumnEh *c = grid_->column(currentIndex().column());
        if (c && c->Checkboxes) {
            if (model()->flags(currentIndex()) & Qt::ItemIsUserCheckable)
                QTableView::keyPressEvent(e);
            e->accept();
            return;
        }
    }
    const QChar ch = keyChar(e);
    if (!ch.isNull() && ch.unicode() != 9) {
        QChar k = ch;
        if (grid_->OnKeyPress) {
            grid_->OnKeyPress(*grid_, k);
            if (k.isNull()) {
                e->accept();
                return;
            }
        }
        if (this == grid_->view_ && k.isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            grid_->appendForTyping(); // an empty grid gets a line to type into
        const QModelIndex cur = currentIndex();
        if (this == grid_->view_ && grid_->frozenView_ && cur.isValid() &&
            cur.column() < grid_->frozenCols_ && ch.unicode() != 13 && ch.unicode() != 27) {
            // Typed into a frozen column: its editor lives in the overlay.
            if (grid_->cellEditable(cur.row(), cur.column())) {
                grid_->frozenView_->edit(cur);
                if (QWidget *ed = grid_->cellEditor())
                    QApplication::sendEvent(ed, e);
            }
            return;
        }
        if (k.isPrint() && cur.isValid() && !grid_->cellEditable(cur.row(), cur.column()) &&
            grid_->incrementalSearch(k)) {
            e->accept();
            return;
        }
        if (ch.unicode() == 13 || ch.unicode() == 27) {
            if (ch.unicode() == 13 && currentIndex().isValid() &&
                grid_->cellEditable(currentIndex().row(), currentIndex().column()))
                edit(currentIndex());
            else
                e->ignore();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void GridView::keyReleaseEvent(QKeyEvent *e)
{
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    int key = e->key();
    if (grid_->OnKeyUp)
        grid_->OnKeyUp(*grid_, key, e->modifiers());
    QTableView::keyReleaseEvent(e);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid() && grid_->OnDblClick) {
        grid_->OnDblClick(*grid_);
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

void GridView::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    if (!grid_->FullGrid() || !grid_->GridLines() || model()->columnCount() == 0)
        return;
    // Empty rows below the data, with their lines.
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Mid));
    const int rows = model()->rowCount();
    const int h = grid_->RowHeight();
    int y = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    if (y < 0)
        y = 0;
    const int bottom = viewport()->height();
    int right = 0;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            right = std::max(right, columnViewportPosition(c) + columnWidth(c));
    for (int yy = y + h - 1; yy < bottom + h; yy += h)
        p.drawLine(0, yy, right - 1, yy);
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isColumnHidden(c)) {
            const int x = columnViewportPosition(c) + columnWidth(c) - 1;
            p.drawLine(x, y, x, bottom);
        }
}

void GridView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    if (grid_->autoFit_ && this == grid_->view_) {
        int total = 0;
        for (int i = 0; i < grid_->columnCount(); ++i)
            if (grid_->column(i)->Visible)
                total += std::max(1, grid_->column(i)->Width);
        const int avail = viewport()->width();
        if (total > 0 && avail > 0)
            for (int i = 0; i < grid_->columnCount(); ++i)
                if (TColumnEh *c = grid_->column(i); c->Visible)
                    horizontalHeader()->resizeSection(i, std::max(8, c->Width * avail / total));
    }
    grid_->footer_->update();
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (this == grid_->view_)
        grid_->onViewCurrentChanged(current, previous);
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx)
        grid_->footer_->update();
}

} // namespace tovix::widgets
