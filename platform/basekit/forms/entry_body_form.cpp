#include "platform/basekit/forms/entry_body_form.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/data/dataset_calls.h"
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
#include "platform/widgets/support/delphi_color.h"

#include "platform/widgets/lookup_edits/link_edit.h"

#include <QScopedValueRollback>
#include <QAbstractItemDelegate>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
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
        if (auto *f = AdoQry_Main->findField(name.trimmed()); f && f->isNumeric())
            f->setOnSetText([this](Field &fld, const QString &t) { SetFloatText(fld, t); });
    }
}

void TFrm_Base_Panel::applyNumberFormats()
{
    const struct {
        int slot;
        QString format;
    } kinds[] = {{10, U_glo().G_QtyFormat}, {11, U_glo().G_PriceFormat}, {12, U_glo().G_AmountFormat}};
    for (const auto &k : kinds)
        for (const QString &name : bodyParam(k.slot).split(u',', Qt::SkipEmptyParts))
            if (auto *f = AdoQry_Main->findField(name.trimmed()); f && f->isNumeric())
                f->setDisplayFormat(k.format);
    // Slot 13: date fields, shown as year-month-day.
    for (const QString &name : bodyParam(13).split(u',', Qt::SkipEmptyParts))
        if (auto *f = AdoQry_Main->findField(name.trimmed());
            f && f->dataType() == tovix::widgets::FieldType::DateTime)
            f->setDisplayFormat(QStringLiteral("yyyy-mm-dd"));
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
    tovix::sql::ResultSet rs;
    opensql(rs, moduleRightsSql(U_glo().G_UserId, r.modcode));
    for (const auto &row : rs.rows) {
        QString flags;
        for (const auto &v : row)
            flags += v.toString().left(1).leftJustified(1, u' ');
        Rights = Rights | ModuleRights::fromText(flags);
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

bool TFrm_Base_List::pagingActive() const
{
    return Paging && PageSize > 0 && !bodyParam(4).trimmed().isEmpty();
}

void TFrm_Base_List::GetData()
{
    if (bodyParam(1).isEmpty())
        return;
    const QString sql = ListSql();
    bool ok = false;
    AdoQry_Main->disableControls();
    try {
        if (pagingActive()) {
            // The derived table only has unqualified column names.
            const QString key = bodyParam(4).trimmed().section(u'.', -1);
            tovix::sql::ResultSet count;
            ok = opensql(count, "SELECT COUNT(*) FROM (" + sql + ") TOPAGECOUNT");
            if (ok) {
                RecordTotal = count.rows.empty() || count.rows[0].empty() ? 0 : count.rows[0][0].toInt();
                PageCount = std::max(1, (RecordTotal + PageSize - 1) / PageSize);
                PageNo = std::clamp(PageNo, 1, PageCount);
                ok = opensql(*AdoQry_Main, TOPageSql(key, sql, PageSize, PageNo));
            }
        } else {
            ok = opensql(*AdoQry_Main, sql);
            PageNo = 1;
            PageCount = ok ? 1 : 0;
            RecordTotal = ok ? AdoQry_Main->recordCount() : 0;
        }
    } catch (...) {
        AdoQry_Main->close(); // no rows of an earlier load under a failed one
        AdoQry_Main->enableControls();
        updatePagePanel();
        throw;
    }
    AdoQry_Main->enableControls();
    updatePagePanel();
    if (ok) {
        applyNumberFormats();
        setcbj(costVisible());
    }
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
    Lab_Page->setText(QStringLiteral("第%1页/共%2页").arg(PageNo).arg(PageCount));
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
        body->PriceChangeRight = Rights.has(ModuleRights::ChangePrice);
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
        showFailure(result);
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
    const QScopedValueRollback busy(Busy, true);
    TFrm_Base_List::GetData();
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
    Act_Save = addAction("Act_Save", QStringLiteral("保存"), QKeySequence(Qt::Key_F6), [this] { Act_SaveExecute(); });
    DBGridEh->setReadOnly(false);
    DBGridEh->setRowSelect(false);
    DBGridEh->OnColEnter = [this](tovix::widgets::TDBGridEh &) { DBGridEhColEnter(); };
    for (QAction *a : {Act_CopyAdd, Act_Edit, Act_ReadOnly})
        a->setVisible(false);
}

void TFrm_Base_Inner::SaveData()
{
    if (AdoQry_Main->active())
        AdoQry_Main->checkBrowseMode();
}

bool TFrm_Base_Inner::Save()
{
    const bool ok = runSave({[this] { SaveData(); }});
    if (ok && AdoQry_Main->active())
        AdoQry_Main->mergeChangeLog();
    return ok;
}

bool TFrm_Base_Inner::settlePending()
{
    if (!AdoQry_Main->active())
        return true;
    AdoQry_Main->checkBrowseMode();
    if (AdoQry_Main->changeCount() == 0)
        return true;
    if (DISPINFO(QStringLiteral("数据已修改,是否保存?"), MsgQuestion) == QLatin1String("y"))
        return Save();
    AdoQry_Main->cancelUpdates();
    return true;
}

void TFrm_Base_Inner::GetData()
{
    if (settlePending())
        TFrm_Base_List::GetData();
}

void TFrm_Base_Inner::Act_DeleteExecute()
{
    if (settlePending())
        TFrm_Base_List::Act_DeleteExecute();
}

void TFrm_Base_Inner::closeEvent(QCloseEvent *e)
{
    bool settled = false;
    runFormAction([&] { settled = settlePending(); });
    if (!settled) {
        e->ignore();
        return;
    }
    TFrm_Base_List::closeEvent(e);
}

QString TFrm_Base_Inner::ApplyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                                     const ClientDataSet &dataSet)
{
    if (!dataSet.active())
        return QStringLiteral("Y");
    const QString result =
        requireDataAccess().applyUpdate(moduleId, table, keyField, changeLogFromDelta(dataSet.delta()));
    if (result != QLatin1String("Y") && saving())
        throw tovix::SilentAbort();
    return result;
}

// ---------------------------------------------------------------- document editor

namespace {

// Controls whose value the user changes (an inner edit of a spin or combo box
// counts with its box).
bool isHeadInput(const QWidget *w)
{
    if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget()))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QCheckBox *>(w) ||
           qobject_cast<const QRadioButton *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

QString valueOf(const QWidget *w)
{
    if (auto e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto s = qobject_cast<const QAbstractSpinBox *>(w))
        return s->text();
    if (auto b = qobject_cast<const QAbstractButton *>(w))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto t = qobject_cast<const QTextEdit *>(w))
        return t->toPlainText();
    if (auto t = qobject_cast<const QPlainTextEdit *>(w))
        return t->toPlainText();
    return {};
}

bool userCanChange(const QWidget *w)
{
    if (!w->isEnabled())
        return false;
    if (auto e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto s = qobject_cast<const QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    return true;
}

// The view holding the grid's open cell editor.
QTableView *editorView(tovix::widgets::TDBGridEh *grid, QWidget *editor)
{
    QTableView *frozen = grid->frozenView();
    return frozen && frozen->isAncestorOf(editor) ? frozen : grid->view();
}

void closeCellEditor(tovix::widgets::TDBGridEh *grid)
{
    if (QWidget *ed = grid->cellEditor())
        emit editorView(grid, ed)->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::NoHint);
}

} // namespace

Tfrm_Base_Entry_Body::Tfrm_Base_Entry_Body(QWidget *owner) : TFrm_Base_Panel(owner)
{
    Act_Save = addAction("Act_Save", QStringLiteral("保存(F2)"), QKeySequence(Qt::Key_F2), [this] { Act_SaveExecute(); });
    Act_InsertLine = addAction("Act_InsertLine", QStringLiteral("插入行"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                               [this] { Act_InsertLineExecute(); });
    Act_DeleteLine = addAction("Act_DeleteLine", QStringLiteral("删除行"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                               [this] { Act_DeleteLineExecute(); });
    Act_Quit = addAction("Act_Quit", QStringLiteral("关闭(Esc)"), QKeySequence(Qt::Key_Escape), [this] { Act_QuitExecute(); });
    Lab_User = new QLabel(this);
    Lab_User->setObjectName("Lab_User");
    MainLayout->addWidget(Lab_User);
    Lab_Condition->hide();
    initItemLines();
    DBGridEh->setAutoAppend(true); // typing into the empty lines, Down past the last one
    DBGridEh->OnGetCellParams = [this](tovix::widgets::TDBGridEh &g, const tovix::widgets::GridCell &cell,
                                       tovix::widgets::CellParams &p) { DBGridEhColorLine(g, cell, p); };
    AdoQry_Main->setOnDataChange([this](ClientDataSet &, Field *field) {
        if (!Filling)
            runAction([&] { DataSourceDataChange(field); });
    });
}

Tfrm_Base_Entry_Body::~Tfrm_Base_Entry_Body() { AdoQry_Main->setOnDataChange(nullptr); }

void Tfrm_Base_Entry_Body::InitEntry(const QString &mode, ClientDataSet *listData)
{
    closeCellEditor(DBGridEh);
    EntryMode = mode;
    ListData = listData;
    // The editors fill the row's user for the other modes.
    Lab_User->setText(mode == kModeAdd ? U_glo().G_UserName : QString());
    {
        const QScopedValueRollback filling(Filling, true);
        RefreshData();
    }
    linesChanged_ = false;
    baseChangeCount_ = AdoQry_Main->active() ? AdoQry_Main->changeCount() : 0;
    baseHead_ = headState();
}

bool Tfrm_Base_Entry_Body::OpenRecord(const QString &mode, ClientDataSet *listData)
{
    if (!runAction([&] { InitEntry(mode, listData); }))
        return false;
    return ShowModal() == mrOk;
}

void Tfrm_Base_Entry_Body::showEvent(QShowEvent *e)
{
    TFrm_Base_Panel::showEvent(e);
    if (!e->spontaneous())
        focusFirst();
}

void Tfrm_Base_Entry_Body::focusFirst()
{
    QWidget *w = FirstControl;
    if (!w || !w->isEnabled() || !w->isVisibleTo(this) || w->focusPolicy() == Qt::NoFocus)
        w = DefaultControl();
    if (w)
        w->setFocus(Qt::OtherFocusReason);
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
        bool ok = false;
        try {
            ok = opensql(*AdoQry_Main, sql);
        } catch (...) {
            AdoQry_Main->enableControls();
            throw;
        }
        AdoQry_Main->enableControls();
        if (ok) {
            applyNumberFormats();
            QStringList numeric;
            for (int s : {10, 11, 12, 14})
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
    // Columns marked Tag 1 are not typed in; a column whose mark went keeps
    // the read-only state it had before.
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        const QString name = c->FieldName.toUpper();
        if (c->Tag == 1 && !c->ReadOnly) {
            c->ReadOnly = true;
            tagLocked_ << name;
        } else if (c->Tag != 1 && tagLocked_.contains(name)) {
            c->ReadOnly = false;
            tagLocked_.removeAll(name);
        }
    }
}

bool Tfrm_Base_Entry_Body::typedColumn(int col) const
{
    const auto *c = DBGridEh->column(col);
    if (!c || !c->Visible || c->Tag == 1 || c->ReadOnly)
        return false;
    const Field *f = c->field();
    return f && !f->readOnly() && f->fieldKind() == tovix::widgets::FieldKind::Data;
}

QWidget *Tfrm_Base_Entry_Body::DefaultControl() const
{
    if (DBGridEh->isEnabled() && DBGridEh->isVisibleTo(this))
        return DBGridEh;
    return FirstControl;
}

void Tfrm_Base_Entry_Body::moveFocusOff(QWidget *w)
{
    QWidget *f = focusWidget();
    if (!w || !f || (f != w && !w->isAncestorOf(f)))
        return;
    QWidget *to = DefaultControl();
    if (to && to != w && !w->isAncestorOf(to) && to->isEnabled())
        to->setFocus(Qt::OtherFocusReason);
    else
        focusNextChild();
}

bool Tfrm_Base_Entry_Body::gridHasFocus() const
{
    QWidget *f = focusWidget();
    return f && (f == DBGridEh || DBGridEh->isAncestorOf(f));
}

QList<QWidget *> Tfrm_Base_Entry_Body::headInputs() const
{
    QList<QWidget *> out;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->window() != this || DBGridEh->isAncestorOf(w) || ToolBar->isAncestorOf(w) || !isHeadInput(w))
            continue;
        // Controls of a pop-up form laid over the editor are the pop-up's.
        bool own = true;
        for (QWidget *p = w->parentWidget(); p && p != this && own; p = p->parentWidget())
            own = !qobject_cast<TFrm_Base *>(p);
        if (own)
            out << w;
    }
    return out;
}

QStringList Tfrm_Base_Entry_Body::headState() const
{
    QStringList out;
    for (QWidget *w : headInputs())
        out << valueOf(w);
    return out;
}

bool Tfrm_Base_Entry_Body::DocumentChanged() const
{
    if (linesChanged_ || headState() != baseHead_)
        return true;
    if (AdoQry_Main->active()) {
        if (AdoQry_Main->changeCount() != baseChangeCount_)
            return true;
        const auto st = AdoQry_Main->state();
        if ((st == DataSetState::Edit || st == DataSetState::Insert) && AdoQry_Main->modified())
            return true;
    }
    // Text typed into a cell and not yet written into its line.
    if (auto *ed = qobject_cast<QLineEdit *>(DBGridEh->cellEditor())) {
        const auto *c = DBGridEh->column(DBGridEh->SelectedIndex());
        const Field *f = c ? c->field() : nullptr;
        if (f && DBGridEh->row() >= 0 && ed->text() != AdoQry_Main->textAt(DBGridEh->row(), f->index()))
            return true;
    }
    return false;
}

void Tfrm_Base_Entry_Body::DataSourceDataChange(Field *field)
{
    if (field)
        linesChanged_ = true;
}

bool Tfrm_Base_Entry_Body::commitCellEditor()
{
    QWidget *ed = DBGridEh->cellEditor();
    if (!ed)
        return true;
    QString text;
    if (auto *e = qobject_cast<QLineEdit *>(ed))
        text = e->text();
    else if (auto *c = qobject_cast<QComboBox *>(ed))
        text = c->currentText();
    else
        return true;
    // Written through the model (not the delegate's signal), so a refusal of
    // a set-text handler comes back here; an untouched cell writes nothing.
    QAbstractItemModel *model = DBGridEh->view()->model();
    const QModelIndex index = model->index(DBGridEh->row(), DBGridEh->SelectedIndex());
    try {
        model->setData(index, text, Qt::EditRole);
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    emit editorView(DBGridEh, ed)->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::NoHint);
    return true;
}

void Tfrm_Base_Entry_Body::WL_IDBTNClick()
{
    if (EntryMode == kModeReadOnly || DBGridEh->ReadOnly())
        return;
    ColumnClick();
}

void Tfrm_Base_Entry_Body::bindItemButton(tovix::widgets::TColumnEh *column)
{
    if (!column)
        return;
    column->ShowEditButton = true;
    column->OnEditButtonClick = [this](tovix::widgets::TColumnEh &) { runFormAction([this] { WL_IDBTNClick(); }); };
}

void Tfrm_Base_Entry_Body::DBGridEhColorLine(tovix::widgets::TDBGridEh &grid, const tovix::widgets::GridCell &cell,
                                             tovix::widgets::CellParams &params)
{
    if (cell.selected || !cell.column)
        return;
    if (cell.dataSet && cell.dataSet->findField(QStringLiteral("COLORVALUE"))) {
        const QVariant v = cell.value(QStringLiteral("COLORVALUE"));
        if (!v.isNull() && v.toLongLong() != 0) {
            params.background = tovix::widgets::delphiColor(std::uint32_t(v.toLongLong()));
            return;
        }
    }
    if (!grid.ReadOnly() && !cell.column->Color && (cell.column->Tag == 1 || cell.column->ReadOnly))
        params.background = tovix::widgets::delphiColor(0xF0F0F0);
}

Tfrm_Base_Entry_Body::Cursor Tfrm_Base_Entry_Body::cursor() const
{
    return {AdoQry_Main->active() ? AdoQry_Main->recNo() : 0, DBGridEh->SelectedIndex(),
            AdoQry_Main->active() ? AdoQry_Main->recordCount() : 0};
}

void Tfrm_Base_Entry_Body::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    TFrm_Base_Panel::FormKeyDown(key, mods);
    enterInGrid_ = false;
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    if (!gridHasFocus() || DBGridEh->ReadOnly())
        return;
    // The typed cell text goes into the line before any Enter handling reads it.
    if (!commitCellEditor()) {
        key = 0;
        return;
    }
    enterInGrid_ = true;
    enterCursor_ = cursor();
}

void Tfrm_Base_Entry_Body::FormKeyPress(QChar &key)
{
    TFrm_Base_Panel::FormKeyPress(key);
    if (key != QChar(13))
        return;
    const bool inGrid = enterInGrid_;
    enterInGrid_ = false;
    if (gridHasFocus()) {
        if (!inGrid || DBGridEh->ReadOnly())
            return;
        key = QChar();
        // An editor's own Enter handling moved the cursor: it stays there.
        if (cursor() != enterCursor_ || !AdoQry_Main->active())
            return;
        const int n = DBGridEh->columnCount();
        for (int c = DBGridEh->SelectedIndex() + 1; c < n; ++c)
            if (typedColumn(c)) {
                DBGridEh->setSelectedIndex(c);
                return;
            }
        int first = -1;
        for (int c = 0; c < n && first < 0; ++c)
            if (typedColumn(c))
                first = c;
        if (first < 0)
            return;
        const bool untouchedNew = AdoQry_Main->state() == DataSetState::Insert && !AdoQry_Main->modified();
        AdoQry_Main->checkBrowseMode();
        if (AdoQry_Main->recNo() < AdoQry_Main->recordCount())
            AdoQry_Main->next();
        else if (!untouchedNew)
            AdoQry_Main->append();
        DBGridEh->setSelectedIndex(first);
        return;
    }
    QWidget *f = focusWidget();
    if (f && f->window() == this && isHeadInput(f) && !qobject_cast<QTextEdit *>(f) &&
        !qobject_cast<QPlainTextEdit *>(f)) {
        key = QChar();
        focusNextChild();
    }
}

void Tfrm_Base_Entry_Body::AllCheck()
{
    if (!commitCellEditor())
        throw tovix::SilentAbort();
    // Every head control the user can change is checked as when the focus
    // leaves it, so a code typed and saved at once is checked too.
    for (QWidget *w : headInputs()) {
        if (!userCanChange(w))
            continue;
        if (auto *link = qobject_cast<tovix::lookup::TLinkEdit *>(w); link && link->OnExit) {
            link->OnExit(link);
            if (actionBlocked())
                throw tovix::SilentAbort();
        } else if (!runBoundExitCheck(w)) {
            throw tovix::SilentAbort();
        }
    }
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

Tfrm_Base_Entry_Body::QuitAnswer Tfrm_Base_Entry_Body::askQuit()
{
    if (EntryMode != kModeReadOnly && DocumentChanged() &&
        DISPINFO(QStringLiteral("是否保存所做的修改?"), MsgQuestion) == QLatin1String("y"))
        return Save() ? QuitAnswer::Saved : QuitAnswer::Stay;
    if (QWidget *ed = DBGridEh->cellEditor())
        emit editorView(DBGridEh, ed)->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
    if (AdoQry_Main->active() && AdoQry_Main->state() != DataSetState::Browse)
        AdoQry_Main->cancel();
    return QuitAnswer::GiveUp;
}

void Tfrm_Base_Entry_Body::Act_QuitExecute()
{
    // a save on the way out has closed the editor already
    if (askQuit() != QuitAnswer::GiveUp)
        return;
    quitting_ = true;
    Close();
    quitting_ = false;
}

void Tfrm_Base_Entry_Body::closeEvent(QCloseEvent *e)
{
    // The window's close button asks as the quit action does.
    if (!quitting_ && isVisible()) {
        QuitAnswer answer = QuitAnswer::Stay;
        runFormAction([&] { answer = askQuit(); });
        if (answer == QuitAnswer::Stay) {
            e->ignore();
            return;
        }
    }
    TFrm_Base_Panel::closeEvent(e);
}

void Tfrm_Base_Entry_Body::Act_InsertLineExecute()
{
    if (EntryMode == kModeReadOnly || DBGridEh->ReadOnly() || !AdoQry_Main->active())
        return;
    if (!commitCellEditor())
        return;
    AdoQry_Main->append();
    for (int c = 0; c < DBGridEh->columnCount(); ++c)
        if (typedColumn(c)) {
            DBGridEh->setSelectedIndex(c);
            break;
        }
    DBGridEh->setFocus(Qt::OtherFocusReason);
}

void Tfrm_Base_Entry_Body::Act_DeleteLineExecute()
{
    if (EntryMode == kModeReadOnly || DBGridEh->ReadOnly() || !AdoQry_Main->active())
        return;
    if (QWidget *ed = DBGridEh->cellEditor())
        emit editorView(DBGridEh, ed)->itemDelegate()->closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
    if (AdoQry_Main->state() == DataSetState::Insert) {
        AdoQry_Main->cancel();
        return;
    }
    if (!AdoQry_Main->isEmpty())
        AdoQry_Main->deleteRecord();
}

} // namespace tovix::basekit
