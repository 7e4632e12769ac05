#include "tests/support/form_testing/recording_access.h"

namespace tovix::testing {

bool RecordingDataAccess::openSql(const QString &moduleId, const QString &sql, tovix::ResultSet &out)
{
    queries << sql;
    const bool ok = calls_.openSql(moduleId, sql, out);
    if (afterQuery)
        afterQuery(sql);
    return ok;
}

std::unique_ptr<tovix::basekit::QueryParts> RecordingDataAccess::openInParts(const QString &moduleId, const QString &sql,
                                                                         int firstRows, tovix::ResultSet &first)
{
    queries << sql;
    auto parts = calls_.openInParts(moduleId, sql, firstRows, first);
    if (afterQuery)
        afterQuery(sql);
    return parts;
}

tovix::sql::ExecOutcome RecordingDataAccess::execOutcome(const QString &moduleId, const QString &key,
                                                         const QString &operation, const QString &sql)
{
    execs.push_back({moduleId, key, operation, sql});
    if (!failWith.isEmpty())
        return tovix::sql::ExecOutcome::failed(failWith);
    return calls_.execOutcome(moduleId, key, operation, sql);
}

tovix::sql::ExecOutcome RecordingDataAccess::execFlagged(const QString &moduleId, const QString &key,
                                                         const QString &operation, const QString &sql,
                                                         const tovix::basekit::ExecFlags &flags)
{
    execs.push_back({moduleId, key, operation, sql, flags});
    if (!failWith.isEmpty())
        return tovix::sql::ExecOutcome::failed(failWith);
    return calls_.execFlagged(moduleId, key, operation, sql, flags);
}

QString RecordingDataAccess::getNoid(const QString &moduleId, const QString &group, int digits)
{
    return calls_.getNoid(moduleId, group, digits);
}

QString RecordingDataAccess::execNumbered(const QString &moduleId, const QString &group, int digits,
                                          const QString &operation, const QString &sql, QString *number)
{
    if (!failWith.isEmpty()) {
        execs.push_back({moduleId, QString(), operation, sql});
        return failWith;
    }
    QString drawn;
    const QString answer = calls_.execNumbered(moduleId, group, digits, operation, sql, &drawn);
    execs.push_back({moduleId, drawn, operation, sql});
    if (number)
        *number = drawn;
    return answer;
}

} // namespace tovix::testing
