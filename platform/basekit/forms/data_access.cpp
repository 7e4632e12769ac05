/*
 * Forms reach their data calls through one swappable DataAccess object: an installed one if set,
 * else a static BasekitDataAccess forwarding to Basekit's functions. The DataAccess base class
 * gives default execFlagged, execNumbered, applyUpdate and openInParts built from the virtual
 * primitives, and a per-table column-length cache. The free "OrStop" helpers wrap the quiet raw
 * calls and pass any failure text to failWithError. BasekitDataAccess replaces the defaults with
 * Basekit's own single calls.
 */
#include "platform/basekit/forms/data_access.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/messages.h"
#include "platform/dataserver/protocol.h"
#include "platform/sqltext/sql_literal.h"

#include <algorithm>

namespace tovix::basekit {

namespace {
// Function-local static, so the installed object exists before any form asks for it; empty means
// none installed.
std::shared_ptr<DataAccess> &slot()
{
    static std::shared_ptr<DataAccess> d;
    return d;
}
DataAccess &basekitCalls()
{
    static BasekitDataAccess calls;
    return calls;
}
} // namespace

std::shared_ptr<DataAccess> setDataAccess(std::shared_ptr<DataAccess> access)
{
    // Swapping hands back the object that was installed before, so a test can restore it later;
    // passing null uninstalls.
    std::swap(slot(), access);
    return access;
}

QString DataAccess::applyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                               const ChangeLog &log)
{
    // Each batch ApplyUpdate builds runs through this object's execSql with an empty key and
    // operation word, so a fake's execOutcome sees it too.
    return tovix::basekit::ApplyUpdate(table, keyField, log, [&](const QString &batch) {
        return execSql(moduleId, QString(), QString(), batch);
    });
}

ExecOutcome DataAccess::execFlagged(const QString &moduleId, const QString &key, const QString &operation,
                                    const QString &sql, const ExecFlags &)
{
    // The flags are dropped: a fake has nowhere to send them.
    return execOutcome(moduleId, key, operation, sql);
}

QString DataAccess::execNumbered(const QString &moduleId, const QString &group, int digits, const QString &operation,
                                 const QString &sql, QString *number)
{
    const QString no = getNoid(moduleId, group, digits);
    // A number that is empty or only blanks counts as not drawn; no batch runs then.
    if (no.trimmed().isEmpty()) {
        const QString why = lastError();
        // When the failed getNoid left no lastError text, a fixed message is returned instead, so
        // the caller never gets an empty answer that is not "Y".
        return why.isEmpty() ? QStringLiteral("没有取到单据编号,不能保存!") : why;
    }
    // numberedBatch puts the drawn number in front of the batch, and the same number is the
    // logging key.
    const QString answer = execSql(moduleId, no, operation, tovix::dataserver::numberedBatch(no, sql));
    // Only an exact "Y" sets *number; on failure it is left untouched.
    if (answer == QLatin1String("Y"))
        *number = no;
    return answer;
}

void openSqlOrStop(DataAccess &da, const QString &moduleId, const QString &sql, tovix::ResultSet &out)
{
    if (!da.openSql(moduleId, sql, out))
        failWithError(da.lastError());
}

bool DataAccess::columnLengths(const QString &moduleId, const QString &table, ColumnLengths &out)
{
    // The name is spliced into SQL text below, so anything but a plain identifier is refused
    // before any query.
    if (!tovix::sqltext::isSqlIdentifier(table))
        return false;
    const QString key = table.toUpper();
    {
        std::lock_guard lock(lengthsMutex_);
        // A moved connection (new epoch) drops every cached table, because lengths read over the
        // old connection may not hold.
        if (lengthsEpoch_ != dataConnectionEpoch()) {
            lengths_.clear();
            lengthsEpoch_ = dataConnectionEpoch();
        }
        if (const auto it = lengths_.find(key); it != lengths_.end()) {
            out = it->second;
            // Cache hit: no query. The lock is released before the query below, so two threads may
            // both read the same table; the later store just overwrites.
            return true;
        }
    }
    tovix::ResultSet shape;
    // "where 1=0" returns no rows, only the column shape. A failed query is not cached, so the
    // next call tries again.
    if (!openSql(moduleId, QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"), shape))
        return false;
    ColumnLengths lengths;
    for (const tovix::Column &c : shape.columns)
        lengths[c.name.toUpper()] = c.type == tovix::ColumnType::Text ? std::max(c.size, 0) : 0;
    std::lock_guard lock(lengthsMutex_);
    lengths_[key] = lengths;
    out = std::move(lengths);
    return true;
}

ColumnLengths columnLengthsOrStop(DataAccess &da, const QString &moduleId, const QString &table)
{
    ColumnLengths lengths;
    // A bad table name gets its own message naming the table, since no query ran and lastError
    // would not explain it.
    if (!da.columnLengths(moduleId, table, lengths))
        failWithError(tovix::sqltext::isSqlIdentifier(table) ? da.lastError()
                                                              : QStringLiteral("无效的表名: ") + table);
    return lengths;
}

int storedLengthOrStop(DataAccess &da, const QString &moduleId, const QString &table, const QString &column)
{
    const ColumnLengths lengths = columnLengthsOrStop(da, moduleId, table);
    const auto it = lengths.find(column.toUpper());
    // A column not in the table yields 0, the same as a non-text column.
    return it == lengths.end() ? 0 : it->second;
}

QString getNoidOrStop(DataAccess &da, const QString &moduleId, const QString &group, int digits)
{
    const QString no = da.getNoid(moduleId, group, digits);
    if (no.trimmed().isEmpty()) {
        const QString why = da.lastError();
        failWithError(why.isEmpty() ? QStringLiteral("没有取到单据编号,不能保存!") : why);
    }
    return no;
}

// Falls back to the static Basekit object when nothing is installed, so this never returns null.
DataAccess *dataAccess() { return slot() ? slot().get() : &basekitCalls(); }

DataAccess &requireDataAccess() { return *dataAccess(); }

std::unique_ptr<QueryParts> DataAccess::openInParts(const QString &moduleId, const QString &sql, int firstRows,
                                                   tovix::ResultSet &first)
{
    auto parts = std::make_unique<QueryParts>();
    // If the first part fails to open, the parts object is discarded and null is returned.
    if (!parts->open(moduleId, sql, firstRows, first))
        return nullptr;
    return parts;
}

bool BasekitDataAccess::openSql(const QString &moduleId, const QString &sql, tovix::ResultSet &out)
{
    // Basekit's opensql reports success as a non-zero value.
    return tovix::basekit::opensql(out, moduleId, sql) != 0;
}

ExecOutcome BasekitDataAccess::execOutcome(const QString &moduleId, const QString &key, const QString &operation,
                                           const QString &sql)
{
    // These mark and flag arguments are the same values as the ExecFlags defaults.
    return tovix::basekit::execSqlOutcome(moduleId, key, operation, sql, 0xFFFF, false, true, false, true);
}

ExecOutcome BasekitDataAccess::execFlagged(const QString &moduleId, const QString &key, const QString &operation,
                                           const QString &sql, const ExecFlags &flags)
{
    return tovix::basekit::execSqlOutcome(moduleId, key, operation, sql, flags.mark, flags.flag1, flags.flag2,
                                          flags.flag3, flags.flag4);
}

QString BasekitDataAccess::getNoid(const QString &moduleId, const QString &group, int digits)
{
    return tovix::basekit::GetNOID(moduleId, group, digits);
}

QString BasekitDataAccess::execNumbered(const QString &moduleId, const QString &group, int digits,
                                       const QString &operation, const QString &sql, QString *number)
{
    return tovix::basekit::ExecSqlNumbered(moduleId, group, digits, operation, sql, number, 0xFFFF, false, true, false,
                                           true);
}

QString BasekitDataAccess::lastError() const { return lastDataError(); }

QString BasekitDataAccess::applyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                                      const ChangeLog &log)
{
    return tovix::basekit::ApplyUpdate(moduleId, table, keyField, log);
}

} // namespace tovix::basekit
