/*
 * Reads and writes the till's INI settings and turns them into the sale screen's TillState and the
 * shared basekit globals. At start-up, readTillSettings fills a TillSettings from the main file,
 * then applyTillSettings and applySettingsGlobals copy it out. readUserSettings handles the
 * per-user file. The terminal dialog works on a subset of [POS]: readTerminalSettings lays its
 * keys over terminalDialogDefaults, writeTerminalSettings stores them, and applyTerminalGlobals
 * updates the globals. The colour and serial-port helpers convert between stored text and values,
 * and colorText produces text that colorFromText parses back to the same red, green and blue.
 */
#include "cashier/till/till_settings.h"

#include "platform/basekit/u_glo.h"
#include "platform/text/ini_file.h"

#include <QDir>

#include <cmath>

namespace tovix::cashier {

namespace {

const QString kSys = QStringLiteral("sys");
const QString kLogin = QStringLiteral("Login");
const QString kPos = QStringLiteral("POS");
const QString kGrid = QStringLiteral("POSGRIDWIDTH");

// Builds the grid key for a column with the spelling the file uses, for example 4 gives "COLUNM4";
// readTillSettings and writeLayoutKeys both use it, so reads and writes hit the same keys.
QString columnKey(int i)
{
    return QStringLiteral("COLUNM%1").arg(i);
}

} // namespace

QString mainSettingsPath(const QString &programDir)
{
    // QDir::filePath joins the name under the folder, so the main file is always looked up in the
    // program folder.
    return QDir(programDir).filePath(kMainSettingsFile);
}

QString userSettingsPath(const QString &programDir, const QString &fileName)
{
    // The file name comes from [sys] POS_IniFile; QDir::filePath returns an absolute name
    // unchanged instead of placing it under programDir.
    return QDir(programDir).filePath(fileName);
}

TillSettings readTillSettings(const text::IniFile &ini)
{
    TillSettings s;
    // Each helper passes the field's current value as the default, so a missing key leaves the
    // struct's start-up default in place.
    const auto str = [&](const QString &sec, const char *key, QString &v) {
        v = ini.readString(sec, QLatin1String(key), v);
    };
    const auto num = [&](const QString &sec, const char *key, int &v) {
        v = ini.readInteger(sec, QLatin1String(key), v);
    };
    const auto flag = [&](const QString &sec, const char *key, bool &v) {
        v = ini.readBool(sec, QLatin1String(key), v);
    };

    // The start-up order.
    str(kSys, "POS_Title", s.POS_Title);
    str(kPos, "STR1", s.STR1);
    num(kSys, "connmode", s.connmode);
    flag(kPos, "toolvisible", s.toolvisible);
    flag(kPos, "FORMCOLOR", s.FORMCOLOR);
    num(kGrid, "COLUNM0", s.COLUNM[0]);
    // When COLUNM0 is missing or still holds kGridNeverStored, the other columns and both fonts
    // are not read and stay kKeepWidth, so the screen preset applies to the whole grid.
    if (!s.gridPresetWanted()) {
        for (int i = 1; i < 12; ++i) {
            // Column 3 has no stored key, so its width stays kKeepWidth.
            if (i != 3)
                s.COLUNM[i] = ini.readInteger(kGrid, columnKey(i), TillSettings::kKeepWidth);
        }
        num(kGrid, "FONT", s.FONT);
        num(kGrid, "TITFONT", s.TITFONT);
    }
    num(kSys, "NET", s.NET);
    num(kSys, "DEBUG", s.DEBUG);
    str(kSys, "POS_IniFile", s.POS_IniFile);
    flag(kPos, "OT3", s.OT3);
    str(kPos, "LOGO", s.LOGO);
    str(kPos, "FM_COLOR", s.FM_COLOR);
    str(kPos, "FB_COLOR", s.FB_COLOR);
    flag(kPos, "CHK1", s.CHK1);
    flag(kPos, "CHK2", s.CHK2);
    flag(kPos, "CHK3", s.CHK3);
    flag(kPos, "CHK32", s.CHK32);
    str(kPos, "cmb1", s.cmb1);
    str(kPos, "cmb2", s.cmb2);
    str(kPos, "cmb3", s.cmb3);
    str(kPos, "cmb4", s.cmb4);
    str(kPos, "cmb5", s.cmb5);
    num(kPos, "cmb6", s.cmb6);
    num(kPos, "cmb7", s.cmb7);
    str(kPos, "cmb8", s.cmb8);
    num(kPos, "font_title", s.font_title);
    num(kPos, "font_d", s.font_d);
    // NUM1 is fractional (default 0.3), so it is read as a float rather than through num.
    s.NUM1 = ini.readFloat(kPos, QStringLiteral("NUM1"), s.NUM1);
    num(kPos, "NUM3", s.NUM3);
    num(kPos, "MINKEY", s.MINKEY);
    flag(kPos, "FF1", s.FF1);
    flag(kPos, "FF2", s.FF2);
    flag(kPos, "FF3", s.FF3);
    flag(kPos, "FF4", s.FF4);
    flag(kPos, "OT4", s.OT4);
    flag(kPos, "CHK36", s.CHK36);
    flag(kPos, "OT1", s.OT1);
    num(kPos, "chkparam20", s.chkparam20);
    num(kPos, "NUM2", s.NUM2);

    // Keys read later by the login, the settings dialog and the payment.
    num(kLogin, "DATAPORT", s.DATAPORT);
    num(kLogin, "MSGPORT", s.MSGPORT);
    str(kLogin, "getipadd1", s.getipadd1);
    flag(kLogin, "getipadd3", s.getipadd3);
    flag(kPos, "CHK31", s.CHK31);
    flag(kPos, "CHK33", s.CHK33);
    flag(kPos, "CHK34", s.CHK34);
    flag(kPos, "CHK35", s.CHK35);
    flag(kPos, "OT2", s.OT2);
    num(kPos, "chkparam19", s.chkparam19);
    num(kPos, "FORMFONTSIZE", s.FORMFONTSIZE);
    str(kPos, "POSDB", s.POSDB);
    str(kPos, "POSID", s.POSID);
    str(kPos, "CKNAME", s.CKNAME);
    str(kPos, "DB", s.DB);
    str(kPos, "DBDATETIME", s.DBDATETIME);
    num(kPos, "POSNOID", s.POSNOID);
    return s;
}

UserSettings readUserSettings(const text::IniFile &ini)
{
    UserSettings u;
    // All three per-user keys live in that file's [POS] section.
    u.user = ini.readString(kPos, QStringLiteral("user"), u.user);
    u.server = ini.readString(kPos, QStringLiteral("server"), u.server);
    u.skinlistindex = ini.readInteger(kPos, QStringLiteral("skinlistindex"), u.skinlistindex);
    return u;
}

std::optional<SerialPort> serialPortOf(const QString &portText, const QString &baudText)
{
    const QString text = portText.trimmed();
    // Only the first character is checked, in any case, so "com2" counts as serial while "LPT1" or
    // an empty text gives nothing.
    if (text.isEmpty() || text.at(0).toUpper() != QLatin1Char('C'))
        return std::nullopt;
    bool okPort = false;
    bool okBaud = false;
    // The first three characters are skipped whatever they are. "COM3" with "9600" gives {3,
    // 9600}, while a bare "COM" leaves an empty number and gives nothing.
    const int port = text.mid(3).toInt(&okPort);
    const int baud = baudText.trimmed().toInt(&okBaud);
    if (!okPort || !okBaud)
        return std::nullopt;
    return SerialPort{port, baud};
}

std::optional<QColor> colorFromText(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    // A "$" or "0x" prefix means hex; anything else is parsed as decimal, so "255" is pure red.
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Text that fails to parse, or falls outside the 32-bit range, is rejected so that callers can
    // fall back to a default.
    if (!ok || v < 0 || v > 0xFFFFFFFFLL)
        return std::nullopt;
    // $00BBGGRR; the high byte (system colours) is not kept.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString colorText(const QColor &color)
{
    // Packs red into the low byte, matching colorFromText. QColor(0, 0, 255) gives 0xFF0000,
    // padded to eight digits as "$00FF0000".
    const quint32 v = quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
    return QStringLiteral("$%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

QString versionText(int version)
{
    // The minor part is padded to two digits: 1207 gives "12.07" and 305 gives "3.05".
    return QStringLiteral("%1.%2").arg(version / 100).arg(version % 100, 2, 10, QLatin1Char('0'));
}

void applyTillSettings(const TillSettings &s, TillState &till)
{
    const TillSettings defaults;
    // A colour text that does not parse falls back to the built-in default. Dereferencing is fine
    // only because the default texts in TillSettings parse.
    till.PanelColor = colorFromText(s.FM_COLOR).value_or(*colorFromText(defaults.FM_COLOR));
    till.TextColor = colorFromText(s.FB_COLOR).value_or(*colorFromText(defaults.FB_COLOR));
    till.HotKeyIndex = s.MINKEY;
    till.ConfigLoaded = true;
    till.PayRoundOff = s.FF1;
    till.PayCoupon = s.FF2;
    till.PayStoredValue = s.FF3;
    till.PayBankCard = s.FF4;
    till.TotalAsChange = s.OT4;
    till.PrintSwitch = s.CHK36;
    till.SyncAtLogin = s.OT1;
    // NUM2 is in minutes, so 5 gives 300 seconds; 0 keeps the lock off.
    till.LockSeconds = s.NUM2 * 60;
    // Resets the idle count, so the lock timer starts fresh after settings are applied.
    till.IdleSeconds = 0;
}

void applySettingsGlobals(const TillSettings &s)
{
    auto &g = basekit::U_glo();
    g.G_CoName = s.POS_Title;
    // Any nonzero NET becomes 1, and standalone below follows g_net.
    g.g_net = s.NET != 0 ? 1 : 0;
    // Only the exact value 517 sets the debug flag; any other value clears it.
    g.G_Debug = s.DEBUG == 517;
    g.G_record.debug = g.G_Debug ? 1 : 0;
    g.G_record.standalone = g.g_net != 0 ? 1 : 0;
    g.G_inifielname = s.POS_IniFile;
    g.GcheckPRN = s.CHK1;
    g.GcheckGS = s.CHK2;
    g.GcheckmonBox = s.CHK3;
    g.printdrv = s.CHK32;
    g.printmode = s.cmb1;
    g.printbt = s.cmb2;
    g.gsmode = s.cmb3;
    g.gsbt = s.cmb4;
    g.gcmdpaper = s.cmb5;
    g.gprintsize = s.cmb6;
    g.gmoneybox = s.cmb7;
    g.gcmdmoneybox = s.cmb8;
    g.gfont_title = s.font_title;
    g.gfont_d = s.font_d;
    g.latetime = s.NUM1;
    g.GPARAM20 = s.chkparam20;
}

bool writeLayoutKeys(text::IniFile &ini, const LayoutKeys &keys)
{
    // Each write is done first and then and-ed with ok, so a failed key does not stop the later
    // keys from being written. The result is false if any write failed.
    bool ok = ini.writeBool(kPos, QStringLiteral("FORMCOLOR"), keys.FORMCOLOR);
    ok = ini.writeBool(kPos, QStringLiteral("toolvisible"), keys.toolvisible) && ok;
    ok = ini.writeString(kPos, QStringLiteral("FM_COLOR"), colorText(keys.panelColor)) && ok;
    ok = ini.writeString(kPos, QStringLiteral("FB_COLOR"), colorText(keys.textColor)) && ok;
    const auto size = [&](const QString &key, int value) {
        // kKeepWidth marks a size the form never set, so the existing key in the file is left as
        // it is.
        if (value != TillSettings::kKeepWidth)
            ok = ini.writeInteger(kGrid, key, value) && ok;
    };
    for (int i = 0; i < 12; ++i) {
        if (i != 3)
            size(columnKey(i), keys.columnWidths[std::size_t(i)]);
    }
    size(QStringLiteral("FONT"), keys.font);
    size(QStringLiteral("TITFONT"), keys.titleFont);
    return ok;
}

bool writeBillCounter(text::IniFile &ini, qint32 counter)
{
    return ini.writeInteger(kPos, QStringLiteral("POSNOID"), counter);
}

TillSettings terminalDialogDefaults()
{
    TillSettings s;
    s.cmb1 = QStringLiteral("COM1");
    s.cmb2 = QStringLiteral("2400");
    s.cmb3 = QStringLiteral("COM1");
    s.cmb4 = QStringLiteral("2400");
    s.cmb5 = QStringLiteral("27,105");
    s.cmb8 = QStringLiteral("2,77");
    s.cmb7 = 0;
    s.cmb6 = 59;
    return s;
}

TillSettings readTerminalSettings(const text::IniFile &ini)
{
    TillSettings s = terminalDialogDefaults();
    // Unlike readTillSettings, these helpers read only [POS]. Keys that are missing keep the
    // dialog defaults rather than the start-up ones.
    const auto str = [&](const char *key, QString &v) { v = ini.readString(kPos, QLatin1String(key), v); };
    const auto num = [&](const char *key, int &v) { v = ini.readInteger(kPos, QLatin1String(key), v); };
    const auto flag = [&](const char *key, bool &v) { v = ini.readBool(kPos, QLatin1String(key), v); };
    flag("FF1", s.FF1);
    flag("FF2", s.FF2);
    flag("FF3", s.FF3);
    flag("FF4", s.FF4);
    str("STR1", s.STR1);
    str("LOGO", s.LOGO);
    flag("CHK1", s.CHK1);
    flag("CHK2", s.CHK2);
    flag("CHK3", s.CHK3);
    flag("CHK31", s.CHK31);
    flag("CHK32", s.CHK32);
    flag("CHK33", s.CHK33);
    flag("CHK34", s.CHK34);
    flag("CHK35", s.CHK35);
    flag("CHK36", s.CHK36);
    str("cmb1", s.cmb1);
    str("cmb2", s.cmb2);
    str("cmb3", s.cmb3);
    str("cmb4", s.cmb4);
    str("cmb5", s.cmb5);
    str("cmb8", s.cmb8);
    num("cmb7", s.cmb7);
    num("cmb6", s.cmb6);
    flag("OT1", s.OT1);
    flag("OT2", s.OT2);
    flag("OT3", s.OT3);
    flag("OT4", s.OT4);
    s.NUM1 = ini.readFloat(kPos, QStringLiteral("NUM1"), s.NUM1);
    num("NUM2", s.NUM2);
    num("NUM3", s.NUM3);
    num("MINKEY", s.MINKEY);
    // font_title is read as a float and truncated, so "12.7" gives 12.
    s.font_title = int(ini.readFloat(kPos, QStringLiteral("font_title"), s.font_title));
    num("font_d", s.font_d);
    num("chkparam19", s.chkparam19);
    num("chkparam20", s.chkparam20);
    return s;
}

bool writeReceiptSwitches(text::IniFile &ini, const TillSettings &s)
{
    // The && chain stops at the first failed write, so later switches are not attempted.
    return ini.writeBool(kPos, QStringLiteral("CHK33"), s.CHK33)
        && ini.writeBool(kPos, QStringLiteral("CHK34"), s.CHK34)
        && ini.writeBool(kPos, QStringLiteral("CHK35"), s.CHK35);
}

bool writeTerminalSettings(text::IniFile &ini, const TillSettings &s)
{
    const auto str = [&](const char *key, const QString &v) { return ini.writeString(kPos, QLatin1String(key), v); };
    const auto num = [&](const char *key, int v) { return ini.writeInteger(kPos, QLatin1String(key), v); };
    const auto flag = [&](const char *key, bool v) { return ini.writeBool(kPos, QLatin1String(key), v); };
    // Short-circuit order matters here: a failure leaves the keys after it unwritten, and they
    // keep their old values in the file.
    return flag("FF1", s.FF1) && flag("FF2", s.FF2) && flag("FF3", s.FF3) && flag("FF4", s.FF4)
        && flag("OT1", s.OT1) && flag("OT2", s.OT2) && flag("OT3", s.OT3) && flag("OT4", s.OT4)
        && str("STR1", s.STR1) && str("LOGO", s.LOGO)
        && flag("CHK1", s.CHK1) && flag("CHK31", s.CHK31) && flag("CHK32", s.CHK32) && flag("CHK33", s.CHK33)
        && flag("CHK34", s.CHK34) && flag("CHK35", s.CHK35) && flag("CHK36", s.CHK36)
        && flag("CHK2", s.CHK2) && flag("CHK3", s.CHK3)
        && str("cmb1", s.cmb1) && str("cmb2", s.cmb2) && str("cmb5", s.cmb5) && str("cmb3", s.cmb3)
        && str("cmb4", s.cmb4) && num("cmb7", s.cmb7) && str("cmb8", s.cmb8) && num("cmb6", s.cmb6)
        && ini.writeFloat(kPos, QStringLiteral("NUM1"), s.NUM1) && num("NUM2", s.NUM2) && num("NUM3", s.NUM3)
        && ini.writeFloat(kPos, QStringLiteral("font_title"), s.font_title) && num("font_d", s.font_d)
        && num("chkparam19", s.chkparam19) && num("chkparam20", s.chkparam20) && num("MINKEY", s.MINKEY);
}

void applyTerminalGlobals(const TillSettings &s)
{
    auto &g = basekit::U_glo();
    g.GcheckPRN = s.CHK1;
    g.printdrv = s.CHK32;
    g.GcheckGS = s.CHK2;
    g.GcheckmonBox = s.CHK3;
    g.printmode = s.cmb1;
    g.printbt = s.cmb2;
    g.gcmdpaper = s.cmb5;
    g.gsmode = s.cmb3;
    g.gsbt = s.cmb4;
    g.gcmdmoneybox = s.cmb8;
    g.gprintsize = s.cmb6;
    // A currency value: four decimals.
    g.latetime = std::round(s.NUM1 * 10000.0) / 10000.0;
    g.gfont_title = s.font_title;
    g.gfont_d = s.font_d;
    g.GPOSPARAM19 = s.chkparam19;
    // Only 1 and 2 are passed through; any other value, 0 for example, becomes 3.
    // applySettingsGlobals copies chkparam20 without this mapping.
    g.GPARAM20 = s.chkparam20 == 1 || s.chkparam20 == 2 ? s.chkparam20 : 3;
}

} // namespace tovix::cashier
