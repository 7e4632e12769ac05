#include "backoffice/host_settings.h"

#include "platform/text/ini_file.h"

#include <QDir>

namespace tovix::host {

HostSettings readHostSettings(const QString &programDir, const QStringList &args, CommandLine *cmd)
{
    HostSettings s;
    const text::IniFile ini(programDir + QStringLiteral("/TOVIX.DLL"));
    s.net = ini.readInteger(QStringLiteral("sys"), QStringLiteral("NET"), 1) != 0 ? 1 : 0;
    const QString file = ini.readString(QStringLiteral("sys"), QStringLiteral("DBFILE"), QStringLiteral("tovix.db"));
    s.databasePath = QDir(programDir).absoluteFilePath(file);
    s.businessLevel = ini.readString(QStringLiteral("sys"), QStringLiteral("YWGJ"), QStringLiteral("2")).left(1);
    if (s.businessLevel.isEmpty())
        s.businessLevel = QStringLiteral("2");
    s.approval = ini.readInteger(QStringLiteral("sys"), QStringLiteral("SK"), 0) != 0;
    s.debug = ini.readInteger(QStringLiteral("sys"), QStringLiteral("DEBUG"), 0) == 517;
    s.dbName = ini.readString(QStringLiteral("POS"), QStringLiteral("POSDB"), QStringLiteral("RV"));
    s.server = ini.readString(QStringLiteral("POS"), QStringLiteral("server"), QStringLiteral("127.0.0.1"));
    s.port = ini.readInteger(QStringLiteral("Login"), QStringLiteral("DATAPORT"), 8601);

    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--db") && hasValue) {
            s.net = 1;
            s.databasePath = QDir::current().absoluteFilePath(args[++i]);
        } else if (a == QLatin1String("--server") && hasValue) {
            s.net = 0;
            s.server = args[++i];
        } else if (a == QLatin1String("--user") && hasValue) {
            if (cmd)
                cmd->user = args[++i];
            else
                ++i;
        } else if (cmd && cmd->error.isEmpty()) {
            cmd->error = a;
        }
    }
    return s;
}

} // namespace tovix::host
