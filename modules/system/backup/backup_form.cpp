#include "modules/system/backup/backup_form.h"

#include "modules/system/backup/backup_logic.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/os/folder_opener.h"
#include "platform/os/process_launcher.h"
#include "platform/sqltext/sql_literal.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tovix::sys {

using tovix::basekit::DISPINFO;
using tovix::basekit::MsgFailure;
using tovix::basekit::MsgNotice;
using tovix::basekit::requireDataAccess;
using tovix::basekit::setColumns;

namespace {

const QString kBack = QStringLiteral("BACK");

} // namespace

Tsys_back::Tsys_back(QWidget *owner)
    : TFrm_Base_Dialog(owner), CopySecond(copyBackup), back_(std::make_unique<tovix::data::ClientDataSet>())
{
    AdoQry_Back = back_.get();
    ProgramDir = QCoreApplication::applicationDirPath();

    auto *title = new QLabel(QStringLiteral("备份及还原"), ClientPanel);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    ClientLayout->addWidget(title);

    DBGridEh = new tovix::widgets::TDBGridEh(ClientPanel);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setReadOnly(true);
    DBGridEh->setDataSet(AdoQry_Back);
    setColumns(*DBGridEh, {{.field = "bdate", .title = "备份日期", .format = "yyyy-mm-dd hh:nn:ss", .width = 140},
                           {.field = "path", .title = "备份文件", .width = 320}});
    DBGridEh->OnDblClick = [this](tovix::widgets::TDBGridEh &) { runFormAction([this] { btn_okClick(); }); };
    ClientLayout->addWidget(DBGridEh, 1);

    auto *pathLabel = new QLabel(QStringLiteral("备份文件存放路径：(注意!如是网络版,此路径为数据存放电脑的路径)"),
                                 ClientPanel);
    ClientLayout->addWidget(pathLabel);
    auto *pathRow = new QHBoxLayout;
    path = new QLineEdit(ClientPanel);
    path->setObjectName("path");
    tovix::basekit::limitToColumn(*this, path, QStringLiteral("sys_back"), QStringLiteral("path"));
    pathLabel->setBuddy(path);
    bsSkinButton1 = new QPushButton(QStringLiteral("浏览文件"), ClientPanel);
    bsSkinButton1->setObjectName("bsSkinButton1");
    pathRow->addWidget(path, 1);
    pathRow->addWidget(bsSkinButton1);
    ClientLayout->addLayout(pathRow);

    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(new QLabel(QStringLiteral("隔"), ClientPanel));
    backday = new QSpinBox(ClientPanel);
    backday->setObjectName("backday");
    backday->setRange(0, 365);
    dayRow->addWidget(backday);
    dayRow->addWidget(new QLabel(QStringLiteral("天提醒备份"), ClientPanel));
    dayRow->addStretch();
    savepath = new QPushButton(QStringLiteral("保存备份的参数"), ClientPanel);
    savepath->setObjectName("savepath");
    delpath = new QPushButton(QStringLiteral("删除"), ClientPanel);
    delpath->setObjectName("delpath");
    dayRow->addWidget(savepath);
    dayRow->addWidget(delpath);
    ClientLayout->addLayout(dayRow);

    c_ftp = new QCheckBox(QStringLiteral("备份完成后上传岚拓服务器(单机版有效)"), ClientPanel);
    c_ftp->setObjectName("c_ftp");
    ClientLayout->addWidget(c_ftp);

    btn_ok->setText(QStringLiteral("备份 F2"));

    connect(path, &QLineEdit::textChanged, this, [this] { savepath->setEnabled(true); });
    connect(backday, &QSpinBox::valueChanged, this, [this] { savepath->setEnabled(true); });
    connect(savepath, &QPushButton::clicked, this, [this] { runFormAction([this] { savepathClick(); }); });
    connect(delpath, &QPushButton::clicked, this, [this] { runFormAction([this] { delpathClick(); }); });
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { runFormAction([this] { bsSkinButton1Click(); }); });
    resize(560, 420);
}

Tsys_back::~Tsys_back() { DBGridEh->setDataSet(nullptr); }

QString Tsys_back::settingsFile() const { return QDir(ProgramDir).filePath(QStringLiteral("TOVIX.DLL")); }

void Tsys_back::InitForm(const tovix::basekit::Trecord &r)
{
    TFrm_Base_Dialog::InitForm(r);
    c_ftp->setChecked(tovix::text::IniFile(settingsFile()).readBool(kBack, QStringLiteral("update"), false));
    tovix::ResultSet co;
    openSqlOrStop(requireDataAccess(), UserParam1, QStringLiteral("select GETDATE() AS D,BACKPATH,BACKDAY FROM SYS_CO"),
                  co);
    if (!co.rows.empty()) {
        const auto &row = co.rows[0];
        path->setText(row[1].toString());
        backday->setValue(row[2].toInt());
        stamp_ = backupStamp(row[0].toDateTime());
    }
    savepath->setEnabled(false);
    openHistory();
}

void Tsys_back::openHistory()
{
    tovix::ResultSet rows;
    openSqlOrStop(requireDataAccess(), UserParam1,
                  QStringLiteral("SELECT * FROM (SELECT TOP 6 * FROM SYS_BACK ORDER BY noid DESC) tmp ORDER BY noid"),
                  rows);
    AdoQry_Back->loadFromResultSet(std::move(rows));
    AdoQry_Back->last();
}

void Tsys_back::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    const QString file = backupFileName(path->text(), stamp_, folderTest());
    if (file.isEmpty()) {
        DISPINFO(QStringLiteral("请指定备份文件路径!"), MsgNotice);
        throw tovix::SilentAbort();
    }
    const auto &g = tovix::basekit::U_glo();
    if (!tovix::sqltext::isSqlIdentifier(g.G_DbName))
        tovix::basekit::failWithError(QStringLiteral("数据库名称不正确: ") + g.G_DbName);
    auto &da = requireDataAccess();
    // The copy alone, then its history row: a write in the backup's call
    // would hold every till's save for as long as the copy takes.
    const auto backup = da.execFlagged(UserParam1, QString(), QString(), backupStatement(g.G_DbName, file), backupFlags());
    if (!backup.ok())
        tovix::basekit::failWithError(backup.text);
    const auto history = da.execFlagged(UserParam1, QString(), QStringLiteral("B"), backupHistorySql(file), backupFlags());
    if (!history.ok())
        tovix::basekit::failWithError(history.text);

    tovix::text::IniFile ini(settingsFile());
    ini.writeString(kBack, QStringLiteral("FTPFILENAME"), file);
    ini.writeBool(kBack, QStringLiteral("update"), c_ftp->isChecked());

    if (c_ftp->isChecked() && g.g_net == 1) {
        DISPINFO(QStringLiteral("备份完成: ") + file + QStringLiteral("  系统将自动将备份文件上传至服务器!"), MsgNotice);
        const tovix::os::Command upload{QDir(ProgramDir).filePath(QStringLiteral("TovixBackFtp")),
                                        {QStringLiteral("AUTO")}};
        auto &launcher = tovix::os::processLauncher();
        if (!launcher.startDetached(upload))
            DISPINFO(upload.program + QStringLiteral(": ") + launcher.errorString(), MsgFailure);
        setModalResult(tovix::basekit::mrOk);
    } else {
        DISPINFO(QStringLiteral("备份完成: ") + file, MsgNotice);
    }
    secondCopy(file);
}

std::function<bool(const QString &)> Tsys_back::folderTest() const
{
    const int net = tovix::basekit::U_glo().g_net;
    return editionFolderTest(net, net == 1 ? tovix::basekit::standAloneDatabasePath() : QString());
}

void Tsys_back::secondCopy(const QString &file)
{
    const auto copy = secondCopyOf(tovix::basekit::U_glo().g_net, path->text(), stamp_, folderTest());
    if (!copy)
        return;
    const QString why = CopySecond(file, copy->target, copy->folder, tovix::basekit::standAloneDatabasePath());
    DISPINFO(why.isEmpty() ? QStringLiteral("双备份的第二次备份完成!")
                           : QStringLiteral("双备份的第二次备份失败!请确认硬盘空间大小!"),
             MsgNotice);
}

void Tsys_back::savepathClick()
{
    const auto r = requireDataAccess().execFlagged(UserParam1, QString(), QStringLiteral("E"),
                                                   backupSettingsSql(path->text(), backday->value()), settingsFlags());
    if (!r.ok())
        tovix::basekit::failWithError(r.text);
    DISPINFO(QStringLiteral("参数已保存!"), MsgNotice);
}

void Tsys_back::delpathClick()
{
    if (!AdoQry_Back->active() || AdoQry_Back->isEmpty())
        return;
    const QString noid = AdoQry_Back->fieldByName(QStringLiteral("noid"))->asString();
    const auto r = requireDataAccess().execFlagged(UserParam1, QString(), QStringLiteral("E"), deleteHistorySql(noid),
                                                   settingsFlags());
    if (!r.ok())
        tovix::basekit::failWithError(r.text);
    AdoQry_Back->deleteRecord();
    AdoQry_Back->mergeChangeLog();
}

void Tsys_back::bsSkinButton1Click() { tovix::os::openLocalFolder(path->text()); }

} // namespace tovix::sys
