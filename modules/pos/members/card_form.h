#pragma once
// TV702_1: the member card ("会员信息管理"). The member list opens it in
// "Add", "CopyAdd", "Edit" and "ReadOnly"; the till registers a new member
// through it, borrowed as Basekit's MemberCard: SetStatus prepares a new
// card, the till shows it modally and then reads NewVipCode ("*" and the new
// card number).
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/lent_forms.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class DateEdit;
}

namespace tovix::pos {

struct VipCardValues;

class TV702_1 : public tovix::basekit::TFrm_Base_Detail, public tovix::basekit::MemberCard {
    Q_OBJECT
    Q_INTERFACES(tovix::basekit::MemberCard)
public:
    explicit TV702_1(QWidget *owner = nullptr);
    ~TV702_1() override;

    // The till's registration: the card's own data set, module "701", a new
    // member; NewVipCode is emptied until this one is saved.
    void SetStatus() override;

    // "*" and the card number of the member saved from the till since the
    // last SetStatus; empty when none was.
    QString NewVipCode;
    QString newVipCode() const override { return NewVipCode; }
    // Set by SetStatus and kept.
    bool TillRegistration = false;

    // The mode's values: a new member's defaults, or the list row's (its
    // balances shown and its openings locked in "Edit").
    void RefreshData() override;
    void AllCheck() override;
    // The insert of a new member, the update of an edited one (balances and
    // openings left as they are).
    void SaveData() override;
    // After the batch: the list row, or in the till's registration NewVipCode.
    void SaveHeadData() override;

    // Exit of the card number: with automatic numbers a new one is drawn;
    // the number is checked and must be new.
    void Edit1Exit();
    // Exit of the birthday: stored as month.day, checked.
    void Edit8Exit();

    // What the controls hold, as written.
    VipCardValues values() const;

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *EDIT5, *Edit6, *EDIT7, *Edit8, *note;
    tovix::widgets::DateEdit *BDATE, *EDATE;
    QDoubleSpinBox *ZK, *VIPF, *VIPM_B, *VIPC_B;
    QComboBox *ComboBox1, *ComboBox2;
    QLabel *F, *VIPm, *vipc;
    QCheckBox *VIP_SJ;

private:
    bool drawing() const;
    std::unique_ptr<tovix::data::ClientDataSet> a_;
    tovix::basekit::CardBuilder fields_;
    bool lengthsRead_ = false; // the edits limited by D702's column sizes
};

} // namespace tovix::pos
