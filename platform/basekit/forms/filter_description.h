#pragma once
// One filter of a list, described with designated initialisers: the date
// range (its column and how it is described), the entries (texts, lookups
// naming their record, a number range, each with its condition column and how
// it is matched) and a row of kinds (check boxes of values of one column).
// filterCondition builds the list's condition and the description shown above
// it from what was typed, without a window; DescribedFilter
// (described_filter.h) lays the entries out with the card builder.
//
//   {.dateColumn = "sys_LOG_IUD.wdatetime", .dateCaption = "记录时间",
//    .dateDescription = " 记录时间 [%1至%2]",
//    .entries = {{.field = {.column = "USER_ID", .object = "USER_ID", .caption = "用户编号",
//                           .lookup = &records::users(), .nameLabel = "USER_NAME"},
//                 .column = "sys_LOG_IUD.USER_ID", .description = " 用户编号=[%1]"}}}
#include "platform/basekit/forms/record_description.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <map>
#include <memory>
#include <vector>

namespace tovix::basekit {

// The control an entry takes.
enum class FilterEntryKind {
    Text,   // a line edit
    Lookup, // the field's lookup: a lookup edit with the name beside it, checked on leaving
    // A code edit whose button lists the drop-down hung under it, else picks
    // from the field's lookup; no check on leaving, a name label only where
    // the field names one (its drop-down fills it). It stands beside its
    // caption, as wide as the characters of its stored length.
    Picked,
    Range,  // two edits, from (the field's object) and to (toObject)
};

// How an entry's value narrows the list.
enum class FilterMatch {
    Equal, // (column='value')
    Like,  // (column like '%value%'), the value's pattern characters escaped
    Range, // (column>='from') and (column<='to'), either end alone
};

struct FilterEntry {
    FilterEntryKind kind = FilterEntryKind::Text;
    // The control: object name, caption, lookup and name label, stored length.
    FieldDescription field = {};
    const char *column = ""; // the condition's column ("" none)
    FilterMatch match = FilterMatch::Equal;
    // The description of a value given, %1 the value (a range's from, %2 its
    // to); "" describes nothing.
    const char *description = "";
    // Where only a whole number is allowed: the refusal of anything else.
    const char *wholeNumberRefusal = "";
    const char *toObject = ""; // a range's second edit
    const char *toCaption = "至";
    // Further columns an "=" or LIKE value is looked for in: one term per
    // column, joined by "or" into one ("((a like '%v%') or (b like '%v%'))").
    std::vector<const char *> orColumns = {};
};

// One check box of the kinds: the values of the kinds' column it stands for.
struct FilterKind {
    const char *object = "";
    const char *caption = "";
    std::vector<const char *> values = {};
    const char *description = ""; // its word in the kinds' description ("-新增")
    bool ticked = true;            // when the dialog opens
};

struct FilterKinds {
    const char *column = "";  // "" no kinds
    const char *caption = ""; // the box around them
    std::vector<FilterKind> boxes = {};
    // The refusal when no box is ticked ("" every box may be left empty).
    const char *noneTickedRefusal = "";
    const char *description = ""; // %1 the ticked boxes' words
};

struct FilterDescription {
    const char *dateColumn = "";  // the range's column ("" a filter without dates)
    const char *dateCaption = ""; // the label of the date pair ("" the dialog's own)
    // How the range is described: %1 and %2 the dates as 'YYYY-MM-DD';
    // "" the span (" ●dateTitle:MM-DD 至 MM-DD (N天)").
    const char *dateDescription = "";
    const char *dateTitle = "";
    bool datesDescribedFirst = true; // else after the entries
    std::vector<FilterEntry> entries = {};
    FilterKinds kinds = {};
    // The to-date compared with "<=" ("(col>='from') AND (col<='to') ", for
    // a column holding days only); off: the whole to-day (dateRangeCondition).
    bool dateToInclusive = false;
    // Texts composed at run time that the description points to (a column
    // of a table its maker names), held by it and shared with its copies.
    std::vector<std::shared_ptr<const QByteArray>> heldTexts = {};
    // The text, held as long as the description or a copy of it lives.
    const char *hold(const QString &text);
};

// What was typed and ticked: the texts by object name (a range's to by its
// toObject), the boxes left unticked by theirs.
struct FilterInput {
    QDate from = {}, to = {};
    std::map<QString, QString> texts = {};
    QStringList unticked = {};
};

struct FilterOutcome {
    QString refusal = {};      // the notice that keeps the dialog open ("" none)
    QString refusedObject = {}; // the control that takes the focus
    QString condition = {};
    QString description = {};
    bool ok() const { return refusal.isEmpty(); }
};

// The condition and description: the date range (to-date's whole day, by
// dateRangeCondition), the ticked kinds, the entries matched by "=", the
// ranges, then those matched by LIKE; the description in the entries' order
// with the dates first or after them and the kinds last. Blank values narrow
// nothing. Refuses dates out of order, a value that is not a whole number
// where one is asked for, then no kind ticked where one is needed.
FilterOutcome filterCondition(const FilterDescription &filter, const FilterInput &in);

} // namespace tovix::basekit
