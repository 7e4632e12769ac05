#pragma once
// What the options dialogs of the report family share: the partner, item,
// warehouse and salesman filters described and laid out by Basekit's
// described filter with the lookups their records name, Escape closing a
// lookup first, the options kept in the INI file named after the program
// folder and the application title, and the pieces both dialogs lay out
// (the sources with their boxes, the rows of buttons).
#include "modules/documents/reports/report_descriptors.h"
#include "platform/basekit/forms/described_filter.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;


namespace tovix::widgets {
class PropStorage;
class TBase_Link;
class TLinkEdit;
}

namespace tovix::reports {

// "您还没选择任何汇总参数,请按【F3】呼出汇总选项!": a refresh or print before any run.
extern const QString kNoStatementText;

// A button of a dialog's presets or groupings: its Tag goes to btn_group.
struct GroupButton {
    const char *button = "";
    int tag = 0;
    const char *caption = "";
};

// A source a dialog offers: its radio's caption and its check boxes.
struct SourceChoice {
    const char *caption = "";
    std::vector<const char *> boxes{};
};

class ReportDialog : public tovix::basekit::DescribedFilter {
    Q_OBJECT
public:
    ReportDialog(const tovix::basekit::FilterDescription &filter, QWidget *owner = nullptr);
    ~ReportDialog() override;

    // The filter edits; KH_ID and CK_ID only where the descriptor has them.
    tovix::widgets::TLinkEdit *KH_ID = nullptr, *wl_id = nullptr, *CK_ID = nullptr, *YW_ID = nullptr;
    QLabel *KH_NAME = nullptr, *WL_NAME = nullptr, *CK_NAME = nullptr, *YW_NAME = nullptr;
    QLabel *CK_Caption = nullptr;
    // The terminal and cashier edits, where the descriptor has them.
    tovix::widgets::TLinkEdit *ZD_ID = nullptr, *USER_ID = nullptr;
    QLabel *ZD_NAME = nullptr, *USER_NAME = nullptr;
    // The source radios (with two sources), the frame behind the chosen one
    // and the boxes of each source.
    QRadioButton *BSCHK1 = nullptr, *BSCHK2 = nullptr;
    QFrame *Pnl_m = nullptr;
    QCheckBox *BSCHK1_1 = nullptr, *BSCHK1_2 = nullptr, *BSCHK1_3 = nullptr, *BSCHK1_4 = nullptr;
    QCheckBox *BSCHK2_1 = nullptr, *BSCHK2_2 = nullptr, *BSCHK2_3 = nullptr, *BSCHK2_4 = nullptr;
    // The statement the last run built, handed to the report as a value.
    const ReportStatement &statement() const { return statement_; }
    // The stored options (made on the first opening, named after the dialog).
    tovix::widgets::PropStorage *storage();
    // A preset or grouping button pressed.
    virtual void btn_group(int tag) = 0;

protected:
    using Insert = std::function<void(QWidget *)>;
    // The heading, then with two sources their section title and radios,
    // then the sources' boxes in one row (at most firstBoxes of the first
    // source's, ticked).
    void placeSources(const Insert &insert, const char *heading, const char *sourceTitle,
                      const std::vector<SourceChoice> &sources, size_t firstBoxes);
    // The filter edits as the card builder laid them out, to be placed.
    QWidget *filtersBox();
    // The buttons, perRow a row.
    QWidget *groupButtons(const std::vector<GroupButton> &buttons, int perRow);
    // Whether the first source is chosen (or the only one).
    bool firstSource() const;
    // The chosen source shown: its boxes, the buttons of the first source
    // only enabled with it, the warehouse filter, the frame.
    void showSource(const QStringList &firstSourceOnly);
    // The lookups hang on the filter edits at the dialog's InitForm (the
    // module id known).
    void initLookups();
    // The warehouse filter: enabled for goods movements while the warehouse
    // is not fixed when reading (G_CKCOUNT_R off).
    void enableWarehouse(bool movements);
    // Shows a statement's refusal, the focus in the control it names, and
    // leaves the dialog open.
    [[noreturn]] void refuse(const ReportStatement &statement);
    // Keeps the statement built and closes with OK.
    void accept(const ReportStatement &statement);
    // The filters' texts (the warehouse only while enabled) and the user's rights.
    ReportFilterValues filterValues() const;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    QStringList storedProps_;

private:
    ReportStatement statement_;
    QWidget *filters_ = nullptr;
    std::vector<QPointer<tovix::widgets::TBase_Link>> lookups_;
    QPointer<tovix::widgets::TBase_Link> wlLink_;
    std::unique_ptr<tovix::widgets::PropStorage> storage_;
};

// A bold section title.
QLabel *sectionLabel(QWidget *parent, const QString &text, const char *name = nullptr);

// Two source radios over a red frame that sits behind the chosen one.
QWidget *sourceRow(QWidget *parent, QRadioButton *&first, QRadioButton *&second, QFrame *&frame, const QString &a,
                   const QString &b);
void placeFrame(QFrame *frame, QRadioButton *radio);

template <class Box>
Box *namedBox(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *b = new Box(text, parent);
    b->setObjectName(name);
    b->setChecked(checked);
    return b;
}

} // namespace tovix::reports
