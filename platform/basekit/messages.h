#pragma once
// DISPINFO, the one message function, and the handling of stops: messages go
// to an exchangeable sink (message boxes in the program, a recording sink in
// tests); a validation failure shows its message and ends the action with
// tovix::SilentAbort, which the application's event handler swallows.
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tovix::basekit {

// Kinds of DISPINFO.
enum MessageKind : int {
    MsgQuestion = 2, // yes/no question; the answer "y" means yes
    MsgSuccess = 3,
    MsgFailure = 4,
    MsgNotice = 5,
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the text; for a question returns "y" when answered yes, "n"
    // otherwise. Other kinds return an empty text.
    virtual QString show(const QString &text, int kind) = 0;
};

// Keeps every message; questions take their answers from a script, "n" when
// the script is used up.
class RecordingSink : public MessageSink {
public:
    struct Message {
        QString text;
        int kind = 0;
        bool operator==(const Message &) const = default;
    };

    QString show(const QString &text, int kind) override;

    void answer(const QString &a) { answers_.push_back(a); }
    const std::vector<Message> &messages() const { return messages_; }
    QString lastText() const { return messages_.empty() ? QString() : messages_.back().text; }
    void clear() { messages_.clear(); answers_.clear(); }

private:
    std::vector<Message> messages_;
    std::deque<QString> answers_;
};

// Installs a fresh RecordingSink for its lifetime and puts the previous sink
// back afterwards (tests).
class ScopedRecordingSink {
public:
    ScopedRecordingSink();
    ~ScopedRecordingSink();
    ScopedRecordingSink(const ScopedRecordingSink &) = delete;
    ScopedRecordingSink &operator=(const ScopedRecordingSink &) = delete;
    RecordingSink &operator*() const { return *sink_; }
    RecordingSink *operator->() const { return sink_.get(); }

private:
    std::shared_ptr<RecordingSink> sink_;
    std::shared_ptr<MessageSink> previous_;
};

// Installs the sink DISPINFO uses (null: messages go to the standard error
// output and questions are answered "n"). Returns the sink it replaces.
std::shared_ptr<MessageSink> setMessageSink(std::shared_ptr<MessageSink> sink);
std::shared_ptr<MessageSink> messageSink();

// Shows text with its kind; returns "y" when a question is answered yes.
QString DISPINFO(const QString &text, int kind);

// Shows a notice, then throws tovix::SilentAbort.
[[noreturn]] void failWith(const QString &text);

// A data call or save that failed: its error text as a failure (kind 4); an
// empty text says only that the operation failed.
void showFailure(const QString &error);
// Shows it, then throws tovix::SilentAbort: the action that made the call stops.
[[noreturn]] void failWithError(const QString &error);

// --- unexpected errors ---
struct ErrorInfo {
    QString className; // the exception's class name
    QString message;
};

// The error log of the program (the cashier writes its daily file and shows
// its error dialog from here). Null: errors go to the standard error output.
void setErrorHandler(std::function<void(const ErrorInfo &)> handler);

// Describes the exception in flight (call inside a catch block).
ErrorInfo describeException(std::exception_ptr e);

// Reports an unexpected error to the error handler; SilentAbort is ignored.
// Returns false when e was a SilentAbort.
bool reportException(std::exception_ptr e);

// Runs one user action: a SilentAbort ends it quietly, any other exception
// goes to the error handler. Returns true when the action ran to its end.
bool runAction(const std::function<void()> &action);

} // namespace tovix::basekit
