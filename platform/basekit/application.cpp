/*
 * Prepares the program's application object and checks, before Qt starts, whether any window can
 * be shown. The constructor switches to C numbers and installs Qt's Chinese translation, and
 * notify() turns any exception from an event into a report. The display check works through a
 * DisplayAccess, a set of replaceable probes; systemDisplayAccess() binds them to libxcb and
 * libwayland-client looked up with dlopen. graphicalSessionProblem() walks the platforms Qt would
 * try, in Qt's order, and stops at the first one that opens; otherwise it joins the distinct
 * reasons into one sentence.
 */
#include "platform/basekit/application.h"

#include "platform/basekit/messages.h"
#include "platform/core/c_numbers.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <dlfcn.h>

namespace tovix::basekit {

TovixApplication::TovixApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    useCNumbers();
    if (!installQtChinese(*this))
        std::fputs("Qt 的中文翻译没有找到 (Debian 软件包 qt6-translations-l10n); 标准对话框的按钮将是英文。\n", stderr);
}

// Any exception escaping an event handler is passed to reportException, and the event counts as
// not handled (false), so the event loop keeps running.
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
    // The translator is a child of the application, so once installed it lives as long as the
    // application does; on failure it is deleted right away.
    auto *translator = new QTranslator(&app);
    const QString name = QStringLiteral("qtbase_zh_CN");
    // Qt's own translations folder is tried first; the program folder's "translations" is tried
    // only when that load fails.
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(name, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"))) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

namespace {

// The platform names Qt tries in turn, with their arguments ("xcb:arg") cut.
QList<QByteArray> platformsTried(const DisplayAccess &access)
{
    // For example, QT_QPA_PLATFORM="wayland;xcb:foo" gives ["wayland", "xcb"]. If every entry is
    // blank (say ";"), the default list is used instead.
    QList<QByteArray> names;
    const QByteArray chosen = access.env("QT_QPA_PLATFORM").trimmed();
    if (!chosen.isEmpty()) {
        for (const QByteArray &entry : chosen.split(';'))
            if (const QByteArray name = entry.split(':').first().trimmed(); !name.isEmpty())
                names << name;
        if (!names.isEmpty())
            return names;
    }
    // Without a usable QT_QPA_PLATFORM, Wayland comes first only in a Wayland session, and xcb is
    // always the last fallback.
    if (access.env("XDG_SESSION_TYPE").trimmed() == "wayland")
        names << "wayland";
    names << "xcb";
    return names;
}

// Why the platform of that name does not open; empty when it does.
QString platformProblem(const DisplayAccess &access, const QByteArray &name)
{
    if (name == "xcb") {
        const QByteArray display = access.env("DISPLAY").trimmed();
        if (display.isEmpty())
            return QStringLiteral("没有设置 DISPLAY");
        if (!access.x11(display))
            return QStringLiteral("无法连接 X11 显示“%1”(DISPLAY)").arg(QString::fromLocal8Bit(display));
        return {};
    }
    // startsWith also catches variants such as "wayland-egl". The plug-in check comes first,
    // because without the plug-in the socket does not matter.
    if (name.startsWith("wayland")) {
        if (!access.waylandPlugin())
            return QStringLiteral("没有安装 Qt 的 Wayland 平台插件 (Debian 软件包 qt6-wayland)");
        const QByteArray display = access.env("WAYLAND_DISPLAY").trimmed();
        // An empty WAYLAND_DISPLAY is passed on as empty, and the message names "wayland-0" as the
        // socket the library falls back to.
        if (!access.wayland(display))
            return QStringLiteral("无法连接 Wayland 显示“%1”(WAYLAND_DISPLAY)")
                .arg(display.isEmpty() ? QStringLiteral("wayland-0") : QString::fromLocal8Bit(display));
        return {};
    }
    // Platforms that are neither X11 nor Wayland are assumed to open.
    return {};
}

// A C function of a system library, looked up when first asked for; null
// when the library or the function is missing.
template <typename F>
F libraryFunction(const char *library, const char *function)
{
    void *handle = ::dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    return handle ? reinterpret_cast<F>(::dlsym(handle, function)) : nullptr;
}

bool x11Answers(const QByteArray &display)
{
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    // Function-local statics, so each symbol is looked up once per process on the first probe.
    static const auto connect = libraryFunction<Connect>("libxcb.so.1", "xcb_connect");
    static const auto hasError = libraryFunction<HasError>("libxcb.so.1", "xcb_connection_has_error");
    static const auto disconnect = libraryFunction<Disconnect>("libxcb.so.1", "xcb_disconnect");
    if (!connect || !hasError || !disconnect)
        return false;
    // A failed connection is an object too, freed alike.
    void *c = connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    const bool ok = c && hasError(c) == 0;
    if (c)
        disconnect(c);
    return ok;
}

bool waylandAnswers(const QByteArray &display)
{
    using Connect = void *(*)(const char *);
    using Disconnect = void (*)(void *);
    static const auto connect = libraryFunction<Connect>("libwayland-client.so.0", "wl_display_connect");
    static const auto disconnect = libraryFunction<Disconnect>("libwayland-client.so.0", "wl_display_disconnect");
    if (!connect || !disconnect)
        return false;
    // An empty name becomes nullptr, so libwayland-client picks its default socket.
    void *c = connect(display.isEmpty() ? nullptr : display.constData());
    if (c)
        disconnect(c);
    return c != nullptr;
}

bool waylandPluginInstalled()
{
    QStringList folders;
    // Each QT_PLUGIN_PATH entry is a plug-in root, so "/platforms" is appended;
    // QT_QPA_PLATFORM_PLUGIN_PATH already names the platforms folder and is used as it is.
    for (const QString &dir : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir + QStringLiteral("/platforms");
    folders << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")
            << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString &folder : folders)
        if (!folder.isEmpty() &&
            !QDir(folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    return false;
}

} // namespace

DisplayAccess systemDisplayAccess()
{
    return {.env = [](const char *name) { return qgetenv(name); },
            .x11 = x11Answers,
            .wayland = waylandAnswers,
            .waylandPlugin = waylandPluginInstalled};
}

QString graphicalSessionProblem(const DisplayAccess &access)
{
    // With none of the three variables set, one short reason is returned instead of a reason for
    // each platform.
    if (access.env("QT_QPA_PLATFORM").trimmed().isEmpty() && access.env("DISPLAY").trimmed().isEmpty() &&
        access.env("WAYLAND_DISPLAY").trimmed().isEmpty())
        return QStringLiteral("没有设置 DISPLAY 或 WAYLAND_DISPLAY");
    QStringList problems;
    for (const QByteArray &name : platformsTried(access)) {
        const QString problem = platformProblem(access, name);
        if (problem.isEmpty())
            return {};
        // Repeated reasons are dropped; for example, "wayland" and "wayland-egl" both lacking the
        // plug-in give one sentence.
        if (!problems.contains(problem))
            problems << problem;
    }
    return problems.join(QStringLiteral("; "));
}

bool requireGraphicalSession(const char *program)
{
    const QString problem = graphicalSessionProblem(systemDisplayAccess());
    if (problem.isEmpty())
        return true;
    std::fprintf(stderr,
                 "%s 是图形界面程序, 需要在桌面会话 (X11 或 Wayland) 中运行: %s。\n"
                 "请在桌面上启动它, 或检查 DISPLAY、WAYLAND_DISPLAY 和 QT_QPA_PLATFORM。\n",
                 program, qPrintable(problem));
    return false;
}

} // namespace tovix::basekit
