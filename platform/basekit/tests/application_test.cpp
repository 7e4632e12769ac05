#include "platform/basekit/application.h"
#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"

#include <QEvent>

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

} // namespace
