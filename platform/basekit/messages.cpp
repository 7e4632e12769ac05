#include "platform/basekit/messages.h"

#include "platform/core/silent_abort.h"

#include <QTextStream>

#include <cxxabi.h>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

namespace tovix::basekit {

namespace {

std::mutex g_mutex;
std::shared_ptr<MessageSink> g_sink;
std::function<void(const ErrorInfo &)> g_errorHandler;

QString demangle(const char *name)
{
    int status = 0;
    char *s = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString out = QString::fromLatin1(status == 0 && s ? s : name);
    std::free(s);
    return out;
}

} // namespace

QString RecordingSink::show(const QString &text, int kind)
{
    messages_.push_back({text, kind});
    if (kind != MsgQuestion)
        return QString();
    if (answers_.empty())
        return QStringLiteral("n");
    QString a = answers_.front();
    answers_.pop_front();
    return a;
}

ScopedRecordingSink::ScopedRecordingSink()
    : sink_(std::make_shared<RecordingSink>()), previous_(setMessageSink(sink_))
{
}

ScopedRecordingSink::~ScopedRecordingSink()
{
    setMessageSink(previous_);
}

std::shared_ptr<MessageSink> setMessageSink(std::shared_ptr<MessageSink> sink)
{
    std::lock_guard lock(g_mutex);
    std::swap(g_sink, sink);
    return sink;
}

std::shared_ptr<MessageSink> messageSink()
{
    std::lock_guard lock(g_mutex);
    return g_sink;
}

QString DISPINFO(const QString &text, int kind)
{
    if (auto sink = messageSink())
        return sink->show(text, kind);
    QTextStream(stderr) << text << Qt::endl;
    return kind == MsgQuestion ? QStringLiteral("n") : QString();
}

void failWith(const QString &text)
{
    DISPINFO(text, MsgNotice);
    throw tovix::SilentAbort();
}

void showFailure(const QString &error)
{
    DISPINFO(error.trimmed().isEmpty() ? QStringLiteral("数据操作失败!") : error, MsgFailure);
}

void failWithError(const QString &error)
{
    showFailure(error);
    throw tovix::SilentAbort();
}

void setErrorHandler(std::function<void(const ErrorInfo &)> handler)
{
    std::lock_guard lock(g_mutex);
    g_errorHandler = std::move(handler);
}

ErrorInfo describeException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return {demangle(typeid(ex).name()), QString::fromUtf8(ex.what())};
    } catch (...) {
        const std::type_info *t = abi::__cxa_current_exception_type();
        return {t ? demangle(t->name()) : QStringLiteral("unknown"), QString()};
    }
}

bool reportException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const tovix::SilentAbort &) {
        return false;
    } catch (...) {
    }
    const ErrorInfo info = describeException(e);
    std::function<void(const ErrorInfo &)> handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_errorHandler;
    }
    if (handler) {
        try {
            handler(info);
        } catch (...) {
            // The error log must never raise a second error.
        }
    } else {
        QTextStream(stderr) << "【" << info.className << "】" << info.message << Qt::endl;
    }
    return true;
}

bool runAction(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}

} // namespace tovix::basekit
