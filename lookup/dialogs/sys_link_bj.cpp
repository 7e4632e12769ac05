#include "lookup/dialogs/sys_link_bj.h"

#include "lookup/dialogs/lookup_sql.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/support/delphi_color.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace tovix::lookup {

using tovix::data::ClientDataSet;
using tovix::data::DataSetState;
using tovix::widgets::PopupHost;

void writeBjPrice(ClientDataSet &line, const QString &moduleCode, double price)
{
    if (line.state() != DataSetState::Edit && line.state() != DataSetState::Insert)
        line.edit();
    const bool order = moduleCode == QLatin1String("201");
    const double qty = line.fieldByName(QStringLiteral("sl"))->asFloat();
    line.fieldByName(order ? QStringLiteral("dj") : QStringLiteral("sj"))->setAsFloat(price);
    line.fieldByName(order ? QStringLiteral("money") : QStringLiteral("smoney"))->setAsFloat(price * qty);
    line.post();
}

TFrm_Sys_BJ::TFrm_Sys_BJ(QWidget *owner) : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setObjectName(QStringLiteral("Frm_Sys_BJ"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(382, 281);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tovix::widgets::delphiColor(0xE9EBFE));
    setPalette(pal);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    QVBoxLayout *layout = ClientLayout;
    layout->setSpacing(0);
    btn_ok->hide();
    btn_Cancel->hide();

    main_ = std::make_unique<ClientDataSet>(QStringLiteral("AdoQry_Main"));
    AdoQry_Main = main_.get();
    DBGridEh = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh->setObjectName(QStringLiteral("DBGridEh"));
    DBGridEh->setReadOnly(true);
    DBGridEh->setRowSelect(true);
    DBGridEh->setShowSerialNo(true);
    DBGridEh->setDataSet(AdoQry_Main);
    tovix::basekit::setColumns(*DBGridEh, {{.field = "CL", .title = "来源", .width = 64, .hideDuplicates = true},
                                           {.field = "NOID", .title = "单号", .width = 90},
                                           {.field = "BDATE", .title = "开单日期", .width = 72},
                                           {.field = "DW_NAME", .title = "主单位", .width = 48},
                                           {.field = "SL", .title = "数量", .width = 48},
                                           {.field = "SJ", .title = "单价", .width = 56}});
    DBGridEh->OnDblClick = [this](tovix::widgets::TDBGridEh &) { btn_okClick(); };
    setFocusProxy(DBGridEh);
    layout->addWidget(DBGridEh, 1);

    Pnl_hint = new QFrame(ClientPanel);
    Pnl_hint->setObjectName(QStringLiteral("Pnl_hint"));
    Pnl_hint->setAutoFillBackground(true);
    auto *hintRow = new QVBoxLayout(Pnl_hint);
    hintRow->setContentsMargins(4, 2, 4, 2);
    hintRow->addWidget(
        new QLabel(QStringLiteral("优先顺序：最近售价->最近报价->标准批发价 (表格仅列出部分数据)"), Pnl_hint));
    layout->addWidget(Pnl_hint);
    setHintColor(0xF4EEE7);

    WL_ID = new QLineEdit(this);
    WL_ID->setObjectName(QStringLiteral("WL_ID"));
    tovix::widgets::limitStoredLength(WL_ID, 20);
    WL_ID->hide();
    btn_ins = new QPushButton(QStringLiteral("加入(INS)"), this);
    btn_ins->setObjectName(QStringLiteral("btn_ins"));
    btn_ins->hide();
    connect(btn_ins, &QPushButton::clicked, this, [this] { BTN_INSClick(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFrm_Sys_BJ::Timer1Timer);
    changeConn_ = connect(WL_ID, &QLineEdit::textChanged, this, [this] { WL_IDChange(); });

    if (QScreen *s = QGuiApplication::primaryScreen())
        move(tovix::widgets::screenCornerPosition(s->geometry(), size()));
    hide();
}

TFrm_Sys_BJ::~TFrm_Sys_BJ()
{
    delete DBGridEh;
    DBGridEh = nullptr;
}

void TFrm_Sys_BJ::init(ClientDataSet *lines, widgets::TLinkEdit *customerEdit, const QString &moduleCode, const QString &,
                       const QString &)
{
    lines_ = lines;
    customerEdit_ = customerEdit;
    moduleCode_ = moduleCode;
}

void TFrm_Sys_BJ::WL_IDChange()
{
    if (!Timer1->isActive())
        Timer1->start();
}

void TFrm_Sys_BJ::Timer1Timer()
{
    Timer1->stop();
    item_.clear();
    if (lines_ && lines_->active() && !lines_->isEmpty())
        if (const tovix::data::Field *f = lines_->findField(QStringLiteral("wl_id")))
            item_ = f->asString();
    lastQuery_ = bjQuery(customerEdit_ ? customerEdit_->text() : QString(), item_);
    ++queries_;
    runFormAction([this] { opensql(*AdoQry_Main, lastQuery_); });
}

void TFrm_Sys_BJ::BTN_INSClick()
{
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty() || !lines_ || !lines_->active())
        return;
    writeBjPrice(*lines_, moduleCode_, AdoQry_Main->fieldByName(QStringLiteral("SJ"))->asFloat());
    Close();
}

void TFrm_Sys_BJ::setnoid() { BTN_INSClick(); }

void TFrm_Sys_BJ::btn_okClick()
{
    BTN_INSClick();
    Close();
}

void TFrm_Sys_BJ::Close()
{
    if (PopupHost::instance().ownerOf(this)) {
        if (isVisible())
            PopupHost::instance().close(this);
        else
            FormClose();
    } else {
        hide();
        FormClose();
    }
}

void TFrm_Sys_BJ::FormClose()
{
    // Emptying the trigger edit must not start a query.
    disconnect(changeConn_);
    WL_ID->clear();
    changeConn_ = connect(WL_ID, &QLineEdit::textChanged, this, [this] { WL_IDChange(); });
    Timer1->stop();
    AdoQry_Main->close();
}

void TFrm_Sys_BJ::setHintColor(unsigned bgr)
{
    QPalette pal = Pnl_hint->palette();
    const QColor c = tovix::widgets::delphiColor(bgr);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, c);
    Pnl_hint->setPalette(pal);
}

void TFrm_Sys_BJ::popupActivated()
{
    if (hintTag_ == 1)
        setHintColor(0xD2BB9D);
    hintTag_ = 1;
}

void TFrm_Sys_BJ::popupDeactivated() { setHintColor(0xF4EEE7); }

void TFrm_Sys_BJ::popupClosed() { FormClose(); }

void TFrm_Sys_BJ::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    TFrm_Base_Dialog::FormKeyDown(key, mods);
    ClientDataSet *ds = AdoQry_Main;
    switch (key) {
    case Qt::Key_Escape:
        Close();
        break;
    case Qt::Key_Insert:
        BTN_INSClick();
        break;
    case Qt::Key_Up:
        if (ds->active() && !ds->isEmpty()) {
            if (ds->recNo() <= 1)
                ds->last();
            else
                ds->prior();
        }
        break;
    case Qt::Key_Down:
        if (ds->active() && !ds->isEmpty()) {
            if (ds->recNo() >= ds->recordCount())
                ds->first();
            else
                ds->next();
        }
        break;
    default:
        return;
    }
    key = 0;
}

} // namespace tovix::lookup
