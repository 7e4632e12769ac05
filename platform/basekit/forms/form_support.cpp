/*
 * Helpers shared by module forms: validators that force the letter case, checks that put the focus
 * back into their edit on refusal, row reads and writes, stored-length limits, and a lookup edit
 * with its label. Readers go through rowField, which returns null unless the data set is active
 * and has a row. Writers go through setRowField, which needs only an active data set and an
 * existing field.
 */
#include "platform/basekit/forms/form_support.h"

#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/validators.h"
#include "platform/core/result_set.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/edits/stored_length.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tovix::basekit {

using tovix::data::ClientDataSet;
using tovix::data::Field;

QValidator::State UpperCaseValidator::validate(QString &input, int &) const
{
    // Rewrites the input in place and always accepts, so a typed letter appears as a capital at
    // once and nothing is refused.
    input = input.toUpper();
    return Acceptable;
}

QValidator::State LowerCaseValidator::validate(QString &input, int &) const
{
    input = input.toLower();
    return Acceptable;
}

void refocusAfterRefusal(QWidget *edit)
{
    // A hidden edit is not given the focus.
    if (edit && edit->isVisible())
        edit->setFocus(Qt::OtherFocusReason);
}

bool codeFound(const TFrm_Base_Common &form, QLineEdit *edit, const QString &caption, const QString &query)
{
    const QString code = edit->text();
    // A SilentAbort from any check refocuses the edit and is rethrown, so the query runs only
    // after all checks pass.
    checkOn(edit, [&] {
        CheckBlankInstr(code, caption);
        CheckBlank(code, caption);
        CheckText(code, caption);
    });
    tovix::ResultSet found;
    // True only when the query succeeds and returns at least one row; a failed query counts as not
    // found.
    return form.opensql(found, query) && !found.rows.empty();
}

const Field *rowField(const ClientDataSet *ds, const QString &name)
{
    // Returns null for a missing, inactive or empty data set, so every reader below returns its
    // empty value.
    if (!ds || !ds->active() || ds->isEmpty())
        return nullptr;
    return ds->findField(name);
}

QString rowText(const ClientDataSet *ds, const QString &name)
{
    const Field *f = rowField(ds, name);
    return f ? f->asString() : QString();
}

bool rowBool(const ClientDataSet *ds, const QString &name)
{
    const Field *f = rowField(ds, name);
    // A NULL field reads as false before asBoolean is consulted.
    return f && !f->isNull() && f->asBoolean();
}

QString rowDate(const ClientDataSet *ds, const QString &name)
{
    const Field *f = rowField(ds, name);
    if (!f || f->isNull())
        return {};
    const QDateTime t = f->asDateTime();
    // When the value gives no valid date-time, the first ten characters of its text are used.
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd")) : f->asString().left(10);
}

namespace {

template <class Set>
void setRowField(ClientDataSet *ds, const QString &name, Set &&set)
{
    // Unlike the readers, an empty data set is not refused here.
    if (!ds || !ds->active())
        return;
    if (Field *f = ds->findField(name))
        set(*f);
}

} // namespace

void setRowText(ClientDataSet *ds, const QString &name, const QString &value)
{
    setRowField(ds, name, [&](Field &f) { f.setAsString(value); });
}

void setRowBool(ClientDataSet *ds, const QString &name, bool value)
{
    setRowField(ds, name, [&](Field &f) { f.setAsBoolean(value); });
}

void setRowCurrency(ClientDataSet *ds, const QString &name, double value)
{
    setRowField(ds, name, [&](Field &f) { f.setAsCurrency(value); });
}

void setRowNumber(ClientDataSet *ds, const QString &name, double value)
{
    setRowField(ds, name, [&](Field &f) { f.setAsFloat(value); });
}

void limitToColumn(const TFrm_Base_Common &form, QLineEdit *edit, const QString &table, const QString &column)
{
    // A null edit is skipped; the length is looked up through the form's data access with its
    // UserParam1.
    if (edit)
        tovix::widgets::limitStoredLength(edit, storedLengthOrStop(requireDataAccess(), form.UserParam1, table, column));
}

void limitToKey(const TFrm_Base_Common &form, QLineEdit *edit, const RecordDescription &record)
{
    limitToColumn(form, edit, QLatin1String(record.table), QLatin1String(record.key));
}

std::pair<tovix::widgets::TLinkEdit *, QWidget *> linkEditBox(TFrm_Base_Common &form, QWidget *parent,
                                                             const char *name, const RecordDescription *record,
                                                             QLabel *&nameLabel, const char *labelName)
{
    using tovix::widgets::TLinkEdit;
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto *e = new TLinkEdit(box);
    e->setObjectName(name);
    // Without a record the lookup kind is 0.
    e->CheckParam1 = record ? record->lookupKind : 0;
    e->setFixedWidth(80);
    nameLabel = new QLabel(box);
    nameLabel->setObjectName(labelName);
    h->addWidget(e);
    // The label takes the spare width while the edit stays 80 wide.
    h->addWidget(nameLabel, 1);
    e->DispLabel = nameLabel;
    // The sender is cast back to a TLinkEdit; a sender of another type, or an edit without MyForm,
    // does nothing.
    e->OnButtonClick = [](QObject *s) {
        if (auto *edit = qobject_cast<TLinkEdit *>(s); edit && edit->MyForm)
            edit->MyForm->RefreshDate(false);
    };
    form.bindCheck(e, &TFrm_Base_Common::CheckId);
    return {e, box};
}

} // namespace tovix::basekit
