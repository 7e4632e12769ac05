#pragma once
// The program's main block: one till per machine, the splash, the sale
// screen and the global data form, the start-up settings, the login, then
// the event loop.
#include "cashier/app/main_form.h"

#include <QString>
#include <QStringList>

namespace tovix::cashier {

inline const QString kInstanceName = QStringLiteral("TOVIX_RVIENT");
inline const QString kAlreadyRunning = QStringLiteral("系统已经运行，同一台电脑不可以同时运行两个POS系统!");

// Why the till cannot keep its files in the program folder (a message for the
// cashier), or empty when a file can be made there.
QString programFolderProblem(const QString &programDir);

// The login dialog over the main form; the command line's server text
// stands in its server field. True when a cashier logged in.
bool ShowTillLogin(TMainForm &main);

// Runs the till from the program folder with the command line; the
// application object exists. Services left empty for the login and the
// login log get the login area's. Answers the exit code.
int RunTill(const QString &programDir, const QStringList &args, TMainForm::Services services);

} // namespace tovix::cashier
