#include "tests/support/qt_test_run.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <cstdio>
#include <cstring>

namespace tovix::testing {

int runQtTests(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    // CTest runs each test in a process of its own, beside the other tests of
    // the same program: the settings file named after the window title must be
    // this process's alone, and goes with it.
    QGuiApplication::setApplicationDisplayName(QCoreApplication::applicationName() + u'-' +
                                               QString::number(QCoreApplication::applicationPid()));
    const QString settings =
        QDir(QCoreApplication::applicationDirPath()).filePath(QGuiApplication::applicationDisplayName());
    int result = RUN_ALL_TESTS();
    QFile::remove(settings);
    // Every window is owned by the form that made it or freed after its showing.
    // Qt keeps a list of top-level widgets, so the leak check cannot see a leaked
    // window: one still there at the end is reported here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidgetList left = QApplication::topLevelWidgets();
    for (const QWidget *w : left)
        std::fprintf(stderr, "window not freed: %s \"%s\" (%s)\n", w->metaObject()->className(),
                     qPrintable(w->objectName()), qPrintable(w->windowTitle()));
    if (!left.isEmpty() && result == 0)
        result = 1;
    return result;
}

} // namespace tovix::testing
