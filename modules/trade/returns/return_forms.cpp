/*
 * Builds the two forms shared by sales and purchase returns: a picker listing the partner's
 * approved source lines with what each can still take back, and an editor whose lines come only
 * from that picker. Both take a ReturnSide and keep it by reference, so the side must outlive the
 * form; salesReturn() and purchaseReturn() return statics. The SQL text comes from the
 * return-statement functions. The editor checks each line against a freshly read returnable figure
 * before saving, and the save batch it builds checks the same figure again on the server.
 */
#include "modules/trade/returns/return_forms.h"

#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/date_presets.h"
#include "platform/basekit/forms/item_picker.h"
#include "platform/basekit/forms/pickers.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/sys_params.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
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

namespace tovix::trade {

using namespace tovix::basekit;
using namespace tovix::documents;
using tovix::data::ClientDataSet;
using tovix::data::DataSetState;
using tovix::data::Field;

namespace {

// The side is told apart only by its module number: 204 is sales, any other value is handled as
// purchases.
bool isSales(const ReturnSide &side) { return side.module == 204; }

} // namespace

// ---------------------------------------------------------------- picker

ReturnLinePicker::ReturnLinePicker(const ReturnSide &side, QWidget *owner)
    : SourceLinePicker(owner), Side(side)
{
    // sales decides the title, width, grid style, columns, cell colours and footer below.
    const bool sales = isSales(side);
    setWindowTitle(sales ? QStringLiteral("销售单选择") : QStringLiteral("收货单选择"));
    resize(sales ? 754 : 753, 400);

    // The date range: the last 20 days at creation, kept afterwards; a
    // change of dates alone does not run the query.
    auto *dateRow = new QHBoxLayout;
    BDATE = new tovix::widgets::DateEdit(ClientPanel);
    BDATE->setObjectName("BDATE");
    EDATE = new tovix::widgets::DateEdit(ClientPanel);
    EDATE->setObjectName("EDATE");
    BDATE->setValue(tovix::today().addDays(-20));
    EDATE->setValue(tovix::today());
    dateRow->addWidget(new QLabel(QStringLiteral("开单日期"), ClientPanel));
    dateRow->addWidget(BDATE);
    dateRow->addWidget(new QLabel(QStringLiteral("至："), ClientPanel));
    dateRow->addWidget(EDATE);
    btn_dateset = new DatePresetButton(ClientPanel);
    btn_dateset->setDateEdits(BDATE, EDATE);
    dateRow->addWidget(btn_dateset);
    auto *caption = new QLabel(sales ? QStringLiteral("销售单号/编号/名称(&N)") : QStringLiteral("收货单号/编号/名称(&N)"),
                               ClientPanel);
    // The edit that makeSearchEdit returns becomes the caption's buddy, so the &N mnemonic moves
    // focus to it; wl_name, added next, is the search text that refdate reads.
    caption->setBuddy(makeSearchEdit());
    dateRow->addWidget(caption);
    dateRow->addWidget(wl_name, 1);
    ClientLayout->addLayout(dateRow);

    makeGrid();
    // CAN_RETURN is a calculated field, recomputed for each row as SL minus SL_RETURN; for
    // example, 10 delivered with 4 already returned gives 6. Only CAN_RETURN is looked up with
    // findField; SL and SL_RETURN are expected to be in every row the query returns.
    AdoQry_Main->setOnCalcFields([](ClientDataSet &ds) {
        if (Field *can = ds.findField("CAN_RETURN"))
            can->setAsFloat(ds.fieldByName("SL")->asFloat() - ds.fieldByName("SL_RETURN")->asFloat());
    });
    // Sales grids sort on a title click and shade alternate rows; purchase grids select whole
    // rows.
    if (sales) {
        DBGridEh->setTitleSort(true);
        DBGridEh->setEvenRowColor(0xF4F1F0);
    } else {
        DBGridEh->setRowSelect(true);
    }
    // On sales a zero of the returned and returnable quantities is drawn empty.
    std::vector<ColumnDescription> columns = {
        {.field = "NOID", .title = sales ? "销售单号" : "收货单号", .width = 90},
        {.field = "BDATE", .title = sales ? "出仓日期" : "入仓日期", .width = 80},
        {.field = "WL_ID", .title = "商品编号", .width = 80},
        {.field = "WL_NAME", .title = "商品名称", .width = 140},
        {.field = "WL_GG", .title = "规格", .width = 60},
        {.field = "DW_NAME", .title = "单位", .width = 45},
        {.field = "SL", .title = sales ? "数量|出货" : "数量|收货", .width = 60},
        {.field = "SL_RETURN", .title = "数量|已退", .width = 60, .zeroEmpty = sales},
        {.field = "CAN_RETURN", .title = "数量|可退", .width = 60, .zeroEmpty = sales},
        {.field = "KC", .title = "数量|库存", .width = 60},
        {.field = "SJ", .title = sales ? "售价" : "原进货价", .width = 60}};
    // Only the sales query selects SMONEY, so the sales-amount column exists only there; the type
    // column T closes both layouts.
    if (sales)
        columns.push_back({.field = "SMONEY", .title = "售价金额", .width = 70});
    columns.push_back({.field = "T", .title = "类型", .width = 70});
    setColumns(*DBGridEh, columns);
    // Colouring applies to purchases only. A NULL KC means the left join found no stock row for
    // the chosen warehouse and gets its own colour; zero stock or nothing left to return is drawn
    // red, matching the footer swatch. can is worked out from the cell values rather than from
    // CAN_RETURN: for example, SL 10 with SL_RETURN 10 gives 0, which is drawn red.
    DBGridEh->OnGetCellParams = [this](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                       tovix::widgets::CellParams &p) {
        // Cells outside any column are left with their default look.
        if (!cell.column)
            return;
        if (isSales(Side))
            return;
        const QVariant kc = cell.value("KC");
        const double can = cell.value("SL").toDouble() - cell.value("SL_RETURN").toDouble();
        if (kc.isNull())
            p.fontColor = tovix::widgets::delphiColor(0xFF0000);
        else if (kc.toDouble() == 0 || can == 0)
            p.fontColor = Qt::red;
    };
    ClientLayout->addWidget(DBGridEh, 1);

    // The two texts go on either side of what makeFooter places between them; only the purchase
    // footer gets the red swatch legend.
    QHBoxLayout *foot = makeFooter(sales ? QStringLiteral("退货进【") : QStringLiteral("从【"),
                                   sales ? QStringLiteral("】仓库") : QStringLiteral("】仓库退货"));
    if (!sales) {
        auto *swatch = new QLabel(ClientPanel);
        swatch->setFixedSize(12, 12);
        swatch->setStyleSheet(QStringLiteral("background: red;"));
        foot->addWidget(swatch);
        foot->addWidget(new QLabel(QStringLiteral("无库存/无可退数量"), ClientPanel));
    }
    foot->addStretch(1);
    ClientLayout->addLayout(foot);
    // Called last, once every column and the footer exist.
    fitToGrid();
}

// sourceId is held lower case, for example d8102aid; the dataset field is named in upper case,
// D8102AID.
QString ReturnLinePicker::sourceIdField() const { return QString::fromLatin1(Side.sourceId).toUpper(); }

// The whole query is rebuilt on every call from the current dates, the trimmed warehouse and
// partner codes, and the search text as typed.
void ReturnLinePicker::refdate()
{
    openRows(returnPickerSql(Side, BDATE->value(), EDATE->value(), warehouseText().trimmed(), partnerText().trimmed(),
                             wl_name->text()),
             QStringLiteral("CAN_RETURN"));
}

// If rowToTake reports nothing to take, the method returns without touching the editor. On
// purchases, a row with a NULL KC (the item has no stock row in the chosen warehouse) goes to
// failWith before any field of the line is set.
void ReturnLinePicker::BTN_INSClick(bool close)
{
    if (!rowToTake())
        return;
    ClientDataSet &row = *AdoQry_Main;
    if (!isSales(Side) && row.fieldByName("KC")->isNull())
        failWith(QStringLiteral("该商品在此仓库不存在!您应该选择一个存在此商品的仓库!"));
    // An empty line at the end takes the row.
    ClientDataSet &lines = lineForRow("NOID");
    // The text handlers of the line stay out of a taken row.
    auto set = [&](const QString &name, const QVariant &v) {
        // Fields that the line dataset does not have are skipped rather than raising an error.
        if (Field *f = lines.findField(name))
            f->setValue(v);
    };
    set(sourceIdField(), row.fieldByName("ID")->value());
    // These copy across under the same names; ADW is the unit row that the query joins to D1801DW.
    for (const char *name : {"NOID", "WL_ID", "WL_NAME", "WL_GG", "ADW", "DW_ID", "DW_NAME", "T"})
        set(QLatin1String(name), row.fieldByName(QLatin1String(name))->value());
    // A line starts with everything still returnable. For example, 10 delivered, 4 returned, DJ 2
    // and SJ 5 give SL 6, MONEY 12 and SMONEY 30. DJ is the item's cost times the unit base; SJ is
    // the source price, which on purchases is the source line's DJ.
    const double quantity = row.fieldByName("SL")->asFloat() - row.fieldByName("SL_RETURN")->asFloat();
    const double cost = row.fieldByName("DJ")->asFloat();
    const double price = row.fieldByName("SJ")->asFloat();
    set("SL", quantity);
    set("DJ", cost);
    set("MONEY", quantity * cost);
    set("SJ", price);
    set("SMONEY", quantity * price);
    // Per the class comment, close is true on the double-click path and false for the button, the
    // Insert key and setnoid.
    rowTaken(close);
}

// ---------------------------------------------------------------- editor

ReturnEditor::ReturnEditor(const DocumentDescriptor &d, const ReturnSide &side, QWidget *owner)
    : WarehouseEditor(d, owner), Side(side)
{
    // Lines come only from the source-line picker: no item or unit picker.
    LinePicker = new ReturnLinePicker(side, this);
    // The first text is shown when the picker is asked for without a partner, as the tests check;
    // the second asks for a warehouse.
    hangSourcePicker(LinePicker, QString::fromUtf8(side.partnerMissing), QStringLiteral("请选择仓库!"));
    // Units come only from the taken source line, so the unit column loses its popup form, its
    // popup edit and its edit button.
    if (auto *c = pickerColumn(ColumnPicker::Unit)) {
        c->PopupForm = nullptr;
        c->PopupEdit = nullptr;
        c->ShowEditButton = false;
        c->Tag = 1;
    }
    // The family's item and unit pickers are destroyed; the QPointers then read null.
    // columnsChanged lets the grid pick up the altered unit column.
    delete ItemPicker.data();
    delete UnitPicker.data();
    DBGridEh->columnsChanged();
}

ReturnEditor::~ReturnEditor() = default;

QString ReturnEditor::sourceIdField() const { return QString::fromLatin1(Side.sourceId).toUpper(); }

// A line counts as blank when NOID, the source number copied in by the picker, is empty or only
// spaces.
bool ReturnEditor::lineIsBlank(const ClientDataSet &line) const
{
    return line.fieldByName("NOID")->asString().trimmed().isEmpty();
}

// Walks every line in dataset order, numbering rows from 1 for the messages, and leaves the cursor
// past the last line. It then reads the current returnable figure for all source ids in one query.
// In edit mode the return's listed number is passed, so that what this approved return already
// holds is added back: for example, source 10 with SL_RETURN 4, all from this return, gives 10 - 4
// + 4 = 10, so an edit to 10 passes.
void ReturnEditor::checkMoreLines(ClientDataSet &lines)
{
    std::vector<ReturnLine> taken;
    std::vector<qint64> ids;
    int row = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        const qint64 id = lines.fieldByName(sourceIdField())->asInteger();
        taken.push_back({++row, id, lines.fieldByName("SL")->asFloat()});
        ids.push_back(id);
    }
    const QString own = EntryMode == kModeEdit ? rowText(ListData, "NOID") : QString();
    tovix::ResultSet rs;
    // A failed query stops the save through SilentAbort, with no message from this method.
    if (!opensql(rs, returnableSql(Side, own, ids)))
        throw tovix::SilentAbort();
    std::map<qint64, double> returnable;
    // Column 0 is ID and column 1 is CAN_RETURN; a source id missing from the result counts as 0
    // in overReturnRefusal.
    for (const auto &r : rs.rows)
        returnable[r[0].toLongLong()] = r[1].toDouble();
    const QString refusal = overReturnRefusal(taken, returnable, U_glo().G_QtyFormat);
    if (!refusal.isEmpty())
        failWith(refusal);
}

// The link value is written as a quoted literal of the line's text, for example '17'.
std::vector<ColumnValue> ReturnEditor::lineLinks(const ClientDataSet &line) const
{
    return {{sourceIdField(), QuotedStr(line.fieldByName(sourceIdField())->asString())}};
}

// The taken list is built from the grid rows, numbered from 1 in grid order, so the guard's
// messages name the same rows as checkMoreLines; the loaded lines are ignored. The precision of
// the guard's message figure comes from the decimals of G_QtyFormat.
QString ReturnEditor::saveBatchOf(const HeadSave &head, const std::vector<SaveLine> &lines,
                                  const std::vector<LoadedLine> &) const
{
    std::vector<ReturnLine> taken;
    ClientDataSet &grid = *AdoQry_Main;
    for (grid.first(); !grid.eof(); grid.next())
        taken.push_back({int(taken.size()) + 1, grid.fieldByName(sourceIdField())->asInteger(),
                         grid.fieldByName("SL")->asFloat()});
    return returnSaveBatch(Document, Side, head, lines, taken, decimalsOf(U_glo().G_QtyFormat));
}

} // namespace tovix::trade
