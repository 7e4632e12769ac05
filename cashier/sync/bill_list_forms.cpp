/*
 * Builds the two bill-list dialogs. TS006 lists the latest bills and closes with OK, leaving a
 * bill number in its search field. That number comes either from the list's current row or from
 * the cashier's typing, and typed_ records which came last so takeBill knows whether to overwrite
 * it. TS007 fills a grid of sold lines from the billlists statements and reloads whenever one of
 * its five period buttons is pressed. Both dialogs pick the local store or the server by the
 * global ftj flag.
 */
#include "cashier/sync/bill_list_forms.h"

#include "platform/basekit/forms/grid_columns.h"
#include "platform/core/clock.h"
#include "cashier/store/sys_global.h"
#include "cashier/sync/bill_lists.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_rules.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace tovix::cashier {

using namespace tovix::basekit;
using tovix::widgets::CellParams;
using tovix::widgets::GridCell;
using tovix::widgets::TDBGridEh;

namespace {

QColor bgr(std::uint32_t c)
{
    // Colours are kept as 0xBBGGRR with red in the low byte, so 0x112233 gives red 0x33, green
    // 0x22 and blue 0x11.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

bool isNumber(const QVariant &v)
{
    // Only these numeric types count, so a text value such as "0" is never blanked.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Selected cells take this background, as the lists' other cells the grid's.
constexpr std::uint32_t kSelected = 0xE2D0C9;

// The longest bill number the search field takes.
constexpr int kBillNumberLength = 15;

} // namespace

// ------------------------------------------------------------------ TS006

TS006::TS006(QWidget *owner) : TFrm_Base_Dialog(owner, Option::Skinned)
{
    setCaption(QStringLiteral("查单"));
    ClientLayout->addWidget(new QLabel(QStringLiteral("只显示本机最近十单记录:"), this));
    DBGridEh = new TDBGridEh(this);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setDataSet(AdoQry_Tmp);
    // Column order matters, because the cell rule below tests column index 2 and up, which are the
    // amount columns S1 to S7.
    setColumns(*DBGridEh, {{.field = "NOID", .title = "票 号"},
                           {.field = "BDATE", .title = "开单日期", .width = 80},
                           {.field = "S1", .title = "应付", .width = 80},
                           {.field = "S2", .title = "抹零", .width = 80},
                           {.field = "S3", .title = "现金券", .width = 80},
                           {.field = "S4", .title = "储值卡", .width = 80},
                           {.field = "S5", .title = "银联", .width = 80},
                           {.field = "S6", .title = "客付", .width = 80},
                           {.field = "S7", .title = "找零", .width = 80}});
    // the bill number keeps room for the longest one
    DBGridEh->column(0)->Width =
        tovix::widgets::grid_rules::defaultColumnWidth(kBillNumberLength, DBGridEh->view()->fontMetrics());
    DBGridEh->columnsChanged();
    ClientLayout->addWidget(DBGridEh, 1);
    auto *row = new QHBoxLayout;
    EDT_SEACH_NOID = new QLineEdit(this);
    EDT_SEACH_NOID->setObjectName("EDT_SEACH_NOID");
    tovix::widgets::limitStoredLength(EDT_SEACH_NOID, kBillNumberLength);
    row->addWidget(EDT_SEACH_NOID);
    row->addWidget(new QLabel(QStringLiteral("最近十单以外请输入单号查询"), this));
    ClientLayout->addLayout(row);

    // Moving in the list copies the new row's number into the search field. Only hand editing sets
    // typed_, because textEdited, unlike textChanged, is not raised by setText, so the list's own
    // writes leave it false.
    AdoQry_Tmp->setAfterScroll([this](tovix::data::ClientDataSet &) { AdoQry_TmpAfterScroll(); });
    connect(EDT_SEACH_NOID, &QLineEdit::textEdited, this, [this] { typed_ = true; });
    DBGridEh->OnDblClick = [this](TDBGridEh &) { DBGridEhDblClick(); };
    // numeric zeros from the third column on are drawn empty
    DBGridEh->OnGetCellParams = [](TDBGridEh &, const GridCell &cell, CellParams &p) {
        if (cell.selected)
            p.background = bgr(kSelected);
        if (cell.column && cell.column->Index() >= 2) {
            const QVariant v = cell.value(cell.column->FieldName);
            if (!v.isNull() && isNumber(v) && v.toDouble() == 0)
                p.text.clear();
        }
    };
}

void TS006::ShowLastBills(const QString &prefix, const QString &terminal)
{
    EDT_SEACH_NOID->setText(prefix);
    EDT_SEACH_NOID->setCursorPosition(int(prefix.size()));
    const QString local = billlists::lastBillsLocalSql();
    AdoQry_Tmp->close();
    AdoQry_Tmp->clearFields();
    // When ftj marks the till as offline, the local statement is opened. Otherwise the server
    // statement for this terminal runs, with the local statement passed as well.
    if (U_glo().ftj)
        PosOpen(*AdoQry_Tmp, local, true);
    else
        PosOpen(*AdoQry_Tmp, billlists::lastBillsServerSql(terminal), false, QString(), local);
    // the prefix stays until the cashier moves in the list or types
    EDT_SEACH_NOID->setText(prefix);
    // With typed_ false, Enter replaces the prefix with the current row's number unless the
    // cashier types first.
    typed_ = false;
}

void TS006::showEvent(QShowEvent *e)
{
    TFrm_Base_Dialog::showEvent(e);
    EDT_SEACH_NOID->setFocus(Qt::OtherFocusReason);
    // end(false) puts the cursor after the text without selecting it, so typing extends the prefix
    // instead of replacing it.
    EDT_SEACH_NOID->end(false);
}

void TS006::AdoQry_TmpAfterScroll()
{
    // A closed or empty list leaves the field as it is.
    if (AdoQry_Tmp->active() && !AdoQry_Tmp->isEmpty()) {
        EDT_SEACH_NOID->setText(AdoQry_Tmp->fieldByName(QStringLiteral("noid"))->asString());
        typed_ = false;
    }
}

void TS006::takeBill()
{
    // For example, a typed number that is not in the list sets typed_, so Enter keeps it; after
    // pressing Up, typed_ is false again and Enter takes that row's number.
    if (!typed_ && AdoQry_Tmp->active() && !AdoQry_Tmp->isEmpty())
        EDT_SEACH_NOID->setText(AdoQry_Tmp->fieldByName(QStringLiteral("noid"))->asString());
    setModalResult(mrOk);
}

void TS006::btn_okClick()
{
    // The base dialog's OK handling runs first, then takeBill, so OK and Enter end the same way.
    TFrm_Base_Dialog::btn_okClick();
    takeBill();
}

void TS006::DBGridEhDblClick()
{
    // With nothing to pick, the dialog closes without mrOk. Otherwise it closes with OK and the
    // field as it stands, skipping takeBill's rewrite, so typed text survives a double click.
    if (!AdoQry_Tmp->active() || AdoQry_Tmp->isEmpty()) {
        Close();
        return;
    }
    setModalResult(mrOk);
}

void TS006::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Setting key to 0 marks it as handled, so the base class does not also act on Enter.
        key = 0;
        takeBill();
        return;
    }
    // Up and Down in the search field move the dataset, whose after-scroll handler then writes the
    // row's number into the field. Elsewhere, or with an empty list, the keys go to the base
    // class.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && QApplication::focusWidget() == EDT_SEACH_NOID &&
        AdoQry_Tmp->active() && !AdoQry_Tmp->isEmpty()) {
        if (key == Qt::Key_Up)
            AdoQry_Tmp->prior();
        else
            AdoQry_Tmp->next();
        key = 0;
        return;
    }
    TFrm_Base_Dialog::FormKeyDown(key, mods);
}

// ------------------------------------------------------------------ TS007

TS007::TS007(QWidget *owner)
    : TFrm_Base_Dialog(owner, Option::Skinned), list_(std::make_unique<tovix::data::ClientDataSet>("AdoQry_List"))
{
    setCaption(QStringLiteral("本机-销售明细表"));
    // list_ owns the dataset and AdoQry_List is only an alias for it; the alias must be set before
    // the grid is bound below.
    AdoQry_List = list_.get();
    auto *bar = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setPlaceholderText(QStringLiteral("输入 单号/条码/VIP 进行检索"));
    bar->addWidget(Edit1, 1);
    const std::pair<QPushButton **, const char *> buttons[] = {
        {&btn1, "今天"}, {&btn2, "昨天"}, {&btn3, "当月"}, {&btn4, "上月"}, {&btn5, "本班"}};
    // Tags run from 1 to 5 in button order and match billlists::periodCondition, so btn3, for
    // instance, captures tag 3 and loads this month.
    int tag = 0;
    for (const auto &[button, text] : buttons) {
        *button = new QPushButton(QString::fromUtf8(text), this);
        (*button)->setObjectName(QStringLiteral("btn%1").arg(++tag));
        (*button)->setAutoDefault(false);
        connect(*button, &QPushButton::clicked, this, [this, tag] { runFormAction([this, tag] { dataclick(tag); }); });
        bar->addWidget(*button);
    }
    ClientLayout->addLayout(bar);

    DBGridEh = new TDBGridEh(this);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setDataSet(AdoQry_List);
    // The footer row shows the sums of the columns marked footerSum, which are quantity and
    // amount.
    DBGridEh->setFooterRowCount(1);
    setColumns(*DBGridEh, {{.field = "NOID", .title = "单号", .width = 72},
                           {.field = "BDATE", .title = "开单日期", .width = 72},
                           {.field = "WL_ID", .title = "编号", .width = 72},
                           {.field = "WL_NAME", .title = "品名", .width = 72},
                           {.field = "WL_GG", .title = "规格", .width = 72},
                           {.field = "DW_NAME", .title = "单位", .width = 72},
                           {.field = "SL", .title = "数量", .width = 72, .footerSum = true},
                           {.field = "ODJ", .title = "原价", .width = 72},
                           {.field = "ZK", .title = "折后|折扣", .width = 72},
                           {.field = "DJ", .title = "折后|售价", .width = 72},
                           {.field = "MONEY", .title = "折后|金额", .width = 72, .footerSum = true},
                           {.field = "FNAME", .title = "促销", .width = 72},
                           {.field = "VIPID", .title = "VIP", .width = 72},
                           {.field = "USER_ID", .title = "开单用户", .width = 72},
                           {.field = "NOTE", .title = "备注", .width = 72}});
    ClientLayout->addWidget(DBGridEh, 1);

    DBGridEh->OnGetCellParams = [](TDBGridEh &, const GridCell &cell, CellParams &p) {
        // The row colour comes from the line's quantity and item code. A selected cell then
        // overrides it, and a discount of exactly 1 is shown empty.
        if (const auto color = billlists::salesRowColor(cell.value(QStringLiteral("sl")).toDouble(),
                                                        cell.value(QStringLiteral("wl_id")).toString()))
            p.background = bgr(*color);
        if (cell.selected)
            p.background = bgr(kSelected);
        if (cell.column && cell.column->FieldName == QLatin1String("ZK")) {
            const QVariant v = cell.value(QStringLiteral("ZK"));
            if (!v.isNull() && v.toDouble() == 1)
                p.text.clear();
        }
    };
}

TS007::~TS007() = default;

void TS007::ShowSalesList(const QString &terminal)
{
    terminal_ = terminal;
    // Tag 1 is today's period, as if btn1 were pressed.
    dataclick(1);
    Edit1->setFocus();
}

void TS007::dataclick(int tag)
{
    const QDate today = tovix::today();
    // The period and the search text narrow the same statement; a blank search adds nothing.
    const QString condition =
        billlists::periodCondition(tag, today, U_glo().G_UserId) + billlists::searchCondition(Edit1->text());
    const QString sql = billlists::salesListSql(terminal_, condition);
    AdoQry_List->close();
    AdoQry_List->clearFields();
    // ftj chooses the store as in TS006, and the statement is also passed as the last argument,
    // where TS006 passes its local one.
    PosOpen(*AdoQry_List, sql, bool(U_glo().ftj), QString(), sql);
}

} // namespace tovix::cashier
