#pragma once
// A host stand-in for opening modules in tests, and the call record a host
// passes when it opens a module.
#include "platform/basekit/module_host.h"
#include "platform/basekit/trecord.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace tovix::testing {

// Records the forms a module adds to its frame and the redraws it asks for.
class RecordingHost : public tovix::basekit::ModuleHost {
public:
    QWidget frameWidget;
    std::vector<QPointer<QWidget>> forms;
    int redraws = 0;
    QWidget *frame() override { return &frameWidget; }
    void addModuleForm(QWidget *form) override { forms.emplace_back(form); }
    void redrawFrame() override { ++redraws; }
};

// The record for the module of code, without rights.
inline tovix::basekit::Trecord moduleRecord(int code)
{
    tovix::basekit::Trecord r;
    r.modcode = code;
    r.str[0] = QString::number(code);
    return r;
}

} // namespace tovix::testing
