/*
 * Shows one member's history in a read-only grid over a chosen date range. The kind passed to the
 * constructor supplies the caption, query, grid columns, optional header figures and foot note.
 * The constructor builds the header band and the grid and fills in the dates. INIT then takes the
 * list's data set, writes the current member into the header and loads the rows through
 * memberHistorySql. The refresh button reruns INIT with the data set it remembered, so a refresh
 * loads nothing until INIT has been called once with a loaded list.
 */
#include "modules/pos/members/member_history.h"

#include "platform/basekit/forms/date_presets.h"
#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::pos {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::widgets::DateEdit;
using tovix::widgets::TDBGridEh;

MemberHistory::MemberHistory(const MemberHistoryKind &kind, QWidget *owner)
    : TFrm_Base_Detail(owner), Kind(kind), rows_(std::make_unique<ClientDataSet>())
{
    setCaption(QString::fromUtf8(kind.caption));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    Rows = rows_.get();
    // A view has nothing to confirm, so the base form's OK button is hidden and the refresh button
    // stands in for it.
    btn_ok->hide();

    // The header band: the member, the dates and, for points and count
    // cards, the row's opening and available figures.
    Label3 = new QWidget(ClientPanel);
    Label3->setObjectName("Label3");
    Label3->setAutoFillBackground(true);
    // The band filters its own events, so a double click on it reaches Label3DblClick through
    // eventFilter.
    Label3->installEventFilter(this);
    auto *band = new QVBoxLayout(Label3);
    auto *member = new QHBoxLayout;
    member->addWidget(new QLabel(QStringLiteral("会员信息："), Label3));
    wl_name = new QLabel(Label3);
    wl_name->setObjectName("wl_name");
    member->addWidget(wl_name);
    member->addStretch(1);
    FB = new QLabel(Label3);
    FB->setObjectName("FB");
    FT = new QLabel(Label3);
    FT->setObjectName("FT");
    member->addWidget(FB);
    member->addSpacing(16);
    member->addWidget(FT);
    // A figure label is shown only when the kind gives it a non-empty caption. The points and
    // count-card kinds do; the purchase kind leaves both hidden.
    FB->setVisible(*kind.firstLabel);
    FT->setVisible(*kind.secondLabel);
    band->addLayout(member);
    auto *dates = new QHBoxLayout;
    BDATE = new DateEdit(Label3);
    BDATE->setObjectName("BDATE");
    EDATE = new DateEdit(Label3);
    EDATE->setObjectName("EDATE");
    titDATE = new QLabel(Label3);
    titDATE->setObjectName("titDATE");
    btn_dateset = new DatePresetButton(Label3);
    btn_dateset->setObjectName("btn_dateset");
    // The preset button writes its ranges straight into these two edits, and their textChanged
    // then runs datecan.
    btn_dateset->setDateEdits(BDATE, EDATE);
    bsSkinButton1 = new QPushButton(QStringLiteral("刷新"), Label3);
    bsSkinButton1->setObjectName("bsSkinButton1");
    dates->addWidget(new QLabel(QStringLiteral("明细日期："), Label3));
    dates->addWidget(BDATE);
    dates->addWidget(new QLabel(QStringLiteral("至"), Label3));
    dates->addWidget(EDATE);
    dates->addWidget(titDATE);
    dates->addWidget(btn_dateset);
    dates->addWidget(bsSkinButton1);
    dates->addStretch(1);
    band->addLayout(dates);
    ClientLayout->addWidget(Label3);

    DBGridEh = new TDBGridEh(ClientPanel);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setReadOnly(true);
    DBGridEh->setRowSelect(true);
    setColumns(*DBGridEh, kind.columns);
    DBGridEh->setDataSet(Rows);
    ClientLayout->addWidget(DBGridEh, 1);
    // Only the points and count-card kinds carry a foot note.
    if (*kind.footNote) {
        auto *foot = new QLabel(QString::fromUtf8(kind.footNote), ClientPanel);
        foot->setObjectName("FootNote");
        ClientLayout->addWidget(foot);
    }

    for (DateEdit *e : {BDATE, EDATE}) {
        connect(e, &QLineEdit::textChanged, this, [this] { datecan(); });
        bindCheck(e, &TFrm_Base_Common::CheckDate);
    }
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { runFormAction([this] { btn_okClick(); }); });
    // The first view covers the thirty days up to today: EDATE is today and BDATE is today minus
    // 30.
    const QDate today = tovix::today();
    EDATE->setValue(today);
    BDATE->setValue(today.addDays(-30));
    datecan();
    resize(760, 460);
}

// The grid is a child widget that the base class deletes after rows_ is already destroyed, so it
// is detached from Rows here first.
MemberHistory::~MemberHistory() { DBGridEh->setDataSet(nullptr); }

void MemberHistory::datecan()
{
    // With either date blank the previous day-count text stays, and it also stays when
    // dayCountText gives an empty string.
    if (BDATE->isEmpty() || EDATE->isEmpty())
        return;
    if (const QString days = dayCountText(BDATE->value(), EDATE->value()); !days.isEmpty())
        titDATE->setText(days);
}

void MemberHistory::INIT(ClientDataSet *list)
{
    list_ = list;
    // list_ is kept even when there is nothing to show, so a later refresh retries with the same
    // data set. Until then the header and grid keep what they showed before.
    if (!list || !list->active() || list->isEmpty())
        return;
    wl_name->setText(rowText(list, "VIPNAME") + QStringLiteral(" / ") + rowText(list, "VIPID"));
    if (*Kind.firstLabel)
        FB->setText(QString::fromUtf8(Kind.firstLabel) + rowText(list, QString::fromLatin1(Kind.firstField)));
    if (*Kind.secondLabel)
        FT->setText(QString::fromUtf8(Kind.secondLabel) + rowText(list, QString::fromLatin1(Kind.secondField)));
    // Both dates go through CheckDate before their values are read into the query.
    CheckDate(BDATE);
    CheckDate(EDATE);
    opensql(*Rows, memberHistorySql(Kind, BDATE->value(), EDATE->value(), rowText(list, "VIPID")));
    Rows->first();
    DBGridEh->columnsChanged();
}

void MemberHistory::btn_okClick() { INIT(list_); }

// XOR flips only the maximised bit and leaves the other window-state flags as they are.
void MemberHistory::Label3DblClick() { setWindowState(windowState() ^ Qt::WindowMaximized); }

bool MemberHistory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label3 && event->type() == QEvent::MouseButtonDblClick) {
        Label3DblClick();
        // The double click is consumed here; other objects and events go on to the base filter.
        return true;
    }
    return TFrm_Base_Detail::eventFilter(watched, event);
}

} // namespace tovix::pos
