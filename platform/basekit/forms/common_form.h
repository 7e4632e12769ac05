#pragma once
// TFrm_Base_Common: the user, body and form parameters every form carries, the
// check handlers bound to edits (CheckId, CheckDate, CheckDateCk, CheckFloat,
// CheckBlank) and GetId, the pick list of a lookup edit's kind.
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/module_rights.h"
#include "platform/basekit/trecord.h"
#include "platform/core/result_set.h"
#include "platform/core/sql_status.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::basekit {



class TFrm_Base_Common : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_Base_Common(QWidget *owner = nullptr);

    // --- user parameters: module id (of every data call), query-only marker,
    // three pass-through values, "1" to show cost and profit.
    QString UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, UserParam6;
    void SetUserParam(const QString &p1, const QString &p2, const QString &p3, const QString &p4,
                      const QString &p5, const QString &p6);
    void SetUserParam(const Trecord &r);
    bool costVisible() const { return UserParam6 == QLatin1String("1"); }

    // --- body parameters, slots 1 to 17: 1 head (or list/report) query,
    // 2 line query with %S for the quoted key, 3 delete template (%S or %s for
    // the quoted key), 4 key field, 5 item field, 6 extra condition, 7 second
    // condition, 8 reserved, 9 further key field, 10 quantity fields,
    // 11 price fields, 12 amount fields, 13 date fields, 14 further
    // numeric fields, 15 to 17 reserved. Field lists are comma-separated.
    static constexpr int kBodySlots = 17;
    std::array<QString, kBodySlots> BodyParam;
    // Missing texts leave their slots empty; more than 17 are ignored.
    virtual void SetBodyParam(const QStringList &values);
    QString bodyParam(int slot) const; // 1-based
    void setBodyParam(int slot, const QString &value);

    // --- form parameters: free texts a form hands to the form it opens.
    QString FormParam1, FormParam2, FormParam3, FormParam4, FormParam5, FormParam6;
    void SetFormParam(const QString &p1, const QString &p2 = {}, const QString &p3 = {},
                      const QString &p4 = {}, const QString &p5 = {}, const QString &p6 = {});

    // --- checks. Each shows its message, puts the focus back into the edit and
    // stops with SilentAbort when the text is refused.
    // Lookup edit: an unknown non-empty code is refused naming the field; an
    // empty code only when the edit's CheckBlank is set; a known code puts its
    // name into the edit's display label.
    void CheckId(QObject *sender);
    // Date edit (or plain edit): a real date "YYYY-MM-DD".
    void CheckDate(QObject *sender);
    // As CheckDate, and not before the open stock period while G_CHECKDATE is on.
    void CheckDateCk(QObject *sender);
    // A number.
    void CheckFloat(QObject *sender);
    // Not blank.
    void CheckBlank(QObject *sender);

    // Binds one of the checks to an edit's exit: runs when the focus leaves the
    // edit for anything but btn_Cancel; a refusal keeps the focus there.
    void bindCheck(QWidget *edit, void (TFrm_Base_Common::*check)(QObject *));

    // Lookup button without a lookup dialog: offers the kind's rows in a pick
    // list and puts the chosen code (and name) into the edit.
    void GetId(QObject *sender);

    // The caption of an edit for messages: its "Caption" property, the caption
    // label of a lookup edit, or the label whose buddy it is.
    QString captionOf(QWidget *edit) const;

    // opensql with UserParam1 into a result: true when it ran; a query that
    // does not run shows its error text as a failure (kind 4) and stops the
    // action (SilentAbort), so it never looks like an empty answer.
    bool opensql(tovix::ResultSet &out, const QString &sql) const;
    // opensql into a client data set (its rows replaced by the result; closed
    // when the query fails).
    bool opensql(tovix::data::ClientDataSet &ds, const QString &sql) const;
    // ExecSql with UserParam1, for saves and actions: a batch that fails
    // shows its text as an error (kind 4) and stops the save or action
    // (SilentAbort), so nothing after it runs as if it had worked.
    void ExecSql(const QString &key, const QString &operation, const QString &sql);
    // The same batch for a form that handles a failure itself: the outcome
    // (ok, failed with SQL Server's number and text, transport), nothing shown.
    [[nodiscard]] tovix::sql::ExecOutcome tryExecSql(const QString &key, const QString &operation,
                                                     const QString &sql);
    // GetNOID with UserParam1: never empty; a number that does not come shows
    // the error (kind 4) and stops the action, so no document is saved or
    // opened under an empty key.
    QString GetNOID(const QString &group = QString(), int digits = 0);

    // The user's rights for the record's module: those the record carries (the
    // host's), else the module's defaults and the stored rows of the user and
    // the roles, merged as the host merges them; none when a query failed.
    std::optional<ModuleRights> moduleRights(const Trecord &r) const;

    // The call record of the last InitForm.
    Trecord *record() const { return record_.get(); }
    // Opening of a module form or dialog with the (copied) call record: keeps
    // the copy and takes its first six strings as the user parameters.
    virtual void InitForm(const Trecord &r);

    // Runs the save steps in order inside one form action; a message and a
    // silent stop (a failed ExecSql among them) end it. True when every step
    // ran; false at once while a save of this form is running.
    // First the control holding the focus runs its exit check, as leaving it
    // would: a save by key takes no value the field itself refuses. A first
    // step, when given, runs before even that check.
    bool runSave(const std::vector<std::function<void()>> &steps, const std::function<void()> &first = {});
    // The exit check of the focused control of this form (a bound check or a
    // lookup edit's OnExit) run as if the focus left it; false when refused.
    bool runFocusedExitCheck();

private:
    std::unique_ptr<Trecord> record_;
    bool saveRunning_ = false;

protected:
    // Focus back into the edit and stop.
    [[noreturn]] void refuse(QWidget *edit, const QString &message);
};

// Applies an editing mode to the inputs under root: "ReadOnly" locks every
// input, "Edit" the ones whose object names are in editLockList (comma-
// separated, any case); inputs locked by an earlier mode are unlocked.
void applyModeLocks(QWidget *root, const QString &mode, const QString &editLockList);

// Pick list of (code, name) rows; returns the chosen row or -1. A modal dialog
// driven through the modal seam in tests (the list is the object "list").
int pickRow(QWidget *owner, const QString &caption, const tovix::ResultSet &rows);

} // namespace tovix::basekit
