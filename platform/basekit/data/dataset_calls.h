#pragma once
// The data calls on the client dataset: thin adapters over dataop.h.
#include "platform/basekit/data/dataop.h"
#include "platform/data/client_dataset.h"

namespace tovix::basekit {

int opensql(widgets::ClientDataSet &dataSet, const QString &modId, const QString &sqlText, int = 0, int = 0,
            const QString & = {}, const QString & = {}, bool batchFlag = false);
int POSOpenSql(widgets::ClientDataSet &dataSet, const QString &modId, const QString &sqlText, int, int,
               const QString &, const QString &, bool batchFlag, int timeoutSeconds);
int ThrGetLogin(widgets::ClientDataSet &dataSet, const QString &userCode, const QString &md5, const QString &dbName,
                const QString &adapter);

// The visible rows of a dataset for checkDatamore and checkCoSeng.
class DataSetRows : public RowAccess {
public:
    explicit DataSetRows(const widgets::ClientDataSet &ds) : ds_(ds) {}
    int rowCount() const override { return ds_.recordCount(); }
    QVariant value(int row, const QString &field) const override;

private:
    const widgets::ClientDataSet &ds_;
};

void checkDatamore(const widgets::ClientDataSet &dataSet, const QString &field, const QString & = {});
void checkCoSeng(const widgets::ClientDataSet &dataSet, const QString &linkField, const QString &itemField);

// A dataset's delta (ClientDataSet::delta()) as a neutral change log.
ChangeLog changeLogFromDelta(const widgets::DataPacket &delta);
// ApplyUpdate on the pending changes of a dataset.
QString ApplyUpdate(const QString &modId, const QString &table, const QString &keyField,
                    const widgets::ClientDataSet &dataSet);

} // namespace tovix::basekit
