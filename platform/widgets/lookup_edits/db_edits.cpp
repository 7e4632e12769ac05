#include "platform/widgets/lookup_edits/db_edits.h"

#include "platform/widgets/support/beep.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>

namespace tovix::widgets {

using namespace tovix::widgets;
using namespace tovix::data;

// ---------------------------------------------------------------- data link

FieldDataLink::~FieldDataLink()
{
    if (ds_)
        ds_->removeObserver(this);
}

void FieldDataLink::setDataSet(ClientDataSet *ds)
{
    if (ds_)
        ds_->removeObserver(this);
    ds_ = ds;
    if (ds_)
        ds_->addObserver(this);
    reset();
}

void FieldDataLink::setFieldName(const QString &name)
{
    fieldName_ = name;
    reset();
}

Field *FieldDataLink::field() const
{
    return ds_ && ds_->active() ? ds_->findField(fieldName_) : nullptr;
}

bool FieldDataLink::editing() const
{
    return ds_ && (ds_->state() == DataSetState::Edit || ds_->state() == DataSetState::Insert);
}

bool FieldDataLink::edit()
{
    Field *f = field();
    if (!f || f->readOnly())
        return false;
    if (!editing())
        ds_->edit();
    return editing();
}

void FieldDataLink::reset()
{
    Field *f = field();
    writing_ = true;
    edit_->setText(f ? (edit_->hasFocus() ? f->text() : f->displayText()) : QString());
    edit_->setReadOnly(!f || f->readOnly());
    writing_ = false;
    modified_ = false;
}

void FieldDataLink::updateRecord()
{
    Field *f = field();
    if (!f || !modified_)
        return;
    if (!editing())
        ds_->edit();
    f->setText(edit_->text());
    modified_ = false;
}

bool FieldDataLink::isValidChar(QChar c) const
{
    Field *f = field();
    if (!f || c.unicode() < 32)
        return true;
    switch (f->dataType()) {
    case FieldType::Integer:
    case FieldType::Word:
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case FieldType::Float:
    case FieldType::Currency:
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
               c == QLatin1Char('.') || c == QLatin1Char('e') || c == QLatin1Char('E');
    default:
        return true;
    }
}

void FieldDataLink::dataSetEvent(ClientDataSet &, const DataSetEvent &e)
{
    if (writing_)
        return;
    switch (e.kind) {
    case DataSetEvent::Destroyed:
        ds_ = nullptr;
        reset();
        break;
    case DataSetEvent::RowChanged:
        if (e.field && e.field->fieldName().compare(fieldName_, Qt::CaseInsensitive) != 0)
            break;
        if (!modified_)
            reset();
        break;
    case DataSetEvent::StateChanged:
        if (!editing())
            reset();
        break;
    case DataSetEvent::Reset:
    case DataSetEvent::CurrentChanged:
        reset();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- shared key handling

namespace {

enum class KeyResult { Pass, Handled };

// Keys of a data-aware edit: editing keys put the dataset into edit mode, Enter beeps,
// Esc resets, refused characters beep.
KeyResult dataKey(FieldDataLink &link, QLineEdit *edit, QKeyEvent *e)
{
    const int key = e->key();
    const auto mods = e->modifiers();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        tovix::widgets::beep();
        return KeyResult::Handled;
    }
    if (key == Qt::Key_Escape) {
        link.reset();
        edit->selectAll();
        return KeyResult::Handled;
    }
    const bool changing = key == Qt::Key_Delete || key == Qt::Key_Backspace ||
                          (key == Qt::Key_Insert && (mods & Qt::ShiftModifier)) ||
                          e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
                          (!e->text().isEmpty() && e->text().at(0).isPrint() &&
                           !(mods & (Qt::ControlModifier | Qt::AltModifier)));
    if (!changing)
        return KeyResult::Pass;
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && !link.isValidChar(e->text().at(0))) {
        tovix::widgets::beep();
        return KeyResult::Handled;
    }
    if (!link.edit()) {
        tovix::widgets::beep();
        return KeyResult::Handled;
    }
    link.setModified();
    return KeyResult::Pass;
}

void leave(FieldDataLink &link, QLineEdit *edit, const std::function<void(QObject *, const QString &)> &onError)
{
    try {
        link.updateRecord();
    } catch (const DataSetError &err) {
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
        if (onError)
            onError(edit, err.message());
        else
            QMessageBox::warning(edit, QApplication::applicationDisplayName(), err.message());
    }
}

} // namespace

// ---------------------------------------------------------------- TDbLinkEdit

TDbLinkEdit::TDbLinkEdit(QWidget *parent) : TLinkEdit(parent), link_(this) {}

void TDbLinkEdit::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    if (OnKeyDown) {
        OnKeyDown(this, key, e->modifiers());
        if (key == 0)
            return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier) &&
        linkStyle() == lsEllipsis) {
        if (OnButtonClick)
            OnButtonClick(this);
        return;
    }
    if (dataKey(link_, this, e) == KeyResult::Handled) {
        e->accept();
        return;
    }
    if (!e->text().isEmpty() && OnKeyPress) {
        QChar ch = e->text().at(0);
        OnKeyPress(this, ch);
        if (ch.isNull())
            return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDbLinkEdit::inputMethodEvent(QInputMethodEvent *e)
{
    if (!e->commitString().isEmpty()) {
        if (!link_.edit()) {
            tovix::widgets::beep();
            e->accept();
            return;
        }
        link_.setModified();
    }
    QLineEdit::inputMethodEvent(e);
}

void TDbLinkEdit::focusOutEvent(QFocusEvent *e)
{
    TLinkEdit::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        leave(link_, this, OnError);
}

// ---------------------------------------------------------------- TExtDBEdit

TExtDBEdit::TExtDBEdit(QWidget *parent) : QLineEdit(parent), link_(this) {}

void TExtDBEdit::keyPressEvent(QKeyEvent *e)
{
    if (dataKey(link_, this, e) == KeyResult::Handled) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TExtDBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        leave(link_, this, OnError);
}

} // namespace tovix::widgets
