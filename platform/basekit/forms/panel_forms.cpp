#include "platform/basekit/forms/panel_forms.h"

#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"
#include "platform/text/gbk.h"
#include "platform/widgets/dataset/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace tovix::basekit {

using tovix::widgets::ClientDataSet;
using tovix::widgets::DataSetState;
using tovix::widgets::Field;

// ---------------------------------------------------------------- panel

TFrm_Base_Panel::TFrm_Base_Panel(QWidget *owner) : TFrm_Base_Common(owner)
{
    main_ = std::make_unique<ClientDataSet>("AdoQry_Main");
    AdoQry_Main = main_.get();
    MainLayout = new QVBoxLayout(this);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    MainLayout->addWidget(ToolBar);
    HeadPanel = new QWidget(this);
    HeadPanel->setObjectName("HeadPanel");
    HeadLayout = new QVBoxLayout(HeadPanel);
    HeadLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->addWidget(HeadPanel);
    Lab_Condition = new QLabel(this);
    Lab_Condition->setObjectName("Lab_Condition");
    MainLayout->addWidget(Lab_Condition);
    DBGridEh = new tovix::widgets::TDBGridEh(this);
    DBGridEh->setObjectName("DBGridEh");
    DBGridEh->setDataSet(AdoQry_Main);
    MainLayout->addWidget(DBGridEh, 1);
    resize(760, 480);
}

TFrm_Base_Panel::~TFrm_Base_Panel()
{
    // The grid goes before the data set it shows.
    delete DBGridEh;
    DBGridEh = nullptr;
}

QAction *TFrm_Base_Panel::addAction(const QString &name, const QString &text, const QKeySequence &key,
                                    std::function<void()> run)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] { runFormAction(run); });
    ToolBar->addAction(a);
    return a;
}

void TFrm_Base_Panel::SetFloatText(Field &field, const QString &text)
{
    if (text == QLatin1String("**"))
        return;
    if (text.trimmed().isEmpty()) {
        field.setAsFloat(0);
        return;
    }
    field.setAsFloat(tovix::basekit::CheckFloat(text, field.displayLabel()));
}

void TFrm_Base_Panel::bindFloatText(const QStringList &fields)
{
    for (const QString &name : fields) {
        if (auto *f = AdoQry_Main->findField(name.trimmed()))
            f->setOnSetText([this](Field &fld, const QString &t) { SetFloatText(fld, t); });
    }
}

void TFrm_Base_Panel::applyNumberFormats()
{
    const struct {
        int slot;
        QString format;
    } kinds[] = {{10, U_glo().G_QtyFormat}, {11, U_glo().G_PriceFormat}, {12, U_glo().G_AmountFormat},
                 {13, U_glo().G_AmountFormat}};
    for (const auto &k : kinds)
        for (const QString &name : bodyParam(k.slot).split(u',', Qt::SkipEmptyParts))
            if (auto *f = AdoQry_Main->findField(name.trimmed()); f && f->isNumeric())
                f->setDisplayFormat(k.format);
}

void TFrm_Base_Panel::setcbj(bool visible)
{
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        for (const QString &f : costFields)
            if (c->FieldName.compare(f, Qt::CaseInsensitive) == 0)
                c->Visible = visible;
    }
    DBGridEh->columnsChanged();
}

// ---------------------------------------------------------------- list

namespace {
std::function<QString(QWidget *, const QString &)> &exportChooser()
{
    static std::function<QString(QWidget *, const QString &)> f;
    return f;
}
std::function<QString(QWidget *)> &locateSource()
{
    static std::function<QString(QWidget *)> f;
    return f;
}
} // namespace

void TFrm_Base_List::setExportFileChooser(std::function<QString(QWidget *, const QString &)> chooser)
{
    exportChooser() = std::move(chooser);
}

TFrm_Base_List::TFrm_Base_List(QWidget *owner) : TFrm_Base_Panel(owner)
{
    Act_Filter = addAction("Act_Filter", QStringLiteral("查询"), QKeySequence(Qt::Key_F4), [this] { Act_FilterExecute(); });
    Act_Refresh = addAction("Act_Refresh", QStringLiteral("刷新"), QKeySequence(Qt::Key_F5), [this] { Act_RefreshExecute(); });
    Act_Add = addAction("Act_Add", QStringLiteral("新增"), QKeySequence(Qt::Key_Insert), [this] { Act_AddExecute(); });
    Act_CopyAdd = addAction("Act_CopyAdd", QStringLiteral("复制"), {}, [this] { Act_CopyAddExecute(); });
    Act_Edit = addAction("Act_Edit", QStringLiteral("修改"), QKeySequence(Qt::Key_F2), [this] { Act_EditExecute(); });
    Act_ReadOnly = addAction("Act_ReadOnly", QStringLiteral("查看"), {}, [this] { Act_ReadOnlyExecute(); });
    Act_Delete = addAction("Act_Delete", QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                           [this] { Act_DeleteExecute(); });
    Act_Print = addAction("Act_Print", QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Act_PrintExecute(); });
    Act_ShowReport = addAction("Act_ShowReport", QStringLiteral("预览"), {}, [this] { Act_ShowReportExecute(); });
    Act_Export = addAction("Act_Export", QStringLiteral("导出"), {}, [this] { Act_ExportExecute(); });
    Act_Quit = addAction("Act_Quit", QStringLiteral("关闭"), {}, [this] { Close(); });
    DBGridEh->setReadOnly(true);
    DBGridEh->setRowSelect(true);
    DBGridEh->OnDblClick = [this](tovix::widgets::TDBGridEh &) {
        runFormAction([this] {
            if (Act_Edit->isVisible() && Act_Edit->isEnabled())
                Act_EditExecute();
            else if (Act_ReadOnly->isVisible())
                Act_ReadOnlyExecute();
        });
    };
}

void TFrm_Base_List::InitForm(const Trecord &r)
{
    TFrm_Base_Common::InitForm(r);
    Rights = ModuleRights{};
    if (auto *da = dataAccess()) {
        tovix::sql::ResultSet rs;
        if (da->openSql(UserParam1, moduleRightsSql(U_glo().G_UserId, r.modcode), rs))
            for (const auto &row : rs.rows) {
                QString flags;
                for (const auto &v : row)
                    flags += v.toString().left(1).leftJustified(1, u' ');
                Rights = Rights | ModuleRights::fromText(flags);
            }
    }
    applyRights();
}

void TFrm_Base_List::applyRights()
{
    const bool readOnlyUser = UserParam2 == QLatin1String("1");
    Act_Add->setVisible(Rights.has(ModuleRights::New) && !readOnlyUser);
    Act_CopyAdd->setVisible(Rights.has(ModuleRights::New) && !readOnlyUser);
    Act_Edit->setVisible(Rights.has(ModuleRights::Modify) && !readOnlyUser);
    Act_Delete->setVisible(Rights.has(ModuleRights::Delete) && !readOnlyUser);
    Act_Print->setVisible(Rights.has(ModuleRights::Print));
    Act_ShowReport->setVisible(Rights.has(ModuleRights::Print));
    Act_Export->setVisible(Rights.has(ModuleRights::Export));
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Edit, Act_Delete, Act_Print, Act_ShowReport, Act_Export})
        a->setEnabled(a->isVisible());
}

QString TFrm_Base_List::ListSql() const
{
    return composeListSql(bodyParam(1), {bodyParam(6), bodyParam(7), FilterForm ? FilterForm->Condition : QString()});
}

void TFrm_Base_List::GetData()
{
    if (bodyParam(1).isEmpty())
        return;
    AdoQry_Main->disableControls();
    const bool ok = opensql(*AdoQry_Main, ListSql());
    AdoQry_Main->enableControls();
    if (ok) {
        applyNumberFormats();
        setcbj(costVisible());
    }
}

void TFrm_Base_List::OpenList() { runFormAction([this] { Act_FilterExecute(); }); }

void TFrm_Base_List::Act_FilterExecute()
{
    if (FilterForm) {
        if (FilterForm->ShowModal() != mrOk)
            return;
        Lab_Condition->setText(FilterForm->ConditionCaption);
    }
    GetData();
}

void TFrm_Base_List::openEditor(const QString &mode)
{
    if (!EditForm)
        return;
    if (mode != QLatin1String("Add") && (!AdoQry_Main->active() || AdoQry_Main->isEmpty())) {
        DISPINFO(QStringLiteral("没有可操作的记录!"), MsgNotice);
        return;
    }
    if (!AdoQry_Main->active())
        GetData();
    EditForm->OpenRecord(mode, AdoQry_Main);
}

QList<int> TFrm_Base_List::targetRows() const
{
    QList<int> rows;
    for (int r : DBGridEh->selectedRecNos())
        rows << r;
    if (rows.isEmpty() && AdoQry_Main->recNo() > 0)
        rows << AdoQry_Main->recNo();
    return rows;
}

void TFrm_Base_List::Act_DeleteExecute()
{
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty())
        return;
    Field *key = AdoQry_Main->findField(bodyParam(4));
    if (!key || bodyParam(3).isEmpty())
        return;
    const QList<int> rows = targetRows();
    const QString ask = rows.size() > 1 ? QStringLiteral("是否删除选定的%1条记录?").arg(rows.size())
                                        : QStringLiteral("是否删除当前记录?");
    if (DISPINFO(ask, MsgQuestion) != QLatin1String("y"))
        return;
    const int current = AdoQry_Main->recNo();
    QStringList keys;
    for (int r : rows) {
        AdoQry_Main->setRecNo(r);
        keys << key->asString();
    }
    AdoQry_Main->setRecNo(current);
    const QString result = ExecSql(key->asString(), QStringLiteral("D"), deleteBatch(bodyParam(3), keys));
    if (result != QLatin1String("Y")) {
        DISPINFO(result, MsgFailure);
        return;
    }
    // Remove the deleted rows from the list, last first.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    for (int r : sorted) {
        AdoQry_Main->setRecNo(r);
        AdoQry_Main->deleteRecord();
    }
    AdoQry_Main->mergeChangeLog();
    DBGridEh->clearSelection();
}

void TFrm_Base_List::Act_PrintExecute()
{
    if (!ReportForm)
        ReportForm = new TFrm_Sys_Report(this);
    ReportForm->SetUserParam(UserParam1, QStringLiteral("Q"), UserParam3, UserParam4, UserParam5, UserParam6);
    QList<ReportColumn> cols;
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        auto *f = AdoQry_Main->findField(c->FieldName);
        if (c->Visible && f)
            cols.push_back({c->FieldName, c->displayTitle(), c->Width, f->isNumeric()});
    }
    ReportForm->setColumns(cols);
    ReportForm->InitReport(AdoQry_Main, nullptr, QStringLiteral("1"), Caption(), Lab_Condition->text(), QString());
}

void TFrm_Base_List::Act_ShowReportExecute()
{
    Act_PrintExecute();
}

bool TFrm_Base_List::exportTo(const QString &file) const
{
    QStringList lines;
    QStringList head;
    std::vector<int> cols;
    auto csv = [](QString s) {
        if (s.contains(u',') || s.contains(u'"') || s.contains(u'\n'))
            s = "\"" + s.replace("\"", "\"\"") + "\"";
        return s;
    };
    for (int i = 0; i < DBGridEh->columnCount(); ++i)
        if (DBGridEh->column(i)->Visible) {
            cols.push_back(i);
            head << csv(DBGridEh->column(i)->displayTitle());
        }
    lines << head.join(u',');
    for (int r = 0; r < AdoQry_Main->recordCount(); ++r) {
        QStringList cells;
        for (int c : cols)
            cells << csv(DBGridEh->cellText(r, c));
        lines << cells.join(u',');
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(tovix::text::toGbk(lines.join("\r\n") + "\r\n")) >= 0;
}

void TFrm_Base_List::Act_ExportExecute()
{
    const QString suggested = UserParam1 + Caption() + ".csv";
    const QString file = exportChooser() ? exportChooser()(this, suggested)
                                         : QFileDialog::getSaveFileName(this, QStringLiteral("导出"), suggested,
                                                                        "CSV (*.csv)");
    if (file.isEmpty())
        return;
    if (!exportTo(file))
        DISPINFO(QStringLiteral("无法写入文件 ") + file, MsgFailure);
    else
        DISPINFO(QStringLiteral("已导出到 ") + file, MsgSuccess);
}

// ---------------------------------------------------------------- report form

void TFrm_Base_Qry::setLocateTextSource(std::function<QString(QWidget *)> source)
{
    locateSource() = std::move(source);
}

TFrm_Base_Qry::TFrm_Base_Qry(QWidget *owner) : TFrm_Base_List(owner)
{
    Act_Locate = addAction("Act_Locate", QStringLiteral("定位"), QKeySequence(Qt::Key_F3), [this] { Act_LocateExecute(); });
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Edit, Act_ReadOnly, Act_Delete})
        a->setVisible(false);
}

void TFrm_Base_Qry::GetData()
{
    if (Busy)
        return;
    Busy = true;
    try {
        TFrm_Base_List::GetData();
    } catch (...) {
        Busy = false;
        throw;
    }
    Busy = false;
}

bool TFrm_Base_Qry::Locate(const QString &text)
{
    const int n = AdoQry_Main->recordCount();
    if (text.isEmpty() || n == 0)
        return false;
    const int start = std::max(0, AdoQry_Main->recNo() - 1);
    for (int k = 1; k <= n; ++k) {
        const int r = (start + k) % n;
        for (int c = 0; c < DBGridEh->columnCount(); ++c)
            if (DBGridEh->column(c)->Visible && DBGridEh->cellText(r, c).contains(text, Qt::CaseInsensitive)) {
                AdoQry_Main->setRecNo(r + 1);
                return true;
            }
    }
    return false;
}

void TFrm_Base_Qry::Act_LocateExecute()
{
    const QString text = locateSource() ? locateSource()(this)
                                        : QInputDialog::getText(this, QStringLiteral("定位"), QStringLiteral("查找内容:"));
    if (!text.isEmpty() && !Locate(text))
        DISPINFO(QStringLiteral("没有找到【") + text + QStringLiteral("】!"), MsgNotice);
}

// ---------------------------------------------------------------- in-grid list

TFrm_Base_Inner::TFrm_Base_Inner(QWidget *owner) : TFrm_Base_List(owner)
{
    Act_Save = addAction("Act_Save", QStringLiteral("保存"), QKeySequence(Qt::Key_F6), [this] { ApplyUpdate(); });
    DBGridEh->setReadOnly(false);
    DBGridEh->setRowSelect(false);
    for (QAction *a : {Act_CopyAdd, Act_Edit, Act_ReadOnly})
        a->setVisible(false);
}

QString TFrm_Base_Inner::UpdateBatch() const
{
    const auto delta = AdoQry_Main->delta();
    const int keyIdx = delta.fieldIndex(bodyParam(4));
    if (keyIdx < 0 || TableName.isEmpty())
        return {};
    QStringList out;
    const QString keyName = delta.fields[size_t(keyIdx)].name;
    const tovix::widgets::DataPacket::Row *before = nullptr;
    for (const auto &row : delta.rows) {
        using tovix::widgets::UpdateStatus;
        switch (row.status) {
        case UpdateStatus::Unmodified:
            before = &row;
            break;
        case UpdateStatus::Inserted: {
            QStringList names, values;
            for (size_t i = 0; i < delta.fields.size(); ++i)
                if (!row.values[i].isNull()) {
                    names << delta.fields[i].name;
                    values << sqlValue(row.values[i]);
                }
            out << "insert into " + TableName + " (" + names.join(',') + ") values (" + values.join(',') + ")";
            break;
        }
        case UpdateStatus::Modified: {
            QStringList sets;
            for (size_t i = 0; i < delta.fields.size(); ++i)
                if (row.assigned(int(i)))
                    sets << delta.fields[i].name + "=" + sqlValue(row.values[i]);
            if (before && !sets.isEmpty())
                out << "update " + TableName + " set " + sets.join(',') + " where " + keyName + "=" +
                           sqlValue(before->values[size_t(keyIdx)]);
            before = nullptr;
            break;
        }
        case UpdateStatus::Deleted:
            out << "delete from " + TableName + " where " + keyName + "=" + sqlValue(row.values[size_t(keyIdx)]);
            break;
        }
    }
    return out.join(";\r\n");
}

bool TFrm_Base_Inner::ApplyUpdate()
{
    AdoQry_Main->checkBrowseMode();
    const QString batch = UpdateBatch();
    if (batch.isEmpty())
        return true;
    const bool ok = runSave({[&] { ExecSql(QString(), QStringLiteral("Edit"), batch); }});
    if (ok)
        AdoQry_Main->mergeChangeLog();
    return ok;
}

// ---------------------------------------------------------------- document editor

Tfrm_Base_Entry_Body::Tfrm_Base_Entry_Body(QWidget *owner) : TFrm_Base_Panel(owner)
{
    Act_Save = addAction("Act_Save", QStringLiteral("保存(F2)"), QKeySequence(Qt::Key_F2), [this] { Act_SaveExecute(); });
    Act_InsertLine = addAction("Act_InsertLine", QStringLiteral("插入行"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] {
        if (!DBGridEh->ReadOnly())
            AdoQry_Main->insert();
    });
    Act_DeleteLine = addAction("Act_DeleteLine", QStringLiteral("删除行"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] {
        if (!DBGridEh->ReadOnly() && AdoQry_Main->active() && !AdoQry_Main->isEmpty())
            AdoQry_Main->deleteRecord();
    });
    Act_Quit = addAction("Act_Quit", QStringLiteral("关闭(Esc)"), QKeySequence(Qt::Key_Escape), [this] { Act_QuitExecute(); });
    Lab_User = new QLabel(this);
    Lab_User->setObjectName("Lab_User");
    MainLayout->addWidget(Lab_User);
    Lab_Condition->hide();
    initItemLines();
}

void Tfrm_Base_Entry_Body::InitEntry(const QString &mode, ClientDataSet *listData)
{
    EntryMode = mode;
    ListData = listData;
    Filling = true;
    try {
        RefreshData();
    } catch (...) {
        Filling = false;
        throw;
    }
    Filling = false;
}

bool Tfrm_Base_Entry_Body::OpenRecord(const QString &mode, ClientDataSet *listData)
{
    if (!runAction([&] { InitEntry(mode, listData); }))
        return false;
    if (FirstControl)
        FirstControl->setFocus(Qt::OtherFocusReason);
    return ShowModal() == mrOk;
}

void Tfrm_Base_Entry_Body::RefreshData()
{
    QString key;
    if (EntryMode != QLatin1String("Add") && ListData && ListData->active() && !ListData->isEmpty())
        if (auto *f = ListData->findField(bodyParam(4)))
            key = f->asString();
    if (!bodyParam(2).isEmpty()) {
        QString sql = bodyParam(2);
        const QString q = QuotedStr(key);
        sql.replace("%S", q).replace("%s", q);
        AdoQry_Main->disableControls();
        const bool ok = opensql(*AdoQry_Main, sql);
        AdoQry_Main->enableControls();
        if (ok) {
            applyNumberFormats();
            QStringList numeric;
            for (int s : {10, 11, 12, 13, 14})
                numeric << bodyParam(s).split(u',', Qt::SkipEmptyParts);
            bindFloatText(numeric);
            bindItemFields();
            setcbj(costVisible());
        }
    }
    applyMode();
}

void Tfrm_Base_Entry_Body::applyMode()
{
    applyModeLocks(HeadPanel, EntryMode, EditLockList);
    const bool readOnly = EntryMode == QLatin1String("ReadOnly");
    DBGridEh->setReadOnly(readOnly);
    Act_Save->setEnabled(!readOnly);
    Act_InsertLine->setEnabled(!readOnly);
    Act_DeleteLine->setEnabled(!readOnly);
    Act_TM->setEnabled(!readOnly);
}

void Tfrm_Base_Entry_Body::AllCheck()
{
    if (AdoQry_Main->active())
        AdoQry_Main->checkBrowseMode();
}

void Tfrm_Base_Entry_Body::SaveHeadData()
{
    if (!ListData)
        return;
    if (!ListData->active())
        ListData->createDataSet();
    if (EntryMode == QLatin1String("Add") || EntryMode == QLatin1String("CopyAdd"))
        ListData->append();
    else if (!ListData->isEmpty())
        ListData->edit();
}

bool Tfrm_Base_Entry_Body::Save()
{
    if (EntryMode == QLatin1String("ReadOnly"))
        return false;
    const bool ok = runSave({[this] { AllCheck(); }, [this] { SaveData(); },
                             [this] {
                                 try {
                                     SaveHeadData();
                                     if (ListData && (ListData->state() == DataSetState::Edit ||
                                                      ListData->state() == DataSetState::Insert))
                                         ListData->post();
                                 } catch (...) {
                                     if (ListData && ListData->state() != DataSetState::Browse &&
                                         ListData->state() != DataSetState::Inactive)
                                         ListData->cancel();
                                     throw;
                                 }
                             }});
    if (ok) {
        if (ListData && ListData->active())
            ListData->mergeChangeLog();
        setModalResult(mrOk);
        if (!isModalShowing())
            hide();
    }
    return ok;
}

void Tfrm_Base_Entry_Body::Act_SaveExecute() { Save(); }

void Tfrm_Base_Entry_Body::Act_QuitExecute()
{
    if (AdoQry_Main->active() && AdoQry_Main->state() != DataSetState::Browse)
        AdoQry_Main->cancel();
    Close();
}

} // namespace tovix::basekit
