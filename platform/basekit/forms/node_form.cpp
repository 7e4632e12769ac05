#include "platform/basekit/forms/node_form.h"
#include "platform/basekit/forms/body_params.h"

#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/node_logic.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

#include <QAction>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tovix::basekit {

namespace {
constexpr int kCodeRole = Qt::UserRole;
}

TFrm_Base_Node::TFrm_Base_Node(QWidget *owner) : TFrm_Base_Common(owner)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lay->addWidget(ToolBar);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName("TreeView");
    TreeView->setHeaderHidden(true);
    TreeView->setColumnCount(1);
    lay->addWidget(TreeView, 1);
    Act_Add = addAction("Act_Add", QStringLiteral("新增"), QKeySequence(Qt::Key_Insert), [this] { Act_AddExecute(); });
    Act_CopyAdd = addAction("Act_CopyAdd", QStringLiteral("新增下级"), {}, [this] { Act_CopyAddExecute(); });
    Act_Edit = addAction("Act_Edit", QStringLiteral("修改"), QKeySequence(Qt::Key_F2), [this] { Act_EditExecute(); });
    Act_ReadOnly = addAction("Act_ReadOnly", QStringLiteral("查看"), {}, [this] { Act_ReadOnlyExecute(); });
    Act_Delete = addAction("Act_Delete", QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                           [this] { Act_DeleteExecute(); });
    Act_Refresh = addAction("Act_Refresh", QStringLiteral("刷新"), QKeySequence(Qt::Key_F5), [this] { LoadTree(); });
    Act_Quit = addAction("Act_Quit", QStringLiteral("关闭"), {}, [this] { Close(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] {
        runFormAction([this] {
            if (Act_Edit->isVisible() && Act_Edit->isEnabled())
                Act_EditExecute();
            else
                Act_ReadOnlyExecute();
        });
    });
    resize(420, 480);
}

QAction *TFrm_Base_Node::addAction(const char *name, const QString &text, const QKeySequence &key,
                                   std::function<void()> run)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] { runFormAction(run); });
    showKeyInText(a);
    ToolBar->addAction(a);
    return a;
}

void TFrm_Base_Node::setEditForm(TFrm_Base_Node_d *card)
{
    EditForm = card;
    if (card)
        card->NodeForm = this;
}

void TFrm_Base_Node::InitForm(const Trecord &r)
{
    TFrm_Base_Common::InitForm(r);
    Rights = ModuleRights{};
    applyRights();
    if (const auto rights = moduleRights(r)) {
        Rights = *rights;
        applyRights();
    }
    runFormAction([this] { LoadTree(); });
}

void TFrm_Base_Node::applyRights()
{
    const bool readOnlyUser = UserParam2 == QLatin1String("1") || Rights.queryOnly();
    Act_Add->setVisible(Rights.allows(New) && !readOnlyUser);
    Act_CopyAdd->setVisible(Rights.allows(New) && !readOnlyUser);
    Act_Edit->setVisible(Rights.allows(Modify) && !readOnlyUser);
    Act_Delete->setVisible(Rights.allows(Delete) && !readOnlyUser);
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Edit, Act_Delete})
        a->setEnabled(a->isVisible());
}

QString TFrm_Base_Node::rootValue() const { return bodyParamsOf(*this).rootValue; }

QString TFrm_Base_Node::parentField() const { return bodyParamsOf(*this).parentField; }

void TFrm_Base_Node::LoadTree()
{
    if (bodyParam(1).isEmpty())
        return;
    const QString keep = selectedCode();
    tovix::ResultSet rs;
    if (!opensql(rs, bodyParam(1)))
        return;
    const int key = rs.columnIndex(bodyParam(4));
    const int parentCol = rs.columnIndex(parentField());
    const int nameCol = rs.columns.size() > 1 ? 1 : 0;
    QStringList codes, parents, captions;
    for (const auto &row : rs.rows) {
        const QString code = key >= 0 ? row[size_t(key)].toString() : QString();
        codes << code;
        parents << (parentCol >= 0 ? row[size_t(parentCol)].toString() : QString());
        captions << nodeCaption(code, row.empty() ? QString() : row[size_t(nameCol)].toString());
    }
    const std::vector<int> up = treeParents(codes, parents, rootValue());
    TreeView->clear();
    std::vector<QTreeWidgetItem *> items(size_t(codes.size()), nullptr);
    // Parents may come after their children in the query: make the items first.
    for (int i = 0; i < codes.size(); ++i) {
        items[size_t(i)] = new QTreeWidgetItem(QStringList{captions[i]});
        items[size_t(i)]->setData(0, kCodeRole, codes[i]);
    }
    for (int i = 0; i < codes.size(); ++i) {
        if (up[size_t(i)] < 0)
            TreeView->addTopLevelItem(items[size_t(i)]);
        else
            items[size_t(up[size_t(i)])]->addChild(items[size_t(i)]);
    }
    TreeView->expandAll();
    QTreeWidgetItem *select = keep.isEmpty() ? nullptr : findNode(keep);
    if (!select && TreeView->topLevelItemCount() > 0)
        select = TreeView->topLevelItem(0);
    TreeView->setCurrentItem(select);
}

QTreeWidgetItem *TFrm_Base_Node::selectedNode() const { return TreeView->currentItem(); }

QString TFrm_Base_Node::selectedCode() const
{
    auto *item = selectedNode();
    return item ? getcode(item->text(0)) : QString();
}

QString TFrm_Base_Node::selectedParentCode() const
{
    auto *item = selectedNode();
    if (!item || !item->parent())
        return rootValue();
    return getcode(item->parent()->text(0));
}

QTreeWidgetItem *TFrm_Base_Node::findNode(const QString &code) const
{
    const QString want = code.trimmed();
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (getcode((*it)->text(0)).compare(want, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

QTreeWidgetItem *TFrm_Base_Node::addNode(const QString &code, const QString &caption, bool asChild)
{
    auto *item = new QTreeWidgetItem(QStringList{caption});
    item->setData(0, kCodeRole, code);
    QTreeWidgetItem *selected = selectedNode();
    if (asChild && selected) {
        selected->addChild(item);
        selected->setExpanded(true);
    } else if (selected && selected->parent()) {
        selected->parent()->addChild(item);
    } else {
        TreeView->addTopLevelItem(item);
    }
    TreeView->setCurrentItem(item);
    return item;
}

void TFrm_Base_Node::renameSelected(const QString &caption)
{
    if (auto *item = selectedNode())
        item->setText(0, caption);
}

void TFrm_Base_Node::openCard(const QString &mode)
{
    if (!EditForm)
        return;
    if (mode != QLatin1String("Add") && !selectedNode()) {
        DISPINFO(QStringLiteral("没有可操作的记录!"), MsgNotice);
        return;
    }
    EditForm->NodeForm = this;
    EditForm->Execute(mode, nullptr);
}

void TFrm_Base_Node::Act_DeleteExecute()
{
    const QString code = selectedCode();
    if (code.isEmpty() || bodyParam(3).isEmpty())
        return;
    if (DISPINFO(QStringLiteral("是否删除当前记录?"), MsgQuestion) != QLatin1String("y"))
        return;
    const QString sql = withQuotedKey(bodyParam(3), code);
    ExecSql(code, QStringLiteral("Delete"), sql);
    delete selectedNode();
    // Children of the deleted node come back at the top level.
    LoadTree();
}

} // namespace tovix::basekit
