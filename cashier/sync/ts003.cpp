#include "cashier/sync/ts003.h"

#include "platform/basekit/forms/grid_columns.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QVBoxLayout>

namespace tovix::cashier {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

TS003::TS003(QWidget *owner)
    : TFrm_Base_Dialog(owner, Option::Skinned), list_(std::make_unique<ClientDataSet>(QStringLiteral("cds")))
{
    setCaption(QStringLiteral("挂单/取单"));
    cds = list_.get();
    cds->addField(QStringLiteral("A"), FieldType::String, 10)->setDisplayLabel(QStringLiteral("编号"));
    cds->addField(QStringLiteral("B"), FieldType::String, 100)->setDisplayLabel(QStringLiteral("描述"));
    cds->addField(QStringLiteral("K"), FieldType::String, 30)->setDisplayLabel(QStringLiteral("会员卡"));
    cds->createDataSet();
    DBGridEh = new tovix::widgets::TDBGridEh(this);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setDataSet(cds);
    setColumns(*DBGridEh, {{.field = "A", .title = "编号", .width = 60},
                           {.field = "B", .title = "描述", .width = 400},
                           {.field = "K", .title = "会员卡", .width = 140}});
    ClientLayout->addWidget(DBGridEh, 1);
    DBGridEh->OnDblClick = [this](tovix::widgets::TDBGridEh &) { DBGridEhDblClick(); };
}

TS003::~TS003() = default;

void TS003::AddHeldBill(int number, const QString &description, const QString &card)
{
    cds->append();
    cds->fieldByName(QStringLiteral("A"))->setAsString(QString::number(number));
    cds->fieldByName(QStringLiteral("B"))->setAsString(description.left(100));
    cds->fieldByName(QStringLiteral("K"))->setAsString(card);
    cds->post();
}

void TS003::take()
{
    ChosenNumber = cds->fieldByName(QStringLiteral("A"))->asString();
    ChosenCard = cds->fieldByName(QStringLiteral("K"))->asString();
    ChosenDescription = cds->fieldByName(QStringLiteral("B"))->asString();
    Taken = false;
}

void TS003::takeCurrent()
{
    if (cds->isEmpty()) {
        ChosenNumber.clear();
        ChosenCard.clear();
        ChosenDescription.clear();
        Taken = false;
    } else {
        take();
        cds->deleteRecord();
        Taken = true;
    }
    setModalResult(mrOk);
}

void TS003::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    takeCurrent();
}

void TS003::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        takeCurrent();
        return;
    }
    TFrm_Base_Dialog::FormKeyDown(key, mods);
}

// The entry stays listed.
void TS003::DBGridEhDblClick()
{
    if (cds->isEmpty())
        return;
    take();
    setModalResult(mrOk);
}

} // namespace tovix::cashier
