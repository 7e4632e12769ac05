/*
 * Gives the common base form its field checks, its SQL and parameter helpers, its save runner and
 * its mode locks, plus the pick list behind code lookups. Each check reads the sender's text and
 * caption and hands them to the validators; a refusal raises SilentAbort after putting the focus
 * back into the control, so the running action stops. bindCheck hangs a check on a control's exit,
 * and runSave runs the focused control's exit check before the save steps, so a value still being
 * typed is checked too. CheckId and GetId go through opensql with the lookup kind of a link edit's
 * CheckParam1.
 */
#include "platform/basekit/forms/common_form.h"

#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/trecord.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

namespace tovix::basekit {

namespace {

// A date edit left blank gives an empty string, not its shown text, so the blank check sees it as
// blank; any sender that is neither kind gives an empty string.
QString textOf(QObject *sender)
{
    if (auto d = qobject_cast<tovix::widgets::DateEdit *>(sender))
        return d->isEmpty() ? QString() : d->Text();
    if (auto e = qobject_cast<QLineEdit *>(sender))
        return e->text();
    return QString();
}

// Strips accelerator ampersands, every whitespace character (inner ones too) and any trailing
// ASCII or full-width colons; "&Item :" becomes "Item".
QString cleanCaption(QString c)
{
    c.remove(u'&');
    c.remove(QRegularExpression("\\s"));
    c = c.trimmed();
    while (c.endsWith(u':') || c.endsWith(u'：'))
        c.chop(1);
    return c.trimmed();
}

} // namespace

TFrm_Base_Common::TFrm_Base_Common(QWidget *owner) : TFrm_Base(owner) {}

void TFrm_Base_Common::SetUserParam(const QString &p1, const QString &p2, const QString &p3,
                                    const QString &p4, const QString &p5, const QString &p6)
{
    UserParam1 = p1;
    UserParam2 = p2;
    UserParam3 = p3;
    UserParam4 = p4;
    UserParam5 = p5;
    UserParam6 = p6;
}

// Reads the record's first six user parameters in order.
void TFrm_Base_Common::SetUserParam(const Trecord &r)
{
    const auto p = r.userParams();
    SetUserParam(p[0], p[1], p[2], p[3], p[4], p[5]);
}

// Slots past the end of values are blanked and extra values are dropped, so no slot keeps an
// earlier value.
void TFrm_Base_Common::SetBodyParam(const QStringList &values)
{
    for (int i = 0; i < kBodySlots; ++i)
        BodyParam[size_t(i)] = i < values.size() ? values[i] : QString();
}

// Slots count from one: slot 1 is BodyParam[0]; a slot outside 1..kBodySlots gives an empty
// string.
QString TFrm_Base_Common::bodyParam(int slot) const
{
    return slot >= 1 && slot <= kBodySlots ? BodyParam[size_t(slot - 1)] : QString();
}

// A slot outside the range is ignored.
void TFrm_Base_Common::setBodyParam(int slot, const QString &value)
{
    if (slot >= 1 && slot <= kBodySlots)
        BodyParam[size_t(slot - 1)] = value;
}

void TFrm_Base_Common::SetFormParam(const QString &p1, const QString &p2, const QString &p3,
                                    const QString &p4, const QString &p5, const QString &p6)
{
    FormParam1 = p1;
    FormParam2 = p2;
    FormParam3 = p3;
    FormParam4 = p4;
    FormParam5 = p5;
    FormParam6 = p6;
}

// The "Caption" property wins, then the link edit's label for the id, then a child label whose
// buddy is the edit; each is cleaned the same way.
QString TFrm_Base_Common::captionOf(QWidget *edit) const
{
    if (!edit)
        return {};
    const QVariant prop = edit->property("Caption");
    if (prop.isValid())
        return cleanCaption(prop.toString());
    if (auto le = qobject_cast<tovix::widgets::TLinkEdit *>(edit); le && le->DispLabelForId)
        return cleanCaption(le->DispLabelForId->text());
    for (QLabel *l : findChildren<QLabel *>())
        if (l->buddy() == edit)
            return cleanCaption(l->text());
    return {};
}

// Never returns: after the notice and the refocus, SilentAbort stops the running action.
void TFrm_Base_Common::refuse(QWidget *edit, const QString &message)
{
    // A hidden control cannot take the focus, hence the visibility test.
    DISPINFO(message, MsgNotice);
    if (edit && edit->isVisible())
        edit->setFocus(Qt::OtherFocusReason);
    throw tovix::SilentAbort();
}

namespace {
// Runs a validator; a refusal puts the focus back into the edit and stops.
template <class F>
void guarded(QWidget *edit, F &&f)
{
    try {
        f();
    } catch (const tovix::SilentAbort &) {
        // The validators throw SilentAbort themselves; this catch only adds the refocus, then
        // passes the abort on.
        if (edit && edit->isVisible())
            edit->setFocus(Qt::OtherFocusReason);
        throw;
    }
}
} // namespace

void TFrm_Base_Common::CheckId(QObject *sender)
{
    auto *edit = qobject_cast<QLineEdit *>(sender);
    if (!edit)
        return;
    auto *link = qobject_cast<tovix::widgets::TLinkEdit *>(edit);
    const QString code = edit->text().trimmed();
    QLabel *label = link ? link->DispLabel.data() : nullptr;
    const QString caption = captionOf(edit);
    // A blank code clears the looked-up name; a plain line edit is always checked for blank, a
    // link edit only when its CheckBlank is set.
    if (code.isEmpty()) {
        if (label)
            label->clear();
        if (!link || link->CheckBlank)
            guarded(edit, [&] { tovix::basekit::CheckBlank(code, caption); });
        return;
    }
    // A plain line edit asks for kind 0; a kind with no lookup skips the existence check.
    const auto kind = lookupKind(link ? link->CheckParam1 : 0);
    if (!kind)
        return; // no kind: nothing to check against
    tovix::ResultSet rs;
    guarded(edit, [&] { opensql(rs, lookupNameSql(*kind, code)); });
    if (rs.rows.empty()) {
        if (label)
            label->clear();
        // Without a caption the message names the field "代号".
        const QString who = caption.isEmpty() ? QStringLiteral("代号") : caption;
        refuse(edit, QStringLiteral("【") + who + QStringLiteral("】") + code + QStringLiteral("不存在!"));
    }
    // refuse does not return, so a row is certain here; its first value is the looked-up name.
    if (label)
        label->setText(rs.rows.front().at(0).toString());
}

void TFrm_Base_Common::CheckDate(QObject *sender)
{
    auto *w = qobject_cast<QWidget *>(sender);
    guarded(w, [&] { tovix::basekit::CheckDate(textOf(sender), captionOf(w)); });
}

void TFrm_Base_Common::CheckDateCk(QObject *sender)
{
    auto *w = qobject_cast<QWidget *>(sender);
    QDate periodStart;
    // Only with G_CHECKDATE set is the period end read; otherwise periodStart stays a null date
    // for the validator.
    if (U_glo().G_CHECKDATE) {
        tovix::ResultSet rs;
        guarded(w, [&] { opensql(rs, QStringLiteral("select CK_END_DATE from sys_co")); });
        if (!rs.rows.empty()) {
            const QVariant v = rs.rows.front().at(0);
            // The value may come as a date-time or as text; from text only the first ten
            // characters are parsed as an ISO date, dropping any time part.
            periodStart = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date()
                                                            : QDate::fromString(v.toString().left(10), Qt::ISODate);
        }
    }
    guarded(w, [&] { tovix::basekit::CheckDateCk(textOf(sender), periodStart, captionOf(w)); });
}

void TFrm_Base_Common::CheckFloat(QObject *sender)
{
    auto *w = qobject_cast<QWidget *>(sender);
    guarded(w, [&] { tovix::basekit::CheckFloat(textOf(sender), captionOf(w)); });
}

void TFrm_Base_Common::CheckBlank(QObject *sender)
{
    auto *w = qobject_cast<QWidget *>(sender);
    guarded(w, [&] { tovix::basekit::CheckBlank(textOf(sender), captionOf(w)); });
}

// A link edit's OnExit is replaced, so an earlier handler on it no longer runs; other controls get
// the check through bindExitCheck.
void TFrm_Base_Common::bindCheck(QWidget *edit, void (TFrm_Base_Common::*check)(QObject *))
{
    auto run = [this, edit, check] { (this->*check)(edit); };
    if (auto link = qobject_cast<tovix::widgets::TLinkEdit *>(edit))
        link->OnExit = [this, edit, run](QObject *) { runExitCheck(edit, run); };
    else
        bindExitCheck(edit, run);
}

void TFrm_Base_Common::GetId(QObject *sender)
{
    auto *edit = qobject_cast<QLineEdit *>(sender);
    auto *link = qobject_cast<tovix::widgets::TLinkEdit *>(edit);
    if (!edit)
        return;
    const auto kind = lookupKind(link ? link->CheckParam1 : 0);
    if (!kind)
        return;
    tovix::ResultSet rs;
    // The list's first column is the code and the second the name, as the pick list and the two
    // setText calls expect.
    opensql(rs, lookupListSql(*kind));
    const int row = pickRow(this, captionOf(edit), rs);
    // A cancelled pick leaves the edit and its label as they were.
    if (row < 0)
        return;
    edit->setText(rs.rows[size_t(row)].at(0).toString());
    if (link && link->DispLabel)
        link->DispLabel->setText(rs.rows[size_t(row)].at(1).toString());
    edit->setFocus(Qt::OtherFocusReason);
}

bool TFrm_Base_Common::opensql(tovix::ResultSet &out, const QString &sql) const
{
    // out is emptied first, so a failed read leaves no earlier rows behind; true is the only value
    // returned.
    out = {};
    openSqlOrStop(requireDataAccess(), UserParam1, sql, out);
    return true;
}

bool TFrm_Base_Common::opensql(tovix::data::ClientDataSet &ds, const QString &sql) const
{
    tovix::ResultSet rs;
    try {
        opensql(rs, sql);
    } catch (...) {
        // Without the close the data set would still show the earlier query's rows.
        ds.close(); // no rows of an earlier query under the failed one
        throw;
    }
    ds.loadFromResultSet(std::move(rs));
    return true;
}

void TFrm_Base_Common::ExecSql(const QString &key, const QString &operation, const QString &sql)
{
    const tovix::sql::ExecOutcome r = tryExecSql(key, operation, sql);
    // A failure with no text of its own gets the general "保存失败!".
    if (!r.ok())
        failWithError(r.text.isEmpty() ? QStringLiteral("保存失败!") : r.text);
}

tovix::sql::ExecOutcome TFrm_Base_Common::tryExecSql(const QString &key, const QString &operation, const QString &sql)
{
    return requireDataAccess().execOutcome(UserParam1, key, operation, sql);
}

QString TFrm_Base_Common::GetNOID(const QString &group, int digits)
{
    return getNoidOrStop(requireDataAccess(), UserParam1, group, digits);
}

std::optional<ModuleRights> TFrm_Base_Common::moduleRights(const Trecord &r) const
{
    // Rights carried by the record are used as they are, with no query.
    if (const auto carried = carriedRights(r))
        return carried;
    // A module without a sys_MODUL row has every right apply.
    tovix::ResultSet defaults, rows;
    if (!opensql(defaults, rightDefaultsSql(r.modcode)) || !opensql(rows, rightRowsSql(U_glo().G_UserId, r.modcode)))
        return std::nullopt;
    const std::map<int, RightDefaults> modules{
        {r.modcode, defaults.rows.empty() ? allRightsApply() : readRightDefaults(defaults, 0)}};
    return mergeRights(modules, rows).at(r.modcode);
}

void TFrm_Base_Common::InitForm(const Trecord &r)
{
    // The form keeps its own copy of the record, whose user parameters become UserParam1 to
    // UserParam6.
    record_ = std::make_unique<Trecord>(r);
    SetUserParam(r);
}

bool TFrm_Base_Common::runSave(const std::vector<std::function<void()>> &steps, const std::function<void()> &first)
{
    // A save already running turns a second one away with false instead of nesting.
    if (saveRunning_)
        return false;
    saveRunning_ = true;
    // first runs before the exit check, then each step in order; any step that throws stops the
    // ones after it.
    const bool ok = runFormAction([&] {
        if (first)
            first();
        if (!runFocusedExitCheck())
            throw tovix::SilentAbort();
        for (const auto &step : steps)
            step();
    });
    saveRunning_ = false;
    return ok;
}

bool TFrm_Base_Common::runFocusedExitCheck()
{
    // Focus outside this form (another window, or none) has nothing to check.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return true;
    // The focus may sit in an inner part of the checked control (a spin box's
    // line edit).
    for (QWidget *w = focus; w && w != this; w = w->parentWidget()) {
        // The nearest link edit with OnExit decides alone: its handler runs and a blocked action
        // counts as refused.
        if (auto *link = qobject_cast<tovix::widgets::TLinkEdit *>(w); link && link->OnExit) {
            link->OnExit(link);
            return !actionBlocked();
        }
        // Other levels on the way up run the check bound to them; the first that refuses stops the
        // walk.
        if (!runBoundExitCheck(w))
            return false;
    }
    return true;
}

namespace {

bool isInput(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) ||
           qobject_cast<QComboBox *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
           qobject_cast<QAbstractSpinBox *>(w);
}

// Text controls become read-only rather than disabled; any other input is disabled.
void setLocked(QWidget *w, bool locked)
{
    if (auto e = qobject_cast<QLineEdit *>(w))
        e->setReadOnly(locked);
    else if (auto t = qobject_cast<QTextEdit *>(w))
        t->setReadOnly(locked);
    else if (auto p = qobject_cast<QPlainTextEdit *>(w))
        p->setReadOnly(locked);
    else
        w->setEnabled(!locked);
}

} // namespace

void applyModeLocks(QWidget *root, const QString &mode, const QString &editLockList)
{
    // ReadOnly locks every input; Edit locks only the names in editLockList, matched without case
    // ("code, Name" locks "CODE" and "name"); any other mode locks nothing.
    const bool readOnly = mode == QLatin1String("ReadOnly");
    QStringList locks;
    if (mode == QLatin1String("Edit"))
        for (const QString &n : editLockList.split(u',', Qt::SkipEmptyParts))
            locks << n.trimmed().toUpper();
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // The line edit inside a spin box follows its spin box, so it is skipped.
        if (!isInput(w) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        const bool lock = readOnly || locks.contains(w->objectName().toUpper());
        // The tovixModeLocked mark lets an unlock undo only locks this function set, leaving
        // controls locked by other code as they are.
        const bool wasLocked = w->property("tovixModeLocked").toBool();
        if (lock) {
            setLocked(w, true);
            w->setProperty("tovixModeLocked", true);
        } else if (wasLocked) {
            setLocked(w, false);
            w->setProperty("tovixModeLocked", false);
        }
    }
}

// --- pick list ---

namespace {

// A modal list of code and name rows: each row shows its first two values, a missing one as blank,
// and the first row starts selected.
class PickList : public TFrm_Base {
public:
    PickList(QWidget *owner, const QString &caption, const tovix::ResultSet &rows) : TFrm_Base(owner)
    {
        setObjectName("PickList");
        setCaption(caption.isEmpty() ? QStringLiteral("选择") : caption);
        auto *lay = new QVBoxLayout(this);
        list = new QTableWidget(int(rows.rows.size()), 2, this);
        list->setObjectName("list");
        list->setHorizontalHeaderLabels({QStringLiteral("代号"), QStringLiteral("名称")});
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->verticalHeader()->setVisible(false);
        list->horizontalHeader()->setStretchLastSection(true);
        // Rows with fewer than two values get empty cells, so every cell has an item.
        for (size_t r = 0; r < rows.rows.size(); ++r)
            for (int c = 0; c < 2; ++c)
                list->setItem(int(r), c,
                              new QTableWidgetItem(size_t(c) < rows.rows[r].size() ? rows.rows[r][size_t(c)].toString()
                                                                                   : QString()));
        if (!rows.rows.empty())
            list->selectRow(0);
        lay->addWidget(list);
        auto *buttons = new QHBoxLayout;
        auto *ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName("btn_ok");
        auto *cancel = new QPushButton(QStringLiteral("取消"), this);
        cancel->setObjectName("btn_Cancel");
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        lay->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
        connect(cancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
        connect(list, &QTableWidget::cellDoubleClicked, this, [this] { setModalResult(mrOk); });
        resize(360, 320);
    }
    QTableWidget *list;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers) override
    {
        // Setting key to 0 consumes the key: Enter confirms and Escape cancels, like the buttons.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            setModalResult(mrOk);
        } else if (key == Qt::Key_Escape) {
            key = 0;
            setModalResult(mrCancel);
        }
    }
};

} // namespace

int pickRow(QWidget *owner, const QString &caption, const tovix::ResultSet &rows)
{
    auto *dlg = new PickList(owner, caption, rows);
    const int r = dlg->ShowModal();
    // On confirm the current row is the one picked; on cancel, or a confirm on an empty list, the
    // result is -1.
    const int row = r == mrOk ? dlg->list->currentRow() : -1;
    // The row is read before the dialog is deleted, since the list goes with it.
    delete dlg;
    return row;
}

} // namespace tovix::basekit
