#pragma once
// The sale screen's own state: what the main form, the login and the later
// areas of the till read and write on the user-interface thread.
#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace tovix::cashier {

struct TillState {
    // --- terminal and bill (set after login) ---
    QString TerminalId;
    QString WarehouseId;
    QString WarehouseName;
    QString BillPrefix;           // = TerminalId
    qint32 BillCounter = 0;       // serial part of the next bill number
    QString LoginGuid;            // open login-log row; empty when nobody is logged in

    // --- start-up switches (settings file; the settings dialog changes them) ---
    bool ConfigLoaded = false;
    bool SyncAtLogin = false;     // [POS] OT1
    bool PrintSwitch = false;     // [POS] CHK36
    bool PayRoundOff = true;      // [POS] FF1
    bool PayCoupon = true;        // [POS] FF2
    bool PayStoredValue = true;   // [POS] FF3
    bool PayBankCard = true;      // [POS] FF4
    bool TotalAsChange = false;   // [POS] OT4
    bool AutoBillDate = true;     // bill date follows the clock at each save
    bool Busy = false;            // a server look-up or a save is running
    int LockSeconds = 0;          // [POS] NUM2 x 60; 0 = never lock
    int IdleSeconds = 0;
    int HotKeyIndex = 0;          // [POS] MINKEY
    int SkinIndex = 0;            // per-user skinlistindex
    QStringList SkinFiles;        // skin files of the "skin" folder
    QColor PanelColor;            // [POS] FM_COLOR
    QColor TextColor;             // [POS] FB_COLOR
    bool MemberPrice = false;     // the bill's member buys at member prices
    bool OnShift = false;         // the logged-in user is the one on shift

    // --- edition ---
    QString DatabaseFile;         // the stand-alone edition's database

    // --- set by the login (rights, system parameters, count-card prices) ---
    bool MinimizeToTray = false;  // the tray icon's minimise option: HotKeyIndex > 0
    // Rights from POS_QS places 2..16 and 18.
    bool RightDrawer = false, RightReprint = false, RightCancelItem = false, RightHold = false,
         RightDiscount = false, RightLookup = false, RightRoundOff = false, RightPassword = false,
         RightPractice = false, RightRedeem = false, RightChangeAmount = false, RightSettings = false,
         RightMembers = false, RightOffline = false, RightReturn = false, RightChangeDate = false;
    bool ShiftMode = false;       // the terminal keeps shifts (D701.DB)
    // System parameters of the till.
    bool AllowDiscount = true;    // the grid's discount column shows
    bool AllowNoBarcode = true;
    bool SpecColumn = true;       // the grid's size (规格) column shows
    bool WeighingOn = true;
    QString WeighPrefix = QStringLiteral("99");
    qint32 WeighItemDigits = 5;
    qint32 WeighPriceDigits = 6;
    QString NoBarcodeName;
    // Count cards: the buttons show when both items are set (FcountA, FcountB);
    // VIP_JC holds the packages of FcountM, C uses for M money.
    bool CountCardsShown = false;
    struct CountCardPrice {
        int C = 0;
        double M = 0;
    };
    std::vector<CountCardPrice> VIP_JC;
};

} // namespace tovix::cashier
