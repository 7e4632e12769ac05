#pragma once
// One record description: the table with its key and name column, the fields
// a card shows (column, control, caption, kind, lookup, checks) and the
// columns a list shows. Written with designated initialisers, so each value
// stands next to its name (a text's stored length is its column's size, read
// from the table by the card, not written again here):
//
//   {.column = "BM_ID", .object = "BM_ID", .caption = "部    门",
//    .lookup = &records::departments(), .nameLabel = "bm_NAME"}
//
// A lookup field names the record description of the table it looks up:
// its key and name come from there, said once.
#include "platform/basekit/forms/column_description.h"
#include "platform/sqltext/statements.h"

#include <QString>
#include <map>
#include <vector>

namespace tovix::basekit {

struct RecordDescription;

enum class FieldKind {
    Text,   // quoted text
    Number, // a number edit; empty counts as 0
    Check,  // a check box: 1 or 0
    Date,   // a date edit; empty is NULL
    Spin,   // a spin box of whole numbers from minimum to maximum
    Radio,  // one radio button, read and written as a check box; the radios
            // of one group exclude one another
    Choice, // a row of radio buttons, one per choice: the chosen one's value
    Memo,   // text of several lines
};

// How a check box or a radio of a text (a place of a list column) reads and
// writes: ticked writes on, unticked off; it reads ticked for anything but
// off, or with onlyOn for exactly on. A check box of a column of its own
// reads the column as a truth value.
struct CheckTexts {
    const char *on = "1";
    const char *off = "0";
    bool onlyOn = false;
};

// One radio button of a choice: the value it stands for, its object name
// and caption.
struct FieldChoice {
    const char *value = "";
    const char *object = "";
    const char *caption = "";
};

// A text column holding a list of values joined by commas (splitCommaText,
// joinCommaText): read padded with padding to places values, written as
// exactly places values.
struct ListColumn {
    const char *column = "";
    int places = 0;
    const char *padding = "";
};

struct FieldDescription {
    const char *column = "";  // column in the table and the list row
    const char *object = "";  // the control's object name
    const char *caption = ""; // its label and its "Caption" property
    FieldKind kind = FieldKind::Text;
    // A code of that record's table: a lookup edit with the name beside it.
    const RecordDescription *lookup = nullptr;
    const char *nameLabel = ""; // object name of the lookup's name label
    // The row's column of the looked-up name ("": the record's name column;
    // a second code of one record names its own, "CK_NAME_IN").
    const char *nameColumn = "";
    bool notBlank = false; // a number: a blank is refused as no number
    bool upperCase = false;
    int decimals = 0;           // numbers: decimals written
    bool fixedDecimals = false; // numbers: shown with all their decimals
    // Where the card accepts fewer bytes than the column holds: that limit
    // (0: the column's size, read from the table).
    int storedLength = 0;
    // Layout: pairs a row takes (2: the whole row of a two-pair card), and a
    // hint right of the control.
    int span = 1;
    const char *hint = "";
    // Fields that follow one another with the same group stand side by side
    // under the group as caption, in one place of the first one's span (a
    // row of prices); each keeps its own caption for messages.
    const char *group = "";
    // Caption in messages when it differs from the label ("" for the label).
    const char *messageCaption = "";
    // A value at a place of a list column (counted from 0) instead of a
    // column of its own; the card keys it as "<column>.<place>" (placeKey).
    const ListColumn *list = nullptr;
    int place = 0;
    // Spins: the range, and a number read below atLeast shows as atLeast.
    int minimum = 0, maximum = 0, atLeast = 0;
    // What a control shows until it is filled, and when it reads a text that
    // is no number (a spin), no choice (a choice) or the unset text.
    const char *initial = "";
    const char *unset = ""; // a text read as "not set" ("" none)
    CheckTexts texts = {};
    std::vector<FieldChoice> choices = {};
    // A spin that may be switched off: a check box of this object name with
    // the caption as its text stands before it; unticked writes texts.off.
    // It reads ticked for a whole number above both off and unset.
    const char *switchObject = "";
    // Input mask of a text edit ("" none).
    const char *inputMask = "";
};

// The key a card holds a field by: its column, upper case; a place of a list
// column "<COLUMN>.<place>".
QString fieldKey(const FieldDescription &field);
QString placeKey(const char *column, int place);

// The lookup dialog an edit of the table's codes opens while typing (lent by
// lookup/dialogs, lookup_dialogs.h); None: the edit has none. Categories,
// units, items, users and terminals are hung by kind where a form offers them.
enum class LookupDialog {
    None,
    Partners,
    Staff,
    DeliveryMethods,
    PaymentMethods,
    Accounts,
    Warehouses,
    Departments,
    Categories,
    Units,
    Items,
    Users,
    Terminals,
};

struct RecordDescription {
    const char *table = "";
    const char *key = "";
    const char *name = "";
    // Fixed condition of a lookup over the table ("" when none), without "where".
    QString where = {};
    // The CheckParam1 value of lookup edits over this table (0: none).
    int lookupKind = 0;
    // Column of the pinyin initials of the trimmed name (none when "").
    const char *pinyin = "";
    std::vector<FieldDescription> fields = {};
    std::vector<ColumnDescription> columns = {};
    LookupDialog dialog = LookupDialog::None;
};

// The table, key, name, lookup kind and pinyin column of table with the
// fields and list columns of a register over it.
RecordDescription withFields(const RecordDescription &table, std::vector<FieldDescription> fields,
                             std::vector<ColumnDescription> columns = {});

const FieldDescription *findField(const RecordDescription &record, const QString &column);
QString messageCaptionOf(const FieldDescription &field);

// A card's values by upper-case column, as its controls hold them.
using RecordValues = std::map<QString, QString>;
QString valueOf(const RecordValues &values, const QString &column);
// A list column's text from the values of its places (placeKey), the
// padding where values holds none: exactly its places, joined by commas
// (joinCommaText); for fields of one list on several cards.
QString listText(const ListColumn &list, const RecordValues &values);

// The SQL literal of a field's text: numbers in fixed point with the field's
// decimals (blank is 0), check boxes 1 or 0, dates 'YYYY-MM-DD' or NULL when
// blank, everything else quoted (trimmed when trim is set).
QString fieldLiteral(const FieldDescription &field, const QString &text, bool trim = false);

// Every field of the record with its value, and the pinyin column (from the
// trimmed name) when the record keeps one; withKey false leaves out the key.
std::vector<tovix::sqltext::ColumnValue> recordRow(const RecordDescription &record, const RecordValues &values,
                                                   bool withKey, bool trim = false);

} // namespace tovix::basekit
