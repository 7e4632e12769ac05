#include "cashier/login/treg_zd.h"

#include "platform/basekit/forms/grid_columns.h"
#include "platform/core/clock.h"
#include "cashier/login/login_logic.h"
#include "cashier/login/registration.h"
#include "cashier/login/store_files.h"
#include "cashier/store/sys_global.h"
#include "cashier/till/till_settings.h"
#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/os/adapter.h"
#include "platform/text/ini_file.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"

#include <QVBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>

namespace tovix::cashier {

using basekit::DISPINFO;

TREG_ZD::TREG_ZD(const QString &programDir, QWidget *owner)
    : TFrm_Base_Dialog(owner, Option::Skinned), programDir_(programDir), zd_(std::make_unique<data::ClientDataSet>("ZD"))
{
    setObjectName(QStringLiteral("TREG_ZD"));
    setCaption(QStringLiteral("注册终端信息"));
    grid = new widgets::TDBGridEh(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    basekit::setColumns(*grid, {{.field = "ZD_ID", .title = "终端号", .width = 64},
                                {.field = "ZD_NAME", .title = "名称", .width = 160},
                                {.field = "CK_ID", .title = "仓库", .width = 64},
                                {.field = "BDATE", .title = "注册日期", .width = 140}});
    grid->setDataSet(zd_.get());
    ClientLayout->addWidget(grid, 1);

    auto *form = new QFormLayout;
    ZD_ID = new QLineEdit(this);
    ZD_ID->setObjectName(QStringLiteral("ZD_ID"));
    ZD_ID->setInputMask(QStringLiteral("999;_"));
    ZD_NAME = new QLineEdit(this);
    ZD_NAME->setObjectName(QStringLiteral("ZD_NAME"));
    tovix::widgets::limitStoredLength(ZD_NAME, 30);
    // Made in the order the rows show, which Tab follows.
    DBLookupComboCK = new QComboBox(this);
    DBLookupComboCK->setObjectName(QStringLiteral("DBLookupComboCK"));
    db = new QCheckBox(QStringLiteral("启用当班功能"), this);
    db->setObjectName(QStringLiteral("db"));
    form->addRow(QStringLiteral("终端号:"), ZD_ID);
    form->addRow(QStringLiteral("名称:"), ZD_NAME);
    form->addRow(QStringLiteral("仓库:"), DBLookupComboCK);
    form->addRow(QString(), db);
    ClientLayout->addLayout(form);
}

TREG_ZD::~TREG_ZD() = default;

QString TREG_ZD::storePath() const
{
    if (TFrm_Sys_Global::instance())
        return TFrm_Sys_Global::instance()->storePath();
    return QDir(programDir_).filePath(QStringLiteral("TOVIXZ"));
}

void TREG_ZD::InitRegistration(const tovix::ResultSet &warehouses)
{
    PosOpen(*zd_, kTerminalListSql);
    ck_ = warehouses;
    DBLookupComboCK->clear();
    for (size_t r = 0; r < ck_.rows.size(); ++r)
        DBLookupComboCK->addItem(ck_.text(r, QStringLiteral("CK_NAME")).trimmed(), ck_.text(r, QStringLiteral("CK_ID")).trimmed());
    DBLookupComboCK->setCurrentIndex(ck_.rows.empty() ? -1 : 0);
    tovix::ResultSet next;
    PosOpen(next, kNextTerminalSql);
    ZD_ID->setText(proposedTerminalNumber(next));
}

void TREG_ZD::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    const QString number = ZD_ID->text().trimmed();
    const QString warehouse = DBLookupComboCK->currentIndex() >= 0 ? DBLookupComboCK->currentData().toString() : QString();
    const QString refusal = registrationRefusal(number, int(ck_.rows.size()), warehouse);
    if (!refusal.isEmpty())
        basekit::failWith(refusal);
    tovix::ResultSet existing;
    PosOpen(existing, terminalExistsSql(number));
    if (!existing.rows.empty())
        basekit::failWith(kMsgTerminalExists);

    const QString adapter = loginAdapterText(os::GetAdapterAddress(0));
    // The local store is emptied below: first a copy keeps its unsent bills.
    const QString store = storePath();
    StoreCopy.clear();
    if (QFileInfo::exists(store)) {
        const QDateTime now = tovix::now();
        const StoreFileResult copy = copyStoreAside(store, now);
        if (!copy.ok) {
            DISPINFO(kMsgStoreCopyFailed + copy.error, basekit::MsgFailure);
            throw SilentAbort();
        }
        StoreCopy = copy.path;
    }
    const QString answer = PosExec(QStringLiteral("711"), QStringLiteral("E"), QString(),
                                   terminalInsertSql(warehouse, number, ZD_NAME->text(), adapter, db->isChecked()), true,
                                   false, false, false);
    if (answer != QLatin1String("Y")) {
        for (const QString &s : storeFileSuffixes())
            if (!StoreCopy.isEmpty())
                QFile::remove(StoreCopy + s);
        StoreCopy.clear();
        basekit::failWithError(answer);
    }

    tovix::ResultSet highest;
    PosOpen(highest, highestBillSql(number));
    text::IniFile main(mainSettingsPath(programDir_));
    writeBillCounter(main, qint32(billCounterSeed(highest)));

    QString done = kMsgRegistered;
    if (!StoreCopy.isEmpty()) {
        try {
            PosExec(QStringLiteral("711"), QStringLiteral("E"), QString(), kWipeLocalStoreSql, false, false, false, true);
        } catch (const LocalStoreError &e) {
            DISPINFO(e.text(), basekit::MsgFailure);
        }
        done += QStringLiteral("\r\n") + kMsgStoreCopied + StoreCopy;
    }
    DISPINFO(done, basekit::MsgSuccess);
    Close();
}

void TREG_ZD::btn_CancelClick()
{
    TFrm_Base_Dialog::btn_CancelClick();
    ck_ = {};
    DBLookupComboCK->clear();
}

} // namespace tovix::cashier
