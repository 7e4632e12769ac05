#include "modules/pos/registers/register_forms.h"

#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace tovix::pos {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;

// ---------------------------------------------------------------- terminals

namespace {

QString dayText(const tovix::data::ClientDataSet *ds, const char *column)
{
    const auto *f = ds && ds->active() && !ds->isEmpty() ? ds->findField(QLatin1String(column)) : nullptr;
    return f && !f->isNull() ? f->asDateTime().date().toString(Qt::ISODate) : QString();
}

} // namespace

TV701_1::TV701_1(QWidget *owner) : TFrm_Record_Card(terminalRegister().record, terminalRegister().card, owner)
{
    Edit1 = CodeEdit;
    Edit2 = NameEdit;
    CK_ID = qobject_cast<TLinkEdit *>(control(QStringLiteral("CK_ID")));
    CK_NAME = fields().nameLabel(QStringLiteral("CK_ID"));
    DB = qobject_cast<QCheckBox *>(control(QStringLiteral("DB")));
    TUS = qobject_cast<QCheckBox *>(control(QStringLiteral("T")));
    // The dates are shown, never typed.
    BDATE = new QLabel(this);
    BDATE->setObjectName("BDATE");
    EDATE = new QLabel(this);
    EDATE->setObjectName("EDATE");
    fields_.place(QStringLiteral("建立日期"), BDATE);
    fields_.place(QStringLiteral("更改日期"), EDATE);
    // Only warehouses the user may write are offered.
    CK_ID->CheckParam1 = records::writableWarehouses().lookupKind;
    CkLookup = CK_ID->MyForm;
    // While the warehouse count allows no choice, Esc closes the card even
    // with the lookup showing.
    if (U_glo().G_CKCOUNT_R)
        leaveOnQuit(CkLookup);
    CK_ID->OnButtonClick = [this](QObject *s) { CK_IDButtonClick(s); };
}

void TV701_1::RefreshData()
{
    TFrm_Record_Card::RefreshData();
    // The number comes from the till's registration: locked in every mode.
    FirstControl = Edit2;
    EditLockList = Edit1->objectName();
    BDATE->setText(dayText(ListData, "BDATE"));
    EDATE->setText(dayText(ListData, "EDATE"));
}

void TV701_1::CK_IDButtonClick(QObject *sender)
{
    if (auto *e = qobject_cast<TLinkEdit *>(sender); e && e->MyForm)
        e->MyForm->RefreshDate(false);
}

// ---------------------------------------------------------------- points rules

TV705_1::TV705_1(QWidget *owner) : TFrm_Record_Card(pointsRuleRegister().record, pointsRuleRegister().card, owner)
{
    VIPF = fields().edit(QStringLiteral("VIPF"));
    VIPFM = fields().edit(QStringLiteral("VIPFM"));
    NOTE = NameEdit;
    for (const char *help : {"填写说明：", "100分换某礼品->>积分填 -100 代金填： 0",
                             "100分代金10元消费->>积分填 -100 代金填： -10"})
        fields_.placeRow(new QLabel(QString::fromUtf8(help), this));
}

void TV705_1::RefreshData()
{
    TFrm_Record_Card::RefreshData();
    FirstControl = VIPF;
    if (EntryMode == kModeAdd) {
        VIPF->clear();
        VIPFM->clear();
    }
}

} // namespace tovix::pos
