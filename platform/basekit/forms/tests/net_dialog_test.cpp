// The network settings dialog over settings files in a scratch folder.
#include "tests/support/form_testing/form_test.h"

#include "platform/basekit/forms/net_dialog.h"
#include "platform/text/ini_file.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tovix::basekit;
using tovix::testing::FormTest;

namespace {

const QByteArray kMain = "[sys]\r\nPOS_Title=Shop\r\nNET=1\r\n[Login]\r\nDATAPORT=8601\r\n";
const QByteArray kUser = "[POS]\r\nuser=02\r\nserver=10.0.0.2,9000\r\n";

class NetDialog : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        write("TOVIX.DLL", kMain);
        write("tovix", kUser);
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void retype(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    QTemporaryDir dir;
};

TEST_F(NetDialog, InitShowsTheStoredSettings)
{
    TFrm_Net f;
    f.SettingsDir = dir.path();
    f.init(120);
    EXPECT_EQ(f.x(), 120);
    EXPECT_EQ(f.NET->currentText(), QStringLiteral("单机版"));
    EXPECT_EQ(f.SERVER->text(), "10.0.0.2");
    EXPECT_EQ(f.DATAPORT->text(), "9000") << "the port named in the server text is the one in use";
    EXPECT_EQ(f.MSGPORT->text(), "8602");
}

TEST_F(NetDialog, OkWritesValidInputCancelAndRefusalsWriteNothing)
{
    struct Case {
        const char *name;
        int net;            // combo index: 0 stand-alone, 1 networked
        const char *server;
        const char *dataPort;
        const char *msgPort;
        bool cancel;
        QString refusal;    // empty: accepted
        QLineEdit *TFrm_Net::*focus;
    };
    const Case cases[] = {
        {"accepted", 1, "192.168.1.9", "7000", "7001", false, {}, nullptr},
        {"cancel", 1, "192.168.1.9", "7000", "7001", true, {}, nullptr},
        {"empty server", 1, "  ", "7000", "7001", false, QStringLiteral("请输入服务器名称或IP地址!"), &TFrm_Net::SERVER},
        {"server with a port", 1, "h,1", "7000", "7001", false, QStringLiteral("服务器地址不能含有逗号或空格!"), &TFrm_Net::SERVER},
        {"data port 0", 1, "h", "0", "7001", false, QStringLiteral("数据端口必须是1到65535之间的整数!"), &TFrm_Net::DATAPORT},
        {"data port too big", 1, "h", "65536", "7001", false, QStringLiteral("数据端口必须是1到65535之间的整数!"), &TFrm_Net::DATAPORT},
        {"message port not a number", 1, "h", "7000", "8x", false, QStringLiteral("消息端口必须是1到65535之间的整数!"), &TFrm_Net::MSGPORT},
        {"message port empty", 1, "h", "7000", "", false, QStringLiteral("消息端口必须是1到65535之间的整数!"), &TFrm_Net::MSGPORT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("TOVIX.DLL", kMain);
        write("tovix", kUser);
        sink->clear();
        TFrm_Net f;
        f.SettingsDir = dir.path();
        f.init(0);
        activate(&f);
        f.NET->setCurrentIndex(c.net);
        retype(f.SERVER, c.server);
        retype(f.DATAPORT, c.dataPort);
        retype(f.MSGPORT, c.msgPort);
        QTest::mouseClick(c.cancel ? f.btn_Cancel : f.btn_ok, Qt::LeftButton);
        if (c.cancel || !c.refusal.isEmpty()) {
            EXPECT_EQ(read("TOVIX.DLL"), kMain);
            EXPECT_EQ(read("tovix"), kUser);
            EXPECT_EQ(f.ModalResult(), c.cancel ? int(mrCancel) : int(mrNone));
            if (!c.cancel) {
                EXPECT_EQ(sink->lastText(), c.refusal);
                EXPECT_EQ(QApplication::focusWidget(), f.*c.focus);
            }
            continue;
        }
        EXPECT_EQ(f.ModalResult(), int(mrOk));
        const tovix::text::IniFile main(dir.filePath("TOVIX.DLL")), user(dir.filePath("tovix"));
        EXPECT_EQ(main.readString("sys", "NET"), "0");
        EXPECT_EQ(main.readString("login", "dataport"), "7000");
        EXPECT_EQ(main.readString("Login", "MSGPORT"), "7001");
        EXPECT_EQ(main.readString("sys", "POS_Title"), "Shop") << "other keys stay";
        EXPECT_EQ(user.readString("POS", "server"), "192.168.1.9");
        EXPECT_EQ(user.readString("POS", "user"), "02");
        EXPECT_EQ(sink->lastText(), QStringLiteral("运行方式的更改在重新启动程序后生效。"));
    }
}

TEST_F(NetDialog, OkWithoutChangesLeavesTheFilesAlone)
{
    write("TOVIX.DLL", kMain + "MSGPORT=8602\r\n");
    write("tovix", "[POS]\r\nserver=10.0.0.2\r\n");
    const QByteArray main = read("TOVIX.DLL"), user = read("tovix");
    TFrm_Net f;
    f.SettingsDir = dir.path();
    f.init(0);
    activate(&f);
    QTest::mouseClick(f.btn_ok, Qt::LeftButton);
    EXPECT_EQ(f.ModalResult(), int(mrOk));
    EXPECT_EQ(read("TOVIX.DLL"), main);
    EXPECT_EQ(read("tovix"), user);
    EXPECT_TRUE(sink->messages().empty());
}

} // namespace
