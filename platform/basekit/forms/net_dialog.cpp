/*
 * Edits the network settings kept in two INI files in SettingsDir: TOVIX.DLL holds the run mode
 * and both ports, and the user file named by U_glo holds the server. init fills the edits from the
 * files. btn_okClick checks the input, writes only values that changed and, if any write fails,
 * restores both files from snapshots taken before the first write, then ends the click with
 * SilentAbort.
 */
#include "platform/basekit/forms/net_dialog.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/edits/stored_length.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSaveFile>

#include <optional>

namespace tovix::basekit {

namespace {

const QString kSys = QStringLiteral("sys");
const QString kLogin = QStringLiteral("Login");
const QString kPos = QStringLiteral("POS");

// A settings file as it was before a group of writes, to put back when one fails.
struct FileBackup {
    QString path;
    // A file that cannot be opened for reading is treated as absent, so restore deletes it.
    std::optional<QByteArray> bytes; // none: the file did not exist

    explicit FileBackup(const QString &p) : path(p)
    {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    void restore() const
    {
        if (!bytes) {
            QFile::remove(path);
            return;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit; if open
        // fails, the restore is silently skipped.
        QSaveFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(*bytes);
            f.commit();
        }
    }
};

} // namespace

TFrm_Net::TFrm_Net(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setObjectName("Frm_Net");
    setCaption(QStringLiteral("网络设定"));
    SettingsDir = QCoreApplication::applicationDirPath();
    auto *form = new QFormLayout;
    NET = new QComboBox(ClientPanel);
    NET->setObjectName("NET");
    // The item data are the NET values 1 and 0, which init looks up and btn_okClick writes.
    NET->addItem(QStringLiteral("单机版"), 1);
    NET->addItem(QStringLiteral("网络版"), 0);
    SERVER = new QLineEdit(ClientPanel);
    SERVER->setObjectName("SERVER");
    tovix::widgets::limitStoredLength(SERVER, 100);
    DATAPORT = new QLineEdit(ClientPanel);
    DATAPORT->setObjectName("DATAPORT");
    tovix::widgets::limitStoredLength(DATAPORT, 5);
    MSGPORT = new QLineEdit(ClientPanel);
    MSGPORT->setObjectName("MSGPORT");
    tovix::widgets::limitStoredLength(MSGPORT, 5);
    form->addRow(QStringLiteral("运行方式:"), NET);
    form->addRow(QStringLiteral("服务器:"), SERVER);
    form->addRow(QStringLiteral("数据端口:"), DATAPORT);
    form->addRow(QStringLiteral("消息端口:"), MSGPORT);
    ClientLayout->addLayout(form);
}

QString TFrm_Net::mainFile() const { return SettingsDir + QStringLiteral("/TOVIX.DLL"); }

QString TFrm_Net::userFile() const { return SettingsDir + u'/' + U_glo().G_inifielname; }

void TFrm_Net::init(int left)
{
    const text::IniFile main(mainFile());
    const text::IniFile user(userFile());
    // Any non-zero NET becomes 1 and a missing key defaults to 1, so findData always finds an
    // item.
    loadedNet_ = main.readInteger(kSys, QStringLiteral("NET"), 1) != 0 ? 1 : 0;
    NET->setCurrentIndex(NET->findData(loadedNet_));
    int port = main.readInteger(kLogin, QStringLiteral("DATAPORT"), 8601);
    // A server text "host,port" names its own port (above 100).
    const QString server = user.readString(kPos, QStringLiteral("server"), QStringLiteral("127.0.0.1"));
    bool isNumber = false;
    // For "srv,9000" the number after the comma is 9000, above 100, so it replaces the file's data
    // port and SERVER shows "srv". For "srv,80" or "srv" the file's port stays.
    const int own = server.section(u',', 1, 1).trimmed().toInt(&isNumber);
    if (isNumber && own > 100)
        port = own;
    SERVER->setText(server.section(u',', 0, 0).trimmed());
    DATAPORT->setText(QString::number(port));
    MSGPORT->setText(QString::number(main.readInteger(kLogin, QStringLiteral("MSGPORT"), 8602)));
    // Only the horizontal position changes; y stays as it is.
    move(left, y());
}

int TFrm_Net::checkedPort(QLineEdit *edit, const QString &caption)
{
    bool ok = false;
    const int port = edit->text().trimmed().toInt(&ok);
    // The text is trimmed first, so " 8601 " passes; "0", "70000" and "abc" go to refuse with the
    // caption.
    if (!ok || port < 1 || port > 65535)
        refuse(edit, caption + QStringLiteral("必须是1到65535之间的整数!"));
    return port;
}

void TFrm_Net::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    const QString host = SERVER->text().trimmed();
    if (host.isEmpty())
        refuse(SERVER, QStringLiteral("请输入服务器名称或IP地址!"));
    // A comma would be read back by init as the host/port separator, so it and any whitespace are
    // rejected.
    if (host.contains(u',') || host.contains(QRegularExpression(QStringLiteral("\\s"))))
        refuse(SERVER, QStringLiteral("服务器地址不能含有逗号或空格!"));
    const int dataPort = checkedPort(DATAPORT, QStringLiteral("数据端口"));
    const int msgPort = checkedPort(MSGPORT, QStringLiteral("消息端口"));
    const int net = NET->currentData().toInt();

    text::IniFile main(mainFile());
    text::IniFile user(userFile());
    // The snapshots are taken before any write, so restore brings back the state from before this
    // click.
    const FileBackup mainBefore(main.fileName()), userBefore(user.fileName());
    struct Write {
        text::IniFile &file;
        QString section, key, value;
    };
    const Write writes[] = {
        {main, kSys, QStringLiteral("NET"), QString::number(net)},
        {main, kLogin, QStringLiteral("DATAPORT"), QString::number(dataPort)},
        {main, kLogin, QStringLiteral("MSGPORT"), QString::number(msgPort)},
        {user, kPos, QStringLiteral("server"), host},
    };
    for (const Write &w : writes) {
        // A key that exists with the same text is skipped, so unchanged settings are not
        // rewritten.
        if (w.file.valueExists(w.section, w.key) && w.file.readString(w.section, w.key) == w.value)
            continue;
        if (!w.file.writeString(w.section, w.key, w.value)) {
            // Both files are restored even when only the second one failed, so the four writes
            // stand or fall together.
            mainBefore.restore();
            userBefore.restore();
            DISPINFO(QStringLiteral("无法写入设置文件 ") + w.file.fileName(), MsgFailure);
            throw tovix::SilentAbort();
        }
    }
    // The notice compares against the mode read in init, not against the mode currently running.
    if (net != loadedNet_)
        DISPINFO(QStringLiteral("运行方式的更改在重新启动程序后生效。"), MsgNotice);
    setModalResult(mrOk);
    // When the dialog is not shown modally, setting the result does not close it, so it is closed
    // here.
    if (!isModalShowing())
        Close();
}

} // namespace tovix::basekit
