/*
 * Shows messages and small dialogs on widgets. Every DISPINFO box goes through
 * WidgetMessageSink::show, which picks caption, icon and buttons by kind and hands them to
 * showMessageBox; that function relabels the standard buttons and sets the default and escape
 * buttons. installWidgetMessageSink must run before DISPINFO reaches this sink. TFrm_SYS_Msg
 * registers itself in the global Frm_SYS_Msg pointer, which QPointer clears when that form is
 * destroyed. The error report dialog takes its folder from a function-local static that
 * setReportFolder overrides for every later dialog.
 */
#include "platform/basekit/forms/message_forms.h"

#include "platform/core/clock.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/core/result_set.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::basekit {

// QPointer becomes null when the form is deleted, so callers test it before use.
QPointer<TFrm_SYS_Msg> Frm_SYS_Msg;

// MsgNotice and any unlisted kind get the default caption.
QString WidgetMessageSink::captionOf(int kind)
{
    switch (kind) {
    case MsgQuestion:
        return QStringLiteral("询问");
    case MsgSuccess:
        return QStringLiteral("成功");
    case MsgFailure:
        return QStringLiteral("错误");
    default:
        return QStringLiteral("提示");
    }
}

namespace {

// An empty text for any other button tells the caller to keep Qt's own label.
QString buttonText(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok:
        return QStringLiteral("确定");
    case QMessageBox::Cancel:
        return QStringLiteral("取消");
    case QMessageBox::Yes:
        return QStringLiteral("是(&Y)");
    case QMessageBox::No:
        return QStringLiteral("否(&N)");
    case QMessageBox::Abort:
        return QStringLiteral("中止(&A)");
    case QMessageBox::Retry:
        return QStringLiteral("重试(&R)");
    case QMessageBox::Ignore:
        return QStringLiteral("忽略(&I)");
    default:
        return {};
    }
}

} // namespace

QMessageBox::StandardButton showMessageBox(const MessageBoxSpec &spec)
{
    QMessageBox box(spec.icon, spec.caption, spec.text, spec.buttons, QApplication::activeWindow());
    // Only standard buttons with a text here are relabelled.
    for (QAbstractButton *b : box.buttons())
        if (const QString text = buttonText(box.standardButton(b)); !text.isEmpty())
            b->setText(text);
    // The default button has the focus from the start, so Space presses it
    // even before the box is the active window.
    if (spec.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(spec.defaultButton);
    else if (!box.buttons().isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(box.buttons().constFirst()));
    // With no escape button given, QMessageBox chooses one itself, for example the only button of
    // a one-button box.
    if (spec.escapeButton != QMessageBox::NoButton)
        box.setEscapeButton(spec.escapeButton);
    // exec runs its own event loop and blocks until the box is answered or closed.
    box.exec();
    // A box closed without a button has no clicked button, which maps to NoButton.
    return box.standardButton(box.clickedButton());
}

// Returns "y" or "n" for a question and an empty string for every other kind.
QString WidgetMessageSink::show(const QString &text, int kind)
{
    MessageBoxSpec spec{.caption = captionOf(kind), .text = text};
    switch (kind) {
    case MsgQuestion:
        spec.icon = QMessageBox::Question;
        spec.buttons = QMessageBox::Yes | QMessageBox::No;
        spec.defaultButton = QMessageBox::Yes;
        spec.escapeButton = QMessageBox::No;
        // Esc presses No, and any other way of closing gives NoButton; both count as "n".
        return showMessageBox(spec) == QMessageBox::Yes ? QStringLiteral("y") : QStringLiteral("n");
    case MsgSuccess:
        spec.icon = QMessageBox::Information;
        break;
    case MsgFailure:
        spec.icon = QMessageBox::Critical;
        break;
    default:
        spec.icon = QMessageBox::Warning;
        break;
    }
    // For non-question kinds the pressed button is not used.
    showMessageBox(spec);
    return {};
}

// Each call installs a new sink in place of the previous one.
void installWidgetMessageSink() { setMessageSink(std::make_shared<WidgetMessageSink>()); }

// Goes through DISPINFO as MsgNotice, so with the widget sink it shows a Warning icon and the
// default caption.
void ShowMessage(const QString &text) { DISPINFO(text, MsgNotice); }

// ---------------------------------------------------------------- TFrm_SYS_Msg

TFrm_SYS_Msg::TFrm_SYS_Msg(QWidget *owner) : TFrm_Base_Common(owner)
{
    setObjectName("Frm_SYS_Msg");
    setCaption(QStringLiteral("系统消息"));
    auto *lay = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    lay->addWidget(Memo);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName("btn_Cancel");
    lay->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, [this] { Close(); });
    resize(420, 300);
    // Only the first form registers; a later one takes the slot only after the registered form is
    // destroyed and QPointer has cleared it.
    if (!Frm_SYS_Msg)
        Frm_SYS_Msg = this;
}

TFrm_SYS_Msg::~TFrm_SYS_Msg() = default;

void TFrm_SYS_Msg::AddMsg(const QString &text)
{
    // The time comes from tovix::now, not straight from the system clock.
    Memo->appendPlainText(tovix::now().toString("yyyy-MM-dd hh:mm:ss") + "  " + text);
}

// ---------------------------------------------------------------- CommonHint

bool CommonHint(TFrm_Base_Common *form, QLineEdit *edit, const QString &nameField, const QString &nameCaption,
                const QString &idField, const QString &idCaption, const QString &table,
                const QString &condition)
{
    // Builds the same SQL shape as lookupListSql, but a condition that is only whitespace counts
    // as none.
    QString sql = "SELECT " + idField + "," + nameField + " FROM " + table;
    if (!condition.trimmed().isEmpty())
        sql += " WHERE " + condition;
    sql += " ORDER BY " + idField;
    tovix::ResultSet rs;
    form->opensql(rs, sql);
    const int row = pickRow(form, idCaption + "/" + nameCaption, rs);
    // A negative row means nothing was picked; the edit is left unchanged.
    if (row < 0)
        return false;
    // Column 0 is idField, so the code goes into the edit, never the name.
    edit->setText(rs.rows[size_t(row)].at(0).toString());
    return true;
}

// ---------------------------------------------------------------- TFrm_SendMailErr

namespace {
// One folder shared by every report dialog; empty means the default under the program folder.
QString &reportFolderSlot()
{
    static QString f;
    return f;
}
} // namespace

void TFrm_SendMailErr::setReportFolder(const QString &folder) { reportFolderSlot() = folder; }

QString TFrm_SendMailErr::reportFolder()
{
    if (!reportFolderSlot().isEmpty())
        return reportFolderSlot();
    return QCoreApplication::applicationDirPath() + "/LOG";
}

TFrm_SendMailErr::TFrm_SendMailErr(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setCaption(QStringLiteral("错误报告"));
    auto *title = new QLabel(QStringLiteral("程序遇到了一个错误。可填写说明后保存错误报告，以便维护人员查找原因。"),
                             ClientPanel);
    title->setWordWrap(true);
    UserLabel = new QLabel(ClientPanel);
    UserLabel->setObjectName("UserLabel");
    ErrText = new QPlainTextEdit(ClientPanel);
    ErrText->setObjectName("ErrText");
    ErrText->setReadOnly(true);
    Remark = new QPlainTextEdit(ClientPanel);
    Remark->setObjectName("Remark");
    Remark->setPlaceholderText(QStringLiteral("操作说明(可不填)"));
    ClientLayout->addWidget(title);
    ClientLayout->addWidget(UserLabel);
    // With stretch factors 2 and 1, the error text gets twice the spare height the remark gets.
    ClientLayout->addWidget(ErrText, 2);
    ClientLayout->addWidget(Remark, 1);
    btn_ok->setText(QStringLiteral("保存报告(F2)"));
    btn_Cancel->setText(QStringLiteral("关闭(Esc)"));
    resize(460, 360);
}

// Stores the values btn_okClick writes; without this call, the report has an empty user and error.
void TFrm_SendMailErr::initerrinfo(const QString &userText, const QString &picturePath, const QString &message)
{
    user_ = userText;
    picture_ = picturePath;
    message_ = message;
    UserLabel->setText(QStringLiteral("用户: ") + userText);
    ErrText->setPlainText(message);
}

void TFrm_SendMailErr::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    const QString folder = reportFolder();
    // mkpath creates any missing parent folders; its result is not checked, so a failure shows up
    // later as a failed append.
    QDir().mkpath(folder);
    const QDateTime now = tovix::now();
    // The name is "ERR" plus the time to the second, so two reports saved within one second go to
    // the same file, the second appended after the first.
    reportFile_ = folder + "/ERR" + now.toString("yyyyMMddhhmmss") + ".TXT";
    const QString crlf = "\r\n";
    QString report = now.toString("yyyy-MM-dd hh:mm:ss") + crlf + QStringLiteral("用户:") + user_ + crlf +
                     QStringLiteral("错误:") + message_ + crlf;
    if (!picture_.isEmpty())
        report += QStringLiteral("截图:") + picture_ + crlf;
    if (!Remark->toPlainText().trimmed().isEmpty())
        report += QStringLiteral("说明:") + Remark->toPlainText().trimmed() + crlf;
    bool ok = true;
    // Blank lines are dropped, and a message that contains CRLF becomes several lines. Writing
    // "AppendTxt(...) && ok" keeps every line attempted even after one fails.
    for (const QString &line : report.split(crlf, Qt::SkipEmptyParts))
        ok = AppendTxt(line, reportFile_) && ok;
    // On failure the dialog stays open with no modal result; reportFile_ already names the partly
    // written file.
    if (!ok) {
        DISPINFO(QStringLiteral("错误报告无法保存到") + reportFile_, MsgFailure);
        return;
    }
    setModalResult(mrOk);
}

} // namespace tovix::basekit
