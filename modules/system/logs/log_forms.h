#pragma once
// The log forms, written once for the three logs and driven by their
// descriptors (log_logic.h): the list, its filter, its purge dialog "删除设定"
// and its detail form. The logs' own class names are thin subclasses that
// choose their descriptor.
#include "modules/system/logs/log_logic.h"
#include "platform/basekit/forms/described_filter.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/outer_form.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tovix::widgets {
class DateEdit;
class TBase_Link;
class TLinkEdit;
}

namespace tovix::sys {

// A log's filter, laid out from its description: user, module (where the log
// has one), the free-text entry, the dates and the kinds (where the log has
// them); the user edit drops down the users.
class TSysLogFilter : public tovix::basekit::DescribedFilter {
    Q_OBJECT
public:
    TSysLogFilter(const LogDescriptor &log, QWidget *owner);

    const LogDescriptor &Log;
    tovix::widgets::TLinkEdit *USER_ID = nullptr;
    QLabel *USER_NAME = nullptr;
    tovix::widgets::TLinkEdit *mod_id = nullptr; // null in the login log's
    QLineEdit *TextEdit = nullptr;               // NOID, COMPUTERID or Computer
    QCheckBox *Chk_Add = nullptr, *Chk_Edit = nullptr, *Chk_DEL = nullptr; // null in the login log's
    QPointer<tovix::widgets::TBase_Link> UserLink;

    // The base's opening, then the default range.
    void InitForm() override;
    using DescribedFilter::InitForm;

protected:
};

// The purge dialog "删除设定": the range, then the log's purge statement.
class TSysLogPurge : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    TSysLogPurge(const LogDescriptor &log, QWidget *owner);

    const LogDescriptor &Log;
    tovix::widgets::DateEdit *BDATE = nullptr;
    tovix::widgets::DateEdit *EDATE = nullptr;

    // The range of the last 31 days; the list condition the purge ANDs in
    // (where the log purges by it).
    void InitForm(const QString &listCondition);
    using TFrm_Base_Dialog::InitForm;
    // Sends the purge under the module id "901"; a refused purge is shown
    // and the dialog stays open, one that went through closes it.
    void btn_okClick() override;

private:
    QString listCondition_;
};

// A log row shown read-only; OK is hidden and Cancel closes. It shows the
// current row of the list that opened it.
class TSysLogDetail : public tovix::basekit::TFrm_Base_Detail {
    Q_OBJECT
public:
    TSysLogDetail(const LogDescriptor &log, QWidget *owner);
    ~TSysLogDetail() override;

    const LogDescriptor &Log;
    void RefreshData() override;
    // The control showing a field of the row.
    QWidget *fieldControl(const QString &field) const;

private:
    std::unique_ptr<tovix::basekit::CardBuilder> card_;
};

// A log's list: its descriptor's query and columns, its filter when it
// opens, the purge dialog for "删除", the detail form for its rows.
class TSysLogList : public tovix::basekit::TFrm_Base_Outer {
    Q_OBJECT
public:
    TSysLogList(const LogDescriptor &log, QWidget *owner);

    const LogDescriptor &Log;
    QPointer<TSysLogFilter> Filter;
    QPointer<TSysLogDetail> Detail;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Outer::InitForm;
    // The purge dialog; the operation and error lists have no delete
    // template, so no base delete runs before it.
    void Act_DeleteExecute() override;

protected:
    virtual TSysLogFilter *createFilter() = 0;
    virtual TSysLogPurge *createPurge() = 0;
    virtual TSysLogDetail *createDetail() { return nullptr; }
};

// --- the logs' own classes ---

class Tsys_log_iudF : public TSysLogFilter {
    Q_OBJECT
public:
    explicit Tsys_log_iudF(QWidget *owner = nullptr) : TSysLogFilter(operationLog(), owner) {}
};
class Tsys_log_errF : public TSysLogFilter {
    Q_OBJECT
public:
    explicit Tsys_log_errF(QWidget *owner = nullptr) : TSysLogFilter(errorLog(), owner) {}
};
class Tsys_loginf : public TSysLogFilter {
    Q_OBJECT
public:
    explicit Tsys_loginf(QWidget *owner = nullptr) : TSysLogFilter(loginLog(), owner) {}
};

class Tsys_log_iud_del : public TSysLogPurge {
    Q_OBJECT
public:
    explicit Tsys_log_iud_del(QWidget *owner = nullptr) : TSysLogPurge(operationLog(), owner) {}
};
class Tsys_log_err_del : public TSysLogPurge {
    Q_OBJECT
public:
    explicit Tsys_log_err_del(QWidget *owner = nullptr) : TSysLogPurge(errorLog(), owner) {}
};
class Tsys_login_del : public TSysLogPurge {
    Q_OBJECT
public:
    explicit Tsys_login_del(QWidget *owner = nullptr) : TSysLogPurge(loginLog(), owner) {}
};

class tsys_log_iudd : public TSysLogDetail {
    Q_OBJECT
public:
    explicit tsys_log_iudd(QWidget *owner = nullptr) : TSysLogDetail(operationLog(), owner) {}
};
class tsys_log_errd : public TSysLogDetail {
    Q_OBJECT
public:
    explicit tsys_log_errd(QWidget *owner = nullptr) : TSysLogDetail(errorLog(), owner) {}
};

class Tsys_log_iud : public TSysLogList {
    Q_OBJECT
public:
    explicit Tsys_log_iud(QWidget *owner = nullptr) : TSysLogList(operationLog(), owner) {}

protected:
    TSysLogFilter *createFilter() override { return new Tsys_log_iudF(this); }
    TSysLogPurge *createPurge() override { return new Tsys_log_iud_del(this); }
    TSysLogDetail *createDetail() override { return new tsys_log_iudd(this); }
};
class Tsys_log_err : public TSysLogList {
    Q_OBJECT
public:
    explicit Tsys_log_err(QWidget *owner = nullptr) : TSysLogList(errorLog(), owner) {}

protected:
    TSysLogFilter *createFilter() override { return new Tsys_log_errF(this); }
    TSysLogPurge *createPurge() override { return new Tsys_log_err_del(this); }
    TSysLogDetail *createDetail() override { return new tsys_log_errd(this); }
};
class Tsys_login : public TSysLogList {
    Q_OBJECT
public:
    explicit Tsys_login(QWidget *owner = nullptr) : TSysLogList(loginLog(), owner) {}

protected:
    TSysLogFilter *createFilter() override { return new Tsys_loginf(this); }
    TSysLogPurge *createPurge() override { return new Tsys_login_del(this); }
};

} // namespace tovix::sys
