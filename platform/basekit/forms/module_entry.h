#pragma once
// The module-entry mechanism every plug-in library's entry function uses: a
// table from module code to the form that opens it, filled from the library's
// rows (one ModuleRow per code, made with listModule, singleListModule or
// dialogModule).
//
//   static const ModuleTable &table() { static ModuleTable t = [] { ... t.add(rows()); ... }(); return t; }
//   extern "C" TOVIX_MODULE_EXPORT void ProcDLL2(const Trecord *r, ModuleHost *host)
//   { table().open(*r, *host); }
#include "platform/basekit/module_host.h"
#include "platform/basekit/trecord.h"

#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QWidget;

namespace tovix::basekit {

class TFrm_Base_Common;

using ModuleFactory = std::function<TFrm_Base_Common *(QWidget *owner)>;
// Runs before a code's form is created; false opens nothing (it has told the user).
using ModulePrecheck = std::function<bool(const Trecord &)>;

// A row of a library's code table: the module code, how the entry opens it,
// the form's caption, the form it creates and what is checked first. A row
// without a form (unbuiltModule) runs its check, then answers as a code
// without a row does.
struct ModuleRow {
    enum class Kind {
        List,       // a new form at every call
        SingleList, // an open one is shown again; closing it lets the next call make a fresh one
        Dialog,     // SetUserParam with the record's first six strings, InitForm, modal, freed; no Tag
    };
    int code = 0;
    Kind kind = Kind::List;
    QString caption;
    ModuleFactory create;
    ModulePrecheck pre = {};
    // List kinds: SetUserParam with the record's first six strings before
    // InitForm, for a form whose InitForm reads them before its base's.
    bool userParamsFirst = false;
};

template <class Form>
ModuleRow moduleRow(int code, ModuleRow::Kind kind, const char *caption, ModulePrecheck pre)
{
    return {.code = code,
            .kind = kind,
            .caption = QString::fromUtf8(caption),
            .create = [](QWidget *owner) -> TFrm_Base_Common * { return new Form(owner); },
            .pre = std::move(pre)};
}

// The rows as the code tables write them: listModule<TB003>(103, "计量单位资料"),
// with the check before the form when the module has one.
template <class Form>
ModuleRow listModule(int code, const char *caption, ModulePrecheck pre = {})
{
    return moduleRow<Form>(code, ModuleRow::Kind::List, caption, std::move(pre));
}

template <class Form>
ModuleRow singleListModule(int code, const char *caption, ModulePrecheck pre = {})
{
    return moduleRow<Form>(code, ModuleRow::Kind::SingleList, caption, std::move(pre));
}

template <class Form>
ModuleRow dialogModule(int code, const char *caption, ModulePrecheck pre = {})
{
    return moduleRow<Form>(code, ModuleRow::Kind::Dialog, caption, std::move(pre));
}

// A list row whose form gets SetUserParam before InitForm:
// withUserParams(listModule<TV704>(704, "促销方案")).
inline ModuleRow withUserParams(ModuleRow row)
{
    row.userParamsFirst = true;
    return row;
}

// A code whose form is still to come, behind its check.
inline ModuleRow unbuiltModule(int code, ModulePrecheck pre)
{
    return {.code = code, .kind = ModuleRow::Kind::List, .caption = {}, .create = {}, .pre = std::move(pre)};
}

class ModuleTable {
public:
    using Factory = ModuleFactory;
    // Runs before a form is created; false opens nothing (it has told the user).
    using Precheck = ModulePrecheck;
    using Custom = std::function<void(const Trecord &, ModuleHost &)>;

    // How a code without an entry is answered: "模块未制作" + code in a plain
    // box, through DISPINFO (kind 5), or not at all.
    enum class Unknown { PlainBox, Dispinfo, Ignore };
    explicit ModuleTable(Unknown unknown = Unknown::Dispinfo) : unknown_(unknown) {}

    // A list module: created with the host frame as owner, Tag = code,
    // InitForm with the record copy, handed to the host as a child window.
    // Single instance: a form of this code that is still open is shown again
    // without a new InitForm; closing it frees it, so the next call makes a
    // fresh one. With userParamsFirst the form gets SetUserParam with the
    // record's first six strings before InitForm.
    ModuleTable &list(int code, Factory f, bool singleInstance = false, Precheck pre = {},
                      bool userParamsFirst = false);
    // A dialog module: the host frame is redrawn, the dialog created with the
    // frame as owner, SetUserParam with the record's first six strings,
    // InitForm, shown modally and freed; no Tag.
    ModuleTable &dialog(int code, Factory f, Precheck pre = {});
    // A row's form, given the row's caption, opened as its kind says after
    // the row's check; a row without a form answers as an unknown code.
    ModuleTable &add(const ModuleRow &row);
    ModuleTable &add(const std::vector<ModuleRow> &rows);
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
    enum class Kind { List, Dialog, Nothing, Custom, Unbuilt };
    void answerUnknown(int code) const;
    struct Entry {
        Kind kind;
        Factory factory;
        bool single = false;
        Precheck pre;
        Custom custom;
        bool userParams = false;
    };
    Unknown unknown_;
    std::map<int, Entry> entries_;
};

} // namespace tovix::basekit
