#pragma once
// How the base forms reach the data calls (opensql, ExecSql, GetNOID,
// ApplyUpdate): one exchangeable object, so forms run against the data server
// in the program and against a fixture database in tests.
#include "platform/basekit/data/dataop.h"
#include "platform/sqlserver/result_set.h"

#include <QString>
#include <memory>

namespace tovix::basekit {

class DataAccess {
public:
    virtual ~DataAccess() = default;
    // opensql: runs a query into out; false when it did not run (the data
    // layer has told the user).
    virtual bool openSql(const QString &moduleId, const QString &sql, tovix::sql::ResultSet &out) = 0;
    // ExecSql: runs a batch as one unit, logged under module id, key and
    // operation word; "Y" or the failure text.
    virtual QString execSql(const QString &moduleId, const QString &key, const QString &operation,
                            const QString &sql) = 0;
    // GetNOID: the next document number of the module.
    virtual QString getNoid(const QString &moduleId, const QString &group, int digits) = 0;
    // ApplyUpdate: writes a change log into table by its key field as one
    // unit; "Y" or the failure text, which has been shown (failure kind).
    // By default the batch runs through execSql.
    virtual QString applyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                                const ChangeLog &log);
};

// The data object the forms use: the one installed (tests), else Basekit's
// data calls (opensql, ExecSql, GetNOID). Installing null goes back to them.
std::shared_ptr<DataAccess> setDataAccess(std::shared_ptr<DataAccess> access);
DataAccess *dataAccess();
DataAccess &requireDataAccess();

// Basekit's data calls behind the interface; ExecSql runs with the mark
// $FFFF and the flags False, True, False, True; ApplyUpdate is Basekit's own.
class BasekitDataAccess : public DataAccess {
public:
    bool openSql(const QString &moduleId, const QString &sql, tovix::sql::ResultSet &out) override;
    QString execSql(const QString &moduleId, const QString &key, const QString &operation,
                    const QString &sql) override;
    QString getNoid(const QString &moduleId, const QString &group, int digits) override;
    QString applyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                        const ChangeLog &log) override;
};

} // namespace tovix::basekit
