#pragma once
// The program's application object: every event runs guarded, so a silent
// stop (tovix::SilentAbort) ends the action quietly and any other exception
// goes to the error handler of messages.h instead of ending the program.
#include <QApplication>

namespace tovix::basekit {

class TovixApplication : public QApplication {
public:
    TovixApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace tovix::basekit
