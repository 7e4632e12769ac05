#pragma once
// What the base-data forms share: their names, capitals as typed, checks that
// put the focus back into their edit when they refuse, the check of a typed
// code, and reading and writing a data set's current row (the list's, from a
// card).
#include "modules/base/item_amounts.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/validators.h"
#include "platform/core/result_set.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace tovix::base {

// Names a form after its class ("TB003"); call it on a finished object, as
// a base class's constructor still sees its own class.
inline void nameAfterClass(QWidget *form)
{
    form->setObjectName(QString::fromLatin1(form->metaObject()->className()).section(u':', -1));
}

// Typed letters become capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Runs a check; a refusal puts the focus back into edit (when shown).
template <class F>
void checkOn(QWidget *edit, F &&check)
{
    try {
        check();
    } catch (const tovix::SilentAbort &) {
        if (edit && edit->isVisible())
            edit->setFocus(Qt::OtherFocusReason);
        throw;
    }
}

// An item's price or conversion rate typed in edit: a number (blank counts
// as 0) not below zero; a refusal under caption keeps the focus in the edit.
inline double checkedAmount(QLineEdit *edit, const QString &caption)
{
    double value = 0;
    checkOn(edit, [&] {
        value = tovix::basekit::CheckFloatCanZero(edit->text(), caption);
        if (const QString refusal = negativeAmountRefusal(caption, value); !refusal.isEmpty()) {
            tovix::basekit::DISPINFO(refusal + u'!', tovix::basekit::MsgNotice);
            throw tovix::SilentAbort();
        }
    });
    return value;
}

// The code in edit is not blank, has no blank inside and no quote (refused
// under caption); then whether the query finds a row for it.
inline bool codeFound(const tovix::basekit::TFrm_Base_Common &form, QLineEdit *edit, const QString &caption,
                      const QString &query)
{
    const QString code = edit->text();
    checkOn(edit, [&] {
        tovix::basekit::CheckBlankInstr(code, caption);
        tovix::basekit::CheckBlank(code, caption);
        tovix::basekit::CheckText(code, caption);
    });
    tovix::sql::ResultSet found;
    return form.opensql(found, query) && !found.rows.empty();
}

// The current row's field; none without a row or such a field.
inline const tovix::widgets::Field *rowField(const tovix::widgets::ClientDataSet *ds, const QString &name)
{
    if (!ds || !ds->active() || ds->isEmpty())
        return nullptr;
    return ds->findField(name);
}

// A missing row or field reads as "" (false).
inline QString rowText(const tovix::widgets::ClientDataSet *ds, const QString &name)
{
    const tovix::widgets::Field *f = rowField(ds, name);
    return f ? f->asString() : QString();
}

inline bool rowBool(const tovix::widgets::ClientDataSet *ds, const QString &name)
{
    const tovix::widgets::Field *f = rowField(ds, name);
    return f && !f->isNull() && f->asBoolean();
}

// "YYYY-MM-DD", empty for NULL.
inline QString rowDate(const tovix::widgets::ClientDataSet *ds, const QString &name)
{
    const tovix::widgets::Field *f = rowField(ds, name);
    if (!f || f->isNull())
        return {};
    const QDateTime t = f->asDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd")) : f->asString().left(10);
}

// Writes a field of the current row; a closed data set or a field it lacks is
// skipped.
template <class Set>
void setRowField(tovix::widgets::ClientDataSet *ds, const QString &name, Set &&set)
{
    if (!ds || !ds->active())
        return;
    if (tovix::widgets::Field *f = ds->findField(name))
        set(*f);
}

inline void setRowText(tovix::widgets::ClientDataSet *ds, const QString &name, const QString &value)
{
    setRowField(ds, name, [&](tovix::widgets::Field &f) { f.setAsString(value); });
}

inline void setRowBool(tovix::widgets::ClientDataSet *ds, const QString &name, bool value)
{
    setRowField(ds, name, [&](tovix::widgets::Field &f) { f.setAsBoolean(value); });
}

inline void setRowCurrency(tovix::widgets::ClientDataSet *ds, const QString &name, double value)
{
    setRowField(ds, name, [&](tovix::widgets::Field &f) { f.setAsCurrency(value); });
}

inline void setRowNumber(tovix::widgets::ClientDataSet *ds, const QString &name, double value)
{
    setRowField(ds, name, [&](tovix::widgets::Field &f) { f.setAsFloat(value); });
}

// A lookup edit (80 wide, kind kindId, at most length characters) and its
// name label labelName in one box under parent; the button refreshes the
// edit's drop-down, leaving the edit checks the code on form.
inline std::pair<tovix::lookup::TLinkEdit *, QWidget *> linkEditBox(tovix::basekit::TFrm_Base_Common &form,
                                                                    QWidget *parent, const char *name, int kindId,
                                                                    int length, QLabel *&nameLabel,
                                                                    const char *labelName)
{
    using tovix::lookup::TLinkEdit;
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto *e = new TLinkEdit(box);
    e->setObjectName(name);
    e->CheckParam1 = kindId;
    e->setMaxLength(length);
    e->setFixedWidth(80);
    nameLabel = new QLabel(box);
    nameLabel->setObjectName(labelName);
    h->addWidget(e);
    h->addWidget(nameLabel, 1);
    e->DispLabel = nameLabel;
    e->OnButtonClick = [](QObject *s) {
        if (auto *edit = qobject_cast<TLinkEdit *>(s); edit && edit->MyForm)
            edit->MyForm->RefreshDate(false);
    };
    form.bindCheck(e, &tovix::basekit::TFrm_Base_Common::CheckId);
    return {e, box};
}

} // namespace tovix::base
