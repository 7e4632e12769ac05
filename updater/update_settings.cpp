#include "updater/update_settings.h"

#include "platform/text/ini_file.h"

#include <QDir>

namespace tovix::updater {

QString settingsPath(const QString &programDir)
{
    return QDir(programDir).filePath(QString::fromLatin1(kSettingsFileName));
}

QString baseAddress(const QString &programDir)
{
    QString base = text::IniFile(settingsPath(programDir)).readString(QStringLiteral("sys"), QStringLiteral("updateurl"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base.isEmpty() ? QString::fromLatin1(kDefaultBaseAddress) : base;
}

qint64 maxPackageBytes(const QString &programDir)
{
    const int mib = text::IniFile(settingsPath(programDir)).readInteger(QStringLiteral("sys"), QStringLiteral("updatemaxmb"));
    return qint64(mib > 0 ? mib : kDefaultMaxPackageMiB) << 20;
}

QString languageDigit(const QLocale &locale)
{
    const bool prc = locale.language() == QLocale::Chinese && locale.territory() == QLocale::China;
    return prc ? QStringLiteral("0") : QStringLiteral("1");
}

QString downloadAddress(const QString &base, const QString &digit, const QString &code)
{
    return base + QStringLiteral("/Downloads/update") + digit + code;
}

int editionCommand(const QString &typed)
{
    const QString t = typed.trimmed().toUpper();
    if (t == QLatin1String("NET=0"))
        return 0;
    if (t == QLatin1String("NET=1"))
        return 1;
    return -1;
}

} // namespace tovix::updater
