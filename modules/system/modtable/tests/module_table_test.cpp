// The module table (902) on the real sys_MODUL: what it lists and in which
// order, where the cursor may rest, the scheme picked in the grid and the
// save through ApplyUpdate.
#include "modules/system/modtable/module_table.h"
#include "modules/system/tests/sys_form_test.h"

#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace tovix::basekit;
using tovix::sys::Tsys_modul;

namespace {

class ModuleTable : public tovix::sys::testing::SysFormTest {
protected:
    // The module codes the grid shows, in its order.
    static QStringList shownCodes(Tsys_modul &f)
    {
        QStringList codes;
        auto *ds = f.AdoQry_Main;
        for (int i = 1; i <= ds->recordCount(); ++i) {
            ds->setRecNo(i);
            codes << ds->fieldByName("MOD_ID")->asString();
        }
        return codes;
    }
    QStringList storedCodes()
    {
        QStringList codes;
        for (const auto &r : db->rows("SELECT MOD_ID FROM sys_MODUL WHERE XH>0 AND T='1' ORDER BY MOD_ID").rows)
            codes << r[0].toString();
        return codes;
    }
    // Every module's prefix and scheme.
    QString numbering()
    {
        QString out;
        for (const auto &r : db->rows("SELECT MOD_ID, AUID_FIRST, AUID_CLASS FROM sys_MODUL ORDER BY MOD_ID").rows)
            out += r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString() + ";";
        return out;
    }
    // Moves the grid to the module's row and the scheme column, opens the
    // cell's pick list and chooses text with the keyboard.
    static void pickScheme(Tsys_modul &f, int modId, const QString &text)
    {
        ASSERT_TRUE(f.AdoQry_Main->locate("MOD_ID", modId));
        f.DBGridEh->setSelectedIndex(3);
        QTest::keyClick(f.DBGridEh->view(), Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(f.DBGridEh->cellEditor());
        ASSERT_TRUE(combo);
        const int target = combo->findText(text);
        ASSERT_GE(target, 0);
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), text);
        QTest::keyClick(combo, Qt::Key_Return);
    }
};

TEST_F(ModuleTable, ListsTheModulesInUseByCodeAfterEveryLoad)
{
    db->run("UPDATE sys_MODUL SET XH = 0 WHERE MOD_ID = 102");
    db->run("UPDATE sys_MODUL SET XH = -3 WHERE MOD_ID = 103");
    db->run("UPDATE sys_MODUL SET T = '0' WHERE MOD_ID = 104");
    auto *f = openHosted<Tsys_modul>(902);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("系统模块设定"));
    const QStringList shown = shownCodes(*f);
    EXPECT_EQ(shown, storedCodes());
    for (const char *hidden : {"102", "103", "104"})
        EXPECT_FALSE(shown.contains(hidden)) << hidden;
    // The seed's menu order differs from the code order (198 follows 204).
    ASSERT_GT(shown.indexOf("204"), shown.indexOf("198"));

    // A title click does nothing; a refresh loads in code order again.
    activate(f);
    f->DBGridEh->view()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(shownCodes(*f), shown);
    db->run("UPDATE sys_MODUL SET XH = 5 WHERE MOD_ID = 102");
    f->Act_Refresh->trigger();
    EXPECT_EQ(shownCodes(*f), storedCodes());
    EXPECT_TRUE(shownCodes(*f).contains("102"));

    // Only the prefix and the scheme are changed here: nothing is added or deleted.
    for (QAction *a : {f->Act_Add, f->Act_CopyAdd, f->Act_Edit, f->Act_Delete})
        EXPECT_FALSE(a->isVisible() || a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(ModuleTable, TheCursorNeverRestsInTheCodeOrTheName)
{
    auto *f = openHosted<Tsys_modul>(902);
    ASSERT_TRUE(f);
    activate(f);
    EXPECT_EQ(f->DBGridEh->SelectedIndex(), 2);
    QTableView *view = f->DBGridEh->view();
    struct Move {
        const char *name;
        std::function<void()> run;
    };
    const Move moves[] = {
        {"left", [&] { QTest::keyClick(view, Qt::Key_Left); }},
        {"home", [&] { QTest::keyClick(view, Qt::Key_Home); }},
        {"right, then twice left", [&] {
             QTest::keyClick(view, Qt::Key_Right);
             QTest::keyClick(view, Qt::Key_Left);
             QTest::keyClick(view, Qt::Key_Left);
         }},
        {"click on a code", [&] {
             const QRect cell = view->visualRect(view->model()->index(2, 0));
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"click on a name", [&] {
             const QRect cell = view->visualRect(view->model()->index(3, 1));
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
         }},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.name);
        m.run();
        EXPECT_GE(f->DBGridEh->SelectedIndex(), 2);
        EXPECT_FALSE(f->DBGridEh->editorShowing() && f->DBGridEh->SelectedIndex() < 2);
    }
}

TEST_F(ModuleTable, APickedSchemeIsWrittenForItsModuleOnly)
{
    db->run("UPDATE sys_MODUL SET AUID_CLASS = 4, AUID_FIRST = 'XXD' WHERE MOD_ID = 201");
    const QString before = numbering();
    auto *f = openHosted<Tsys_modul>(902);
    ASSERT_TRUE(f);
    activate(f);
    ASSERT_TRUE(f->AdoQry_Main->locate("MOD_ID", 201));
    EXPECT_EQ(f->AdoQry_Main->fieldByName("class_name")->asString(), QStringLiteral("4.开头+年+月+日+流水号"));

    pickScheme(*f, 201, QStringLiteral("3.开头+年+月+流水号"));
    f->AdoQry_Main->first(); // leaves the row, as a user moving on does
    f->Act_Save->trigger();
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    QString expected = before;
    expected.replace("201|XXD|4;", "201|XXD|3;");
    EXPECT_EQ(numbering(), expected);
    EXPECT_EQ(f->AdoQry_Main->changeCount(), 0);

    // The empty text is the scheme 0.
    pickScheme(*f, 201, QString());
    f->AdoQry_Main->first();
    f->Act_Save->trigger();
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    expected.replace("201|XXD|3;", "201|XXD|0;");
    EXPECT_EQ(numbering(), expected);
}

TEST_F(ModuleTable, AFailingSaveIsShownAndKeepsTheChangePending)
{
    const QString before = numbering();
    auto *f = openHosted<Tsys_modul>(902);
    ASSERT_TRUE(f);
    activate(f);
    pickScheme(*f, 202, QStringLiteral("1.开头+流水号"));
    f->AdoQry_Main->first();
    calls->failWith = QStringLiteral("连接已断开");
    f->Act_Save->trigger();
    calls->failWith.clear();
    EXPECT_EQ(numbering(), before);
    ASSERT_FALSE(sink->messages().empty());
    EXPECT_EQ(sink->messages().back().text, QStringLiteral("连接已断开"));
    EXPECT_EQ(sink->messages().back().kind, int(MsgFailure));
    EXPECT_GT(f->AdoQry_Main->changeCount(), 0);
    ASSERT_TRUE(f->AdoQry_Main->locate("MOD_ID", 202));
    EXPECT_EQ(f->AdoQry_Main->fieldByName("AUID_CLASS")->asInteger(), 1);

    // Saved again once the connection is back, it is written.
    sink->clear();
    f->Act_Save->trigger();
    EXPECT_EQ(db->value("SELECT AUID_CLASS FROM sys_MODUL WHERE MOD_ID = 202").toInt(), 1);
    EXPECT_EQ(f->AdoQry_Main->changeCount(), 0);
}

} // namespace
