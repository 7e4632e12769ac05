#pragma once
// The shift hand-overs TV731 "交班明细表" (complete hand-overs with the cash
// to hand over, EMONEY = BMONEY + S6 - S7) and their filter TV731F (dates,
// cashier and terminal).
#include "platform/basekit/forms/described_filter.h"
#include "platform/basekit/forms/query_form.h"

#include <QPointer>

namespace tovix::widgets {
class TBase_Link;
}

namespace tovix::pos {

class TV731F : public tovix::basekit::DescribedFilter {
    Q_OBJECT
public:
    explicit TV731F(QWidget *owner = nullptr);

    tovix::widgets::TLinkEdit *KH_ID = nullptr; // the cashier
    tovix::widgets::TLinkEdit *zd_id = nullptr; // the terminal
    QPointer<tovix::widgets::TBase_Link> UserLink;
    QPointer<tovix::widgets::TBase_Link> TerminalLink;

    // The last 30 days.
    void InitForm() override;
    using TFrm_Sys_Filter::InitForm;
    // Both edits' button: the edit's drop-down listed without a search text.
    void KH_IDButtonClick(QObject *sender);

protected:
};

class TV731 : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit TV731(QWidget *owner = nullptr);

    QPointer<TV731F> Filter;

    // The query for the user, the filter, then the load.
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
};

} // namespace tovix::pos
