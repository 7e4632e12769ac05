#pragma once
// The card builder: label and control pairs laid out in a grid from a record
// description. Per field: the control its kind asks for (line edit, number
// edit, date edit, check box, radio, spin box, a spin with a check box that
// switches it off, a row of radios for a choice, a memo, or a lookup edit
// with the looked-up name beside it), its object name and "Caption" property, a label that is its buddy,
// capitals as typed, a hint right of it (taking the rest of the row, or its
// own column between the pairs with setHintsBetweenPairs); a row holds
// pairsPerRow pairs, a field of span 2 takes the whole row of a two-pair card
// (a check box of a whole row starts at the row's first column). Besides the
// pairs: the fields of a group side by side under one caption (a group that
// starts with a check box or radio stands in a check box's place, without a
// caption: the box is its caption; its radios exclude one another), a widget over
// a whole row (placeRow), and closeGaps, which lays the card out again without
// the hidden pairs.
// The builder also reads, clears and fills the controls by column, and limits
// the text edits to the stored length of their columns, as the result sets
// give the columns' sizes (never typed again in a description); such an edit
// keeps the width of what it holds (up to twenty characters) however the
// card is squeezed.
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/basekit/forms/record_description.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QLineEdit;
class QWidget;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix {
struct ResultSet;
}

namespace tovix::basekit {

class TFrm_Base_Common;

// The width a line edit needs to show chars characters (at most twenty) whole,
// as the builder gives its text edits.
int roomForCharacters(const QLineEdit *e, int chars);

class CardBuilder {
public:
    // Lays out under parent into grid (a new grid on parent when none).
    CardBuilder(TFrm_Base_Common &form, QWidget *parent, QGridLayout *grid = nullptr, int pairsPerRow = 1);

    // Each pair takes a third grid column for its hint, so a hint stands
    // between the pairs of its row instead of ending the row (before adding).
    void setHintsBetweenPairs(bool on);

    QWidget *addField(const FieldDescription &field);
    // A field whose lookup dialog reads more than its edit (the items of the
    // head's warehouse, the units of an item).
    QWidget *addField(const FieldDescription &field, const LookupSource &source);
    void addFields(const std::vector<FieldDescription> &fields);
    // A field whose control the form makes itself (placed inside a widget of
    // its own, or alone when placed is null): named, captioned, placed with
    // its hint; a line edit is then read, filled and limited as the builder's
    // own (another control, a spin box or a label showing a value, only
    // stands there). Its caption label.
    QLabel *addOwnField(const FieldDescription &field, QWidget *control, QWidget *placed = nullptr);
    // A control of the form's own under a caption label (its buddy); the label.
    QLabel *place(const QString &caption, QWidget *control, int span = 1);
    // A widget of the form's own over a whole row, without a caption (a line
    // of edits, a panel laid out by a builder of its own).
    void placeRow(QWidget *widget);

    // Shows or hides a field's control with its label and hint.
    void setFieldShown(const QString &column, bool shown);
    // Lays out again what was placed, in the order it was added, leaving out
    // what is hidden: a hidden pair leaves no gap in its row.
    void closeGaps();
    // Lays out again what was placed, in the order it was added, with pairs
    // pairs to a row (a card whose gaps were closed keeps them closed).
    void setPairsPerRow(int pairs);
    int pairsPerRow() const { return pairsPerRow_; }

    QGridLayout *grid() const { return grid_; }
    // By the field's key: its column, or placeKey of its place in a list.
    QWidget *control(const QString &column) const;
    QLineEdit *edit(const QString &column) const;
    QLabel *nameLabel(const QString &column) const;
    // The check box that switches a spin off (none for other fields).
    QCheckBox *switchOf(const QString &key) const;
    const std::vector<const FieldDescription *> &fields() const { return fields_; }

    // Limits each text edit to its column's stored length (or the field's
    // own, where smaller) and gives it the room those characters take
    // (lookup edits keep theirs): the lengths of table, read once per table
    // and connection through the form's data object (DataAccess::
    // columnLengths); a read that fails stops the action, as the form's
    // opensql does.
    void readStoredLengths(const QString &table);
    // The same for fields from several tables (an item and its unit rows): a
    // column takes its length from the first of tables that has it; a lookup
    // none of them has, from the key of the record it looks up.
    void readStoredLengths(const QStringList &tables);

    // The controls' values by key: check boxes "1"/"0", a blank date "", a
    // spin its number, a choice the chosen value; a place of a list its text
    // (a check box's or radio's texts.on or off), and the list's column the
    // places joined (joinCommaText; places no field holds are padding).
    RecordValues values() const;
    // Empties every control (numbers show 0, dates today, boxes unchecked,
    // spins and choices their initial value).
    void clear();
    // Shows a value read by column (a lookup's name from the looked-up name
    // column); columns valueOf does not hold are left as they are. A list's
    // column is split and padded, each place read by its field: a spin a
    // whole number, raised to atLeast and kept in its range (no number or
    // the unset text: its initial), a choice the radio of the value (else of
    // the initial), a text its text (the unset text: the initial).
    void fill(const std::function<std::optional<QVariant>(const QString &column)> &valueOf);
    // Fills from the current row of a data set.
    void fillFromRow(const tovix::data::ClientDataSet *ds);
    // Writes the values into the current row of ds (the fields it has), with
    // the lookups' names and the pinyin column of record.
    void writeRow(tovix::data::ClientDataSet *ds, const RecordDescription &record) const;
    // The checks of the fields before a save: not blank, numbers, dates, and
    // the lookups' codes (CheckId); a refusal keeps the focus in its control.
    void checkFields() const;

private:
    // What one add placed: a pair (label, control, hint), a check box, a row.
    struct Placement {
        enum Kind { Pair, Check, Row } kind;
        QWidget *control;
        QLabel *label = nullptr;
        QLabel *hint = nullptr;
        int span = 1;
    };
    void nextCell(int span);
    void put(const Placement &placement);
    void removeAll();
    void limitStoredLength(const FieldDescription &f, int size);
    Placement &placeNew(Placement p);
    QLabel *placeField(const FieldDescription &f, QWidget *control, QWidget *placed);
    QWidget *makeControl(const FieldDescription &f, QWidget *parent, QWidget *&placed, const LookupSource &source);
    void registerField(const FieldDescription &f, QWidget *control);
    // A field's value as values() gives it, and a text shown by its kind.
    QString textOf(const FieldDescription &f) const;
    void showText(const FieldDescription &f, const QString &text);
    int stride() const { return hintsBetweenPairs_ ? 3 : 2; }
    TFrm_Base_Common &form_;
    QWidget *parent_;
    QGridLayout *grid_;
    int pairsPerRow_;
    bool hintsBetweenPairs_ = false;
    bool gapsClosed_ = false;
    int row_ = 0, col_ = 0;
    std::vector<Placement> placements_;
    // The group being filled: its caption and the box its edits stand in.
    const char *group_ = nullptr;
    QWidget *groupBox_ = nullptr;
    QButtonGroup *groupButtons_ = nullptr; // its radios, one ticked at a time
    std::vector<const FieldDescription *> fields_;
    std::map<QString, QWidget *> controls_;
    std::map<QString, QLabel *> nameLabels_;
    std::map<QString, QCheckBox *> switches_;
    std::map<QString, std::vector<QRadioButton *>> choiceButtons_;
};

} // namespace tovix::basekit
