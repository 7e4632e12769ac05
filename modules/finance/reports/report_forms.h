#pragma once
// The receipt and payment reports (632 TCW631M, 633 TCW631G, 642 TCW641M,
// 643 TCW641G) with their options dialogs: the report family's detail forms,
// each choosing its descriptor.
#include "modules/documents/reports/detail_forms.h"
#include "modules/finance/reports/report_statements.h"

#include <QAction>

namespace tovix::finance {

using reports::DetailDialog;
using reports::DetailReport;

class TCW631MF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCW631MF(QWidget *owner = nullptr) : DetailDialog(receiptDetail(), owner) {}
};

class TCW641MF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCW641MF(QWidget *owner = nullptr) : DetailDialog(paymentDetail(), owner) {}
};

class TCW631GF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCW631GF(QWidget *owner = nullptr) : DetailDialog(receiptSummary(), owner) {}
};

class TCW641GF : public DetailDialog {
    Q_OBJECT
public:
    explicit TCW641GF(QWidget *owner = nullptr) : DetailDialog(paymentSummary(), owner) {}
};

class TCW631M : public DetailReport {
    Q_OBJECT
public:
    explicit TCW631M(QWidget *owner = nullptr) : DetailReport(receiptDetail(), owner) {}

protected:
    DetailDialog *createDialog() override { return new TCW631MF(this); }
};

class TCW641M : public DetailReport {
    Q_OBJECT
public:
    explicit TCW641M(QWidget *owner = nullptr) : DetailReport(paymentDetail(), owner) {}

protected:
    DetailDialog *createDialog() override { return new TCW641MF(this); }
};

// The summaries: the options command named "汇总".
class TCW631G : public DetailReport {
    Q_OBJECT
public:
    explicit TCW631G(QWidget *owner = nullptr) : DetailReport(receiptSummary(), owner)
    {
        Act_Locate->setText(QStringLiteral("汇总"));
        Act_Locate->setToolTip(QStringLiteral("汇总"));
    }

protected:
    DetailDialog *createDialog() override { return new TCW631GF(this); }
};

class TCW641G : public DetailReport {
    Q_OBJECT
public:
    explicit TCW641G(QWidget *owner = nullptr) : DetailReport(paymentSummary(), owner)
    {
        Act_Locate->setText(QStringLiteral("汇总"));
        Act_Locate->setToolTip(QStringLiteral("汇总"));
    }

protected:
    DetailDialog *createDialog() override { return new TCW641GF(this); }
};

} // namespace tovix::finance
