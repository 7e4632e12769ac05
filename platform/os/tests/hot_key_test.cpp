/*
 * Tests global hot keys. createGlobalHotKey off X11, or without a display, gives an object that
 * grabs nothing, and RecordingHotKey delivers only registered function keys. On a virtual X server
 * started with Xvfb, two hot-key objects compete for F5. The X11 test is skipped when the build
 * lacks Xlib or Xvfb cannot start, and its key-press step runs only when xdotool is found.
 */
#include "platform/os/hot_key.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tovix::os;

TEST(GlobalHotKey, UnavailableOffX11)
{
    // Every non-xcb platform name, including the empty one, must give an unavailable key.
    const char *platforms[] = {"offscreen", "wayland", "minimal", ""};
    for (const char *platform : platforms) {
        auto key = createGlobalHotKey(platform);
        EXPECT_FALSE(key->available()) << platform;
        EXPECT_FALSE(key->registerKey(116)) << platform;
        // Unregistering a key that was never registered must be harmless.
        key->unregisterKey(116);
    }
    // X11 named but no display there.
    auto key = createGlobalHotKey("xcb", ":987654");
    EXPECT_FALSE(key->available());
    EXPECT_FALSE(key->registerKey(116));
}

TEST(GlobalHotKey, FakeDeliversOnlyRegisteredFunctionKeys)
{
    RecordingHotKey key;
    QList<int> pressed;
    key.setHandler([&](int vk) { pressed.append(vk); });
    // 65 is refused as not a function key; once 116 is unregistered, pressing it delivers nothing,
    // and 117 is never registered.
    EXPECT_FALSE(key.registerKey(65));
    EXPECT_TRUE(key.registerKey(116));
    key.press(116);
    key.press(117);
    key.unregisterKey(116);
    key.press(116);
    EXPECT_EQ(pressed, QList<int>{116});
}

namespace {

// A virtual X server for one test; display() is "" when it could not start.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return;
        // -displayfd 1 makes the server choose a free display number and write it to standard
        // output; -nolisten tcp keeps the server local.
        server_.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (!server_.waitForStarted())
            return;
        QByteArray number;
        QElapsedTimer t;
        t.start();
        // Reads until the number's closing newline, giving up after ten seconds in all.
        while (!number.contains('\n') && t.elapsed() < 10000 && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        // A written 99 becomes the display name ":99".
        display_ = ":" + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay()
    {
        // Stops the server even when no display number was read.
        server_.terminate();
        server_.waitForFinished(5000);
    }
    const QString &display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

} // namespace

TEST(GlobalHotKey, GrabsFunctionKeysOnX11)
{
    if (!hotKeysBuiltWithX11())
        GTEST_SKIP() << "built without Xlib";
    VirtualDisplay x;
    if (x.display().isEmpty())
        GTEST_SKIP() << "no Xvfb";

    auto till = createGlobalHotKey("xcb", x.display());
    // A second, separate connection, standing for another program that holds keys.
    auto other = createGlobalHotKey("xcb", x.display());
    ASSERT_TRUE(till->available());
    QList<int> pressed;
    till->setHandler([&](int vk) { pressed.append(vk); });

    EXPECT_FALSE(till->registerKey(65)) << "not a function key";
    EXPECT_TRUE(till->registerKey(116));
    // Registering a key this object already holds succeeds.
    EXPECT_TRUE(till->registerKey(116)) << "registering twice keeps it";
    // A key grabbed by one connection cannot be grabbed by another.
    EXPECT_FALSE(other->registerKey(116)) << "held by the till";
    EXPECT_TRUE(other->registerKey(117));

    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (!xdotool.isEmpty()) {
        QProcess press;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", x.display());
        press.setProcessEnvironment(env);
        // xdotool presses F5 on the virtual display; the handler should receive 116.
        press.start(xdotool, {"key", "F5"});
        ASSERT_TRUE(press.waitForFinished(10000));
        QElapsedTimer t;
        t.start();
        // Events are processed for up to five seconds, since the key arrives through the event
        // loop.
        while (pressed.isEmpty() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(pressed, QList<int>{116});
    }

    till->unregisterKey(116);
    // Unregistering releases the grab, so the other connection can take the key.
    EXPECT_TRUE(other->registerKey(116)) << "free once the till lets it go";
}
