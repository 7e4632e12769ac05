#pragma once
// The histories of a member (TV702_2 purchases, TV702_3 points, TV702_4
// count-card top-ups and uses): one read-only view over a date pair, told by
// its kind which query, columns and header figures it shows.
#include "modules/pos/members/member_logic.h"
#include "platform/basekit/forms/dialog_form.h"

#include <memory>

class QLabel;
class QPushButton;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class DateEdit;
class TDBGridEh;
}

namespace tovix::basekit {
class DatePresetButton;
}

namespace tovix::pos {

class MemberHistory : public tovix::basekit::TFrm_Base_Detail {
    Q_OBJECT
public:
    MemberHistory(const MemberHistoryKind &kind, QWidget *owner);
    ~MemberHistory() override;

    const MemberHistoryKind &Kind;

    QWidget *Label3 = nullptr; // the header band; a double click maximises
    QLabel *wl_name = nullptr; // the member's name " / " card number
    QLabel *FB = nullptr, *FT = nullptr;
    tovix::widgets::DateEdit *BDATE = nullptr, *EDATE = nullptr;
    QLabel *titDATE = nullptr;
    tovix::basekit::DatePresetButton *btn_dateset = nullptr;
    QPushButton *bsSkinButton1 = nullptr; // "刷新"
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    tovix::data::ClientDataSet *Rows = nullptr;

    // Remembers the list's data set, shows its current member in the header
    // and loads that member's rows between the dates.
    void INIT(tovix::data::ClientDataSet *list);
    // "刷新": INIT again with the remembered data set.
    void btn_okClick() override;
    // "(N天)" for the dates shown.
    void datecan();
    // Maximised and back.
    void Label3DblClick();

    // A view: nothing to fill from a mode, nothing to save.
    void InitCard(const QString &, tovix::data::ClientDataSet *) override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<tovix::data::ClientDataSet> rows_;
    tovix::data::ClientDataSet *list_ = nullptr;
};

class TV702_2 : public MemberHistory {
    Q_OBJECT
public:
    explicit TV702_2(QWidget *owner = nullptr) : MemberHistory(purchaseHistory(), owner) {}
};
class TV702_3 : public MemberHistory {
    Q_OBJECT
public:
    explicit TV702_3(QWidget *owner = nullptr) : MemberHistory(pointsHistory(), owner) {}
};
class TV702_4 : public MemberHistory {
    Q_OBJECT
public:
    explicit TV702_4(QWidget *owner = nullptr) : MemberHistory(countCardHistory(), owner) {}
};

} // namespace tovix::pos
