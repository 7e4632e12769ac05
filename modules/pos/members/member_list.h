#pragma once
// The member list TV702 ("会员信息管理", module 701) with its search TV702F,
// the birthday links and the links to a member's histories.
#include "modules/pos/members/member_history.h"
#include "modules/pos/members/member_logic.h"
#include "platform/basekit/forms/described_filter.h"
#include "platform/basekit/forms/outer_form.h"

#include <QPointer>
#include <array>

class QPushButton;

namespace tovix::pos {

class TV702_1;

// The search: one text looked for in card number, name, pinyin, fax, address
// and phone. Enter, F2 and F3 confirm.
class TV702F : public tovix::basekit::DescribedFilter {
    Q_OBJECT
public:
    explicit TV702F(QWidget *owner = nullptr);
    QLineEdit *GYS_NAME = nullptr;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
};

class TV702 : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    explicit TV702(QWidget *owner = nullptr);

    TV702_1 *Card = nullptr;
    // "[所有]", "[今天]", "[明天]", "[未来一周]".
    QPushButton *Label2 = nullptr, *Label3 = nullptr, *Label5 = nullptr, *Label4 = nullptr;
    // "[消费明细]", "[积分明细]", "[计次卡明细]".
    QPushButton *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Outer::InitForm;

    // A birthday link: the condition caption cleared, the list's extra
    // condition set for today's date, the list loaded again.
    void btn_click(BirthdayLink link);
    // The histories of the current member, each made on first use and kept.
    void Label6Click();
    void Label7Click();
    void Label8Click();

    // The history shown last of each kind (null before its first use).
    MemberHistory *history(int index) const { return histories_[static_cast<size_t>(index)]; }

private:
    template <class History>
    void showHistory(int index);
    std::array<QPointer<MemberHistory>, 3> histories_;
};

} // namespace tovix::pos
