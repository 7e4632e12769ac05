/*
 * Builds a detail report's options dialog and its query form from one DetailDescriptor, plus two
 * helpers for rows grouped by groupid. The dialog lays out the source choice, the dates, an
 * optional recent-days spin box, the unit radios, the filters and the grouping buttons. A grouping
 * button builds the call with buildDetailCall and accepts the statement. The report opens the
 * dialog on Locate and runs the statement. With two sources it copies its columns from one of two
 * hidden template grids, then shows the document-unit or base-unit columns by RB2, and its print
 * key carries the source mark.
 */
#include "modules/documents/reports/detail_forms.h"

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
#include <QSpinBox>
#include <QVBoxLayout>

namespace tovix::reports {

using namespace tovix::basekit;
using tovix::widgets::TDBGridEh;

void drawGroupRow(const tovix::widgets::GridCell &cell, tovix::widgets::CellParams &p, bool negativeInRed,
                  const QStringList &emptyOnTotals)
{
    // Leaves p untouched when there is no data set, it is empty, or it has no groupid field, so
    // grids without groups draw as usual.
    if (!cell.dataSet || cell.dataSet->isEmpty() || !cell.dataSet->findField("groupid"))
        return;
    // Blanks the emptyOnTotals columns (matched without case) on the rows emptyOnRow picks by
    // groupid; the row style below still applies.
    if (cell.column && emptyOnTotals.contains(cell.column->FieldName, Qt::CaseInsensitive) &&
        emptyOnRow(cell.value("groupid").toInt()))
        p.text.clear();
    // The style comes from the row's groupid and its SL quantity, with negativeInRed passed
    // through.
    switch (detailRowStyle(cell.value("groupid").toInt(), cell.value("SL").toDouble(), negativeInRed)) {
    case DetailRowStyle::Heading:
        p.background = QColor(0x95, 0x9C, 0xB0); // $B09C95
        p.font.setPointSize(11);
        p.font.setBold(true);
        p.fontColor = Qt::white; // the window colour, not the palette's grey
        break;
    case DetailRowStyle::GrandTotal:
        p.fontColor = Qt::red;
        p.font.setBold(true);
        break;
    case DetailRowStyle::Subtotal:
        p.fontColor = Qt::blue;
        p.font.setBold(true);
        break;
    case DetailRowStyle::NegativeLine:
        p.fontColor = Qt::red;
        break;
    case DetailRowStyle::Line:
        break;
    }
}

bool tabToNextHeading(tovix::data::ClientDataSet &rows)
{
    if (!rows.active() || rows.isEmpty())
        return false;
    // Collects every row's groupid by index without moving the cursor.
    const auto *f = rows.findField("groupid");
    if (!f)
        return false;
    std::vector<int> ids;
    for (int r = 0; r < rows.recordCount(); ++r)
        ids.push_back(rows.valueAt(r, f->index()).toInt());
    // recNo counts from 1 and nextHeadingRow from 0: at recNo 5 it gets 4, and a returned 7 lands
    // on recNo 8.
    const int to = nextHeadingRow(ids, rows.recNo() - 1);
    // A negative result keeps the row and returns false, so OnKeyDown leaves the Tab key to the
    // grid.
    if (to < 0)
        return false;
    rows.setRecNo(to + 1);
    return true;
}

// ---------------------------------------------------------------- DetailDialog

DetailDialog::DetailDialog(const DetailDescriptor &d, QWidget *owner) : ReportDialog(d.filter, owner), descriptor_(d)
{
    // With more than one source each source becomes a captioned choice with its own boxes.
    // Otherwise the descriptor's own boxes, if any, form one choice without a caption.
    const bool twoSources = d.sources.size() > 1;
    setCaption(QString::fromUtf8(d.caption));
    int at = 0;
    auto insert = [&](QWidget *w) { ClientLayout->insertWidget(at++, w); };
    std::vector<SourceChoice> sources;
    for (const DetailSource &source : d.sources)
        if (twoSources)
            sources.push_back({source.caption, source.boxes});
    if (!twoSources && !d.boxes.empty())
        sources.push_back({"", d.boxes});
    placeSources(insert, d.heading, d.sections.source, sources, 3);
    insert(sectionLabel(ClientPanel, QString::fromUtf8(d.sections.dates)));
    // Later widgets go right after DatePanel, so the recent days and the units follow the date
    // panel.
    at = ClientLayout->indexOf(DatePanel) + 1;
    if (d.recentDays) {
        auto *days = new QWidget(ClientPanel);
        auto *dh = new QHBoxLayout(days);
        dh->setContentsMargins(0, 0, 0, 0);
        dh->addWidget(new QLabel(QStringLiteral("每次打开将时段默认为最近"), days));
        DAY = new QSpinBox(days);
        DAY->setObjectName("DAY");
        // DAY runs from 1 to 30 days. InitForm starts BDATE DAY-1 days before today, so the
        // default 2 covers yesterday and today.
        DAY->setRange(1, 30);
        DAY->setValue(2);
        dh->addWidget(DAY);
        dh->addWidget(new QLabel(QStringLiteral("天"), days));
        dh->addStretch();
        insert(days);
    }
    UnitLabel = sectionLabel(ClientPanel, QString::fromUtf8(d.sections.units), "UnitLabel");
    insert(UnitLabel);
    auto *units = new QWidget(ClientPanel);
    auto *uh = new QHBoxLayout(units);
    uh->setContentsMargins(0, 0, 0, 0);
    RB1 = namedBox<QRadioButton>(units, "RB1", QStringLiteral("单据单位"), true);
    RB2 = namedBox<QRadioButton>(units, "RB2", QStringLiteral("主单位"), false);
    uh->addWidget(RB1);
    uh->addWidget(RB2);
    uh->addStretch();
    insert(units);
    // The radios are hidden, not left out, because options() and showUnits read RB2 whatever is
    // shown.
    if (!d.unitChoice) {
        RB1->hide();
        RB2->hide();
    }
    insert(sectionLabel(ClientPanel, QString::fromUtf8(d.sections.filters)));
    insert(filtersBox());
    insert(sectionLabel(ClientPanel, QString::fromUtf8(d.sections.groupings)));
    std::vector<GroupButton> groupings;
    for (const DetailGrouping &g : d.groupings)
        groupings.push_back({g.button, g.tag, g.caption});
    QWidget *buttons = groupButtons(groupings, 2);
    // BTN4 is the button of a grouping named in firstSourceOnly, and is set only with two sources;
    // when several match, the last one wins.
    for (const DetailGrouping &g : d.groupings)
        if (twoSources && d.firstSourceOnly.contains(QLatin1String(g.button)))
            BTN4 = buttons->findChild<QPushButton *>(QLatin1String(g.button));
    insert(buttons);
    btn_ok->setText(QStringLiteral("按自定义查询明细"));
    // The custom query button is hidden and disabled, so only a grouping button produces a
    // statement.
    btn_ok->hide();
    btn_ok->setEnabled(false);

    // Turning either source radio on calls CHKclick, which shows or hides the firstSourceOnly
    // items.
    if (twoSources) {
        for (QRadioButton *rb : {BSCHK1, BSCHK2})
            connect(rb, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    CHKclick();
            });
        // With two sources the stored options are the fixed BSCHK set. With one, only the kind
        // boxes that exist are stored. DAY and the unit radios are added in both cases.
        storedProps_ = {"BSCHK1.Checked", "BSCHK1_1.Checked", "BSCHK1_2.Checked", "BSCHK1_3.Checked",
                        "BSCHK2.Checked", "BSCHK2_1.Checked", "BSCHK2_2.Checked", "BSCHK2_3.Checked",
                        "BSCHK2_4.Checked"};
    }
    if (!twoSources)
        for (QCheckBox *box : {BSCHK1_1, BSCHK1_2, BSCHK1_3})
            if (box)
                storedProps_ << box->objectName() + ".Checked";
    if (DAY)
        storedProps_ << "DAY.Value";
    storedProps_ << "RB1.Checked" << "RB2.Checked";
    if (twoSources)
        CHKclick();
    resize(480, 560);
}

void DetailDialog::InitForm()
{
    // the stored options first: DAY sets the range
    storage()->load();
    // Runs after the load, so a stored RB1 choice is overridden while GPARAM4 is off.
    applyUnitRule();
    initLookups();
    const QDate today = tovix::today();
    EDATE->setValue(today);
    // Without DAY the range runs from the first day of the current month to today.
    BDATE->setValue(DAY ? today.addDays(1 - DAY->value()) : QDate(today.year(), today.month(), 1));
    datechange();
    // Loaded options may have changed the source radio, so the items are shown again to match.
    if (BSCHK1)
        CHKclick();
}

void DetailDialog::applyUnitRule()
{
    // While GPARAM4 is on the user keeps the unit choice. Otherwise RB2 is checked and both radios
    // and the label are locked.
    if (U_glo().GPARAM4)
        return;
    UnitLabel->setEnabled(false);
    UnitLabel->setText(QString::fromUtf8(descriptor_.sections.oneUnit));
    RB2->setChecked(true);
    RB1->setEnabled(false);
    RB2->setEnabled(false);
}

void DetailDialog::showEvent(QShowEvent *e)
{
    ReportDialog::showEvent(e); // the stored options
    // The base class restores the stored options here, which can check RB1 again, so the unit rule
    // is applied after it.
    applyUnitRule();
}

void DetailDialog::CHKclick()
{
    if (BSCHK1)
        showSource(descriptor_.firstSourceOnly);
}

DetailOptions DetailDialog::options() const
{
    // A box that does not exist counts as unticked.
    const auto ticked = [](const QCheckBox *b) { return b && b->isChecked(); };
    DetailOptions o;
    // Copies the shared filter values into the base part of o.
    static_cast<ReportFilterValues &>(o) = filterValues();
    o.movements = firstSource();
    // kinds and states are filled only when the source radios or the kind boxes exist; otherwise
    // they keep their defaults.
    if (BSCHK1 || BSCHK1_1) {
        o.kinds = {ticked(BSCHK1_1), ticked(BSCHK1_2), ticked(BSCHK1_3)};
        o.states = {ticked(BSCHK2_1), ticked(BSCHK2_2), ticked(BSCHK2_3), ticked(BSCHK2_4)};
    }
    o.from = BDATE->value();
    o.to = EDATE->value();
    o.baseUnits = RB2->isChecked();
    return o;
}

void DetailDialog::btn_group(int tag)
{
    CheckDate(BDATE);
    CheckDate(EDATE);
    QString caption;
    for (const DetailGrouping &g : descriptor_.groupings)
        if (g.tag == tag)
            caption = QString::fromUtf8(g.caption);
    const ReportStatement s = buildDetailCall(descriptor_, options(), tag, caption);
    // A statement that is not ok goes to refuse; a statement with empty SQL then returns without
    // accepting.
    if (!s.ok())
        refuse(s);
    if (s.sql.isEmpty())
        return;
    // Records which source this statement used; the report reads it on Locate to pick the template
    // grid and the mark.
    Movements = firstSource();
    accept(s);
}

// ---------------------------------------------------------------- DetailReport

DetailReport::DetailReport(const DetailDescriptor &d, QWidget *owner) : TFrm_Base_Qry(owner), descriptor_(d)
{
    // the columns hold what the call returns (sale prices, or the zeros it
    // gives a user without the right), never hidden as cost
    costFields.clear();
    for (QAction *a : {Act_Filter, Act_SetColumn})
        a->setEnabled(false);
    Act_Filter->setVisible(false);
    Act_SetColumn->setVisible(false);
    DBGridEh->setTitleSort(false);
    if (!hasSources()) {
        setColumns(*DBGridEh, d.columns);
    } else {
        // DBGridEh2 holds the first source's columns and DBGridEh1 the second's, both hidden and
        // read-only. DBGridEh starts with the first source's columns.
        DBGridEh1 = new TDBGridEh(this);
        DBGridEh1->setObjectName("DBGridEh1");
        DBGridEh2 = new TDBGridEh(this);
        DBGridEh2->setObjectName("DBGridEh2");
        for (TDBGridEh *g : {DBGridEh1, DBGridEh2}) {
            g->hide();
            g->setReadOnly(true);
        }
        // a source without columns shows those of its statement
        if (!d.sources[0].columns.empty())
            setColumns(*DBGridEh2, d.sources[0].columns);
        if (!d.sources[1].columns.empty())
            setColumns(*DBGridEh1, d.sources[1].columns);
        DBGridEh->assignColumns(*DBGridEh2);
    }
    auto *hint = new QLabel(QStringLiteral("操作提示：【TAB 键】下一组，【空格/F3】重新筛选  "), this);
    hint->setObjectName("Lab_Hint");
    MainLayout->addWidget(hint);

    // The handler captures copies of the two descriptor values, so drawing does not reach back
    // into the form.
    DBGridEh->OnGetCellParams = [negativeInRed = d.negativeInRed,
                                 emptyOnTotals = d.emptyOnTotals](TDBGridEh &, const tovix::widgets::GridCell &cell,
                                                                  tovix::widgets::CellParams &p) {
        drawGroupRow(cell, p, negativeInRed, emptyOnTotals);
    };
    // Zeroing the key swallows Tab only when the cursor actually moved to a heading.
    DBGridEh->OnKeyDown = [this](TDBGridEh &, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Tab && tabToNextHeading(*AdoQry_Main))
            key = 0;
    };
}

void DetailReport::InitForm(const Trecord &r)
{
    TFrm_Base_Qry::InitForm(r);
    // BDATE is handled as a date field and the numeric fields come from the descriptor.
    changeBodyParams(*this, [this](BodyParams &p) {
        p.numericFields = QString::fromLatin1(descriptor_.numericFields);
        p.dateFields = QStringLiteral("BDATE"); // the day, without its time
    });
    Dialog = createDialog();
    // The sixth dialog parameter is the record's cost right when costOfRecord is set, else
    // UserParam6.
    const QString flag = descriptor_.costOfRecord ? boltos(r.qsrecord.allowCost()) : UserParam6;
    Dialog->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, flag);
    Dialog->InitForm();
    // Triggers Locate, so the options dialog opens as soon as the form starts.
    Act_Locate->trigger();
}

QString DetailReport::listQuery() const { return Statement.sql; }

void DetailReport::showUnits(bool movements, bool baseUnits)
{
    const bool own = !hasSources();
    // Without sources the descriptor's own unit lists apply. Otherwise the first source's lists
    // are used for movements and the second's for the rest.
    const QStringList &documentUnits = own ? descriptor_.documentUnits : descriptor_.sources[movements ? 0 : 1].documentUnits;
    const QStringList &baseUnitColumns = own ? descriptor_.baseUnits : descriptor_.sources[movements ? 0 : 1].baseUnits;
    for (const QString &f : documentUnits)
        if (auto *c = DBGridEh->findColumn(f))
            c->Visible = !baseUnits;
    for (const QString &f : baseUnitColumns)
        if (auto *c = DBGridEh->findColumn(f))
            c->Visible = baseUnits;
    // Notifies the grid after the visibility changes so it redraws its columns.
    DBGridEh->columnsChanged();
}

void DetailReport::Act_LocateExecute()
{
    // A cancelled dialog keeps the previous statement and rows.
    if (!Dialog || Dialog->ShowModal() != mrOk)
        return;
    Statement = Dialog->statement();
    // Clears any earlier second condition before GetData, so it does not narrow the new statement.
    changeBodyParams(*this, [](BodyParams &p) { p.secondCondition.clear(); });
    GetData();
    Lab_Condition->setText(Statement.caption);
    if (!hasSources()) {
        if (!descriptor_.documentUnits.isEmpty() || !descriptor_.baseUnits.isEmpty())
            showUnits(true, Dialog->RB2->isChecked());
        return;
    }
    // The mark is 1 for the first source and 0 for the second; printMarked appends it to the
    // layout key.
    SourceMark = Dialog->Movements ? 1 : 0;
    DBGridEh->assignColumns(Dialog->Movements ? *DBGridEh2 : *DBGridEh1);
    showUnits(Dialog->Movements, Dialog->RB2->isChecked());
}

void DetailReport::Act_RefreshExecute()
{
    // Before any statement has run, Refresh only shows a notice.
    if (Statement.sql.isEmpty()) {
        DISPINFO(kNoStatementText, MsgNotice);
        return;
    }
    TFrm_Base_Qry::Act_RefreshExecute();
    // With two sources FormParam2 takes the condition text shown on the form.
    if (hasSources())
        FormParam2 = Lab_Condition->text();
}

void DetailReport::printMarked(const std::function<void()> &print)
{
    if (Statement.sql.isEmpty()) {
        DISPINFO(kNoStatementText, MsgNotice);
        return;
    }
    // the layout key of the source
    underReportKey(QString::fromLatin1(descriptor_.printPrefix) + QString::number(SourceMark), print);
}

void DetailReport::Act_PrintExecute()
{
    // Without a print prefix the base print runs with its own layout key.
    if (!descriptor_.printPrefix)
        return TFrm_Base_Qry::Act_PrintExecute();
    printMarked([this] { TFrm_Base_Qry::Act_PrintExecute(); });
}

void DetailReport::Act_ShowReportExecute()
{
    if (!descriptor_.printPrefix)
        return TFrm_Base_Qry::Act_ShowReportExecute();
    printMarked([this] { TFrm_Base_Qry::Act_ShowReportExecute(); });
}

} // namespace tovix::reports
