#pragma once
// A database as the top README makes it for the demo: the schema, the
// administrator as tovix-sql --init makes it, and the demo data; the host's
// menu read from it, and a walk that opens the menu's entries one by one.
#include "backoffice/host_session.h"
#include "backoffice/main_window.h"
#include "backoffice/plugin_loader.h"
#include "platform/basekit/forms/panel_form.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"
#include "platform/sqlserver/engine.h"
#include "resources/tovixres.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/test_database.h"
#include "tools/tovix-demo-data/demo_data.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <span>
#include <sstream>

namespace tovix::host::testing {

inline constexpr const char *kDemoPassword = "tovix-demo";

// A module entry of the menu and the form it opens.
struct MenuCase {
    int code;
    const char *form;    // the form it opens
    const char *caption; // its caption
    int rows = -1;       // a list: at least these rows as it opens on the demo data
    const char *entry = nullptr; // the menu's text, where it is not the caption
};

// The host as a user of the demo logs in: his menu, the plug-ins from the
// program folder, the main window.
struct LoggedInHost {
    LoggedInHost(HostData &data, const HostSettings &settings) : session(data, settings) {}
    HostSession session;
    PluginLoader loader{QStringLiteral(TOVIX_PROGRAM_DIR)};
    std::unique_ptr<MainWindow> window;
};

// The demo database: the schema, the administrator as tovix-sql --init makes
// it, and the demo data.
class DemoDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovix::basekit::resetGlobals();
        // The cash sale's editor keeps its settings in the per-user file.
        userFile = tovix::testing::ownUserFile();
        tovix::res::loadTovixRes();
        QFile admin(QStringLiteral(TOVIX_SOURCE_DIR "/modules/system/schema/admin.sql.in"));
        ASSERT_TRUE(admin.open(QIODevice::ReadOnly));
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(kDemoPassword, QCryptographicHash::Md5).toHex());
        for (const QString &b : tovix::sql::splitBatches(QString::fromUtf8(admin.readAll()).replace("$(ADMIN_MD5)", md5)))
            db.run(b);
        tovix::demo::DemoOptions o;
        o.items = 60;
        o.members = 10;
        o.days = 10; // the last week stays open: the days before it are closed
        o.billLines = 60;
        o.password = QString::fromLatin1(kDemoPassword);
        std::ostringstream text;
        tovix::demo::writeDemoData(text, o);
        for (const QString &b : tovix::sql::splitBatches(QString::fromStdString(text.str())))
            db.run(b);
        settings.databasePath = db.path();
        data = makeBasekitData();
        ASSERT_TRUE(data);
    }
    void TearDown() override
    {
        QFile::remove(userFile);
        tovix::basekit::resetGlobals();
    }

    // Logs user in and makes his main window, shown (at size, where one is
    // given) unless shown is false.
    void logIn(std::unique_ptr<LoggedInHost> &host, const char *user = "ADMIN", bool shown = true, QSize size = {})
    {
        host = std::make_unique<LoggedInHost>(*data, settings);
        ASSERT_EQ(host->session.login(user, kDemoPassword).status, LoginStatus::Accepted);
        host->window = std::make_unique<MainWindow>(host->session.menu(), host->loader);
        if (size.isValid())
            host->window->resize(size);
        if (!shown)
            return;
        host->window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host->window.get()));
    }

    // The menu bar's module entries by their text.
    static std::map<QString, QAction *> menuEntries(MainWindow &w)
    {
        std::map<QString, QAction *> out;
        std::function<void(QMenu *)> walk = [&](QMenu *m) {
            for (QAction *a : m->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (!a->isSeparator())
                    out[a->text()] = a;
            }
        };
        for (QAction *a : w.menuBar()->actions())
            if (a->menu())
                walk(a->menu());
        return out;
    }

    // Opens each case from the menu bar in turn: its code stands in the
    // module tree, one more window opens with the form's name and caption,
    // shown, and a list holds its rows.
    static void opensEachFromTheMenu(MainWindow &w, std::span<const MenuCase> cases)
    {
        const QStringList inTree = treeCodes(w);
        const auto entries = menuEntries(w);
        for (const MenuCase &c : cases) {
            SCOPED_TRACE(c.code);
            EXPECT_TRUE(inTree.contains(QString::number(c.code)));
            const auto entry = entries.find(QString::fromUtf8(c.entry ? c.entry : c.caption));
            ASSERT_NE(entry, entries.end());
            const auto before = w.mdiArea()->subWindowList().size();
            entry->second->trigger();
            ASSERT_EQ(w.mdiArea()->subWindowList().size(), before + 1);
            QWidget *form = w.mdiArea()->subWindowList().last()->widget();
            ASSERT_TRUE(form);
            EXPECT_EQ(form->objectName(), c.form);
            EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_TRUE(form->isVisible());
            if (c.rows < 0)
                continue;
            auto *list = qobject_cast<tovix::basekit::TFrm_Base_Panel *>(form);
            ASSERT_TRUE(list);
            EXPECT_GE(list->AdoQry_Main->recordCount(), c.rows);
        }
    }

    static QStringList treeCodes(MainWindow &w)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(w.moduleTree()); *it; ++it)
            if (const QVariant c = (*it)->data(0, Qt::UserRole + 1); c.isValid())
                out << c.toString();
        return out;
    }

    QString userFile;
    tovix::testing::TestDatabase db;
    HostSettings settings;
    std::unique_ptr<HostData> data;
};

} // namespace tovix::host::testing
