#pragma once
// The system settings without a window: the sys_co row as the fields of the
// dialog's tabs, the one batch that writes them back, and the menu rows of
// the module table that the boxes show and hide.
#include "platform/basekit/forms/record_description.h"
#include "platform/basekit/sys_params.h"
#include "platform/core/result_set.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tovix::stock {

// The bytes the text places of param take as typed: the till's name of an
// item without a barcode, and the amount a member point costs.
inline constexpr int kNoBarcodeNameLength = 40;
inline constexpr int kPointsRateLength = 10;

// The sys_co row as the dialog's tabs show it, a card of fields each: the
// company, the backup and ways of working, the general settings, the till,
// the wholesale functions and the count cards. The places of param are
// fields at their place of the list (paramList), read and written as the
// login's SystemParams reads them; the till tab also holds d1999's t of row
// 7190 (how POS bills take their stock, "1" when saved).
const tovix::basekit::ListColumn &paramList();
const std::vector<tovix::basekit::FieldDescription> &companyFields();
const std::vector<tovix::basekit::FieldDescription> &backupFields();
const std::vector<tovix::basekit::FieldDescription> &generalFields();
const std::vector<tovix::basekit::FieldDescription> &tillFields();
const std::vector<tovix::basekit::FieldDescription> &wholesaleFields();
const std::vector<tovix::basekit::FieldDescription> &countCardFields();

// The menu boxes m1 to m12.
inline constexpr int kMenuBoxes = 12;
using MenuBoxes = std::array<bool, kMenuBoxes>; // [0] is m1

// The query of the module rows the boxes read, and the boxes it ticks: a box
// is ticked when its module holds the order number the box writes.
QString menuBoxesSql();
MenuBoxes readMenuBoxes(const tovix::ResultSet &rows);
// "全部": m1 to m7, m10 to m12 take on; the hidden m8 and m9 keep theirs.
MenuBoxes allMenus(MenuBoxes boxes, bool on);

// What decides a menu row besides the boxes.
struct MenuSwitches {
    bool deductOnSave = false; // chkparam34_2: POS bills take their stock when saved
    bool quotations = true;    // chkparam24
    bool shelfLife = true;     // chkparam25
};
// "update SYS_MODUL set xh=<n> where mod_id=<m>;" per row of the menu table,
// the order number negative when the row is hidden: the rows the boxes and
// the stock deduction decide (201 to 718), then those of the quotations and
// of the shelf-life report (197, 198, 199, 283).
QStringList menuStatements(const MenuBoxes &boxes, const MenuSwitches &s);
QStringList extraMenuStatements(const MenuSwitches &s);

// The one batch in order: the profile with param (row: the cards' values
// by key, param composed of its places), the menu rows, item '00''s name,
// the d1999 row 7190, the quotation and shelf-life rows.
QString settingsBatch(const tovix::basekit::RecordValues &row, const MenuBoxes &menus);

} // namespace tovix::stock
