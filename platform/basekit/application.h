#pragma once
// The program's application object: every event runs guarded, so a silent
// stop (tovix::SilentAbort) ends the action quietly and any other exception
// goes to the error handler of messages.h instead of ending the program.
// It also loads Qt's Chinese texts, so standard dialogs speak Chinese ("确定").
#include <QApplication>

#include <functional>

class QTranslator;

namespace tovix::basekit {

class TovixApplication : public QApplication {
public:
    TovixApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Loads Qt's own Chinese translations (qtbase_zh_CN from Qt's translations
// folder, else the program folder's "translations") into the application.
// False when they are not installed.
bool installQtChinese(QCoreApplication &app);

// What a window program can reach, asked before Qt starts: Qt ends the
// program (abort) when none of the platforms it tries opens.
struct DisplayAccess {
    // An environment variable.
    std::function<QByteArray(const char *)> env;
    // True when the X server of that display name ("" for the default) answers.
    std::function<bool(const QByteArray &display)> x11;
    // True when the Wayland compositor of that socket name answers.
    std::function<bool(const QByteArray &display)> wayland;
    // True when Qt's Wayland platform plug-in is installed.
    std::function<bool()> waylandPlugin;
};

// The system's answers: libxcb and libwayland-client as Qt's plug-ins load them.
DisplayAccess systemDisplayAccess();

// Why no window can be shown (a Chinese sentence), or empty when one of the
// platforms Qt will try opens: those QT_QPA_PLATFORM lists, else Wayland in a
// Wayland session, then X11. Platforms other than X11 and Wayland (offscreen,
// vnc, ...) are taken as they are.
QString graphicalSessionProblem(const DisplayAccess &access);

// For a window program's main, before the application object is made: when no
// window can be shown this says so on standard error and returns false; the
// program then exits with 2.
bool requireGraphicalSession(const char *program);

} // namespace tovix::basekit
