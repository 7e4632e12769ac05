/*
 * Holds the unit picker and the sort dialog used with line grids, plus two key helpers the pickers
 * share. Each time the unit picker is shown, it queries the current line's item units into units_.
 * On Enter or a double click, it writes the chosen row's unit columns into the line and runs
 * OnPicked. The sort dialog lists the grid's visible columns, checked according to an order text.
 * It rebuilds the text from the checks and, on OK, applies it to the grid's data set as an index
 * named SortOrder.
 */
#include "platform/basekit/forms/pickers.h"

#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QHeaderView>
#include <algorithm>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tovix::basekit {

bool keepPickerKeys(QWidget *picker, QObject *watched, QEvent *event)
{
    // Accepting a ShortcutOverride makes Qt deliver the key to the focused widget as a plain key
    // press instead of matching shortcuts.
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // Only the picker and its children are covered; other widgets of the editor keep their
    // shortcuts.
    if (w != picker && !picker->isAncestorOf(w))
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    event->accept();
    return true;
}

bool stepIntoList(QLineEdit *search, QTableWidget *list)
{
    if (!search->hasFocus() || list->rowCount() == 0)
        return false;
    const int row = list->currentRow();
    list->setFocus(Qt::OtherFocusReason);
    // Example: three rows and none current selects row 0; with row 2 current it stays on row 2,
    // the last.
    list->selectRow(row < 0 ? 0 : std::min(row + 1, list->rowCount() - 1));
    return true;
}

// ---------------------------------------------------------------- unit picker

TFrm_Sys_GETDW::TFrm_Sys_GETDW(QWidget *owner) : TFrm_Base_Common(owner)
{
    setCaption(QStringLiteral("单位选择"));
    auto *lay = new QVBoxLayout(this);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName("SearchEdit");
    List = new QTableWidget(0, 3, this);
    List->setObjectName("List");
    List->setHorizontalHeaderLabels({QStringLiteral("单位"), QStringLiteral("换算"), QStringLiteral("条码")});
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->verticalHeader()->setVisible(false);
    lay->addWidget(SearchEdit);
    lay->addWidget(List);
    connect(List, &QTableWidget::cellDoubleClicked, this, [this](int r) { pick(r); });
    resize(260, 200);
}

void TFrm_Sys_GETDW::init(tovix::data::ClientDataSet *lines, const QString &moduleId)
{
    lines_ = lines;
    if (!moduleId.isEmpty())
        UserParam1 = moduleId;
}

void TFrm_Sys_GETDW::RefreshList()
{
    // Result and table are emptied first, so every early return leaves an empty list that pick()
    // refuses.
    units_ = {};
    List->setRowCount(0);
    if (!lines_ || !lines_->active() || lines_->isEmpty())
        return;
    auto *item = lines_->findField("WL_ID");
    if (!item || item->asString().trimmed().isEmpty())
        return;
    // Columns 0 ADW and 1 DW_ID are kept for pick(); 2 DW_NAME, 3 ABASE and 4 TM fill the three
    // shown columns. The trimmed item id goes through QuotedStr.
    const QString sql = "SELECT D1801DW.ADW, D1801DW.DW_ID, D1003.DW_NAME, D1801DW.ABASE, D1801DW.TM FROM D1801DW "
                        "LEFT OUTER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID WHERE (D1801DW.WL_ID = " +
                        QuotedStr(item->asString().trimmed()) + ") ORDER BY D1801DW.ABASE";
    opensql(units_, sql);
    List->setRowCount(int(units_.rows.size()));
    for (size_t r = 0; r < units_.rows.size(); ++r) {
        List->setItem(int(r), 0, new QTableWidgetItem(units_.rows[r][2].toString()));
        List->setItem(int(r), 1, new QTableWidgetItem(units_.rows[r][3].toString()));
        List->setItem(int(r), 2, new QTableWidgetItem(units_.rows[r][4].toString()));
    }
    // The first unit is highlighted so Enter picks it straight away.
    if (!units_.rows.empty())
        List->selectRow(0);
}

bool TFrm_Sys_GETDW::pick(int row)
{
    // A row of -1 (no current row) or past units_ returns false and leaves the picker open.
    if (!lines_ || row < 0 || size_t(row) >= units_.rows.size())
        return false;
    const auto &u = units_.rows[size_t(row)];
    // Only a browsing line is put into edit; a line already being inserted or edited keeps its
    // state.
    if (lines_->state() == tovix::data::DataSetState::Browse)
        lines_->edit();
    // ADW must exist on the line; DW_ID and DW_NAME are set only when the data set has them.
    lines_->fieldByName("ADW")->setValue(u[0]);
    if (auto *f = lines_->findField("DW_ID"))
        f->setValue(u[1]);
    if (auto *f = lines_->findField("DW_NAME"))
        f->setValue(u[2]);
    // OnPicked runs before hide(), with the line's new unit already written.
    if (OnPicked)
        OnPicked();
    hide();
    return true;
}

void TFrm_Sys_GETDW::showEvent(QShowEvent *event)
{
    TFrm_Base_Common::showEvent(event);
    // Refreshed on every show, so the list follows whichever line is current at that moment.
    runFormAction([this] { RefreshList(); });
}

bool TFrm_Sys_GETDW::eventFilter(QObject *watched, QEvent *event)
{
    // keepPickerKeys runs first so Enter and Esc reach FormKeyDown instead of the editor's
    // shortcuts.
    return keepPickerKeys(this, watched, event) || TFrm_Base_Common::eventFilter(watched, event);
}

void TFrm_Sys_GETDW::FormKeyDown(int &key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        pick(List->currentRow());
    } else if (key == Qt::Key_Escape) {
        key = 0;
        hide();
    } else if (key == Qt::Key_Down && stepIntoList(SearchEdit, List)) {
        key = 0;
    }
}

// ---------------------------------------------------------------- sort dialog

TFrm_Sys_SortOrder::TFrm_Sys_SortOrder(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("排序"));
    Columns = new QListWidget(ClientPanel);
    Columns->setObjectName("Columns");
    ClientLayout->addWidget(Columns);
    resize(260, 320);
}

QString TFrm_Sys_SortOrder::InitForm(tovix::widgets::TDBGridEh *grid, const QString &sortText)
{
    grid_ = grid;
    Columns->clear();
    // Entries are field names, with a leading '-' for descending.
    QStringList chosen = sortText.split(u';', Qt::SkipEmptyParts);
    for (int i = 0; i < grid->columnCount(); ++i) {
        auto *c = grid->column(i);
        // Hidden columns are not listed, so SortText() never includes them.
        if (!c->Visible)
            continue;
        auto *item = new QListWidgetItem(c->displayTitle(), Columns);
        item->setData(Qt::UserRole, c->FieldName);
        bool on = false, desc = false;
        // Names match case-insensitively; if a field appears twice, the last entry sets its
        // direction.
        for (const QString &s : chosen) {
            const QString name = s.startsWith(u'-') ? s.mid(1) : s;
            if (name.compare(c->FieldName, Qt::CaseInsensitive) == 0) {
                on = true;
                desc = s.startsWith(u'-');
            }
        }
        // UserRole holds the field name and UserRole + 1 the descending flag; SortText() reads
        // both back.
        item->setData(Qt::UserRole + 1, desc);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    // Cancel gives an empty text; on OK, btn_okClick() has already applied the order.
    if (ShowModal() != mrOk)
        return {};
    return SortText();
}

QString TFrm_Sys_SortOrder::SortText() const
{
    QStringList parts;
    // Text follows the list, which is in the grid's column order: grid columns A, B with sortText
    // "-B;A" come back as "A;-B".
    for (int i = 0; i < Columns->count(); ++i) {
        auto *item = Columns->item(i);
        if (item->checkState() == Qt::Checked)
            parts << (item->data(Qt::UserRole + 1).toBool() ? "-" : "") + item->data(Qt::UserRole).toString();
    }
    return parts.join(u';');
}

void TFrm_Sys_SortOrder::applySort(tovix::data::ClientDataSet &ds, const QString &sortText)
{
    QStringList fields, desc;
    // Example: "A;-B" gives fields "A;B" and descending fields "B".
    for (const QString &s : sortText.split(u';', Qt::SkipEmptyParts)) {
        const QString name = s.startsWith(u'-') ? s.mid(1) : s;
        fields << name;
        if (s.startsWith(u'-'))
            desc << name;
    }
    // Every call clears the index definitions; an empty text then stops here with the index field
    // names cleared.
    ds.clearIndexDefs();
    if (fields.isEmpty()) {
        ds.setIndexFieldNames(QString());
        return;
    }
    ds.addIndex("SortOrder", fields.join(u';'), desc.join(u';'));
    ds.setIndexName("SortOrder");
}

void TFrm_Sys_SortOrder::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    // The order is applied only when the grid has a data set; the modal result is set either way.
    if (grid_ && grid_->dataSet())
        applySort(*grid_->dataSet(), SortText());
    setModalResult(mrOk);
}

} // namespace tovix::basekit
