#pragma once
// TFrm_Base_Node: a register shown as a tree, opened in a node card.
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/module_rights.h"

#include <QPointer>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tovix::basekit {

class TFrm_Base_Node_d;

// The tree comes from body slot 1 (key field slot 4, parent field slot 5,
// root value slot 14; the query's second column is the name); node captions
// are "code name". A node whose parent is missing stands at the top level.
// The card (EditForm) opens the selected node; delete runs the slot-3
// template for the selected node's code.
class TFrm_Base_Node : public TFrm_Base_Common {
    Q_OBJECT
public:
    explicit TFrm_Base_Node(QWidget *owner = nullptr);

    QToolBar *ToolBar = nullptr;
    QTreeWidget *TreeView = nullptr;
    QAction *Act_Add = nullptr, *Act_CopyAdd = nullptr, *Act_Edit = nullptr, *Act_ReadOnly = nullptr,
            *Act_Delete = nullptr, *Act_Refresh = nullptr, *Act_Quit = nullptr;

    // The node card; owned by the tree form (created with it as owner).
    QPointer<TFrm_Base_Node_d> EditForm;
    void setEditForm(TFrm_Base_Node_d *card);

    ModuleRights Rights;

    // Takes the rights, then builds the tree.
    void InitForm(const Trecord &r) override;
    using TFrm_Base_Common::InitForm;
    // Builds the tree from the query; the node of the same code stays selected.
    void LoadTree();

    QTreeWidgetItem *selectedNode() const;
    QString selectedCode() const;
    // The code of the selected node's parent; the root value at the top level
    // or with nothing selected.
    QString selectedParentCode() const;
    QString rootValue() const;
    // The column naming a node's parent.
    QString parentField() const;
    // Adds a node "code name" beside the selected one (at the top level when
    // none is or it is at the top) or under it, and selects it.
    QTreeWidgetItem *addNode(const QString &code, const QString &caption, bool asChild);
    void renameSelected(const QString &caption);
    QTreeWidgetItem *findNode(const QString &code) const;

    virtual void Act_AddExecute() { openCard(QStringLiteral("Add")); }
    virtual void Act_CopyAddExecute() { openCard(QStringLiteral("CopyAdd")); }
    virtual void Act_EditExecute() { openCard(QStringLiteral("Edit")); }
    virtual void Act_ReadOnlyExecute() { openCard(QStringLiteral("ReadOnly")); }
    // Asks, then deletes the selected node's row and reloads the tree.
    virtual void Act_DeleteExecute();

    // The actions as the rights allow (as a list applies them).
    virtual void applyRights();

protected:
    void openCard(const QString &mode);
    QAction *addAction(const char *name, const QString &text, const QKeySequence &key, std::function<void()> run);
};

} // namespace tovix::basekit
