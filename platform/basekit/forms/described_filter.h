#pragma once
// DescribedFilter: the filter dialog of a FilterDescription. Its entries laid
// out by the card builder above the date pair (lookups and picked codes
// optional, each limited to its stored length where one is given), the kinds
// as ticked check boxes under it; OK builds the condition and description
// through filterCondition, or shows the refusal with the focus in its control.
// A description without a date column shows no date pair. A subclass hangs
// its drop-downs on the lookup edits and chooses its dates.
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/filter_description.h"

#include <map>
#include <memory>

class QCheckBox;
class QLineEdit;

namespace tovix::widgets {
class TLinkEdit;
}

namespace tovix::basekit {

class CardBuilder;

class DescribedFilter : public TFrm_Sys_Filter {
    Q_OBJECT
public:
    DescribedFilter(const FilterDescription &filter, QWidget *owner);
    ~DescribedFilter() override;

    // The description, kept as given (a caller may build it for this dialog).
    const FilterDescription Filter;

    // An entry's control by its object name (a range's second edit by its
    // toObject), a kind's box by its; null when the description has none.
    QWidget *entry(const QString &object) const;
    QLineEdit *entryEdit(const QString &object) const;
    tovix::widgets::TLinkEdit *linkEntry(const QString &object) const;
    QCheckBox *kindBox(const QString &object) const;
    CardBuilder &card() { return *card_; }

    // What is typed and ticked; an entry the user cannot use (disabled) gives nothing.
    FilterInput input() const;
    // The base's checks of the dates, then the condition and description.
    void btn_okClick() override;

private:
    std::unique_ptr<CardBuilder> card_;
    std::map<QString, QWidget *> entries_;
    std::map<QString, QCheckBox *> boxes_;
};

} // namespace tovix::basekit
