#include "lookup/dialogs/sys_link.h"

#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/widgets/support/delphi_color.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QHBoxLayout>
#include <QScreen>
#include <optional>

namespace tovix::lookup {

using tovix::basekit::opensql;
using tovix::basekit::TOPageSql;
using tovix::data::ClientDataSet;

namespace {

void setupForm(widgets::TBase_Link &form, int width, int height,
               const std::vector<tovix::basekit::ColumnDescription> &columns)
{
    form.resize(width, height);
    form.setAutoFillBackground(true);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, tovix::widgets::delphiColor(0xF4F4F4));
    form.setPalette(pal);
    tovix::basekit::setColumns(*form.DBGridEh, columns);
    // A raised bevel around the list and the hint strip.
    if (form.layout())
        form.layout()->setContentsMargins(2, 2, 2, 2);
    auto *bevel = new QFrame(&form);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setLineWidth(2);
    bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    bevel->setGeometry(0, 0, width, height);
    bevel->lower();
    // Bottom-right corner of the screen until an edit drops it.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        form.move(g.width() - width, g.height() - height - 25);
    }
}

// A taller hint strip carrying the lookup's hint labels.
QHBoxLayout *hintStrip(widgets::TBase_Link &form)
{
    form.Pnl_hint->setFixedHeight(20);
    auto *row = new QHBoxLayout(form.Pnl_hint);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    return row;
}

QString fieldText(const ClientDataSet &ds, const QString &name)
{
    if (!ds.active() || ds.isEmpty())
        return {};
    const tovix::data::Field *f = ds.findField(name);
    return f ? f->asString() : QString();
}

void runList(ClientDataSet &list, const QString &moduleId, const QString &query)
{
    // A failing query shows its error and leaves the list closed, never an
    // empty or earlier list to pick from.
    if (!opensql(list, moduleId, query, 0, 0, QString(), QString(), false)) {
        list.close();
        tovix::basekit::showFailure(tovix::basekit::lastDataError());
    }
}

} // namespace

void writePick(ClientDataSet &list, widgets::TLinkEdit *edit, const QString &codeField, const QString &nameField)
{
    if (!edit)
        return;
    edit->setText(fieldText(list, codeField));
    if (edit->DispLabel)
        edit->DispLabel->setText(fieldText(list, nameField));
}

// ---------------------------------------------------------------- pattern lookups

TFrm_Sys_LINK_Pattern::TFrm_Sys_LINK_Pattern(PatternKind kind, QWidget *owner) : widgets::TBase_Link(owner), kind_(kind)
{
    const PatternLookupDesc &d = patternLookup(kind);
    setObjectName(QString::fromUtf8(d.className).replace(QLatin1String("TFrm_"), QLatin1String("Frm_")));
    setupForm(*this, d.width, d.height, d.columns);
}

void TFrm_Sys_LINK_Pattern::init(widgets::TLinkEdit *edit, const QString &where)
{
    edit_ = edit;
    where_ = where;
    setValueColumn(edit, QString::fromUtf8(patternLookup(kind_).codeField));
}

void TFrm_Sys_LINK_Pattern::RefreshDate(bool Filter)
{
    const int kind = edit_ ? edit_->CheckParam1 : 0;
    SqlText = patternBaseQuery(kind_, kind, where_);
    lastQuery_ = SqlText + patternCondition(kind_, kind, Filter, edit_ ? edit_->text() : QString());
    runList(*AdoQry_Tmp, QStringLiteral("100"), lastQuery_);
}

void TFrm_Sys_LINK_Pattern::DBGridEhDblClick(QObject *)
{
    const PatternLookupDesc &d = patternLookup(kind_);
    if (edit_)
        writePick(*AdoQry_Tmp, edit_, QString::fromUtf8(d.codeField), QString::fromUtf8(d.nameField));
    Close();
}

// ---------------------------------------------------------------- items

TFrm_Sys_LINK_WL::TFrm_Sys_LINK_WL(QWidget *owner) : widgets::TBase_Link(owner)
{
    setObjectName(QStringLiteral("Frm_Sys_LINK_WL"));
    setupForm(*this, 465, 240,
              {{.field = "WL_ID", .title = "商品编号", .width = 64},
               {.field = "TM", .title = "条码", .width = 64},
               {.field = "WL_NAME", .title = "商品名称", .width = 64},
               {.field = "WL_GG", .title = "规格", .width = 64},
               {.field = "DW_NAME", .title = "主单位", .width = 64}});
    Label1 = new QLabel(QStringLiteral("系统提示：只列出符合条件的前20笔内容，您可录入商品编号，名称，拼音码进行检索"),
                        Pnl_hint);
    Label1->setObjectName(QStringLiteral("Label1"));
    hintStrip(*this)->addWidget(Label1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFrm_Sys_LINK_WL::Timer1Timer);
}

void TFrm_Sys_LINK_WL::init(ClientDataSet *cds, widgets::TLinkEdit *warehouseEdit, widgets::TLinkEdit *itemEdit, const QString &,
                            const QString &, const QString &)
{
    cds_ = cds;
    warehouseEdit_ = warehouseEdit;
    itemEdit_ = itemEdit;
    setValueColumn(itemEdit, QStringLiteral("WL_ID"));
    SqlText = wlBaseQuery(warehouseEdit != nullptr);
}

void TFrm_Sys_LINK_WL::RefreshDate(bool)
{
    if (!Timer1->isActive())
        Timer1->start();
}

void TFrm_Sys_LINK_WL::Timer1Timer()
{
    Timer1->stop();
    const auto &g = tovix::basekit::U_glo();
    lastQuery_ = SqlText + wlCondition(warehouseEdit_ != nullptr, warehouseEdit_ ? warehouseEdit_->text() : QString(),
                                       itemEdit_ ? itemEdit_->text() : QString(), g.GPARAM22, g.G_INILOCAONTM);
    ++queries_;
    runList(*AdoQry_Tmp, ModuleId, lastQuery_);
}

void TFrm_Sys_LINK_WL::DBGridEhDblClick(QObject *)
{
    writePick(*AdoQry_Tmp, itemEdit_, QStringLiteral("WL_ID"), QStringLiteral("WL_NAME"));
    AdoQry_Tmp->close();
    Close();
}

// ---------------------------------------------------------------- units

TFrm_Sys_LINK_DW::TFrm_Sys_LINK_DW(QWidget *owner) : widgets::TBase_Link(owner)
{
    setObjectName(QStringLiteral("Frm_Sys_LINK_DW"));
    setupForm(*this, 216, 235,
              {{.field = "DW_ID", .title = "代号", .width = 64}, {.field = "DW_NAME", .title = "单位", .width = 64}});
}

void TFrm_Sys_LINK_DW::init(ClientDataSet *cds, QLabel *unitLabel, widgets::TLinkEdit *warehouseEdit, widgets::TLinkEdit *unitEdit,
                            const QString &, const QString &itemCode, const QString &)
{
    cds_ = cds;
    label_ = unitLabel;
    warehouseEdit_ = warehouseEdit;
    unitEdit_ = unitEdit;
    setValueColumn(unitEdit, QStringLiteral("DW_ID"));
    SqlText = dwBaseQuery(unitLabel != nullptr, itemCode, warehouseEdit ? warehouseEdit->text() : QString());
}

void TFrm_Sys_LINK_DW::followItem(QLabel *unitLabel, widgets::TLinkEdit *warehouseEdit, widgets::TLinkEdit *unitEdit,
                                  QLineEdit *itemEdit)
{
    init(nullptr, unitLabel, warehouseEdit, unitEdit, {}, itemEdit ? itemEdit->text() : QString());
    itemEdit_ = itemEdit;
}

void TFrm_Sys_LINK_DW::RefreshDate(bool Filter)
{
    if (itemEdit_)
        SqlText = dwBaseQuery(label_ != nullptr, itemEdit_->text(), warehouseEdit_ ? warehouseEdit_->text() : QString());
    const QString query = SqlText + dwCondition(Filter, unitEdit_ ? unitEdit_->text() : QString());
    lastQuery_ = TOPageSql(QStringLiteral("dw_ID"), query, kPageRows, 1);
    runList(*AdoQry_Tmp, ModuleId, lastQuery_);
}

void TFrm_Sys_LINK_DW::DBGridEhDblClick(QObject *)
{
    if (label_)
        label_->setText(fieldText(*AdoQry_Tmp, QStringLiteral("ADW")));
    writePick(*AdoQry_Tmp, unitEdit_, QStringLiteral("DW_ID"), QStringLiteral("DW_NAME"));
    AdoQry_Tmp->close();
    Close();
}

// ---------------------------------------------------------------- warehouses

TFrm_Sys_LINK_CK::TFrm_Sys_LINK_CK(QWidget *owner) : widgets::TBase_Link(owner)
{
    setObjectName(QStringLiteral("Frm_Sys_LINK_CK"));
    setupForm(*this, 290, 235,
              {{.field = "CK_ID", .title = "仓库号", .width = 64},
               {.field = "CK_NAME", .title = "仓库", .width = 64},
               {.field = "KH", .title = "性质", .width = 64}});
    Label1 = new QLabel(Pnl_hint);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(Pnl_hint);
    Label2->setObjectName(QStringLiteral("Label2"));
    QHBoxLayout *row = hintStrip(*this);
    row->addWidget(Label1);
    row->addWidget(Label2);
    row->addStretch(1);
}

void TFrm_Sys_LINK_CK::init(ClientDataSet *cds, widgets::TLinkEdit *modeEdit, widgets::TLinkEdit *targetEdit, const QString &,
                            const QString &, const QString &)
{
    cds_ = cds;
    modeEdit_ = modeEdit;
    targetEdit_ = targetEdit;
    setValueColumn(targetEdit, QStringLiteral("CK_ID"));
    applyVariant();
}

void TFrm_Sys_LINK_CK::applyVariant()
{
    const auto &g = tovix::basekit::U_glo();
    const CkVariant v = ckVariant(g.G_CHKCK, modeEdit_ ? modeEdit_->CheckParam1 : 0);
    SqlText = ckBaseQuery(v, g.G_UserId);
    Label1->setVisible(g.G_CHKCK);
    Label2->setVisible(v != CkVariant::All);
    if (!g.G_CHKCK)
        Label1->setText(QStringLiteral("系统提示：未启用仓库权限控制功能"));
    else if (v == CkVariant::All)
        Label1->setText(QStringLiteral("提示：此模块未对仓库权限进行控制"));
    else {
        Label1->setText(QStringLiteral("提示：仓库受权限控制，只列出你有      权限的仓库"));
        const bool write = v == CkVariant::UserWrite;
        Label2->setText(write ? QStringLiteral("【写】") : QStringLiteral("【读】"));
        QPalette pal = Label2->palette();
        const QColor c = write ? QColor(Qt::red) : QColor(Qt::blue);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::WindowText, c);
        Label2->setPalette(pal);
    }
}

void TFrm_Sys_LINK_CK::RefreshDate(bool Filter)
{
    applyVariant(); // the mode edit's kind as it is now
    const QString query = SqlText + ckCondition(Filter, targetEdit_ ? targetEdit_->text() : QString());
    lastQuery_ = TOPageSql(QStringLiteral("CK_ID"), query, kPageRows, 1);
    runList(*AdoQry_Tmp, ModuleId, lastQuery_);
}

void TFrm_Sys_LINK_CK::DBGridEhDblClick(QObject *)
{
    writePick(*AdoQry_Tmp, targetEdit_, QStringLiteral("CK_ID"), QStringLiteral("CK_NAME"));
    AdoQry_Tmp->close();
    Close();
}

void TFrm_Sys_LINK_CK::popupActivated()
{
    widgets::TBase_Link::popupActivated();
    QPalette pal = Pnl_hint->palette();
    const QColor c = tovix::widgets::delphiColor(kHintActive);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, c);
    Pnl_hint->setPalette(pal);
}

// ---------------------------------------------------------------- the kinds lent

namespace {

using tovix::basekit::LookupDialog;
using tovix::basekit::LookupSource;

tovix::basekit::LookupDialogFactory pattern(PatternKind kind)
{
    return [kind](QWidget *owner, widgets::TLinkEdit *edit, const LookupSource &) -> widgets::TBase_Link * {
        auto *lookup = new TFrm_Sys_LINK_Pattern(kind, owner);
        lookup->init(edit);
        return lookup;
    };
}

// Every kind's factory, registered when the library loads.
[[maybe_unused]] const bool lookupDialogsLent = [] {
    auto &dialogs = tovix::basekit::LookupDialogs::instance();
    for (auto [dialog, kind] : {std::pair{LookupDialog::Partners, PatternKind::KH},
                                std::pair{LookupDialog::Staff, PatternKind::YW},
                                std::pair{LookupDialog::DeliveryMethods, PatternKind::SE},
                                std::pair{LookupDialog::PaymentMethods, PatternKind::FS},
                                std::pair{LookupDialog::Accounts, PatternKind::JY},
                                std::pair{LookupDialog::Departments, PatternKind::BM},
                                std::pair{LookupDialog::Categories, PatternKind::CL},
                                std::pair{LookupDialog::Users, PatternKind::US},
                                std::pair{LookupDialog::Terminals, PatternKind::ZD}})
        dialogs.lend(dialog, pattern(kind));
    // The warehouse lookup lists by its own edit's kind.
    dialogs.lend(LookupDialog::Warehouses, [](QWidget *owner, widgets::TLinkEdit *edit, const LookupSource &) {
        auto *lookup = new TFrm_Sys_LINK_CK(owner);
        lookup->init(nullptr, edit, edit);
        return static_cast<widgets::TBase_Link *>(lookup);
    });
    dialogs.lend(LookupDialog::Items, [](QWidget *owner, widgets::TLinkEdit *edit, const LookupSource &source) {
        auto *lookup = new TFrm_Sys_LINK_WL(owner);
        lookup->init(nullptr, source.warehouse, edit);
        return static_cast<widgets::TBase_Link *>(lookup);
    });
    dialogs.lend(LookupDialog::Units, [](QWidget *owner, widgets::TLinkEdit *edit, const LookupSource &source) {
        auto *lookup = new TFrm_Sys_LINK_DW(owner);
        if (source.item)
            lookup->followItem(source.unitLabel, source.warehouse, edit, source.item);
        else
            lookup->init(nullptr, nullptr, nullptr, edit);
        return static_cast<widgets::TBase_Link *>(lookup);
    });
    return true;
}();

} // namespace

} // namespace tovix::lookup
