#include "cashier/till/error_log.h"

#include "platform/basekit/utils.h"

#include <QDir>

namespace tovix::cashier {

QString logFolder(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("LOG"));
}

QString errorLogFile(const QString &programDir, const QDate &day)
{
    return logFolder(programDir) + QStringLiteral("/POS") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".TXT");
}

QString screenShotFile(const QString &programDir)
{
    return logFolder(programDir) + QStringLiteral("/Err.jpg");
}

QString errorLogLine(const QDateTime &at, const QString &message)
{
    return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("\r\nMainform\r\nErrmsg:") + message +
           QStringLiteral("\r\n");
}

bool appendErrorLog(const QString &programDir, const QDateTime &at, const QString &message)
{
    const QString file = errorLogFile(programDir, at.date());
    QDir().mkpath(logFolder(programDir));
    return basekit::NewTxt(file) && basekit::AppendTxt(errorLogLine(at, message), file);
}

QString errorPaneEntry(int tag, const QDateTime &at, const QString &className, const QString &message)
{
    return QString::number(tag) + QLatin1Char('\r') +
           QStringLiteral("-------------------------------- ERROR --------------------------------") +
           at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\r') + className +
           QStringLiteral("\r\n") + message;
}

bool isConnectionError(const QString &className)
{
    return className == QLatin1String("ESocketConnectionError") ||
           className == QLatin1String("EIdConnClosedGracefully");
}

bool isIgnoredError(const QString &className)
{
    return className == QLatin1String("EOleSysError");
}

} // namespace tovix::cashier
