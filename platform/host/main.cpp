// tovix-backoffice: logs a user in and opens the back-office modules the
// user may use from the module tree.
#include "platform/basekit/application.h"
#include "platform/basekit/messages.h"
#include "platform/host/host_session.h"
#include "platform/host/host_settings.h"
#include "platform/host/login_dialog.h"
#include "platform/host/main_window.h"
#include "platform/host/plugin_loader.h"
#include "resources/tovixres.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

// Messages as boxes on top of the active window.
class BoxSink : public tovix::basekit::MessageSink {
public:
    QString show(const QString &text, int kind) override
    {
        QWidget *parent = QApplication::activeWindow();
        using tovix::basekit::MessageKind;
        switch (kind) {
        case tovix::basekit::MsgQuestion:
            return QMessageBox::question(parent, QStringLiteral("提示"), text) == QMessageBox::Yes
                       ? QStringLiteral("y")
                       : QStringLiteral("n");
        case tovix::basekit::MsgFailure:
            QMessageBox::critical(parent, QStringLiteral("错误"), text);
            break;
        case tovix::basekit::MsgSuccess:
            QMessageBox::information(parent, QStringLiteral("成功"), text);
            break;
        default:
            QMessageBox::information(parent, QStringLiteral("提示"), text);
            break;
        }
        return {};
    }
};

} // namespace

int main(int argc, char **argv)
{
    tovix::basekit::TovixApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tovix-backoffice"));
    tovix::basekit::setMessageSink(std::make_shared<BoxSink>());

    tovix::host::CommandLine cmd;
    const tovix::host::HostSettings settings =
        tovix::host::readHostSettings(QApplication::applicationDirPath(), QApplication::arguments(), &cmd);
    if (!cmd.error.isEmpty()) {
        std::fprintf(stderr, "unknown option: %s\nusage: tovix-backoffice [--db FILE | --server HOST[,PORT]] [--user CODE]\n",
                     qPrintable(cmd.error));
        return 2;
    }

    QString resError;
    if (!tovix::res::loadTovixRes({}, &resError))
        std::fprintf(stderr, "pictures not available: %s\n", qPrintable(resError));

    std::unique_ptr<tovix::host::HostData> data = tovix::host::makeBasekitData();
    if (!data) {
        tovix::basekit::DISPINFO(QStringLiteral("本程序没有数据访问组件,无法登录。"), tovix::basekit::MsgFailure);
        return 1;
    }
    tovix::host::HostSession session(*data, settings);
    {
        tovix::host::LoginDialog login(
            [&](const QString &user, const QString &password) { return session.login(user, password); });
        login.setUserCode(cmd.user);
        if (login.exec() != QDialog::Accepted)
            return 0;
    }
    // The loader outlives the window: module forms live in the libraries' code.
    tovix::host::PluginLoader loader(QApplication::applicationDirPath());
    tovix::host::MainWindow window(session.menu(), loader);
    window.show();
    return app.exec();
}
