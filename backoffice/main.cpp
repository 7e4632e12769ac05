// tovix-backoffice: logs a user in and opens the back-office modules the
// user may use from the module tree.
#include "platform/basekit/application.h"
#include "platform/basekit/forms/message_forms.h"
#include "backoffice/host_session.h"
#include "backoffice/host_settings.h"
#include "backoffice/login_dialog.h"
#include "backoffice/main_window.h"
#include "backoffice/plugin_loader.h"
#include "platform/core/clock.h"
#include "resources/tovixres.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "用法: tovix-backoffice [--db FILE | --server HOST[,PORT]] [--user CODE]\n"
    "  --db FILE             单机版: 使用数据库文件 FILE\n"
    "  --server HOST[,PORT]  网络版: 连接数据服务器 (也可写 HOST:PORT, 默认端口 8601)\n"
    "  --user CODE           登录窗口预先填入的用户编号\n"
    "  --help                显示本说明\n"
    "没有参数时读取程序文件夹中的 TOVIX.DLL。需要图形界面 (X11 或 Wayland)。\n";

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (!tovix::basekit::requireGraphicalSession("tovix-backoffice"))
        return 2;
    tovix::basekit::TovixApplication app(argc, argv);
    tovix::installClock(std::make_shared<tovix::SystemClock>()); // every time read goes through it
    QApplication::setApplicationName(QStringLiteral("tovix-backoffice"));
    tovix::basekit::installWidgetMessageSink();

    tovix::host::CommandLine cmd;
    const tovix::host::HostSettings settings =
        tovix::host::readHostSettings(QApplication::applicationDirPath(), QApplication::arguments(), &cmd);
    if (!cmd.error.isEmpty()) {
        std::fprintf(stderr, "未知的参数: %s\n%s", qPrintable(cmd.error), kUsage);
        return 2;
    }

    QString resError;
    if (!tovix::res::loadTovixRes({}, &resError))
        std::fprintf(stderr, "模块的图标和图片没有载入: %s\n", qPrintable(resError));

    std::unique_ptr<tovix::host::HostData> data = tovix::host::makeBasekitData();
    tovix::host::HostSession session(*data, settings);
    {
        tovix::host::LoginDialog login(
            [&](const QString &user, const QString &password) { return session.login(user, password); });
        login.setUserCode(cmd.user);
        if (login.exec() != QDialog::Accepted)
            return 0;
    }
    // The loader outlives the window: module forms live in the libraries' code.
    tovix::host::PluginLoader loader(QApplication::applicationDirPath());
    tovix::host::MainWindow window(session.menu(), loader);
    window.placeOnScreen(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                         QStringLiteral("/window.ini"));
    window.show();
    return app.exec();
}
