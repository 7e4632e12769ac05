/*
 * Adapts a ClientDataSet to Qt's flat table model. Row and column counts are cached in rows_ and
 * cols_ and change only between the begin and end calls driven by the dataset's observer events,
 * so a view never sees counts it was not told about. Cell reads use the dataset's per-row
 * accessors without moving its cursor. setData moves the cursor to the target record, enters edit
 * state, feeds the value through the field setters, and turns errors into editFailed. The model
 * registers as an observer on construction and unregisters on destruction, unless the Destroyed
 * event has already cleared the pointer.
 */
#include "platform/widgets/dataset/dataset_model.h"

#include "platform/core/silent_abort.h"

namespace tovix::widgets {

DataSetModel::DataSetModel(ClientDataSet *ds, QObject *parent) : QAbstractTableModel(parent), ds_(ds)
{
    if (ds_) {
        ds_->addObserver(this);
        // An inactive dataset shows no rows, though its fields still give the columns.
        rows_ = ds_->active() ? ds_->recordCount() : 0;
        cols_ = ds_->fieldCount();
    }
}

DataSetModel::~DataSetModel()
{
    if (ds_)
        ds_->removeObserver(this);
}

Field *DataSetModel::fieldAt(int column) const
{
    // cols_ is checked as well as the live field count, so a field not yet announced by a reset
    // stays invisible to the view.
    if (!ds_ || column < 0 || column >= cols_ || column >= ds_->fieldCount())
        return nullptr;
    return ds_->field(column);
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    const Field *f = ds_ ? ds_->findField(fieldName) : nullptr;
    // A field beyond the announced columns gives -1 until the next reset.
    return f && f->index() < cols_ ? f->index() : -1;
}

int DataSetModel::currentRow() const
{
    // recNo is 1-based, so the first record is row 0; with no dataset, or an inactive one, the
    // result is -1.
    return ds_ && ds_->active() ? ds_->recNo() - 1 : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cols_;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    const Field *f = fieldAt(index.column());
    // The row is checked against the live record count, not rows_, so a stale index returns an
    // invalid value instead of reading past the data.
    if (!f || !index.isValid() || index.row() >= ds_->recordCount())
        return QVariant();
    const int row = index.row();
    const int col = index.column();
    try {
        switch (role) {
        case Qt::DisplayRole:
            // A boolean shows only its check box, so its display text is empty and its state comes
            // from CheckStateRole.
            if (f->dataType() == FieldType::Boolean)
                return QString();
            // displayTextAt applies the field's display format (2.5 shows as 2.50), while
            // EditRole's textAt gives the plain 2.5.
            return ds_->displayTextAt(row, col);
        case Qt::EditRole:
            if (f->dataType() == FieldType::Boolean)
                return ds_->valueAt(row, col).toBool();
            return ds_->textAt(row, col);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(f->alignment() | Qt::AlignVCenter));
        case Qt::CheckStateRole:
            if (f->dataType() != FieldType::Boolean)
                return QVariant();
            return ds_->valueAt(row, col).toBool() ? Qt::Checked : Qt::Unchecked;
        case ValueRole:
            return ds_->valueAt(row, col);
        default:
            return QVariant();
        }
    } catch (const std::exception &) {
        return QVariant(); // a failing calculated field shows empty
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    const Field *f = fieldAt(section);
    return f ? QVariant(f->displayLabel()) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    const Field *f = fieldAt(index.column());
    if (!f || !index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A calculated field is never writable, even when not marked read-only. A writable boolean is
    // checkable rather than editable, so a view toggles it instead of opening an editor.
    const bool writable = !f->readOnly() && f->fieldKind() != FieldKind::Calculated;
    if (writable) {
        if (f->dataType() == FieldType::Boolean)
            fl |= Qt::ItemIsUserCheckable;
        else
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *f = fieldAt(index.column());
    if (!f || !index.isValid() || index.row() >= ds_->recordCount())
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    try {
        // The row's record, even when leaving the current one moves rows
        // (a pending new line that was never filled in is dropped).
        const int target = ds_->bookmarkAt(index.row());
        // If the move is refused, nothing is edited and false is returned.
        if (ds_->bookmark() != target && !ds_->gotoBookmark(target))
            return false;
        ds_->edit();
        // A check state arrives as an int compared with Qt::Checked, and a real bool in EditRole
        // goes to setAsBoolean. Anything else is typed text through setText, so the field's
        // set-text handler runs.
        if (role == Qt::CheckStateRole)
            f->setAsBoolean(value.toInt() == Qt::Checked);
        else if (f->dataType() == FieldType::Boolean && value.metaType().id() == QMetaType::Bool)
            f->setAsBoolean(value.toBool());
        else
            f->setText(value.toString());
        return true;
    } catch (const tovix::SilentAbort &) {
        return false;
    } catch (const DataSetError &e) {
        emit editFailed(e.message());
        return false;
    } catch (const std::exception &e) {
        emit editFailed(QString::fromUtf8(e.what()));
        return false;
    }
}

void DataSetModel::dataSetEvent(ClientDataSet &, const DataSetEvent &e)
{
    switch (e.kind) {
    case DataSetEvent::AboutToReset:
        // The dataset may send AboutToReset then Reset, or Reset alone; resetting_ makes
        // beginResetModel run exactly once for each endResetModel.
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
        break;
    case DataSetEvent::Reset:
        if (!resetting_)
            beginResetModel();
        resetting_ = false;
        // The counts are refreshed only between begin and end, as Qt's reset contract requires.
        rows_ = ds_->active() ? ds_->recordCount() : 0;
        cols_ = ds_->fieldCount();
        endResetModel();
        break;
    case DataSetEvent::AboutToInsertRow:
        // Each insert or remove event covers one row. rows_ changes only at the matching end call,
        // so during the begin call the count still matches the old data.
        beginInsertRows(QModelIndex(), e.row, e.row);
        break;
    case DataSetEvent::RowInserted:
        ++rows_;
        endInsertRows();
        break;
    case DataSetEvent::AboutToRemoveRow:
        beginRemoveRows(QModelIndex(), e.row, e.row);
        break;
    case DataSetEvent::RowRemoved:
        --rows_;
        endRemoveRows();
        break;
    case DataSetEvent::RowChanged:
        // Changes outside the announced rows, or with no columns, are ignored instead of emitting
        // an invalid range.
        if (e.row >= 0 && e.row < rows_ && cols_ > 0)
            emit dataChanged(index(e.row, 0), index(e.row, cols_ - 1));
        break;
    case DataSetEvent::CurrentChanged:
        emit currentRowChanged(e.row);
        break;
    case DataSetEvent::StateChanged:
        emit stateChanged();
        break;
    case DataSetEvent::Destroyed:
        // The model resets to empty and clears ds_, so every accessor sees null and the destructor
        // does not unregister from a destroyed dataset.
        beginResetModel();
        ds_ = nullptr;
        rows_ = cols_ = 0;
        resetting_ = false;
        endResetModel();
        break;
    }
}

} // namespace tovix::widgets
