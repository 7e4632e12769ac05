#include "platform/basekit/forms/register_form.h"

#include "platform/basekit/forms/grid_columns.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>

namespace tovix::basekit {

QString deleteTemplate(const RegisterDescription &reg)
{
    return guardedDeleteTemplate(
        {QLatin1String(reg.record.table), QLatin1String(reg.record.key), QString::fromUtf8(reg.noun)}, reg.guards,
        QString::fromUtf8(reg.deleteSql));
}

BodyParams registerParams(const RegisterDescription &reg)
{
    BodyParams params{.headQuery = QString::fromUtf8(reg.listSql),
                      .deleteTemplate = deleteTemplate(reg),
                      .keyField = QString::fromLatin1(reg.record.key)};
    if (*reg.parentColumn) {
        params.parentField = QString::fromLatin1(reg.parentColumn);
        params.rootValue = QStringLiteral("Z");
    }
    return params;
}

// ---------------------------------------------------------------- list

TFrm_Register_List::TFrm_Register_List(const RegisterDescription &reg, QWidget *owner)
    : TFrm_Base_Outer(owner), Register(reg)
{
    if (*reg.caption)
        setCaption(QString::fromUtf8(reg.caption));
    if (reg.multiSelect)
        DBGridEh->setMultiSelect(true);
}

void TFrm_Register_List::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    const BodyParams params = registerParams(Register);
    setBodyParams(*this, params);
    setColumns(*DBGridEh, Register.record.columns);
    if (!Card) {
        Card = createCard();
        Card->InitForm(r);
        setBodyParams(*Card, params);
        EditForm = Card;
    }
    openRows();
}

void TFrm_Register_List::openRows()
{
    Act_Filter->setVisible(false);
    Act_Filter->setEnabled(false);
    GetData();
}

void TFrm_Register_List::applyRights()
{
    TFrm_Base_Outer::applyRights();
    if (Register.adds)
        return;
    for (QAction *a : {Act_Add, Act_CopyAdd}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

void TFrm_Register_List::Act_AddExecute()
{
    if (Register.adds)
        TFrm_Base_Outer::Act_AddExecute();
}

void TFrm_Register_List::Act_CopyAddExecute()
{
    if (Register.adds)
        TFrm_Base_Outer::Act_CopyAddExecute();
}

// ---------------------------------------------------------------- tree

TFrm_Register_Tree::TFrm_Register_Tree(const RegisterDescription &reg, QWidget *owner)
    : TFrm_Base_Node(owner), Register(reg)
{
}

void TFrm_Register_Tree::InitForm(const Trecord &r)
{
    const BodyParams params = registerParams(Register);
    setBodyParams(*this, params);
    if (!Card) {
        Card = createCard();
        setBodyParams(*Card, params);
        Card->SetUserParam(r);
        setEditForm(Card);
    }
    // The tree is built only now.
    TFrm_Base_Node::InitForm(r);
}

} // namespace tovix::basekit
