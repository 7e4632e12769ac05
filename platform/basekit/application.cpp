#include "platform/basekit/application.h"

#include "platform/basekit/messages.h"
#include "platform/core/c_numbers.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace tovix::basekit {

TovixApplication::TovixApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    useCNumbers();
    if (!installQtChinese(*this))
        std::fputs("Qt 的中文翻译没有找到 (Debian 软件包 qt6-translations-l10n); 标准对话框的按钮将是英文。\n", stderr);
}

bool TovixApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}

bool installQtChinese(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    const QString name = QStringLiteral("qtbase_zh_CN");
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(name, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"))) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

bool hasGraphicalSession(const std::function<QByteArray(const char *)> &env)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!env(name).trimmed().isEmpty())
            return true;
    return false;
}

bool requireGraphicalSession(const char *program)
{
    if (hasGraphicalSession([](const char *name) { return qgetenv(name); }))
        return true;
    std::fprintf(stderr,
                 "%s 是图形界面程序,需要在桌面会话(X11 或 Wayland)中运行:没有设置 DISPLAY 或 WAYLAND_DISPLAY。\n"
                 "%s is a window program and needs a graphical session (X11 or Wayland): neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set.\n",
                 program, program);
    return false;
}

} // namespace tovix::basekit
