#pragma once
// The till's settings files in the program folder: the main file "TOVIX.DLL"
// (shared with the back office and the updater) and the per-user file named
// by [sys] POS_IniFile. Sections and keys are matched without regard to case;
// a value that is no number reads as the key's default, and the keys after it
// are read all the same.
#include "cashier/till/till_state.h"

#include <QColor>
#include <QString>
#include <array>
#include <optional>

namespace tovix::text {
class IniFile;
}

namespace tovix::cashier {

inline const QString kMainSettingsFile = QStringLiteral("TOVIX.DLL");

// Every key of the main file the till reads, with its start-up default.
struct TillSettings {
    // [sys]
    QString POS_Title = QStringLiteral("岚拓软件POS系统");
    int connmode = 0;
    int NET = 1;                   // 1 stand-alone, 0 networked
    int DEBUG = 0;                 // 517 turns the debug flag on
    QString POS_IniFile = QStringLiteral("tovix");
    // [Login]
    int DATAPORT = 8601;
    int MSGPORT = 8602;
    QString getipadd1;
    bool getipadd3 = false;
    // [POS]
    QString STR1 = QStringLiteral("深圳岚拓软件公司欢迎您!");
    bool toolvisible = true;
    bool FORMCOLOR = true;         // colour layout; false = black layout
    bool OT3 = false;              // hide the maker's logo
    QString LOGO;
    QString FM_COLOR = QStringLiteral("$00C08080");
    QString FB_COLOR = QStringLiteral("$00D9B3B3");
    bool CHK1 = false, CHK2 = false, CHK3 = false;
    bool CHK31 = true, CHK32 = false, CHK33 = true, CHK34 = false, CHK35 = false, CHK36 = false;
    QString cmb1, cmb2, cmb3, cmb4, cmb5;
    int cmb6 = 58;
    int cmb7 = 1;
    QString cmb8;
    int font_title = 12;
    int font_d = 10;
    double NUM1 = 0.3;
    int NUM2 = 0;
    int NUM3 = 3;
    int MINKEY = 0;
    bool FF1 = true, FF2 = true, FF3 = true, FF4 = true;
    bool OT1 = false, OT2 = true, OT4 = false;
    int chkparam19 = 0;
    int chkparam20 = 1;
    int FORMFONTSIZE = 26;
    QString POSDB = QStringLiteral("RV");
    QString POSID;
    QString CKNAME;
    QString DB;
    QString DBDATETIME;
    int POSNOID = 10000000;
    // [POSGRIDWIDTH]: widths of sale-grid columns 0..11 (3 is never stored);
    // kKeepWidth where the key is missing. COLUNM0 = kGridNeverStored asks for
    // the screen preset.
    static constexpr int kKeepWidth = -1;
    static constexpr int kGridNeverStored = 10000;
    std::array<int, 12> COLUNM = [] {
        std::array<int, 12> a{};
        a.fill(kKeepWidth);
        a[0] = kGridNeverStored;
        return a;
    }();
    int FONT = kKeepWidth;
    int TITFONT = kKeepWidth;

    bool gridPresetWanted() const { return COLUNM[0] == kGridNeverStored; }
};

// The per-user file.
struct UserSettings {
    QString user = QStringLiteral("02");
    QString server = QStringLiteral("127.0.0.1");
    int skinlistindex = 0;
};

// Paths in the program folder.
QString mainSettingsPath(const QString &programDir);
QString userSettingsPath(const QString &programDir, const QString &fileName);

// Reads the main file in the start-up order; a missing file gives the defaults.
TillSettings readTillSettings(const text::IniFile &ini);
UserSettings readUserSettings(const text::IniFile &ini);

// A serial port of cmb1/cmb3 with its baud rate of cmb2/cmb4: a text starting
// with "C" (any case) names the port numbered from its fourth character on
// ("COM3" is 3, "COM10" is 10); nothing when the port is not serial or the
// port or baud rate is no number.
struct SerialPort {
    int port = 0;
    int baud = 0;
    bool operator==(const SerialPort &) const = default;
};
std::optional<SerialPort> serialPortOf(const QString &portText, const QString &baudText);

// Colour texts as the settings keep them: "$00BBGGRR" (also decimal).
// Text that is no colour gives std::nullopt.
std::optional<QColor> colorFromText(const QString &text);
QString colorText(const QColor &color);

// The version text of a version number major x 100 + minor: 305 -> "3.05",
// 1234 -> "12.34".
QString versionText(int version);

// Start-up state from the settings: switches, colours, lock and hot key;
// ConfigLoaded := true.
void applyTillSettings(const TillSettings &s, TillState &till);
// The login-state globals the settings feed: edition, debug flag, per-user
// file name, company name, rounding method and the peripheral settings.
void applySettingsGlobals(const TillSettings &s);

// What the main form writes at close (only when a user was logged in).
// Sizes of TillSettings::kKeepWidth are not written; nor is column 3.
struct LayoutKeys {
    bool FORMCOLOR = true;
    bool toolvisible = true;
    QColor panelColor;
    QColor textColor;
    std::array<int, 12> columnWidths = TillSettings().COLUNM;
    int font = TillSettings::kKeepWidth;
    int titleFont = TillSettings::kKeepWidth;
};
bool writeLayoutKeys(text::IniFile &ini, const LayoutKeys &keys);
// [POS] POSNOID.
bool writeBillCounter(text::IniFile &ini, qint32 counter);

// --- the terminal settings dialog's keys of [POS] ---
// The dialog's own defaults, which differ from the start-up ones in the
// ports, commands, paper width and drawer connection.
TillSettings terminalDialogDefaults();
// The dialog's keys over the dialog defaults (the others keep them too).
TillSettings readTerminalSettings(const text::IniFile &ini);
// CHK33, CHK34 and CHK35, which the dialog writes back when it is made.
bool writeReceiptSwitches(text::IniFile &ini, const TillSettings &s);
// Every key of the dialog in its order, Booleans as 0/1. Stops at the first
// key that cannot be written: false.
bool writeTerminalSettings(text::IniFile &ini, const TillSettings &s);
// The login-state globals the dialog's OK sets: printer, display and drawer
// switches, ports and commands, paper width, fonts, delay, decimals and the
// rounding method. The drawer connection and the ports' opening wait for
// the next start.
void applyTerminalGlobals(const TillSettings &s);

} // namespace tovix::cashier
