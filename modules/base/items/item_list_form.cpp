#include "modules/base/items/item_list_form.h"

#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "modules/base/items/item_cards.h"
#include "modules/base/itemimport/item_import.h"
#include "modules/base/itemquery/item_filter_form.h"
#include "modules/base/itemquery/item_query_logic.h"
#include "modules/base/itemquery/picture_forms.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"

#include <QAction>
#include <QToolBar>

namespace tovix::base {

using namespace tovix::basekit;

TB001::TB001(QWidget *owner) : TFrm_Base_Outer(owner)
{
    setCaption(QStringLiteral("商品基本资料 "));
    Act_Other = addAction("Act_Other", QStringLiteral("图片"), {}, [this] { Act_OtherExecute(); });
    Act_Other->setToolTip(QStringLiteral("图片浏览"));
    Act_imp = addAction("Act_imp", QStringLiteral("导入"), {}, [this] { Act_impExecute(); });
    Act_imp->setToolTip(QStringLiteral("新品批量导入"));
    // Both stand before "关闭".
    for (QAction *a : {Act_Other, Act_imp}) {
        ToolBar->removeAction(a);
        ToolBar->insertAction(Act_Quit, a);
    }
    Act_imp->setVisible(false);
    Act_imp->setEnabled(false);
    costFields = itemCostFields();
    // Several items may be deleted at once.
    DBGridEh->setMultiSelect(true);
}

void TB001::applyRights()
{
    TFrm_Base_Outer::applyRights();
    const bool import = record() && record()->qsrecord.allowImport();
    Act_imp->setVisible(import);
    Act_imp->setEnabled(import);
}

void TB001::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    Act_Other->setVisible(true);
    Act_Other->setEnabled(true);
    const QStringList body{itemListSql(costVisible()), QString(), itemDeleteTemplate(), QStringLiteral("wl_id"),
                           QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                           QString(), QString(), QStringLiteral("pfj1,pfj2,pfj3,pfj4")};
    SetBodyParam(body);
    setColumns(*DBGridEh, itemListColumns());
    for (const QString &field : itemPriceFields())
        if (auto *col = DBGridEh->findColumn(field))
            col->DisplayFormat = U_glo().G_PriceFormat;
    DBGridEh->columnsChanged();

    cardKind_ = itemCardKind(U_glo().GPARAM23);
    switch (cardKind_) {
    case ItemCardKind::Quick1:
        Card = new TB00A_1(this);
        break;
    case ItemCardKind::Full:
        Card = new TB001_1(this);
        break;
    case ItemCardKind::Quick3:
        Card = new TB00A_3(this);
        break;
    }
    Card->SetUserParam(r);
    Card->SetBodyParam(body);
    EditForm = Card;

    auto *filter = new TB001F(this);
    filter->SetUserParam(r);
    filter->InitForm();
    FilterForm = filter;
    OpenList();
}

void TB001::GetData()
{
    changeBodyParams(*this, [this](BodyParams &p) { p.headQuery = itemListSql(costVisible()); });
    TFrm_Base_Outer::GetData();
}

void TB001::Act_OtherExecute()
{
    // The browser loads every picture of the rows it shows at once.
    const QString refusal = pictureBrowserRefusal(AdoQry_Main->active() ? AdoQry_Main->recordCount() : 0);
    if (!refusal.isEmpty()) {
        DISPINFO(refusal, MsgNotice);
        return;
    }
    auto *browser = new tB001_4(this);
    browser->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, UserParam6);
    browser->InitForm(itemBrowserSql(FilterForm ? FilterForm->Condition : QString()),
                      pagingActive() ? PageSize : 0, PageNo);
    showModalOnce(browser);
}

void TB001::Act_impExecute()
{
    // The new items join AdoQry_Main.
    openItemImport(*this);
}

} // namespace tovix::base
