#include "tests/support/form_testing/recording_access.h"

namespace tovix::testing {

bool RecordingDataAccess::openSql(const QString &moduleId, const QString &sql, tovix::sql::ResultSet &out)
{
    queries << sql;
    return calls_.openSql(moduleId, sql, out);
}

QString RecordingDataAccess::execSql(const QString &moduleId, const QString &key, const QString &operation,
                                     const QString &sql)
{
    execs.push_back({moduleId, key, operation, sql});
    if (!failWith.isEmpty())
        return failWith;
    return calls_.execSql(moduleId, key, operation, sql);
}

QString RecordingDataAccess::getNoid(const QString &moduleId, const QString &group, int digits)
{
    return calls_.getNoid(moduleId, group, digits);
}

} // namespace tovix::testing
