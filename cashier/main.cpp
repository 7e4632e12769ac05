// tovix-cashier: the till program.
#include "cashier/app/main_block.h"
#include "platform/basekit/application.h"
#include "platform/basekit/forms/message_forms.h"
#include "platform/core/clock.h"
#include "platform/devices/serial_port.h"
#include "platform/os/hot_key.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const tovix::cashier::StartOptions options = tovix::cashier::parseStartOptions(args);
    if (options.help) {
        std::fputs(tovix::cashier::kCashierUsage, stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "未知的参数: %s\n%s", qPrintable(options.error), tovix::cashier::kCashierUsage);
        return 2;
    }
    if (!tovix::basekit::requireGraphicalSession("tovix-cashier"))
        return 2;
    tovix::basekit::TovixApplication app(argc, argv);
    tovix::installClock(std::make_shared<tovix::SystemClock>()); // every time read goes through it
    QApplication::setApplicationName(QStringLiteral("tovix-cashier"));
    tovix::basekit::installWidgetMessageSink();

    tovix::cashier::TMainForm::Services services;
    services.comInit = [](int port, int baud) { return tovix::devices::com_init(port, baud); };
    services.comRest = [] { tovix::devices::com_rest(); };
    const std::shared_ptr<tovix::os::GlobalHotKey> hotKey =
        tovix::os::createGlobalHotKey(QGuiApplication::platformName());
    services.registerHotKey = [hotKey](int vk) { return hotKey->registerKey(vk); };
    services.unregisterHotKey = [hotKey](int vk) { hotKey->unregisterKey(vk); };
    services.setHotKeyHandler = [hotKey](std::function<void(int)> handler) { hotKey->setHandler(std::move(handler)); };
    return tovix::cashier::RunTill(QApplication::applicationDirPath(), QApplication::arguments(), services);
}
