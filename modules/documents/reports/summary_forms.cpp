/*
 * Lays out the summary dialog from a summary descriptor, turns its choices into a statement, and
 * runs that statement in the summary report. The dialog keeps one data set per grouping-set id.
 * basedbopen reads those sets, sourceChanged points the custom grid at the chosen source's set,
 * and group builds the statement from that set's rows and options(). The report creates its dialog
 * in InitForm and opens it through Act_Locate. It keeps the returned statement, loads it through
 * listQuery, then sorts and shapes the columns from the descriptor and from the grouping rows
 * copied into AdoQry_Tmp.
 */
#include "modules/documents/reports/summary_forms.h"

#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/core/clock.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tovix::reports {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::widgets::TDBGridEh;

// ---------------------------------------------------------------- SummaryDialog

SummaryDialog::SummaryDialog(const SummaryDescriptor &d, QWidget *owner) : ReportDialog(d.filter, owner), descriptor_(d)
{
    setCaption(QString::fromUtf8(d.caption));
    const bool twoSources = d.sources.size() > 1;
    int at = 0;
    // Each widget goes in at the running position at, so the sections appear in call order; at is
    // moved below so the report types follow the date row.
    auto insert = [&](QWidget *w) { ClientLayout->insertWidget(at++, w); };
    std::vector<SourceChoice> sources;
    for (const SummarySource &source : d.sources)
        sources.push_back({source.caption, source.boxes});
    placeSources(insert, d.heading, d.sections.source, sources, 4);
    insert(sectionLabel(ClientPanel, QString::fromUtf8(d.sections.dates)));
    // the base's date row comes here
    at = ClientLayout->indexOf(DatePanel) + 1;
    auto *types = new QWidget(ClientPanel);
    auto *th = new QHBoxLayout(types);
    th->setContentsMargins(0, 0, 0, 0);
    // the report's own buckets first
    for (const DateBucket &b : d.dateBuckets)
        if (b.radio) {
            auto *rb = namedBox<QRadioButton>(types, b.radio, QString::fromUtf8(b.caption), false);
            ownTypes_.push_back({rb, b.type});
            th->addWidget(rb);
        }
    // RB1 starts checked, and the loop below checks an own bucket only when its type equals
    // firstReportType.
    RB1 = namedBox<QRadioButton>(types, "RB1", reportTypeCaption(1), true);
    RB2 = namedBox<QRadioButton>(types, "RB2", reportTypeCaption(2), false);
    RB3 = namedBox<QRadioButton>(types, "RB3", reportTypeCaption(3), false);
    RB4 = namedBox<QRadioButton>(types, "RB4", reportTypeCaption(4), false);
    for (QRadioButton *rb : {RB1, RB2, RB3, RB4})
        th->addWidget(rb);
    th->addStretch();
    for (const auto &[rb, type] : ownTypes_)
        rb->setChecked(type == d.firstReportType);
    insert(types);
    insert(sectionLabel(ClientPanel, QString::fromUtf8(d.sections.filters)));
    insert(filtersBox());
    insert(sectionLabel(ClientPanel, QString::fromUtf8(d.sections.presets)));
    std::vector<GroupButton> presets;
    for (const SummaryPreset &p : d.presets)
        presets.push_back({p.button, p.tag, p.caption});
    insert(groupButtons(presets, 3));
    insert(sectionLabel(ClientPanel, QString::fromUtf8(d.sections.custom)));
    DBG_OTH = new TDBGridEh(ClientPanel);
    DBG_OTH->setObjectName("DBG_OTH");
    DBG_OTH->setMinimumHeight(120);
    insert(DBG_OTH);
    btn_ok->setText(QStringLiteral("按自定义汇总"));

    for (size_t s = 0; s < d.sources.size(); ++s) {
        // Sources with the same grouping-set id share one data set, created once; set 0 is named
        // group_main.
        const int set = setOf(s);
        if (!sets_.count(set))
            sets_[set] = std::make_unique<ClientDataSet>(set ? QStringLiteral("group_%1").arg(set)
                                                             : QStringLiteral("group_main"));
    }
    if (twoSources) {
        // toggled fires on uncheck too, so only the newly checked radio refreshes the grid. With a
        // single source nothing is connected and neither radio is stored.
        connect(BSCHK1, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                BSCHK1Click();
        });
        connect(BSCHK2, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                BSCHK2Click();
        });
        storedProps_ = {"BSCHK1.Checked", "BSCHK2.Checked"};
    }
    // The BSCHK2 boxes are stored only with two sources, and missing boxes are skipped.
    for (QCheckBox *box : {BSCHK2_1, BSCHK2_2, BSCHK2_3, BSCHK2_4})
        if (box && twoSources)
            storedProps_ << box->objectName() + ".Checked";
    for (const auto &own : ownTypes_)
        storedProps_ << own.first->objectName() + ".Checked";
    storedProps_ << "RB1.Checked" << "RB2.Checked" << "RB3.Checked" << "RB4.Checked";
    for (QCheckBox *box : {BSCHK1_1, BSCHK1_2, BSCHK1_3, BSCHK1_4})
        if (box)
            storedProps_ << box->objectName() + ".Checked";
    // Binds the grid to the first source's set before anything is read, so currentSet and the grid
    // agree from the start.
    sourceChanged();
    resize(560, 640);
}

SummaryDialog::~SummaryDialog() = default;

int SummaryDialog::setOf(size_t source) const
{
    // Sources that return the same id here share the same entry in sets_.
    return descriptor_.sources[source].groupSet;
}

void SummaryDialog::InitForm()
{
    initLookups();
    // the first day of this month up to today
    const QDate today = tovix::today();
    EDATE->setValue(today);
    BDATE->setValue(QDate(today.year(), today.month(), 1));
    // The dates are set before storage()->load(), and sourceChanged runs after it so the grid
    // follows a source radio restored from storage.
    datechange();
    storage()->load();
    sourceChanged();
}

bool SummaryDialog::basedbopen()
{
    bool open = true;
    for (auto &[set, rows] : sets_) {
        if (!open)
            break;
        // An already active set is not read again. Set 0 takes its grouping id from UserParam1.
        // The loop stops at the first set that fails to open, and then false is returned.
        if (!rows->active())
            opensql(*rows, groupRowsSql(set ? set : UserParam1.toInt()));
        open = rows->active();
    }
    sourceChanged();
    return open;
}

ClientDataSet *SummaryDialog::currentSet() const
{
    if (descriptor_.sources.empty())
        return nullptr;
    return sets_.at(setOf(firstSource() ? 0 : 1)).get();
}

void SummaryDialog::sourceChanged()
{
    ClientDataSet *set = currentSet();
    // The columns are rebuilt only when the set actually changes, so toggling back and forth does
    // not reset them needlessly.
    if (set && DBG_OTH->dataSet() != set) {
        DBG_OTH->setDataSet(set);
        setColumns(*DBG_OTH, {{.field = "group_name", .title = "名称", .width = 160, .readOnly = true},
                              {.field = "group_show", .title = "选定", .checkboxes = true, .width = 50}});
    }
    showSource(descriptor_.firstSourceOnly);
}

void SummaryDialog::BSCHK1Click() { sourceChanged(); }
void SummaryDialog::BSCHK2Click() { sourceChanged(); }

SummaryOptions SummaryDialog::options() const
{
    // A missing box counts as unticked.
    const auto ticked = [](const QCheckBox *b) { return b && b->isChecked(); };
    SummaryOptions o;
    // Copies the filter values into the ReportFilterValues part of the options.
    static_cast<ReportFilterValues &>(o) = filterValues();
    o.movements = firstSource();
    o.kinds = {ticked(BSCHK1_1), ticked(BSCHK1_2), ticked(BSCHK1_3), ticked(BSCHK1_4)};
    o.states = {ticked(BSCHK2_1), ticked(BSCHK2_2), ticked(BSCHK2_3), ticked(BSCHK2_4)};
    o.from = BDATE->value();
    o.to = EDATE->value();
    // If none of RB1 to RB3 is checked the type is 4; a checked own-bucket radio overrides
    // whichever was picked.
    o.reportType = RB1->isChecked() ? 1 : RB2->isChecked() ? 2 : RB3->isChecked() ? 3 : 4;
    for (const auto &[rb, type] : ownTypes_)
        if (rb->isChecked())
            o.reportType = type;
    return o;
}

void SummaryDialog::group(const QString &column)
{
    ClientDataSet *set = currentSet();
    if (!set)
        return;
    // The rows are copied to the report's scratch set before the date checks, so
    // AdoQry_MainAfterOpen can look up column widths from them.
    if (target_ && set->active())
        target_->setData(set->data());
    CheckDate(BDATE);
    CheckDate(EDATE);
    const std::vector<GroupRow> rows = groupRowsFrom(*set);
    // the dates are checked by the statement, before anything else
    const ReportStatement s = buildSummary(descriptor_, options(), rows, column, Description);
    if (!s.ok())
        refuse(s);
    // With no grouping rows in the set the dialog is not accepted.
    if (rows.empty())
        return;
    accept(s);
}

void SummaryDialog::btn_group(int tag)
{
    for (const SummaryPreset &p : descriptor_.presets)
        if (p.tag == tag) {
            Description = QString::fromUtf8(p.description);
            group(QString::fromLatin1(p.column));
            return;
        }
}

void SummaryDialog::btn_okClick()
{
    // The base handler runs first; the custom run then groups on the group_show ticks of the grid.
    TFrm_Base_Condition::btn_okClick();
    Description = QStringLiteral("按 自定义汇总");
    group(QStringLiteral("group_show"));
}

// ---------------------------------------------------------------- SummaryReport

SummaryReport::SummaryReport(QWidget *owner)
    : TFrm_Base_Qry(owner), tmp_(std::make_unique<ClientDataSet>("AdoQry_Tmp"))
{
    // AdoQry_Tmp is a non-owning view of tmp_, which the report owns.
    AdoQry_Tmp = tmp_.get();
    for (QAction *a : {Act_Filter, Act_SetColumn}) {
        // Both hidden and disabled, so neither the menu nor a shortcut can run them.
        a->setVisible(false);
        a->setEnabled(false);
    }
    Act_Locate->setText(QStringLiteral("汇总"));
    Act_Locate->setToolTip(QStringLiteral("汇总"));
    DBGridEh->setFullGrid(false);
    DBGridEh->setReadOnly(true);
}

SummaryReport::~SummaryReport() = default;

void SummaryReport::InitForm(const Trecord &r)
{
    // The order matters: the base sets the user parameters, then the subclass's dialog gets them
    // and the scratch set, and is initialised before Act_Locate shows it at once.
    TFrm_Base_Qry::InitForm(r);
    Dialog = createDialog();
    LoadInParts = Dialog->descriptor().inParts;
    Dialog->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, boltos(r.qsrecord.allowCost()));
    Dialog->setdataset(AdoQry_Tmp);
    Dialog->InitForm();
    Act_Locate->trigger();
}

void SummaryReport::Act_LocateExecute()
{
    // The dialog is not shown when a grouping set fails to open.
    if (!Dialog || !Dialog->basedbopen())
        return;
    if (Dialog->ShowModal() != mrOk)
        return;
    Statement = Dialog->statement();
    // The second condition and the old index are cleared so nothing from the previous run narrows
    // or sorts the new statement.
    changeBodyParams(*this, [](BodyParams &p) { p.secondCondition.clear(); });
    DBGridEh->setFullGrid(true);
    Lab_Condition->setText(Statement.caption);
    AdoQry_Main->setIndexFieldNames(QString());
    GetData();
}

void SummaryReport::Act_RefreshExecute()
{
    // Without a statement a notice is shown instead of a query; furtherKeyField is cleared either
    // way.
    if (Statement.sql.isEmpty())
        DISPINFO(kNoStatementText, MsgNotice);
    else
        TFrm_Base_Qry::Act_RefreshExecute();
    changeBodyParams(*this, [](BodyParams &p) { p.furtherKeyField.clear(); });
}

QString SummaryReport::listQuery() const { return Statement.sql; }

void SummaryReport::GetData()
{
    TFrm_Base_Qry::GetData();
    if (!AdoQry_Main->active())
        return;
    // the descriptor's sort fields among the result's (loaded in parts, the
    // statement has sorted them)
    if (Dialog && !Dialog->descriptor().sortFields.isEmpty() && !LoadInParts) {
        QStringList fields;
        for (int i = 0; i < AdoQry_Main->fieldCount(); ++i)
            fields << AdoQry_Main->field(i)->fieldName();
        AdoQry_Main->setIndexFieldNames(summarySortFields(Dialog->descriptor().sortFields, fields));
    }
    AdoQry_MainAfterOpen();
}

void SummaryReport::AdoQry_MainAfterOpen()
{
    const SummaryDescriptor *d = Dialog ? &Dialog->descriptor() : nullptr;
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        const QString name = c->FieldName;
        if (QStringList{"年", "月", "单位", "规格"}.contains(name))
            c->Alignment = Qt::AlignCenter;
        // Partial-key locate by column name on GROUP_NAME; the width comes only from rows copied
        // into the scratch set by SummaryDialog::group.
        if (AdoQry_Tmp->active() && AdoQry_Tmp->locate("GROUP_NAME", name, ClientDataSet::PartialKey))
            c->Width = int(AdoQry_Tmp->fieldByName("show_width")->asInteger());
        if (d && d->formatted.contains(name))
            c->DisplayFormat = QStringLiteral("0.00");
        if (d && d->hiddenDuplicates.contains(name))
            c->HideDuplicates = true;
    }
    // Called once after every column is changed.
    DBGridEh->columnsChanged();
}

} // namespace tovix::reports
