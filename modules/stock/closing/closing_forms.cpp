/*
 * Builds the month-end closing dialog TCK342 and the balance dialog TCK342_1, and drives the
 * statements that closing_logic builds. When InitForm runs, TCK342 reads the open period's first
 * day from sys_co into start_ and shows that month and the next. Each numbered button goes by its
 * Tag into btn_okClick, which gets the statement from closingAction, applies closeRefusal, sends
 * the batch, rereads the period when the Tag moves it and shows a done or failed notice. The
 * balance button runs the balance query into AdoQry_Tmp; if any row comes back, a modal TCK342_1
 * shows those rows in a read-only grid.
 */
#include "modules/stock/closing/closing_forms.h"

#include "modules/stock/closing/closing_logic.h"
#include "modules/stock/common/item_detail.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/long_work.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/core/clock.h"
#include "platform/core/sql_status.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::widgets::delphiColor;

namespace {

// The selected cell of the balance grid.
constexpr std::uint32_t kBalanceSelected = 0xE2D0C9;

// Every label is made here, so each one gets an object name; the Qt parent takes ownership, so no
// delete is needed.
QLabel *closingLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The month labels: blue, bold, 20 pixels.
QLabel *monthLabelWidget(const char *name, QWidget *parent)
{
    // Starts with no text; readPeriod fills in the month later.
    QLabel *l = closingLabel(name, QString(), parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(20);
    l->setFont(f);
    // QLabel draws its text with the WindowText role, so the blue goes there and not into the
    // Window role.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, delphiColor(tovix::widgets::dc::clBlue));
    l->setPalette(p);
    return l;
}

} // namespace

// ------------------------------------------------------------------ TCK342

TCK342::TCK342(QWidget *owner) : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setCaption(QStringLiteral("库存期间月结"));

    // Label16 is also the container: the vertical layout built on it holds every other label and
    // button, and stretch 1 lets it fill the client area.
    Label16 = closingLabel("Label16", QString(), ClientPanel);
    // A QLabel paints its palette's Window colour only when autoFillBackground is on.
    Label16->setAutoFillBackground(true);
    QPalette bg = Label16->palette();
    bg.setColor(QPalette::Window, delphiColor(tovix::widgets::dc::clInfoBk));
    Label16->setPalette(bg);
    ClientLayout->addWidget(Label16, 1);
    auto *lay = new QVBoxLayout(Label16);

    auto *months = new QHBoxLayout;
    Label3 = closingLabel("Label3", QStringLiteral("当前进销存月份为:"), Label16);
    BDATE = monthLabelWidget("BDATE", Label16);
    Label5 = closingLabel("Label5", QStringLiteral("-->>月结后将转入："), Label16);
    EDATE = monthLabelWidget("EDATE", Label16);
    // The casts give the braced list a single element type; four different pointer types would not
    // deduce one for the range-for.
    for (QWidget *w : {static_cast<QWidget *>(Label3), static_cast<QWidget *>(BDATE), static_cast<QWidget *>(Label5),
                       static_cast<QWidget *>(EDATE)})
        months->addWidget(w);
    // The stretch keeps the four month labels packed at the left.
    months->addStretch();
    lay->addLayout(months);

    Label4 = closingLabel("Label4", QStringLiteral("系统提示："), Label16);
    Label1 = closingLabel("Label1", QStringLiteral("1、月结后期间的单据将不可以进行任何（新增，修改，删除）操作"), Label16);
    Label2 = closingLabel("Label2", QStringLiteral("2、如发现上期的单据有错误，需要更改，请进行反结后再操作"), Label16);
    lay->addWidget(Label4);
    lay->addWidget(Label1);
    lay->addWidget(Label2);

    // Tag 0 leaves the property unset, so tagOf reads 0 for the balance button. autoDefault is off
    // so that no focused button becomes the dialog's default button.
    const auto button = [&](const char *name, const QString &text, int tag) {
        auto *b = new QPushButton(text, Label16);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
        if (tag)
            b->setProperty("Tag", tag);
        return b;
    };
    bsSkinButton4 = button("bsSkinButton4", QStringLiteral("库存数量平衡检查"), 0);
    bsSkinButton1 = button("bsSkinButton1",
                           QStringLiteral("1、成本全部重算  (将会对所有商品所有单据进行成本重算(如单据较多会造成大量运算，"
                                          "不建议使用)。"),
                           RecomputeAll);
    bsSkinButton3 = button("bsSkinButton3",
                           QStringLiteral("2、仅对未结帐的单据重算  (当进出单据有乱序录入或对单据改动过的，需对本期的成本重算"
                                          "(建议选项)"),
                           RecomputePeriod);
    // btn_ok belongs to the base dialog and is reused here as Tag 4. It is left out of the connect
    // loop below; the btn_okClick() override forwards it with its own pointer.
    btn_ok->setText(QStringLiteral("3、不重算成本直接月结(F2)  如不关心成本或之前的入库成本录入不正确可不重算"));
    btn_ok->setProperty("Tag", int(CloseMonth));
    btn_ok->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    bsSkinButton2 = button("bsSkinButton2", QStringLiteral("4、重算本期成本并月结"), RecomputeAndClose);
    btn_c = button("btn_c", QStringLiteral("5、反结  将期间反结至上一期"), ReopenMonth);
    lay->addWidget(bsSkinButton4, 0, Qt::AlignLeft);
    for (QPushButton *b : {bsSkinButton1, bsSkinButton3, btn_ok, bsSkinButton2, btn_c})
        lay->addWidget(b);
    lay->addStretch();

    // Each lambda captures its own button, so the one shared handler can read that button's Tag.
    for (QPushButton *b : {bsSkinButton1, bsSkinButton3, bsSkinButton2, btn_c})
        connect(b, &QPushButton::clicked, this, [this, b] { runFormAction([this, b] { btn_okClick(b); }); });
    connect(bsSkinButton4, &QPushButton::clicked, this, [this] { runFormAction([this] { bsSkinButton4Click(); }); });
    resize(615, 379);
}

// A null button, or a button with no Tag property (its QVariant converts to 0), gives 0. No
// ClosingTag has that value, so btn_okClick stops at the empty word.
int TCK342::tagOf(const QPushButton *button) { return button ? button->property("Tag").toInt() : 0; }

QString TCK342::startText() const { return tovix::basekit::dateText(start_); }

void TCK342::InitForm(const Trecord &r)
{
    TFrm_Base_Dialog::InitForm(r);
    btn_ok->setEnabled(r.qsrecord.allowModify());
    // The period must be read before any button is used, because the statements for Tags 2 to 5
    // are all built from start_.
    readPeriod();
    // Anyone who may open the dialog may close the period.
    btn_ok->setEnabled(true);
}

void TCK342::readPeriod()
{
    opensql(*AdoQry_Tmp, QStringLiteral("select CK_END_DATE from sys_co"));
    // The reset comes first, so an empty sys_co leaves start_ invalid. closingAction then gives
    // empty statements for Tags 2 to 5, and both month labels come out empty.
    start_ = {};
    if (!AdoQry_Tmp->isEmpty()) {
        AdoQry_Tmp->first();
        // Only the first row's CK_END_DATE is read, and its time of day is dropped.
        start_ = AdoQry_Tmp->field(0)->asDateTime().date();
    }
    BDATE->setText(openMonthLabel(start_));
    EDATE->setText(nextMonthLabel(start_));
}

void TCK342::btn_okClick() { btn_okClick(btn_ok); }

void TCK342::btn_okClick(QPushButton *button)
{
    TFrm_Base_Dialog::btn_okClick();
    // An empty word means an unknown Tag, such as 0 from the balance button. Nothing is sent and
    // no notice is shown.
    const int tag = tagOf(button);
    const ClosingAction action = closingAction(tag, start_);
    if (action.word.isEmpty())
        return;
    // This applies only to Tags 3 and 4. For example, with start 2026-12-01 and today 2026-12-15,
    // the last day (31 December) is after today, so the refusal is shown and nothing is sent.
    if (const auto refusal = closeRefusal(tag, start_, tovix::today())) {
        DISPINFO(*refusal, MsgNotice);
        return;
    }
    // The outcome starts as a failure, so a known Tag whose statement came out empty (no start was
    // read) is reported as failed without any call.
    tovix::sql::ExecOutcome outcome = tovix::sql::ExecOutcome::failed(QString());
    if (!action.statement.isEmpty()) {
        DataAccess &da = requireDataAccess();
        // flag3 is set only for the recomputes, Tags 1 to 3, so only those go behind the progress.
        const ExecFlags flags = closingFlags(tag);
        const auto send = [&] {
            outcome = da.execFlagged(UserParam1, QStringLiteral("l"), kModeEdit, action.statement, flags);
        };
        // A call without a time-out goes behind a progress the user can cancel.
        if (flags.flag3) {
            // Any result other than Done is reported as a failure, whatever send had set.
            if (LongWork::run(this, action.word, [&](LongWork::Progress &) { send(); }) != LongWork::Outcome::Done)
                outcome = tovix::sql::ExecOutcome::failed(QString());
        } else {
            send();
        }
        // The months as they stand now, whoever moved them.
        if (movesPeriod(tag))
            readPeriod();
    }
    // For example, a close refused by the period guard shows the action word with the failed
    // suffix, then a newline and the text raised by the batch.
    QString answer = outcome.ok() ? closingDoneText(action.word) : closingFailedText(action.word);
    // A rule of the database says why.
    if (!outcome.ok() && outcome.number == tovix::sql::errnum::kRaised && !outcome.text.isEmpty())
        answer += u'\n' + outcome.text;
    DISPINFO(answer, MsgNotice);
}

void TCK342::bsSkinButton4Click()
{
    // The check reuses AdoQry_Tmp; an empty result means every item balances.
    opensql(*AdoQry_Tmp, balanceCheckSql());
    if (AdoQry_Tmp->isEmpty()) {
        DISPINFO(balancedText(), MsgNotice);
        return;
    }
    // The check dialog gets the same six user parameters, which its double-click hands on to the
    // item detail.
    auto *check = new TCK342_1(this);
    check->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, UserParam6);
    // InitForm copies the rows, so this dialog's AdoQry_Tmp can be queried again while the check
    // dialog is open.
    check->InitForm(*AdoQry_Tmp);
    showModalOnce(check);
}

// ------------------------------------------------------------------ TCK342_1

TCK342_1::TCK342_1(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("库存数量帐目平衡检查"));
    // Adds the maximise button, which the bands' double-click toggle also drives.
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    LAB_TOP = closingLabel("LAB_TOP", QString(), ClientPanel);
    // The fixed height keeps the top band as a strip above the grid, which takes the stretch.
    LAB_TOP->setFixedHeight(41);
    auto *top = new QHBoxLayout(LAB_TOP);
    Label1 = closingLabel(
        "Label1", QStringLiteral("系统提示：系统列出帐目不平衡商品的（库存数量）信息，双击表格列出该款商品最近【进销存明细】"),
        LAB_TOP);
    top->addWidget(Label1);
    ClientLayout->addWidget(LAB_TOP);

    DBGridEh = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setReadOnly(true);
    DBGridEh->setShowSerialNo(true);
    DBGridEh->setTitleSort(true);
    DBGridEh->setIncSearch(true);
    DBGridEh->setRowSelect(true);
    // The grid reads this dialog's own AdoQry_Tmp, which InitForm fills; the destructor detaches
    // it.
    DBGridEh->setDataSet(AdoQry_Tmp);
    // zeroEmpty draws a zero as an empty cell, so a recomputed stock of 0 shows blank next to a
    // stored stock of 3.
    setColumns(*DBGridEh, {{.field = "CK_NAME", .title = "仓库", .width = 83, .zeroEmpty = true},
                           {.field = "WL_ID", .title = "商品编码", .width = 83, .zeroEmpty = true},
                           {.field = "WL_NAME", .title = "品名", .width = 209, .zeroEmpty = true},
                           {.field = "WL_GG", .title = "规格", .width = 71, .zeroEmpty = true},
                           {.field = "DW_NAME", .title = "主单位", .width = 42, .zeroEmpty = true},
                           {.field = "TOTKC", .title = "重算库存", .width = 58, .zeroEmpty = true},
                           {.field = "KC", .title = "现库存", .width = 71, .zeroEmpty = true}});
    // Only selected cells are recoloured; every other cell keeps the grid's own parameters.
    DBGridEh->OnGetCellParams = [](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                   tovix::widgets::CellParams &p) {
        if (cell.selected) {
            p.background = delphiColor(kBalanceSelected);
            p.fontColor = delphiColor(tovix::widgets::dc::clBlack);
        }
    };
    DBGridEh->OnDblClick = [this](tovix::widgets::TDBGridEh &) { runFormAction([this] { DBGridEhDblClick(); }); };
    ClientLayout->addWidget(DBGridEh, 1);

    LAB_BTM = closingLabel("LAB_BTM", QString(), ClientPanel);
    LAB_BTM->setFixedHeight(45);
    ClientLayout->addWidget(LAB_BTM);
    // Both bands report to this dialog's eventFilter, so a double-click on either one toggles the
    // size.
    for (QLabel *band : {LAB_TOP, LAB_BTM})
        band->installEventFilter(this);

    btn_ok->setText(QStringLiteral("月结(F2)"));
    // The base's button is hidden here, since this dialog only lists rows.
    btn_ok->hide();
    resize(728, 462);
}

// Detaches the grid from AdoQry_Tmp before the dialog's teardown begins.
TCK342_1::~TCK342_1() { DBGridEh->setDataSet(nullptr); }

void TCK342_1::InitForm(tovix::data::ClientDataSet &rows)
{
    // Copies the data, so later changes to the caller's dataset do not reach this grid.
    AdoQry_Tmp->setData(rows.data());
    AdoQry_Tmp->first();
}

void TCK342_1::DBGridEhDblClick()
{
    // Without a row there is no item to show.
    if (AdoQry_Tmp->isEmpty())
        return;
    // The first parameter is set to the module id 242; the current row of AdoQry_Tmp picks the
    // item.
    openItemDetail(this, {QStringLiteral("242"), UserParam2, UserParam3, UserParam4, UserParam5, UserParam6}, *AdoQry_Tmp);
}

void TCK342_1::LAB_TOPDblClick()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

bool TCK342_1::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed here, so the label does not see it. Every other event goes to
    // the base filter.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == LAB_TOP || watched == LAB_BTM)) {
        LAB_TOPDblClick();
        return true;
    }
    return TFrm_Base_Dialog::eventFilter(watched, event);
}

} // namespace tovix::stock
