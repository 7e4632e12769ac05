#include "platform/basekit/application.h"
#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"

#include <QEvent>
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

TEST(GraphicalSession, NeedsADisplayOrAQtPlatform)
{
    struct Case {
        const char *name;
        std::map<std::string, QByteArray> env;
        bool expected;
    };
    const Case cases[] = {
        {"nothing set", {}, false},
        {"blank values", {{"DISPLAY", " "}, {"WAYLAND_DISPLAY", ""}}, false},
        {"X11", {{"DISPLAY", ":0"}}, true},
        {"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {"a Qt platform", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasGraphicalSession([&](const char *v) {
                      const auto it = c.env.find(v);
                      return it == c.env.end() ? QByteArray() : it->second;
                  }),
                  c.expected);
    }
}

} // namespace
