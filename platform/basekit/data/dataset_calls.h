#pragma once
// The data calls on the client dataset: thin adapters over dataop.h.
#include "platform/basekit/data/dataop.h"
#include "platform/data/client_dataset.h"

namespace tovix::basekit {

int opensql(data::ClientDataSet &dataSet, const QString &modId, const QString &sqlText, int = 0, int = 0,
            const QString & = {}, const QString & = {}, bool batchFlag = false);
int POSOpenSql(data::ClientDataSet &dataSet, const QString &modId, const QString &sqlText, int, int,
               const QString &, const QString &, bool batchFlag, int timeoutSeconds);
int ThrGetLogin(data::ClientDataSet &dataSet, const QString &userCode, const QString &md5, const QString &dbName,
                const QString &adapter);

// The visible rows of a dataset for checkDatamore and checkCoSeng.
class DataSetRows : public RowAccess {
public:
    explicit DataSetRows(const data::ClientDataSet &ds) : ds_(ds) {}
    int rowCount() const override { return ds_.recordCount(); }
    QVariant value(int row, const QString &field) const override;

private:
    const data::ClientDataSet &ds_;
};

void checkDatamore(const data::ClientDataSet &dataSet, const QString &field, const QString & = {});
void checkCoSeng(const data::ClientDataSet &dataSet, const QString &linkField, const QString &itemField);

// A dataset's delta (ClientDataSet::delta()) as a neutral change log.
ChangeLog changeLogFromDelta(const data::DataPacket &delta);
// ApplyUpdate on the pending changes of a dataset.
QString ApplyUpdate(const QString &modId, const QString &table, const QString &keyField,
                    const data::ClientDataSet &dataSet);

} // namespace tovix::basekit
