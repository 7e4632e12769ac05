/*
 * Keeps a map from module code to entry and opens the entry for a Trecord's modcode. list, dialog,
 * add, nothing and custom each replace any earlier entry for the same code. add wraps a row's
 * factory so the new form gets the row's caption. Single-instance list forms are found again by
 * searching the host frame's children for both the Tag and a dynamic property set at creation.
 */
#include "platform/basekit/forms/module_entry.h"

#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/message_forms.h"
#include "platform/basekit/messages.h"

#include <QWidget>
#include <memory>

namespace tovix::basekit {

ModuleTable &ModuleTable::list(int code, Factory f, bool singleInstance, Precheck pre, bool userParamsFirst)
{
    entries_[code] = Entry{Kind::List, std::move(f), singleInstance, std::move(pre), {}, userParamsFirst};
    return *this;
}

ModuleTable &ModuleTable::dialog(int code, Factory f, Precheck pre)
{
    entries_[code] = Entry{Kind::Dialog, std::move(f), false, std::move(pre), {}, false};
    return *this;
}

ModuleTable &ModuleTable::add(const ModuleRow &row)
{
    // A row without a factory becomes an Unbuilt entry that still keeps its precheck.
    if (!row.create) {
        entries_[row.code] = Entry{Kind::Unbuilt, {}, false, row.pre, {}, false};
        return *this;
    }
    // The lambda captures factory and caption by value, so the row may be destroyed; the caption
    // is set before InitForm runs.
    auto create = [create = row.create, caption = row.caption](QWidget *owner) {
        TFrm_Base_Common *f = create(owner);
        f->setCaption(caption);
        return f;
    };
    switch (row.kind) {
    case ModuleRow::Kind::List:
        return list(row.code, create, false, row.pre, row.userParamsFirst);
    case ModuleRow::Kind::SingleList:
        return list(row.code, create, true, row.pre, row.userParamsFirst);
    case ModuleRow::Kind::Dialog:
        return dialog(row.code, create, row.pre);
    }
    // Reached only by a kind outside the three enumerators; the table is returned unchanged.
    return *this;
}

ModuleTable &ModuleTable::add(const std::vector<ModuleRow> &rows)
{
    for (const ModuleRow &row : rows)
        add(row);
    return *this;
}

ModuleTable &ModuleTable::nothing(int code)
{
    entries_[code] = Entry{Kind::Nothing, {}, false, {}, {}, false};
    return *this;
}

ModuleTable &ModuleTable::custom(int code, Custom c)
{
    entries_[code] = Entry{Kind::Custom, {}, false, {}, std::move(c), false};
    return *this;
}

namespace {

// Both Tag and the property must equal the code, so a form that merely had its Tag set elsewhere
// is not reused. findChildren searches recursively, and the first match is returned.
TFrm_Base_Common *openInstance(QWidget *frame, int code)
{
    if (!frame)
        return nullptr;
    for (auto *f : frame->findChildren<TFrm_Base_Common *>())
        if (f->Tag == code && f->property("tovixModuleCode").toInt() == code)
            return f;
    return nullptr;
}

} // namespace

void ModuleTable::answerUnknown(int code) const
{
    switch (unknown_) {
    case Unknown::PlainBox:
        ShowMessage(unknownText(code));
        break;
    case Unknown::Dispinfo:
        DISPINFO(unknownText(code), MsgNotice);
        break;
    case Unknown::Ignore:
        break;
    }
}

void ModuleTable::open(const Trecord &r, ModuleHost &host) const
{
    const Trecord copy = r;
    const int code = copy.modcode;
    auto it = entries_.find(code);
    if (it == entries_.end()) {
        answerUnknown(code);
        return;
    }
    const Entry &e = it->second;
    runAction([&] {
        // A failed precheck ends the call, so an Unbuilt code says nothing either.
        if (e.pre && !e.pre(copy))
            return;
        switch (e.kind) {
        case Kind::Nothing:
            return;
        case Kind::Unbuilt:
            answerUnknown(code);
            return;
        case Kind::Custom:
            e.custom(copy, host);
            return;
        case Kind::List: {
            if (e.single) {
                // The open form is handed to the host again with no new SetUserParam or InitForm.
                if (auto *open = openInstance(host.frame(), code)) {
                    host.addModuleForm(open);
                    return;
                }
            }
            // The unique_ptr owns the form until the host takes it, so an exception from
            // SetUserParam or InitForm deletes it.
            std::unique_ptr<TFrm_Base_Common> form(e.factory(host.frame()));
            form->Tag = code;
            form->setProperty("tovixModuleCode", code);
            // Closed, the one instance is freed: the next call makes a fresh one.
            if (e.single)
                form->setAttribute(Qt::WA_DeleteOnClose);
            if (e.userParams) {
                const auto p = copy.userParams();
                // Passes elements 0 to 5 of userParams.
                form->SetUserParam(p[0], p[1], p[2], p[3], p[4], p[5]);
            }
            form->InitForm(copy);
            host.addModuleForm(form.release());
            return;
        }
        case Kind::Dialog: {
            // The frame is redrawn before the modal dialog appears over it.
            host.redrawFrame();
            std::unique_ptr<TFrm_Base_Common> form(e.factory(host.frame()));
            const auto p = copy.userParams();
            form->SetUserParam(p[0], p[1], p[2], p[3], p[4], p[5]);
            form->InitForm(copy);
            // After ShowModal returns, the unique_ptr deletes the dialog; it gets no Tag or
            // property, so openInstance never finds one.
            form->ShowModal();
            return;
        }
        }
    });
}

} // namespace tovix::basekit
