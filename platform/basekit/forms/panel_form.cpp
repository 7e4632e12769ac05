#include "platform/basekit/forms/panel_form.h"

#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace tovix::basekit {

namespace {

// The head's strip: as high as the head and its scroll bar, as narrow as the
// window makes it.
class HeadScroll : public QScrollArea {
public:
    explicit HeadScroll(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("HeadScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    QSize minimumSizeHint() const override { return {0, heightFor(widget()->minimumSizeHint())}; }
    QSize sizeHint() const override
    {
        const QSize inner = widget()->sizeHint();
        return {inner.width(), heightFor(widget()->minimumSizeHint())};
    }

private:
    int heightFor(const QSize &inner) const { return inner.height() + horizontalScrollBar()->sizeHint().height(); }
};

} // namespace

using tovix::data::ClientDataSet;
using tovix::data::Field;

TFrm_Base_Panel::TFrm_Base_Panel(QWidget *owner) : TFrm_Base_Common(owner)
{
    main_ = std::make_unique<ClientDataSet>("AdoQry_Main");
    AdoQry_Main = main_.get();
    MainLayout = new QVBoxLayout(this);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    MainLayout->addWidget(ToolBar);
    HeadPanel = new QWidget(this);
    HeadPanel->setObjectName("HeadPanel");
    HeadLayout = new QVBoxLayout(HeadPanel);
    HeadLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->addWidget(HeadPanel);
    Lab_Condition = new QLabel(this);
    Lab_Condition->setObjectName("Lab_Condition");
    MainLayout->addWidget(Lab_Condition);
    DBGridEh = new tovix::widgets::TDBGridEh(this);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setDataSet(AdoQry_Main);
    MainLayout->addWidget(DBGridEh, 1);
    resize(760, 480);
}

TFrm_Base_Panel::~TFrm_Base_Panel()
{
    // The grid goes before the data set it shows.
    delete DBGridEh;
    DBGridEh = nullptr;
}

void TFrm_Base_Panel::fitInto(const QSize &room)
{
    if (headScroll_ || minimumSizeHint().width() <= room.width())
        return;
    headScroll_ = new HeadScroll(this);
    delete MainLayout->replaceWidget(HeadPanel, headScroll_);
    headScroll_->setWidget(HeadPanel);
    headScroll_->show();
    // A head control that takes the focus is scrolled into view, whole.
    connect(qApp, &QApplication::focusChanged, headScroll_, [scroll = headScroll_](QWidget *, QWidget *now) {
        QWidget *head = scroll->widget();
        if (!now || !head || !head->isAncestorOf(now))
            return;
        const QPoint centre = now->mapTo(head, now->rect().center());
        scroll->ensureVisible(centre.x(), centre.y(), now->width() / 2 + 4, now->height() / 2);
    });
    MainLayout->activate();
}

QAction *TFrm_Base_Panel::addAction(const QString &name, const QString &text, const QKeySequence &key,
                                    std::function<void()> run)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] { runFormAction(run); });
    showKeyInText(a);
    ToolBar->addAction(a);
    return a;
}

void TFrm_Base_Panel::SetFloatText(Field &field, const QString &text)
{
    if (text == QLatin1String("**"))
        return;
    if (text.trimmed().isEmpty()) {
        field.setAsFloat(0);
        return;
    }
    field.setAsFloat(tovix::basekit::CheckFloat(text, field.displayLabel()));
}

void TFrm_Base_Panel::bindFloatText(const QStringList &fields)
{
    for (const QString &name : fields) {
        if (auto *f = AdoQry_Main->findField(name.trimmed()); f && f->isNumeric())
            f->setOnSetText([this](Field &fld, const QString &t) { SetFloatText(fld, t); });
    }
}

void TFrm_Base_Panel::applyNumberFormats()
{
    const struct {
        int slot;
        QString format;
    } kinds[] = {{10, U_glo().G_QtyFormat}, {11, U_glo().G_PriceFormat}, {12, U_glo().G_AmountFormat}};
    for (const auto &k : kinds)
        for (const QString &name : bodyParam(k.slot).split(u',', Qt::SkipEmptyParts))
            if (auto *f = AdoQry_Main->findField(name.trimmed()); f && f->isNumeric())
                f->setDisplayFormat(k.format);
    // Slot 13: date fields, shown as year-month-day.
    for (const QString &name : bodyParam(13).split(u',', Qt::SkipEmptyParts))
        if (auto *f = AdoQry_Main->findField(name.trimmed());
            f && f->dataType() == tovix::data::FieldType::DateTime)
            f->setDisplayFormat(QStringLiteral("yyyy-mm-dd"));
}

void TFrm_Base_Panel::setcbj(bool visible)
{
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        for (const QString &f : costFields)
            if (c->FieldName.compare(f, Qt::CaseInsensitive) == 0)
                c->Visible = visible;
    }
    DBGridEh->columnsChanged();
}

} // namespace tovix::basekit
