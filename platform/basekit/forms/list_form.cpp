#include "platform/basekit/forms/list_form.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/grid_export.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/forms/long_work.h"
#include "platform/basekit/forms/part_loader.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/text/gbk.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/files/file_chooser.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace tovix::basekit {

using tovix::data::Field;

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
    PagePanel = new QWidget(this);
    PagePanel->setObjectName("PagePanel");
    auto *pages = new QHBoxLayout(PagePanel);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addStretch(1);
    auto pageButton = [&](const char *name, const QString &text, std::function<int()> target) {
        auto *b = new QPushButton(text, PagePanel);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, target = std::move(target)] {
            runFormAction([&] { GotoPage(target()); });
        });
        pages->addWidget(b);
        return b;
    };
    btn_FirstPage = pageButton("btn_FirstPage", QStringLiteral("首页"), [] { return 1; });
    btn_PriorPage = pageButton("btn_PriorPage", QStringLiteral("上页"), [this] { return PageNo - 1; });
    btn_NextPage = pageButton("btn_NextPage", QStringLiteral("下页"), [this] { return PageNo + 1; });
    btn_LastPage = pageButton("btn_LastPage", QStringLiteral("末页"), [this] { return PageCount; });
    Lab_Page = new QLabel(PagePanel);
    Lab_Page->setObjectName("Lab_Page");
    pages->addWidget(Lab_Page);
    MainLayout->addWidget(PagePanel);
    PagePanel->hide();
    PartsPanel = new PartLoader(this);
    MainLayout->addWidget(PartsPanel);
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
    applyRights();
    if (const auto rights = moduleRights(r)) {
        Rights = *rights;
        applyRights();
    }
}

void TFrm_Base_List::applyRights()
{
    const bool readOnlyUser = UserParam2 == QLatin1String("1") || Rights.queryOnly();
    Act_Add->setVisible(Rights.allows(New) && !readOnlyUser);
    Act_CopyAdd->setVisible(Rights.allows(New) && !readOnlyUser);
    Act_Edit->setVisible(Rights.allows(Modify) && !readOnlyUser);
    Act_Delete->setVisible(Rights.allows(Delete) && !readOnlyUser);
    Act_Print->setVisible(Rights.allows(Print));
    Act_ShowReport->setVisible(Rights.allows(Print));
    Act_Export->setVisible(Rights.allows(Export));
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Edit, Act_Delete, Act_Print, Act_ShowReport, Act_Export})
        a->setEnabled(a->isVisible());
}

QString TFrm_Base_List::listQuery() const { return bodyParamsOf(*this).headQuery; }

QString TFrm_Base_List::ListSql() const
{
    const BodyParams params = bodyParamsOf(*this);
    return composeListSql(listQuery(), {params.condition, params.secondCondition, FilterForm ? FilterForm->Condition : QString()});
}

bool TFrm_Base_List::pagingActive() const
{
    return Paging && PageSize > 0 && !bodyParamsOf(*this).keyField.trimmed().isEmpty();
}

void TFrm_Base_List::GetData()
{
    const BodyParams params = bodyParamsOf(*this);
    if (listQuery().isEmpty())
        return;
    const QString sql = ListSql();
    const QString condition = FilterForm ? FilterForm->Condition : QString();
    const bool paging = pagingActive();
    PartsPanel->stop(); // the rows of an earlier load stop coming
    DBGridEh->setFooterTotals(std::nullopt);
    if (LoadInParts && !paging) {
        getDataInParts(sql, condition);
        return;
    }
    // The queries run behind the long-work progress (a year's report can be
    // cancelled); the rows are loaded here after them.
    const QString key = params.keyField.trimmed().section(u'.', -1); // the derived table's columns are unqualified
    DataAccess &da = requireDataAccess();
    tovix::ResultSet rows;
    QString failure;
    bool failed = false;
    int total = RecordTotal, pages = PageCount, page = PageNo;
    const LongWork::Outcome outcome = LongWork::run(this, QStringLiteral("正在查询数据..."), [&](LongWork::Progress &) {
        const auto query = [&](const QString &text, tovix::ResultSet &out) {
            if (!da.openSql(UserParam1, text, out)) {
                failed = true;
                failure = da.lastError(); // read on the thread that made the call
            }
            return !failed;
        };
        if (!paging) {
            query(sql, rows);
            return;
        }
        if (page <= 1) {
            // The first page first: a result shorter than a page needs no count.
            if (!query(TOPageSql(key, sql, PageSize, 1), rows))
                return;
            if (rows.rows.size() < static_cast<size_t>(PageSize)) {
                total = static_cast<int>(rows.rows.size());
                pages = 1;
                page = 1;
                return;
            }
        }
        tovix::ResultSet count;
        if (!query("SELECT COUNT(*) FROM (" + sql + ") TOPAGECOUNT", count))
            return;
        total = count.rows.empty() || count.rows[0].empty() ? 0 : count.rows[0][0].toInt();
        pages = std::max(1, (total + PageSize - 1) / PageSize);
        page = std::clamp(page, 1, pages);
        if (page > 1 || rows.rows.empty())
            query(TOPageSql(key, sql, PageSize, page), rows);
    });
    bool ok = false;
    AdoQry_Main->disableControls();
    try {
        if (outcome != LongWork::Outcome::Done)
            throw tovix::SilentAbort(); // cancelled, or another long work runs: nothing is loaded
        if (failed)
            failWithError(failure);
        ok = true;
        if (paging) {
            RecordTotal = total;
            PageCount = pages;
            PageNo = page;
            AdoQry_Main->loadFromResultSet(std::move(rows));
        } else {
            AdoQry_Main->loadFromResultSet(std::move(rows));
            PageNo = 1;
            PageCount = 1;
            RecordTotal = AdoQry_Main->recordCount();
        }
    } catch (...) {
        loadedCondition_.clear();
        AdoQry_Main->close(); // no rows of an earlier load under a failed one
        AdoQry_Main->enableControls();
        updatePagePanel();
        throw;
    }
    AdoQry_Main->enableControls();
    updatePagePanel();
    loadedCondition_ = condition;
    if (ok) {
        applyNumberFormats();
        setcbj(costVisible());
    }
}

void TFrm_Base_List::getDataInParts(const QString &sql, const QString &condition)
{
    DataAccess &da = requireDataAccess();
    // The statement runs behind the long-work progress on a connection the
    // load keeps: the rows it leaves there come later.
    auto connection = std::make_unique<WorkerConnection>();
    std::unique_ptr<QueryParts> parts;
    tovix::ResultSet first;
    QString failure;
    quint64 firstRows = 0;
    const LongWork::Outcome outcome =
        LongWork::run(this, QStringLiteral("正在查询数据..."), *connection, [&](LongWork::Progress &) {
            parts = da.openInParts(UserParam1, sql, PartLoader::kFirstRows, first);
            if (!parts)
                failure = da.lastError(); // read on the thread that made the call
        });
    AdoQry_Main->disableControls();
    try {
        if (outcome != LongWork::Outcome::Done)
            throw tovix::SilentAbort(); // cancelled, or another long work runs: nothing is loaded
        if (!parts)
            failWithError(failure);
        firstRows = first.rows.size();
        AdoQry_Main->loadFromResultSet(std::move(first));
    } catch (...) {
        parts.reset();
        loadedCondition_.clear();
        AdoQry_Main->close();
        AdoQry_Main->enableControls();
        updatePagePanel();
        throw;
    }
    PageNo = 1;
    PageCount = 1;
    // The footers: the statement's totals over every row, which come with
    // the last part; until then they show nothing.
    const auto showTotals = [this](quint64 rows, const tovix::ResultSet &sums) {
        RecordTotal = int(std::min<quint64>(rows, quint64(INT_MAX)));
        tovix::widgets::TDBGridEh::FooterTotals totals;
        totals.rows = qint64(rows);
        for (size_t c = 0; c < sums.columns.size(); ++c)
            if (!sums.rows.empty() && sums.rows.kind(0, c) == tovix::CellKind::Double)
                totals.sums.insert(sums.columns[c].name, sums.rows.value(0, c).toDouble());
        DBGridEh->setFooterTotals(std::move(totals));
    };
    if (parts->totalsKnown()) {
        showTotals(parts->totalRows(), parts->totals());
    } else {
        RecordTotal = int(firstRows);
        DBGridEh->setFooterTotals(tovix::widgets::TDBGridEh::FooterTotals{.sums = {}, .rows = -1, .pending = true});
    }
    AdoQry_Main->enableControls();
    updatePagePanel();
    loadedCondition_ = condition;
    applyNumberFormats();
    setcbj(costVisible());
    if (!parts->more())
        return;
    PartsPanel->start(
        std::move(connection), std::move(parts), firstRows,
        [this](const tovix::ResultSet &part) { AdoQry_Main->appendFromResultSet(part); }, showTotals,
        [](PartLoader::Outcome outcome, const QString &error) {
            if (outcome == PartLoader::Outcome::Failed)
                showFailure(error);
        });
}

bool TFrm_Base_List::refuseWhileLoading()
{
    // A print or export of the rows loaded so far would pass for the whole report.
    if (!PartsPanel->loading())
        return false;
    DISPINFO(QStringLiteral("报表数据还在载入中,请等载入完成或取消载入后再打印、导出!"), MsgNotice);
    return true;
}

void TFrm_Base_List::GotoPage(int page)
{
    PageNo = std::max(1, page);
    GetData();
}

void TFrm_Base_List::updatePagePanel()
{
    const bool show = pagingActive() && PagePanel->isEnabled();
    PagePanel->setVisible(show);
    if (!show)
        return;
    Lab_Page->setText(QStringLiteral("第%1页/共%2页").arg(QString::number(PageNo), QString::number(PageCount)));
    btn_FirstPage->setEnabled(PageNo > 1);
    btn_PriorPage->setEnabled(PageNo > 1);
    btn_NextPage->setEnabled(PageNo < PageCount);
    btn_LastPage->setEnabled(PageNo < PageCount);
}

void TFrm_Base_List::OpenList() { runFormAction([this] { Act_FilterExecute(); }); }

void TFrm_Base_List::Act_FilterExecute()
{
    if (FilterForm) {
        if (FilterForm->ShowModal() != mrOk)
            return;
        Lab_Condition->setText(FilterForm->ConditionCaption);
    }
    PageNo = 1;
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
    if (auto *body = dynamic_cast<Tfrm_Base_Entry_Body *>(EditForm))
        body->PriceChangeRight = Rights.allows(ChangePrice);
    // An editor without a caption of its own is titled as its list.
    if (auto *form = dynamic_cast<TFrm_Base *>(EditForm); form && form->Caption().isEmpty())
        form->setCaption(Caption());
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
    Field *key = AdoQry_Main->findField(bodyParamsOf(*this).keyField);
    if (!key)
        return;
    const QList<int> rows = targetRows();
    const int current = AdoQry_Main->recNo();
    QStringList statements;
    for (int r : rows) {
        AdoQry_Main->setRecNo(r);
        statements << RowDeleteSql();
    }
    AdoQry_Main->setRecNo(current);
    if (std::any_of(statements.cbegin(), statements.cend(), [](const QString &s) { return s.trimmed().isEmpty(); }))
        return;
    const QString ask = rows.size() > 1 ? QStringLiteral("是否删除选定的%1条记录?").arg(rows.size())
                                        : QStringLiteral("是否删除当前记录?");
    if (DISPINFO(ask, MsgQuestion) != QLatin1String("y"))
        return;
    ExecSql(key->asString(), QStringLiteral("D"), deleteBatch(statements));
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

QString TFrm_Base_List::RowDeleteSql() const
{
    const BodyParams params = bodyParamsOf(*this);
    const Field *key = AdoQry_Main->findField(params.keyField);
    if (!key || params.deleteTemplate.isEmpty())
        return {};
    return withQuotedKey(params.deleteTemplate, key->asString());
}

void TFrm_Base_List::Act_PrintExecute()
{
    if (refuseWhileLoading())
        return;
    if (!ReportForm)
        ReportForm = new TFrm_Sys_Report(this);
    ReportForm->SetUserParam(UserParam1, QStringLiteral("Q"), UserParam3, UserParam4, UserParam5, UserParam6);
    ReportForm->setGrid(DBGridEh);
    // FormParam1 adds to the title; FormParam2, when set, is the condition line
    ReportForm->InitReport(AdoQry_Main, nullptr, QStringLiteral("1"), Caption() + FormParam1,
                           FormParam2.isEmpty() ? Lab_Condition->text() : FormParam2, QString());
}

void TFrm_Base_List::Act_ShowReportExecute()
{
    Act_PrintExecute();
}

QString TFrm_Base_List::exportTo(const QString &file) const
{
    return exportGrid(*DBGridEh, Caption() + FormParam1, file);
}

void TFrm_Base_List::Act_ExportExecute()
{
    if (refuseWhileLoading())
        return;
    const QString suggested = UserParam1 + Caption() + ".xlsx";
    QString file = tovix::widgets::chooseSaveFile(this, QStringLiteral("导出"), suggested,
                                                  QStringLiteral("Excel 工作簿 (*.xlsx);;CSV (*.csv)"));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");
    const QString why = exportTo(file);
    if (!why.isEmpty())
        DISPINFO(QStringLiteral("无法写入文件 ") + file + QStringLiteral(": ") + why, MsgFailure);
    else
        DISPINFO(QStringLiteral("已导出到 ") + file, MsgSuccess);
}

} // namespace tovix::basekit
