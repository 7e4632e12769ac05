#include "platform/widgets/grid/grid_parts.h"

#include "platform/widgets/grid/grid_rules.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/support/popup_host.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace tovix::widgets {

// ---------------------------------------------------------------- model

GridModel::GridModel(TDBGridEh *grid) : QAbstractTableModel(grid), grid_(grid) {}

GridModel::~GridModel()
{
    if (ds_)
        ds_->removeObserver(this);
}

void GridModel::attach(ClientDataSet *ds)
{
    beginResetModel();
    if (ds_)
        ds_->removeObserver(this);
    ds_ = ds;
    if (ds_)
        ds_->addObserver(this);
    rows_ = liveRowCount();
    endResetModel();
}

void GridModel::columnsReset()
{
    beginResetModel();
    rows_ = liveRowCount();
    endResetModel();
}

int GridModel::liveRowCount() const
{
    return ds_ && ds_->active() ? ds_->recordCount() : 0;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : grid_->columnCount();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !ds_)
        return {};
    TColumnEh *c = grid_->column(index.column());
    if (!c)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return grid_->cellText(index.row(), index.column());
    case Qt::EditRole: {
        Field *f = c->field();
        return f ? ds_->textAt(index.row(), f->index()) : QVariant();
    }
    case Qt::CheckStateRole: {
        Field *f = c->field();
        if (!c->Checkboxes || !f)
            return {};
        return ds_->valueAt(index.row(), f->index()).toBool() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::BackgroundRole:
        return grid_->cellParams(index.row(), index.column(), false, false).background;
    case Qt::ForegroundRole:
        return grid_->cellParams(index.row(), index.column(), false, false).fontColor;
    case Qt::FontRole:
        return grid_->cellParams(index.row(), index.column(), false, false).font;
    case Qt::TextAlignmentRole:
        return int(grid_->cellParams(index.row(), index.column(), false, false).alignment);
    default:
        return {};
    }
}

bool GridModel::writeCell(int row, int col, const std::function<void(Field &)> &write)
{
    TColumnEh *c = grid_->column(col);
    Field *f = c ? c->field() : nullptr;
    if (!f || !ds_)
        return false;
    try {
        if (ds_->recNo() != row + 1) {
            grid_->syncing_ = true;
            grid_->moveDataSetTo(row);
            grid_->syncing_ = false;
        }
        if (ds_->state() == DataSetState::Browse)
            ds_->edit();
        write(*f);
        return true;
    } catch (const DataSetError &e) {
        grid_->syncing_ = false;
        grid_->reportError(e.message());
        return false;
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !grid_->cellEditable(index.row(), index.column()))
        return false;
    if (role == Qt::CheckStateRole)
        return writeCell(index.row(), index.column(), [&](Field &f) {
            f.setValue(value.toInt() == Qt::Checked);
        });
    if (role == Qt::EditRole) {
        const QString text = value.toString();
        TColumnEh *c = grid_->column(index.column());
        Field *f = c ? c->field() : nullptr;
        if (f && ds_->textAt(index.row(), f->index()) == text && ds_->recNo() == index.row() + 1 &&
            ds_->state() == DataSetState::Browse)
            return true; // nothing typed
        return writeCell(index.row(), index.column(), [&](Field &fld) { fld.setText(text); });
    }
    return false;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_->cellEditable(index.row(), index.column())) {
        TColumnEh *c = grid_->column(index.column());
        fl |= c && c->Checkboxes ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return fl;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal) {
        TColumnEh *c = grid_->column(section);
        return c ? c->displayTitle() : QVariant();
    }
    return grid_->ShowSerialNo() ? grid_rules::serialNoText(section + 1) : QString();
}

void GridModel::dataSetEvent(ClientDataSet &, const DataSetEvent &e)
{
    switch (e.kind) {
    case DataSetEvent::AboutToReset:
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
        break;
    case DataSetEvent::Reset:
        if (!resetting_)
            beginResetModel();
        resetting_ = false;
        if (grid_->defaultColumns_)
            grid_->rebuildDefaultColumns();
        rows_ = liveRowCount();
        endResetModel();
        grid_->applyColumnLayout();
        grid_->invalidateFooters();
        grid_->updateIndicatorWidth();
        grid_->syncCurrentFromDataSet();
        break;
    case DataSetEvent::AboutToInsertRow:
        inserting_ = true;
        beginInsertRows({}, e.row, e.row);
        break;
    case DataSetEvent::RowInserted:
        if (inserting_) {
            ++rows_;
            endInsertRows();
        } else {
            columnsReset();
        }
        inserting_ = false;
        grid_->invalidateFooters();
        grid_->updateIndicatorWidth();
        break;
    case DataSetEvent::AboutToRemoveRow:
        removing_ = true;
        beginRemoveRows({}, e.row, e.row);
        break;
    case DataSetEvent::RowRemoved:
        if (removing_) {
            --rows_;
            endRemoveRows();
        } else {
            columnsReset();
        }
        removing_ = false;
        grid_->invalidateFooters();
        grid_->updateIndicatorWidth();
        break;
    case DataSetEvent::RowChanged: {
        const int last = columnCount() - 1;
        if (e.row >= 0 && last >= 0) {
            // The next row too: a hidden repeated value may show again.
            const int to = std::min(e.row + 1, rowCount() - 1);
            if (e.row <= to)
                emit dataChanged(index(e.row, 0), index(to, last));
        } else {
            grid_->view_->viewport()->update();
        }
        grid_->invalidateFooters();
        break;
    }
    case DataSetEvent::CurrentChanged:
        grid_->syncCurrentFromDataSet();
        break;
    case DataSetEvent::StateChanged:
        grid_->invalidateFooters();
        break;
    case DataSetEvent::Destroyed:
        beginResetModel();
        ds_ = nullptr;
        grid_->ds_ = nullptr;
        rows_ = 0;
        endResetModel();
        break;
    }
}

// ---------------------------------------------------------------- cell editor

namespace {
constexpr auto kMods = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;

QChar keyChar(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar(9);
    default: return e->text().isEmpty() ? QChar() : e->text().at(0);
    }
}
} // namespace

TDBGridInplaceEdit::TDBGridInplaceEdit(QWidget *parent, TDBGridEh *grid, int col)
    : QLineEdit(parent), grid_(grid), col_(col)
{
    setFrame(false);
    TColumnEh *c = column();
    if (c && c->ShowEditButton) {
        button_ = new QToolButton(this);
        button_->setText(QStringLiteral("…"));
        button_->setCursor(Qt::ArrowCursor);
        button_->setFocusPolicy(Qt::NoFocus);
        connect(button_, &QToolButton::clicked, this, &TDBGridInplaceEdit::clickButton);
    }
}

TColumnEh *TDBGridInplaceEdit::column() const { return grid_->column(col_); }

void TDBGridInplaceEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    if (button_) {
        const int w = std::min(height(), 18);
        button_->setGeometry(width() - w, 0, w, height());
        setTextMargins(0, 0, w, 0);
    }
}

void TDBGridInplaceEdit::clickButton()
{
    TColumnEh *c = column();
    if (c && c->OnEditButtonClick)
        c->OnEditButtonClick(*c);
}

bool TDBGridInplaceEdit::event(QEvent *e)
{
    // Tab is the grid's (and the form's) before it moves the focus.
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(e);
        TColumnEh *c = column();
        if (ke->key() == Qt::Key_Down && c && c->PopupForm && c->PopupForm->isVisible()) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    TColumnEh *c = column();
    // Down into a showing pop-up comes before anything else.
    if (key == Qt::Key_Down && c && !c->ReadOnly && c->PopupForm && c->PopupForm->isVisible()) {
        PopupHost::instance().focusInto(c->PopupForm);
        e->accept();
        return;
    }
    if (grid_->OnKeyDown) {
        grid_->OnKeyDown(*grid_, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    auto *delegate = static_cast<GridDelegate *>(grid_->view_->itemDelegate());
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier) &&
        c && c->ShowEditButton) {
        clickButton();
        e->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        grid_->view_->navigate(key);
        e->accept();
        return;
    default:
        break;
    }
    QChar ch = keyChar(e);
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar typed = ch;
    if (grid_->OnKeyPress) {
        grid_->OnKeyPress(*grid_, ch);
        if (ch.isNull()) {
            e->accept();
            return;
        }
    }
    switch (ch.unicode()) {
    case 13:
        delegate->finish(this, true, QAbstractItemDelegate::NoHint);
        e->accept();
        return;
    case 27:
        delegate->finish(this, false, QAbstractItemDelegate::RevertModelCache);
        e->accept();
        return;
    case 9:
        delegate->finish(this, true, key == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier)
                                         ? QAbstractItemDelegate::EditPreviousItem
                                         : QAbstractItemDelegate::EditNextItem);
        e->accept();
        return;
    default:
        break;
    }
    // Typing shows the column's pop-up (not with Ctrl alone held).
    if (c && c->PopupForm && (e->modifiers() & kMods) != Qt::ControlModifier) {
        PopupHost::instance().show(c->PopupForm, this,
                                   TDBGridEh::dbgridehshowmodal == 9 ? PopupPlacement::UnderAnchor
                                                                     : PopupPlacement::ScreenCorner);
    }
    if (ch != typed) {
        if (ch.isPrint())
            insert(QString(ch));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBGridInplaceEdit::keyReleaseEvent(QKeyEvent *e)
{
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    int key = e->key();
    if (grid_->OnKeyUp)
        grid_->OnKeyUp(*grid_, key, e->modifiers());
    TColumnEh *c = column();
    if (c && c->PopupForm && c->PopupForm->isVisible() && c->PopupEdit)
        c->PopupEdit->setText(text());
    QLineEdit::keyReleaseEvent(e);
}

// ---------------------------------------------------------------- delegate

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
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
        if (Field *f = c->field(); f && f->dataType() == FieldType::String)
            limitStoredLength(combo->lineEdit(), f->size());
        editor = combo;
    } else {
        auto *edit = new TDBGridInplaceEdit(parent, grid_, index.column());
        if (Field *f = c->field(); f && f->dataType() == FieldType::String)
            limitStoredLength(edit, f->size());
        edit->setAlignment(grid_->cellParams(index.row(), index.column(), false, true).alignment);
        editor = edit;
    }
    editor->setFont(grid_->cellParams(index.row(), index.column(), false, true).font);
    grid_->editor_ = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *e = qobject_cast<TDBGridInplaceEdit *>(editor)) {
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
        if (e->text() == e->originalText)
            return; // nothing typed
        text = e->text();
        e->originalText = text;
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        text = combo->currentText();
    }
    model->setData(index, text, Qt::EditRole);
}

void GridDelegate::finish(QWidget *editor, bool commit, QAbstractItemDelegate::EndEditHint hint)
{
    if (commit)
        emit commitData(editor);
    if (!commit && hint == RevertModelCache) {
        auto *e = qobject_cast<TDBGridInplaceEdit *>(editor);
        ClientDataSet *ds = grid_->dataSet();
        // Esc on an untouched cell gives up the row's pending edit.
        if (e && e->text() == e->originalText && ds &&
            (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)) {
            try {
                ds->cancel();
            } catch (const DataSetError &err) {
                grid_->reportError(err.message());
            }
        }
    }
    emit closeEditor(editor, hint);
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
        const int side = std::min(option.rect.height() - 4, 13);
        opt.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2,
                         side, side);
        opt.state &= ~QStyle::State_HasFocus;
        opt.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                          : QStyle::State_Off;
        grid_->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opt, painter,
                                      grid_->view_);
    } else {
        painter->setFont(p.font);
        painter->setPen(p.fontColor);
        const QRect r = option.rect.adjusted(2, 0, -2, 0);
        painter->drawText(r, int(p.alignment),
                          QFontMetrics(p.font).elidedText(p.text, Qt::ElideNone, r.width()));
    }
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
    if (!c || !c->Checkboxes || !(model->flags(index) & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// ---------------------------------------------------------------- indicator

GridIndicator::GridIndicator(TDBGridEh *grid) : QHeaderView(Qt::Vertical, grid), grid_(grid)
{
    setSectionsClickable(false);
}

QSize GridIndicator::sizeHint() const
{
    return QSize(grid_->indicatorWidth(), QHeaderView::sizeHint().height());
}

void GridIndicator::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), grid_->fixedColor());
    p.end();
    QHeaderView::paintEvent(e);
    if (!grid_->FullGrid() || !grid_->GridLines())
        return;
    // Lines of the empty rows below the data.
    QPainter lp(viewport());
    lp.setPen(palette().color(QPalette::Mid));
    const int rows = count();
    int y = rows > 0 ? sectionViewportPosition(rows - 1) + sectionSize(rows - 1) : 0;
    const int h = grid_->RowHeight();
    for (; y + h <= viewport()->height() + h; y += h)
        lp.drawLine(0, y + h - 1, viewport()->width(), y + h - 1);
}

void GridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, grid_->fixedColor());
    painter->setPen(palette().color(QPalette::Mid));
    if (grid_->GridLines()) {
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());
    }
    const int w = rect.width();
    if (grid_->ShowSerialNo()) {
        const QString text = grid_rules::serialNoText(logicalIndex + 1);
        if (!text.isEmpty()) {
            const QFontMetrics fm(painter->font());
            const int x = rect.left() + grid_rules::serialNoX(w, fm.horizontalAdvance(text));
            const int y = rect.bottom() - fm.height() - 2;
            painter->setPen(QColor(0, 0, 255));
            painter->drawText(QPoint(x, y + fm.ascent()), text);
        }
    }
    if (grid_->row() == logicalIndex) {
        // Current-row mark in the indicator's last 11 pixels.
        const int cx = rect.right() - 8, cy = rect.center().y();
        const QPoint tri[3] = {{cx, cy - 4}, {cx + 4, cy}, {cx, cy + 4}};
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(tri, 3);
    }
    painter->restore();
}

// ---------------------------------------------------------------- titles

GridTitle::GridTitle(TDBGridEh *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

QSize GridTitle::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const QFontMetrics fm(grid_->titleFont());
    s.setHeight(std::max(grid_->TitleHeight(), grid_->titleLevelCount() * (fm.height() + 4)));
    return s;
}

void GridTitle::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), grid_->fixedColor());
    const int levels = grid_->titleLevelCount();
    const int h = viewport()->height();
    const int lh = h / levels;
    const QColor line = palette().color(QPalette::Mid);
    const bool lines = grid_->GridLines();
    const QColor textColor =
        grid_->titleColor_.isValid() ? grid_->titleColor_ : palette().color(QPalette::WindowText);
    p.setFont(grid_->titleFont());

    struct Run {
        int x = 0, right = 0;
        QString text;
        QStringList parts;
        bool open = false;
    };
    std::vector<Run> runs;
    runs.resize(size_t(levels));
    auto flush = [&](int level) {
        Run &r = runs[size_t(level)];
        if (!r.open)
            return;
        const QRect rect(r.x, level * lh, r.right - r.x, lh);
        if (lines) {
            p.setPen(line);
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.drawLine(rect.topRight(), rect.bottomRight());
        }
        p.setPen(textColor);
        p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, r.text);
        r.open = false;
    };

    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        TColumnEh *c = grid_->column(logical);
        const QStringList parts = grid_rules::titleLevels(c ? c->displayTitle() : QString());
        const int x = sectionViewportPosition(logical);
        const int w = sectionSize(logical);
        for (int l = 0; l < levels; ++l) {
            Run &r = runs[size_t(l)];
            if (l < parts.size() - 1) {
                if (r.open && grid_rules::sharesTitleCell(r.parts, parts, l)) {
                    r.right = x + w;
                    continue;
                }
                flush(l);
                r = Run{x, x + w, parts[l], parts, true};
            } else {
                flush(l);
            }
        }
        // The column's own (last) level fills the rest of the height.
        const int top = (int(parts.size()) - 1) * lh;
        const QRect rect(x, top, w, h - top);
        if (rect.right() < 0 || rect.left() > viewport()->width())
            continue;
        if (lines) {
            p.setPen(line);
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.drawLine(rect.topRight(), rect.bottomRight());
        }
        p.setPen(textColor);
        QRect textRect = rect.adjusted(2, 0, -2, 0);
        if (c && c->sortMark() != 0) {
            textRect.adjust(0, 0, -10, 0);
            const int cx = rect.right() - 7, cy = rect.center().y();
            QPolygon tri;
            if (c->sortMark() > 0)
                tri << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
            else
                tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Dark));
            p.drawPolygon(tri);
            p.restore();
        }
        p.drawText(textRect, Qt::AlignCenter, parts.last());
    }
    for (int l = 0; l < levels; ++l)
        flush(l);
}

// ---------------------------------------------------------------- view

GridView::GridView(TDBGridEh *grid) : QTableView(grid), grid_(grid) {}

void GridView::navigate(int key)
{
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

void GridView::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    if (grid_->OnKeyDown) {
        grid_->OnKeyDown(*grid_, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    if (key == Qt::Key_Down && e->key() == Qt::Key_Down && this == grid_->view_ &&
        !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
        grid_->appendOnDown()) {
        e->accept();
        return;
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

// ---------------------------------------------------------------- footer

GridFooter::GridFooter(TDBGridEh *grid) : QWidget(grid), grid_(grid) {}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int rows = grid_->FooterRowCount();
    const int h = grid_->RowHeight();
    QTableView *view = grid_->view();
    const int left = view->viewport()->geometry().left();
    p.fillRect(rect(), grid_->fixedColor());
    const QColor line = palette().color(QPalette::Mid);
    p.setClipRect(QRect(left, 0, view->viewport()->width(), height()));
    // Frozen columns last, over what scrolled under them.
    std::vector<int> order;
    for (int c = grid_->FrozenCols(); c < grid_->columnCount(); ++c)
        order.push_back(c);
    for (int c = 0; c < std::min(grid_->FrozenCols(), grid_->columnCount()); ++c)
        order.push_back(c);
    for (int r = 0; r < rows; ++r) {
        for (int c : order) {
            if (view->isColumnHidden(c))
                continue;
            QTableView *owner = grid_->frozenView_ && c < grid_->FrozenCols() ? grid_->frozenView_ : view;
            const QRect cell(left + owner->columnViewportPosition(c), r * h, view->columnWidth(c), h);
            if (cell.right() < left || cell.left() > width())
                continue;
            const CellParams fp = grid_->footerParams(c, r);
            p.fillRect(cell, fp.background);
            if (grid_->GridLines()) {
                p.setPen(line);
                p.drawLine(cell.topRight(), cell.bottomRight());
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
            }
            p.setFont(fp.font);
            p.setPen(fp.fontColor);
            p.drawText(cell.adjusted(2, 0, -3, 0), int(fp.alignment), fp.text);
        }
    }
}

} // namespace tovix::widgets
