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

// True when a window can be shown: DISPLAY or WAYLAND_DISPLAY is set, or
// QT_QPA_PLATFORM names a platform (offscreen, vnc, ...). env reads a variable.
bool hasGraphicalSession(const std::function<QByteArray(const char *)> &env);

// For a window program's main, before the application object is made: without
// a graphical session Qt would abort, so this says on standard error (in
// Chinese and English) that the program needs one and returns false; the
// program then exits with 2.
bool requireGraphicalSession(const char *program);

} // namespace tovix::basekit
