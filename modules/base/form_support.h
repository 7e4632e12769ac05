#pragma once
// What the base-data forms share: their names, capitals as typed, checks that
// put the focus back into their edit when they refuse, and the check of a
// typed code.
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/validators.h"
#include "platform/core/result_set.h"
#include "platform/core/silent_abort.h"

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

} // namespace tovix::base
