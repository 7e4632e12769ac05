#pragma once
// What a plug-in library's module entry needs of the program that loads it.
//
// Each library exports its entry with C linkage, for example
//   extern "C" TOVIX_MODULE_EXPORT void ProcDLL1(const tovix::basekit::Trecord *record,
//                                               tovix::basekit::ModuleHost *host);
// The host resolves it with dlsym and calls it on the user-interface thread.
#include "platform/basekit/trecord.h"

class QWidget;

#define TOVIX_MODULE_EXPORT __attribute__((visibility("default")))

namespace tovix::basekit {

class ModuleHost {
public:
    virtual ~ModuleHost() = default;
    // The host's frame form: owner of every module form.
    virtual QWidget *frame() = 0;
    // Shows a list module's form as a child window of the frame.
    virtual void addModuleForm(QWidget *form) = 0;
    // Repaints the frame's client area before a dialog module runs modally.
    virtual void redrawFrame() = 0;
};

using ModuleEntry = void (*)(const Trecord *record, ModuleHost *host);

// The file of a plug-in library next to the program: "lib" + name + ".so".
inline QString pluginLibraryFile(const QString &library)
{
    return QStringLiteral("lib") + library + QStringLiteral(".so");
}

} // namespace tovix::basekit
