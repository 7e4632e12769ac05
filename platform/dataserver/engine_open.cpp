/*
 * Opens a database file through the engine, turning a missing file or an engine exception into an
 * error text and a null result.
 */
#include "platform/dataserver/inprocess.h"

#include <QFileInfo>
#include <exception>

namespace tovix::dataserver {

QString missingDatabaseText(const QString &path)
{
    return QStringLiteral("数据库文件 %1 不存在。请检查路径; 新数据库用 tovix-sql --db %1 --init 建立。").arg(path);
}

std::unique_ptr<sql::Database> openDatabase(const QString &path, QString *error, const sql::OpenOptions &options)
{
    // Checked first, so a missing path gets the text that names the init command.
    if (!QFileInfo::exists(path)) {
        *error = missingDatabaseText(path);
        return nullptr;
    }
    try {
        return sql::Database::open(path, options);
    } catch (const std::exception &e) {
        *error = QString::fromLocal8Bit(e.what());
        return nullptr;
    }
}

} // namespace tovix::dataserver
