#pragma once
// The till's record of unexpected errors: one text file a day and the screen
// picture of the last error, both in the program folder's "LOG".
#include <QDate>
#include <QDateTime>
#include <QString>

namespace tovix::cashier {

// "<programDir>/LOG"
QString logFolder(const QString &programDir);
// "<programDir>/LOG/POSyyyymmdd.TXT"
QString errorLogFile(const QString &programDir, const QDate &day);
// "<programDir>/LOG/Err.jpg"
QString screenShotFile(const QString &programDir);

// The line of the daily file: "yyyy-mm-dd hh:mm:ss\r\nMainform\r\nErrmsg:<message>\r\n".
QString errorLogLine(const QDateTime &at, const QString &message);

// Appends the line of `message` at `at` to the daily file, making the folder
// and the file when needed; false when it cannot be written.
bool appendErrorLog(const QString &programDir, const QDateTime &at, const QString &message);

// The entry of the log pane: tag, CR, the banner, the time, CR, the class
// name, CR LF, the message.
QString errorPaneEntry(int tag, const QDateTime &at, const QString &className, const QString &message);

// Errors of the data connection: handled by dropping the connection, shown to nobody.
bool isConnectionError(const QString &className);
// Errors that are dropped without a word.
bool isIgnoredError(const QString &className);

} // namespace tovix::cashier
