#pragma once
// The POS sales reports: the summary TV722G (722) with its options dialog
// TV722GF, and the detail TV722M (721) with TV722MF; the family's report
// forms and dialogs, each chosen by its descriptor.
#include "modules/documents/reports/detail_forms.h"
#include "modules/documents/reports/summary_forms.h"
#include "modules/pos/reports/pos_reports.h"

#include <QCheckBox>

namespace tovix::pos {

// The box of bills not yet closed goes by its own name, in the stored
// choices too.
template <class Dialog>
QCheckBox *nameOpenBillsBox(Dialog &d, QStringList &storedProps)
{
    d.BSCHK1_1->setObjectName("CHKF");
    storedProps.replaceInStrings(QStringLiteral("BSCHK1_1."), QStringLiteral("CHKF."));
    return d.BSCHK1_1;
}

class TV722GF : public reports::SummaryDialog {
    Q_OBJECT
public:
    explicit TV722GF(QWidget *owner = nullptr) : SummaryDialog(posSummary(), owner)
    {
        CHKF = nameOpenBillsBox(*this, storedProps_);
    }
    QCheckBox *CHKF = nullptr;
};

class TV722G : public reports::SummaryReport {
    Q_OBJECT
public:
    explicit TV722G(QWidget *owner = nullptr) : SummaryReport(owner) {}

protected:
    reports::SummaryDialog *createDialog() override { return new TV722GF(this); }
};

class TV722MF : public reports::DetailDialog {
    Q_OBJECT
public:
    explicit TV722MF(QWidget *owner = nullptr) : DetailDialog(posDetail(), owner)
    {
        CHKF = nameOpenBillsBox(*this, storedProps_);
    }
    QCheckBox *CHKF = nullptr;
};

class TV722M : public reports::DetailReport {
    Q_OBJECT
public:
    explicit TV722M(QWidget *owner = nullptr) : DetailReport(posDetail(), owner) {}

protected:
    reports::DetailDialog *createDialog() override { return new TV722MF(this); }
};

} // namespace tovix::pos
