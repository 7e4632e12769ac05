#include "platform/dataserver/inprocess.h"

namespace tovix::data {

// Built while the engine library is not part of the build.
std::unique_ptr<sql::Database> openDatabase(const QString &path, QString *error)
{
    *error = QStringLiteral("数据库引擎不可用: %1").arg(path);
    return nullptr;
}

} // namespace tovix::data
