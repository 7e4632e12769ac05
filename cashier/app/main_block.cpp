#include "cashier/app/main_block.h"

#include "cashier/app/loading_form.h"
#include "cashier/login/after_login.h"
#include "cashier/login/tlogin.h"
#include "cashier/login/treg_zd.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/forms/message_forms.h"
#include "cashier/store/sys_global.h"
#include "platform/dataserver/instance_lock.h"
#include "platform/devices/port_map.h"
#include "platform/text/ini_file.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryFile>
#include <cstdio>
#include <exception>
#include <memory>

namespace tovix::cashier {

QString programFolderProblem(const QString &programDir)
{
    QTemporaryFile probe(QDir(programDir).filePath(QStringLiteral(".tovix-write-XXXXXX")));
    if (probe.open())
        return {};
    return QStringLiteral("程序文件夹 %1 不能写入。\n"
                          "收银程序把设置 TOVIX.DLL、本地库 TOVIXZ 和日志文件夹 LOG 放在程序文件夹中, "
                          "运行收银程序的用户必须能写入这个文件夹。\n"
                          "请系统管理员给这个用户写权限 (例如 sudo chown -R 用户名 %1), "
                          "或把程序文件夹复制到可写的地方再运行。")
        .arg(QDir(programDir).absolutePath());
}

bool ShowTillLogin(TMainForm &main)
{
    LoginSetup setup;
    setup.programDir = main.programDir();
    setup.form = &main;
    setup.connection = &main.IdTCPClient2;
    setup.standAloneDatabase = main.Till().DatabaseFile;
    auto *dialog = new tlogin(setup, nullptr);
    if (!main.startOptions().serverText.isEmpty())
        dialog->n_server->setText(main.startOptions().serverText);
    return basekit::showModalOnce(dialog) == basekit::mrOk;
}

int RunTill(const QString &programDir, const QStringList &args, TMainForm::Services services)
{
    const StartOptions options = parseStartOptions(args);

    if (const QString problem = programFolderProblem(programDir); !problem.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("系统提示"), problem, QMessageBox::Ok);
        return 1;
    }
    dataserver::InstanceLock lock;
    QString lockError;
    if (!lock.acquire(kInstanceName, programDir, &lockError)) {
        const bool held = dataserver::InstanceLock::isHeld(kInstanceName, programDir);
        basekit::showMessageBox({.caption = QStringLiteral("系统提示"),
                                 .text = held ? kAlreadyRunning : lockError,
                                 .icon = held ? QMessageBox::Information : QMessageBox::Critical});
        return 1;
    }

    auto splash = std::make_unique<TFrm_Sys_Loading>();
    splash->show();

    // Until the login is through, no window's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The global data form outlives the main form: the data connection's
    // callbacks lead to it.
    std::unique_ptr<TFrm_Sys_Global> global;
    std::unique_ptr<TMainForm> main;
    bool loggedIn = false;
    std::exception_ptr failure;
    // The start-up runs from the event loop once the splash is on the screen.
    splash->whenShown([&] {
        try {
            main = std::make_unique<TMainForm>(programDir, options, std::move(services));
            TMainForm &m = *main;
            m.setLoadingStep([s = splash.get()](const QString &text) { s->ShowLoadingStep(text); });
            global = std::make_unique<TFrm_Sys_Global>(programDir);
            global->setConnectionDisplay([&m](bool online) { m.ShowConnection(online); });
            global->watchConnection(m.IdTCPClient2);
            TMainForm::Services &s = m.services();
            s.setServerTimeout = [g = global.get()](int seconds) { g->setPosTimeoutSeconds(seconds); };
            s.stopHeartbeat = [g = global.get()] { g->stopHeartbeat(); };
            if (!s.login)
                s.login = ShowTillLogin;
            if (!s.closeLoginLog)
                s.closeLoginLog = [&m] { CloseLoginLog(m.Till()); };
            devices::setPortMap(
                devices::PortMap::fromSettings(text::IniFile(mainSettingsPath(programDir)), programDir));

            if (QScreen *screen = QGuiApplication::primaryScreen())
                m.setGeometry(screen->geometry());
            m.LoadStartupConfig();
            m.setLoadingStep({});
            splash->hide();
            splash.reset();

            if (!m.ShowLogin()) {
                QApplication::exit(0);
                return;
            }
            loggedIn = true;
            QApplication::setQuitOnLastWindowClosed(true);
        } catch (...) {
            // As before the loop ran: out of RunTill.
            failure = std::current_exception();
            QApplication::exit(1);
        }
    });
    const int code = QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(true);
    if (failure)
        std::rethrow_exception(failure);
    if (loggedIn)
        global->stopHeartbeat();
    return code;
}

} // namespace tovix::cashier
