#include "platform/basekit/application.h"
#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"

#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tovix::basekit;

namespace {

class Throwing : public QObject {
public:
    int what = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (what == 1)
            throw tovix::SilentAbort();
        if (what == 2)
            throw std::runtime_error("broken");
        return true;
    }
};

TEST(TovixApplication, EventDispatchSwallowsStopsAndLogsErrors)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    TovixApplication app(argc, argv);
    std::vector<ErrorInfo> errors;
    setErrorHandler([&](const ErrorInfo &e) { errors.push_back(e); });

    Throwing obj;
    QEvent e(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&obj, &e));
    obj.what = 1;
    EXPECT_FALSE(QCoreApplication::sendEvent(&obj, &e));
    EXPECT_TRUE(errors.empty());
    obj.what = 2;
    EXPECT_FALSE(QCoreApplication::sendEvent(&obj, &e));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "broken");
    setErrorHandler(nullptr);
}

TEST(TovixApplication, StandardDialogsSpeakChinese)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    TovixApplication app(argc, argv);
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("已保存"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
}

TEST(GraphicalSession, NeedsADisplayThatOpens)
{
    struct Case {
        const char *name;
        std::map<std::string, QByteArray> env;
        bool x11;         // the X server answers
        bool wayland;     // the compositor answers
        bool plugin;      // Qt's Wayland plug-in is installed
        const char *problem; // empty: a window can be shown
    };
    const Case cases[] = {
        {"nothing set", {}, true, true, true, "没有设置 DISPLAY 或 WAYLAND_DISPLAY"},
        {"blank values", {{"DISPLAY", " "}, {"WAYLAND_DISPLAY", ""}}, true, true, true,
         "没有设置 DISPLAY 或 WAYLAND_DISPLAY"},
        {"X11", {{"DISPLAY", ":0"}}, true, false, false, ""},
        {"X11 display that does not answer", {{"DISPLAY", ":99"}}, false, true, true, "无法连接 X11 显示“:99”(DISPLAY)"},
        {"xcb asked for, no server", {{"DISPLAY", ":99"}, {"QT_QPA_PLATFORM", "xcb"}}, false, true, true,
         "无法连接 X11 显示“:99”(DISPLAY)"},
        {"xcb with arguments", {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb:nomitshm"}}, true, false, false, ""},
        {"xcb asked for, no DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}}, true, true, true, "没有设置 DISPLAY"},
        {"Wayland session", {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}}, false, true, true, ""},
        {"Wayland session without Qt's plug-in, X11 beside", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"},
         {"XDG_SESSION_TYPE", "wayland"}}, true, true, false, ""},
        {"Wayland session without Qt's plug-in", {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}},
         false, true, false, "没有安装 Qt 的 Wayland 平台插件 (Debian 软件包 qt6-wayland); 没有设置 DISPLAY"},
        {"Wayland compositor gone", {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_SESSION_TYPE", "wayland"},
         {"DISPLAY", ":1"}}, false, false, true, "无法连接 Wayland 显示“wayland-1”(WAYLAND_DISPLAY); 无法连接 X11 显示“:1”(DISPLAY)"},
        // Outside a Wayland session Qt tries X11 only.
        {"WAYLAND_DISPLAY alone", {{"WAYLAND_DISPLAY", "wayland-0"}}, false, true, true, "没有设置 DISPLAY"},
        {"wayland asked for", {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}}, false, true, true, ""},
        {"a list: the second opens", {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland;xcb"}}, true, false, true, ""},
        {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, false, false, false, ""},
        {"offscreen beside a dead display", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":99"}}, false, false, false,
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QByteArray> x11Asked;
        DisplayAccess access{.env =
                                 [&](const char *v) {
                                     const auto it = c.env.find(v);
                                     return it == c.env.end() ? QByteArray() : it->second;
                                 },
                             .x11 =
                                 [&](const QByteArray &display) {
                                     x11Asked.push_back(display);
                                     return c.x11;
                                 },
                             .wayland = [&](const QByteArray &) { return c.wayland; },
                             .waylandPlugin = [&] { return c.plugin; }};
        EXPECT_EQ(graphicalSessionProblem(access), QString::fromUtf8(c.problem));
        for (const QByteArray &d : x11Asked)
            EXPECT_EQ(d, c.env.at("DISPLAY").trimmed());
    }
}

TEST(GraphicalSession, AnXServerThatIsNotThereDoesNotAnswer)
{
    const DisplayAccess system = systemDisplayAccess();
    // A display number no X server has taken (neither socket nor lock file).
    int n = 99;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
        ++n;
    EXPECT_FALSE(system.x11(":" + QByteArray::number(n)));
    EXPECT_FALSE(system.wayland("/nonexistent-tovix-test/wayland-99"));
}

} // namespace
