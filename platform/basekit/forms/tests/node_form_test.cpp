// The tree form: where rows go, the node actions, delete and rights.
#include "tests/support/form_testing/form_test.h"

#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/node_form.h"
#include "platform/basekit/forms/node_logic.h"
#include "platform/basekit/sql_literal.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;

namespace {

TEST(TreeParents, EveryRowIsReachable)
{
    struct Case {
        const char *name;
        QStringList codes, parents;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"root and children", {"01", "0101", "02"}, {"Z", "01", "Z"}, {-1, 0, -1}},
        {"parent after its child", {"0101", "01"}, {"01", "Z"}, {1, -1}},
        {"missing parent at the top", {"01", "0901"}, {"Z", "09"}, {-1, -1}},
        {"empty parent at the top", {"01"}, {""}, {-1}},
        {"own parent at the top", {"01"}, {"01"}, {-1}},
        {"a loop is cut", {"A", "B", "C"}, {"B", "A", "A"}, {1, -1, 0}},
        {"codes compare as the database does", {"ab", "x"}, {"Z", "AB  "}, {-1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(treeParents(c.codes, c.parents, "Z"), c.expected);
    }
}

// Departments as a tree with a small card.
class DeptCard : public TFrm_Base_Node_d {
public:
    DeptCard()
    {
        Code = new QLineEdit(ClientPanel);
        Code->setObjectName("Edit1");
        Name = new QLineEdit(ClientPanel);
        Name->setObjectName("Edit2");
        ClientLayout->addWidget(Code);
        ClientLayout->addWidget(Name);
    }
    void RefreshData() override
    {
        FirstControl = EntryMode == kModeAdd || EntryMode == kModeCopyAdd ? Code : Name;
        Code->setText(EntryMode == kModeAdd ? QString() : NodeForm->selectedCode());
        Name->clear();
    }
    void SaveData() override
    {
        const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
        ParentId = EntryMode == kModeAdd ? NodeForm->selectedParentCode() : NodeForm->selectedCode();
        ExecSql(Code->text(), EntryMode,
                adding ? "insert into D1008 (BM_ID, BM_NAME, OID) values (" + QuotedStr(Code->text()) + "," +
                             QuotedStr(Name->text()) + "," + QuotedStr(ParentId) + ")"
                       : "update D1008 set BM_NAME=" + QuotedStr(Name->text()) +
                             " where BM_ID=" + QuotedStr(NodeForm->selectedCode()));
    }
    void SaveHeadData() override
    {
        if (EntryMode == kModeEdit)
            NodeForm->renameSelected(Code->text() + " " + Name->text());
        else
            NodeForm->addNode(Code->text(), Code->text() + " " + Name->text(), EntryMode == kModeCopyAdd);
    }
    QLineEdit *Code, *Name;
};

class NodeForm : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run("DELETE FROM D1008;"
                "INSERT INTO D1008 (BM_ID, BM_NAME, OID) VALUES ('01','总部','Z'), ('0101','财务','01'),"
                " ('02','门店','Z'), ('0901','孤儿','09');");
    }
    std::unique_ptr<TFrm_Base_Node> open(const QString &rights = "11111111111")
    {
        auto form = std::make_unique<TFrm_Base_Node>();
        form->SetBodyParam({"SELECT BM_ID, BM_NAME, OID FROM D1008 ORDER BY OID, BM_ID", "",
                            "delete from D1008 Where BM_ID=%S", "BM_ID", "OID", "", "", "", "", "", "", "", "",
                            "Z"});
        card = new DeptCard;
        card->setParent(form.get(), card->windowFlags());
        card->UserParam1 = "108";
        form->setEditForm(card);
        Trecord r;
        r.modcode = 108;
        r.str[0] = "108";
        putRights(r, ModuleRights::fromText(rights));
        form->InitForm(r);
        return form;
    }
    static QStringList shape(const QTreeWidget *tree)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
            int depth = 0;
            for (auto *p = (*it)->parent(); p; p = p->parent())
                ++depth;
            out << QString(depth, u'>') + (*it)->text(0);
        }
        return out;
    }
    void select(TFrm_Base_Node &f, const QString &code) { f.TreeView->setCurrentItem(code.isEmpty() ? nullptr : f.findNode(code)); }
    DeptCard *card = nullptr;
};

TEST_F(NodeForm, BuildsTheTreeAndAddsNodesWhereTheModeSays)
{
    auto f = open();
    // In the query's order; a node whose parent is missing at the top level.
    EXPECT_EQ(shape(f->TreeView), (QStringList{"0901 孤儿", "01 总部", ">0101 财务", "02 门店"}));
    struct Case {
        const char *name;
        QString selected, mode, code;
        QString parent; // stored OID
        QStringList tree;
    };
    const Case cases[] = {
        {"add beside a top node", "02", kModeAdd, "03", "Z", {"0901 孤儿", "01 总部", ">0101 财务", "02 门店", "03 新"}},
        {"add beside a child", "0101", kModeAdd, "0102", "01",
         {"0901 孤儿", "01 总部", ">0101 财务", ">0102 新", "02 门店"}},
        {"copy-add makes a child", "02", kModeCopyAdd, "0201", "02",
         {"0901 孤儿", "01 总部", ">0101 财务", "02 门店", ">0201 新"}},
        {"add with nothing selected", "", kModeAdd, "04", "Z", {"0901 孤儿", "01 总部", ">0101 财务", "02 门店", "04 新"}},
        {"failed batch adds no node", "02", kModeAdd, "01", "Z", {"0901 孤儿", "01 总部", ">0101 财务", "02 门店"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f->LoadTree();
        select(*f, c.selected);
        ScopedModalDriver driver([&](TFrm_Base &) {
            card->Code->setText(c.code);
            card->Name->setText("新");
            card->btn_ok->click();
            if (card->isVisible())
                card->btn_Cancel->click();
        });
        (c.mode == kModeAdd ? f->Act_Add : f->Act_CopyAdd)->trigger();
        EXPECT_EQ(shape(f->TreeView), c.tree);
        if (c.code != "01") {
            EXPECT_EQ(db->value("select OID from D1008 where BM_ID=" + QuotedStr(c.code)), c.parent);
            EXPECT_EQ(f->selectedCode(), c.code);
            db->run("delete from D1008 where BM_ID=" + QuotedStr(c.code));
        }
    }
}

TEST_F(NodeForm, EditRenamesAndDeleteRemovesAfterTheQuestion)
{
    auto f = open();
    select(*f, "02");
    ScopedModalDriver driver([&](TFrm_Base &) {
        card->Name->setText("旗舰店");
        card->btn_ok->click();
    });
    f->Act_Edit->trigger();
    EXPECT_EQ(f->TreeView->currentItem()->text(0), "02 旗舰店");
    EXPECT_EQ(db->value("select BM_NAME from D1008 where BM_ID='02'"), "旗舰店");

    select(*f, "01");
    sink->answer("n");
    f->Act_Delete->trigger();
    EXPECT_EQ(db->count("select count(*) from D1008 where BM_ID='01'"), 1);
    sink->answer("y");
    f->Act_Delete->trigger();
    EXPECT_EQ(db->count("select count(*) from D1008 where BM_ID='01'"), 0);
    // The child of the deleted node stays reachable.
    EXPECT_EQ(shape(f->TreeView), (QStringList{"0101 财务", "0901 孤儿", "02 旗舰店"}));
}

TEST_F(NodeForm, RightsDecideTheActions)
{
    struct Case {
        QString rights;
        bool add, edit, del;
    };
    const Case cases[] = {
        {"11111111111", true, true, true},
        {"10010000000", true, false, false},
        {"10001000000", false, true, false},
        {"10000100000", false, false, true},
        {"10000000000", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights.toStdString());
        auto f = open(c.rights);
        EXPECT_EQ(f->Act_Add->isEnabled(), c.add);
        EXPECT_EQ(f->Act_CopyAdd->isEnabled(), c.add);
        EXPECT_EQ(f->Act_Edit->isEnabled(), c.edit);
        EXPECT_EQ(f->Act_Delete->isEnabled(), c.del);
        EXPECT_TRUE(f->Act_ReadOnly->isVisible());
    }
}

} // namespace
