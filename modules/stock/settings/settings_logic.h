#pragma once
// The system settings without a window: the sys_co row read into the states
// of the dialog's controls, the states written back as the one batch, and
// the menu rows of the module table that the boxes show and hide.
#include "platform/basekit/sys_params.h"
#include "platform/core/result_set.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tovix::stock {

// The controls of the thirty places of param, by the dialog's names.
struct ParamControls {
    bool chkparam1 = true, chkparam2 = true; // places 0, 1
    int chkparam3 = 6;                       // place 2, 4 to 10
    bool chkparam4 = true, chkparam5 = true; // places 3, 4
    bool chkparam6 = true, chkparam7 = true, chkparam8 = true; // places 5 to 7
    bool chkparam9 = false, chkparam10 = true; // places 8, 9: one radio pair
    bool chkparam11 = true;                    // place 10
    QString chkparam12 = QStringLiteral("99"); // place 11
    int chkparam13 = 5;                        // place 12, 4 to 8
    int chkparam14 = 6;                        // place 13, 5 to 7
    bool chkparam15 = true, chkparam16 = true; // places 14, 15
    int chkparam17 = 4;                        // place 16, 4 to 6
    bool chkparam18 = true;                    // place 17
    int chkparam19 = 1;                        // place 18, 0 to 2
    int rounding = 1;                          // place 19: chkparam20_1 .. _3
    bool chkparam21 = true;                    // place 20
    bool chkparam22_2 = true;                  // place 21: item code, else chkparam22_1 the barcode
    int entryWindow = 1;                       // place 22: chkparam23_1 .. _3 for 0 .. 2
    QString chkparam7_1 = QStringLiteral("1"); // place 23
    bool chkparam24 = true, chkparam25 = true; // places 24, 25
    int pricePolicy = 1;                       // place 26: 0 chkparam26_2, 1 chkparam26_1, 2 chkparam26_3
    QString VIPF = QStringLiteral("1");        // place 27
    bool chkparam28 = false;                   // place 28 (stored inverted)
    bool chkparam29 = false;                   // place 29
    int chkparam29_1 = 5;                      //   its digits, 4 to 6
    friend bool operator==(const ParamControls &, const ParamControls &) = default;
};

// The bytes the text places of param take as typed: the till's name of an
// item without a barcode, and the amount a member point costs.
inline constexpr int kNoBarcodeNameLength = 40;
inline constexpr int kPointsRateLength = 10;

// Each place into its control by the codec's reading rules.
ParamControls readParams(const tovix::basekit::SystemParams &p);
// The controls into the thirty places by its writing rules.
tovix::basekit::SystemParams writeParams(const ParamControls &c);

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

// Everything the dialog shows and writes.
struct SettingsState {
    QString co, fzr, tel, fax, addr, email, note, CI, CU, CM, path;
    int backday = 0, PriceLen = 2, AmountLen = 2, QtyLen = 2, ck_date = 1;
    ParamControls params;
    bool deductOnSave = false; // chkparam34_2, else chkparam34_1 "日结扣数"
    MenuBoxes menus{};
};

// The sys_co row (select * from sys_co) into the state; the param place by
// place, an empty or missing row as thirty "1".
void readSettingsRow(const tovix::ResultSet &co, SettingsState &s);

// The one batch in order: the profile with param, the menu rows, item '00''s
// name, the d1999 row 7190, the quotation and shelf-life rows.
QString settingsBatch(const SettingsState &s);

} // namespace tovix::stock
