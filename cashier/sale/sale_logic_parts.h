#pragma once
// What the parts of SaleLogic share (sale_logic.cpp, sale_keys.cpp,
// sale_commands.cpp); not for other areas.

#include "cashier/store/sys_global.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/core/silent_abort.h"

namespace tovix::cashier::sale_parts {

using basekit::U_glo;
using tovix::ResultSet;
using data::ClientDataSet;

inline const QString kNoRight = QStringLiteral("您无权使用该功能!");
inline const QString kPendingSale = QStringLiteral("当前还有未处理的销售业务!请处理后再进行查询!");
inline const QString kMembersRefused = QStringLiteral("您没有权限使用该功能或是离线状态也不可使用!");

inline QVariant cell(const ResultSet &rs, int row, const char *name)
{
    return rs.value(size_t(row), QString::fromLatin1(name));
}
inline QString text(const ResultSet &rs, int row, const char *name)
{
    return rs.text(size_t(row), QString::fromLatin1(name));
}
inline double number(const ResultSet &rs, int row, const char *name)
{
    return rs.number(size_t(row), QString::fromLatin1(name));
}

inline int method()
{
    return U_glo().GPARAM20;
}

inline void setF(ClientDataSet &ds, const char *name, const QVariant &v)
{
    ds.fieldByName(QString::fromLatin1(name))->setValue(v);
}
inline double getF(const ClientDataSet &ds, const char *name)
{
    return ds.fieldByName(QString::fromLatin1(name))->asFloat();
}

// Detaches the key handler while it runs.
struct Reentry {
    bool &flag;
    explicit Reentry(bool &f) : flag(f) { flag = true; }
    ~Reentry() { flag = false; }
};

} // namespace tovix::cashier::sale_parts
