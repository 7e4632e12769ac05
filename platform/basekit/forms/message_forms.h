#pragma once
// Visual messages: the message-box sink of DISPINFO, the system message form
// TFrm_SYS_Msg, the pick list CommonHint and the error report TFrm_SendMailErr.
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/messages.h"

#include <QMessageBox>
#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
class QLabel;

namespace tovix::basekit {

// A message box of the system: every box of the programs is shown here, over
// the active window. Its buttons carry Chinese texts ("确定", "是(&Y)",
// "否(&N)", ...). Enter presses the default button (the first unless given),
// which has the focus, so Space presses it too; Esc presses the cancelling
// one (the only button of a one-button box); a button's letter that button.
// The box is a window of its own: its keys never reach the form behind it.
struct MessageBoxSpec {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
};
// Shows the box until it is answered; the button pressed (NoButton when the
// box was closed otherwise).
QMessageBox::StandardButton showMessageBox(const MessageBoxSpec &spec);

// Message boxes for DISPINFO: caption by kind ("询问", "成功", "错误",
// "提示"), Yes/No ("是"/"否": Enter confirms, Esc answers no) for a
// question, OK for the rest.
class WidgetMessageSink : public MessageSink {
public:
    QString show(const QString &text, int kind) override;
    static QString captionOf(int kind);
};

// Installs the message-box sink (the programs call it at start).
void installWidgetMessageSink();

// A message shown in a plain box (no kind).
void ShowMessage(const QString &text);

// The system message form: a window that collects messages and stays open
// beside the work (shown without waiting).
class TFrm_SYS_Msg : public TFrm_Base_Common {
    Q_OBJECT
public:
    explicit TFrm_SYS_Msg(QWidget *owner = nullptr);
    ~TFrm_SYS_Msg() override;
    // Adds a line with the time in front.
    void AddMsg(const QString &text);
    QPlainTextEdit *Memo = nullptr;
};
// The one message form of the program (null while none is open).
extern QPointer<TFrm_SYS_Msg> Frm_SYS_Msg;

// Pick list over one table: rows (idField, nameField) of `table` that meet
// `condition` (a fixed text of the calling form), shown with the two captions;
// the chosen code goes into edit. True when a row was chosen.
bool CommonHint(TFrm_Base_Common *form, QLineEdit *edit, const QString &nameField, const QString &nameCaption,
                const QString &idField, const QString &idCaption, const QString &table,
                const QString &condition);

// The error report dialog: shows the error and, on OK, writes the report to
// a local text file in reportFolder() (nothing goes over the network).
class TFrm_SendMailErr : public TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TFrm_SendMailErr(QWidget *owner = nullptr);
    void initerrinfo(const QString &userText, const QString &picturePath, const QString &message);
    void btn_okClick() override;

    // Folder of the reports: the program folder's "LOG" unless set.
    static void setReportFolder(const QString &folder);
    static QString reportFolder();
    // The file the last OK wrote.
    QString reportFile() const { return reportFile_; }

    QLabel *UserLabel = nullptr;
    QPlainTextEdit *ErrText = nullptr;
    QPlainTextEdit *Remark = nullptr;

private:
    QString user_, picture_, message_, reportFile_;
};

} // namespace tovix::basekit
