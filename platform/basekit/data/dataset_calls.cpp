/*
 * Adapts the result-set data calls to the client dataset. Each query or login call first runs into
 * a plain ResultSet, and only when the call worked is that set moved into the dataset with
 * loadFromResultSet. The row checks wrap the dataset in DataSetRows, so the shared checks read its
 * rows by field name. ApplyUpdate turns the dataset's delta into a ChangeLog through
 * changeLogFromDelta before the change-log writer gets it.
 */
#include "platform/basekit/data/dataset_calls.h"

#include <utility>

namespace tovix::basekit {

// The position and text arguments after sqlText are not passed on: the inner call always gets 0, 0
// and empty texts, and only batchFlag is carried. When the inner call answers 0, the dataset is
// left untouched.
int opensql(data::ClientDataSet &dataSet, const QString &modId, const QString &sqlText, int, int, const QString &,
            const QString &, bool batchFlag)
{
    ResultSet rs;
    if (!opensql(rs, modId, sqlText, 0, 0, {}, {}, batchFlag))
        return 0;
    dataSet.loadFromResultSet(std::move(rs));
    return 1;
}

// The same as opensql, with the time-out handed through unchanged.
int POSOpenSql(data::ClientDataSet &dataSet, const QString &modId, const QString &sqlText, int, int, const QString &,
               const QString &, bool batchFlag, int timeoutSeconds)
{
    ResultSet rs;
    if (!POSOpenSql(rs, modId, sqlText, 0, 0, {}, {}, batchFlag, timeoutSeconds))
        return 0;
    dataSet.loadFromResultSet(std::move(rs));
    return 1;
}

int ThrGetLogin(data::ClientDataSet &dataSet, const QString &userCode, const QString &md5, const QString &dbName,
                const QString &adapter)
{
    ResultSet rs;
    // The answer is passed on as it is. A wrong password answers non-zero with no row, and that
    // empty set is still loaded, as is a stand-alone server's ERRID/ERRMSG row.
    const int r = ThrGetLogin(rs, userCode, md5, dbName, adapter);
    if (r)
        dataSet.loadFromResultSet(std::move(rs));
    return r;
}

QVariant DataSetRows::value(int row, const QString &field) const
{
    // A field name the dataset does not know gives an invalid QVariant for every row rather than
    // an error.
    const data::Field *f = ds_.findField(field);
    return f ? ds_.valueAt(row, f->index()) : QVariant();
}

// The third argument is dropped; the shared check gets its default.
void checkDatamore(const data::ClientDataSet &dataSet, const QString &field, const QString &)
{
    checkDatamore(DataSetRows(dataSet), field);
}

void checkCoSeng(const data::ClientDataSet &dataSet, const QString &linkField, const QString &itemField)
{
    checkCoSeng(DataSetRows(dataSet), linkField, itemField);
}

// Walks the delta entries in order. An Unmodified entry yields no change row; it is only kept as
// the before-image of the entry that follows it.
ChangeLog changeLogFromDelta(const data::DataPacket &delta)
{
    using data::UpdateStatus;
    ChangeLog log;
    for (const auto &f : delta.fields)
        log.fields.push_back(f.name);
    const std::vector<QVariant> *before = nullptr; // old values of the next Modified entry
    for (const auto &row : delta.rows) {
        ChangeLog::Row out;
        switch (row.status) {
        case UpdateStatus::Unmodified:
            before = &row.values;
            continue;
        case UpdateStatus::Modified:
            out.kind = ChangeLog::Kind::Modified;
            // A Modified entry right after an Unmodified one takes that entry's values as its old
            // values; otherwise it uses its own original values.
            out.oldValues = before ? *before : row.original;
            out.newValues = row.values;
            // A field counts as changed when its new value is valid. For example, values {invalid,
            // 12.5} give changed {false, true}.
            for (size_t i = 0; i < row.values.size(); ++i)
                out.changed.push_back(row.values[i].isValid());
            break;
        case UpdateStatus::Inserted:
            out.kind = ChangeLog::Kind::Inserted;
            out.newValues = row.values;
            break;
        case UpdateStatus::Deleted:
            out.kind = ChangeLog::Kind::Deleted;
            // A deleted entry with no original values falls back to its current values as the old
            // ones.
            out.oldValues = row.original.empty() ? row.values : row.original;
            break;
        }
        // The before-image pairs only with the entry right after it. Clearing it here keeps a
        // later Modified entry from taking a stale image.
        before = nullptr;
        log.rows.push_back(std::move(out));
    }
    return log;
}

QString ApplyUpdate(const QString &modId, const QString &table, const QString &keyField,
                    const data::ClientDataSet &dataSet)
{
    return ApplyUpdate(modId, table, keyField, changeLogFromDelta(dataSet.delta()));
}

} // namespace tovix::basekit
