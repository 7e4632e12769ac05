#pragma once
// What the updater reads and writes in the program folder: the settings file
// TOVIX.DLL, the package file, the download address.
#include <QLocale>
#include <QString>

namespace tovix::updater {

inline constexpr const char *kSettingsFileName = "TOVIX.DLL";
inline constexpr const char *kPackageFileName = "update";
inline constexpr const char *kNextProgramName = "tovixc";
inline constexpr const char *kSqlToolName = "tovix-sql";
// The download server when [sys] updateurl is not set; a typed http address
// works as well.
inline constexpr const char *kDefaultBaseAddress = "https://update.tovix.example";
inline constexpr int kDefaultUpdatePort = 8600;
// The largest package taken, in MiB, when [sys] updatemaxmb is not set.
inline constexpr int kDefaultMaxPackageMiB = 1024;

QString settingsPath(const QString &programDir);

// [sys] updateurl without a trailing "/", the default when it is blank.
QString baseAddress(const QString &programDir);

// [sys] updatemaxmb in bytes, the default when it is not a positive number.
qint64 maxPackageBytes(const QString &programDir);

// "0" for Chinese of the PRC, else "1".
QString languageDigit(const QLocale &locale);

// base + "/Downloads/update" + digit + code.
QString downloadAddress(const QString &base, const QString &digit, const QString &code);

// The edition a typed "NET=0" or "NET=1" asks for (trimmed, any case), or -1
// when the text is no such command.
int editionCommand(const QString &typed);

} // namespace tovix::updater
