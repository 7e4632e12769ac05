/*
 * Builds the trade module's summary and detail report screens, each a query form paired with a
 * filter dialog it creates. A report's InitForm creates the dialog, passes it the user parameters,
 * runs the dialog's InitForm and triggers Act_Locate. Act_LocateExecute shows the dialog modally;
 * on mrOk it copies the dialog's Condition into body param 1 and its ConditionCaption into
 * Lab_Condition, then fetches data. The dialogs read their widgets into option structs and pass
 * them to buildSummary or buildDetailCall, whose ReportStatement carries either SQL or a refusal
 * that is shown before a SilentAbort. Ticked options persist through a PropStorage loaded on show
 * and saved on hide and destruction.
 */
#include "modules/trade/reports/report_forms.h"

#include "lookup/dialogs/sys_link.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/core/clock.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <tuple>

namespace tovix::trade {

using namespace tovix::basekit;
using tovix::data::ClientDataSet;
using tovix::widgets::TDBGridEh;
using tovix::widgets::TLinkEdit;

namespace {

// Shown by both reports' Refresh, and by DetailReport's print paths, when body param 1 is still
// empty because no statement has been built yet.
const QString kNoStatementText = QStringLiteral("您还没选择任何汇总参数,请按【F3】呼出汇总选项!");

// Only labels that are looked up or changed later, such as Label_head and UnitLabel, are given an
// object name.
QLabel *sectionLabel(QWidget *parent, const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The object name matters: storedProps_ entries such as "BSCHK1.Checked" refer to widgets by these
// names.
template <class Box>
Box *namedBox(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *b = new Box(text, parent);
    b->setObjectName(name);
    b->setChecked(checked);
    return b;
}

// Two source radios over a red frame that sits behind the chosen one.
QWidget *sourceRow(QWidget *parent, QRadioButton *&first, QRadioButton *&second, QFrame *&frame, const QString &a,
                   const QString &b)
{
    // The radios are placed at absolute positions with no layout, so placeFrame can put the frame
    // behind either one; the 28 px height matches the frame height placeFrame uses.
    auto *box = new QWidget(parent);
    box->setFixedHeight(28);
    box->setMinimumWidth(330);
    frame = new QFrame(box);
    frame->setObjectName("Pnl_m");
    frame->setStyleSheet(QStringLiteral("QFrame#Pnl_m { border: 2px solid red; }"));
    first = namedBox<QRadioButton>(box, "BSCHK1", a, true);
    second = namedBox<QRadioButton>(box, "BSCHK2", b, false);
    first->move(34, 4);
    second->move(178, 4);
    // Makes the two radios exclusive. The group is owned by the row widget.
    auto *group = new QButtonGroup(box);
    group->addButton(first);
    group->addButton(second);
    return box;
}

void placeFrame(QFrame *frame, QRadioButton *radio)
{
    // The frame spans 4 px on each side of the radio. For example, a radio at x 34 with a hint
    // width of 120 gives a frame at x 30 that is 128 wide. lower() keeps the frame behind the
    // radios so they stay clickable.
    frame->setGeometry(radio->x() - 4, 0, radio->sizeHint().width() + 8, 28);
    frame->lower();
}

// The rows of a grouping set as the statement builder reads them (the ticks
// in group_show as the user left them in the dialog).
std::vector<GroupRow> rowsOf(const ClientDataSet &ds)
{
    // An inactive set yields no rows, and group() then returns without building a statement.
    std::vector<GroupRow> out;
    if (!ds.active())
        return out;
    // Gives -1 for a field the set lacks. Each name is looked up twice: once to test it and once
    // to take its index.
    auto idx = [&](const QString &n) { return ds.findField(n) ? ds.findField(n)->index() : -1; };
    const int name = idx("group_name"), sql = idx("group_sql"), cls = idx("group_class"), show = idx("group_show"),
              width = idx("SHOW_WIDTH");
    // Produces one GroupRow per record, in record order.
    for (int r = 0; r < ds.recordCount(); ++r) {
        GroupRow g;
        g.name = ds.textAt(r, name).trimmed();
        g.sql = ds.textAt(r, sql).trimmed();
        g.groupClass = ds.textAt(r, cls).trimmed();
        g.show = ds.valueAt(r, show).toBool();
        g.width = ds.valueAt(r, width).toInt();
        // The preset flags come from columns named "A" through "P". A missing column reads as
        // false rather than being read at index -1.
        for (int i = 0; i < 16; ++i) {
            const int c = idx(QString(QChar(u'A' + i)));
            g.presets[size_t(i)] = c >= 0 && ds.valueAt(r, c).toBool();
        }
        out.push_back(g);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- ReportDialog

ReportDialog::ReportDialog(QWidget *owner) : TFrm_Sys_Filter(owner) {}

// Storage is saved here as well, in case the dialog is destroyed without a final hide. It is saved
// only if storage() was ever called.
ReportDialog::~ReportDialog()
{
    if (storage_)
        storage_->save();
}

tovix::widgets::PropStorage *ReportDialog::storage()
{
    if (!storage_) {
        // named after the dialog's class (TCK201GF, …)
        const QString section = QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1);
        storage_ = std::make_unique<tovix::widgets::PropStorage>(this, section);
        storage_->setIniFileName(tovix::widgets::PropStorage::defaultIniFileName());
        storage_->setStoredProps(storedProps_);
        storage_->setActive(true);
    }
    return storage_.get();
}

// Lays out one grid row per filter: partner, item, an optional warehouse, and salesman. Each row
// has its caption in column 0 and the edit with its name label in column 1. The edits are written
// into the members passed by reference.
QWidget *ReportDialog::makeFilters(const QString &partnerCaption, int partnerKind, int partnerLength,
                                   const QString &salesmanCaption, bool warehouse)
{
    auto *box = new QWidget(ClientPanel);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Returns the caption label, so the warehouse caption can be kept in CK_Caption for
    // enableWarehouse.
    auto add = [&](const QString &caption, TLinkEdit *&edit, const char *name, int kind, int length, QLabel *&label,
                   const char *labelName, bool checked) {
        QWidget *holder = nullptr;
        // Rows with checked set go through linkEditBox with a lookup kind. The item row is built
        // by hand, and its lookup form (wlLink_) is attached later in initLookups, so the kind of
        // 0 passed for it is not used.
        if (checked) {
            std::tie(edit, holder) = linkEditBox(*this, box, name, kind, length, label, labelName);
        } else {
            // the item code: its lookup fills the name
            holder = new QWidget(box);
            auto *h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            edit = new TLinkEdit(holder);
            edit->setObjectName(name);
            tovix::widgets::limitStoredLength(edit, length);
            edit->setFixedWidth(120);
            label = new QLabel(holder);
            label->setObjectName(labelName);
            edit->DispLabel = label;
            // Asks the lookup form in MyForm to refresh. It does nothing until initLookups has set
            // MyForm.
            edit->OnButtonClick = [](QObject *s) {
                if (auto *e = qobject_cast<TLinkEdit *>(s); e && e->MyForm)
                    e->MyForm->RefreshDate(false);
            };
            h->addWidget(edit);
            h->addWidget(label, 1);
        }
        edit->CheckBlank = false;
        auto *caption_ = new QLabel(caption, box);
        // The buddy lets the caption's shortcut move focus to the edit.
        caption_->setBuddy(edit);
        edit->DispLabelForId = caption_;
        grid->addWidget(caption_, row, 0);
        grid->addWidget(holder, row, 1);
        ++row;
        return caption_;
    };
    add(partnerCaption, KH_ID, "KH_ID", partnerKind, partnerLength, KH_NAME, "KH_NAME", true);
    // Item codes use a stored length of 20 in a fixed 120 px edit.
    add(QStringLiteral("商    品"), wl_id, "wl_id", 0, 20, WL_NAME, "WL_NAME", false);
    // Without the warehouse row, CK_ID and CK_Caption are not set here. This is why initLookups,
    // enableWarehouse and DetailDialog::options test CK_ID.
    if (warehouse)
        CK_Caption = add(QStringLiteral("仓    库"), CK_ID, "CK_ID", kReadableWarehouses, 4, CK_NAME, "CK_NAME", true);
    add(salesmanCaption, YW_ID, "YW_ID", records::staff().lookupKind, 4, YW_NAME, "YW_NAME", true);
    return box;
}

void ReportDialog::initLookups()
{
    // The kh, yw and wl lookup forms are created and bound only once. The wl and ck lookups are
    // re-initialised on every call, using the current AdoQry_Tmp and UserParam1.
    if (!khLink_) {
        khLink_ = new tovix::lookup::TFrm_Sys_LINK_KH(this);
        khLink_->init(KH_ID);
        KH_ID->MyForm = khLink_;
        ywLink_ = new tovix::lookup::TFrm_Sys_LINK_YW(this);
        ywLink_->init(YW_ID);
        YW_ID->MyForm = ywLink_;
        wlLink_ = new tovix::lookup::TFrm_Sys_LINK_WL(this);
        wl_id->MyForm = wlLink_;
    }
    wlLink_->init(AdoQry_Tmp, nullptr, wl_id, UserParam1, QString(), QString());
    // The warehouse lookup is set up only when the warehouse row exists and G_CKCOUNT_R is off.
    // enableWarehouse uses the same flag to keep the row disabled.
    if (CK_ID && !U_glo().G_CKCOUNT_R) {
        if (!ckLink_)
            ckLink_ = new tovix::lookup::TFrm_Sys_LINK_CK(this);
        ckLink_->init(AdoQry_Tmp, CK_ID, CK_ID, UserParam1, QString(), QString());
        CK_ID->MyForm = ckLink_;
    }
}

void ReportDialog::enableWarehouse(bool movements)
{
    if (!CK_ID)
        return;
    // With the orders source, or with G_CKCOUNT_R set, the warehouse filter is disabled. options()
    // then drops its text because it checks isEnabled().
    const bool on = movements && !U_glo().G_CKCOUNT_R;
    CK_ID->setEnabled(on);
    if (CK_Caption)
        CK_Caption->setEnabled(on);
}

void ReportDialog::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // Esc closes the first lookup showing, not the dialog.
    if (key == Qt::Key_Escape) {
        // Checks the lookups in the order kh, yw, ck, wl. Null entries, such as a ckLink_ that was
        // never created, are skipped.
        for (tovix::widgets::TBase_Link *link :
             {static_cast<tovix::widgets::TBase_Link *>(khLink_.data()), static_cast<tovix::widgets::TBase_Link *>(ywLink_.data()),
              static_cast<tovix::widgets::TBase_Link *>(ckLink_.data()), static_cast<tovix::widgets::TBase_Link *>(wlLink_.data())})
            if (link && link->isVisible()) {
                link->Close();
                // Clearing the key stops the base handler from closing the dialog as well.
                key = 0;
                return;
            }
    }
    TFrm_Sys_Filter::FormKeyDown(key, mods);
}

void ReportDialog::showEvent(QShowEvent *e)
{
    // Stored options are loaded before the base show, so restored ticks are in place before the
    // dialog appears. DetailDialog reapplies its unit rule after this.
    storage()->load();
    TFrm_Sys_Filter::showEvent(e);
}

void ReportDialog::hideEvent(QHideEvent *e)
{
    // Saving on every hide means the next open restores whatever the user left.
    storage()->save();
    TFrm_Sys_Filter::hideEvent(e);
}

// ---------------------------------------------------------------- SummaryDialog

SummaryDialog::SummaryDialog(const SummarySide &side, QWidget *owner)
    : ReportDialog(owner), side_(side), main_(std::make_unique<ClientDataSet>("group_main")),
      fixed_(std::make_unique<ClientDataSet>("group_b"))
{
    // group_main and group_b are plain pointers to the sets owned by main_ and fixed_, which live
    // as long as the dialog.
    group_main = main_.get();
    group_b = fixed_.get();
    setCaption(QString::fromUtf8(side.caption));
    // at is the insertion index in ClientLayout. Widgets go in ahead of the base's content until
    // at is moved past DatePanel.
    int at = 0;
    auto insert = [&](QWidget *w) { ClientLayout->insertWidget(at++, w); };
    insert(sectionLabel(ClientPanel, QString::fromUtf8(side.heading), "Label_head"));
    insert(sectionLabel(ClientPanel, QStringLiteral("1、数据来源")));
    insert(sourceRow(ClientPanel, BSCHK1, BSCHK2, Pnl_m, QString::fromUtf8(side.sourceMovements),
                     QString::fromUtf8(side.sourceOrders)));
    auto *kinds = new QWidget(ClientPanel);
    auto *kh = new QHBoxLayout(kinds);
    kh->setContentsMargins(0, 0, 0, 0);
    // Kind boxes exist only for the entries in side.kinds, and the other slots stay unset.
    // options() reads BSCHK1_1 to BSCHK1_3 without a check, so a side needs at least three kinds;
    // BSCHK1_4 is tested.
    QCheckBox **kindBoxes[] = {&BSCHK1_1, &BSCHK1_2, &BSCHK1_3, &BSCHK1_4};
    const char *kindNames[] = {"BSCHK1_1", "BSCHK1_2", "BSCHK1_3", "BSCHK1_4"};
    for (size_t i = 0; i < side.kinds.size(); ++i) {
        *kindBoxes[i] = namedBox<QCheckBox>(kinds, kindNames[i], QString::fromUtf8(side.kinds[i]), true);
        kh->addWidget(*kindBoxes[i]);
    }
    // All four state boxes always exist. sourceChanged shows them only for the orders source.
    const char *stateTexts[] = {"已 完 成", "未 完 成", "未 中 止", "中    止"};
    const char *stateNames[] = {"BSCHK2_1", "BSCHK2_2", "BSCHK2_3", "BSCHK2_4"};
    QCheckBox **stateBoxes[] = {&BSCHK2_1, &BSCHK2_2, &BSCHK2_3, &BSCHK2_4};
    for (size_t i = 0; i < 4; ++i) {
        *stateBoxes[i] = namedBox<QCheckBox>(kinds, stateNames[i], QString::fromUtf8(stateTexts[i]), true);
        kh->addWidget(*stateBoxes[i]);
    }
    kh->addStretch();
    insert(kinds);
    insert(sectionLabel(ClientPanel, QStringLiteral("2、日期/报表类型")));
    // the base's date row comes here
    at = ClientLayout->indexOf(DatePanel) + 1;
    auto *types = new QWidget(ClientPanel);
    auto *th = new QHBoxLayout(types);
    th->setContentsMargins(0, 0, 0, 0);
    RB1 = namedBox<QRadioButton>(types, "RB1", QStringLiteral("日报表"), true);
    RB2 = namedBox<QRadioButton>(types, "RB2", QStringLiteral("月报表"), false);
    RB3 = namedBox<QRadioButton>(types, "RB3", QStringLiteral("年报表"), false);
    RB4 = namedBox<QRadioButton>(types, "RB4", QStringLiteral("不计日期"), false);
    for (QRadioButton *rb : {RB1, RB2, RB3, RB4})
        th->addWidget(rb);
    th->addStretch();
    insert(types);
    insert(sectionLabel(ClientPanel, QStringLiteral("3、筛选条件")));
    insert(makeFilters(QString::fromUtf8(side.partnerLabel), side.partnerCheckParam, 10,
                       QStringLiteral("业 务 员"), true));
    insert(sectionLabel(ClientPanel, QStringLiteral("4、按系统定义常用方式汇总")));
    auto *presets = new QWidget(ClientPanel);
    auto *pg = new QGridLayout(presets);
    pg->setContentsMargins(0, 0, 0, 0);
    // Presets fill a three-column grid. For example, the fifth button (n = 4) goes to row 1,
    // column 1.
    int n = 0;
    for (const SummaryPreset &p : side.presets) {
        auto *b = new QPushButton(QString::fromUtf8(p.caption), presets);
        b->setObjectName(p.button);
        b->setProperty("Tag", p.tag);
        // The tag is captured by value. A click runs btn_group(tag) through runFormAction, and
        // group() may throw SilentAbort from inside it.
        connect(b, &QPushButton::clicked, this, [this, tag = p.tag] { runFormAction([this, tag] { btn_group(tag); }); });
        pg->addWidget(b, n / 3, n % 3);
        ++n;
    }
    insert(presets);
    insert(sectionLabel(ClientPanel, QStringLiteral("5、按自定义方式汇总")));
    DBG_OTH = new TDBGridEh(ClientPanel);
    DBG_OTH->setObjectName("DBG_OTH");
    DBG_OTH->setMinimumHeight(120);
    insert(DBG_OTH);
    // btn_ok now starts the custom summary: btn_okClick groups by the ticks the user set in the
    // group_show column.
    btn_ok->setText(QStringLiteral("按自定义汇总"));

    // toggled fires for both radios on a switch. Reacting only to the one turning on makes
    // sourceChanged run once per switch.
    connect(BSCHK1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            BSCHK1Click();
    });
    connect(BSCHK2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            BSCHK2Click();
    });
    // Kind boxes are added to the stored list only for the kinds this side has.
    storedProps_ = {"BSCHK1.Checked", "BSCHK2.Checked", "BSCHK2_1.Checked", "BSCHK2_2.Checked", "BSCHK2_3.Checked",
                    "BSCHK2_4.Checked", "RB1.Checked", "RB2.Checked", "RB3.Checked", "RB4.Checked"};
    for (size_t i = 0; i < side.kinds.size(); ++i)
        storedProps_ << QString::fromLatin1(kindNames[i]) + ".Checked";
    // Binds the grid and sets visibility for the default source before any grouping set is open.
    sourceChanged();
    resize(560, 640);
}

SummaryDialog::~SummaryDialog() = default;

// The order matters: lookups first, then the default range (on the 17th it runs from the 1st to
// the 17th), then the stored options. sourceChanged runs last so that a restored source choice
// updates the frame, grid and visibility.
void SummaryDialog::InitForm()
{
    initLookups();
    // the first day of this month up to today
    const QDate today = tovix::today();
    EDATE->setValue(today);
    BDATE->setValue(QDate(today.year(), today.month(), 1));
    datechange();
    storage()->load();
    sourceChanged();
}

bool SummaryDialog::basedbopen()
{
    // The grouping sets are opened only once per dialog, and later calls return immediately.
    if (group_main->active() && group_b->active())
        return true;
    // group_b is opened only if group_main opened. The main set is selected by UserParam1 read as
    // an integer, and the fixed set by side_.fixedSet.
    if (opensql(*group_main, groupRowsSql(UserParam1.toInt())))
        opensql(*group_b, groupRowsSql(side_.fixedSet));
    // Rebinds the grid now that the sets may be open. The result is true only when both sets are
    // active.
    sourceChanged();
    return group_main->active() && group_b->active();
}

// The movements source (BSCHK1) groups by the fixed set group_b, and the orders source by
// group_main.
ClientDataSet *SummaryDialog::currentSet() const { return BSCHK1->isChecked() ? group_b : group_main; }

void SummaryDialog::sourceChanged()
{
    const bool movements = BSCHK1->isChecked();
    placeFrame(Pnl_m, movements ? BSCHK1 : BSCHK2);
    ClientDataSet *set = currentSet();
    // Columns are rebuilt only when the bound set changes, so repeated calls for the same source
    // keep the grid as it is.
    if (DBG_OTH->dataSet() != set) {
        DBG_OTH->setDataSet(set);
        DBG_OTH->clearColumns();
        auto *name = DBG_OTH->addColumn("group_name", QStringLiteral("名称"), 160);
        name->ReadOnly = true;
        auto *show = DBG_OTH->addColumn("group_show", QStringLiteral("选定"), 50);
        show->Checkboxes = true;
        DBG_OTH->columnsChanged();
    }
    // Presets that depend on a warehouse are found by object name and enabled only for the
    // movements source.
    for (const QString &b : side_.warehousePresets)
        if (auto *button = findChild<QPushButton *>(b))
            button->setEnabled(movements);
    for (QCheckBox *k : {BSCHK1_1, BSCHK1_2, BSCHK1_3, BSCHK1_4})
        if (k)
            k->setVisible(movements);
    for (QCheckBox *s : {BSCHK2_1, BSCHK2_2, BSCHK2_3, BSCHK2_4})
        s->setVisible(!movements);
    enableWarehouse(movements);
}

void SummaryDialog::BSCHK1Click() { sourceChanged(); }
void SummaryDialog::BSCHK2Click() { sourceChanged(); }

SummaryOptions SummaryDialog::options() const
{
    SummaryOptions o;
    o.movements = BSCHK1->isChecked();
    o.kinds = {BSCHK1_1->isChecked(), BSCHK1_2->isChecked(), BSCHK1_3->isChecked(), BSCHK1_4 && BSCHK1_4->isChecked()};
    o.states = {BSCHK2_1->isChecked(), BSCHK2_2->isChecked(), BSCHK2_3->isChecked(), BSCHK2_4->isChecked()};
    o.from = BDATE->value();
    o.to = EDATE->value();
    // RB1 to RB3 give 1 to 3. Anything else, meaning RB4, gives 4.
    o.reportType = RB1->isChecked() ? 1 : RB2->isChecked() ? 2 : RB3->isChecked() ? 3 : 4;
    o.partner = KH_ID->text();
    o.item = wl_id->text();
    // A disabled warehouse filter contributes no text, whatever the edit still holds.
    o.warehouse = CK_ID->isEnabled() ? CK_ID->text() : QString();
    o.salesman = YW_ID->text();
    o.costVisible = costVisible();
    o.userWarehousesOnly = U_glo().G_CHKCK;
    o.userId = U_glo().G_UserId;
    return o;
}

void SummaryDialog::group(const QString &column)
{
    // When target_ is set, it first receives a copy of the current set's data, ticks included.
    ClientDataSet *set = currentSet();
    if (target_ && set->active())
        target_->setData(set->data());
    CheckDate(BDATE);
    CheckDate(EDATE);
    // The begin date must not be after the end date. If it is, focus goes to BDATE, the message is
    // shown and the action stops, leaving the dialog open.
    if (BDATE->value() > EDATE->value()) {
        DISPINFO(QStringLiteral("开始日期不能大于结束日期!"), MsgNotice);
        BDATE->setFocus(Qt::OtherFocusReason);
        throw tovix::SilentAbort();
    }
    const std::vector<GroupRow> rows = rowsOf(*set);
    // Without rows (for example, the set is not open), the method returns and the dialog stays
    // open without a message.
    if (rows.empty())
        return;
    // column names which GroupRow field selects the grouping: "group_show" for the custom summary,
    // or the preset's own column.
    const ReportStatement s = buildSummary(side_, options(), rows, column, Description);
    if (!s.ok()) {
        DISPINFO(s.refusal, MsgNotice);
        throw tovix::SilentAbort();
    }
    Condition = s.sql;
    ConditionCaption = s.caption;
    // The report reads Condition and ConditionCaption once ShowModal returns mrOk.
    setModalResult(mrOk);
}

void SummaryDialog::btn_group(int tag)
{
    // The first preset with a matching tag wins. An unknown tag does nothing.
    for (const SummaryPreset &p : side_.presets)
        if (p.tag == tag) {
            Description = QString::fromUtf8(p.description);
            group(QString::fromLatin1(p.column));
            return;
        }
}

void SummaryDialog::btn_okClick()
{
    // The base handler runs first, then the custom summary is built from the group_show ticks.
    TFrm_Base_Condition::btn_okClick();
    Description = QStringLiteral("按 自定义汇总");
    group(QStringLiteral("group_show"));
}

// ---------------------------------------------------------------- SummaryReport

SummaryReport::SummaryReport(QWidget *owner)
    : TFrm_Base_Qry(owner), tmp_(std::make_unique<ClientDataSet>("AdoQry_Tmp"))
{
    // AdoQry_Tmp points at the set owned by tmp_. It is later handed to the dialog and read for
    // column widths.
    AdoQry_Tmp = tmp_.get();
    for (QAction *a : {Act_Filter, Act_SetColumn}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    Act_Locate->setText(QStringLiteral("汇总"));
    Act_Locate->setToolTip(QStringLiteral("汇总"));
    // The grid is switched to full-grid mode only after a statement has been accepted in
    // Act_LocateExecute.
    DBGridEh->setFullGrid(false);
    DBGridEh->setReadOnly(true);
}

SummaryReport::~SummaryReport() = default;

void SummaryReport::InitForm(const Trecord &r)
{
    TFrm_Base_Qry::InitForm(r);
    // The dialog must exist, get its parameters and get AdoQry_Tmp before its InitForm runs,
    // because initLookups passes AdoQry_Tmp to the item and warehouse lookups. The sixth parameter
    // carries the cost right as a string.
    Dialog = createDialog();
    Dialog->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, boltos(r.qsrecord.allowCost()));
    Dialog->setdataset(AdoQry_Tmp);
    Dialog->InitForm();
    // Triggering Locate opens the dialog as soon as the report starts.
    Act_Locate->trigger();
}

void SummaryReport::Act_LocateExecute()
{
    // If the grouping sets cannot be opened, the dialog is not shown.
    if (!Dialog || !Dialog->basedbopen())
        return;
    // Cancelling keeps the previous statement and data.
    if (Dialog->ShowModal() != mrOk)
        return;
    // Body param 1 holds the summary SQL. Param 7 is cleared for each new statement.
    setBodyParam(1, Dialog->Condition);
    setBodyParam(7, QString());
    DBGridEh->setFullGrid(true);
    Lab_Condition->setText(Dialog->ConditionCaption);
    // Clears any index left from the previous result, whose fields may differ.
    AdoQry_Main->setIndexFieldNames(QString());
    GetData();
}

void SummaryReport::Act_RefreshExecute()
{
    // Refresh refuses until Locate has produced a statement. Param 9 is cleared in either case.
    if (bodyParam(1).isEmpty())
        DISPINFO(kNoStatementText, MsgNotice);
    else
        TFrm_Base_Qry::Act_RefreshExecute();
    setBodyParam(9, QString());
}

void SummaryReport::GetData()
{
    TFrm_Base_Qry::GetData();
    // Column tuning runs only if the query actually opened.
    if (AdoQry_Main->active())
        AdoQry_MainAfterOpen();
}

void SummaryReport::AdoQry_MainAfterOpen()
{
    // side is null when there is no dialog, so only alignment and widths apply then.
    const SummarySide *side = Dialog ? &Dialog->side() : nullptr;
    for (int i = 0; i < DBGridEh->columnCount(); ++i) {
        auto *c = DBGridEh->column(i);
        const QString name = c->FieldName;
        // These four field names are centred.
        if (QStringList{"年", "月", "单位", "规格"}.contains(name))
            c->Alignment = Qt::AlignCenter;
        // The width comes from the show_width of the AdoQry_Tmp row located by GROUP_NAME, using
        // PartialKey. Columns with no such row keep their width.
        if (AdoQry_Tmp->active() && AdoQry_Tmp->locate("GROUP_NAME", name, ClientDataSet::PartialKey))
            c->Width = int(AdoQry_Tmp->fieldByName("show_width")->asInteger());
        if (side && side->formatted.contains(name))
            c->DisplayFormat = QStringLiteral("0.00");
        if (side && side->hiddenDuplicates.contains(name))
            c->HideDuplicates = true;
    }
    DBGridEh->columnsChanged();
}

// ---------------------------------------------------------------- DetailDialog

DetailDialog::DetailDialog(const DetailSide &side, QWidget *owner) : ReportDialog(owner), side_(side)
{
    // Quotations have no source section, so their dialog numbers its sections from 1 to 3, while
    // the others go from 1 to 5.
    const bool quotes = side.kind == DetailKind::Quotations;
    const bool sales = side.kind == DetailKind::Sales;
    setCaption(QString::fromUtf8(side.caption));
    int at = 0;
    auto insert = [&](QWidget *w) { ClientLayout->insertWidget(at++, w); };
    insert(sectionLabel(ClientPanel, QString::fromUtf8(side.heading), "Label_head"));
    if (!quotes) {
        insert(sectionLabel(ClientPanel, QStringLiteral("1、数据来源：")));
        insert(sourceRow(ClientPanel, BSCHK1, BSCHK2, Pnl_m,
                         sales ? QStringLiteral("按【实际出货】") : QStringLiteral("按【实际收退】"),
                         sales ? QStringLiteral("按【销售订单】") : QStringLiteral("按【采购订单】")));
        auto *kinds = new QWidget(ClientPanel);
        auto *kh = new QHBoxLayout(kinds);
        kh->setContentsMargins(0, 0, 0, 0);
        // Row 0 holds the sales kind captions and row 1 the purchase kind captions.
        const char *kindTexts[2][3] = {{"现款销售", "销售出货", "销售退货"}, {"现款采购", "采购收货", "采购退货"}};
        BSCHK1_1 = namedBox<QCheckBox>(kinds, "BSCHK1_1", QString::fromUtf8(kindTexts[sales ? 0 : 1][0]), true);
        BSCHK1_2 = namedBox<QCheckBox>(kinds, "BSCHK1_2", QString::fromUtf8(kindTexts[sales ? 0 : 1][1]), true);
        BSCHK1_3 = namedBox<QCheckBox>(kinds, "BSCHK1_3", QString::fromUtf8(kindTexts[sales ? 0 : 1][2]), true);
        BSCHK2_1 = namedBox<QCheckBox>(kinds, "BSCHK2_1", QStringLiteral("已 完 成"), true);
        BSCHK2_2 = namedBox<QCheckBox>(kinds, "BSCHK2_2", QStringLiteral("未 完 成"), true);
        BSCHK2_3 = namedBox<QCheckBox>(kinds, "BSCHK2_3", QStringLiteral("未 中 止"), true);
        BSCHK2_4 = namedBox<QCheckBox>(kinds, "BSCHK2_4", QStringLiteral("中    止"), true);
        for (QCheckBox *b : {BSCHK1_1, BSCHK1_2, BSCHK1_3, BSCHK2_1, BSCHK2_2, BSCHK2_3, BSCHK2_4})
            kh->addWidget(b);
        kh->addStretch();
        insert(kinds);
    }
    insert(sectionLabel(ClientPanel, quotes ? QStringLiteral("1、日期范围：") : QStringLiteral("2、日期范围：")));
    // Jumps past the base's DatePanel, as the summary dialog does.
    at = ClientLayout->indexOf(DatePanel) + 1;
    if (!quotes) {
        auto *days = new QWidget(ClientPanel);
        auto *dh = new QHBoxLayout(days);
        dh->setContentsMargins(0, 0, 0, 0);
        dh->addWidget(new QLabel(QStringLiteral("每次打开将时段默认为最近"), days));
        DAY = new QSpinBox(days);
        DAY->setObjectName("DAY");
        // DAY is limited to 1 to 30 days. InitForm starts the range DAY - 1 days before today, so
        // the default of 2 gives yesterday to today.
        DAY->setRange(1, 30);
        DAY->setValue(2);
        dh->addWidget(DAY);
        dh->addWidget(new QLabel(QStringLiteral("天"), days));
        dh->addStretch();
        insert(days);
    }
    UnitLabel = sectionLabel(ClientPanel, quotes ? QStringLiteral("2、单位显示：") : QStringLiteral("3、单位显示："),
                             "UnitLabel");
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
    // The unit radios still exist for quotations, because options() and applyUnitRule read them;
    // they are only hidden.
    if (quotes) {
        RB1->hide();
        RB2->hide();
    }
    insert(sectionLabel(ClientPanel, quotes ? QStringLiteral("2、筛选条件") : QStringLiteral("4、筛选条件")));
    // Quotations and sales look up customers and purchases look up suppliers. The warehouse row is
    // added for every kind except quotations.
    insert(makeFilters(quotes  ? QStringLiteral("客    户")
                       : sales ? QStringLiteral("客户代号")
                               : QStringLiteral("供 应 商"),
                       quotes || sales ? kCustomersOnly : kSuppliersOnly, 10,
                       sales || quotes ? QStringLiteral("业 务 员") : QStringLiteral("采 购 员"), !quotes));
    insert(sectionLabel(ClientPanel, quotes ? QStringLiteral("3、按系统定义常用方式查询明细")
                                            : QStringLiteral("5、按系统定义常用方式查询明细")));
    auto *buttons = new QWidget(ClientPanel);
    auto *bg = new QGridLayout(buttons);
    bg->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    for (const DetailGrouping &g : side.groupings) {
        auto *b = new QPushButton(QString::fromUtf8(g.caption), buttons);
        b->setObjectName(g.button);
        b->setProperty("Tag", g.tag);
        connect(b, &QPushButton::clicked, this, [this, tag = g.tag] { runFormAction([this, tag] { btn_group(tag); }); });
        // Buttons fill a two-column grid. On sources with movements, the button tagged 4 is kept
        // as BTN4 so CHKclick can enable it only for movements.
        bg->addWidget(b, n / 2, n % 2);
        if (!quotes && g.tag == 4)
            BTN4 = b;
        ++n;
    }
    insert(buttons);
    // The detail is reached only through the grouping buttons, so btn_ok is relabelled but hidden
    // and disabled.
    btn_ok->setText(QStringLiteral("按自定义查询明细"));
    btn_ok->hide();
    btn_ok->setEnabled(false);

    if (!quotes) {
        for (QRadioButton *rb : {BSCHK1, BSCHK2})
            connect(rb, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    CHKclick();
            });
        // Stored options include DAY.Value, which InitForm uses after loading to set the begin
        // date.
        storedProps_ = {"BSCHK1.Checked",   "BSCHK1_1.Checked", "BSCHK1_2.Checked", "BSCHK1_3.Checked",
                        "BSCHK2.Checked",   "BSCHK2_1.Checked", "BSCHK2_2.Checked", "BSCHK2_3.Checked",
                        "BSCHK2_4.Checked", "DAY.Value",        "RB1.Checked",      "RB2.Checked"};
        // Sets the initial visibility and frame for the default source.
        CHKclick();
    } else {
        storedProps_ = {"RB1.Checked", "RB2.Checked"};
    }
    resize(480, 560);
}

void DetailDialog::InitForm()
{
    // the stored options first: DAY sets the range
    storage()->load();
    // Runs after the load so that a stored RB1 choice cannot override forced main units.
    applyUnitRule();
    initLookups();
    const QDate today = tovix::today();
    EDATE->setValue(today);
    // Quotations have no DAY, so their range starts on the first of the month.
    BDATE->setValue(DAY ? today.addDays(1 - DAY->value()) : QDate(today.year(), today.month(), 1));
    datechange();
    // BSCHK1 exists only outside quotations. The call applies the restored source.
    if (BSCHK1)
        CHKclick();
}

void DetailDialog::applyUnitRule()
{
    // With GPARAM4 set, both unit choices stay available. Otherwise main units are forced and both
    // radios are locked.
    if (U_glo().GPARAM4)
        return;
    UnitLabel->setEnabled(false);
    UnitLabel->setText(side_.kind == DetailKind::Quotations ? QStringLiteral("2、未使用多单位 ")
                                                             : QStringLiteral("3、系统未使用多单位 "));
    RB2->setChecked(true);
    RB1->setEnabled(false);
    RB2->setEnabled(false);
}

void DetailDialog::showEvent(QShowEvent *e)
{
    ReportDialog::showEvent(e); // the stored options
    // Reapplied after each load in ReportDialog::showEvent, which would otherwise restore the
    // stored radio states.
    applyUnitRule();
}

void DetailDialog::CHKclick()
{
    // Quotations have no source radios, so there is nothing to switch.
    if (!BSCHK1)
        return;
    const bool movements = BSCHK1->isChecked();
    if (BTN4)
        BTN4->setEnabled(movements);
    for (QCheckBox *k : {BSCHK1_1, BSCHK1_2, BSCHK1_3})
        k->setVisible(movements);
    for (QCheckBox *s : {BSCHK2_1, BSCHK2_2, BSCHK2_3, BSCHK2_4})
        s->setVisible(!movements);
    enableWarehouse(movements);
    placeFrame(Pnl_m, movements ? BSCHK1 : BSCHK2);
}

DetailOptions DetailDialog::options() const
{
    DetailOptions o;
    // Quotations count as movements, and their kinds and states keep their defaults.
    o.movements = !BSCHK1 || BSCHK1->isChecked();
    if (BSCHK1) {
        o.kinds = {BSCHK1_1->isChecked(), BSCHK1_2->isChecked(), BSCHK1_3->isChecked()};
        o.states = {BSCHK2_1->isChecked(), BSCHK2_2->isChecked(), BSCHK2_3->isChecked(), BSCHK2_4->isChecked()};
    }
    o.from = BDATE->value();
    o.to = EDATE->value();
    o.baseUnits = RB2->isChecked();
    o.partner = KH_ID->text();
    o.item = wl_id->text();
    o.warehouse = CK_ID && CK_ID->isEnabled() ? CK_ID->text() : QString();
    o.salesman = YW_ID->text();
    o.costVisible = costVisible();
    o.userWarehousesOnly = U_glo().G_CHKCK;
    o.userId = U_glo().G_UserId;
    return o;
}

void DetailDialog::btn_group(int tag)
{
    CheckDate(BDATE);
    CheckDate(EDATE);
    // If several groupings share the tag, the last one's caption is used. An unknown tag leaves
    // the caption empty.
    QString caption;
    for (const DetailGrouping &g : side_.groupings)
        if (g.tag == tag)
            caption = QString::fromUtf8(g.caption);
    const ReportStatement s = buildDetailCall(side_, options(), tag, caption);
    if (!s.ok()) {
        DISPINFO(s.refusal, MsgNotice);
        // Focus goes to BDATE only when the refusal comes with a reversed date range.
        if (BDATE->value() > EDATE->value())
            BDATE->setFocus(Qt::OtherFocusReason);
        throw tovix::SilentAbort();
    }
    // An empty statement without a refusal leaves the dialog open and unchanged.
    if (s.sql.isEmpty())
        return;
    Condition = s.sql;
    ConditionCaption = s.caption;
    // Recorded so the report can pick the matching template grid and units.
    Movements = !BSCHK1 || BSCHK1->isChecked();
    setModalResult(mrOk);
}

// ---------------------------------------------------------------- DetailReport

namespace {

// A column template. centred and hidden default to false.
struct TemplateColumn {
    const char *field;
    const char *title;
    int width;
    bool centred = false;
    bool hidden = false;
};

// Appends the columns in order. Hidden columns are still created, so showUnits can reveal them
// later.
void fillGrid(TDBGridEh *grid, const std::vector<TemplateColumn> &columns)
{
    for (const TemplateColumn &c : columns) {
        auto *col = grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        col->Visible = !c.hidden;
        if (c.centred)
            col->Alignment = Qt::AlignCenter;
    }
}

} // namespace

DetailReport::DetailReport(const DetailSide &side, QWidget *owner) : TFrm_Base_Qry(owner), side_(side)
{
    // the columns hold what the call returns (sale prices, or the zeros it
    // gives a user without the right), never hidden as cost
    costFields.clear();
    // These actions are disabled first, then hidden.
    for (QAction *a : {Act_Filter, Act_SetColumn})
        a->setEnabled(false);
    Act_Filter->setVisible(false);
    Act_SetColumn->setVisible(false);
    DBGridEh->setTitleSort(false);
    const bool purchases = side.kind == DetailKind::Purchases;
    // Quotations use a single fixed layout on the main grid. The other kinds keep two hidden
    // template grids, DBGridEh2 for movements and DBGridEh1 for orders, whose columns Locate
    // copies into the main grid.
    if (side.kind == DetailKind::Quotations) {
        fillGrid(DBGridEh, {{"BDATE", "日期", 80, true}, {"NOID", "单号", 100}, {"KH_GYS_ID", "客户号", 70},
                            {"KG_NAME", "客户简称", 100, true}, {"YW_NAME", "业务", 60}, {"WL_ID", "编号", 90},
                            {"TM", "条码", 110}, {"WL_NAME", "描述", 160}, {"WL_GG", "规格", 70, true},
                            {"DW_NAME", "单位", 50, true}, {"DJ", "单价", 70}});
    } else {
        DBGridEh1 = new TDBGridEh(this);
        DBGridEh1->setObjectName("DBGridEh1");
        DBGridEh2 = new TDBGridEh(this);
        DBGridEh2->setObjectName("DBGridEh2");
        for (TDBGridEh *g : {DBGridEh1, DBGridEh2}) {
            g->hide();
            g->setReadOnly(true);
        }
        std::vector<TemplateColumn> moves = {{"class", "单据类型", 70}, {"BDATE", "日期", 80, true},
                                             {"NOID", purchases ? "入库单号" : "单号", 100}};
        // Purchases get the supplier delivery number right after their own number.
        if (purchases)
            moves.push_back({"GYS_NOID", "供应商送货单号", 100});
        // The base-unit quantity and price columns start hidden, and showUnits swaps them with the
        // document-unit ones. For purchases, DW_BASE also starts hidden.
        moves.insert(moves.end(), {{"BM_NAME", "部门", 70, true},
                                   {"WL_ID", "编号", 90},
                                   {"WL_NAME", "描述", 160},
                                   {"DW_NAME", "单据单位", 60, true},
                                   {"DW_BASE", "主单位", 60, true, purchases},
                                   {"SL", "数量", 70},
                                   {"DJ", "单价", 70},
                                   {"SL_BASE", "数量", 70, false, true},
                                   {"DJ_BASE", "单价", 70, false, true},
                                   {"MONEY", "金额", 80}});
        fillGrid(DBGridEh2, moves);
        const char *t[2][6] = {{"销售|数量", "销售|金额", "出货|数量", "出货|金额", "未出|数量", "未出|金额"},
                               {"采购|数量", "采购|金额", "收货|数量", "收货|金额", "未收|数量", "未收|金额"}};
        // The titles come in quantity and amount pairs per stage. Each base-unit quantity column
        // reuses the title of its document-unit counterpart.
        const auto &titles = t[purchases ? 1 : 0];
        fillGrid(DBGridEh1, {{"BDATE", "日期", 80},
                             {"NOID", "单号", 100},
                             {"BM_NAME", "部门", 70},
                             {"WL_ID", "编号", 90},
                             {"WL_NAME", "描述", 160},
                             {"DW_NAME", "单据单位", 60},
                             {"DW_BASE", "主单位", 60, false, true},
                             {"SL", titles[0], 70},
                             {"BASE_SL", titles[0], 70, false, true},
                             {"MONEY", titles[1], 80},
                             {"SL_SEND", titles[2], 70},
                             {"BASE_SL_SEND", titles[2], 70, false, true},
                             {"MONEY_SEND", titles[3], 80},
                             {"SL_NOSEND", titles[4], 70},
                             {"BASE_SL_NOSEND", titles[4], 70, false, true},
                             {"MONEY_NOSEND", titles[5], 80}});
        // The main grid starts with the movements layout.
        DBGridEh->assignColumns(*DBGridEh2);
    }
    auto *hint = new QLabel(QStringLiteral("操作提示：【TAB 键】下一组，【空格/F3】重新筛选  "), this);
    hint->setObjectName("Lab_Hint");
    MainLayout->addWidget(hint);

    // Negative lines are coloured only outside quotations.
    const bool negativeInRed = side.kind != DetailKind::Quotations;
    DBGridEh->OnGetCellParams = [negativeInRed](TDBGridEh &, const tovix::widgets::GridCell &cell,
                                                tovix::widgets::CellParams &p) {
        // Rows of an empty or missing set keep their default look.
        if (!cell.dataSet || cell.dataSet->isEmpty())
            return;
        const DetailRowStyle style =
            detailRowStyle(cell.value("groupid").toInt(), cell.value("SL").toDouble(), negativeInRed);
        switch (style) {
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
    };
    DBGridEh->OnKeyDown = [this](TDBGridEh &, int &key, Qt::KeyboardModifiers) {
        // Tab only moves the cursor when the result is open and has rows. Otherwise the grid
        // handles the key as usual.
        if (key != Qt::Key_Tab || !AdoQry_Main->active() || AdoQry_Main->isEmpty())
            return;
        std::vector<int> ids;
        const auto *f = AdoQry_Main->findField("groupid");
        if (!f)
            return;
        // Reads every record's groupid so nextHeadingRow can scan the rows by zero-based index.
        for (int r = 0; r < AdoQry_Main->recordCount(); ++r)
            ids.push_back(AdoQry_Main->valueAt(r, f->index()).toInt());
        // recNo is one-based, so 1 is subtracted here and added back below. For example, on record
        // 3 (index 2) with the next heading at index 7, the cursor moves to record 8.
        const int to = nextHeadingRow(ids, AdoQry_Main->recNo() - 1);
        // A negative result means no further heading, and the key is left to the grid.
        if (to < 0)
            return;
        AdoQry_Main->setRecNo(to + 1);
        key = 0;
    };
}

void DetailReport::InitForm(const Trecord &r)
{
    TFrm_Base_Qry::InitForm(r);
    setBodyParam(14, QString::fromLatin1(side_.bodySlot14));
    setBodyParam(13, QStringLiteral("BDATE")); // the day, without its time
    Dialog = createDialog();
    // Quotations pass UserParam6 as the sixth parameter, and the other kinds pass the cost right.
    const QString flag = side_.kind == DetailKind::Quotations ? UserParam6 : boltos(r.qsrecord.allowCost());
    Dialog->SetUserParam(UserParam1, UserParam2, UserParam3, UserParam4, UserParam5, flag);
    Dialog->InitForm();
    Act_Locate->trigger();
}

void DetailReport::showUnits(bool movements, bool baseUnits)
{
    // The movements and orders layouts name their unit columns differently, so each source has its
    // own document-unit and base-unit lists.
    const QStringList document = movements ? QStringList{"DW_NAME", "SL", "DJ"}
                                           : QStringList{"DW_NAME", "SL", "SL_SEND", "SL_NOSEND"};
    const QStringList base = movements ? QStringList{"DW_BASE", "SL_BASE", "DJ_BASE"}
                                       : QStringList{"DW_BASE", "BASE_SL", "BASE_SL_SEND", "BASE_SL_NOSEND"};
    // Columns missing from the current layout are skipped.
    for (const QString &f : document)
        if (auto *c = DBGridEh->findColumn(f))
            c->Visible = !baseUnits;
    for (const QString &f : base)
        if (auto *c = DBGridEh->findColumn(f))
            c->Visible = baseUnits;
    DBGridEh->columnsChanged();
}

void DetailReport::Act_LocateExecute()
{
    // Cancelling keeps the previous statement, data and layout.
    if (!Dialog || Dialog->ShowModal() != mrOk)
        return;
    setBodyParam(1, Dialog->Condition);
    setBodyParam(7, QString());
    GetData();
    Lab_Condition->setText(Dialog->ConditionCaption);
    if (side_.kind == DetailKind::Quotations)
        return;
    // SourceMark is 1 for movements and 0 for orders. printMarked uses it to choose the print
    // layout.
    SourceMark = Dialog->Movements ? 1 : 0;
    // The template columns are copied before showUnits, so the unit visibility is applied to the
    // new columns.
    DBGridEh->assignColumns(Dialog->Movements ? *DBGridEh2 : *DBGridEh1);
    showUnits(Dialog->Movements, Dialog->RB2->isChecked());
}

void DetailReport::Act_RefreshExecute()
{
    if (bodyParam(1).isEmpty()) {
        DISPINFO(kNoStatementText, MsgNotice);
        return;
    }
    TFrm_Base_Qry::Act_RefreshExecute();
    // Outside quotations, FormParam2 gets the current condition caption after each refresh.
    if (side_.kind != DetailKind::Quotations)
        FormParam2 = Lab_Condition->text();
}

void DetailReport::printMarked(const std::function<void()> &print)
{
    if (bodyParam(1).isEmpty()) {
        DISPINFO(kNoStatementText, MsgNotice);
        return;
    }
    // the layout key of the source; UserParam1 comes back whatever happens
    struct Restore {
        QString &param;
        QString saved;
        ~Restore() { param = saved; }
    } restore{UserParam1, UserParam1};
    // For example, with movements the layout key is the side's printPrefix followed by "1".
    UserParam1 = QString::fromLatin1(side_.printPrefix) + QString::number(SourceMark);
    print();
}

void DetailReport::Act_PrintExecute()
{
    // Quotations print with the base layout key, while the other kinds go through printMarked.
    if (side_.kind == DetailKind::Quotations)
        return TFrm_Base_Qry::Act_PrintExecute();
    printMarked([this] { TFrm_Base_Qry::Act_PrintExecute(); });
}

void DetailReport::Act_ShowReportExecute()
{
    // Same split as printing: only quotations keep UserParam1 unchanged.
    if (side_.kind == DetailKind::Quotations)
        return TFrm_Base_Qry::Act_ShowReportExecute();
    printMarked([this] { TFrm_Base_Qry::Act_ShowReportExecute(); });
}

} // namespace tovix::trade
