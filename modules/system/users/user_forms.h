#pragma once
// Users (911) and roles (912): the lists, their editors on one rights tree,
// the password dialog and the role's member dialog.
#include "modules/system/users/rights_view.h"
#include "modules/system/users/user_logic.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/outer_form.h"

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QWidget;

namespace tovix::widgets {
class TLinkEdit;
}

namespace tovix::sys {

// The records the editors' heads show: a user (code, name, department) and a
// role (code, name, note).
const tovix::basekit::RecordDescription &userRecord();
const tovix::basekit::RecordDescription &roleRecord();

// What the user and role editors share: the head laid out from the record's
// fields (pairsPerRow pairs a row) and the rights tree `tre`, filled from the
// rights of a code and saved as shown.
class TRightsEditor : public tovix::basekit::TFrm_Base_Detail {
    Q_OBJECT
public:
    TRightsEditor(const RightsTable &table, const tovix::basekit::RecordDescription &record, int pairsPerRow,
                  QWidget *owner = nullptr);
    RightsTreeView *tre = nullptr;

protected:
    // The head's text edits limited to their columns' sizes (at the first
    // opening), emptied, and filled from the list row unless adding.
    void fillHead();
    // The tree of the rights the editor starts from (getmoddate).
    void getmoddate(const QString &code);
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    // A dialog of the saved record (the password, the members): while adding
    // "请保存後再进行设置!" and nothing else; else a Dialog given the editor's
    // parameters, set up by prepare, shown modally and freed.
    template <class Dialog, class Prepare>
    void showSavedRecordDialog(Prepare prepare)
    {
        if (refusedWhileAdding())
            return;
        auto dialog = std::make_unique<Dialog>(this);
        dialog->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, UserParam6);
        prepare(*dialog);
        dialog->ShowModal();
    }
    // The code exit: a new record's code is refused with taken when exists
    // finds it (a record edited or read keeps its own).
    void refuseTakenCode(QLineEdit *code, const QString &caption, const QString &exists, const QString &taken);
    const RightsTable &Table;
    const tovix::basekit::RecordDescription &Record;
    tovix::basekit::CardBuilder Head;

private:
    bool refusedWhileAdding();
    bool lengthsRead_ = false;
};

// ---------------------------------------------------------------- users

class TSYS_USER_1 : public TRightsEditor {
    Q_OBJECT
public:
    explicit TSYS_USER_1(QWidget *owner = nullptr);

    QLineEdit *Edit1 = nullptr; // code
    QLineEdit *Edit2 = nullptr; // name
    tovix::widgets::TLinkEdit *edit3 = nullptr; // department
    QLabel *BM_NAME = nullptr;
    QSplitter *Splitter1 = nullptr;
    CheckGrid *StringGrid1 = nullptr; // roles
    CheckGrid *StringGrid2 = nullptr; // warehouses
    QWidget *Pnl_POS = nullptr;
    QCheckBox *CHB0 = nullptr;
    std::array<QCheckBox *, kPosRightCount> CHB{};
    QPushButton *CAN_PASS = nullptr;
    QPushButton *Button1 = nullptr;

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;

    void Edit1Exit();
    void CHB0Click();
    // Valid/invalid, stored at once; the row and the caption follow after "Y".
    void Button1Click();
    // The password dialog, stored at once by its OK.
    void CAN_PASSClick();

    UserRecord values() const;

private:
    QString loadedPosQs_;
};

class Tsys_user : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    explicit Tsys_user(QWidget *owner = nullptr);
    TSYS_USER_1 *Editor = nullptr;
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Outer::InitForm;
};

// The password dialog: two masked edits, lower case, 12 characters; its OK
// stores the digest of the user's new password.
class tSYS_USER_p : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit tSYS_USER_p(QWidget *owner = nullptr);
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    // Empties both edits for the user and mode whose password is set.
    void init(const QString &userCode, const QString &mode);
    void btn_okClick() override;

private:
    QString userCode_, mode_;
};

// ---------------------------------------------------------------- roles

class TSYS_USER_SP_1 : public TRightsEditor {
    Q_OBJECT
public:
    explicit TSYS_USER_SP_1(QWidget *owner = nullptr);

    QLineEdit *Edit1 = nullptr; // code
    QLineEdit *Edit2 = nullptr; // name
    QLineEdit *edit3 = nullptr; // note
    QPushButton *Button3 = nullptr;

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;

    void Edit1Exit();
    // The member dialog of the saved role.
    void Button3Click();
};

class Tsys_user_sp : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    explicit Tsys_user_sp(QWidget *owner = nullptr);
    TSYS_USER_SP_1 *Editor = nullptr;
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Outer::InitForm;
};

// The role's members: every user, ticked when a member; changed and stored
// (at once, by OK) only in the mode "Edit".
class TSYS_USER_SP_2 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TSYS_USER_SP_2(QWidget *owner = nullptr);
    CheckGrid *StringGrid1 = nullptr;
    void InitForm(const QString &role, const QString &mode);
    using TFrm_Base_Dialog::InitForm;
    void btn_okClick() override;

private:
    QString role_, mode_;
};

} // namespace tovix::sys
