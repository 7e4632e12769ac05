#include "cashier/app/main_block.h"

#include "cashier/app/loading_form.h"
#include "platform/dataserver/instance_lock.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <memory>

namespace tovix::cashier {

int RunTill(const QString &programDir, const QStringList &args, TMainForm::Services services)
{
    const StartOptions options = parseStartOptions(args);

    data::InstanceLock lock;
    QString lockError;
    if (!lock.acquire(kInstanceName, programDir, &lockError)) {
        if (data::InstanceLock::isHeld(kInstanceName, programDir))
            QMessageBox::information(nullptr, QStringLiteral("系统提示"), kAlreadyRunning, QMessageBox::Ok);
        else
            QMessageBox::critical(nullptr, QStringLiteral("系统提示"), lockError, QMessageBox::Ok);
        return 1;
    }

    auto splash = std::make_unique<TFrm_Sys_Loading>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    QApplication::setQuitOnLastWindowClosed(true);
    TMainForm main(programDir, options, std::move(services));
    main.setLoadingStep([s = splash.get()](const QString &text) { s->ShowLoadingStep(text); });
    // The global data form (local store, server routines, heartbeat) joins here.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->geometry());
    main.LoadStartupConfig();
    main.setLoadingStep({});
    splash->hide();
    splash.reset();

    if (!main.ShowLogin())
        return 0;
    return QApplication::exec();
}

} // namespace tovix::cashier
