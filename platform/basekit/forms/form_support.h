#pragma once
// What module forms share: their names, capitals as typed, checks that put
// the focus back into their edit when they refuse, the check of a typed code,
// reading and writing a data set's current row (a list's, from a card), and
// a lookup edit with its name label.
#include "platform/core/silent_abort.h"

#include <QString>
#include <QValidator>
#include <utility>

class QLabel;
class QLineEdit;
class QWidget;

namespace tovix::data {
class ClientDataSet;
class Field;
}

namespace tovix::widgets {
class TLinkEdit;
}

namespace tovix::basekit {

class TFrm_Base_Common;
struct RecordDescription;

// Typed letters become capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override;
};

// Typed letters become small letters (passwords).
class LowerCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override;
};

// Puts the focus into edit when it is shown (after a refusal).
void refocusAfterRefusal(QWidget *edit);

// Runs a check; a refusal puts the focus back into edit (when shown).
template <class F>
void checkOn(QWidget *edit, F &&check)
{
    try {
        check();
    } catch (const tovix::SilentAbort &) {
        refocusAfterRefusal(edit);
        throw;
    }
}

// The code in edit is not blank, has no blank inside and no quote (refused
// under caption); then whether the query finds a row for it.
bool codeFound(const TFrm_Base_Common &form, QLineEdit *edit, const QString &caption, const QString &query);

// The current row's field; none without a row or such a field.
const tovix::data::Field *rowField(const tovix::data::ClientDataSet *ds, const QString &name);

// A missing row or field reads as "" (false).
QString rowText(const tovix::data::ClientDataSet *ds, const QString &name);
bool rowBool(const tovix::data::ClientDataSet *ds, const QString &name);
// "YYYY-MM-DD", empty for NULL.
QString rowDate(const tovix::data::ClientDataSet *ds, const QString &name);

// Write a field of the current row; a closed data set or a field it lacks is
// skipped.
void setRowText(tovix::data::ClientDataSet *ds, const QString &name, const QString &value);
void setRowBool(tovix::data::ClientDataSet *ds, const QString &name, bool value);
void setRowCurrency(tovix::data::ClientDataSet *ds, const QString &name, double value);
void setRowNumber(tovix::data::ClientDataSet *ds, const QString &name, double value);

// The bytes a register filter's search text takes (a code, name or pinyin
// it contains): it is matched, not stored, so no column gives its length.
inline constexpr int kSearchTextLength = 20;

// Limits edit to the stored length of table.column, as the database declares
// it (read once per table and connection through the form's data object;
// a read that fails stops the action): a length is never typed again.
void limitToColumn(const TFrm_Base_Common &form, QLineEdit *edit, const QString &table, const QString &column);
// The same with the key of record's table (an item code, a category code).
void limitToKey(const TFrm_Base_Common &form, QLineEdit *edit, const RecordDescription &record);

// A lookup edit (80 wide, of the kind of the record it looks up, none when
// null) and its name label labelName in one box under parent; the button
// refreshes the edit's drop-down, leaving the edit checks the code on form.
// Its length comes from a column: a card's (CardBuilder::readStoredLengths),
// else the record's key (limitToKey).
std::pair<tovix::widgets::TLinkEdit *, QWidget *> linkEditBox(TFrm_Base_Common &form, QWidget *parent,
                                                             const char *name, const RecordDescription *record,
                                                             QLabel *&nameLabel, const char *labelName);

} // namespace tovix::basekit
