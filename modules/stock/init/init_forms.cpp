/*
 * Builds three dialogs. TCKS01's items tab walks five buttons in order: open the template, scan
 * the sheet into g, upload its rows and keep the outcome in lastUpload, run the staging checks,
 * and open TCKS01_1. Its customer, supplier and member tabs open a template, or scan and import a
 * sheet after an optional clearing, and its last tab clears documents; g and lastUpload are the
 * state the steps share, and a tab change empties g's rows. TCKS01_1 loads the staged categories,
 * units and warehouses into three grids, can reformat item codes, and on OK checks the codes,
 * sends one import batch and reports counts. TCKS02 shows the open period's date on a read-only
 * edit.
 */
#include "modules/stock/init/init_forms.h"

#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/long_work.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/core/wall_clock.h"
#include "platform/data/client_dataset.h"
#include "platform/os/file_opener.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/workbook/workbook_reader.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

namespace {

// The hourglass while a sheet is read, however the reading ends.
struct InitWaitCursor {
    // Restoring in the destructor undoes the override cursor even when the reading throws.
    InitWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~InitWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Reads the first sheet of path and scans it on a worker behind a progress
// whose text counts the rows ("正在扫描数据..." + n); false after the reader's
// refusal, which it shows.
bool scanBehindProgress(QWidget *owner, const QString &path, int columns, int lastRow, ScannedRows &scanned)
{
    InitWaitCursor wait;
    tovix::workbook::WorkbookResult result;
    // The read and the scan both run inside the long work; scanned is filled only when the sheet
    // was read.
    LongWork::run(owner, QStringLiteral("正在扫描数据..."), [&](LongWork::Progress &p) {
        result = tovix::workbook::readFirstSheet(path);
        if (result.ok())
            scanned = scanSheet(result.sheet, columns, lastRow, [&p](int n) {
                // The text changes only at multiples of 100, so rows 1 to 99 leave the initial
                // caption.
                if (n % 100 == 0)
                    p.setText(QStringLiteral("正在扫描数据...") + QString::number(n));
            });
    });
    // The refusal is shown after the progress has closed, and scanned is left as it was.
    if (!result.ok()) {
        DISPINFO(unreadableWorkbookText(path, result), MsgFailure);
        return false;
    }
    return true;
}

QPushButton *initButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // Each button and radio carries the given object name, so it can be looked up by that name.
    b->setObjectName(QLatin1String(name));
    return b;
}

QRadioButton *initRadio(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Button5Click indexes this with its tag minus 10: tag 10 gives imp.xls and tag 13 gives vip.xls.
const QString kTemplateFiles[] = {QStringLiteral("imp.xls"), QStringLiteral("kh.xls"), QStringLiteral("gys.xls"),
                                  QStringLiteral("vip.xls")};

// A batch sent behind the progress (the user may cancel it, which rolls it
// back); its answer, "Y" or why not.
QString sendLong(QWidget *parent, const QString &caption, const QString &moduleId, const QString &operation,
                 const QString &sql, const ExecFlags &flags)
{
    QString answer;
    const LongWork::Outcome outcome = LongWork::run(parent, caption, [&](LongWork::Progress &) {
        answer = requireDataAccess().execFlagged(moduleId, QString(), operation, sql, flags).text;
    });
    // When another long work is already running, the batch is not sent and this text comes back in
    // place of an answer.
    if (outcome == LongWork::Outcome::Busy)
        return QStringLiteral("正在执行其他操作,请稍后再试!");
    return answer;
}

QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    // Text values are parsed as wall-clock text and other values go through QVariant's date-time
    // conversion; null gives an invalid date.
    if (v.typeId() == QMetaType::QString)
        return tovix::parseWallClock(v.toString()).date();
    return v.toDateTime().date();
}

} // namespace

// ---- TCKS01

TCKS01::TCKS01(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setObjectName(QStringLiteral("TCKS01"));
    setCaption(QStringLiteral("系统初始化"));
    // Templates and sheets are looked up in the r folder beside the executable.
    ProgramDir = QCoreApplication::applicationDirPath();
    // OK stays hidden, because each tab's own buttons do the work.
    btn_ok->hide();
    btn_ok->setEnabled(false);

    bspc = new QTabWidget(ClientPanel);
    bspc->setObjectName(QStringLiteral("bspc"));
    ClientLayout->addWidget(bspc, 1);

    // Items.
    auto *items = new QWidget(bspc);
    auto *itemsLayout = new QVBoxLayout(items);
    Button5 = initButton("Button5", QStringLiteral("1.初始准备(EXCEL文档)"), items);
    Button1 = initButton("Button1", QStringLiteral("2.准备上传"), items);
    Button2 = initButton("Button2", QStringLiteral("3.上传"), items);
    Button3 = initButton("Button3", QStringLiteral("4.验证数据是否符合导入格式"), items);
    Button4 = initButton("Button4", QStringLiteral("5.数据确认"), items);
    for (QPushButton *b : {Button5, Button1, Button2, Button3, Button4})
        itemsLayout->addWidget(b);
    itemsLayout->addStretch();
    bspc->addTab(items, QStringLiteral("【商品资料】初始化"));

    // Customers, suppliers, members: a template, an import and the radio pair (clear first chosen).
    const auto partnerTab = [this](const QString &title, QPushButton *&tmpl, const char *tmplName,
                                   QPushButton *&import, const char *importName, const QString &importText,
                                   QRadioButton *&clear, const char *clearName, QRadioButton *&keep,
                                   const char *keepName) {
        // The lambda assigns the new widgets through its reference parameters, so the named
        // members are set; clear starts checked, and Button6Click reads it through
        // clearBeforeImport.
        auto *page = new QWidget(bspc);
        auto *layout = new QVBoxLayout(page);
        tmpl = initButton(tmplName, QStringLiteral("1.初始准备(EXCEL文档)"), page);
        import = initButton(importName, importText, page);
        clear = initRadio(clearName,
                          QStringLiteral("导入前清空(注意：如果原有资料已存在业务往来单据，清空将不能成功执行)"), page);
        keep = initRadio(keepName, QStringLiteral("我要保留原有数据，当作新资料导入(注意：导入新数据的编号不可和原有重复)"),
                         page);
        clear->setChecked(true);
        for (QWidget *w : std::initializer_list<QWidget *>{tmpl, import, clear, keep})
            layout->addWidget(w);
        layout->addStretch();
        bspc->addTab(page, title);
    };
    // The three partner tabs are customers, suppliers and members, with radio boxes 1/2, 3/4 and
    // 5/6.
    partnerTab(QStringLiteral("【客户资料】初始化"), Button10, "Button10", Button6, "Button6",
               QStringLiteral("2.开始导入【客户资料】"), bsSkinCheckRadioBox1, "bsSkinCheckRadioBox1",
               bsSkinCheckRadioBox2, "bsSkinCheckRadioBox2");
    partnerTab(QStringLiteral("【供应商】资料初始化"), Button11, "Button11", Button7, "Button7",
               QStringLiteral("2.开始导入【供应商资料】"), bsSkinCheckRadioBox3, "bsSkinCheckRadioBox3",
               bsSkinCheckRadioBox4, "bsSkinCheckRadioBox4");
    partnerTab(QStringLiteral("【会员】资料初始化"), Button12, "Button12", Button8, "Button8",
               QStringLiteral("2.开始导入【会员资料】"), bsSkinCheckRadioBox5, "bsSkinCheckRadioBox5",
               bsSkinCheckRadioBox6, "bsSkinCheckRadioBox6");

    // Clearing.
    auto *clearing = new QWidget(bspc);
    auto *clearingLayout = new QVBoxLayout(clearing);
    CHK_2 = initRadio("CHK_2", QStringLiteral("清除所有单据（保留期初库存）"), clearing);
    CHK_3 = initRadio("CHK_3", QStringLiteral("清除所有单据（不保留库存初始值）"), clearing);
    // CHK_2 checked clears the documents but keeps the opening stock; Button9Click reads this.
    CHK_2->setChecked(true);
    Button9 = initButton("Button9", QStringLiteral("开始清除"), clearing);
    Label1 = new QLabel(QStringLiteral("如出现清除失败是因为数据量大引起，可再次执行清除操作。"), clearing);
    Label1->setObjectName(QStringLiteral("Label1"));
    for (QWidget *w : std::initializer_list<QWidget *>{CHK_2, CHK_3, Button9, Label1})
        clearingLayout->addWidget(w);
    clearingLayout->addStretch();
    bspc->addTab(clearing, QStringLiteral("清除数据"));

    // The buttons' Tag chooses the sheet.
    for (auto [button, tag] : {std::pair{Button5, 10}, std::pair{Button10, 11}, std::pair{Button11, 12},
                               std::pair{Button12, 13}}) {
        // Tags 10 to 13 pick the template to open and tags 21 to 23 the partner sheet; the tag is
        // also stored on the button as a property.
        button->setProperty("Tag", tag);
        connect(button, &QPushButton::clicked, this, [this, tag] { runFormAction([this, tag] { Button5Click(tag); }); });
    }
    for (auto [button, tag] : {std::pair{Button6, 21}, std::pair{Button7, 22}, std::pair{Button8, 23}}) {
        button->setProperty("Tag", tag);
        connect(button, &QPushButton::clicked, this, [this, tag] { runFormAction([this, tag] { Button6Click(tag); }); });
    }
    // Every handler is called through runFormAction rather than directly.
    connect(Button1, &QPushButton::clicked, this, [this] { runFormAction([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { runFormAction([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { runFormAction([this] { Button3Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { runFormAction([this] { Button4Click(); }); });
    connect(Button9, &QPushButton::clicked, this, [this] { runFormAction([this] { Button9Click(); }); });
    bspc->setCurrentIndex(0);
    // Switching tabs drops the scanned rows, so the item steps must be run again from the scan
    // after a tab change.
    connect(bspc, &QTabWidget::currentChanged, this, [this] { bspcChange(); });
    resize(720, 380);
}

TCKS01::~TCKS01() = default;

void TCKS01::InitForm(const Trecord &r)
{
    TFrm_Base_Dialog::InitForm(r);
    // OK is enabled only after the base has taken the record, although it stays hidden.
    btn_ok->setEnabled(true);
}

// The scanned rows go; the warehouse names stay until the next scan.
void TCKS01::bspcChange() { g.rows.clear(); }

void TCKS01::Button5Click(int tag)
{
    // Tags outside 10..13 do nothing, which keeps the index into kTemplateFiles within its four
    // entries.
    if (tag < 10 || tag > 13)
        return;
    const QString path = QDir(ProgramDir).filePath(QStringLiteral("r/") + kTemplateFiles[tag - 10]);
    // A template that cannot be opened is reported with its native path.
    if (!tovix::os::openLocalFile(path))
        DISPINFO(QStringLiteral("无法打开模板文件【") + QDir::toNativeSeparators(path) + QStringLiteral("】!"),
                 MsgFailure);
}

void TCKS01::Button1Click()
{
    const QString path = QDir(ProgramDir).filePath(QStringLiteral("r/imp.xls"));
    ScannedRows scanned;
    // A failed read leaves g and the button text untouched.
    if (!scanBehindProgress(this, path, kItemColumns, kItemLastRow, scanned))
        return;
    // The count excludes the first scanned row, so 51 scanned rows read 50.
    if (!scanned.rows.empty())
        Button1->setText(QStringLiteral("正在扫描数据...") + QString::number(scanned.rows.size() - 1));
    // g is replaced only after a successful scan; the later steps read from it.
    g = std::move(scanned);
}

void TCKS01::Button2Click()
{
    // With fewer than two rows there is nothing beyond the first row, so nothing is uploaded.
    if (g.rows.size() < 2) {
        DISPINFO(QStringLiteral("无资料上传,请先运行第2步 准备上传"), MsgNotice);
        return;
    }
    const int total = g.dataRows();
    const QDate day = tovix::today();
    DataAccess &da = requireDataAccess();
    // The plan is built before the long work, and outcome starts with the plan's read count so the
    // report still has it if uploadRows never runs.
    const UploadPlan plan = uploadPlan(g);
    UploadOutcome outcome;
    outcome.read = plan.read;
    int sent = 0;
    LongWork::run(this, Button2->text(), [&](LongWork::Progress &p) {
        // The log path depends on the program folder and today's date; each progress call records
        // how many rows have been sent.
        outcome = uploadRows(da, UserParam1, plan, uploadLogPath(ProgramDir, day), [&](int done) {
            sent = done;
            p.setText(QString::number(done) + u'/' + QString::number(total));
        });
    });
    // The outcome is kept for the checking and confirming steps, which refuse through
    // uploadRefusal until it allows them.
    lastUpload = outcome;
    // The button keeps the last count, e.g. 120/300 when the upload stopped early.
    Button2->setText(QString::number(sent) + u'/' + QString::number(total));
    // An incomplete upload is reported as a failure.
    DISPINFO(uploadReport(outcome, day), outcome.complete() ? MsgNotice : MsgFailure);
}

void TCKS01::Button3Click()
{
    if (const QString refusal = uploadRefusal(lastUpload); !refusal.isEmpty()) {
        DISPINFO(refusal, MsgFailure);
        return;
    }
    // The checks run in order; the first whose query returns any row shows its text and stops the
    // rest.
    for (const StagingCheck &check : stagingChecks()) {
        tovix::ResultSet rows;
        opensql(rows, QString::fromUtf8(check.sql));
        if (rows.rows.size() > 0) {
            DISPINFO(QString::fromUtf8(check.text), MsgNotice);
            return;
        }
    }
    DISPINFO(kStagingPassed, MsgNotice);
}

void TCKS01::Button4Click()
{
    if (const QString refusal = uploadRefusal(lastUpload); !refusal.isEmpty()) {
        DISPINFO(refusal, MsgFailure);
        return;
    }
    // The three warehouse names come from the scan in Button1Click; any empty one means that step
    // has not run.
    if (g.names[0].isEmpty() || g.names[1].isEmpty() || g.names[2].isEmpty()) {
        DISPINFO(QStringLiteral("请先运行第2步!"), MsgNotice);
        return;
    }
    // The form is deleted on both the normal path and the exception path, and the exception is
    // then rethrown.
    auto *form = new TCKS01_1(this);
    try {
        form->InitForm(U_glo().G_record, g.names[0], g.names[1], g.names[2]);
        form->ShowModal();
    } catch (...) {
        delete form;
        throw;
    }
    delete form;
}

QPushButton *TCKS01::importButton(int tag) const
{
    // Tag 21 maps to the customers' import button, 22 to the suppliers', and anything else to the
    // members'.
    return tag == 21 ? Button6 : tag == 22 ? Button7 : Button8;
}

bool TCKS01::clearBeforeImport(int tag) const
{
    // Reads the tab's first radio, the one for clearing before the import.
    return (tag == 21 ? bsSkinCheckRadioBox1 : tag == 22 ? bsSkinCheckRadioBox3 : bsSkinCheckRadioBox5)->isChecked();
}

void TCKS01::Button6Click(int tag)
{
    const PartnerSheet *sheet = partnerSheet(tag);
    // An unknown tag yields no sheet, and nothing happens.
    if (!sheet)
        return;
    QPushButton *button = importButton(tag);
    const QString path = QDir(ProgramDir).filePath(QStringLiteral("r/") + QLatin1String(sheet->file));
    ScannedRows scanned;
    if (!scanBehindProgress(this, path, kPartnerColumns, kPartnerLastRow, scanned))
        return;
    const bool clear = clearBeforeImport(tag);
    // The plan carries the statements to send and may refuse the sheet; a refusal is shown and
    // nothing is sent.
    const PartnerPlan plan = partnerPlan(*sheet, scanned, clear);
    if (!plan.refusal.isEmpty()) {
        DISPINFO(plan.refusal, MsgFailure);
        return;
    }
    // Clearing first needs the answer y; keeping the existing data skips the question.
    if (clear && DISPINFO(partnerQuestion(*sheet), MsgQuestion) != QLatin1String("y"))
        return;
    int stored = 0;
    QString failure;
    DataAccess &da = requireDataAccess();
    LongWork::run(this, button->text(), [&](LongWork::Progress &p) {
        // The statements go in order; the first failure stops the loop and records its text
        // together with the rows stored so far.
        for (const PartnerSend &send : plan.sends) {
            const tovix::sql::ExecOutcome answer =
                da.execFlagged(UserParam1, QString(), QStringLiteral("E"), send.sql,
                               ExecFlags{.mark = 0xFFFF, .flag1 = false, .flag2 = false, .flag3 = false, .flag4 = true});
            if (!answer.ok()) {
                failure = partnerFailureText(send, stored, answer);
                return;
            }
            // stored counts the rows of statements that succeeded, so sends of 100 and 50 rows
            // give 150.
            stored += send.rows;
            p.setText(QStringLiteral("共导入记录...") + QString::number(stored));
        }
    });
    // On failure the button text is left as it was and no report follows.
    if (!failure.isEmpty()) {
        DISPINFO(failure, MsgNotice);
        return;
    }
    button->setText(QStringLiteral("共导入记录...") + QString::number(stored));
    DISPINFO(partnerReport(plan, stored), MsgNotice);
}

void TCKS01::Button9Click()
{
    // CHK_2 chosen keeps the opening stock; CHK_3 chosen does not.
    const bool keepOpening = CHK_2->isChecked();
    if (DISPINFO(clearingQuestion(keepOpening), MsgQuestion) != QLatin1String("y"))
        return;
    tovix::ResultSet counted;
    // The documents are counted before the clearing runs, so the report can state how many went.
    opensql(counted, clearedDocumentsSql());
    const int documents = counted.rows.size() > 0 ? counted.rows.value(0, 0).toInt() : 0;
    // Sent with module 901 and operation B; only the answer Y counts as success.
    const QString answer =
        sendLong(this, QStringLiteral("正在清除单据..."), QStringLiteral("901"), QStringLiteral("B"),
                 clearingSql(keepOpening),
                 ExecFlags{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = true, .flag4 = true});
    if (answer == QLatin1String("Y"))
        DISPINFO(clearingReport(documents), MsgNotice);
    else
        DISPINFO(clearingFailureText(answer), MsgNotice);
}

// ---- TCKS01_1

TCKS01_1::TCKS01_1(QWidget *owner)
    : TFrm_Base_Dialog(owner), cds1_(std::make_unique<ClientDataSet>(QStringLiteral("CDS1"))),
      cds2_(std::make_unique<ClientDataSet>(QStringLiteral("CDS2"))),
      cds3_(std::make_unique<ClientDataSet>(QStringLiteral("CDS3")))
{
    setObjectName(QStringLiteral("TCKS01_1"));
    setCaption(QStringLiteral("导入"));
    // CDS1 to CDS3 are non-owning aliases; the unique_ptr members own the datasets.
    CDS1 = cds1_.get();
    CDS2 = cds2_.get();
    CDS3 = cds3_.get();
    // Codes are limited to 4, 2 and 4 characters and names have no given size; CDS3 also holds an
    // integer ID.
    CDS1->addField(QStringLiteral("CLASS_ID"), FieldType::String, 4);
    CDS1->addField(QStringLiteral("CLASS_NAME"), FieldType::String);
    CDS2->addField(QStringLiteral("DW_ID"), FieldType::String, 2);
    CDS2->addField(QStringLiteral("I"), FieldType::String);
    CDS3->addField(QStringLiteral("CK_ID"), FieldType::String, 4);
    CDS3->addField(QStringLiteral("CK_NAME"), FieldType::String);
    CDS3->addField(QStringLiteral("ID"), FieldType::Integer);
    for (ClientDataSet *ds : {CDS1, CDS2, CDS3})
        ds->createDataSet();

    auto *top = new QLabel(QStringLiteral("1.以下资料由导入的资料生成，其中【类型】和【单位】的编号可以更改,名称不可以更改。"),
                           ClientPanel);
    auto *top2 = new QLabel(QStringLiteral("【仓库】的名称可更改,编号不可更改。且不可改成有两个重复的编号。"), ClientPanel);
    ClientLayout->addWidget(top);
    ClientLayout->addWidget(top2);
    auto *grids = new QHBoxLayout;
    const auto grid = [&](const char *name, ClientDataSet *ds, const std::vector<ColumnDescription> &columns) {
        auto *g = new tovix::widgets::TDBGridEh(ClientPanel);
        g->setObjectName(QLatin1String(name));
        g->setDataSet(ds);
        setColumns(*g, columns);
        grids->addWidget(g);
        return g;
    };
    // Category and unit codes are editable while their names are read-only; for warehouses it is
    // the other way round, as the labels above state.
    GRID1 = grid("GRID1", CDS1,
                 {{.field = "CLASS_ID", .title = "编号", .width = 50},
                  {.field = "CLASS_NAME", .title = "类型", .width = 180, .readOnly = true}});
    GRID2 = grid("GRID2", CDS2,
                 {{.field = "DW_ID", .title = "编号", .width = 40}, {.field = "I", .title = "单位", .width = 70, .readOnly = true}});
    GRID3 = grid("GRID3", CDS3,
                 {{.field = "CK_ID", .title = "编号", .width = 50, .readOnly = true},
                  {.field = "CK_NAME", .title = "仓库", .width = 90}});
    ClientLayout->addLayout(grids, 1);

    ClientLayout->addWidget(
        new QLabel(QStringLiteral("2.如导入的资料没有填写【商品编码】或出现重复的商品编码，您可以进行以下的商品编码格式化。"),
                   ClientPanel));
    auto *format = new QHBoxLayout;
    format->addWidget(new QLabel(QStringLiteral("3.【商品编码格式】"), ClientPanel));
    chkparam2 = new QCheckBox(QStringLiteral("类别+"), ClientPanel);
    chkparam2->setObjectName(QStringLiteral("chkparam2"));
    chkparam2->setChecked(true);
    chkparam3 = new QSpinBox(ClientPanel);
    chkparam3->setObjectName(QStringLiteral("chkparam3"));
    // The serial length runs from 5 to 10 digits and starts at 6; it is passed to codeFormatSql
    // together with chkparam2.
    chkparam3->setRange(5, 10);
    chkparam3->setValue(6);
    Button1 = initButton("Button1", QStringLiteral("商品编码格式化"), ClientPanel);
    format->addWidget(chkparam2);
    format->addWidget(chkparam3);
    format->addWidget(new QLabel(QStringLiteral("位流水码"), ClientPanel));
    format->addWidget(Button1);
    format->addStretch();
    ClientLayout->addLayout(format);
    ClientLayout->addWidget(new QLabel(QStringLiteral("如出现导入失败是因为数据量大引起，可再次执行导入操作。"), ClientPanel));
    btn_ok->setText(QStringLiteral("开始导入(F2)"));
    connect(Button1, &QPushButton::clicked, this, [this] { runFormAction([this] { Button1Click(); }); });
    resize(640, 480);
}

TCKS01_1::~TCKS01_1()
{
    // Members are destroyed after this body and before the base deletes the child grids, so the
    // grids are detached first and never point at freed datasets.
    for (auto *g : {GRID1, GRID2, GRID3})
        g->setDataSet(nullptr);
}

void TCKS01_1::InitForm(const Trecord &r, const QString &name1, const QString &name2, const QString &name3)
{
    TFrm_Base_Dialog::InitForm(r);
    const auto fill = [](ClientDataSet &ds, const std::vector<CodedName> &rows, const char *codeField,
                         const char *nameField, bool withId) {
        // fill empties the set, appends and posts each row, merges the change log so the loaded
        // rows count as unchanged, and returns to the first record.
        ds.emptyDataSet();
        for (const CodedName &row : rows) {
            ds.append();
            ds.fieldByName(QLatin1String(codeField))->setValue(row.code);
            ds.fieldByName(QLatin1String(nameField))->setValue(row.name);
            if (withId)
                ds.fieldByName(QStringLiteral("ID"))->setValue(row.id);
            ds.post();
        }
        ds.mergeChangeLog();
        ds.first();
    };
    tovix::ResultSet rows;
    // Category names come from column 1 of the staged query and unit names from column 0.
    opensql(rows, kStagedCategoriesSql);
    QStringList names;
    for (size_t i = 0; i < rows.rows.size(); ++i)
        names << rows.rows.value(i, 1).toString();
    fill(*CDS1, numberCategories(names), "CLASS_ID", "CLASS_NAME", false);

    opensql(rows, kStagedUnitsSql);
    names.clear();
    for (size_t i = 0; i < rows.rows.size(); ++i)
        names << rows.rows.value(i, 0).toString();
    fill(*CDS2, numberUnits(names), "DW_ID", "I", false);

    // The first row's three columns say which of the three sheet warehouses hold quantities; with
    // no row, all three stay false.
    opensql(rows, kStagedQuantitiesSql);
    bool has[3] = {false, false, false};
    for (int c = 0; c < 3 && rows.rows.size() > 0; ++c)
        has[c] = rows.rows.value(0, size_t(c)).toInt() > 0;
    const QString sheetNames[3] = {name1, name2, name3};
    fill(*CDS3, numberWarehouses(sheetNames, has), "CK_ID", "CK_NAME", true);
}

ImportGrids TCKS01_1::grids() const
{
    ImportGrids out;
    const auto read = [](ClientDataSet &ds, const char *codeField, const char *nameField, bool withId) {
        // checkBrowseMode posts any pending grid edit before reading, and the current record is
        // restored afterwards unless its position was 0.
        ds.checkBrowseMode();
        std::vector<CodedName> rows;
        const int at = ds.recNo();
        for (ds.first(); !ds.eof(); ds.next())
            rows.push_back({ds.fieldByName(QLatin1String(codeField))->asString(),
                            ds.fieldByName(QLatin1String(nameField))->asString(),
                            withId ? int(ds.fieldByName(QStringLiteral("ID"))->asInteger()) : 0});
        if (at > 0)
            ds.setRecNo(at);
        return rows;
    };
    out.categories = read(*CDS1, "CLASS_ID", "CLASS_NAME", false);
    out.units = read(*CDS2, "DW_ID", "I", false);
    out.warehouses = read(*CDS3, "CK_ID", "CK_NAME", true);
    return out;
}

void TCKS01_1::Button1Click()
{
    const ImportGrids current = grids();
    // Each statement comes from the current category codes, the prefix box and the serial length,
    // and is sent in order.
    for (const QString &sql : codeFormatSql(current.categories, chkparam2->isChecked(), chkparam3->value())) {
        const QString answer =
            requireDataAccess().execFlagged(QString(), QString(), QStringLiteral("E"), sql, ExecFlags{}).text;
        if (answer != QLatin1String("Y")) {
            failWithError(answer);
        }
    }
    DISPINFO(kCodeFormatDone, MsgNotice);
}

void TCKS01_1::btn_okClick()
{
    // The base handler runs before the checks below.
    TFrm_Base_Dialog::btn_okClick();
    const ImportGrids current = grids();
    // The codes in the grids are checked first; a refusal stops before the question is asked.
    const QString refusal = importCodeRefusal(current);
    if (!refusal.isEmpty()) {
        DISPINFO(refusal, MsgNotice);
        return;
    }
    if (DISPINFO(kImportQuestion, MsgQuestion) != QLatin1String("y"))
        return;
    // Without a time-out: on a full database the clearing alone takes long.
    const QString answer = sendLong(this, QStringLiteral("正在导入资料..."), QString(), QStringLiteral("E"),
                                    importBatchSql(current, U_glo().G_UserId, tovix::today()),
                                    ExecFlags{.mark = 0xFFFF, .flag1 = false, .flag2 = true, .flag3 = true, .flag4 = true});
    if (answer != QLatin1String("Y")) {
        DISPINFO(importFailureText(answer), MsgFailure);
        return;
    }
    tovix::ResultSet counted;
    // Eight counts are read from the first row in the order of fields; without a row, all keep
    // ImportCounts' starting values.
    opensql(counted, kImportCountsSql);
    ImportCounts c;
    if (counted.rows.size() > 0) {
        int *fields[] = {&c.categories, &c.units,     &c.warehouses,  &c.items,
                         &c.unitRows,   &c.stockRows, &c.notImported, &c.withoutUnit};
        for (size_t i = 0; i < std::size(fields); ++i)
            *fields[i] = counted.rows.value(0, i).toInt();
    }
    DISPINFO(importReport(c), MsgNotice);
}

// ---- TCKS02

TCKS02::TCKS02(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setObjectName(QStringLiteral("TCKS02"));
    setCaption(QStringLiteral("帐套清转"));
    for (const char *text : {"帐套清转为将某一日期前的所有单据转存到另外一个数据库存档并清除本数据库的单据",
                             "清转的日期应在开帐日期之后，本期之前的某一个日期。", "并将此日期为止的库存数转为期初值处理。"})
        ClientLayout->addWidget(new QLabel(QString::fromUtf8(text), ClientPanel));
    BDATE = new tovix::widgets::DateEdit(ClientPanel);
    BDATE->setObjectName(QStringLiteral("BDATE"));
    // BDATE only shows the date; it cannot be edited.
    BDATE->setEnabled(false);
    ClientLayout->addWidget(BDATE);
    btn_ok->setText(QStringLiteral("月结(F2)"));
    // OK is disabled until InitForm has loaded the date.
    btn_ok->setEnabled(false);
}

void TCKS02::InitForm(const Trecord &r)
{
    TFrm_Base_Dialog::InitForm(r);
    tovix::ResultSet rows;
    opensql(rows, kOpenPeriodSql);
    // With no row the date is invalid; dateOf turns both text and date-time values into a date.
    BDATE->setValue(rows.rows.size() > 0 ? dateOf(rows.rows.value(0, 0)) : QDate());
    btn_ok->setEnabled(true);
}

} // namespace tovix::stock
