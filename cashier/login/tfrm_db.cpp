/*
 * Offers the repair of the local store. On confirmation it closes the store connection, copies the
 * store aside and replaces it with the spare beside the program, then ends the program through the
 * terminator. The terminator is one shared std::function that each dialog copies when built, so
 * setProgramTerminator affects only dialogs built afterwards.
 */
#include "cashier/login/tfrm_db.h"

#include "platform/core/clock.h"
#include "cashier/login/store_files.h"
#include "cashier/store/sys_global.h"
#include "platform/basekit/messages.h"

#include <QVBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace tovix::cashier {

using basekit::DISPINFO;

namespace {

// A function-local static ensures the default, which exits the Qt event loop with 0, exists before
// any call to setProgramTerminator.
std::function<void()> &terminator()
{
    static std::function<void()> t = [] { QCoreApplication::exit(0); };
    return t;
}

} // namespace

void setProgramTerminator(std::function<void()> terminate)
{
    terminator() = std::move(terminate);
}

TFrm_db::TFrm_db(const QString &programDir, QWidget *owner)
    : TFrm_Base_Dialog(owner, Option::Skinned),
      StorePath(QDir(programDir).filePath(QStringLiteral("TOVIXZ"))),
      SparePath(QDir(programDir).filePath(QStringLiteral("TOVIXZBACK"))),
      Terminate(terminator())
{
    setObjectName(QStringLiteral("TFrm_db"));
    setCaption(QStringLiteral("数据修复"));
    // When the global store object exists, its store path takes the place of the one in
    // programDir. The spare always comes from programDir.
    if (TFrm_Sys_Global::instance())
        StorePath = TFrm_Sys_Global::instance()->storePath();
    Label16 = new QLabel(ClientPanel);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setAutoFillBackground(true);
    // Label16 is kept below the other widgets and resized in resizeEvent to cover the client panel
    // as a background.
    Label16->lower();
    Label9 = new QLabel(QStringLiteral("离线数据库修复"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    ClientLayout->addWidget(Label9);
    const char *lines[] = {
        "当因为不正常关机，或突然断电等因素造成离线文件损坏至无法读取，",
        "出现的状况可能会是：离线数据上传，或当班/交班操作，或者平常的收银操作",
        "均会弹出英文字串的错误提示。",
        "请用【彻底替换】功能将一个全新的离线文件替换损坏的离线数据库。",
        "此功能会彻底清除离线数据。在执行本功能前，如有离线数据(离线销售及当班",
        "交班）信息，请尝试将这些离线数据上传后再执行。",
    };
    for (const char *l : lines)
        ClientLayout->addWidget(new QLabel(QString::fromUtf8(l), this));
    btn_ok->setText(QStringLiteral("替换离线文件 F2"));
}

void TFrm_db::resizeEvent(QResizeEvent *e)
{
    TFrm_Base_Dialog::resizeEvent(e);
    Label16->setGeometry(ClientPanel->rect());
}

void TFrm_db::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    // Closing the store connection first frees the files so they can be copied and replaced.
    if (TFrm_Sys_Global::instance())
        TFrm_Sys_Global::instance()->ConnectStore(false);
    copyStoreAside(StorePath, tovix::now()); // a failed copy does not stop the repair
    const StoreFileResult r = replaceStore(StorePath, SparePath);
    if (r.ok)
        DISPINFO(kMsgStoreReplaced, basekit::MsgNotice);
    else
        DISPINFO(kMsgStoreNotReplaced, basekit::MsgFailure);
    // The result is set before the terminator runs, because by default the terminator exits the
    // event loop.
    setModalResult(basekit::mrOk);
    if (Terminate)
        Terminate();
}

} // namespace tovix::cashier
