#include "platform/dataserver/inprocess.h"

#include <QFileInfo>
#include <exception>

namespace tovix::data {

std::unique_ptr<sql::Database> openDatabase(const QString &path, QString *error, const sql::OpenOptions &options)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("数据库文件不存在: %1").arg(path);
        return nullptr;
    }
    try {
        return sql::Database::open(path, options);
    } catch (const std::exception &e) {
        *error = QString::fromLocal8Bit(e.what());
        return nullptr;
    }
}

} // namespace tovix::data
