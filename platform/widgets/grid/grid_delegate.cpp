/*
 * Item delegate between the grid's model and its editors. It creates a pick-list combo or a
 * TDBGridInplaceEdit. It copies text in and out, using originalText to skip writing untouched
 * cells. It ends edits for the editor's Enter, Esc and Tab keys, paints every cell from the grid's
 * cellParams, and toggles check-box columns by mouse or Space without opening any editor.
 */
#include "platform/widgets/grid/grid_delegate.h"

#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/grid_cell_editor.h"
#include "platform/widgets/grid/grid_view.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>

namespace tovix::widgets {

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    // No editor for cells the grid will not let be edited, nor for check-box columns, which are
    // toggled in editorEvent instead.
    if (!grid_->cellEditable(index.row(), index.column()))
        return nullptr;
    TColumnEh *c = grid_->column(index.column());
    if (c->Checkboxes)
        return nullptr;
    QWidget *editor;
    if (!c->PickList.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(c->PickList);
        // String fields limit the typed text to the field's size. Other field types are not
        // limited.
        if (data::Field *f = c->field(); f && f->dataType() == data::FieldType::String)
            limitStoredLength(combo->lineEdit(), f->size());
        editor = combo;
    } else {
        auto *edit = new TDBGridInplaceEdit(parent, grid_, index.column());
        if (data::Field *f = c->field(); f && f->dataType() == data::FieldType::String)
            limitStoredLength(edit, f->size());
        // Alignment and font come from cellParams, so the editor matches the drawn cell, hook
        // changes included.
        edit->setAlignment(grid_->cellParams(index.row(), index.column(), false, true).alignment);
        editor = edit;
    }
    editor->setFont(grid_->cellParams(index.row(), index.column(), false, true).font);
    // Records the open editor on the grid; appendOnDown reads it back through cellEditor.
    grid_->editor_ = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *e = qobject_cast<TDBGridInplaceEdit *>(editor)) {
        // A null originalText marks a freshly created editor. After that, the text is reloaded
        // only when the model's text differs, so a repaint while typing keeps the cursor and
        // selection.
        if (e->text() != text || e->originalText.isNull()) {
            e->setText(text);
            e->originalText = text;
            e->selectAll();
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentText(text);
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QString text;
    if (auto *e = qobject_cast<TDBGridInplaceEdit *>(editor)) {
        // An untouched inline edit writes nothing, so merely leaving a cell does not put its
        // record into edit. The combo always writes its current text.
        if (e->text() == e->originalText)
            return; // nothing typed
        text = e->text();
        e->originalText = text;
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        text = combo->currentText();
    }
    model->setData(index, text, Qt::EditRole);
}

// commit = true sends the text through setModelData. The hint is passed on to the view with
// closeEditor.
void GridDelegate::finish(QWidget *editor, bool commit, QAbstractItemDelegate::EndEditHint hint)
{
    if (commit)
        emit commitData(editor);
    if (!commit && hint == RevertModelCache) {
        auto *e = qobject_cast<TDBGridInplaceEdit *>(editor);
        data::ClientDataSet *ds = grid_->dataSet();
        // Esc on an untouched cell gives up the row's pending edit.
        if (e && e->text() == e->originalText && ds &&
            (ds->state() == data::DataSetState::Edit || ds->state() == data::DataSetState::Insert)) {
            try {
                ds->cancel();
            } catch (const data::DataSetError &err) {
                grid_->reportError(err.message());
            }
        }
    }
    emit closeEditor(editor, hint);
    // With the always-show option, the editor reopens in place. EditNextItem and EditPreviousItem
    // are left to the view, which opens the next editor itself.
    if (grid_->AlwaysShowEditor() && hint != EditNextItem && hint != EditPreviousItem)
        grid_->showEditor();
}

bool GridDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // The editor handles its keys itself, the grid's hooks first.
    if (event->type() == QEvent::KeyPress)
        return false;
    if (event->type() == QEvent::FocusOut) {
        QWidget *now = QApplication::focusWidget();
        auto *e = qobject_cast<TDBGridInplaceEdit *>(editor);
        TColumnEh *c = e ? e->column() : nullptr;
        // Moving focus into the column's pop-up, or any child of it, does not commit and close the
        // editor as a normal focus loss would.
        if (c && c->PopupForm && now && (now == c->PopupForm || c->PopupForm->isAncestorOf(now)))
            return false; // into the column's pop-up: the editor stays
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = index == grid_->view_->currentIndex();
    const CellParams p = grid_->cellParams(index.row(), index.column(), selected, focused);
    painter->save();
    painter->fillRect(option.rect, p.background);
    TColumnEh *c = grid_->column(index.column());
    if (c && c->Checkboxes) {
        QStyleOptionViewItem opt = option;
        // The check box is centred and at most 13 px square; a 20 px row gets 13 and a 14 px row
        // gets 10.
        const int side = std::min(option.rect.height() - 4, 13);
        opt.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2,
                         side, side);
        // The cell's focus is drawn below as a frame over the whole cell, not on the box.
        opt.state &= ~QStyle::State_HasFocus;
        opt.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                          : QStyle::State_Off;
        grid_->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opt, painter,
                                      grid_->view_);
    } else {
        painter->setFont(p.font);
        painter->setPen(p.fontColor);
        // The text is inset 2 px on each side of the cell.
        const QRect r = option.rect.adjusted(2, 0, -2, 0);
        painter->drawText(r, int(p.alignment),
                          QFontMetrics(p.font).elidedText(p.text, Qt::ElideNone, r.width()));
    }
    // The focus frame is drawn only in cell mode (not row select) and only while the view has the
    // focus.
    if (focused && !grid_->RowSelect() && grid_->view_->hasFocus()) {
        QStyleOptionFocusRect fr;
        fr.rect = option.rect.adjusted(0, 0, -1, -1);
        fr.backgroundColor = p.background;
        grid_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, painter, grid_->view_);
    }
    painter->restore();
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    TColumnEh *c = grid_->column(index.column());
    // Columns that are not check boxes, and cells the model does not mark as checkable, get the
    // standard handling.
    if (!c || !c->Checkboxes || !(model->flags(index) & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the cell toggles; a press alone does nothing.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Double clicks are swallowed, so they neither toggle a second time nor open an editor.
        return true;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Flips the state and returns whether the model accepted it.
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace tovix::widgets
