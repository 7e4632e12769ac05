#include "platform/basekit/application.h"

#include "platform/basekit/messages.h"

namespace tovix::basekit {

TovixApplication::TovixApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TovixApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}

} // namespace tovix::basekit
