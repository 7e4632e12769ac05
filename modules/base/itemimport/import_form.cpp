#include "modules/base/itemimport/import_form.h"

#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "modules/base/itemimport/item_import.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/long_work.h"
#include "platform/basekit/forms/outer_form.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/files/file_chooser.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/workbook/workbook_reader.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <iterator>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

namespace {

// The work table's columns: barcode, name, size (规格), retail and member
// price, the refusal note and four spare ones; the grid shows the first six.
// The texts are kept whole (the row checks refuse what is too long for the
// item's columns).
const ColumnDescription kWorkColumns[] = {
    {.field = "COL1", .title = "条码", .width = 120},  {.field = "COL2", .title = "品名", .width = 180},
    {.field = "COL3", .title = "规格", .width = 100},  {.field = "COL4", .title = "零售价", .width = 70},
    {.field = "COL5", .title = "会员价", .width = 70}, {.field = "COL6", .title = "-", .width = 220},
    {.field = "COL7", .title = "-"},                   {.field = "COL8", .title = "-"},
    {.field = "COL9", .title = "-"},                   {.field = "COL0", .title = "-"},
};
constexpr int kShownWorkColumns = 6;

const QString kLostFormulas = QStringLiteral("LOSTFORMULAS");

QLabel *banner(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xD0)); // $D0FFFF
    label->setPalette(p);
    return label;
}

// The hourglass until the reading is over, whichever way it ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Display updates of a data set suspended while it fills.
struct SuspendedControls {
    explicit SuspendedControls(ClientDataSet &ds) : ds(ds) { ds.disableControls(); }
    ~SuspendedControls() { ds.enableControls(); }
    ClientDataSet &ds;
};

} // namespace

TB001_IMP::TB001_IMP(QWidget *owner) : TFrm_Base_Dialog(owner), work_(std::make_unique<ClientDataSet>("D_MAIN"))
{
    setCaption(QStringLiteral("新商品导入"));
    UserParam1 = QStringLiteral("101");

    D_MAIN = work_.get();
    for (const auto &c : kWorkColumns)
        D_MAIN->addField(QString::fromLatin1(c.field), FieldType::String)->setDisplayLabel(QString::fromUtf8(c.title));
    D_MAIN->addField(kLostFormulas, FieldType::String); // not shown: why the row is refused as read
    D_MAIN->createDataSet();

    auto linkRow = [this](QGridLayout *grid, int row, const char *name, const RecordDescription &record,
                          QLabel **nameLabel) {
        auto *edit = new TLinkEdit(ClientPanel);
        edit->setObjectName(name);
        edit->CheckParam1 = record.lookupKind;
        edit->CheckBlank = true;
        limitToKey(*this, edit, record);
        edit->setFixedWidth(90);
        auto *label = new QLabel(ClientPanel);
        label->setObjectName(QString::fromLatin1(name) + "_NAME");
        edit->DispLabel = label;
        grid->addWidget(edit, row, 0);
        grid->addWidget(label, row, 1);
        *nameLabel = label;
        return edit;
    };
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    ClientLayout->addLayout(grid);
    QLabel *className = nullptr;
    QLabel *unitName = nullptr;
    QLabel *classBanner = banner(QStringLiteral("指定导入商品的默认【商品分类】"), ClientPanel);
    grid->addWidget(classBanner, 0, 0, 1, 2);
    CLASS_ID = linkRow(grid, 1, "CLASS_ID", records::categories(), &className);
    CLASS_ID->DispLabelForId = classBanner;
    QLabel *unitBanner = banner(QStringLiteral("指定导入商品的默认【计量单位】"), ClientPanel);
    grid->addWidget(unitBanner, 2, 0, 1, 2);
    dw_id = linkRow(grid, 3, "dw_id", records::units(), &unitName);
    dw_id->DispLabelForId = unitBanner;

    auto *pathRow = new QHBoxLayout;
    auto *pathLabel = new QLabel(QStringLiteral("文件路径："), ClientPanel);
    Edt_path = new QLineEdit(ClientPanel);
    Edt_path->setObjectName("Edt_path");
    pathLabel->setBuddy(Edt_path);
    btn_path = new QToolButton(ClientPanel);
    btn_path->setObjectName("btn_path");
    btn_path->setText(QStringLiteral("..."));
    btn_ref = new QPushButton(QStringLiteral("刷新"), ClientPanel);
    btn_ref->setObjectName("btn_ref");
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(Edt_path, 1);
    pathRow->addWidget(btn_path);
    pathRow->addWidget(btn_ref);
    ClientLayout->addLayout(pathRow);

    GRID1 = new tovix::widgets::TDBGridEh(ClientPanel);
    GRID1->setObjectName("GRID1");
    GRID1->setReadOnly(true);
    GRID1->setDataSet(D_MAIN);
    setColumns(*GRID1,
               std::vector<ColumnDescription>(std::begin(kWorkColumns), std::begin(kWorkColumns) + kShownWorkColumns));
    ClientLayout->addWidget(GRID1, 1);

    auto *hintRow = new QHBoxLayout;
    hintRow->addWidget(new QLabel(QStringLiteral("行计数："), ClientPanel));
    lab_hint = new QLabel(QStringLiteral("0"), ClientPanel);
    lab_hint->setObjectName("lab_hint");
    hintRow->addWidget(lab_hint);
    hintRow->addStretch();
    ClientLayout->addLayout(hintRow);

    ClassLink = hangLookupDialog(LookupDialog::Categories, CLASS_ID, this);
    CLASS_ID->OnButtonClick = [this](QObject *) { runFormAction([this] { ClassLink->RefreshDate(false); }); };
    UnitLink = hangLookupDialog(LookupDialog::Units, dw_id, this);
    dw_id->OnButtonClick = [this](QObject *) { runFormAction([this] { UnitLink->RefreshDate(false); }); };
    bindCheck(CLASS_ID, &TFrm_Base_Common::CheckId);
    bindCheck(dw_id, &TFrm_Base_Common::CheckId);

    connect(btn_path, &QToolButton::clicked, this, [this] { runFormAction([this] { browse(); }); });
    connect(btn_ref, &QPushButton::clicked, this, [this] { runFormAction([this] { btn_refClick(); }); });

    ensurePolished(); // named after its class: the settings' section
    storage_ = std::make_unique<tovix::widgets::PropStorage>(this);
    storage_->setStoredProps({QStringLiteral("Edt_path.Text")});
    storage_->setActive(true);
    storage_->load();
    resize(800, 520);
}

TB001_IMP::~TB001_IMP()
{
    storage_->save(); // a settings file that cannot be written only loses the path
    GRID1->setDataSet(nullptr);
}

void TB001_IMP::InitForm(ClientDataSet *list) { list_ = list; }

void TB001_IMP::browse()
{
    const QString file = tovix::widgets::chooseOpenFile(this, QStringLiteral("打开"), Edt_path->text(),
                                                        QStringLiteral("Excel (*.xls *.xlsx);;* (*)"));
    if (!file.isEmpty())
        Edt_path->setText(file);
}

void TB001_IMP::btn_refClick()
{
    WaitCursor wait;
    D_MAIN->emptyDataSet();
    lab_hint->setText(QString::number(nextSheetRow(0)));
    const auto result = tovix::workbook::readFirstSheet(Edt_path->text().trimmed());
    if (!result.ok()) {
        DISPINFO(workbookRefusal(result), MsgNotice);
        return;
    }
    const std::vector<ImportRow> rows = importRowsOf(result.sheet);
    {
        SuspendedControls suspended(*D_MAIN);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ImportRow &row = rows[i];
            D_MAIN->append();
            D_MAIN->fieldByName("COL1")->setValue(row.barcode);
            D_MAIN->fieldByName("COL2")->setValue(row.name);
            D_MAIN->fieldByName("COL3")->setValue(row.spec);
            D_MAIN->fieldByName("COL4")->setValue(row.retail);
            D_MAIN->fieldByName("COL5")->setValue(row.member);
            D_MAIN->fieldByName(kLostFormulas)->setValue(lostFormulaNote(result.sheet, static_cast<int>(i) + 1));
            D_MAIN->post();
        }
        D_MAIN->mergeChangeLog();
        D_MAIN->first();
    }
    lab_hint->setText(QString::number(nextSheetRow(static_cast<int>(rows.size()))));
}

ImportDefaults TB001_IMP::defaults() const
{
    ImportDefaults d;
    d.category = CLASS_ID->text().trimmed();
    d.categoryName = CLASS_ID->DispLabel ? CLASS_ID->DispLabel->text() : QString();
    d.unit = dw_id->text().trimmed();
    d.unitName = dw_id->DispLabel ? dw_id->DispLabel->text() : QString();
    d.digits = U_glo().GPARAM2;
    d.userId = U_glo().G_UserId;
    d.userName = U_glo().G_UserName;
    return d;
}

void TB001_IMP::btn_okClick()
{
    TFrm_Base_Dialog::btn_okClick();
    CheckId(CLASS_ID);
    CheckId(dw_id);
    if (D_MAIN->isEmpty())
        return;
    lab_hint->setText(QStringLiteral("0"));
    // The rows are read here; the worker only runs their batches.
    std::vector<ImportRow> rows;
    std::vector<QString> lost;
    for (D_MAIN->first(); !D_MAIN->eof(); D_MAIN->next()) {
        rows.push_back({D_MAIN->fieldByName("COL1")->asString(), D_MAIN->fieldByName("COL2")->asString(),
                        D_MAIN->fieldByName("COL3")->asString(), D_MAIN->fieldByName("COL4")->asString(),
                        D_MAIN->fieldByName("COL5")->asString()});
        lost.push_back(D_MAIN->fieldByName(kLostFormulas)->asString());
    }
    ItemImporter importer(requireDataAccess(), defaults());
    std::vector<ImportOutcome> outcomes;
    // A cancel stops after the current row (whose batch it interrupts).
    LongWork::run(this, QStringLiteral("正在导入商品..."), [&](LongWork::Progress &progress) {
        progress.setRange(int(rows.size()));
        for (size_t i = 0; i < rows.size() && !progress.cancelled(); ++i) {
            outcomes.push_back(lost[i].isEmpty() ? importer.importRow(rows[i]) : ImportOutcome{false, {}, lost[i]});
            progress.setValue(int(i + 1));
        }
    });
    D_MAIN->first();
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const ImportOutcome &outcome = outcomes[i];
        if (outcome.imported) {
            if (list_)
                appendImportedItem(*list_, rows[i], outcome.number, importer.defaults());
            D_MAIN->deleteRecord(); // the next row takes its place
        } else {
            D_MAIN->edit();
            D_MAIN->fieldByName("COL6")->setValue(outcome.note);
            D_MAIN->post();
            D_MAIN->next();
        }
    }
    lab_hint->setText(QString::number(outcomes.size()));
    D_MAIN->mergeChangeLog();
    D_MAIN->first();
    if (list_)
        list_->checkBrowseMode();
}

void openItemImport(TFrm_Base_Outer &list)
{
    auto *form = new TB001_IMP(&list);
    form->InitForm(list.AdoQry_Main);
    form->ShowModal();
    delete form;
}

} // namespace tovix::base
