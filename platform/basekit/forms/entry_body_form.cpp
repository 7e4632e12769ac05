#include "platform/basekit/forms/entry_body_form.h"

#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/delphi_color.h"
#include "platform/widgets/support/popup_host.h"

#include <QAbstractItemDelegate>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tovix::basekit {

using tovix::data::ClientDataSet;
using tovix::data::DataSetState;
using tovix::data::Field;

namespace {

// Controls whose value the user changes (an inner edit of a spin or combo box
// counts with its box).
bool isHeadInput(const QWidget *w)
{
    if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget()))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QCheckBox *>(w) ||
           qobject_cast<const QRadioButton *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

QString valueOf(const QWidget *w)
{
    if (auto e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto s = qobject_cast<const QAbstractSpinBox *>(w))
        return s->text();
    if (auto b = qobject_cast<const QAbstractButton *>(w))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto t = qobject_cast<const QTextEdit *>(w))
        return t->toPlainText();
    if (auto t = qobject_cast<const QPlainTextEdit *>(w))
        return t->toPlainText();
    return {};
}

// The view holding the grid's open cell editor.
QTableView *editorView(tovix::widgets::TDBGridEh *grid, QWidget *editor)
{
    QTableView *frozen = grid->frozenView();
    return frozen && frozen->isAncestorOf(editor) ? frozen : grid->view();
}

void closeCellEditor(tovix::widgets::TDBGridEh *grid)
{
    if (QWidget *ed = grid->cellEditor())
        emit editorView(grid, ed)->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::NoHint);
}

} // namespace

Tfrm_Base_Entry_Body::Tfrm_Base_Entry_Body(QWidget *owner) : TFrm_Base_Panel(owner)
{
    Act_Save = addAction("Act_Save", QStringLiteral("保存(F2)"), QKeySequence(Qt::Key_F2), [this] { Act_SaveExecute(); });
    Act_InsertLine = addAction("Act_InsertLine", QStringLiteral("插入行"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                               [this] { Act_InsertLineExecute(); });
    // Insert alone adds a line too.
    Act_InsertLine->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::Key_Insert)});
    Act_DeleteLine = addAction("Act_DeleteLine", QStringLiteral("删除行"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                               [this] { Act_DeleteLineExecute(); });
    Act_Quit = addAction("Act_Quit", QStringLiteral("关闭(Esc)"), QKeySequence(Qt::Key_Escape), [this] { Act_QuitExecute(); });
    Act_Other = moduleAction("Act_Other", QKeySequence(Qt::Key_F10), [this] { Act_OtherExecute(); });
    Act_Check = moduleAction("Act_Check", QKeySequence(), [this] { Act_CheckExecute(); });
    Act_SetColumn = moduleAction("Act_SetColumn", QKeySequence(), [this] { Act_SetColumnExecute(); });
    Lab_User = new QLabel(this);
    Lab_User->setObjectName("Lab_User");
    MainLayout->addWidget(Lab_User);
    Lab_Condition->hide();
    initItemLines();
    DBGridEh->setAutoAppend(true); // typing into the empty lines, Down past the last one
    DBGridEh->OnGetCellParams = [this](tovix::widgets::TDBGridEh &g, const tovix::widgets::GridCell &cell,
                                       tovix::widgets::CellParams &p) { DBGridEhColorLine(g, cell, p); };
    AdoQry_Main->setOnDataChange([this](ClientDataSet &, Field *field) {
        if (!Filling)
            runAction([&] { DataSourceDataChange(field); });
    });
}

Tfrm_Base_Entry_Body::~Tfrm_Base_Entry_Body() { AdoQry_Main->setOnDataChange(nullptr); }

QAction *Tfrm_Base_Entry_Body::moduleAction(const char *name, const QKeySequence &key, std::function<void()> run)
{
    QAction *a = addAction(QString::fromLatin1(name), QString(), key, std::move(run));
    a->setVisible(false);
    a->setEnabled(false);
    return a;
}

void Tfrm_Base_Entry_Body::useAction(QAction *action, const QString &caption)
{
    action->setText(caption);
    action->setVisible(true);
    action->setEnabled(true);
}

void Tfrm_Base_Entry_Body::useOther(const QString &caption) { useAction(Act_Other, caption); }

void Tfrm_Base_Entry_Body::useCheck(const QString &caption) { useAction(Act_Check, caption); }

void Tfrm_Base_Entry_Body::useSetColumn(const QString &caption) { useAction(Act_SetColumn, caption); }

void Tfrm_Base_Entry_Body::InitEntry(const QString &mode, ClientDataSet *listData)
{
    closeCellEditor(DBGridEh);
    EntryMode = mode;
    ListData = listData;
    // The editors fill the row's user for the other modes.
    Lab_User->setText(mode == kModeAdd ? U_glo().G_UserName : QString());
    {
        const QScopedValueRollback filling(Filling, true);
        RefreshData();
    }
    linesChanged_ = false;
    baseChangeCount_ = AdoQry_Main->active() ? AdoQry_Main->changeCount() : 0;
    baseHead_ = headState();
}

bool Tfrm_Base_Entry_Body::OpenRecord(const QString &mode, ClientDataSet *listData)
{
    if (!runAction([&] { InitEntry(mode, listData); }))
        return false;
    return ShowModal() == mrOk;
}

void Tfrm_Base_Entry_Body::showEvent(QShowEvent *e)
{
    TFrm_Base_Panel::showEvent(e);
    if (!e->spontaneous())
        focusFirst();
}

void Tfrm_Base_Entry_Body::focusFirst()
{
    QWidget *w = FirstControl;
    if (!w || !w->isEnabled() || !w->isVisibleTo(this) || w->focusPolicy() == Qt::NoFocus)
        w = DefaultControl();
    if (w)
        w->setFocus(Qt::OtherFocusReason);
}

void Tfrm_Base_Entry_Body::RefreshData()
{
    QString key;
    if (EntryMode != QLatin1String("Add") && ListData && ListData->active() && !ListData->isEmpty())
        if (auto *f = ListData->findField(bodyParam(4)))
            key = f->asString();
    if (!bodyParam(2).isEmpty()) {
        const QString sql = withQuotedKey(bodyParam(2), key);
        AdoQry_Main->disableControls();
        bool ok = false;
        try {
            ok = opensql(*AdoQry_Main, sql);
        } catch (...) {
            AdoQry_Main->enableControls();
            throw;
        }
        AdoQry_Main->enableControls();
        if (ok) {
            applyNumberFormats();
            QStringList numeric;
            for (int s : {10, 11, 12, 14})
                numeric << bodyParam(s).split(u',', Qt::SkipEmptyParts);
            bindFloatText(numeric);
            bindItemFields();
            setcbj(costVisible());
        }
    }
    applyMode();
}

void Tfrm_Base_Entry_Body::applyMode()
{
    applyModeLocks(HeadPanel, EntryMode, EditLockList);
    const bool readOnly = EntryMode == QLatin1String("ReadOnly");
    DBGridEh->setReadOnly(readOnly);
    Act_Save->setEnabled(!readOnly);
    Act_InsertLine->setEnabled(!readOnly);
    Act_DeleteLine->setEnabled(!readOnly);
    Act_TM->setEnabled(!readOnly);
    // Columns marked Tag 1 are not typed in; a column whose mark went keeps
    // the read-only state it had before.
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        const QString name = c->FieldName.toUpper();
        if (c->Tag == 1 && !c->ReadOnly) {
            c->ReadOnly = true;
            tagLocked_ << name;
        } else if (c->Tag != 1 && tagLocked_.contains(name)) {
            c->ReadOnly = false;
            tagLocked_.removeAll(name);
        }
    }
}

bool Tfrm_Base_Entry_Body::typedColumn(int col) const
{
    const auto *c = DBGridEh->column(col);
    if (!c || !c->Visible || c->Tag == 1 || c->ReadOnly)
        return false;
    const Field *f = c->field();
    return f && !f->readOnly() && f->fieldKind() == tovix::data::FieldKind::Data;
}

QWidget *Tfrm_Base_Entry_Body::DefaultControl() const
{
    if (DBGridEh->isEnabled() && DBGridEh->isVisibleTo(this))
        return DBGridEh;
    return FirstControl;
}

void Tfrm_Base_Entry_Body::moveFocusOff(QWidget *w)
{
    QWidget *f = focusWidget();
    if (!w || !f || (f != w && !w->isAncestorOf(f)))
        return;
    QWidget *to = DefaultControl();
    if (to && to != w && !w->isAncestorOf(to) && to->isEnabled())
        to->setFocus(Qt::OtherFocusReason);
    else
        focusNextChild();
}

bool Tfrm_Base_Entry_Body::gridHasFocus() const
{
    QWidget *f = focusWidget();
    return f && (f == DBGridEh || DBGridEh->isAncestorOf(f));
}

QList<QWidget *> Tfrm_Base_Entry_Body::headInputs() const
{
    QList<QWidget *> out;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->window() != this || DBGridEh->isAncestorOf(w) || ToolBar->isAncestorOf(w) || !isHeadInput(w))
            continue;
        // Controls of a pop-up form laid over the editor are the pop-up's.
        bool own = true;
        for (QWidget *p = w->parentWidget(); p && p != this && own; p = p->parentWidget())
            own = !qobject_cast<TFrm_Base *>(p);
        if (own)
            out << w;
    }
    return out;
}

QStringList Tfrm_Base_Entry_Body::headState() const
{
    QStringList out;
    for (QWidget *w : headInputs())
        out << valueOf(w);
    return out;
}

bool Tfrm_Base_Entry_Body::DocumentChanged() const
{
    if (linesChanged_ || headState() != baseHead_)
        return true;
    if (AdoQry_Main->active()) {
        if (AdoQry_Main->changeCount() != baseChangeCount_)
            return true;
        const auto st = AdoQry_Main->state();
        if ((st == DataSetState::Edit || st == DataSetState::Insert) && AdoQry_Main->modified())
            return true;
    }
    // Text typed into a cell and not yet written into its line.
    if (auto *ed = qobject_cast<QLineEdit *>(DBGridEh->cellEditor())) {
        const auto *c = DBGridEh->column(DBGridEh->SelectedIndex());
        const Field *f = c ? c->field() : nullptr;
        if (f && DBGridEh->row() >= 0 && ed->text() != AdoQry_Main->textAt(DBGridEh->row(), f->index()))
            return true;
    }
    return false;
}

void Tfrm_Base_Entry_Body::DataSourceDataChange(Field *field)
{
    if (field)
        linesChanged_ = true;
}

bool Tfrm_Base_Entry_Body::commitCellEditor()
{
    QWidget *ed = DBGridEh->cellEditor();
    if (!ed)
        return true;
    QString text;
    if (auto *e = qobject_cast<QLineEdit *>(ed))
        text = e->text();
    else if (auto *c = qobject_cast<QComboBox *>(ed))
        text = c->currentText();
    else
        return true;
    // Written through the model (not the delegate's signal), so a refusal of
    // a set-text handler comes back here; an untouched cell writes nothing.
    QAbstractItemModel *model = DBGridEh->view()->model();
    const QModelIndex index = model->index(DBGridEh->row(), DBGridEh->SelectedIndex());
    try {
        model->setData(index, text, Qt::EditRole);
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    emit editorView(DBGridEh, ed)->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::NoHint);
    return true;
}

void Tfrm_Base_Entry_Body::WL_IDBTNClick()
{
    if (EntryMode == kModeReadOnly || DBGridEh->ReadOnly())
        return;
    ColumnClick();
}

void Tfrm_Base_Entry_Body::bindItemButton(tovix::widgets::TColumnEh *column)
{
    if (!column)
        return;
    column->ShowEditButton = true;
    column->OnEditButtonClick = [this](tovix::widgets::TColumnEh &) { runFormAction([this] { WL_IDBTNClick(); }); };
}

void Tfrm_Base_Entry_Body::DBGridEhColorLine(tovix::widgets::TDBGridEh &grid, const tovix::widgets::GridCell &cell,
                                             tovix::widgets::CellParams &params)
{
    if (cell.selected || !cell.column)
        return;
    if (cell.dataSet && cell.dataSet->findField(QStringLiteral("COLORVALUE"))) {
        const QVariant v = cell.value(QStringLiteral("COLORVALUE"));
        if (!v.isNull() && v.toLongLong() != 0) {
            params.background = tovix::widgets::delphiColor(std::uint32_t(v.toLongLong()));
            return;
        }
    }
    if (!grid.ReadOnly() && !cell.column->Color && (cell.column->Tag == 1 || cell.column->ReadOnly))
        params.background = tovix::widgets::delphiColor(0xF0F0F0);
}

Tfrm_Base_Entry_Body::Cursor Tfrm_Base_Entry_Body::cursor() const
{
    return {AdoQry_Main->active() ? AdoQry_Main->recNo() : 0, DBGridEh->SelectedIndex(),
            AdoQry_Main->active() ? AdoQry_Main->recordCount() : 0};
}

void Tfrm_Base_Entry_Body::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    TFrm_Base_Panel::FormKeyDown(key, mods);
    enterInGrid_ = false;
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    if (!gridHasFocus() || DBGridEh->ReadOnly())
        return;
    // The typed cell text goes into the line before any Enter handling reads it.
    if (!commitCellEditor()) {
        key = 0;
        return;
    }
    enterInGrid_ = true;
    enterCursor_ = cursor();
}

void Tfrm_Base_Entry_Body::FormKeyPress(QChar &key)
{
    TFrm_Base_Panel::FormKeyPress(key);
    if (key != QChar(13))
        return;
    const bool inGrid = enterInGrid_;
    enterInGrid_ = false;
    if (gridHasFocus()) {
        if (!inGrid || DBGridEh->ReadOnly())
            return;
        key = QChar();
        // An editor's own Enter handling moved the cursor: it stays there.
        if (cursor() != enterCursor_ || !AdoQry_Main->active())
            return;
        const int n = DBGridEh->columnCount();
        for (int c = DBGridEh->SelectedIndex() + 1; c < n; ++c)
            if (typedColumn(c)) {
                DBGridEh->setSelectedIndex(c);
                return;
            }
        int first = -1;
        for (int c = 0; c < n && first < 0; ++c)
            if (typedColumn(c))
                first = c;
        if (first < 0)
            return;
        const bool untouchedNew = AdoQry_Main->state() == DataSetState::Insert && !AdoQry_Main->modified();
        AdoQry_Main->checkBrowseMode();
        if (AdoQry_Main->recNo() < AdoQry_Main->recordCount())
            AdoQry_Main->next();
        else if (!untouchedNew)
            AdoQry_Main->append();
        DBGridEh->setSelectedIndex(first);
        return;
    }
    QWidget *f = focusWidget();
    if (f && f->window() == this && isHeadInput(f) && !qobject_cast<QTextEdit *>(f) &&
        !qobject_cast<QPlainTextEdit *>(f)) {
        key = QChar();
        focusNextChild();
    }
}

void Tfrm_Base_Entry_Body::AllCheck()
{
    if (!commitCellEditor())
        throw tovix::SilentAbort();
    // Every head control the user can change is checked as when the focus
    // leaves it, so a code typed and saved at once is checked too.
    for (QWidget *w : headInputs()) {
        if (!userCanChange(w))
            continue;
        if (auto *link = qobject_cast<tovix::widgets::TLinkEdit *>(w); link && link->OnExit) {
            link->OnExit(link);
            if (actionBlocked())
                throw tovix::SilentAbort();
        } else if (!runBoundExitCheck(w)) {
            throw tovix::SilentAbort();
        }
    }
    if (AdoQry_Main->active())
        AdoQry_Main->checkBrowseMode();
}

void Tfrm_Base_Entry_Body::SaveHeadData()
{
    if (!ListData)
        return;
    if (!ListData->active())
        ListData->createDataSet();
    if (EntryMode == QLatin1String("Add") || EntryMode == QLatin1String("CopyAdd"))
        ListData->append();
    else if (!ListData->isEmpty())
        ListData->edit();
}

bool Tfrm_Base_Entry_Body::SaveOpen(bool check)
{
    if (EntryMode == QLatin1String("ReadOnly"))
        return false;
    std::vector<std::function<void()>> steps;
    if (check)
        steps.push_back([this] { AllCheck(); });
    steps.push_back([this] { SaveData(); });
    steps.push_back([this] {
        try {
            SaveHeadData();
            if (ListData && (ListData->state() == DataSetState::Edit || ListData->state() == DataSetState::Insert))
                ListData->post();
        } catch (...) {
            if (ListData && ListData->state() != DataSetState::Browse && ListData->state() != DataSetState::Inactive)
                ListData->cancel();
            throw;
        }
    });
    if (!runSave(steps, check ? std::function<void()>([this] { HeadCheck(); }) : std::function<void()>()))
        return false;
    if (ListData && ListData->active())
        ListData->mergeChangeLog();
    linesChanged_ = false;
    baseChangeCount_ = AdoQry_Main->active() ? AdoQry_Main->changeCount() : 0;
    baseHead_ = headState();
    return true;
}

bool Tfrm_Base_Entry_Body::Save()
{
    if (!SaveOpen(true))
        return false;
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
    return true;
}

void Tfrm_Base_Entry_Body::Act_SaveExecute() { Save(); }

Tfrm_Base_Entry_Body::QuitAnswer Tfrm_Base_Entry_Body::askQuit()
{
    if (EntryMode != kModeReadOnly && DocumentChanged() &&
        DISPINFO(QStringLiteral("是否保存所做的修改?"), MsgQuestion) == QLatin1String("y"))
        return Save() ? QuitAnswer::Saved : QuitAnswer::Stay;
    if (QWidget *ed = DBGridEh->cellEditor())
        emit editorView(DBGridEh, ed)->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
    if (AdoQry_Main->active() && AdoQry_Main->state() != DataSetState::Browse)
        AdoQry_Main->cancel();
    return QuitAnswer::GiveUp;
}

void Tfrm_Base_Entry_Body::Act_QuitExecute()
{
    if (closeFirstPopup())
        return;
    // a save on the way out has closed the editor already
    if (askQuit() != QuitAnswer::GiveUp)
        return;
    quitting_ = true;
    Close();
    quitting_ = false;
}

void Tfrm_Base_Entry_Body::closeEvent(QCloseEvent *e)
{
    // The window's close button asks as the quit action does.
    if (!quitting_ && isVisible()) {
        QuitAnswer answer = QuitAnswer::Stay;
        runFormAction([&] { answer = askQuit(); });
        if (answer == QuitAnswer::Stay) {
            e->ignore();
            return;
        }
    }
    TFrm_Base_Panel::closeEvent(e);
}

bool Tfrm_Base_Entry_Body::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && ownsEvent(watched)) {
        const QKeySequence typed(static_cast<QKeyEvent *>(event)->keyCombination());
        const auto lineKey = [&typed](const QAction *a) { return a->isEnabled() && a->shortcuts().contains(typed); };
        if (lineKey(Act_InsertLine) || lineKey(Act_DeleteLine)) {
            bool inPopup = false;
            for (auto *w = qobject_cast<QWidget *>(watched); w && w != this && !inPopup; w = w->parentWidget())
                inPopup = tovix::widgets::PopupHost::instance().ownerOf(w) != nullptr;
            // Left unaccepted: the window's shortcut runs instead of the
            // edit's key (Ctrl+Insert's copy, Ctrl+Delete's word deletion).
            if (!inPopup)
                return true;
        }
    }
    return TFrm_Base_Panel::eventFilter(watched, event);
}

void Tfrm_Base_Entry_Body::Act_InsertLineExecute()
{
    if (EntryMode == kModeReadOnly || DBGridEh->ReadOnly() || !AdoQry_Main->active())
        return;
    if (!commitCellEditor())
        return;
    AdoQry_Main->append();
    for (int c = 0; c < DBGridEh->columnCount(); ++c)
        if (typedColumn(c)) {
            DBGridEh->setSelectedIndex(c);
            break;
        }
    DBGridEh->setFocus(Qt::OtherFocusReason);
}

void Tfrm_Base_Entry_Body::Act_DeleteLineExecute()
{
    if (EntryMode == kModeReadOnly || DBGridEh->ReadOnly() || !AdoQry_Main->active())
        return;
    if (QWidget *ed = DBGridEh->cellEditor())
        emit editorView(DBGridEh, ed)->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
    if (AdoQry_Main->state() == DataSetState::Insert) {
        AdoQry_Main->cancel();
        return;
    }
    if (!AdoQry_Main->isEmpty())
        AdoQry_Main->deleteRecord();
}

} // namespace tovix::basekit
