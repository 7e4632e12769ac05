/*
 * Wraps an edit's validator in one that also refuses text whose stored length passes a byte limit.
 * limitStoredLength installs, changes or removes that wrapper on a QLineEdit. The wrapped
 * validator becomes the wrapper's child and runs first.
 */
#include "platform/widgets/edits/stored_length.h"

#include "platform/text/stored_length.h"

#include <QLineEdit>

namespace tovix::widgets {

StoredLengthValidator::StoredLengthValidator(int maxBytes, QValidator *inner, QObject *parent)
    : QValidator(parent), maxBytes_(maxBytes), inner_(inner)
{
    if (inner)
        inner->setParent(this);
}

QValidator::State StoredLengthValidator::validate(QString &input, int &pos) const
{
    // With no inner validator only the length counts. An inner Intermediate state passes through
    // when the length fits, and a maxBytes_ of 0 or less sets no limit.
    const State state = inner_ ? inner_->validate(input, pos) : Acceptable;
    if (state == Invalid)
        return Invalid;
    if (maxBytes_ > 0 && text::storedLength(input) > maxBytes_)
        return Invalid;
    return state;
}

void StoredLengthValidator::fixup(QString &input) const
{
    // A text already too long (set by code) is never cut here: the field
    // refuses it with a message when it is stored.
    if (inner_)
        inner_->fixup(input);
}

void limitStoredLength(QLineEdit *e, int maxBytes)
{
    auto *current = const_cast<QValidator *>(e->validator());
    if (auto *limit = qobject_cast<StoredLengthValidator *>(current)) {
        if (maxBytes > 0) {
            limit->setMaxBytes(maxBytes);
            return;
        }
        // Deleting the wrapper would delete its child inner validator, so the inner one is handed
        // to the edit first.
        QValidator *inner = limit->inner();
        if (inner)
            inner->setParent(e);
        e->setValidator(inner);
        delete limit;
        return;
    }
    // The current validator, which may be null, becomes the new wrapper's inner validator and
    // child.
    if (maxBytes > 0)
        e->setValidator(new StoredLengthValidator(maxBytes, current, e));
}

int storedLengthLimit(const QLineEdit *e)
{
    const auto *limit = qobject_cast<const StoredLengthValidator *>(e->validator());
    return limit ? limit->maxBytes() : 0;
}

} // namespace tovix::widgets
