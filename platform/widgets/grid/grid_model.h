#pragma once
// GridModel: the grid's one model over the dataset: rows, cells, writes through the fields.
#include "platform/widgets/grid/db_grid.h"

#include <QAbstractTableModel>

namespace tovix::widgets {

class GridModel : public QAbstractTableModel, public data::DataSetObserver {
    Q_OBJECT
public:
    explicit GridModel(TDBGridEh *grid);
    ~GridModel() override;

    void attach(data::ClientDataSet *ds);
    void columnsReset();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void dataSetEvent(data::ClientDataSet &ds, const data::DataSetEvent &e) override;

    // Writes through the dataset at row; false (and the error reported) when refused.
    bool writeCell(int row, int col, const std::function<void(data::Field &)> &write);

private:
    int liveRowCount() const;

    TDBGridEh *grid_;
    data::ClientDataSet *ds_ = nullptr;
    int rows_ = 0; // as last told to the views: nothing changes while controls are disabled
    bool resetting_ = false;
    bool inserting_ = false;
    bool removing_ = false;
};

} // namespace tovix::widgets
