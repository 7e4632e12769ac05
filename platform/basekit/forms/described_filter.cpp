#include "platform/basekit/forms/described_filter.h"

#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace tovix::basekit {

using tovix::widgets::TLinkEdit;

DescribedFilter::DescribedFilter(const FilterDescription &filter, QWidget *owner)
    : TFrm_Sys_Filter(owner), Filter(filter)
{
    auto *box = new QWidget(ClientPanel);
    card_ = std::make_unique<CardBuilder>(*this, box);
    card_->grid()->setContentsMargins(0, 0, 0, 0);
    for (const FilterEntry &e : Filter.entries) {
        const QString object = QString::fromLatin1(e.field.object);
        QWidget *control = nullptr;
        switch (e.kind) {
        case FilterEntryKind::Text:
        case FilterEntryKind::Lookup:
            control = card_->addField(e.field);
            break;
        case FilterEntryKind::Picked: {
            auto *edit = new TLinkEdit(box);
            // as wide as the characters it takes, with its button
            edit->setFixedWidth(e.field.storedLength > 0
                                    ? std::max(80, roomForCharacters(edit, e.field.storedLength) + edit->buttonWidth())
                                    : 80);
            // a drop-down hung under the edit lists, else the field's lookup picks
            edit->OnButtonClick = [this](QObject *sender) {
                auto *link = qobject_cast<TLinkEdit *>(sender);
                if (link && link->MyForm)
                    link->MyForm->RefreshDate(false);
                else
                    runFormAction([&] { GetId(sender); });
            };
            // The edit beside its caption, its name (if any) taking the rest of the row.
            auto *placed = new QWidget(box);
            auto *row = new QHBoxLayout(placed);
            row->setContentsMargins(0, 0, 0, 0);
            edit->setParent(placed);
            row->addWidget(edit);
            if (*e.field.nameLabel) {
                auto *name = new QLabel(placed);
                name->setObjectName(QString::fromLatin1(e.field.nameLabel));
                edit->DispLabel = name;
                row->addWidget(name, 1);
            } else {
                row->addStretch(1);
            }
            card_->addOwnField(e.field, edit, placed);
            control = edit;
            break;
        }
        case FilterEntryKind::Range: {
            auto *from = new QLineEdit(box);
            auto *to = new QLineEdit(box);
            to->setObjectName(QString::fromLatin1(e.toObject));
            card_->addOwnField(e.field, from);
            card_->place(QString::fromUtf8(e.toCaption), to);
            entries_[to->objectName()] = to;
            control = from;
            break;
        }
        }
        if (auto *link = qobject_cast<TLinkEdit *>(control)) {
            if (e.field.lookup)
                link->CheckParam1 = e.field.lookup->lookupKind;
            link->CheckBlank = false;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(control); edit && e.field.storedLength > 0)
            tovix::widgets::limitStoredLength(edit, e.field.storedLength);
        entries_[object] = control;
    }
    ClientLayout->insertWidget(0, box);
    if (!*filter.dateColumn)
        DatePanel->hide();

    if (*Filter.dateCaption)
        for (QLabel *l : DatePanel->findChildren<QLabel *>())
            if (l != titDATE && l->text().startsWith(QStringLiteral("日"))) {
                l->setText(QString::fromUtf8(Filter.dateCaption));
                break;
            }

    if (*Filter.kinds.column) {
        auto *kinds = new QGroupBox(QString::fromUtf8(Filter.kinds.caption), ClientPanel);
        auto *row = new QHBoxLayout(kinds);
        for (const FilterKind &k : Filter.kinds.boxes) {
            auto *b = new QCheckBox(QString::fromUtf8(k.caption), kinds);
            b->setObjectName(QString::fromLatin1(k.object));
            b->setChecked(k.ticked);
            row->addWidget(b);
            boxes_[b->objectName()] = b;
        }
        row->addStretch();
        ClientLayout->addWidget(kinds);
    }
}

DescribedFilter::~DescribedFilter() = default;

QWidget *DescribedFilter::entry(const QString &object) const
{
    const auto it = entries_.find(object);
    return it == entries_.end() ? nullptr : it->second;
}

QLineEdit *DescribedFilter::entryEdit(const QString &object) const
{
    return qobject_cast<QLineEdit *>(entry(object));
}

TLinkEdit *DescribedFilter::linkEntry(const QString &object) const
{
    return qobject_cast<TLinkEdit *>(entry(object));
}

QCheckBox *DescribedFilter::kindBox(const QString &object) const
{
    const auto it = boxes_.find(object);
    return it == boxes_.end() ? nullptr : it->second;
}

FilterInput DescribedFilter::input() const
{
    FilterInput in{.from = BDATE->value(), .to = EDATE->value()};
    for (const auto &[object, control] : entries_)
        if (auto *edit = qobject_cast<QLineEdit *>(control); edit && edit->isEnabled())
            in.texts[object] = edit->text();
    for (const auto &[object, box] : boxes_)
        if (!box->isChecked())
            in.unticked << object;
    return in;
}

void DescribedFilter::btn_okClick()
{
    // Confirm, then the dates and their order where there are dates.
    if (*Filter.dateColumn) {
        TFrm_Sys_Filter::btn_okClick();
    } else {
        TFrm_Base_Condition::btn_okClick();
        Condition.clear();
        ConditionCaption.clear();
    }
    const FilterOutcome r = filterCondition(Filter, input());
    if (!r.ok()) {
        QWidget *control = entry(r.refusedObject);
        if (!control)
            control = kindBox(r.refusedObject);
        if (!control && r.refusedObject == QLatin1String("BDATE"))
            control = BDATE;
        if (control)
            control->setFocus(Qt::OtherFocusReason);
        DISPINFO(r.refusal, MsgNotice);
        throw tovix::SilentAbort();
    }
    Condition = r.condition;
    ConditionCaption = r.description;
    setModalResult(mrOk);
    if (!isModalShowing())
        hide();
}

} // namespace tovix::basekit
