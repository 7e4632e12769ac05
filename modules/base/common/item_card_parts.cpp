#include "modules/base/common/item_card_parts.h"

#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "modules/base/common/item_card_logic.h"
#include "modules/base/common/item_dialogs.h"
#include "modules/base/common/quick_logic.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;
using tovix::data::ClientDataSet;

const RecordDescription &itemRecord()
{
    static const RecordDescription r{.table = "D1801", .key = "WL_ID", .name = "WL_NAME", .pinyin = "PYM"};
    return r;
}

void makeItemCardLookups(QWidget *card, TLinkEdit *category, QPointer<tovix::widgets::TBase_Link> &categories,
                         TLinkEdit *unit, QPointer<tovix::widgets::TBase_Link> &units)
{
    categories = hangLookupDialog(LookupDialog::Categories, category, card);
    units = hangLookupDialog(LookupDialog::Units, unit, card);
}

bool takeItemCardKey(TFrm_Base_Detail &card, int &key, const std::function<void()> &history)
{
    if (key == Qt::Key_F11) {
        key = 0;
        card.runFormAction(history);
        return true;
    }
    return false;
}

void addItemCardInfo(QWidget *parent, QBoxLayout *layout, const QString &editDateCaption, QLabel *&DJ,
                     QLabel *&costCaption, QLabel *&USER_NAME, QLabel *&BDATE, QLabel *&EDATE,
                     QPushButton *&BTN_CHANGE)
{
    auto label = [&](const char *name) {
        auto *l = new QLabel(parent);
        l->setObjectName(name);
        return l;
    };
    DJ = label("DJ");
    costCaption = new QLabel(QStringLiteral("加权价:"), parent);
    USER_NAME = label("USER_NAME");
    BDATE = label("BDATE");
    EDATE = label("EDATE");
    BTN_CHANGE = new QPushButton(QStringLiteral("更改记录(F11)"), parent);
    BTN_CHANGE->setObjectName("BTN_CHANGE");
    BTN_CHANGE->setFocusPolicy(Qt::NoFocus);
    BTN_CHANGE->setAutoDefault(false);
    auto *line = new QHBoxLayout;
    line->addWidget(costCaption);
    line->addWidget(DJ);
    line->addWidget(new QLabel(QStringLiteral("登录用户:"), parent));
    line->addWidget(USER_NAME);
    line->addWidget(new QLabel(QStringLiteral("登录日期:"), parent));
    line->addWidget(BDATE);
    line->addWidget(new QLabel(editDateCaption, parent));
    line->addWidget(EDATE);
    line->addStretch();
    line->addWidget(BTN_CHANGE);
    layout->addLayout(line);
}

void showItemRow(const ItemCardFields &f, const ClientDataSet *r, bool copy, bool cost)
{
    f.weightedCost->setText(copy ? QStringLiteral("0") : rowText(r, "DJ"));
    f.name->setText(rowText(r, "WL_NAME"));
    f.size->setText(rowText(r, "WL_GG"));
    f.category->setText(rowText(r, "CLASS_ID"));
    f.categoryName->setText(rowText(r, "CLASS_NAME"));
    f.note->setText(rowText(r, "NOTE"));
    f.valid->setChecked(rowBool(r, "WL_YS"));
    f.negativeAllowed->setChecked(rowBool(r, "CHECK_KC"));
    f.user->setText(rowText(r, "USER_NAME"));
    f.created->setText(rowDate(r, "BDATE"));
    f.changed->setText(copy ? QString() : rowDate(r, "EDATE"));
    f.unit->setText(rowText(r, "DW_ID"));
    f.unitName->setText(rowText(r, "DW_NAME"));
    f.sj->setText(rowText(r, "SJ"));
    f.vipsj->setText(rowText(r, "VIPSJ"));
    f.pfj->setText(rowText(r, "PFJ"));
    f.cgj->setText(cost ? rowText(r, "CGJ") : QStringLiteral("0"));
    f.origin->setText(rowText(r, "CD"));
}

bool itemNumberTaken(TFrm_Base_Common &card, QLineEdit *number, const QString &category)
{
    const auto &g = U_glo();
    if (g.GPARAM0 && number->text().isEmpty()) {
        const auto group = numberingGroup(g.GPARAM1, category);
        if (!group)
            return false;
        number->setText(card.GetNOID(*group, g.GPARAM2));
    }
    const QString id = number->text();
    const QString caption = QStringLiteral("商品编号");
    checkOn(number->isEnabled() ? number : nullptr, [&] {
        CheckBlankInstr(id, caption);
        tovix::basekit::CheckBlank(id, caption);
        CheckText(id, caption);
    });
    tovix::ResultSet rs;
    card.opensql(rs, itemExistsSql(id));
    return !rs.rows.empty();
}

ItemSaveContext itemSaveContext(const TFrm_Base_Detail &card, bool costShown)
{
    ItemSaveContext ctx;
    ctx.mode = card.EntryMode;
    ctx.userId = U_glo().G_UserId;
    ctx.costShown = costShown;
    return ctx;
}

void showItemHistory(TFrm_Base_Detail &card, const QString &number)
{
    if (card.EntryMode == kModeAdd || card.EntryMode == kModeCopyAdd) {
        DISPINFO(QStringLiteral("【增加】的状态下无更改记录,您应该在【修改/查看】状态下浏览更改记录!"), MsgNotice);
        throw tovix::SilentAbort();
    }
    auto *dlg = new TB001_2(&card);
    dlg->init(number);
    showModalOnce(dlg);
}

} // namespace tovix::base
