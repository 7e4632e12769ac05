#pragma once
// A table model over a client dataset: one column per field (field order),
// one row per visible record in the dataset's current order.
//
// Editing through the model is typed input: setData(EditRole) moves the
// dataset to the row (posting a pending edit elsewhere), puts it in edit state
// and calls the field's setText, so set-text handlers run. The record stays in
// edit state until the dataset is posted or moved.
#include "platform/data/client_dataset.h"

#include <QAbstractTableModel>

namespace tovix::widgets {

class DataSetModel : public QAbstractTableModel, private DataSetObserver {
    Q_OBJECT
public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // the field's value as stored (NULL: invalid QVariant)
    };

    explicit DataSetModel(ClientDataSet *ds, QObject *parent = nullptr);
    ~DataSetModel() override;

    ClientDataSet *dataSet() const { return ds_; }
    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;
    int currentRow() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);
    void stateChanged();
    // Typed input that the dataset refused (the message is for the user).
    void editFailed(const QString &message);

private:
    void dataSetEvent(ClientDataSet &ds, const DataSetEvent &e) override;

    ClientDataSet *ds_;
    int rows_ = 0;
    int cols_ = 0;
    bool resetting_ = false;
};

} // namespace tovix::widgets
