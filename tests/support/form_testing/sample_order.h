#pragma once
// The sample editor the base-form tests drive (a fixture of those tests; a
// document is a descriptor of the document family): a sales order (heads D8101, lines D8101A) built as the document
// editors are: the head described as a record and laid out by the card
// builder, a line grid with an item column and Tag 1 columns, its own Enter
// case in the item column, and a save that writes head and lines by the
// statement builders.
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/record_description.h"

#include <QStringList>
#include <memory>

class QLineEdit;

namespace tovix::widgets {
class TLinkEdit;
}
namespace tovix::widgets {
class DateEdit;
}

namespace tovix::testing {

// Body parameters of the order list and editor: the list (heads with the
// user's name), the lines (item names and barcodes from the items, JDATE a
// date typed into the lines only), the delete, the key, the item, quantity,
// price, amount and date fields.
tovix::basekit::BodyParams orderBodyParams();

// The order's head: number, customer (a lookup of the customers), date, note.
const tovix::basekit::RecordDescription &orderHead();

// Grid columns of the editor.
enum OrderColumn { cWL_ID, cWL_NAME, cSL, cDJ, cMONEY, cTM, cJDATE, cNOTE };

class OrderEditor : public tovix::basekit::Tfrm_Base_Entry_Body {
public:
    explicit OrderEditor(QWidget *owner = nullptr);

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;
    void ColumnClick() override;
    void DataSourceDataChange(tovix::data::Field *field) override;
    // Enter in the item column: the line is posted; on the last filled line
    // a new line is appended with the cursor in the item column.
    void FormKeyPress(QChar &key) override;

    QLineEdit *Edit1, *NOTE;
    tovix::widgets::TLinkEdit *KH_ID; // customer, checked against D1102
    tovix::widgets::DateEdit *BDATE;
    // The save refuses a document without lines.
    bool refuseEmptyLines = false;
    int columnClicks = 0;
    QStringList changes;      // fields of the line changes, "-" for others
    bool rightAtLoad = false; // PriceChangeRight when the editor loaded

private:
    std::unique_ptr<tovix::basekit::CardBuilder> head_;
    bool lengthsRead_ = false; // the head's edits limited by D8101's column sizes
};

} // namespace tovix::testing
