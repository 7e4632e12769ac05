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
};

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

// The SQL literal of a field's text: numbers in fixed point with the field's
// decimals (blank is 0), check boxes 1 or 0, dates 'YYYY-MM-DD' or NULL when
// blank, everything else quoted (trimmed when trim is set).
QString fieldLiteral(const FieldDescription &field, const QString &text, bool trim = false);

// Every field of the record with its value, and the pinyin column (from the
// trimmed name) when the record keeps one; withKey false leaves out the key.
std::vector<tovix::sqltext::ColumnValue> recordRow(const RecordDescription &record, const RecordValues &values,
                                                   bool withKey, bool trim = false);

} // namespace tovix::basekit
