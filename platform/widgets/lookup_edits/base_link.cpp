#include "platform/widgets/lookup_edits/base_link.h"

#include "platform/widgets/support/delphi_color.h"

#include <QApplication>
#include <QChildEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace tovix::widgets {

using tovix::widgets::PopupHost;
using tovix::widgets::delphiColor;

TBase_Link::TBase_Link(QWidget *owner) : QWidget(owner)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(318, 329);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    list_ = std::make_unique<tovix::data::ClientDataSet>(QStringLiteral("AdoQry_Tmp"));
    AdoQry_Tmp = list_.get();
    AdoQry_Tmp->setAfterOpen([this](tovix::data::ClientDataSet &) { showValueRow(); });
    DBGridEh = new tovix::widgets::TDBGridEh(this);
    DBGridEh->setObjectName(QStringLiteral("DBGridEh"));
    DBGridEh->setReadOnly(true);
    DBGridEh->setRowSelect(true);
    DBGridEh->setAutoFitColWidths(true);
    DBGridEh->setIncSearch(true);
    DBGridEh->setRowHeight(19);
    DBGridEh->setTitleHeight(21);
    DBGridEh->setEvenRowColor(0xF4F1F0);
    DBGridEh->setFixedColor(0xECFFFF);
    QFont title = font();
    title.setBold(true);
    DBGridEh->setTitleFont(title, 0x404000);
    DBGridEh->setDataSet(AdoQry_Tmp);
    DBGridEh->OnDblClick = [this](tovix::widgets::TDBGridEh &g) { DBGridEhDblClick(&g); };
    setFocusProxy(DBGridEh);
    Pnl_hint = new QFrame(this);
    Pnl_hint->setObjectName(QStringLiteral("Pnl_hint"));
    Pnl_hint->setFixedHeight(5);
    Pnl_hint->setEnabled(false);
    Pnl_hint->setAutoFillBackground(true);
    layout->addWidget(DBGridEh, 1);
    layout->addWidget(Pnl_hint);
    setHintColor(kHintPale);
    // Placed at the bottom-right corner of the screen until an edit drops it.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.width() - width(), g.height() - height() - 25);
    }
    installEventFilter(this);
    hide();
}

TBase_Link::~TBase_Link()
{
    // The grid goes before the list it shows.
    delete DBGridEh;
    DBGridEh = nullptr;
}

void TBase_Link::DBGridEhDblClick(QObject *) {}

void TBase_Link::RefreshDate(bool) {}

void TBase_Link::Close()
{
    if (PopupHost::instance().ownerOf(this))
        PopupHost::instance().close(this);
    else {
        hide();
        popupClosed();
    }
}

void TBase_Link::setValueColumn(QLineEdit *edit, const QString &codeField)
{
    valueEdit_ = edit;
    valueField_ = codeField;
}

void TBase_Link::showValueRow()
{
    tovix::data::ClientDataSet *ds = AdoQry_Tmp;
    if (!valueEdit_ || valueField_.isEmpty() || ds->isEmpty() || !ds->findField(valueField_))
        return;
    const QString code = valueEdit_->text().trimmed();
    if (code.isEmpty() || !ds->locate(valueField_, code, tovix::data::ClientDataSet::CaseInsensitive))
        ds->first();
}

QColor TBase_Link::hintColor() const { return Pnl_hint->palette().color(QPalette::Window); }

void TBase_Link::setHintColor(unsigned bgr)
{
    QPalette pal = Pnl_hint->palette();
    const QColor c = delphiColor(bgr);
    pal.setColor(QPalette::Active, QPalette::Window, c);
    pal.setColor(QPalette::Inactive, QPalette::Window, c);
    pal.setColor(QPalette::Disabled, QPalette::Window, c);
    Pnl_hint->setPalette(pal);
}

void TBase_Link::popupActivated()
{
    if (hintTag_ == 1)
        setHintColor(kHintActive);
    hintTag_ = 1;
}

void TBase_Link::popupDeactivated() { setHintColor(kHintPale); }

void TBase_Link::popupClosed() { closeList(); }

void TBase_Link::closeList() { AdoQry_Tmp->close(); }

bool TBase_Link::moveRow(int delta)
{
    tovix::data::ClientDataSet *ds = AdoQry_Tmp;
    if (!ds->active() || ds->isEmpty())
        return false;
    if (delta < 0) {
        if (ds->recNo() <= 1)
            ds->last();
        else
            ds->prior();
    } else {
        if (ds->recNo() >= ds->recordCount())
            ds->first();
        else
            ds->next();
    }
    return true;
}

bool TBase_Link::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    switch (key) {
    case Qt::Key_Escape:
        Close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        DBGridEhDblClick(DBGridEh);
        return true;
    case Qt::Key_Up:
        return moveRow(-1);
    case Qt::Key_Down:
        return moveRow(1);
    default:
        return false;
    }
}

void TBase_Link::previewKeys()
{
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TBase_Link::showEvent(QShowEvent *e)
{
    previewKeys();
    QWidget::showEvent(e);
}

void TBase_Link::childEvent(QChildEvent *e)
{
    QWidget::childEvent(e);
    if (e->added() && e->child()->isWidgetType()) {
        e->child()->installEventFilter(this);
        for (QWidget *w : e->child()->findChildren<QWidget *>())
            w->installEventFilter(this);
    }
}

bool TBase_Link::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Only the first delivery: a key the control left unhandled comes up again.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched) == QApplication::focusWidget() &&
            FormKeyDown(ke->key(), ke->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tovix::widgets
