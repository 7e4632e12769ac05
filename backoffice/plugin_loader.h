#pragma once
// Opens a module: finds the plug-in library that owns its code in the plug-in
// table and next to the program, loads it once, resolves its entry and calls it with the call
// record and the host. A missing library or entry gives a message, never a
// crash. Libraries stay loaded for the life of the process: the module forms
// they created live in their code.
#include "platform/basekit/module_host.h"
#include "backoffice/plugin_table.h"
#include "platform/basekit/trecord.h"

#include <QString>
#include <map>

namespace tovix::host {

class PluginLoader {
public:
    // dir: the folder of the libraries and of their table plugins.tsv (the
    // program's folder).
    explicit PluginLoader(QString dir);
    // The libraries in dir, the codes from table.
    PluginLoader(QString dir, PluginTable table);

    // The entry of a module code; null with the message in *error.
    basekit::ModuleEntry resolve(int code, QString *error);

    // Resolves and calls the entry. On failure shows the message as a
    // failure (DISPINFO kind 4) and returns false. A silent stop inside the
    // module ends the call quietly; another exception is shown.
    bool open(const basekit::Trecord &record, basekit::ModuleHost &host);

    const QString &dir() const { return dir_; }

private:
    QString dir_;
    std::optional<PluginTable> table_;
    QString tableError_; // why there is no table
    std::map<QString, void *> handles_; // library name -> dlopen handle
};

} // namespace tovix::host
