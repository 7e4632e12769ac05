#pragma once
// Limits what an edit takes by stored length (code page 936 bytes, as the
// column counts them): a key, a paste or an input-method commit that would
// pass the limit is refused as a whole. An edit may keep a validator of its
// own (for instance upper case): the limit wraps it and runs it first.
#include <QPointer>
#include <QValidator>

class QLineEdit;

namespace tovix::widgets {

class StoredLengthValidator : public QValidator {
    Q_OBJECT
public:
    // inner (may be null) becomes a child of this validator.
    StoredLengthValidator(int maxBytes, QValidator *inner, QObject *parent);

    int maxBytes() const { return maxBytes_; }
    void setMaxBytes(int bytes) { maxBytes_ = bytes; }
    QValidator *inner() const { return inner_; }

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    int maxBytes_;
    QPointer<QValidator> inner_;
};

// Limits e to maxBytes of stored length, keeping the validator it has; a
// second call changes the limit. maxBytes <= 0 lifts it. Install other
// validators before this call: setValidator afterwards replaces the limit.
void limitStoredLength(QLineEdit *e, int maxBytes);

// The limit installed on e, 0 when none.
int storedLengthLimit(const QLineEdit *e);

} // namespace tovix::widgets
