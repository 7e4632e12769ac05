#include "platform/widgets/grid/grid_model.h"

#include "platform/widgets/grid/grid_rules.h"
#include "platform/widgets/grid/grid_view.h"

#include <algorithm>

namespace tovix::widgets {

GridModel::GridModel(TDBGridEh *grid) : QAbstractTableModel(grid), grid_(grid) {}

GridModel::~GridModel()
{
    if (ds_)
        ds_->removeObserver(this);
}

void GridModel::attach(data::ClientDataSet *ds)
{
    beginResetModel();
    if (ds_)
        ds_->removeObserver(this);
    ds_ = ds;
    if (ds_)
        ds_->addObserver(this);
    rows_ = liveRowCount();
    endResetModel();
}

void GridModel::columnsReset()
{
    beginResetModel();
    rows_ = liveRowCount();
    endResetModel();
}

int GridModel::liveRowCount() const
{
    return ds_ && ds_->active() ? ds_->recordCount() : 0;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : grid_->columnCount();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !ds_)
        return {};
    TColumnEh *c = grid_->column(index.column());
    if (!c)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return grid_->cellText(index.row(), index.column());
    case Qt::EditRole: {
        data::Field *f = c->field();
        return f ? ds_->textAt(index.row(), f->index()) : QVariant();
    }
    case Qt::CheckStateRole: {
        data::Field *f = c->field();
        if (!c->Checkboxes || !f)
            return {};
        return ds_->valueAt(index.row(), f->index()).toBool() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::BackgroundRole:
        return grid_->cellParams(index.row(), index.column(), false, false).background;
    case Qt::ForegroundRole:
        return grid_->cellParams(index.row(), index.column(), false, false).fontColor;
    case Qt::FontRole:
        return grid_->cellParams(index.row(), index.column(), false, false).font;
    case Qt::TextAlignmentRole:
        return int(grid_->cellParams(index.row(), index.column(), false, false).alignment);
    default:
        return {};
    }
}

bool GridModel::writeCell(int row, int col, const std::function<void(data::Field &)> &write)
{
    TColumnEh *c = grid_->column(col);
    data::Field *f = c ? c->field() : nullptr;
    if (!f || !ds_)
        return false;
    try {
        if (ds_->recNo() != row + 1) {
            grid_->syncing_ = true;
            grid_->moveDataSetTo(row);
            grid_->syncing_ = false;
        }
        if (ds_->state() == data::DataSetState::Browse)
            ds_->edit();
        write(*f);
        return true;
    } catch (const data::DataSetError &e) {
        grid_->syncing_ = false;
        grid_->reportError(e.message());
        return false;
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !grid_->cellEditable(index.row(), index.column()))
        return false;
    if (role == Qt::CheckStateRole)
        return writeCell(index.row(), index.column(), [&](data::Field &f) {
            f.setValue(value.toInt() == Qt::Checked);
        });
    if (role == Qt::EditRole) {
        const QString text = value.toString();
        TColumnEh *c = grid_->column(index.column());
        data::Field *f = c ? c->field() : nullptr;
        if (f && ds_->textAt(index.row(), f->index()) == text && ds_->recNo() == index.row() + 1 &&
            ds_->state() == data::DataSetState::Browse)
            return true; // nothing typed
        return writeCell(index.row(), index.column(), [&](data::Field &fld) { fld.setText(text); });
    }
    return false;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_->cellEditable(index.row(), index.column())) {
        TColumnEh *c = grid_->column(index.column());
        fl |= c && c->Checkboxes ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return fl;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal) {
        TColumnEh *c = grid_->column(section);
        return c ? c->displayTitle() : QVariant();
    }
    return grid_->ShowSerialNo() ? grid_rules::serialNoText(section + 1) : QString();
}

void GridModel::dataSetEvent(data::ClientDataSet &, const data::DataSetEvent &e)
{
    switch (e.kind) {
    case data::DataSetEvent::AboutToReset:
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
        break;
    case data::DataSetEvent::Reset:
        if (!resetting_)
            beginResetModel();
        resetting_ = false;
        if (grid_->defaultColumns_)
            grid_->rebuildDefaultColumns();
        rows_ = liveRowCount();
        endResetModel();
        grid_->invalidateFooters();
        grid_->applyColumnLayout();
        grid_->updateIndicatorWidth();
        grid_->syncCurrentFromDataSet();
        break;
    case data::DataSetEvent::AboutToInsertRow:
        inserting_ = true;
        beginInsertRows({}, e.row, e.row + std::max(1, e.count) - 1);
        break;
    case data::DataSetEvent::RowInserted:
        if (inserting_) {
            rows_ += std::max(1, e.count);
            endInsertRows();
        } else {
            columnsReset();
        }
        inserting_ = false;
        grid_->invalidateFooters();
        grid_->updateIndicatorWidth();
        break;
    case data::DataSetEvent::AboutToRemoveRow:
        removing_ = true;
        beginRemoveRows({}, e.row, e.row);
        break;
    case data::DataSetEvent::RowRemoved:
        if (removing_) {
            --rows_;
            endRemoveRows();
        } else {
            columnsReset();
        }
        removing_ = false;
        grid_->invalidateFooters();
        grid_->updateIndicatorWidth();
        break;
    case data::DataSetEvent::RowChanged: {
        const int last = columnCount() - 1;
        if (e.row >= 0 && last >= 0) {
            // The next row too: a hidden repeated value may show again.
            const int to = std::min(e.row + 1, rowCount() - 1);
            if (e.row <= to)
                emit dataChanged(index(e.row, 0), index(to, last));
        } else {
            grid_->view_->viewport()->update();
        }
        grid_->invalidateFooters();
        break;
    }
    case data::DataSetEvent::CurrentChanged:
        grid_->syncCurrentFromDataSet();
        break;
    case data::DataSetEvent::StateChanged:
        grid_->invalidateFooters();
        break;
    case data::DataSetEvent::Destroyed:
        beginResetModel();
        ds_ = nullptr;
        grid_->ds_ = nullptr;
        rows_ = 0;
        endResetModel();
        break;
    }
}

} // namespace tovix::widgets
