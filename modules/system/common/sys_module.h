#pragma once
// A row of the library's code table: the module code, how the entry opens it
// (a list, a list of which one stays open at a time, or a modal dialog), the
// form's caption and the form it creates. Each area lists its rows in its
// <area>_modules.cpp with the makers below.
#include <QString>
#include <functional>

class QWidget;

namespace tovix::basekit {
class TFrm_Base_Common;
}

namespace tovix::sys {

struct SysModule {
    enum class Kind {
        List,       // a new form at every call
        SingleList, // an open one is shown again; closing it lets the next call make a fresh one
        Dialog,     // SetUserParam with the record's first six strings, InitForm, modal, freed; no Tag
    };
    int code = 0;
    Kind kind = Kind::List;
    QString caption;
    std::function<tovix::basekit::TFrm_Base_Common *(QWidget *owner)> create;
};

template <class Form>
SysModule listModule(int code, const char *caption)
{
    return {code, SysModule::Kind::List, QString::fromUtf8(caption), [](QWidget *owner) { return new Form(owner); }};
}

template <class Form>
SysModule singleListModule(int code, const char *caption)
{
    return {code, SysModule::Kind::SingleList, QString::fromUtf8(caption),
            [](QWidget *owner) { return new Form(owner); }};
}

template <class Form>
SysModule dialogModule(int code, const char *caption)
{
    return {code, SysModule::Kind::Dialog, QString::fromUtf8(caption), [](QWidget *owner) { return new Form(owner); }};
}

} // namespace tovix::sys
