#include "modules/documents/reports/report_dialog.h"

#include "lookup/dialogs/sys_link.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/u_glo.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <tuple>

namespace tovix::reports {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;

const QString kNoStatementText = QStringLiteral("您还没选择任何汇总参数,请按【F3】呼出汇总选项!");

QLabel *sectionLabel(QWidget *parent, const QString &text, const char *name)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QWidget *sourceRow(QWidget *parent, QRadioButton *&first, QRadioButton *&second, QFrame *&frame, const QString &a,
                   const QString &b)
{
    auto *box = new QWidget(parent);
    box->setFixedHeight(28);
    box->setMinimumWidth(330);
    frame = new QFrame(box);
    frame->setObjectName("Pnl_m");
    frame->setStyleSheet(QStringLiteral("QFrame#Pnl_m { border: 2px solid red; }"));
    first = namedBox<QRadioButton>(box, "BSCHK1", a, true);
    second = namedBox<QRadioButton>(box, "BSCHK2", b, false);
    first->move(34, 4);
    second->move(178, 4);
    auto *group = new QButtonGroup(box);
    group->addButton(first);
    group->addButton(second);
    return box;
}

void placeFrame(QFrame *frame, QRadioButton *radio)
{
    frame->setGeometry(radio->x() - 4, 0, radio->sizeHint().width() + 8, 28);
    frame->lower();
}

ReportDialog::ReportDialog(QWidget *owner) : TFrm_Sys_Filter(owner) {}

ReportDialog::~ReportDialog()
{
    if (storage_)
        storage_->save();
}

tovix::widgets::PropStorage *ReportDialog::storage()
{
    if (!storage_) {
        // named after the dialog's class (TCK201GF, …)
        const QString section = QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1);
        storage_ = std::make_unique<tovix::widgets::PropStorage>(this, section);
        storage_->setIniFileName(tovix::widgets::PropStorage::defaultIniFileName());
        storage_->setStoredProps(storedProps_);
        storage_->setActive(true);
    }
    return storage_.get();
}

QWidget *ReportDialog::makeFilters(const ReportFilters &filters)
{
    auto *box = new QWidget(ClientPanel);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    auto add = [&](const QString &caption, TLinkEdit *&edit, const char *name, int kind, int length, QLabel *&label,
                   const char *labelName, bool checked) {
        QWidget *holder = nullptr;
        if (checked) {
            std::tie(edit, holder) = linkEditBox(*this, box, name, kind, length, label, labelName);
        } else {
            // the item code: its lookup fills the name
            holder = new QWidget(box);
            auto *h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            edit = new TLinkEdit(holder);
            edit->setObjectName(name);
            tovix::widgets::limitStoredLength(edit, length);
            edit->setFixedWidth(120);
            label = new QLabel(holder);
            label->setObjectName(labelName);
            edit->DispLabel = label;
            edit->OnButtonClick = [](QObject *s) {
                if (auto *e = qobject_cast<TLinkEdit *>(s); e && e->MyForm)
                    e->MyForm->RefreshDate(false);
            };
            h->addWidget(edit);
            h->addWidget(label, 1);
        }
        edit->CheckBlank = false;
        auto *caption_ = new QLabel(caption, box);
        caption_->setBuddy(edit);
        edit->DispLabelForId = caption_;
        grid->addWidget(caption_, row, 0);
        grid->addWidget(holder, row, 1);
        ++row;
        return caption_;
    };
    if (filters.partner)
        add(QString::fromUtf8(filters.partner), KH_ID, "KH_ID", filters.partnerKind, filters.partnerLength, KH_NAME,
            "KH_NAME", true);
    add(QStringLiteral("商    品"), wl_id, "wl_id", 0, 20, WL_NAME, "WL_NAME", false);
    if (filters.warehouse)
        CK_Caption = add(QStringLiteral("仓    库"), CK_ID, "CK_ID", kReadableWarehouses, 4, CK_NAME, "CK_NAME", true);
    add(QString::fromUtf8(filters.salesman), YW_ID, "YW_ID", records::staff().lookupKind, 4, YW_NAME, "YW_NAME", true);
    return box;
}

void ReportDialog::initLookups()
{
    if (!ywLink_) {
        if (KH_ID) {
            khLink_ = new tovix::lookup::TFrm_Sys_LINK_KH(this);
            khLink_->init(KH_ID);
            KH_ID->MyForm = khLink_;
        }
        ywLink_ = new tovix::lookup::TFrm_Sys_LINK_YW(this);
        ywLink_->init(YW_ID);
        YW_ID->MyForm = ywLink_;
        wlLink_ = new tovix::lookup::TFrm_Sys_LINK_WL(this);
        wl_id->MyForm = wlLink_;
    }
    wlLink_->init(AdoQry_Tmp, nullptr, wl_id, UserParam1, QString(), QString());
    if (CK_ID && !U_glo().G_CKCOUNT_R) {
        if (!ckLink_)
            ckLink_ = new tovix::lookup::TFrm_Sys_LINK_CK(this);
        ckLink_->init(AdoQry_Tmp, CK_ID, CK_ID, UserParam1, QString(), QString());
        CK_ID->MyForm = ckLink_;
    }
}

void ReportDialog::enableWarehouse(bool movements)
{
    if (!CK_ID)
        return;
    const bool on = movements && !U_glo().G_CKCOUNT_R;
    CK_ID->setEnabled(on);
    if (CK_Caption)
        CK_Caption->setEnabled(on);
}

QString ReportDialog::partnerText() const { return KH_ID ? KH_ID->text() : QString(); }

QString ReportDialog::warehouseText() const { return CK_ID && CK_ID->isEnabled() ? CK_ID->text() : QString(); }

void ReportDialog::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // Esc closes the first lookup showing, not the dialog.
    if (key == Qt::Key_Escape) {
        for (tovix::widgets::TBase_Link *link :
             {static_cast<tovix::widgets::TBase_Link *>(khLink_.data()), static_cast<tovix::widgets::TBase_Link *>(ywLink_.data()),
              static_cast<tovix::widgets::TBase_Link *>(ckLink_.data()), static_cast<tovix::widgets::TBase_Link *>(wlLink_.data())})
            if (link && link->isVisible()) {
                link->Close();
                key = 0;
                return;
            }
    }
    TFrm_Sys_Filter::FormKeyDown(key, mods);
}

void ReportDialog::showEvent(QShowEvent *e)
{
    storage()->load();
    TFrm_Sys_Filter::showEvent(e);
}

void ReportDialog::hideEvent(QHideEvent *e)
{
    storage()->save();
    TFrm_Sys_Filter::hideEvent(e);
}

} // namespace tovix::reports
