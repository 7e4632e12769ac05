// tovix-update: fetches an update package, unpacks it into the program folder,
// runs its SQL script and starts the next program.
//   tovix-update [CODE [MODE [THIRD]]]   (MODE "AUTO": the whole update without a click)
#include "platform/basekit/application.h"
#include "platform/core/clock.h"
#include "platform/basekit/forms/message_forms.h"
#include "updater/tform6.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (!tovix::basekit::requireGraphicalSession("tovix-update"))
        return 2;
    tovix::installClock(std::make_shared<tovix::SystemClock>()); // every time read goes through it
    tovix::basekit::TovixApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tovix-update"));
    tovix::basekit::installQtChinese(app);
    tovix::basekit::installWidgetMessageSink();

    const QStringList args = QApplication::arguments();
    tovix::updater::UpdaterSetup setup;
    setup.programDir = QApplication::applicationDirPath();
    tovix::updater::TForm6 form(std::move(setup));
    form.SetStartParams(args.value(1), args.value(2), args.value(3));
    form.show();
    return app.exec();
}
