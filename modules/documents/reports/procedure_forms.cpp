/*
 * Implements the options dialog and the report form that a ProcedureDescriptor drives, together
 * with small helpers for prices, empty columns and Tab over groups. ProcedureReport::InitForm
 * creates its ProcedureDialog once and then runs Act_LocateExecute, which shows the dialog
 * modally. On OK, btn_okClick builds a ReportStatement from the dialog's options, taken from
 * either the descriptor's statement or the chosen data source's. The report keeps that statement
 * and the last options, sets the columns of the chosen source, and calls load. load fetches the
 * rows and applies the after-load steps. With listCondition, the dialog instead serves as the
 * list's filter form, and the statement becomes its condition.
 */
#include "modules/documents/reports/procedure_forms.h"

#include "modules/documents/reports/detail_forms.h"
#include "modules/documents/reports/grouping.h"
#include "modules/documents/reports/report_dialog.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tovix::reports {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::widgets::TDBGridEh;
using tovix::widgets::TLinkEdit;

QString ProcedureOptions::text(const char *object) const
{
    const auto it = filter.texts.find(QString::fromLatin1(object));
    return it == filter.texts.end() ? QString() : it->second;
}

bool ProcedureOptions::ticked(const char *object) const
{
    const auto it = boxes.find(QString::fromLatin1(object));
    return it != boxes.end() && it->second;
}

std::optional<double> unitPriceOf(double money, double quantity, bool rounded)
{
    // Zero money or zero quantity both give no price, which avoids a division by zero and leaves
    // the field blank rather than showing 0.
    if (money == 0 || quantity == 0)
        return std::nullopt;
    const double price = money / quantity;
    // Rounding goes through text with four decimals, so 10 / 3 = 3.33333… becomes 3.3333.
    return rounded ? QString::number(price, 'f', 4).toDouble() : price;
}

// A sum of exactly 0 or below 0 hides the column while hiding is on; while it is off, the column
// is always shown.
bool shownBySum(double footerSum, bool hideEmpty) { return footerSum > 0 || !hideEmpty; }

GroupStep nextGroupRow(const QStringList &values, int current, bool atEnd)
{
    // With no rows, the position stays where it is and the key is not consumed.
    if (values.isEmpty())
        return {current, false, false};
    // The previous Tab ran past the last row, so this Tab wraps to row 0 and takes the key.
    if (atEnd)
        return {0, true, false};
    // QStringList::value gives an empty string for an index out of range, such as -1 when there is
    // no current record.
    const QString value = values.value(current);
    int row = current;
    bool end = false;
    // Moves one row on, or flags the end without moving when already on the last row.
    const auto next = [&] {
        if (row + 1 < values.size())
            ++row;
        else
            end = true;
    };
    next();
    int skipped = 0;
    // Trace with {a,a,b}: from row 0 the steps go to 1 (still a, skipped becomes 1) and then to 2,
    // giving {2, consumed, not at end}. From row 2 the step hits the end, giving {2, not consumed,
    // atEnd}. With {a,b} from row 0, the next row already differs, so the row moves but the key is
    // not consumed.
    while (!end && values[row] == value) {
        next();
        ++skipped;
    }
    return {row, skipped > 0, end};
}

// ---------------------------------------------------------------- dialog

ProcedureDialog::ProcedureDialog(const ProcedureDescriptor &d, QWidget *owner)
    : DescribedFilter(d.filter, owner), descriptor_(d)
{
    setCaption(QString::fromUtf8(d.dialogCaption));
    // Every box, source boxes included, is recorded in boxes_ by object name, so options() reports
    // all of them; a duplicate name keeps the last box.
    const auto makeBox = [this](const ProcedureBox &b, QWidget *parent) {
        auto *box = new QCheckBox(QString::fromUtf8(b.caption), parent);
        box->setObjectName(QString::fromLatin1(b.object));
        box->setChecked(b.ticked);
        boxes_[box->objectName()] = box;
        return box;
    };
    if (!d.sources.empty()) {
        auto *group = new QGroupBox(QString::fromUtf8(d.sourcesCaption ? d.sourcesCaption : ""), ClientPanel);
        group->setObjectName("GroupSources");
        auto *row = new QHBoxLayout(group);
        for (const ProcedureBox &b : d.sources) {
            sources_.push_back(makeBox(b, group));
            row->addWidget(sources_.back());
        }
        ClientLayout->insertWidget(0, group);
    }
    // The radio row appears only when exactly two data sources are described. It is inserted at
    // index 0 after the source group, so it sits above that group.
    if (d.dataSources.size() == 2) {
        ClientLayout->insertWidget(0, sourceRow(ClientPanel, BSCHK1, BSCHK2, Pnl_m,
                                                QString::fromUtf8(d.dataSources[0].caption),
                                                QString::fromUtf8(d.dataSources[1].caption)));
        // One report-type row, with RB1 ticked, is built if any source wants report types. It is
        // placed just below DatePanel, and showSource then shows or hides it for the ticked
        // source.
        if (std::any_of(d.dataSources.begin(), d.dataSources.end(), [](const ProcedureSource &s) { return s.reportTypes; })) {
            auto *types = new QWidget(ClientPanel);
            types->setObjectName("ReportTypes");
            auto *row = new QHBoxLayout(types);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new QLabel(QStringLiteral("报表类型："), types));
            const char *names[] = {"RB1", "RB2", "RB3", "RB4"};
            for (size_t i = 0; i < ReportTypes.size(); ++i) {
                ReportTypes[i] = namedBox<QRadioButton>(types, names[i], reportTypeCaption(int(i) + 1), i == 0);
                row->addWidget(ReportTypes[i]);
            }
            row->addStretch();
            ClientLayout->insertWidget(ClientLayout->indexOf(DatePanel) + 1, types);
        }
        // Only the radio being switched on reacts, so a change of source calls showSource once.
        for (QRadioButton *rb : {BSCHK1, BSCHK2})
            connect(rb, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    showSource();
            });
    }
    for (const ProcedureBox &b : d.boxes)
        ClientLayout->addWidget(makeBox(b, ClientPanel));
    if (d.number.object) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(d.number.before), ClientPanel));
        number_ = new QSpinBox(ClientPanel);
        number_->setObjectName(QString::fromLatin1(d.number.object));
        number_->setRange(d.number.minimum, d.number.maximum);
        number_->setValue(d.number.value);
        row->addWidget(number_);
        row->addWidget(new QLabel(QString::fromUtf8(d.number.after), ClientPanel));
        row->addStretch();
        ClientLayout->addLayout(row);
    }
    ClientLayout->addStretch();
    for (const auto &[object, text] : d.firstTexts)
        if (QLineEdit *e = entryEdit(object))
            e->setText(text);
    // While the login holds one warehouse, the warehouse entries are disabled along with their
    // label and get no lookup. Entries without a link edit are skipped.
    const bool oneWarehouse = U_glo().G_CKCOUNT_R;
    for (const ProcedureLookup &l : d.lookups) {
        TLinkEdit *edit = linkEntry(QString::fromLatin1(l.object));
        if (!edit)
            continue;
        if (oneWarehouse && d.warehouses.contains(QString::fromLatin1(l.object))) {
            edit->setEnabled(false);
            if (edit->DispLabelForId)
                edit->DispLabelForId->setEnabled(false);
            continue;
        }
        hangLookupDialog(l.kind, edit, this);
    }
    // Stored properties are named "<object>.Checked". Source and report-type radios are added only
    // when storedChoices is set, and null radios are skipped.
    QStringList stored;
    for (const auto *list : {&d.sources, &d.boxes})
        for (const ProcedureBox &b : *list)
            if (b.stored)
                stored << QString::fromLatin1(b.object) + QStringLiteral(".Checked");
    if (d.storedChoices)
        for (QRadioButton *rb : {BSCHK1, BSCHK2, ReportTypes[0], ReportTypes[1], ReportTypes[2], ReportTypes[3]})
            if (rb)
                stored << rb->objectName() + QStringLiteral(".Checked");
    // Loading here lets the stored ticks override the descriptor's defaults; the destructor saves
    // them again.
    if (!stored.isEmpty()) {
        storage_ = std::make_unique<tovix::widgets::PropStorage>(this, QString::fromLatin1(d.storedAs));
        storage_->setIniFileName(tovix::widgets::PropStorage::defaultIniFileName());
        storage_->setStoredProps(stored);
        storage_->setActive(true);
        storage_->load();
    }
    // Runs after the stored ticks are loaded, so the frame and the type row match whichever source
    // radio ended up ticked.
    if (BSCHK1)
        showSource();
    // The height is applied only together with a positive width.
    if (d.width > 0)
        resize(d.width, d.height);
}

ProcedureDialog::~ProcedureDialog()
{
    // The boxes as last left, for the next dialog.
    if (storage_)
        storage_->save();
}

QCheckBox *ProcedureDialog::box(const QString &object) const
{
    const auto it = boxes_.find(object);
    return it == boxes_.end() ? nullptr : it->second;
}

std::vector<QCheckBox *> ProcedureDialog::sourceBoxes() const { return sources_; }

// Gives 1 only when the second radio exists and is checked, and 0 in every other case, including
// reports without data sources.
int ProcedureDialog::source() const { return BSCHK2 && BSCHK2->isChecked() ? 1 : 0; }

void ProcedureDialog::showSource()
{
    // ReportTypes[0] exists only when the constructor built it, which needs two data sources, so
    // indexing dataSources by source() stays in range.
    placeFrame(Pnl_m, source() == 0 ? BSCHK1 : BSCHK2);
    if (ReportTypes[0])
        ReportTypes[0]->parentWidget()->setVisible(descriptor_.dataSources[size_t(source())].reportTypes);
}

void ProcedureDialog::InitForm()
{
    const QDate today = tovix::today();
    // Recent keeps both dates as they are and skips datechange. Otherwise the range runs to today:
    // on 15 March, MonthStart gives 1 March and YearStart gives 1 January.
    switch (descriptor_.firstDates) {
    case FirstDates::Recent:
        return;
    case FirstDates::MonthStart:
        BDATE->setValue(QDate(today.year(), today.month(), 1));
        break;
    case FirstDates::YearStart:
        BDATE->setValue(QDate(today.year(), 1, 1));
        break;
    }
    EDATE->setValue(today);
    datechange();
}

ProcedureOptions ProcedureDialog::options() const
{
    ProcedureOptions o;
    o.filter.from = BDATE->value();
    o.filter.to = EDATE->value();
    // Every entry as it reads, a fixed one too.
    for (const FilterEntry &e : Filter.entries)
        for (const char *object : {e.field.object, e.toObject})
            if (QLineEdit *edit = *object ? entryEdit(QString::fromLatin1(object)) : nullptr)
                o.filter.texts[edit->objectName()] = edit->text();
    // The boxes are read from boxes_, which also holds the source boxes.
    for (const auto &[object, box] : boxes_)
        o.boxes[object] = box->isChecked();
    if (number_) {
        // Commits spin-box text that has been typed but not yet accepted, so the number matches
        // what the user sees.
        number_->interpretText();
        o.number = number_->value();
    }
    o.source = source();
    // The last checked radio wins; if none is checked, reportType stays 0.
    for (size_t i = 0; i < ReportTypes.size(); ++i)
        if (ReportTypes[i] && ReportTypes[i]->isChecked())
            o.reportType = int(i) + 1;
    o.costVisible = costVisible();
    o.userWarehousesOnly = U_glo().G_CHKCK;
    o.userId = U_glo().G_UserId;
    return o;
}

void ProcedureDialog::btn_okClick()
{
    TFrm_Base_Condition::btn_okClick();
    // The dates as dates; their order is the statement's to check.
    if (*Filter.dateColumn) {
        CheckDate(BDATE);
        CheckDate(EDATE);
    }
    const ProcedureOptions o = options();
    // With data sources, the chosen source's builder is used; source() is 0 whenever the second
    // radio is missing.
    ReportStatement s = descriptor_.dataSources.empty() ? descriptor_.statement(o)
                                                        : descriptor_.dataSources[size_t(o.source)].statement(o);
    // A refusal keeps the dialog open. It shows the message, moves focus to the named widget when
    // one is found, and sets no modal result.
    if (!s.ok()) {
        DISPINFO(s.refusal, MsgNotice);
        if (QWidget *w = s.refusedObject.isEmpty() ? nullptr : findChild<QWidget *>(s.refusedObject))
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
    statement_ = std::move(s);
    if (descriptor_.listCondition) {
        // the list's filter: its condition and description
        Condition = statement_.sql;
        ConditionCaption = statement_.caption;
    }
    // The dialog closes through its modal result when shown modally, and is hidden otherwise.
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

void ProcedureDialog::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // The key is set to 0 so the base handler does not also act on it; OK runs through
    // runFormAction.
    if (descriptor_.confirmOnEnter && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2)) {
        key = 0;
        runFormAction([this] { btn_okClick(); });
        return;
    }
    DescribedFilter::FormKeyDown(key, mods);
}

// ---------------------------------------------------------------- report

namespace {

double floatOf(ClientDataSet &ds, const char *name)
{
    // A missing field reads as 0, which unitPriceOf turns into no price.
    const auto *f = ds.findField(QString::fromLatin1(name));
    return f ? f->asFloat() : 0.0;
}

} // namespace

ProcedureReport::ProcedureReport(const ProcedureDescriptor &d, QWidget *owner) : TFrm_Base_Qry(owner), descriptor_(d)
{
    setCaption(QString::fromUtf8(d.caption));
    // Unpaged reports also get PageSize 0 in InitForm.
    if (!d.paged) {
        Paging = false;
        PagePanel->hide();
        PagePanel->setEnabled(false);
    }
    LoadInParts = d.inParts;
    if (d.locateCaption) {
        Act_Locate->setText(QString::fromUtf8(d.locateCaption));
        Act_Locate->setToolTip(QString::fromUtf8(d.locateCaption));
    }
    // Grid lines are off until Act_LocateExecute runs the first statement.
    if (d.fullGridAfterLoad)
        DBGridEh->setFullGrid(false);
    if (!d.costHidden)
        costFields.clear();
    for (const char *name : d.hiddenActions)
        if (auto *a = findChild<QAction *>(QLatin1String(name))) {
            a->setEnabled(false);
            a->setVisible(false);
        }
    // Before any load, the grid shows the first source's columns; Act_LocateExecute swaps in the
    // chosen source's columns.
    if (!d.dataSources.empty())
        setColumns(*DBGridEh, d.dataSources.front().columns);
    else if (!d.columns.empty())
        setColumns(*DBGridEh, d.columns);
    DBGridEh->setFrozenCols(d.frozenCols);
    if (!d.titleSort)
        DBGridEh->setTitleSort(false);
    if (!d.unitPrices.empty())
        AdoQry_Main->setOnCalcFields([&d](ClientDataSet &ds) {
            for (const UnitPrice &p : d.unitPrices) {
                auto *f = ds.findField(QString::fromLatin1(p.field));
                if (!f)
                    continue;
                if (const auto v = unitPriceOf(floatOf(ds, p.money), floatOf(ds, p.quantity), p.rounded))
                    f->setAsFloat(*v);
                else
                    f->clear();
            }
        });
    // The first RowColour whose value matches sets the font; any other row keeps the default
    // colour.
    if (d.colourField)
        DBGridEh->OnGetCellParams = [&d](TDBGridEh &, const tovix::widgets::GridCell &cell,
                                         tovix::widgets::CellParams &p) {
            if (!cell.dataSet || cell.dataSet->isEmpty())
                return;
            const int value = cell.value(QString::fromLatin1(d.colourField)).toInt();
            for (const RowColour &c : d.colours)
                if (c.value == value) {
                    p.fontColor = c.colour;
                    return;
                }
        };
    // OnGetCellParams and OnKeyDown each hold one handler, so groupRows replaces the colour
    // handler above, and tabGroupField below replaces this Tab handler.
    if (d.groupRows) {
        DBGridEh->OnGetCellParams = [](TDBGridEh &, const tovix::widgets::GridCell &cell,
                                       tovix::widgets::CellParams &p) { drawGroupRow(cell, p, true); };
        DBGridEh->OnKeyDown = [this](TDBGridEh &, int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Tab && tabToNextHeading(*AdoQry_Main))
                key = 0;
        };
    }
    if (d.tabGroupField)
        DBGridEh->OnKeyDown = [this](TDBGridEh &, int &key, Qt::KeyboardModifiers) {
            // The field's values are collected for every row on each Tab. recNo is 1-based while
            // nextGroupRow counts from 0, hence the -1 and +1. tabAtEnd_ carries the wrap over to
            // the next Tab.
            if (key != Qt::Key_Tab || !AdoQry_Main->active() || AdoQry_Main->isEmpty())
                return;
            const auto *f = AdoQry_Main->findField(QString::fromLatin1(descriptor_.tabGroupField));
            if (!f)
                return;
            QStringList ids;
            for (int r = 0; r < AdoQry_Main->recordCount(); ++r)
                ids << AdoQry_Main->valueAt(r, f->index()).toString();
            const GroupStep step = nextGroupRow(ids, AdoQry_Main->recNo() - 1, tabAtEnd_);
            tabAtEnd_ = step.atEnd;
            AdoQry_Main->setRecNo(step.row + 1);
            if (step.consumed)
                key = 0;
        };
    if (d.hint) {
        auto *hint = new QLabel(QString::fromUtf8(d.hint), this);
        hint->setObjectName("Lab_Hint");
        MainLayout->addWidget(hint);
    }
}

ProcedureReport::~ProcedureReport() = default;

void ProcedureReport::InitForm(const Trecord &r)
{
    // The detail form is made once, before the base's InitForm.
    if (descriptor_.detail.make && !DetailForm)
        setDetailForm(descriptor_.detail.make(this));
    TFrm_Base_Qry::InitForm(r);
    if (!descriptor_.paged)
        PageSize = 0;
    // The descriptor's body params replace the base's only where they are non-empty. The condition
    // is joined with " and ": "a=1" with "b=2" gives "a=1 and b=2", or just "b=2" when the
    // existing condition is blank.
    changeBodyParams(*this, [this](BodyParams &p) {
        const BodyParams &d = descriptor_.body;
        if (!d.headQuery.isEmpty())
            p.headQuery = d.headQuery;
        if (!d.condition.isEmpty())
            p.condition = p.condition.trimmed().isEmpty() ? d.condition : p.condition + QStringLiteral(" and ") + d.condition;
        if (descriptor_.listCondition)
            p.secondCondition.clear();
        const std::pair<QString *, const QString *> named[] = {{&p.keyField, &d.keyField},
                                                               {&p.itemField, &d.itemField},
                                                               {&p.quantityFields, &d.quantityFields},
                                                               {&p.amountFields, &d.amountFields},
                                                               {&p.dateFields, &d.dateFields},
                                                               {&p.numericFields, &d.numericFields}};
        for (const auto &[to, from] : named)
            if (!from->isEmpty())
                *to = *from;
    });
    if (descriptor_.switchOffInherited)
        SwitchOffInheritedActions();
    // The dialog is created once and kept; each InitForm resets its dates.
    if (!Dialog) {
        Dialog = new ProcedureDialog(descriptor_, this);
        Dialog->SetUserParam(r);
    }
    Dialog->InitForm();
    if (descriptor_.listCondition)
        FilterForm = Dialog.data();
    // Opening the form brings up the options dialog straight away.
    runFormAction([this] { Act_LocateExecute(); });
}

void ProcedureReport::Act_LocateExecute()
{
    // In list mode, the base filter action shows the dialog, and last_ changes only when the user
    // confirmed.
    if (descriptor_.listCondition) {
        Act_FilterExecute();
        if (Dialog && Dialog->ModalResult() == mrOk)
            last_ = Dialog->options();
        return;
    }
    if (!Dialog || Dialog->ShowModal() != mrOk)
        return;
    // last_ is kept for the row detail's prepare in Act_LookExecute.
    last_ = Dialog->options();
    Statement = Dialog->statement();
    Lab_Condition->setText(Statement.caption);
    if (!descriptor_.dataSources.empty()) {
        // SourceMark later picks the print key. The columns set here may still be replaced by
        // columnsOf during load.
        SourceMark = last_.source;
        setColumns(*DBGridEh, descriptor_.dataSources[size_t(SourceMark)].columns);
    }
    if (descriptor_.fullGridAfterLoad)
        DBGridEh->setFullGrid(true);
    load();
    if (!descriptor_.hideEmpty.isEmpty() && AdoQry_Main->active()) {
        // Columns are hidden only when a hide box is named and ticked; otherwise every listed
        // column is shown again. Names are matched without regard to case.
        const bool hide = descriptor_.hideEmptyBox && last_.ticked(descriptor_.hideEmptyBox);
        for (int i = 0; i < DBGridEh->columnCount(); ++i) {
            auto *c = DBGridEh->column(i);
            if (descriptor_.hideEmpty.contains(c->FieldName, Qt::CaseInsensitive))
                c->Visible = shownBySum(DBGridEh->footerSum(i), hide);
        }
        DBGridEh->columnsChanged();
    }
}

void ProcedureReport::Act_RefreshExecute()
{
    if (descriptor_.listCondition) {
        TFrm_Base_Qry::Act_RefreshExecute();
        return;
    }
    // Nothing has run yet, so a notice is shown instead of a load.
    if (Statement.sql.isEmpty()) {
        DISPINFO(QString::fromUtf8(descriptor_.noStatementText), MsgNotice);
        return;
    }
    load();
    if (descriptor_.sortAgain == ProcedureDescriptor::SortAgain::AfterRefresh && AdoQry_Main->active() &&
        !AdoQry_Main->isEmpty())
        Act_Order->setEnabled(true);
}

QString ProcedureReport::listQuery() const
{
    // Outside list mode, the rows come from the dialog's statement as it stands.
    return descriptor_.listCondition ? TFrm_Base_Qry::listQuery() : Statement.sql;
}

void ProcedureReport::load()
{
    // A new result ends any pending Tab wrap.
    tabAtEnd_ = false;
    GetData(); // under the busy flag, cleared however the load ends
    if (!AdoQry_Main->active())
        return;
    // Columns are rebuilt from the returned field names after each load.
    if (descriptor_.columnsOf) {
        std::vector<QByteArray> names;
        for (int i = 0; i < AdoQry_Main->fieldCount(); ++i)
            names.push_back(AdoQry_Main->field(i)->fieldName().toUtf8());
        setColumns(*DBGridEh, descriptor_.columnsOf(names));
    }
    bool added = false;
    // Price fields missing from the result are added as calculated floats; the refresh and the
    // column update happen only if one was added.
    for (const UnitPrice &p : descriptor_.unitPrices)
        if (!AdoQry_Main->findField(QString::fromLatin1(p.field))) {
            AdoQry_Main->addCalcField(QString::fromLatin1(p.field), tovix::data::FieldType::Float);
            added = true;
        }
    if (added) {
        AdoQry_Main->refreshCalcFields();
        DBGridEh->columnsChanged();
    }
    // The first row is deleted and the change log merged, so the deletion is not left pending, and
    // RecordTotal is recounted. An empty result returns here and skips the steps below.
    if (descriptor_.dropFirstRow) {
        if (AdoQry_Main->isEmpty())
            return;
        AdoQry_Main->first();
        AdoQry_Main->deleteRecord();
        AdoQry_Main->mergeChangeLog();
        RecordTotal = AdoQry_Main->recordCount();
    }
    if (descriptor_.captionToFormParam2)
        FormParam2 = Lab_Condition->text();
    if (descriptor_.sortAgain == ProcedureDescriptor::SortAgain::AfterLoad && !AdoQry_Main->isEmpty())
        Act_Order->setEnabled(true);
}

void ProcedureReport::Act_LookExecute()
{
    // The detail is told the last confirmed options before the base opens it.
    if (DetailForm && descriptor_.detail.prepare)
        descriptor_.detail.prepare(*DetailForm, last_);
    TFrm_Base_Qry::Act_LookExecute();
}

void ProcedureReport::printUnderKey(const std::function<void()> &print)
{
    const auto &sources = descriptor_.dataSources;
    // If any source has a print key, printing needs a statement and takes the key of source
    // SourceMark; that key may be null, and then the print runs plainly. Otherwise the
    // descriptor's own key is used.
    const bool bySource =
        std::any_of(sources.begin(), sources.end(), [](const ProcedureSource &s) { return s.printKey != nullptr; });
    if (bySource && Statement.sql.isEmpty()) {
        DISPINFO(QString::fromUtf8(descriptor_.noStatementText), MsgNotice);
        return;
    }
    const char *key = bySource ? sources[size_t(SourceMark)].printKey : descriptor_.printKey;
    if (key)
        underReportKey(QString::fromUtf8(key), print);
    else
        print();
}

void ProcedureReport::Act_PrintExecute()
{
    printUnderKey([this] { TFrm_Base_Qry::Act_PrintExecute(); });
}

void ProcedureReport::Act_ShowReportExecute()
{
    printUnderKey([this] { TFrm_Base_Qry::Act_ShowReportExecute(); });
}

} // namespace tovix::reports
