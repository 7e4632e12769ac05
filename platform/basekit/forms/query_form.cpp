#include "platform/basekit/forms/query_form.h"

#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/pickers.h"
#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <QScopedValueRollback>

namespace tovix::basekit {

namespace {
std::function<QString(QWidget *)> &locateSource()
{
    static std::function<QString(QWidget *)> f;
    return f;
}
} // namespace

void TFrm_Base_Qry::setLocateTextSource(std::function<QString(QWidget *)> source)
{
    locateSource() = std::move(source);
}

TFrm_Base_Qry::TFrm_Base_Qry(QWidget *owner) : TFrm_Base_List(owner)
{
    Act_Locate = addAction("Act_Locate", QStringLiteral("定位"), QKeySequence(Qt::Key_F3), [this] { Act_LocateExecute(); });
    Act_Order = addAction("Act_Order", QStringLiteral("排序"), {}, [this] { Act_OrderExecute(); });
    Act_SetColumn = addAction("Act_SetColumn", QStringLiteral("列设置"), {}, [this] { Act_SetColumnExecute(); });
    Act_Look = addAction("Act_Look", QStringLiteral("明细"), {}, [this] { Act_LookExecute(); });
    Act_Look->setVisible(false);
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Edit, Act_ReadOnly, Act_Delete})
        a->setVisible(false);
}

void TFrm_Base_Qry::setDetailForm(TFrm_Base_Detail *form)
{
    DetailForm = form;
    Act_Look->setVisible(form != nullptr);
}

void TFrm_Base_Qry::SwitchOffInheritedActions()
{
    Act_Filter->setVisible(false);
    Act_Filter->setEnabled(false);
    Act_Order->setEnabled(false);
    Act_SetColumn->setEnabled(false);
}

void TFrm_Base_Qry::underReportKey(const QString &key, const std::function<void()> &print)
{
    QScopedValueRollback<QString> restore(UserParam1, key);
    print();
}

void TFrm_Base_Qry::Act_LookExecute()
{
    if (!DetailForm || !AdoQry_Main->active() || AdoQry_Main->recordCount() == 0)
        return;
    DetailForm->Execute(QStringLiteral("ReadOnly"), AdoQry_Main);
}

void TFrm_Base_Qry::GetData()
{
    if (Busy)
        return;
    const QScopedValueRollback busy(Busy, true);
    TFrm_Base_List::GetData();
}

bool TFrm_Base_Qry::Locate(const QString &text)
{
    const int n = AdoQry_Main->recordCount();
    if (text.isEmpty() || n == 0)
        return false;
    const int start = std::max(0, AdoQry_Main->recNo() - 1);
    for (int k = 1; k <= n; ++k) {
        const int r = (start + k) % n;
        for (int c = 0; c < DBGridEh->columnCount(); ++c)
            if (DBGridEh->column(c)->Visible && DBGridEh->cellText(r, c).contains(text, Qt::CaseInsensitive)) {
                AdoQry_Main->setRecNo(r + 1);
                return true;
            }
    }
    return false;
}

void TFrm_Base_Qry::Act_LocateExecute()
{
    const QString text = locateSource() ? locateSource()(this)
                                        : QInputDialog::getText(this, QStringLiteral("定位"), QStringLiteral("查找内容:"));
    if (!text.isEmpty() && !Locate(text))
        DISPINFO(QStringLiteral("没有找到【") + text + QStringLiteral("】!"), MsgNotice);
}

void TFrm_Base_Qry::Act_OrderExecute()
{
    if (!AdoQry_Main->active())
        return;
    if (!SortForm)
        SortForm = new TFrm_Sys_SortOrder(this);
    const QString order = SortForm->InitForm(DBGridEh, bodyParam(9));
    if (SortForm->ModalResult() == mrOk)
        setBodyParam(9, order);
}

void TFrm_Base_Qry::Act_SetColumnExecute()
{
    // made for one showing, freed after it
    const std::unique_ptr<TFrm_Base_Dialog> dialog(new TFrm_Base_Dialog(this));
    dialog->setCaption(QStringLiteral("列设置"));
    auto *list = new QListWidget(dialog->ClientPanel);
    list->setObjectName("Columns");
    dialog->ClientLayout->addWidget(list);
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *item = new QListWidgetItem(DBGridEh->column(i)->displayTitle(), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(DBGridEh->column(i)->Visible ? Qt::Checked : Qt::Unchecked);
    }
    QObject::connect(dialog->btn_ok, &QPushButton::clicked, dialog.get(), [d = dialog.get()] { d->setModalResult(mrOk); });
    if (dialog->ShowModal() != mrOk)
        return;
    for (int i = 0; i < DBGridEh->columnCount() && i < list->count(); ++i)
        DBGridEh->column(i)->Visible = list->item(i)->checkState() == Qt::Checked;
    DBGridEh->columnsChanged();
}

void TFrm_Base_Qry::applyRights()
{
    TFrm_Base_List::applyRights();
    // A report has no record actions, whatever the rights.
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Edit, Act_Delete}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

} // namespace tovix::basekit
