/*
 * Builds the member list form and its search dialog. TV702F is a described filter over
 * memberSearch whose single text box takes the focus and confirms on Enter, F2 or F3. TV702 pages
 * the D702 list and adds a row of birthday links, each of which sets an extra condition and
 * reloads from the first page. It also adds three history links that open a modal history of the
 * selected row. InitForm wires the list, the TV702_1 card and the filter to one set of body
 * parameters before the first OpenList.
 */
#include "modules/pos/members/member_list.h"

#include "modules/pos/members/card_form.h"
#include "modules/pos/members/member_history.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::pos {

using namespace tovix::basekit;

// ---------------------------------------------------------------- search

TV702F::TV702F(QWidget *owner) : DescribedFilter(memberSearch(), owner)
{
    // The edit is made by the described filter and found here by the object name given in
    // memberSearch.
    GYS_NAME = entryEdit(QStringLiteral("GYS_NAME"));
    resize(360, 120);
}

void TV702F::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2 || key == Qt::Key_F3) {
        // Setting key to 0 marks the key as used, so the base handler does nothing more with it;
        // these keys confirm just as a click on OK does.
        key = 0;
        btn_ok->click();
        return;
    }
    DescribedFilter::FormKeyDown(key, mods);
}

void TV702F::changeEvent(QEvent *e)
{
    DescribedFilter::changeEvent(e);
    // When the dialog becomes the active window again, the search text gets the focus back so
    // typing goes straight into it.
    if (e->type() == QEvent::ActivationChange && isVisible() && isActiveWindow())
        GYS_NAME->setFocus(Qt::ActiveWindowFocusReason);
}

void TV702F::showEvent(QShowEvent *e)
{
    DescribedFilter::showEvent(e);
    GYS_NAME->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- list

namespace {

QPushButton *memberLinkButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    // NoFocus keeps a click on a link from taking the focus away from the list.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TV702::TV702(QWidget *owner) : TFrm_Base_Outer(owner)
{
    // A hundred thousand members load a page at a time, by card number.
    Paging = true;
    auto *links = new QWidget(HeadPanel);
    links->setObjectName("LinkPanel");
    auto *row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("生日提醒:"), links));
    Label2 = memberLinkButton(links, "Label2", QStringLiteral("[所有]"));
    Label3 = memberLinkButton(links, "Label3", QStringLiteral("[今天]"));
    Label5 = memberLinkButton(links, "Label5", QStringLiteral("[明天]"));
    Label4 = memberLinkButton(links, "Label4", QStringLiteral("[未来一周]"));
    Label6 = memberLinkButton(links, "Label6", QStringLiteral("[消费明细]"));
    Label7 = memberLinkButton(links, "Label7", QStringLiteral("[积分明细]"));
    Label8 = memberLinkButton(links, "Label8", QStringLiteral("[计次卡明细]"));
    // Each link carries its BirthdayLink by value into its handler, and the widgets are added in
    // this array's order.
    const std::pair<QPushButton *, BirthdayLink> birthdays[] = {{Label2, BirthdayLink::All},
                                                                {Label3, BirthdayLink::Today},
                                                                {Label5, BirthdayLink::Tomorrow},
                                                                {Label4, BirthdayLink::NextWeek}};
    for (const auto &[b, link] : birthdays) {
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, link] { runFormAction([&] { btn_click(link); }); });
    }
    row->addSpacing(24);
    // Member-function pointers let one loop connect all three history links.
    const std::pair<QPushButton *, void (TV702::*)()> histories[] = {
        {Label6, &TV702::Label6Click}, {Label7, &TV702::Label7Click}, {Label8, &TV702::Label8Click}};
    for (const auto &[b, click] : histories) {
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, click] { runFormAction([&] { (this->*click)(); }); });
    }
    row->addStretch(1);
    HeadLayout->addWidget(links);
}

void TV702::InitForm(const Trecord &r)
{
    TFrm_Base_Outer::InitForm(r);
    // The list and the card get the same query, delete template and key field, so the card works
    // on the rows the list shows.
    const BodyParams body{.headQuery = kMemberListSql, .deleteTemplate = kMemberDeleteTemplate,
                          .keyField = kMemberKeyField};
    setBodyParams(*this, body);
    setColumns(*DBGridEh, memberListColumns());
    // The card and the filter are created by InitForm and handed to the base form as EditForm and
    // FilterForm before OpenList loads the first page.
    Card = new TV702_1(this);
    Card->SetUserParam(r);
    setBodyParams(*Card, body);
    EditForm = Card;
    auto *filter = new TV702F(this);
    filter->SetUserParam(r);
    filter->InitForm();
    FilterForm = filter;
    OpenList();
}

void TV702::btn_click(BirthdayLink link)
{
    Lab_Condition->clear();
    // For [所有] the condition is empty, which removes any earlier birthday condition from the list.
    const QString condition = birthdayCondition(link, tovix::today());
    changeBodyParams(*this, [&](BodyParams &p) { p.secondCondition = condition; });
    PageNo = 1; // another condition starts at its first page
    GetData();
}

template <class History>
void TV702::showHistory(int index)
{
    // Without a loaded row there is no member to show. The same notice is used for all three
    // histories.
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty()) {
        DISPINFO(kNoMemberChosen, MsgNotice);
        return;
    }
    // The QPointer is null on first use and again if the history was deleted, so a new one is made
    // then. Otherwise the kept one is reused and only INIT reloads it.
    QPointer<MemberHistory> &h = histories_[static_cast<size_t>(index)];
    if (!h) {
        h = new History(this);
        // A new history copies this form's user parameters and body parameters.
        h->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, UserParam6);
        setBodyParams(*h, bodyParamsOf(*this));
    }
    // INIT runs on every show, so the history follows whichever row is current at that moment.
    h->INIT(AdoQry_Main);
    h->ShowModal();
}

// Indexes 0, 1 and 2 are the slots of histories_ that history() also reads.
void TV702::Label6Click() { showHistory<TV702_2>(0); }
void TV702::Label7Click() { showHistory<TV702_3>(1); }
void TV702::Label8Click() { showHistory<TV702_4>(2); }

} // namespace tovix::pos
