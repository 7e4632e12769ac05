/*
 * Builds a read-only window that lists one item's stock movements over a date range and fills it
 * from a stored-procedure query. The constructor lays out the item label, the two date edits with
 * a preset button and a day count, and a grid bound to the window's own Rows dataset. InitForm
 * reads the item, warehouse and current stock from the source row and builds the query through the
 * item_detail_logic helpers. It then loads Rows and writes the stock into the rows of type 100.
 * btn_okClick reruns InitForm on the kept source, and openItemDetail runs the whole sequence
 * modally.
 */
#include "modules/stock/common/item_detail.h"

#include "platform/basekit/forms/date_presets.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::widgets::TDBGridEh;

// Rows points into rows_, which the window owns, so the grid's dataset lives exactly as long as
// the window.
TCK255_1::TCK255_1(QWidget *owner) : TFrm_Base_Detail(owner), rows_(std::make_unique<ClientDataSet>())
{
    setCaption(QStringLiteral("进销存明细表"));
    Rows = rows_.get();
    btn_ok->setText(QStringLiteral("刷新"));
    wl_name = new QLabel(ClientPanel);
    wl_name->setObjectName("wl_name");
    ClientLayout->addWidget(wl_name);
    auto *dates = new QWidget(ClientPanel);
    auto *row = new QHBoxLayout(dates);
    row->setContentsMargins(0, 0, 0, 0);
    BDATE = new tovix::widgets::DateEdit(dates);
    BDATE->setObjectName("BDATE");
    EDATE = new tovix::widgets::DateEdit(dates);
    EDATE->setObjectName("EDATE");
    titDATE = new QLabel(dates);
    titDATE->setObjectName("titDATE");
    btn_dateset = new DatePresetButton(dates);
    btn_dateset->setObjectName("btn_dateset");
    btn_dateset->setDateEdits(BDATE, EDATE);
    row->addWidget(new QLabel(QStringLiteral("帐目日期:"), dates));
    row->addWidget(BDATE);
    row->addWidget(new QLabel(QStringLiteral("至："), dates));
    row->addWidget(EDATE);
    row->addWidget(titDATE);
    row->addWidget(btn_dateset);
    row->addStretch(1);
    ClientLayout->addWidget(dates);
    DBGridEh = new TDBGridEh(ClientPanel);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setReadOnly(true);
    DBGridEh->setRowSelect(true);
    setColumns(*DBGridEh, {{.field = "CK_ID", .title = "仓库代号", .visible = false},
                           {.field = "CK_NAME", .title = "仓库", .width = 80},
                           {.field = "wl_id", .title = "商品编码", .width = 100, .hideDuplicates = true},
                           {.field = "dw_name", .title = "单位", .width = 50, .hideDuplicates = true},
                           {.field = "BDATE", .title = "日期", .format = "MM-dd", .width = 50},
                           {.field = "TYPE_NAME", .title = "单据类型", .width = 80},
                           {.field = "NOID", .title = "单号", .width = 100},
                           {.field = "in1", .title = "进", .format = "0.##", .width = 60, .zeroEmpty = true,
                            .footerSum = true},
                           {.field = "ou1", .title = "出", .format = "0.##", .width = 60, .zeroEmpty = true,
                            .footerSum = true},
                           {.field = "jc", .title = "存", .format = "0.##", .width = 60, .zeroEmpty = true},
                           {.field = "wl_gg", .title = "现库存", .width = 70}});
    // wl_gg is filled by InitForm with the current stock as text, so it is right-aligned by hand
    // to match the numeric columns.
    DBGridEh->findColumn(QStringLiteral("wl_gg"))->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The opening, the period's total and the closing are no movements.
    DBGridEh->setTotalRows([](const ClientDataSet &d, int row) {
        // Without a mytype field no row is a total row; with it, every row whose mytype is not 1
        // is one.
        const auto *kind = d.findField(QStringLiteral("mytype"));
        return kind && d.valueAt(row, kind->index()).toInt() != 1;
    });
    DBGridEh->setDataSet(Rows);
    ClientLayout->addWidget(DBGridEh, 1);
    auto *hint = new QLabel(
        QStringLiteral("操作提示：日期变更后请【刷新】一次，请尽量缩小日期范围以减少数据库服务器的运算。"), ClientPanel);
    ClientLayout->addWidget(hint);
    // A date change only updates the day count in titDATE; the query itself reruns only on 刷新, as
    // the hint says.
    connect(BDATE, &QLineEdit::textChanged, this, [this] { datecan(); });
    connect(EDATE, &QLineEdit::textChanged, this, [this] { datecan(); });
    // The default range is the 30 days before today up to today, e.g. 2024-03-31 gives 2024-03-01
    // to 2024-03-31; the explicit datecan call makes the label match whether or not setValue emits
    // textChanged.
    const QDate today = tovix::today();
    EDATE->setValue(today);
    BDATE->setValue(today.addDays(-30));
    datecan();
    resize(760, 480);
}

TCK255_1::~TCK255_1()
{
    // Detaching the grid here runs before the members are destroyed, so the grid never holds a
    // pointer into the released rows_.
    DBGridEh->setDataSet(nullptr);
}

// The range only takes effect if set before InitForm, and only for callers other than "256" and
// "242"; until then it runs from empty to "ZZZZZZ".
void TCK255_1::Initck(const QString &from, const QString &to) { kept_ = {from, to}; }

void TCK255_1::datecan() { titDATE->setText(dayCountText(BDATE->value(), EDATE->value())); }

// 刷新 is enabled even when InitForm returned early without querying.
void TCK255_1::InitCard(const QString &mode, ClientDataSet *listData)
{
    EntryMode = mode;
    ListData = listData;
    InitForm(mode, listData);
    btn_ok->setEnabled(true);
}

// The mode is ignored. source_ is kept even when it is null or empty, so a later 刷新 repeats the
// same early return.
void TCK255_1::InitForm(const QString &, ClientDataSet *source)
{
    source_ = source;
    if (!source || !source->active() || source->isEmpty())
        return;
    const QString name = source->fieldByName(QStringLiteral("wl_name"))->asString();
    const QString spec = source->fieldByName(QStringLiteral("wl_gg"))->asString();
    // For example, name "螺丝" with spec "M4" shows "螺丝 / M4"; an empty spec shows the name alone.
    wl_name->setText(spec.isEmpty() ? name : name + QStringLiteral(" / ") + spec);
    CheckDate(BDATE);
    CheckDate(EDATE);
    // With inverted dates the user gets a notice and the focus, and Rows keeps its previous
    // contents.
    if (BDATE->value() > EDATE->value()) {
        DISPINFO(QStringLiteral("<开始日期> 不能大于 <结束日期>!"), MsgNotice);
        BDATE->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto *ck = source->findField(QStringLiteral("ck_id"));
    // A source without ck_id passes an empty warehouse, which only matters for the callers that
    // query the row's warehouse.
    const WarehouseRange range = detailWarehouses(UserParam1, ck ? ck->asString() : QString(), kept_);
    const QString sql = itemDetailQuery(BDATE->value(), EDATE->value(), range,
                                        source->fieldByName(QStringLiteral("WL_ID"))->asString(),
                                        U_glo().G_CHKCK, U_glo().G_UserId);
    // The stock is read before the query, while the source is still on the row being shown: for
    // "242" from kc, otherwise from the source's last field.
    const QString stock = stockFromKc(UserParam1)
                              ? source->fieldByName(QStringLiteral("kc"))->asString()
                              : source->field(source->fieldCount() - 1)->asString();
    if (!opensql(*Rows, sql))
        return;
    // Every row is edited: the rows with mytype 100 get the stock, and all others are set to an
    // empty string, so 现库存 appears on those rows alone.
    for (Rows->first(); !Rows->eof(); Rows->next()) {
        Rows->edit();
        Rows->fieldByName(QStringLiteral("wl_gg"))
            ->setAsString(Rows->fieldByName(QStringLiteral("mytype"))->asInteger() == 100 ? stock : QString());
        Rows->post();
    }
    // The loop leaves the cursor at eof, so the grid is moved back to the first row before it is
    // told to redraw its columns.
    Rows->first();
    DBGridEh->columnsChanged();
}

// This uses the current dates but the source from the last InitForm.
void TCK255_1::btn_okClick() { InitForm(EntryMode, source_); }

void openItemDetail(QWidget *owner, const std::array<QString, 6> &p, ClientDataSet &rows)
{
    // SetUserParam must come before InitForm because InitForm reads UserParam1 to pick the
    // warehouses and the stock field; the unique_ptr deletes the window once ShowModal returns.
    const std::unique_ptr<TCK255_1> detail(new TCK255_1(owner));
    detail->SetUserParam(p[0], p[1], p[2], p[3], p[4], p[5]);
    detail->InitForm(QStringLiteral("ReadOnly"), &rows);
    detail->ShowModal();
}

} // namespace tovix::stock
