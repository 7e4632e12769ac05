// The tree registers and the warehouse rights, driven as a user would.
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include "modules/base/module_codes.h"
#include "modules/base/tests/base_form_test.h"
#include "modules/base/trees/tree_forms.h"
#include "platform/basekit/module_rights.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace tovix::basekit;
using namespace tovix::base;
using tovix::testing::DbFormTest;

using tovix::testing::typeText;
namespace {

class TreeRegisters : public tovix::base::testing::RegisterFormTest<tovix::basekit::TFrm_Register_Tree> {
protected:
    void SetUp() override
    {
        RegisterFormTest::SetUp();
        db->run("DELETE FROM D1004; DELETE FROM D1002; DELETE FROM D1007; DELETE FROM D1008; DELETE FROM sys_USER_CK;"
                "INSERT INTO D1004 (CLASS_ID, CLASS_NAME, OID) VALUES ('01','食品','Z'), ('0101','饼干','01');"
                "INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID) VALUES ('T1','测试品','01');"
                "INSERT INTO D1002 (ADDR_ID, ADDR_NAME, ADDR_GL, OID) VALUES ('01','华东','张','Z'), ('0101','上海','李','01');"
                "INSERT INTO D1007 (CK_ID, CK_NAME, CK_GL, OID) VALUES ('01','总仓','张','Z'), ('0101','一号库','李','01');"
                "INSERT INTO D1802 (WL_ID, CK_ID) VALUES ('T1','01');"
                "INSERT INTO D1008 (BM_ID, BM_NAME, BM_ZG, OID) VALUES ('01','总部','张','Z'), ('0101','财务','李','01');");
    }
    bool answer(TFrm_Base &f) override
    {
        auto *rights = qobject_cast<TB007_2 *>(&f);
        if (!rights)
            return false;
        if (onRights)
            onRights(*rights);
        return true;
    }

    static QStringList shape(const QTreeWidget *tree)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
            out << QString((*it)->parent() ? ">" : "") + (*it)->text(0);
        return out;
    }


    // Fills every edit of a new node: code, name (with a quote) and the rest.
    static void fillNew(TFrm_Record_Card &card, const QString &code)
    {
        typeText(card.CodeEdit, code);
        for (const FieldDescription &f : card.Record.fields) {
            auto *e = qobject_cast<QLineEdit *>(card.control(f.column));
            if (e == card.CodeEdit)
                continue;
            typeText(e, e == card.NameEdit ? "O'新" : "x");
        }
    }

    std::function<void(TB007_2 &)> onRights;
};

struct TreeCase {
    int code;
    const char *table, *key, *nameColumn, *taken;
    const char *topCaption; // the seeded top node as the tree shows it
};

const TreeCase kTrees[] = {
    {104, "D1004", "CLASS_ID", "CLASS_NAME", "类型编号已登记!", "01 食品 (1)"},
    {111, "D1002", "ADDR_ID", "ADDR_NAME", "区域代号已登记!", "01 华东"},
    {107, "D1007", "CK_ID", "CK_NAME", "仓库编号已登记!", "01 总仓 (1)"},
    {108, "D1008", "BM_ID", "BM_NAME", "部门编号已登记!", "01 总部"},
};

TEST_F(TreeRegisters, NodesAddedEditedAndRefused)
{
    for (const TreeCase &c : kTrees) {
        SCOPED_TRACE(c.table);
        sink->clear();
        calls->failWith.clear();
        auto f = open(c.code);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->TreeView->topLevelItemCount(), 1);
        EXPECT_EQ(f->TreeView->topLevelItem(0)->text(0), c.topCaption);
        const QString table = c.table, key = c.key;
        auto oidOf = [&](const QString &code) {
            return db->value("select OID from " + table + " where " + key + "=" + QuotedStr(code));
        };
        auto run = [&](QAction *action, const QString &selected, const QString &code) {
            f->TreeView->setCurrentItem(selected.isEmpty() ? nullptr : f->findNode(selected));
            onCard = [&](TFrm_Record_Card &card) {
                fillNew(card, code);
                QTest::keyClick(card.NameEdit, Qt::Key_F2);
                if (card.isVisible())
                    QTest::keyClick(card.NameEdit, Qt::Key_Escape);
            };
            action->trigger();
        };

        // "Add" beside a top node: a top node; the quote in the name is kept.
        run(f->Act_Add, "01", "02");
        EXPECT_EQ(oidOf("02"), "Z");
        EXPECT_EQ(db->value("select " + QString(c.nameColumn) + " from " + table + " where " + key + "='02'"), "O'新");
        EXPECT_EQ(f->selectedCode(), "02");
        // "CopyAdd" on it: its child.
        run(f->Act_CopyAdd, "02", "0201");
        EXPECT_EQ(oidOf("0201"), "02");
        EXPECT_EQ(f->TreeView->currentItem()->parent()->text(0), "02 O'新");
        // "Add" beside a child: under the same parent.
        run(f->Act_Add, "0101", "0102");
        EXPECT_EQ(oidOf("0102"), "01");
        // Nothing selected: a top node at the end.
        run(f->Act_Add, "", "03");
        EXPECT_EQ(oidOf("03"), "Z");
        EXPECT_EQ(f->TreeView->topLevelItem(f->TreeView->topLevelItemCount() - 1)->text(0), "03 O'新");
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();

        // A taken code: the notice, focus back in the code edit, no node.
        const QStringList before = shape(f->TreeView);
        QString focus;
        f->TreeView->setCurrentItem(f->findNode("01"));
        onCard = [&](TFrm_Record_Card &card) {
            typeText(card.CodeEdit, "01");
            QTest::keyClick(card.CodeEdit, Qt::Key_Tab);
            settle();
            focus = QApplication::focusWidget()->objectName();
            QTest::keyClick(card.CodeEdit, Qt::Key_Escape);
        };
        f->Act_Add->trigger();
        EXPECT_EQ(sink->lastText(), c.taken);
        EXPECT_EQ(focus, QString::fromLatin1(f->Card->Record.fields[0].object));

        // A failed batch adds no node.
        calls->failWith = "连接已断开";
        run(f->Act_Add, "01", "04");
        calls->failWith.clear();
        EXPECT_EQ(sink->lastText(), "连接已断开");
        EXPECT_EQ(shape(f->TreeView), before);

        // "Edit" renames the node: code and name, without the count.
        f->TreeView->setCurrentItem(f->findNode("01"));
        onCard = [&](TFrm_Record_Card &card) {
            EXPECT_TRUE(card.CodeEdit->isReadOnly());
            typeText(card.NameEdit, "改名");
            QTest::keyClick(card.NameEdit, Qt::Key_F2);
        };
        f->Act_Edit->trigger();
        EXPECT_EQ(f->TreeView->currentItem()->text(0), "01 改名");
        EXPECT_EQ(db->value("select " + QString(c.nameColumn) + " from " + table + " where " + key + "='01'"), "改名");
    }
}

// ---------------------------------------------------------------- warehouse rights

class WarehouseRights : public TreeRegisters {
protected:
    void SetUp() override
    {
        TreeRegisters::SetUp();
        U_glo().G_CHKCK = true;
        db->run("DELETE FROM sys_user WHERE USER_ID <> 'TEST';"
                "INSERT INTO sys_user (USER_ID, USER_NAME, T) VALUES ('U1','甲',1), ('U2','乙',1), ('D1','停用',0);"
                "INSERT INTO sys_USER_CK VALUES ('U1','01',1), ('D1','01',0), ('U2','0101',0);"
                // the warehouse register's rights, which the server asks of the rights dialog's writes
                "INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, NEW, MODIFY, DELETED) VALUES ('TEST', 107, '1','1','1','1');");
    }
    static void setRight(TB007_2 &d, const QString &user, const char *field, bool on)
    {
        auto *ds = d.AdoQry_Tmp;
        for (ds->first(); !ds->eof(); ds->next())
            if (ds->fieldByName("USER_ID")->asString() == user) {
                ds->edit();
                ds->fieldByName(field)->setValue(on);
                ds->post();
                return;
            }
        ADD_FAILURE() << "no user " << user.toStdString();
    }
    static QStringList listed(TB007_2 &d)
    {
        QStringList out;
        auto *ds = d.AdoQry_Tmp;
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName("USER_ID")->asString() + ":" + (ds->fieldByName("R")->asBoolean() ? "R" : "-") +
                       (ds->fieldByName("W")->asBoolean() ? "W" : "-");
        out.sort();
        return out;
    }
};

TEST_F(WarehouseRights, SavedWithTheWarehouse)
{
    auto f = open(107);
    auto *card = static_cast<TB007_1 *>(f->Card);
    EXPECT_TRUE(card->BTN_QS->isVisibleTo(card));

    // A new warehouse: every valid user without rights; W sets R; one row saved with it.
    QStringList shown;
    onRights = [&](TB007_2 &d) {
        shown = listed(d);
        setRight(d, "U2", "W", true);
        EXPECT_TRUE(d.AdoQry_Tmp->fieldByName("R")->asBoolean());
        QTest::mouseClick(d.btn_ok, Qt::LeftButton);
    };
    f->TreeView->setCurrentItem(f->findNode("01"));
    onCard = [&](TFrm_Record_Card &c) {
        fillNew(c, "w9");
        QTest::mouseClick(card->BTN_QS, Qt::LeftButton);
        typeText(c.CodeEdit, "W9"); // the same code in capitals
        QTest::keyClick(c.NameEdit, Qt::Key_F2);
    };
    f->Act_Add->trigger();
    EXPECT_EQ(shown, (QStringList{"TEST:--", "U1:--", "U2:--"}));
    EXPECT_EQ(db->count("select count(*) from D1007 where CK_ID='W9'"), 1);
    EXPECT_EQ(db->value("select convert(varchar(1),W) from sys_USER_CK where USER_ID='U2' and CK_ID='W9'"), "1");
    EXPECT_EQ(db->count("select count(*) from sys_USER_CK where CK_ID='W9'"), 1);

    // Saving a warehouse without opening the dialog leaves the rights alone.
    f->TreeView->setCurrentItem(f->findNode("0101"));
    onCard = [&](TFrm_Record_Card &c) {
        typeText(c.NameEdit, "二号库");
        QTest::keyClick(c.NameEdit, Qt::Key_F2);
    };
    f->Act_Edit->trigger();
    EXPECT_EQ(db->value("select CK_NAME from D1007 where CK_ID='0101'"), "二号库");
    EXPECT_EQ(db->count("select count(*) from sys_USER_CK where CK_ID='0101'"), 1);

    // Clearing the rights of warehouse 01: the listed users' rows go, the
    // disabled user's row stays; the batch carries them with the warehouse.
    f->TreeView->setCurrentItem(f->findNode("01"));
    onRights = [&](TB007_2 &d) {
        shown = listed(d);
        QTest::mouseClick(d.bsSkinButton1, Qt::LeftButton);
        QTest::mouseClick(d.btn_ok, Qt::LeftButton);
    };
    onCard = [&](TFrm_Record_Card &) {
        QTest::mouseClick(card->BTN_QS, Qt::LeftButton);
        EXPECT_TRUE(card->btn_ok->isEnabled()); // rights alone may be saved
        QTest::mouseClick(card->btn_ok, Qt::LeftButton);
    };
    f->Act_Edit->trigger();
    EXPECT_EQ(shown, (QStringList{"TEST:--", "U1:RW", "U2:--"}));
    EXPECT_EQ(db->count("select count(*) from sys_USER_CK where CK_ID='01'"), 1);
    EXPECT_EQ(db->value("select USER_ID from sys_USER_CK where CK_ID='01'"), "D1");
}

TEST_F(WarehouseRights, CancelReadOnlyAndHiddenButton)
{
    auto f = open(107);
    auto *card = static_cast<TB007_1 *>(f->Card);
    f->TreeView->setCurrentItem(f->findNode("01"));

    // Cancel drops the edits made since the last OK; the same warehouse keeps
    // the edits that were accepted.
    QStringList second;
    int showing = 0;
    onRights = [&](TB007_2 &d) {
        ++showing;
        if (showing == 1) {
            setRight(d, "U2", "R", true);
            QTest::mouseClick(d.btn_ok, Qt::LeftButton);
        } else if (showing == 2) {
            setRight(d, "U1", "W", false);
            QTest::keyClick(d.DBGridEh1->view(), Qt::Key_Escape); // the list has the focus
        } else {
            second = listed(d);
            d.setModalResult(mrCancel);
        }
    };
    onCard = [&](TFrm_Record_Card &c) {
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(card->BTN_QS, Qt::LeftButton);
        QTest::keyClick(c.NameEdit, Qt::Key_Escape);
    };
    f->Act_Edit->trigger();
    EXPECT_EQ(second, (QStringList{"TEST:--", "U1:RW", "U2:R-"}));
    EXPECT_EQ(db->count("select count(*) from sys_USER_CK where CK_ID='01'"), 2); // nothing saved

    // Read-only: the dialog shows, changes nothing.
    bool clearShown = true, okEnabled = true, gridReadOnly = false;
    onRights = [&](TB007_2 &d) {
        clearShown = d.bsSkinButton1->isVisible();
        okEnabled = d.btn_ok->isEnabled();
        gridReadOnly = d.DBGridEh1->ReadOnly();
        d.setModalResult(mrCancel);
    };
    onCard = [&](TFrm_Record_Card &c) {
        QTest::mouseClick(card->BTN_QS, Qt::LeftButton);
        QTest::keyClick(c.NameEdit, Qt::Key_Escape);
    };
    f->Act_ReadOnly->trigger();
    EXPECT_FALSE(clearShown);
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(gridReadOnly);

    // Without warehouse rights control the button is hidden.
    U_glo().G_CHKCK = false;
    auto plain = open(107);
    EXPECT_FALSE(static_cast<TB007_1 *>(plain->Card)->BTN_QS->isVisibleTo(plain->Card));
}

TEST(WarehouseRightsStatements, OnlyForTheLoadedWarehouse)
{
    const std::vector<UserWarehouseRight> rows{{"U1", true, true}, {"U2", true, false}, {"U3", false, false}};
    EXPECT_EQ(warehouseRightsStatements("01", "02", rows), "");
    EXPECT_EQ(warehouseRightsStatements("01", "01", {}), "");
    EXPECT_FALSE(warehouseRightsStatements("a1", "A1 ", rows).isEmpty()); // compared as the database compares
}

} // namespace
