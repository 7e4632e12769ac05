#pragma once
// The module-entry mechanism every plug-in library's entry function uses: a
// table from module code to the form that opens it.
//
//   static const ModuleTable &table() { static ModuleTable t = [] { ... }(); return t; }
//   extern "C" TOVIX_MODULE_EXPORT void ProcDLL2(const Trecord *r, ModuleHost *host)
//   { table().open(*r, *host); }
#include "platform/basekit/module_host.h"
#include "platform/basekit/trecord.h"

#include <QString>
#include <functional>
#include <map>

namespace tovix::basekit {

class TFrm_Base_Common;

class ModuleTable {
public:
    using Factory = std::function<TFrm_Base_Common *(QWidget *owner)>;
    // Runs before a form is created; false opens nothing (it has told the user).
    using Precheck = std::function<bool(const Trecord &)>;
    using Custom = std::function<void(const Trecord &, ModuleHost &)>;

    // How a code without an entry is answered: "模块未制作" + code in a plain
    // box, through DISPINFO (kind 5), or not at all.
    enum class Unknown { PlainBox, Dispinfo, Ignore };
    explicit ModuleTable(Unknown unknown = Unknown::Dispinfo) : unknown_(unknown) {}

    // A list module: created with the host frame as owner, Tag = code,
    // InitForm with the record copy, handed to the host as a child window.
    // Single instance: a form of this code that is still open is shown again
    // without a new InitForm; closing it frees it, so the next call makes a
    // fresh one.
    ModuleTable &list(int code, Factory f, bool singleInstance = false, Precheck pre = {});
    // A dialog module: the host frame is redrawn, the dialog created with the
    // frame as owner, SetUserParam with the record's first six strings,
    // InitForm, shown modally and freed; no Tag.
    ModuleTable &dialog(int code, Factory f, Precheck pre = {});
    // A code accepted without opening anything.
    ModuleTable &nothing(int code);
    // A code with its own handling.
    ModuleTable &custom(int code, Custom c);

    bool contains(int code) const { return entries_.count(code) != 0; }

    // Opens the module of r.modcode. The record is copied first; the copy
    // lives until the call returns (the forms keep their own copy).
    void open(const Trecord &r, ModuleHost &host) const;

    static QString unknownText(int code) { return QStringLiteral("模块未制作") + QString::number(code); }

private:
    enum class Kind { List, Dialog, Nothing, Custom };
    struct Entry {
        Kind kind;
        Factory factory;
        bool single = false;
        Precheck pre;
        Custom custom;
    };
    Unknown unknown_;
    std::map<int, Entry> entries_;
};

} // namespace tovix::basekit
