#pragma once
// TFrm_Base_Dialog and the forms built on it: record cards (TFrm_Base_Detail,
// TFrm_Base_Node_d) and condition dialogs (TFrm_Base_Condition, TFrm_Sys_Filter).
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/record_editor.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class DateEdit;
}

namespace tovix::basekit {

class DatePresetButton;

// Document editor and card modes.
inline const QString kModeAdd = QStringLiteral("Add");
inline const QString kModeCopyAdd = QStringLiteral("CopyAdd");
inline const QString kModeEdit = QStringLiteral("Edit");
inline const QString kModeReadOnly = QStringLiteral("ReadOnly");

class TFrm_Base_Dialog : public TFrm_Base_Common {
    Q_OBJECT
public:
    // How a dialog is made. Skinned takes the program's stored skin when it
    // is created, as the cashier's dialogs do.
    enum class Option : quint8 { Plain = 0, Skinned = 1 };

    explicit TFrm_Base_Dialog(QWidget *owner = nullptr, Option option = Option::Plain);

    Option option() const { return option_; }

    ~TFrm_Base_Dialog() override;
    // Scratch data set of the dialog's own queries.
    tovix::data::ClientDataSet *AdoQry_Tmp = nullptr;

    // Where a dialog puts its own controls (above the button bar).
    QWidget *ClientPanel = nullptr;
    QVBoxLayout *ClientLayout = nullptr;
    // OK (F2): runs btn_okClick, which does not close the dialog by itself.
    QPushButton *btn_ok = nullptr;
    // Cancel (Esc): closes with mrCancel; exit checks do not run when the
    // focus goes to it.
    QPushButton *btn_Cancel = nullptr;

    // The OK action; subclasses run the inherited one first and close with
    // setModalResult(mrOk) when they are done.
    virtual void btn_okClick();
    virtual void btn_CancelClick();

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    // Shown: OK and Cancel come last in the tab order, after the controls the
    // subclass made (the bar is made first), and the focus starts in the
    // first of those controls unless a subclass put it elsewhere.
    void showEvent(QShowEvent *e) override;

    // Controls that need more room than the screen leaves scroll, and the
    // button bar stays in view.
    void fitInto(const QSize &room) override;

private:
    QScrollArea *clientScroll_ = nullptr;
    Option option_ = Option::Plain;
    std::unique_ptr<tovix::data::ClientDataSet> tmp_;
};

// Record card of a register ("Add", "CopyAdd", "Edit", "ReadOnly"): filled by
// RefreshData from the list's current row, saved by SaveData. OK is enabled by
// the user's changes; in "Edit" the controls named in EditLockList are read
// only; in "ReadOnly" every input is. A list opens it as its EditForm.
class TFrm_Base_Detail : public TFrm_Base_Dialog, public RecordEditor {
    Q_OBJECT
public:
    explicit TFrm_Base_Detail(QWidget *owner = nullptr);

    QString EntryMode;
    // The list's data set; its current row is the record (null stand-alone).
    tovix::data::ClientDataSet *ListData = nullptr;
    // Object names of controls kept read-only in "Edit", comma-separated.
    QString EditLockList;
    // The control that gets the focus when the card opens.
    QPointer<QWidget> FirstControl;
    // True while RefreshData fills the controls (changes do not count).
    bool Filling = false;
    // Something was changed since the card opened.
    bool Changed() const { return changed_; }

    // Opens the card for a mode on the list's current row: fills the controls
    // (RefreshData), applies the mode, focuses FirstControl. Stand-alone cards
    // (a subclass's SetStatus) pass no list data.
    virtual void InitCard(const QString &mode, tovix::data::ClientDataSet *listData);
    // Opens the card and shows it modally; the modal result.
    int Execute(const QString &mode, tovix::data::ClientDataSet *listData);
    // RecordEditor: Execute, true when the record was saved.
    bool OpenRecord(const QString &mode, tovix::data::ClientDataSet *listData) override;

    // --- hooks ---
    virtual void RefreshData() {}
    // Checks before saving; a message and a silent stop refuse the save.
    virtual void AllCheck() {}
    // Writes the record (one ExecSql batch); a failed batch stops the save.
    virtual void SaveData() {}
    // Writes the saved values into the list row, which the base has opened
    // for writing (a new row for "Add" and "CopyAdd", the current one
    // otherwise) and posts afterwards.
    virtual void SaveHeadData() {}

    // Save pipeline: AllCheck, SaveData, SaveHeadData, then the card closes
    // with mrOk. Anything that stops on the way leaves the card open as typed
    // and the list row untouched. True when saved.
    bool Save();
    void btn_okClick() override;

    // Marks a change (enables OK) unless filling or read-only.
    void setChanged();

protected:
    // Applies the mode to the inputs of the card.
    void applyMode();
    void showEvent(QShowEvent *e) override;
    // Enter in an input of the card (not a text of several lines) moves on as
    // Tab. A card's own Enter handling runs first.
    void FormKeyPress(QChar &key) override;

private:
    void watchInputs();
    bool changed_ = false;
    bool watching_ = false;
};

class TFrm_Base_Node;

// Node card of a tree register: as a record card, with the parent the new
// node goes under ("Z" for the root) and the tree form that opens it (its
// selected node is the record).
class TFrm_Base_Node_d : public TFrm_Base_Detail {
    Q_OBJECT
public:
    explicit TFrm_Base_Node_d(QWidget *owner = nullptr) : TFrm_Base_Detail(owner) {}
    QString ParentId;
    QPointer<TFrm_Base_Node> NodeForm;
};

// A dialog that builds an SQL condition and the caption that describes it;
// the owner reads both after OK.
class TFrm_Base_Condition : public TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TFrm_Base_Condition(QWidget *owner = nullptr);

    QString Condition;        // SQL condition, "" for none
    QString ConditionCaption; // shown above the list

    // Opening of the dialog (before the first showing).
    virtual void InitForm() {}
    using TFrm_Base_Common::InitForm;

    // Adds "(field='value')" or "(field like '%value%')" with " and ";
    // nothing for an empty value.
    void Condition_t(const QString &op, const QString &field, const QString &value);
};

// Filter dialog of a list or report: a date pair with presets and a day count.
class TFrm_Sys_Filter : public TFrm_Base_Condition {
    Q_OBJECT
public:
    explicit TFrm_Sys_Filter(QWidget *owner = nullptr);

    // The date pair (the base's own, or the subclass's through setDateEdits).
    tovix::widgets::DateEdit *BDATE = nullptr;
    tovix::widgets::DateEdit *EDATE = nullptr;
    QLabel *titDATE = nullptr;        // "(N天)"
    DatePresetButton *btn_dateset = nullptr; // "时段选择" preset menu
    // The row of date controls (hidden with setDateRowVisible).
    QWidget *DatePanel = nullptr;

    void setDateEdits(tovix::widgets::DateEdit *from, tovix::widgets::DateEdit *to);

    // The default range: the last 30 days up to today.
    void setdate04click(QObject *sender = nullptr);
    // Applies preset number i of the period menu.
    void applyDatePreset(int index);
    // Recomputes the "(N天)" label (both dates filled).
    void datechange();

    // Checks both dates and their order (DateOrderRefusal); does not close
    // (subclasses build the condition, then close with mrOk).
    void btn_okClick() override;
    // The notice of a from-date after the to-date.
    QString DateOrderRefusal = QStringLiteral("开始日期不能大于结束日期!");

    // " ●<title>:MM-DD 至 MM-DD (N天)".
    QString dateCaption(const QString &title) const;
    // "(field>='from') AND (field<'day after to')".
    QString dateCondition(const QString &field) const;
};

} // namespace tovix::basekit
