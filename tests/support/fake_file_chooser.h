#pragma once
// A file chooser for tests: records every request and answers from a queue
// (an empty answer, or an empty queue, is a cancel). ScopedFakeFileChooser
// installs one for a test's lifetime.
#include "platform/widgets/files/file_chooser.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tovix::testing {

class FakeFileChooser : public tovix::widgets::FileChooser {
public:
    struct Request {
        tovix::widgets::FileDialogMode mode;
        QString title;
        QString fileName;
        QString filter;
    };

    QString choose(tovix::widgets::FileDialogMode mode, QWidget *, const QString &title, const QString &fileName,
                   const QString &filter) override
    {
        requests.push_back({mode, title, fileName, filter});
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QStringList answers;
    std::vector<Request> requests;
};

class ScopedFakeFileChooser {
public:
    ScopedFakeFileChooser() : fake_(std::make_shared<FakeFileChooser>()), old_(tovix::widgets::setFileChooser(fake_)) {}
    ~ScopedFakeFileChooser() { tovix::widgets::setFileChooser(old_); }
    ScopedFakeFileChooser(const ScopedFakeFileChooser &) = delete;
    ScopedFakeFileChooser &operator=(const ScopedFakeFileChooser &) = delete;

    FakeFileChooser *operator->() const { return fake_.get(); }
    FakeFileChooser &fake() const { return *fake_; }

private:
    std::shared_ptr<FakeFileChooser> fake_;
    std::shared_ptr<tovix::widgets::FileChooser> old_;
};

} // namespace tovix::testing
