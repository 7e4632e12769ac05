#include "cashier/app/start_options.h"

#include "cashier/till/till_settings.h"
#include "platform/text/ini_file.h"

#include <QDir>

namespace tovix::cashier {

const char kCashierUsage[] =
    "用法: tovix-cashier [--db FILE | --server HOST[,PORT]]\n"
    "  --db FILE             单机版: 使用数据库文件 FILE\n"
    "  --server HOST[,PORT]  网络版: 连接数据服务器 (默认端口 8601)\n"
    "  --help                显示本说明\n"
    "没有参数时读取程序文件夹中的 TOVIX.DLL。需要图形界面 (X11 或 Wayland)。\n";

StartOptions parseStartOptions(const QStringList &args)
{
    StartOptions o;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size() && !args[i + 1].isEmpty();
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--db") && hasValue) {
            o.net = 1;
            o.databaseFile = QDir::current().absoluteFilePath(args[++i]);
            o.serverText.clear();
        } else if (a == QLatin1String("--server") && hasValue) {
            o.net = 0;
            o.serverText = args[++i];
            o.databaseFile.clear();
        } else if (o.error.isEmpty()) {
            o.error = a;
        }
    }
    return o;
}

QString standAloneDatabase(const StartOptions &options, const QString &programDir)
{
    if (!options.databaseFile.isEmpty())
        return options.databaseFile;
    const text::IniFile ini(mainSettingsPath(programDir));
    const QString file = ini.readString(QStringLiteral("sys"), QStringLiteral("DBFILE"), QStringLiteral("tovix.db"));
    return QDir(programDir).absoluteFilePath(file);
}

} // namespace tovix::cashier
