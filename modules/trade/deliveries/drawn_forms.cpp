/*
 * Supplies the order-drawn editors and the order-line picker they hang on column 0.
 * OrderLinePicker lists order lines for the head's partner and warehouse and colours them by
 * stock. On a take it runs the row through takeOrderLine and copies it into an empty line, storing
 * the order line's ID in D8101AID or D8201AID. DrawnEditor builds on WarehouseEditor: a typed item
 * clears the order number and link, so the line becomes free, and a line with an order number
 * refuses unit changes. On save the head total comes from the footer sum, and each line writes its
 * link or NULL. The side chosen at construction picks the link column, amount column and messages
 * throughout.
 */
#include "modules/trade/deliveries/drawn_forms.h"

#include "lookup/dialogs/sys_link_bj.h"
#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/forms/pickers.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/delphi_color.h"
#include "platform/widgets/support/popup_host.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;
using tovix::data::ClientDataSet;
using tovix::data::DataSetState;
using tovix::data::Field;

// ---------------------------------------------------------------- picker

OrderLinePicker::OrderLinePicker(DrawnSide side, QWidget *owner)
    : SourceLinePicker(owner), Side(side)
{
    const bool sales = side == DrawnSide::Sales;
    setWindowTitle(sales ? QStringLiteral("销售订单选择 | 仅显示符合条件的前50笔记录")
                         : QStringLiteral("采购订单选择 | 仅显示符合条件的前50笔记录"));
    resize(800, sales ? 400 : 403);

    auto *searchRow = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("订单号/商品编号/名称(&N)"), ClientPanel);
    // The caption's mnemonic moves focus to the edit returned by makeSearchEdit.
    caption->setBuddy(makeSearchEdit());
    searchRow->addWidget(caption);
    searchRow->addWidget(wl_name, 1);
    ClientLayout->addLayout(searchRow);

    makeGrid();
    DBGridEh->setTitleSort(true);
    // Sales rows get an alternating tint, and purchase rows are selected as whole rows.
    if (sales)
        DBGridEh->setEvenRowColor(0xF4F1F0);
    else
        DBGridEh->setRowSelect(true);
    // A zero of the delivered and open quantities is drawn empty.
    setColumns(*DBGridEh,
               {{.field = "NOID", .title = "订单号", .width = 90, .hideDuplicates = true},
                {.field = "BDATE", .title = "订货日期", .width = 80, .hideDuplicates = true},
                {.field = "WL_ID", .title = "商品编号", .width = 80, .hideDuplicates = sales},
                {.field = "WL_NAME", .title = "商品名称", .width = 140, .hideDuplicates = sales},
                {.field = "WL_GG", .title = "规格", .width = 60, .hideDuplicates = sales},
                {.field = "DW_NAME", .title = "单位", .width = 45, .hideDuplicates = sales},
                {.field = "SL", .title = "数量|订单", .width = 60},
                {.field = "SEND_SL", .title = sales ? "数量|出货" : "数量|收货", .width = 60, .zeroEmpty = true},
                {.field = "NOSEND_SL", .title = sales ? "数量|未出" : "数量|未收", .width = 60, .zeroEmpty = true},
                {.field = "KC", .title = "数量|库存", .width = 60},
                {.field = "DJ", .title = sales ? "售价" : "单价", .format = "0.00", .width = 60},
                {.field = "MONEY", .title = "金额", .format = "0.00", .width = 70}});
    // open is ordered minus delivered; for example SL 10 and SEND_SL 4 give 6. On sales only the
    // NOSEND_SL cell is coloured: the 0xC08000 colour when KC is null, red when stock 5 is below
    // open 6. On purchases every cell of the row takes the 0xC08000 colour when KC is null, and
    // red once open is 0 or less, such as SL 10 with SEND_SL 10.
    DBGridEh->OnGetCellParams = [this](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                       tovix::widgets::CellParams &p) {
        // Cells without a column keep their default look.
        if (!cell.column)
            return;
        const QVariant kc = cell.value("KC");
        const double open = cell.value("SL").toDouble() - cell.value("SEND_SL").toDouble();
        QColor font;
        if (Side == DrawnSide::Sales) {
            if (isColumn(cell.column, "NOSEND_SL")) {
                if (kc.isNull())
                    font = tovix::widgets::delphiColor(0xC08000);
                else if (kc.toDouble() < open)
                    font = Qt::red;
            }
        } else if (kc.isNull()) {
            font = tovix::widgets::delphiColor(0xC08000);
        } else if (open <= 0) {
            font = Qt::red;
        }
        // Only a chosen colour overrides the font; other cells keep the grid's colour.
        if (font.isValid())
            p.fontColor = font;
    };
    ClientLayout->addWidget(DBGridEh, 1);

    // The footer puts the warehouse name between a side-specific prefix and suffix.
    QHBoxLayout *foot = makeFooter(sales ? QStringLiteral("从【") : QStringLiteral("收货存放【"),
                                   sales ? QStringLiteral("】仓库出货") : QStringLiteral("】仓库"));
    // The swatch goes through delphiColor, the same conversion the cell colours use, so legend and
    // grid match.
    auto legend = [&](std::uint32_t colour, const QString &text) {
        auto *swatch = new QLabel(ClientPanel);
        swatch->setFixedSize(12, 12);
        swatch->setStyleSheet(QStringLiteral("background: %1;").arg(tovix::widgets::delphiColor(colour).name()));
        foot->addWidget(swatch);
        foot->addWidget(new QLabel(text, ClientPanel));
    };
    if (sales) {
        legend(0xC08000, QStringLiteral("该仓库不存在此商品"));
        legend(0x0000FF, QStringLiteral("库存不足"));
    } else {
        legend(0xC08000, QStringLiteral("仓库不存在此商品(首次入库.系统将初始化此商品库存信息)"));
    }
    foot->addStretch(1);
    ClientLayout->addLayout(foot);
    // Sizing to the grid comes last, after every column and footer widget exists.
    fitToGrid();
}

void OrderLinePicker::refdate()
{
    // Requeried on each refresh with the partner and warehouse trimmed and the search text used as
    // typed.
    openRows(orderLineSql(Side, partnerText().trimmed(), warehouseText().trimmed(), wl_name->text()));
}

void OrderLinePicker::BTN_INSClick(bool close)
{
    // Nothing happens without a row to take.
    if (!rowToTake())
        return;
    ClientDataSet &row = *AdoQry_Main;
    // takeOrderLine works out quantity, price and amounts from stock, the ordered and delivered
    // quantities, the order price and D1801DJ.
    const TakenLine t = takeOrderLine(Side, {row.fieldByName("KC")->value(), row.fieldByName("SL")->asFloat(),
                                             row.fieldByName("SEND_SL")->asFloat(), row.fieldByName("DJ")->asFloat(),
                                             row.fieldByName("D1801DJ")->asFloat()});
    // A refusal reaches failWith before any field of the line is written.
    if (!t.refusal.isEmpty())
        failWith(t.refusal);
    const QString link = Side == DrawnSide::Sales ? QStringLiteral("D8101AID") : QStringLiteral("D8201AID");
    // An empty line at the end takes the row.
    ClientDataSet &lines = lineForRow("WL_ID");
    // The text handlers of the line stay out of a taken row.
    auto set = [&](const char *name, const QVariant &v) {
        // Fields missing from the line dataset are skipped, because findField returns null for
        // them.
        if (Field *f = lines.findField(QLatin1String(name)))
            f->setValue(v);
    };
    set(link.toLatin1().constData(), row.fieldByName("ID")->value());
    for (const char *name : {"NOID", "WL_ID", "WL_NAME", "WL_GG", "ADW", "DW_ID", "DW_NAME"})
        set(name, row.fieldByName(QLatin1String(name))->value());
    set("SL", t.quantity);
    set("DJ", t.price);
    set("MONEY", t.amount);
    // Only the sales line has SJ and SMONEY to fill.
    if (Side == DrawnSide::Sales) {
        set("SJ", t.salePrice);
        set("SMONEY", t.saleAmount);
    }
    rowTaken(close);
}

// ---------------------------------------------------------------- editor

DrawnEditor::DrawnEditor(const DocumentDescriptor &d, DrawnSide side, QWidget *owner)
    : WarehouseEditor(d, owner), Side(side)
{
    // Column 0: the order number with the order-line picker.
    OrderPicker = new OrderLinePicker(side, this);
    // The first message is used when the partner is missing, the second when the warehouse is
    // missing.
    hangSourcePicker(OrderPicker, side == DrawnSide::Sales ? QStringLiteral("在选择订单前应先填写一个有效的客户!")
                                                          : QStringLiteral("在选择订单前应先填写一个有效的供应商!"),
                     QStringLiteral("在选择订单前应先填写一个有效的仓库!"));
    // Column 1: the item with the item picker.
    ItemPicker->init(AdoQry_Main, CK_ID, QString::number(d.module), "", "",
                     side == DrawnSide::Sales ? KH_ID : nullptr);
    auto *items = DBGridEh->column(1);
    items->PopupForm = ItemPicker.data();
    items->PopupEdit = ItemPicker->SearchEdit;
    items->ShowEditButton = true;
    // The edit button goes through runFormAction, like the other form actions.
    items->OnEditButtonClick = [this](tovix::widgets::TColumnEh &) {
        runFormAction([this] { DBGridEhColumns1EditButtons0Click(); });
    };
    // The sale price's picker only while GPARAM24 is on.
    pricePickerOnlyWithParam24();
    // Enter in the item column on the last line with an item appends a line.
    appendOnEnter(QStringLiteral("WL_ID"), {QStringLiteral("WL_ID")});
}

DrawnEditor::~DrawnEditor() = default;

QString DrawnEditor::linkField() const
{
    // Must name the same column that OrderLinePicker::BTN_INSClick fills for this side.
    return Side == DrawnSide::Sales ? QStringLiteral("D8101AID") : QStringLiteral("D8201AID");
}

void DrawnEditor::DBGridEhColumns1EditButtons0Click()
{
    // In read-only entry mode the item button does nothing.
    if (EntryMode != kModeReadOnly)
        showItemPicker();
}

void DrawnEditor::WL_IDSetText(Field &field, const QString &text)
{
    // FormParam1 takes the current warehouse before the base handler runs.
    FormParam1 = CK_ID->text();
    WarehouseEditor::WL_IDSetText(field, text);
    // A typed item is a free line.
    if (Field *noid = AdoQry_Main->findField("NOID")) {
        if (AdoQry_Main->state() == DataSetState::Browse)
            AdoQry_Main->edit();
        noid->clear();
        if (Field *link = AdoQry_Main->findField(linkField()))
            link->clear();
        AdoQry_Main->post();
    }
}

bool DrawnEditor::unitRefused()
{
    Field *noid = AdoQry_Main->findField("NOID");
    // True only when the line has a NOID field that is not blank; for example "  " counts as blank
    // and allows a unit change.
    return noid && !noid->asString().trimmed().isEmpty();
}

void DrawnEditor::DW_IDSetText(Field &field, const QString &text)
{
    // The check runs before the base handler, so a refused unit never reaches the line.
    if (unitRefused())
        failWith(Side == DrawnSide::Sales ? QStringLiteral("从订单取的销售记录不可更改单位!")
                                          : QStringLiteral("从订单取的采购记录不可更改单位!"));
    WarehouseEditor::DW_IDSetText(field, text);
}

void DrawnEditor::showdw()
{
    // Same refusal for the unit picker as for typed units.
    if (unitRefused())
        failWith(Side == DrawnSide::Sales ? QStringLiteral("从订单取的销售记录不可更改单位!")
                                          : QStringLiteral("从订单取的采购记录不可更改单位!"));
    WarehouseEditor::showdw();
}

bool DrawnEditor::lineIsBlank(const ClientDataSet &line) const
{
    // A line holding only an order number is not blank.
    return line.fieldByName("WL_ID")->asString().trimmed().isEmpty() &&
           line.fieldByName("NOID")->asString().trimmed().isEmpty();
}

// Both checks go through linkField, so they follow the side's link column.
QString DrawnEditor::lineRefusal(ClientDataSet &lines) { return placeholderLinks(lines, linkField()); }

void DrawnEditor::checkMoreLines(ClientDataSet &lines) { checkCoSeng(lines, linkField(), QStringLiteral("WL_ID")); }

HeadSave DrawnEditor::headToSave(SaveMode mode) const
{
    // The total is the footer's sum of the (sale) amount column.
    double total = 0;
    // The total is the footer sum of SMONEY on sales or MONEY on purchases; if that column is
    // absent it stays 0.
    for (int i = 0; i < DBGridEh->columnCount(); ++i)
        if (isColumn(DBGridEh->column(i), Side == DrawnSide::Sales ? "SMONEY" : "MONEY")) {
            total = DBGridEh->footerSum(i);
            break;
        }
    HeadSave h = WarehouseEditor::headToSave(mode);
    // The total is saved as quoted text in TOLMONEY, next to what the base head saves.
    h.columns.push_back({QStringLiteral("TOLMONEY"), QuotedStr(floatText(total))});
    return h;
}

std::vector<ColumnValue> DrawnEditor::lineLinks(const ClientDataSet &line) const
{
    // A blank order number writes SQL NULL; for example a line whose item was typed saves D8101AID
    // = NULL, while a taken line saves its quoted order-line ID.
    const bool linked = !line.fieldByName("NOID")->asString().trimmed().isEmpty();
    return {{linkField(), linked ? QuotedStr(line.fieldByName(linkField())->asString()) : QStringLiteral("NULL")}};
}

} // namespace tovix::trade
