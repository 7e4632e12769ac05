#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "backoffice/host_session.h"
#include "backoffice/login_dialog.h"
#include "backoffice/main_window.h"
#include "backoffice/plugin_loader.h"
#include "backoffice/tests/host_test_data.h"
#include "resources/tovixres.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tovix::host;
using tovix::basekit::ScopedRecordingSink;
using tovix::host::testing::TestHostData;

namespace {

// Saves a picture of the widget when TOVIX_GRAB_DIR names a folder.
void grab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TOVIX_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(name + ".png"));
}

class HostUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovix::basekit::resetGlobals();
        tovix::res::loadTovixRes();
        const QString pw = tovix::basekit::GetMD5("secret");
        db.run("INSERT INTO sys_user (USER_ID, USER_NAME, BM_ID, POS_QS, T, password) VALUES "
               " ('05','李店长','03','1',1,'" + pw + "');"
               "DELETE FROM sys_co;"
               "INSERT INTO sys_co (co, param, ck_qs) VALUES ('岚拓便利店','',0);"
               "INSERT INTO d1007 (CK_ID, CK_NAME) VALUES ('01','总店');"
               "DELETE FROM sys_MODUL;"
               "INSERT INTO sys_MODUL (MOD_ID, MAIN_ID, XH, CHS_NAME, hint, T, READER_ALL, READER_BM, READER_ME, NEW, "
               " MODIFY, DELETED, PRINTED, EXCEL, OT1, OT2, OT3) VALUES "
               " (1,0,1,'基础资料','基础资料','1',' ',' ',' ',' ',' ',' ',' ',' ',' ',' ',' '),"
               " (101,1,1,'商品基本资料','','1','1','0','0','1','1','1','1','1','1',' ','1'),"
               " (103,1,2,'计量单位资料','','1','1','0','0','1','1','1','1','1',' ',' ',' '),"
               " (2,0,2,'销售管理','','1',' ',' ',' ',' ',' ',' ',' ',' ',' ',' ',' '),"
               " (201,2,1,'销售订单','','1','1','0','0','1','1','1','1','1','1',' ','1'),"
               " (271,2,2,'销售汇总表','','1','1','0','0',' ',' ',' ','1','1','1',' ',' '),"
               " (9,0,3,'系统管理','','1',' ',' ',' ',' ',' ',' ',' ',' ',' ',' ',' '),"
               " (911,9,1,'用户设置','','1','1','0','0','1','1','1','1','1',' ',' ',' ');"
               "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL) VALUES ('05',101,'1'),('05',103,'1'),"
               " ('05',201,'1'),('05',271,'1'),('05',911,'1');");
    }
    void TearDown() override { tovix::basekit::resetGlobals(); }

    tovix::testing::TestDatabase db;
    TestHostData data{db};
};

} // namespace

TEST_F(HostUi, LoginDialogRefusesThenAccepts)
{
    ScopedRecordingSink sink;
    HostSession session(data, data.settings());
    LoginDialog dlg([&](const QString &u, const QString &p) { return session.login(u, p); });
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    QTest::mouseClick(dlg.btn_ok(), Qt::LeftButton);
    EXPECT_EQ(sink->lastText(), "请输入用户号");

    QTest::keyClicks(dlg.usercode(), "05");
    QTest::keyClicks(dlg.password(), "wrong");
    grab(&dlg, "login");
    QTest::mouseClick(dlg.btn_ok(), Qt::LeftButton);
    EXPECT_EQ(sink->lastText(), "用户或密码错误,请重新输入!");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(dlg.password()->selectedText(), "wrong");

    QTest::keyClicks(dlg.password(), "secret"); // replaces the selected text
    QTest::keyClick(dlg.password(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(session.loggedIn());
    EXPECT_TRUE(dlg.password()->text().isEmpty());
}

TEST_F(HostUi, EnterInTheUserCodeMovesToThePassword)
{
    ScopedRecordingSink sink;
    HostSession session(data, data.settings());
    int checks = 0;
    LoginDialog dlg([&](const QString &u, const QString &p) {
        ++checks;
        return session.login(u, p);
    });
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.usercode()->setFocus();
    QTest::keyClicks(dlg.usercode(), "05");
    QTest::keyClick(dlg.usercode(), Qt::Key_Return);
    EXPECT_EQ(checks, 0); // no login with an empty password
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(sink->messages().empty());
    EXPECT_TRUE(dlg.password()->hasFocus());
    QTest::keyClicks(dlg.password(), "secret");
    QTest::keyClick(dlg.password(), Qt::Key_Enter);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

TEST_F(HostUi, MainWindowFitsTheScreenAndKeepsItsSize)
{
    HostSession session(data, data.settings());
    ASSERT_EQ(session.login("05", "secret").status, LoginStatus::Accepted);
    PluginLoader loader(TOVIX_TEST_PLUGIN_DIR);
    QTemporaryDir dir;
    const QString settings = dir.filePath("window.ini");
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        MainWindow w(session.menu(), loader);
        EXPECT_LE(w.minimumSizeHint().width(), 1024);
        EXPECT_LE(w.minimumSizeHint().height(), 768);
        EXPECT_LE(w.minimumWidth(), 1024);
        EXPECT_LE(w.minimumHeight(), 768);
        w.placeOnScreen(settings); // the first start: a default size within the screen
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(available.contains(w.frameGeometry())) << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        w.resize(700, 500);
        w.close();
    }
    {
        MainWindow again(session.menu(), loader);
        again.placeOnScreen(settings);
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        EXPECT_EQ(again.size(), QSize(700, 500));
    }
    // A place kept from a start whose frame ran past the screen's bottom: the
    // frame comes wholly inside the free area once the window is framed.
    {
        QMainWindow earlier;
        earlier.setGeometry(available.left() + 40, available.bottom() - 300, 700, 500);
        earlier.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&earlier));
        QSettings(settings, QSettings::IniFormat).setValue("MainWindow/geometry", earlier.saveGeometry());
    }
    MainWindow again(session.menu(), loader);
    again.placeOnScreen(settings);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_TRUE(available.contains(again.frameGeometry()))
        << again.frameGeometry().y() << "+" << again.frameGeometry().height();
    EXPECT_EQ(again.size(), QSize(700, 500));
}

TEST_F(HostUi, MainWindowOpensModulesFromTheTree)
{
    ScopedRecordingSink sink;
    HostSession session(data, data.settings());
    ASSERT_EQ(session.login("05", "secret").status, LoginStatus::Accepted);
    PluginLoader loader(TOVIX_TEST_PLUGIN_DIR);
    MainWindow w(session.menu(), loader);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    QTreeWidget *tree = w.moduleTree();
    // The keys start in the tree, on its first module.
    EXPECT_TRUE(tree->hasFocus());
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(0), "商品基本资料");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "基础资料");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_FALSE(tree->topLevelItem(0)->child(1)->icon(0).isNull());

    // A module of the test library opens as a child window of the frame.
    QTreeWidgetItem *units = tree->topLevelItem(0)->child(1);
    EXPECT_EQ(units->text(0), "计量单位资料");
    emit tree->itemActivated(units, 0);
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    QWidget *form = w.mdiArea()->subWindowList()[0]->widget();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "TestModule");
    EXPECT_EQ(form->property("str0").toString(), "103");
    EXPECT_EQ(form->property("str5").toString(), "0"); // no cost right stored
    EXPECT_TRUE(sink->messages().empty());
    grab(&w, "main");

    // A module whose library is missing: a message, no window.
    emit tree->itemActivated(tree->topLevelItem(1)->child(0), 0);
    EXPECT_TRUE(sink->lastText().contains("libRV_CK.so"));
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);

    // The form closing itself takes its child window along; the keys are
    // back in the tree.
    form->setFocus();
    delete form;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(tree->hasFocus());
}
