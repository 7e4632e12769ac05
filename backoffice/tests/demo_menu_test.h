#pragma once
// A database as the top README makes it for the demo: the schema, the
// administrator as tovix-sql --init makes it, and the demo data; the host's
// menu read from it.
#include "backoffice/host_session.h"
#include "backoffice/main_window.h"
#include "platform/basekit/utils.h"
#include "platform/sqlserver/engine.h"
#include "resources/tovixres.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/test_database.h"
#include "tools/tovix-demo-data/demo_data.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>

namespace tovix::host::testing {

inline constexpr const char *kDemoPassword = "tovix-demo";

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
