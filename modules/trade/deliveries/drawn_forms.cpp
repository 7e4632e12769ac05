#include "modules/trade/deliveries/drawn_forms.h"

#include "lookup/dialogs/sys_link_bj.h"
#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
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
using tovix::widgets::PopupHost;

namespace {

bool isField(const tovix::widgets::TColumnEh *c, const char *name)
{
    return c && c->FieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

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
    caption->setBuddy(makeSearchEdit());
    searchRow->addWidget(caption);
    searchRow->addWidget(wl_name, 1);
    ClientLayout->addLayout(searchRow);

    makeGrid();
    DBGridEh->setTitleSort(true);
    if (sales)
        DBGridEh->setEvenRowColor(0xF4F1F0);
    else
        DBGridEh->setRowSelect(true);
    struct Col {
        const char *field, *title;
        int width;
        bool hideDuplicates;
        int tag;
    };
    const Col cols[] = {
        {"NOID", "订单号", 90, true, 0},        {"BDATE", "订货日期", 80, true, 0},
        {"WL_ID", "商品编号", 80, sales, 0},    {"WL_NAME", "商品名称", 140, sales, 0},
        {"WL_GG", "规格", 60, sales, 0},        {"DW_NAME", "单位", 45, sales, 0},
        {"SL", "数量|订单", 60, false, 0},      {"SEND_SL", sales ? "数量|出货" : "数量|收货", 60, false, 9},
        {"NOSEND_SL", sales ? "数量|未出" : "数量|未收", 60, false, 9},
        {"KC", "数量|库存", 60, false, 0},      {"DJ", sales ? "售价" : "单价", 60, false, 0},
        {"MONEY", "金额", 70, false, 0},
    };
    for (const Col &c : cols) {
        auto *col = DBGridEh->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        col->HideDuplicates = c.hideDuplicates;
        col->Tag = c.tag;
    }
    DBGridEh->columnsChanged();
    DBGridEh->OnGetCellParams = [this](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                       tovix::widgets::CellParams &p) {
        if (!cell.column)
            return;
        const QVariant kc = cell.value("KC");
        const double open = cell.value("SL").toDouble() - cell.value("SEND_SL").toDouble();
        // A zero of the delivered and open quantities is drawn empty.
        if (cell.column->Tag == 9 && cell.value(cell.column->FieldName).toDouble() == 0)
            p.text.clear();
        QColor font;
        if (Side == DrawnSide::Sales) {
            if (isField(cell.column, "NOSEND_SL")) {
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
        if (font.isValid())
            p.fontColor = font;
    };
    ClientLayout->addWidget(DBGridEh, 1);

    QHBoxLayout *foot = makeFooter(sales ? QStringLiteral("从【") : QStringLiteral("收货存放【"),
                                   sales ? QStringLiteral("】仓库出货") : QStringLiteral("】仓库"));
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
}

void OrderLinePicker::refdate()
{
    const QString warehouse = warehouseText();
    ck_id->setText(warehouse);
    const QString partner = partnerText();
    if (opensql(*AdoQry_Main, orderLineSql(Side, partner.trimmed(), warehouse.trimmed(), wl_name->text()))) {
        DBGridEh->columnsChanged();
    }
    Label7->setText(QString::number(AdoQry_Main->active() ? AdoQry_Main->recordCount() : 0));
}

void OrderLinePicker::BTN_INSClick(bool close)
{
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty() || !lines_)
        return;
    ClientDataSet &row = *AdoQry_Main;
    const TakenLine t = takeOrderLine(Side, {row.fieldByName("KC")->value(), row.fieldByName("SL")->asFloat(),
                                             row.fieldByName("SEND_SL")->asFloat(), row.fieldByName("DJ")->asFloat(),
                                             row.fieldByName("D1801DJ")->asFloat()});
    if (!t.refusal.isEmpty())
        failWith(t.refusal);
    const QString link = Side == DrawnSide::Sales ? QStringLiteral("D8101AID") : QStringLiteral("D8201AID");
    // An empty line at the end takes the row.
    ClientDataSet &lines = lineForRow("WL_ID");
    // The text handlers of the line stay out of a taken row.
    auto set = [&](const char *name, const QVariant &v) {
        if (Field *f = lines.findField(QLatin1String(name)))
            f->setValue(v);
    };
    set(link.toLatin1().constData(), row.fieldByName("ID")->value());
    for (const char *name : {"NOID", "WL_ID", "WL_NAME", "WL_GG", "ADW", "DW_ID", "DW_NAME"})
        set(name, row.fieldByName(QLatin1String(name))->value());
    set("SL", t.quantity);
    set("DJ", t.price);
    set("MONEY", t.amount);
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
    const QString module = QString::number(d.module);
    // Column 0: the order number with the order-line picker.
    OrderPicker = new OrderLinePicker(side, this);
    OrderPicker->SetUserParam(module, "", "", "", "", "1");
    OrderPicker->init(AdoQry_Main, CK_ID, KH_ID);
    auto *orders = DBGridEh->column(0);
    orders->PopupForm = OrderPicker.data();
    orders->PopupEdit = OrderPicker->wl_name;
    // Column 1: the item with the item picker.
    ItemPicker->init(AdoQry_Main, CK_ID, module, "", "", side == DrawnSide::Sales ? KH_ID : nullptr);
    auto *items = DBGridEh->column(1);
    items->PopupForm = ItemPicker.data();
    items->PopupEdit = ItemPicker->SearchEdit;
    items->ShowEditButton = true;
    items->OnEditButtonClick = [this](tovix::widgets::TColumnEh &) {
        runFormAction([this] { DBGridEhColumns1EditButtons0Click(); });
    };
    // The sale price's picker only while GPARAM24 is on.
    pricePickerOnlyWithParam24();
}

DrawnEditor::~DrawnEditor() = default;

QString DrawnEditor::linkField() const
{
    return Side == DrawnSide::Sales ? QStringLiteral("D8101AID") : QStringLiteral("D8201AID");
}

void DrawnEditor::RefreshData()
{
    WarehouseEditor::RefreshData();
    if (Field *noid = AdoQry_Main->findField("NOID"); noid && !noid->onSetText())
        noid->setOnSetText([this](Field &, const QString &) { orderNumberSetText(); });
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        if (Side == DrawnSide::Sales && (isField(c, "SJ") || isField(c, "SMONEY")))
            c->ReadOnly = !(PriceChangeRight && EntryMode != kModeReadOnly);
        if (Side == DrawnSide::Purchase && isField(c, "JDATE") && !U_glo().GPARAM25)
            c->Visible = false;
    }
    DBGridEh->columnsChanged();
}

void DrawnEditor::orderNumberSetText()
{
    // Text committed in the order column takes the picker's row; the text
    // itself is not kept.
    if (OrderPicker && PopupHost::instance().isShowing(OrderPicker))
        OrderPicker->setnoid();
}

void DrawnEditor::ColumnClick()
{
    if (DBGridEh->ReadOnly())
        return;
    if (KH_ID->text().trimmed().isEmpty())
        failWith(Side == DrawnSide::Sales ? QStringLiteral("在选择订单前应先填写一个有效的客户!")
                                          : QStringLiteral("在选择订单前应先填写一个有效的供应商!"));
    if (CK_ID->text().trimmed().isEmpty())
        failWith(QStringLiteral("在选择订单前应先填写一个有效的仓库!"));
    OrderPicker->refdate();
    auto &host = PopupHost::instance();
    QWidget *anchor = DBGridEh->cellEditor() ? DBGridEh->cellEditor() : static_cast<QWidget *>(DBGridEh);
    host.show(OrderPicker, anchor, tovix::widgets::PopupPlacement::ScreenCorner);
    host.focusInto(OrderPicker);
}

void DrawnEditor::DBGridEhColumns1EditButtons0Click()
{
    if (EntryMode != kModeReadOnly)
        showItemPicker();
}

void DrawnEditor::WL_IDSetText(Field &field, const QString &text)
{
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
    return noid && !noid->asString().trimmed().isEmpty();
}

void DrawnEditor::DW_IDSetText(Field &field, const QString &text)
{
    if (unitRefused())
        failWith(Side == DrawnSide::Sales ? QStringLiteral("从订单取的销售记录不可更改单位!")
                                          : QStringLiteral("从订单取的采购记录不可更改单位!"));
    WarehouseEditor::DW_IDSetText(field, text);
}

void DrawnEditor::showdw()
{
    if (unitRefused())
        failWith(Side == DrawnSide::Sales ? QStringLiteral("从订单取的销售记录不可更改单位!")
                                          : QStringLiteral("从订单取的采购记录不可更改单位!"));
    WarehouseEditor::showdw();
}

void DrawnEditor::DataSourceDataChange(Field *field)
{
    std::vector<QWidget *> fixed{KH_ID};
    if (Side == DrawnSide::Sales)
        fixed.push_back(CK_ID);
    for (QWidget *w : fixed) {
        moveFocusOff(w);
        w->setEnabled(false);
    }
    WarehouseEditor::DataSourceDataChange(field);
}

void DrawnEditor::AllCheck()
{
    Tfrm_Base_Entry_Body::AllCheck();
    ClientDataSet &lines = *AdoQry_Main;
    lines.checkBrowseMode();
    if (lines.recordCount() > 1 && lines.fieldByName("WL_ID")->asString().trimmed().isEmpty() &&
        lines.fieldByName("NOID")->asString().trimmed().isEmpty())
        lines.deleteRecord();
    lines.disableControls();
    QString refusal;
    try {
        refusal = placeholderLinks(lines, linkField());
    } catch (...) {
        lines.enableControls();
        throw;
    }
    lines.enableControls();
    if (!refusal.isEmpty())
        failWith(refusal);
    checkDatamore(lines, linkField(), QString());
    checkCoSeng(lines, linkField(), QStringLiteral("WL_ID"));
}

void DrawnEditor::SaveData()
{
    Tfrm_Base_Entry_Body::SaveData();
    const auto mode = saveModeOf(EntryMode);
    if (!mode)
        return;
    ClientDataSet &lines = *AdoQry_Main;
    const bool sales = Side == DrawnSide::Sales;
    // The total is the footer's sum of the (sale) amount column.
    double total = 0;
    for (int i = 0; i < DBGridEh->columnCount(); ++i)
        if (isField(DBGridEh->column(i), sales ? "SMONEY" : "MONEY")) {
            total = DBGridEh->footerSum(i);
            break;
        }
    HeadSave h = warehouseHead(*mode);
    h.columns.push_back({QStringLiteral("TOLMONEY"), QuotedStr(floatText(total))});

    const QString warehouse = CK_ID->text();
    const bool keepIds = *mode == SaveMode::Edit;
    std::vector<SaveLine> saved;
    for (lines.first(); !lines.eof(); lines.next()) {
        const Field *id = lines.findField("ID");
        const bool linked = !lines.fieldByName("NOID")->asString().trimmed().isEmpty();
        SaveLine l{.id = keepIds && id && !id->isNull() ? int(id->asInteger()) : 0,
                   .item = lines.fieldByName("WL_ID")->asString(),
                   .unit = int(lines.fieldByName("ADW")->asInteger()),
                   .quantity = lines.fieldByName("SL")->asFloat()};
        l.values = {{linkField(), linked ? QuotedStr(lines.fieldByName(linkField())->asString()) : QStringLiteral("NULL")},
                    {QStringLiteral("CK_ID"), QuotedStr(warehouse)},
                    {QStringLiteral("SL"), quotedQty(l.quantity)}};
        if (sales) {
            l.values.push_back({QStringLiteral("SJ"), quotedPrice(lines.fieldByName("SJ")->asFloat())});
            l.values.push_back({QStringLiteral("SMONEY"), quotedAmount(lines.fieldByName("SMONEY")->asFloat())});
        }
        l.values.push_back({QStringLiteral("DJ"), quotedPrice(lines.fieldByName("DJ")->asFloat())});
        l.values.push_back({QStringLiteral("MONEY"), quotedAmount(lines.fieldByName("MONEY")->asFloat())});
        l.values.push_back({QStringLiteral("NOTE"), QuotedStr(lines.fieldByName("NOTE")->asString())});
        if (!sales) {
            const Field *jdate = lines.findField("JDATE");
            const QDate day = jdate && !jdate->isNull() && U_glo().GPARAM25 ? jdate->asDateTime().date() : QDate();
            l.values.push_back({QStringLiteral("JDATE"), sqlDate(day)});
        }
        saved.push_back(std::move(l));
    }
    ExecSql(Edit1->text(), EntryMode, saveBatch(Document, h, saved, keepIds ? loaded_ : std::vector<LoadedLine>{}));
}

void DrawnEditor::SetFloatText(Field &field, const QString &text)
{
    if (Side == DrawnSide::Purchase) {
        WarehouseEditor::SetFloatText(field, text);
        return;
    }
    Tfrm_Base_Entry_Body::SetFloatText(field, text);
    const QString name = field.fieldName().toUpper();
    if (name == QLatin1String("SJ") && U_glo().GPARAM24 && PricePicker && PricePicker->isVisible() &&
        field.asFloat() == 0) {
        PricePicker->setnoid();
        return;
    }
    try {
        ClientDataSet &l = *AdoQry_Main;
        const DeliveryFigures f = recomputeDelivery(
            name, {l.fieldByName("SL")->asFloat(), l.fieldByName("DJ")->asFloat(), l.fieldByName("MONEY")->asFloat(),
                   l.fieldByName("SJ")->asFloat(), l.fieldByName("SMONEY")->asFloat()});
        if (name == QLatin1String("SL") || name == QLatin1String("SJ")) {
            l.fieldByName("MONEY")->setAsFloat(f.amount);
            l.fieldByName("SMONEY")->setAsFloat(f.saleAmount);
        } else if (name == QLatin1String("SMONEY")) {
            l.fieldByName("SJ")->setAsFloat(f.salePrice);
        }
    } catch (...) {
        // A line that cannot be recomputed keeps its values.
    }
}

void DrawnEditor::Act_QuitExecute()
{
    auto &host = PopupHost::instance();
    for (QWidget *p : {static_cast<QWidget *>(OrderPicker.data()), static_cast<QWidget *>(PricePicker.data())})
        if (p && host.isShowing(p)) {
            host.close(p);
            return;
        }
    WarehouseEditor::Act_QuitExecute();
}

void DrawnEditor::FormKeyPress(QChar &key)
{
    if (key == QChar(13) && EntryMode != kModeReadOnly && DBGridEh->view()->hasFocus()) {
        auto *col = DBGridEh->column(DBGridEh->SelectedIndex());
        ClientDataSet &l = *AdoQry_Main;
        const auto blank = [&](const char *f) { return l.fieldByName(QLatin1String(f))->asString().trimmed().isEmpty(); };
        if (col && col->Visible && isField(col, "NOID")) {
            l.checkBrowseMode();
            if (l.recNo() == l.recordCount() && !(blank("NOID") && blank("WL_ID"))) {
                l.setIndexName(QString());
                l.append();
                DBGridEh->setSelectedIndex(0);
            }
        } else if (isField(col, "WL_ID")) {
            l.checkBrowseMode();
            if (l.recNo() == l.recordCount() && !blank("WL_ID")) {
                l.setIndexName(QString());
                l.append();
                DBGridEh->setSelectedIndex(1);
            }
        }
    }
    Tfrm_Base_Entry_Body::FormKeyPress(key);
}

} // namespace tovix::trade
