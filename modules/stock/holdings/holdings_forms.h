#pragma once
// The current-stock reports: the shelf-life reminder TCK283 (module 283) with
// its options TCK283F.
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/query_form.h"

#include <QPointer>

class QSpinBox;

namespace tovix::stock {

class TCK283F : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    explicit TCK283F(QWidget *owner = nullptr);
    QSpinBox *eDAY = nullptr; // 1 to 500 days, 60 at first
    QString Days;             // the days OK kept, as text
    void btn_okClick() override;

protected:
    // Enter and F2 confirm.
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
};

class TCK283 : public tovix::basekit::TFrm_Base_Qry {
    Q_OBJECT
public:
    explicit TCK283(QWidget *owner = nullptr);
    QPointer<TCK283F> Options;
    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Qry::InitForm;
    void Act_LocateExecute() override;
    void Act_RefreshExecute() override;
};

// The notice of a refresh before any options were confirmed.
QString noOptionsYetText();

} // namespace tovix::stock
