#include "tests/support/form_testing/keyed_boxes.h"

#include "platform/basekit/forms/message_forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

namespace tovix::testing {

namespace {
// Ticks of the polling timer a box may stay open after its key (an Esc or a
// letter presses its button with a short animation first).
constexpr int kTicksToClose = 300;
// Ticks a box may take to become the active window before the keys go to it anyway.
constexpr int kTicksToActivate = 50;
} // namespace

KeyedBoxes::KeyedBoxes(Keys keys) : keys_(keys.begin(), keys.end())
{
    previous_ = basekit::setMessageSink(std::make_shared<basekit::WidgetMessageSink>());
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

KeyedBoxes::~KeyedBoxes()
{
    timer_.stop();
    basekit::setMessageSink(previous_);
}

void KeyedBoxes::poll()
{
    if (pending_) {
        if (pending_->isVisible() && ++pendingTicks_ > kTicksToClose) {
            boxes_.back().closedByKeys = false;
            pending_->done(QDialog::Rejected);
        }
        return;
    }
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->windowHandle())
        return;
    // The user reads the box once it is in front.
    if (QApplication::activeWindow() != box && ++activationTicks_ < kTicksToActivate)
        return;
    activationTicks_ = 0;
    if (!keys_.empty()) {
        lastKeys_ = keys_.front();
        keys_.pop_front();
    }
    boxes_.push_back({box->windowTitle(), box->text(), QString(), true});
    const size_t index = boxes_.size() - 1;
    QObject::connect(box, &QMessageBox::buttonClicked, [this, index](QAbstractButton *b) {
        boxes_[index].buttonPressed = b->text();
    });
    pending_ = box;
    pendingTicks_ = 0;
    for (int key : lastKeys_) {
        if (!pending_ || !pending_->isVisible())
            break;
        QTest::keyClick(box->windowHandle(), Qt::Key(key));
    }
}

} // namespace tovix::testing
