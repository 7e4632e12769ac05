/*
 * Implements the item picker popup and the barcode prompt. The picker reads the warehouse and
 * customer from the editor controls given to init, and refdate lists matching items on every show
 * and text change. On Enter or a double click, pick re-reads the chosen unit with findItemUnit and
 * writes it into the lines data set as a filled, posted line. The barcode prompt is a dialog with
 * one length-limited edit whose Enter presses OK.
 */
#include "platform/basekit/forms/item_picker.h"

#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/pickers.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/support/popup_host.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tovix::basekit {

using tovix::data::ClientDataSet;
using tovix::data::DataSetState;

QString controlText(const QWidget *w)
{
    // A null control gives an empty text; widgets other than a line edit or combo box are read
    // through their text property.
    if (!w)
        return {};
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    return w->property("text").toString();
}

// ---------------------------------------------------------------- item picker

TFrm_Sys_GETCK_WL::TFrm_Sys_GETCK_WL(QWidget *owner) : TFrm_Base_Common(owner)
{
    // The list has five read-only columns with whole-row single selection; typing in the search
    // edit refreshes it, and a double click picks that row.
    setCaption(QStringLiteral("商品选择"));
    auto *lay = new QVBoxLayout(this);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName("SearchEdit");
    List = new QTableWidget(0, 5, this);
    List->setObjectName("List");
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->verticalHeader()->setVisible(false);
    // The codes, barcodes and units keep the room of what they hold; the
    // name takes the rest, so nothing scrolls sideways.
    const int digit = List->fontMetrics().horizontalAdvance(QLatin1Char('8'));
    // Column widths come from digit counts (column 0: 14, 2: 8, 3: 5, 4: 14) times the width of
    // "8", plus 12 pixels of margin; column 1 stretches.
    for (const auto &[column, chars] : {std::pair{0, 14}, std::pair{2, 8}, std::pair{3, 5}, std::pair{4, 14}})
        List->setColumnWidth(column, chars * digit + 12);
    List->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Lab_Info = new QLabel(this);
    Lab_Info->setObjectName("Lab_Info");
    lay->addWidget(SearchEdit);
    lay->addWidget(List);
    lay->addWidget(Lab_Info);
    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { runFormAction([this] { refdate(); }); });
    connect(List, &QTableWidget::cellDoubleClicked, this, [this](int r) { runFormAction([this, r] { pick(r); }); });
    resize(520, 260);
}

void TFrm_Sys_GETCK_WL::init(ClientDataSet *lines, QWidget *warehouseEdit, const QString &module, const QString &,
                             const QString &, QWidget *customerEdit)
{
    // The pointers are kept, not owned. A null warehouse editor means no warehouse is required,
    // and a null customer editor gives an empty customer.
    lines_ = lines;
    warehouseEdit_ = warehouseEdit;
    customerEdit_ = customerEdit;
    profile_ = itemProfile(module);
}

QString TFrm_Sys_GETCK_WL::warehouse() const
{
    // Modules whose profile does not use a warehouse always search and price with an empty
    // warehouse.
    return profile_.usesWarehouse ? controlText(warehouseEdit_).trimmed() : QString();
}

bool TFrm_Sys_GETCK_WL::needsWarehouse() const { return profile_.usesWarehouse && warehouseEdit_; }

void TFrm_Sys_GETCK_WL::refdate()
{
    // The old rows are cleared first, so a pick never reaches rows of an earlier search.
    rows_ = {};
    List->setRowCount(0);
    Lab_Info->clear();
    if (needsWarehouse() && warehouse().isEmpty()) {
        Lab_Info->setText(QStringLiteral("请选择仓库!"));
        return;
    }
    // GPARAM22 puts the item code (result column 0) first and the barcode (column 4) last, or the
    // other way round. The unit name is result column 6, and the ADW in column 3 stays hidden for
    // pick.
    const bool byItemCode = U_glo().GPARAM22;
    opensql(rows_, itemSearchSql(warehouse(), SearchEdit->text(), byItemCode));
    List->setHorizontalHeaderLabels({byItemCode ? QStringLiteral("商品编号") : QStringLiteral("条码"),
                                     QStringLiteral("商品名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                                     byItemCode ? QStringLiteral("条码") : QStringLiteral("商品编号")});
    List->setRowCount(int(rows_.rows.size()));
    for (size_t r = 0; r < rows_.rows.size(); ++r) {
        const auto &v = rows_.rows[r];
        const QString cells[] = {v[byItemCode ? 0 : 4].toString(), v[1].toString(), v[2].toString(),
                                 v[6].toString(), v[byItemCode ? 4 : 0].toString()};
        for (int c = 0; c < 5; ++c)
            List->setItem(int(r), c, new QTableWidgetItem(cells[c]));
    }
    if (!rows_.rows.empty())
        List->selectRow(0);
}

bool TFrm_Sys_GETCK_WL::pick(int row)
{
    // No lines data set, or a row outside the listed rows (including -1 when none is current),
    // picks nothing.
    if (!lines_ || row < 0 || size_t(row) >= rows_.rows.size())
        return false;
    if (needsWarehouse() && warehouse().isEmpty()) {
        DISPINFO(QStringLiteral("请选择仓库!"), MsgNotice);
        return false;
    }
    LineContext ctx;
    ctx.profile = profile_;
    // UserParam1, when set, replaces the module as the id of the data calls.
    ctx.moduleId = UserParam1.isEmpty() ? profile_.module : UserParam1;
    ctx.warehouse = warehouse();
    ctx.customer = controlText(customerEdit_).trimmed();
    ctx.pricePolicy = U_glo().GPARAM26;
    // The nearest enclosing entry body editor decides withStock; with none it stays false.
    for (QObject *o = parent(); o; o = o->parent())
        if (auto *editor = qobject_cast<Tfrm_Base_Entry_Body *>(o)) {
            ctx.withStock = editor->StockFlag == 2;
            break;
        }
    // The unit is read again by its ADW, so the line gets the prices and stock of the full unit
    // query rather than just the listed columns.
    const auto unit = findItemUnit(requireDataAccess(), ctx.moduleId, rows_.rows[size_t(row)][3].toLongLong(),
                                   ctx.warehouse);
    if (!unit)
        return false;
    if (!lines_->active())
        lines_->createDataSet();
    auto emptyItem = [this] {
        auto *wl = lines_->findField("WL_ID");
        return !lines_->isEmpty() && (!wl || wl->asString().trimmed().isEmpty());
    };
    try {
        // A blank line already being inserted is filled directly. Otherwise pending edits are
        // posted, a current row without an item is edited, and any other row gets a new line
        // appended.
        if (!(lines_->state() == DataSetState::Insert && emptyItem())) {
            lines_->checkBrowseMode();
            if (emptyItem())
                lines_->edit();
            else
                lines_->append();
        }
        fillLine(requireDataAccess(), *lines_, ctx, *unit, true);
        lines_->post();
    } catch (...) {
        if (lines_->state() == DataSetState::Edit || lines_->state() == DataSetState::Insert)
            lines_->cancel();
        throw;
    }
    return true;
}

void TFrm_Sys_GETCK_WL::closePicker()
{
    // A picker shown through the popup host is closed there; otherwise it is just hidden.
    auto &host = tovix::widgets::PopupHost::instance();
    if (host.isShowing(this))
        host.close(this);
    else
        hide();
}

bool TFrm_Sys_GETCK_WL::eventFilter(QObject *watched, QEvent *event)
{
    return keepPickerKeys(this, watched, event) || TFrm_Base_Common::eventFilter(watched, event);
}

void TFrm_Sys_GETCK_WL::showEvent(QShowEvent *event)
{
    TFrm_Base_Common::showEvent(event);
    // Each show refreshes the list, picking up the current warehouse and any typed text.
    runFormAction([this] { refdate(); });
}

void TFrm_Sys_GETCK_WL::FormKeyDown(int &key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Setting key to 0 marks it handled; Enter picks the list's current row.
        key = 0;
        pick(List->currentRow());
    } else if (key == Qt::Key_Escape) {
        key = 0;
        closePicker();
    } else if (key == Qt::Key_Down && stepIntoList(SearchEdit, List)) {
        key = 0;
    }
}

// ---------------------------------------------------------------- barcode prompt

TFrm_Sys_TMInput::TFrm_Sys_TMInput(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("条码录入"));
    auto *label = new QLabel(QStringLiteral("条码:"), ClientPanel);
    Edit1 = new QLineEdit(ClientPanel);
    Edit1->setObjectName("Edit1");
    // The barcode edit is limited to a stored length of 30.
    tovix::widgets::limitStoredLength(Edit1, 30);
    Lab_Last = new QLabel(ClientPanel);
    Lab_Last->setObjectName("Lab_Last");
    ClientLayout->addWidget(label);
    ClientLayout->addWidget(Edit1);
    ClientLayout->addWidget(Lab_Last);
    resize(300, 140);
}

void TFrm_Sys_TMInput::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        // Enter goes through the OK button's click, so both paths run the same handler.
        btn_ok->click();
        return;
    }
    TFrm_Base_Dialog::FormKeyDown(key, mods);
}

void TFrm_Sys_TMInput::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    // The modal result is set only after the base OK handler has run.
    setModalResult(mrOk);
}

} // namespace tovix::basekit
