#pragma once
// The card builder: label and control pairs laid out in a grid from a record
// description. Per field: the control its kind asks for (line edit, number
// edit, date edit, check box, or a lookup edit with the looked-up name beside
// it), its object name and "Caption" property, a label that is its buddy,
// capitals as typed, a hint right of it (taking the
// rest of the row); a row holds
// pairsPerRow pairs, a field of span 2 takes the whole row of a two-pair card.
// The builder also reads, clears and fills the controls by column, and limits
// the text edits to the stored length of their columns, as the result sets
// give the columns' sizes (never typed again in a description).
#include "platform/basekit/forms/record_description.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>

class QGridLayout;
class QLabel;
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

class CardBuilder {
public:
    // Lays out under parent into grid (a new grid on parent when none).
    CardBuilder(TFrm_Base_Common &form, QWidget *parent, QGridLayout *grid = nullptr, int pairsPerRow = 1);

    QWidget *addField(const FieldDescription &field);
    void addFields(const std::vector<FieldDescription> &fields);
    // A text field whose edit the form makes itself (placed inside a widget of
    // its own, or alone when placed is null): named, captioned, placed and then
    // read, filled and limited as the builder's own; its caption label.
    QLabel *addOwnField(const FieldDescription &field, QLineEdit *edit, QWidget *placed = nullptr);
    // A control of the form's own under a caption label (its buddy); the label.
    QLabel *place(const QString &caption, QWidget *control, int span = 1);

    QGridLayout *grid() const { return grid_; }
    QWidget *control(const QString &column) const;
    QLineEdit *edit(const QString &column) const;
    QLabel *nameLabel(const QString &column) const;
    const std::vector<const FieldDescription *> &fields() const { return fields_; }

    // Limits each text edit whose column shape holds to that column's size.
    void limitStoredLengths(const tovix::ResultSet &shape);
    // The same with the shape of table's columns (one query that returns no
    // row; a query that fails stops the action, as the form's opensql does).
    void readStoredLengths(const QString &table);

    // The controls' values by column: check boxes "1"/"0", a blank date "".
    RecordValues values() const;
    // Empties every control (numbers show 0, dates today, boxes unchecked).
    void clear();
    // Shows a value read by column (a lookup's name from the looked-up name
    // column); columns valueOf does not hold are left as they are.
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
    void nextCell(int span);
    TFrm_Base_Common &form_;
    QWidget *parent_;
    QGridLayout *grid_;
    int pairsPerRow_;
    int row_ = 0, col_ = 0;
    std::vector<const FieldDescription *> fields_;
    std::map<QString, QWidget *> controls_;
    std::map<QString, QLabel *> nameLabels_;
};

} // namespace tovix::basekit
