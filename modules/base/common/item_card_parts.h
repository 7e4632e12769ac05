#pragma once
// What the full item card and the quick cards build alike: the items'
// table, the category and unit edits with their drop-downs, the line of who and when,
// the number exit, the history and the Esc on an open drop-down.
#include "modules/base/common/item_statements.h"
#include "platform/basekit/forms/record_description.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
}

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::basekit {
class TFrm_Base_Common;
class TFrm_Base_Detail;
} // namespace tovix::basekit

namespace tovix::base {

// The items' table D1801: key, name and pinyin column (the cards add their
// fields).
const tovix::basekit::RecordDescription &itemRecord();

// The card's drop-downs (owned by the card): the categories under category,
// all units under unit.
void makeItemCardLookups(QWidget *card, tovix::widgets::TLinkEdit *category,
                         QPointer<tovix::widgets::TBase_Link> &categories, tovix::widgets::TLinkEdit *unit,
                         QPointer<tovix::widgets::TBase_Link> &units);
// The cards' own key: F11 opens the history. True, with key set to 0, when
// the key was taken.
bool takeItemCardKey(tovix::basekit::TFrm_Base_Detail &card, int &key, const std::function<void()> &history);

// The line under the card: weighted cost (with its caption costCaption),
// user, creation and change date, and "更改记录(F11)"; editDateCaption names
// the change date.
void addItemCardInfo(QWidget *parent, QBoxLayout *layout, const QString &editDateCaption, QLabel *&DJ,
                     QLabel *&costCaption, QLabel *&USER_NAME, QLabel *&BDATE, QLabel *&EDATE,
                     QPushButton *&BTN_CHANGE);

// What both cards show of the item and its main unit.
struct ItemCardFields {
    QLineEdit *name, *size, *origin, *note, *sj, *vipsj, *pfj, *cgj;
    tovix::widgets::TLinkEdit *category, *unit;
    QLabel *categoryName, *unitName, *weightedCost, *user, *created, *changed;
    QCheckBox *valid, *negativeAllowed;
};
// Fills them from the list's row: a copy shows no weighted cost (0) and no
// change date; without the cost right the purchase price shows 0.
void showItemRow(const ItemCardFields &f, const tovix::data::ClientDataSet *row, bool copy, bool cost);

// The number exit's check: under automatic numbering an empty number is
// drawn (per category not before one is chosen: then nothing is checked);
// the number must be a code ("商品编号"). True when an item has it already.
bool itemNumberTaken(tovix::basekit::TFrm_Base_Common &card, QLineEdit *number, const QString &category);

// What a save of the card depends on besides its values: its mode, the
// logged-in user, the one-warehouse setting and whether the purchase price
// was shown.
ItemSaveContext itemSaveContext(const tovix::basekit::TFrm_Base_Detail &card, bool costShown);

// "更改记录(F11)": refused while adding, else the item's history.
void showItemHistory(tovix::basekit::TFrm_Base_Detail &card, const QString &number);

} // namespace tovix::base
