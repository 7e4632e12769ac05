#include "cashier/till/till_settings.h"

#include "platform/basekit/u_glo.h"
#include "platform/text/gbk.h"
#include "platform/text/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace tovix::cashier;
using tovix::text::IniFile;

namespace {

class TillSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return mainSettingsPath(dir.path()); }

    void write(const QString &text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tovix::text::toGbk(text));
    }
    TillSettings read() const { return readTillSettings(IniFile(path())); }

    void TearDown() override { tovix::basekit::resetGlobals(); }
};

TEST_F(TillSettingsTest, MissingFileGivesTheStartupDefaults)
{
    const TillSettings s = read();
    EXPECT_EQ(s.NET, 1);
    EXPECT_EQ(s.POS_IniFile, "tovix");
    EXPECT_EQ(s.POS_Title, "岚拓软件POS系统");
    EXPECT_TRUE(s.FORMCOLOR);
    EXPECT_TRUE(s.toolvisible);
    EXPECT_EQ(s.NUM3, 3);
    EXPECT_EQ(s.POSNOID, 10000000);
    EXPECT_EQ(s.DATAPORT, 8601);
    EXPECT_EQ(s.chkparam20, 1);
    EXPECT_TRUE(s.gridPresetWanted());
    EXPECT_FALSE(s.CHK1 || s.CHK2 || s.CHK3);
    EXPECT_FALSE(serialPortOf(s.cmb1, s.cmb2).has_value());

    TillState till;
    applyTillSettings(s, till);
    EXPECT_TRUE(till.ConfigLoaded);
    EXPECT_TRUE(till.PayRoundOff && till.PayCoupon && till.PayStoredValue && till.PayBankCard);
    EXPECT_FALSE(till.SyncAtLogin || till.TotalAsChange || till.PrintSwitch);
    EXPECT_EQ(till.PanelColor, QColor(0x80, 0x80, 0xC0));
    EXPECT_EQ(till.TextColor, QColor(0xB3, 0xB3, 0xD9));
    EXPECT_EQ(till.LockSeconds, 0);

    UserSettings u = readUserSettings(IniFile(userSettingsPath(dir.path(), s.POS_IniFile)));
    EXPECT_EQ(u.user, "02");
    EXPECT_EQ(u.server, "127.0.0.1");
    EXPECT_EQ(u.skinlistindex, 0);
}

// A key that is no number reads as its default; the keys after it are still read.
TEST_F(TillSettingsTest, KeysThatAreNoNumberFallBackAndTheRestIsRead)
{
    write("[POS]\r\nNUM3=abc\r\nMINKEY=F5\r\ncmb1=COMX\r\ncmb2=96OO\r\nCHK1=1\r\n"
          "FF1=0\r\nFF3=0\r\nOT4=1\r\nCHK36=1\r\nOT1=1\r\nchkparam20=x\r\nNUM2=2\r\n"
          "cmb6=wide\r\nNUM1=fast\r\n[sys]\r\nNET=net\r\nPOS_IniFile=cashier2\r\n");
    const TillSettings s = read();
    EXPECT_EQ(s.NUM3, 3);
    EXPECT_EQ(s.MINKEY, 0);
    EXPECT_EQ(s.chkparam20, 1);
    EXPECT_EQ(s.cmb6, 58);
    EXPECT_DOUBLE_EQ(s.NUM1, 0.3);
    EXPECT_EQ(s.NET, 1);
    EXPECT_FALSE(serialPortOf(s.cmb1, s.cmb2).has_value());
    // Keys after the bad ones.
    EXPECT_FALSE(s.FF1);
    EXPECT_FALSE(s.FF3);
    EXPECT_TRUE(s.OT4);
    EXPECT_TRUE(s.CHK36);
    EXPECT_TRUE(s.OT1);
    EXPECT_EQ(s.NUM2, 2);
    EXPECT_EQ(s.POS_IniFile, "cashier2");

    TillState till;
    applyTillSettings(s, till);
    EXPECT_FALSE(till.PayRoundOff);
    EXPECT_FALSE(till.PayStoredValue);
    EXPECT_TRUE(till.TotalAsChange && till.PrintSwitch && till.SyncAtLogin);
    EXPECT_EQ(till.LockSeconds, 120);
}

TEST_F(TillSettingsTest, SectionsAndKeysMatchWithoutRegardToCase)
{
    write("[pos]\r\not1=1\r\nnum2=5\r\nposnoid=10000042\r\n[LOGIN]\r\ndataport=9001\r\nGETIPADD3=1\r\n"
          "[SYS]\r\nnet=0\r\npos_title=测试商店\r\n[posgridwidth]\r\ncolunm0=80\r\ncolunm5=120\r\nfont=11\r\n");
    const TillSettings s = read();
    EXPECT_TRUE(s.OT1);
    EXPECT_EQ(s.NUM2, 5);
    EXPECT_EQ(s.POSNOID, 10000042);
    EXPECT_EQ(s.DATAPORT, 9001);
    EXPECT_TRUE(s.getipadd3);
    EXPECT_EQ(s.NET, 0);
    EXPECT_EQ(s.POS_Title, "测试商店");
    EXPECT_FALSE(s.gridPresetWanted());
    EXPECT_EQ(s.COLUNM[0], 80);
    EXPECT_EQ(s.COLUNM[5], 120);
    EXPECT_EQ(s.COLUNM[1], TillSettings::kKeepWidth);
    EXPECT_EQ(s.FONT, 11);
    EXPECT_EQ(s.TITFONT, TillSettings::kKeepWidth);
}

TEST(SerialPortOf, PortTable)
{
    struct Case {
        const char *port;
        const char *baud;
        std::optional<SerialPort> expected;
    };
    const Case cases[] = {
        {"COM3", "9600", SerialPort{3, 9600}},
        {"com1", "2400", SerialPort{1, 2400}},
        {"COM10", "19200", SerialPort{10, 19200}},
        {"LPT1", "9600", std::nullopt},
        {"/dev/usb/lp0", "9600", std::nullopt},
        {"", "9600", std::nullopt},
        {"COM", "9600", std::nullopt},
        {"COMX", "9600", std::nullopt},
        {"COM3X", "9600", std::nullopt},
        {"COM3", "", std::nullopt},
        {"COM3", "96OO", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(serialPortOf(c.port, c.baud), c.expected) << c.port << " " << c.baud;
}

TEST(VersionText, MajorDotTwoDigitMinor)
{
    struct Case {
        int v;
        const char *text;
    };
    const Case cases[] = {{305, "3.05"}, {310, "3.10"}, {1234, "12.34"}, {1005, "10.05"}, {100, "1.00"}, {0, "0.00"}};
    for (const Case &c : cases)
        EXPECT_EQ(versionText(c.v), c.text) << c.v;
}

TEST(ColorText, DelphiColourTexts)
{
    EXPECT_EQ(colorFromText("$00C08080"), QColor(0x80, 0x80, 0xC0));
    EXPECT_EQ(colorFromText("255"), QColor(255, 0, 0));
    EXPECT_EQ(colorFromText("0x0000FF00"), QColor(0, 255, 0));
    EXPECT_FALSE(colorFromText("clRedish").has_value());
    EXPECT_FALSE(colorFromText("").has_value());
    EXPECT_EQ(colorText(QColor(0x80, 0x80, 0xC0)), "$00C08080");
    EXPECT_EQ(colorFromText(colorText(QColor(1, 2, 3))), QColor(1, 2, 3));
}

TEST_F(TillSettingsTest, BadColourTextKeepsTheDefaultColour)
{
    write("[POS]\r\nFM_COLOR=blue\r\nFB_COLOR=$000000FF\r\n");
    TillState till;
    applyTillSettings(read(), till);
    EXPECT_EQ(till.PanelColor, QColor(0x80, 0x80, 0xC0));
    EXPECT_EQ(till.TextColor, QColor(255, 0, 0));
}

TEST_F(TillSettingsTest, LayoutKeysAndCounterReadBack)
{
    write("[adoconnstring]\r\nx=keep me\r\n");
    IniFile ini(path());
    LayoutKeys keys;
    keys.FORMCOLOR = false;
    keys.toolvisible = false;
    keys.panelColor = QColor(10, 20, 30);
    keys.textColor = QColor(40, 50, 60);
    for (int i = 0; i < 12; ++i)
        keys.columnWidths[std::size_t(i)] = 50 + i;
    keys.font = 13;
    keys.titleFont = 9;
    ASSERT_TRUE(writeLayoutKeys(ini, keys));
    ASSERT_TRUE(writeBillCounter(ini, 10000077));

    const TillSettings s = read();
    EXPECT_FALSE(s.FORMCOLOR);
    EXPECT_FALSE(s.toolvisible);
    EXPECT_EQ(colorFromText(s.FM_COLOR), QColor(10, 20, 30));
    EXPECT_EQ(colorFromText(s.FB_COLOR), QColor(40, 50, 60));
    EXPECT_FALSE(s.gridPresetWanted());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(s.COLUNM[std::size_t(i)], i == 3 ? TillSettings::kKeepWidth : 50 + i) << i;
    EXPECT_FALSE(ini.valueExists("POSGRIDWIDTH", "COLUNM3"));
    EXPECT_EQ(s.FONT, 13);
    EXPECT_EQ(s.TITFONT, 9);
    EXPECT_EQ(s.POSNOID, 10000077);
    EXPECT_EQ(ini.readString("adoconnstring", "x"), "keep me");
}

// Sizes nobody knows (no grid yet) are left alone, the marker of a grid never
// stored included.
TEST_F(TillSettingsTest, LayoutKeysKeepUnknownSizes)
{
    write("[POSGRIDWIDTH]\r\nFONT=14\r\n");
    IniFile ini(path());
    LayoutKeys keys;
    keys.panelColor = QColor(1, 2, 3);
    keys.textColor = QColor(4, 5, 6);
    ASSERT_TRUE(writeLayoutKeys(ini, keys));
    const TillSettings s = read();
    EXPECT_TRUE(s.gridPresetWanted());
    EXPECT_EQ(ini.readSection("POSGRIDWIDTH"), QStringList({"FONT", "COLUNM0"}));
    EXPECT_EQ(ini.readInteger("POSGRIDWIDTH", "FONT"), 14);
}

TEST_F(TillSettingsTest, GlobalsFromTheSettings)
{
    write("[sys]\r\nNET=0\r\nDEBUG=517\r\nPOS_Title=店\r\nPOS_IniFile=u1\r\n"
          "[POS]\r\nchkparam20=3\r\nCHK1=1\r\nCHK32=1\r\ncmb1=COM2\r\ncmb2=9600\r\ncmb5=27,105\r\ncmb6=80\r\nNUM1=1.5\r\n");
    applySettingsGlobals(read());
    const auto &g = tovix::basekit::U_glo();
    EXPECT_EQ(g.g_net, 0);
    EXPECT_TRUE(g.G_Debug);
    EXPECT_EQ(g.G_record.debug, 1);
    EXPECT_EQ(g.G_record.standalone, 0);
    EXPECT_EQ(g.G_CoName, "店");
    EXPECT_EQ(g.G_inifielname, "u1");
    EXPECT_EQ(g.GPARAM20, 3);
    EXPECT_TRUE(g.GcheckPRN);
    EXPECT_FALSE(g.GcheckGS);
    EXPECT_TRUE(g.printdrv);
    EXPECT_EQ(g.printmode, "COM2");
    EXPECT_EQ(g.printbt, "9600");
    EXPECT_EQ(g.gcmdpaper, "27,105");
    EXPECT_EQ(g.gprintsize, 80);
    EXPECT_DOUBLE_EQ(g.latetime, 1.5);

    write("[sys]\r\nDEBUG=1\r\n");
    applySettingsGlobals(read());
    EXPECT_FALSE(tovix::basekit::U_glo().G_Debug);
    EXPECT_EQ(tovix::basekit::U_glo().g_net, 1);
}

} // namespace

// The terminal settings dialog's keys: its own defaults, every key written in
// its order and read back, and the globals its OK sets.
TEST_F(TillSettingsTest, TerminalKeysRoundTripWithTheDialogDefaults)
{
    const TillSettings fresh = readTerminalSettings(IniFile(path()));
    EXPECT_EQ(fresh.cmb1, "COM1");
    EXPECT_EQ(fresh.cmb2, "2400");
    EXPECT_EQ(fresh.cmb3, "COM1");
    EXPECT_EQ(fresh.cmb4, "2400");
    EXPECT_EQ(fresh.cmb5, "27,105");
    EXPECT_EQ(fresh.cmb8, "2,77");
    EXPECT_EQ(fresh.cmb7, 0);
    EXPECT_EQ(fresh.cmb6, 59);
    EXPECT_TRUE(fresh.CHK31);
    EXPECT_TRUE(fresh.CHK33);
    EXPECT_EQ(fresh.STR1, "深圳岚拓软件公司欢迎您!");

    IniFile ini(path());
    ASSERT_TRUE(writeReceiptSwitches(ini, fresh));
    EXPECT_EQ(ini.readSection("POS"), (QStringList{"CHK33", "CHK34", "CHK35"}));
    EXPECT_EQ(ini.readString("POS", "CHK33"), "1");
    EXPECT_EQ(ini.readString("POS", "CHK34"), "0");

    TillSettings s = fresh;
    s.FF1 = false;
    s.FF3 = false;
    s.OT1 = true;
    s.OT3 = true;
    s.STR1 = "欢迎光临";
    s.LOGO = "/opt/till/logo.png";
    s.CHK1 = true;
    s.CHK31 = false;
    s.CHK32 = true;
    s.CHK36 = true;
    s.CHK2 = true;
    s.CHK3 = true;
    s.cmb1 = "LPT1";
    s.cmb2 = "9600";
    s.cmb5 = "29,86,0";
    s.cmb3 = "COM2";
    s.cmb4 = "19200";
    s.cmb7 = 1;
    s.cmb8 = "7,28";
    s.cmb6 = 80;
    s.NUM1 = 1.5;
    s.NUM2 = 10;
    s.NUM3 = 7;
    s.font_title = 16;
    s.font_d = 9;
    s.chkparam19 = 2;
    s.chkparam20 = 3;
    s.MINKEY = 11;
    ASSERT_TRUE(writeTerminalSettings(ini, s));
    EXPECT_EQ(ini.readSection("POS"),
              (QStringList{"CHK33", "CHK34", "CHK35", "FF1", "FF2", "FF3", "FF4", "OT1", "OT2", "OT3", "OT4",
                           "STR1", "LOGO", "CHK1", "CHK31", "CHK32", "CHK36", "CHK2", "CHK3", "cmb1", "cmb2",
                           "cmb5", "cmb3", "cmb4", "cmb7", "cmb8", "cmb6", "NUM1", "NUM2", "NUM3", "font_title",
                           "font_d", "chkparam19", "chkparam20", "MINKEY"}));
    EXPECT_EQ(ini.readString("POS", "NUM1"), "1.5");
    EXPECT_EQ(ini.readString("POS", "CHK32"), "1");

    const TillSettings back = readTerminalSettings(IniFile(path()));
    EXPECT_EQ(back.FF1, s.FF1);
    EXPECT_EQ(back.FF3, s.FF3);
    EXPECT_EQ(back.OT1, s.OT1);
    EXPECT_EQ(back.OT3, s.OT3);
    EXPECT_EQ(back.STR1, s.STR1);
    EXPECT_EQ(back.LOGO, s.LOGO);
    EXPECT_EQ(back.CHK1, s.CHK1);
    EXPECT_EQ(back.CHK31, s.CHK31);
    EXPECT_EQ(back.CHK32, s.CHK32);
    EXPECT_EQ(back.CHK36, s.CHK36);
    EXPECT_EQ(back.cmb1, s.cmb1);
    EXPECT_EQ(back.cmb5, s.cmb5);
    EXPECT_EQ(back.cmb7, s.cmb7);
    EXPECT_EQ(back.cmb8, s.cmb8);
    EXPECT_EQ(back.cmb6, s.cmb6);
    EXPECT_DOUBLE_EQ(back.NUM1, s.NUM1);
    EXPECT_EQ(back.NUM3, s.NUM3);
    EXPECT_EQ(back.font_title, s.font_title);
    EXPECT_EQ(back.chkparam20, s.chkparam20);
    EXPECT_EQ(back.MINKEY, s.MINKEY);

    applyTerminalGlobals(back);
    const auto &g = tovix::basekit::U_glo();
    EXPECT_TRUE(g.GcheckPRN);
    EXPECT_TRUE(g.printdrv);
    EXPECT_TRUE(g.GcheckGS);
    EXPECT_TRUE(g.GcheckmonBox);
    EXPECT_EQ(g.printmode, "LPT1");
    EXPECT_EQ(g.gsmode, "COM2");
    EXPECT_EQ(g.gsbt, "19200");
    EXPECT_EQ(g.gcmdpaper, "29,86,0");
    EXPECT_EQ(g.gcmdmoneybox, "7,28");
    EXPECT_EQ(g.gprintsize, 80);
    EXPECT_DOUBLE_EQ(g.latetime, 1.5);
    EXPECT_EQ(g.gfont_title, 16);
    EXPECT_EQ(g.gfont_d, 9);
    EXPECT_EQ(g.GPOSPARAM19, 2);
    EXPECT_EQ(g.GPARAM20, 3);
    EXPECT_EQ(g.gmoneybox, 1); // the drawer connection waits for the next start
}

TEST_F(TillSettingsTest, TerminalKeysWriteStopsAtAFailure)
{
    // A folder in the file's place: nothing can be written.
    ASSERT_TRUE(QDir(dir.path()).mkpath(kMainSettingsFile));
    IniFile ini(path());
    EXPECT_FALSE(writeTerminalSettings(ini, terminalDialogDefaults()));
    EXPECT_FALSE(writeReceiptSwitches(ini, terminalDialogDefaults()));
}
