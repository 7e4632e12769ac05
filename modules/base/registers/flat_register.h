#pragma once
// The flat registers (staff, units, delivery and payment methods, currencies)
// as descriptors, and the statements their lists and cards run.
#include "platform/basekit/forms/list_logic.h"

#include <QString>
#include <map>
#include <vector>

namespace tovix::base {

enum class CardFieldKind {
    Text,       // quoted text
    Upper,      // quoted text typed in upper case
    Number,     // a number edit; empty counts as 0
    Check,      // a check box: 1 or 0
    Date,       // a date edit; empty is NULL
    Department, // the staff card's department lookup edit
};

struct CardField {
    const char *column;  // column in the table and the list row
    const char *object;  // the control's object name
    const char *caption; // its label
    int width = 0;       // the most characters it takes (0: no limit)
    CardFieldKind kind = CardFieldKind::Text;
    bool notBlank = false;
    int decimals = 0;    // numbers: decimals written
    bool fixedDecimals = false; // numbers: shown with all their decimals
};

struct ListColumn {
    const char *field;
    const char *title;
    bool visible = true;
    bool checkboxes = false;
    const char *format = ""; // display format of numbers
};

// One register: the list, the card and the statements. Column names in the
// statement lists are the card fields' columns, and "PYM" (the pinyin
// initials of the trimmed name).
struct FlatRegister {
    int code = 0;
    const char *listSql;
    const char *deleteSql; // "%S" stands for the quoted key
    const char *keyField;
    const char *table;
    std::vector<CardField> fields; // [0] the code, [1] the name
    std::vector<ListColumn> columns;
    // The code check on exit of the code edit.
    const char *checkCaption;
    const char *existsSql; // the quoted code is appended
    const char *takenMessage;
    bool skipCheckWhileFilling = false;
    std::vector<const char *> insertColumns;
    std::vector<const char *> updateColumns;
    // The update's where takes the code edit's text instead of the list row's key.
    bool updateKeyFromCode = false;
    // Card size (client width x height) and caption.
    int cardWidth = 0, cardHeight = 0;
    const char *caption = "";
    // What a refusal calls a row, and the rows that keep one from being deleted.
    const char *noun = "";
    std::vector<tovix::basekit::DeleteGuard> guards = {};
};

const FlatRegister &staffRegister();    // 112
const FlatRegister &unitRegister();     // 103
const FlatRegister &deliveryRegister(); // 123
const FlatRegister &paymentRegister();  // 124
const FlatRegister &currencyRegister(); // 125
const std::vector<const FlatRegister *> &flatRegisters();

// The card's values by column (upper case), as the controls hold them.
using CardValues = std::map<QString, QString>;

// The SQL literal of one column's value; "PYM" is GetPY of the trimmed name.
QString columnLiteral(const FlatRegister &reg, const CardValues &values, const QString &column);
QString insertSql(const FlatRegister &reg, const CardValues &values);
// listKey: the key of the list row being edited.
QString updateSql(const FlatRegister &reg, const CardValues &values, const QString &listKey);
QString existsSql(const FlatRegister &reg, const QString &code);
// The list's delete template: refused while a guard finds the row in use.
QString deleteTemplate(const FlatRegister &reg);

// The staff filter's condition over code, name, telephone and pinyin ("" for
// blank text; the text is matched as typed).
QString staffFilterCondition(const QString &text);

// The commission: a number not above 1; refuses with the notice otherwise.
void checkCommission(const QString &text, const QString &caption);

} // namespace tovix::base
