#pragma once
// Message boxes shown for real (the programs' message-box sink) and answered
// with keys typed into them through their window, as a user at the keyboard
// answers them. A box the keys do not close is closed by the test after a
// while, so that a fault fails the test instead of hanging it.
#include "platform/basekit/messages.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class QMessageBox;

namespace tovix::testing {

class KeyedBoxes {
public:
    struct Box {
        QString caption;
        QString text;
        QString buttonPressed; // the text of the button the keys pressed; empty: none
        bool closedByKeys = false;
    };

    // Installs the message-box sink for its lifetime; each entry of `keys` is
    // typed into one box, in turn (the last entry into every further box).
    using Keys = std::vector<std::vector<int>>;
    explicit KeyedBoxes(Keys keys);
    ~KeyedBoxes();
    KeyedBoxes(const KeyedBoxes &) = delete;
    KeyedBoxes &operator=(const KeyedBoxes &) = delete;

    const std::vector<Box> &boxes() const { return boxes_; }

private:
    void poll();

    std::shared_ptr<basekit::MessageSink> previous_;
    std::deque<std::vector<int>> keys_;
    std::vector<int> lastKeys_;
    std::vector<Box> boxes_;
    QTimer timer_;
    QPointer<QMessageBox> pending_;
    int pendingTicks_ = 0;
    int activationTicks_ = 0;
};

} // namespace tovix::testing
