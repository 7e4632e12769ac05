/*
 * Shared machinery of the report options dialogs. The constructor picks the partner, item,
 * warehouse, salesman, terminal and cashier edits out of the described filter and detaches their
 * grid so each dialog can place it among its own rows. Helpers lay out the source radios with
 * their red frame, the per-source check boxes and the grids of preset or grouping buttons, and
 * showSource switches them over when the source changes. Options persist through a PropStorage
 * made on first use, loaded on show and saved on hide and destruction. A built statement is either
 * kept with OK (accept) or refused, which ends the OK handler by throwing SilentAbort.
 */
#include "modules/documents/reports/report_dialog.h"

#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/silent_abort.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace tovix::reports {

using namespace tovix::basekit;
using tovix::widgets::TLinkEdit;

const QString kNoStatementText = QStringLiteral("您还没选择任何汇总参数,请按【F3】呼出汇总选项!");

// The label is made even for an empty title, so callers can insert it unconditionally; it then
// stays hidden.
QLabel *sectionLabel(QWidget *parent, const QString &text, const char *name)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    if (text.isEmpty())
        l->hide(); // a section without a title
    return l;
}

// The radios share one button group, so only one can be checked. The frame is made before the
// radios, so it sits beneath them. Its geometry is left for placeFrame.
QWidget *sourceRow(QWidget *parent, QRadioButton *&first, QRadioButton *&second, QFrame *&frame, const QString &a,
                   const QString &b)
{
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
    auto *group = new QButtonGroup(box);
    group->addButton(first);
    group->addButton(second);
    return box;
}

// A radio at x 34 whose hint is 100 wide gets a frame from x 30, 108 wide and as tall as the
// 28-pixel row; lower() keeps it behind the radio.
void placeFrame(QFrame *frame, QRadioButton *radio)
{
    frame->setGeometry(radio->x() - 4, 0, radio->sizeHint().width() + 8, 28);
    frame->lower();
}

// linkEntry gives null for an object the filter does not list, so only present edits copy their
// name labels.
ReportDialog::ReportDialog(const FilterDescription &filter, QWidget *owner) : DescribedFilter(filter, owner)
{
    KH_ID = linkEntry(QStringLiteral("KH_ID"));
    wl_id = linkEntry(QStringLiteral("wl_id"));
    CK_ID = linkEntry(QStringLiteral("CK_ID"));
    YW_ID = linkEntry(QStringLiteral("YW_ID"));
    ZD_ID = linkEntry(QStringLiteral("ZD_ID"));
    USER_ID = linkEntry(QStringLiteral("USER_ID"));
    for (auto [edit, label] : {std::pair{KH_ID, &KH_NAME}, std::pair{wl_id, &WL_NAME}, std::pair{CK_ID, &CK_NAME},
                               std::pair{YW_ID, &YW_NAME}, std::pair{ZD_ID, &ZD_NAME}, std::pair{USER_ID, &USER_NAME}})
        if (edit)
            *label = edit->DispLabel;
    if (CK_ID)
        CK_Caption = CK_ID->DispLabelForId;
    // the statements take the dates: the pair is shown though the filter
    // description names no date column
    DatePanel->show();
    // the dialogs place the edits among their own rows
    filters_ = card().grid()->parentWidget();
    // Taken out of the client layout so filtersBox can hand it to the dialog's own layout.
    ClientLayout->removeWidget(filters_);
}

ReportDialog::~ReportDialog()
{
    // Saved only if storage() ever created it.
    if (storage_)
        storage_->save();
}

// Made lazily, so storedProps_ must be filled before the first call; showEvent makes that call.
// For the class "tovix::reports::TCK201GF" the section is "TCK201GF".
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

QWidget *ReportDialog::filtersBox() { return filters_; }

void ReportDialog::placeSources(const Insert &insert, const char *heading, const char *sourceTitle,
                                const std::vector<SourceChoice> &sources, size_t firstBoxes)
{
    insert(sectionLabel(ClientPanel, QString::fromUtf8(heading), "Label_head"));
    if (sources.size() > 1) {
        insert(sectionLabel(ClientPanel, QString::fromUtf8(sourceTitle)));
        insert(sourceRow(ClientPanel, BSCHK1, BSCHK2, Pnl_m, QString::fromUtf8(sources[0].caption),
                         QString::fromUtf8(sources[1].caption)));
    }
    QCheckBox **boxes[2][4] = {{&BSCHK1_1, &BSCHK1_2, &BSCHK1_3, &BSCHK1_4},
                               {&BSCHK2_1, &BSCHK2_2, &BSCHK2_3, &BSCHK2_4}};
    auto *kinds = new QWidget(ClientPanel);
    auto *row = new QHBoxLayout(kinds);
    row->setContentsMargins(0, 0, 0, 0);
    bool any = false;
    // At most two sources with four boxes each; the first source is also capped at firstBoxes.
    // With firstBoxes 3 and four captions, only BSCHK1_1 to BSCHK1_3 are made.
    for (size_t s = 0; s < sources.size() && s < 2; ++s)
        for (size_t i = 0; i < sources[s].boxes.size() && i < (s == 0 ? firstBoxes : 4); ++i) {
            const QByteArray name = QStringLiteral("BSCHK%1_%2").arg(s + 1).arg(i + 1).toLatin1();
            *boxes[s][i] = namedBox<QCheckBox>(kinds, name.constData(), QString::fromUtf8(sources[s].boxes[i]), true);
            row->addWidget(*boxes[s][i]);
            any = true;
        }
    row->addStretch();
    // With no box at all the row is discarded, so no empty line is inserted.
    if (any)
        insert(kinds);
    else
        delete kinds;
}

QWidget *ReportDialog::groupButtons(const std::vector<GroupButton> &buttons, int perRow)
{
    auto *box = new QWidget(ClientPanel);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    for (const GroupButton &g : buttons) {
        auto *b = new QPushButton(QString::fromUtf8(g.caption), box);
        b->setObjectName(g.button);
        b->setProperty("Tag", g.tag);
        connect(b, &QPushButton::clicked, this, [this, tag = g.tag] { runFormAction([this, tag] { btn_group(tag); }); });
        // Filled row by row: with perRow 4, the fifth button lands in row 1, column 0.
        grid->addWidget(b, n / perRow, n % perRow);
        ++n;
    }
    return box;
}

// True without radios, that is with a single source.
bool ReportDialog::firstSource() const { return !BSCHK1 || BSCHK1->isChecked(); }

void ReportDialog::showSource(const QStringList &firstSourceOnly)
{
    const bool first = firstSource();
    if (Pnl_m)
        placeFrame(Pnl_m, first ? BSCHK1 : BSCHK2);
    // Names that match no button are skipped.
    for (const QString &b : firstSourceOnly)
        if (auto *button = findChild<QPushButton *>(b))
            button->setEnabled(first);
    for (QCheckBox *k : {BSCHK1_1, BSCHK1_2, BSCHK1_3, BSCHK1_4})
        if (k)
            k->setVisible(first);
    for (QCheckBox *k : {BSCHK2_1, BSCHK2_2, BSCHK2_3, BSCHK2_4})
        if (k)
            k->setVisible(!first);
    enableWarehouse(first);
}

void ReportDialog::initLookups()
{
    // The guard makes this run once per dialog while at least one lookup was found; with none it
    // runs again on the next call.
    if (lookups_.empty()) {
        // the partner and salesman lookups (and the warehouse's while usable)
        // as their records name them, hung by the builder
        for (const FilterEntry &e : Filter.entries) {
            TLinkEdit *edit = linkEntry(QString::fromLatin1(e.field.object));
            if (!edit || !edit->MyForm)
                continue;
            // While the warehouse is fixed when reading, its lookup is deleted instead of kept,
            // matching the disabled edit.
            if (edit == CK_ID && U_glo().G_CKCOUNT_R)
                delete edit->MyForm.data();
            else
                lookups_.push_back(edit->MyForm.data());
        }
        if (wl_id) {
            wlLink_ = hangLookupDialog(LookupDialog::Items, wl_id, this);
            lookups_.push_back(wlLink_.data());
        }
        // hangLookupDialog may give null (for instance without the edit), so only real dialogs are
        // collected.
        if (auto *zd = hangLookupDialog(LookupDialog::Terminals, ZD_ID, this))
            lookups_.push_back(zd);
        if (auto *us = hangLookupDialog(LookupDialog::Users, USER_ID, this))
            lookups_.push_back(us);
    }
}

void ReportDialog::enableWarehouse(bool movements)
{
    if (!CK_ID)
        return;
    // Enabled only for the first source and while G_CKCOUNT_R is off; the caption follows the
    // edit.
    const bool on = movements && !U_glo().G_CKCOUNT_R;
    CK_ID->setEnabled(on);
    if (CK_Caption)
        CK_Caption->setEnabled(on);
}

void ReportDialog::refuse(const ReportStatement &s)
{
    DISPINFO(s.refusal, MsgNotice);
    // The control is found by object name; an unknown name just leaves the focus where it was.
    if (!s.refusedObject.isEmpty())
        if (auto *w = findChild<QWidget *>(s.refusedObject))
            w->setFocus(Qt::OtherFocusReason);
    // Unwinds the OK handler, so statement_ keeps the last accepted statement and the dialog stays
    // open.
    throw tovix::SilentAbort();
}

void ReportDialog::accept(const ReportStatement &s)
{
    statement_ = s;
    setModalResult(mrOk);
}

ReportFilterValues ReportDialog::filterValues() const
{
    const FilterInput in = input();
    const auto text = [&](const char *object) {
        const auto it = in.texts.find(QString::fromLatin1(object));
        // An object absent from the input reads as an empty string.
        return it == in.texts.end() ? QString() : it->second;
    };
    return {.partner = text("KH_ID"),
            .item = text("wl_id"),
            .warehouse = text("CK_ID"),
            .salesman = text("YW_ID"),
            .costVisible = costVisible(),
            .userWarehousesOnly = U_glo().G_CHKCK,
            .userId = U_glo().G_UserId,
            .terminal = text("ZD_ID"),
            .cashier = text("USER_ID")};
}

void ReportDialog::showEvent(QShowEvent *e)
{
    // Loaded before the base shows the dialog, so the stored values are already in the edits.
    storage()->load();
    DescribedFilter::showEvent(e);
}

void ReportDialog::hideEvent(QHideEvent *e)
{
    storage()->save();
    DescribedFilter::hideEvent(e);
}

} // namespace tovix::reports
