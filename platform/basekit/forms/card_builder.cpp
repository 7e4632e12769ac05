#include "platform/basekit/forms/card_builder.h"

#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/utils.h"
#include "platform/basekit/validators.h"
#include "platform/core/clock.h"
#include "platform/core/result_set.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace tovix::basekit {

using tovix::widgets::TLinkEdit;
using tovix::data::ClientDataSet;
using tovix::widgets::DateEdit;

namespace {

// The row's column of a lookup field's name.
QString nameColumnOf(const FieldDescription &f)
{
    return QLatin1String(*f.nameColumn ? f.nameColumn : f.lookup->name);
}

QString numberText(double v, const FieldDescription &f)
{
    return f.fixedDecimals ? QString::number(v, 'f', f.decimals) : QString::number(v);
}

bool isBlankDate(const QString &text)
{
    QString t = text;
    t.remove(u'-').remove(u' ');
    return t.isEmpty();
}

QString upper(const char *column) { return QString::fromLatin1(column).toUpper(); }

// A text edit is never narrower than the characters its column holds, up to
// kRoomChars (a longer remark scrolls inside its edit): a squeezed card or
// document head cuts no number short. Measured as the date edit measures its
// ten digits: the edit's own minimum, which leaves room for one widest
// character, widened to the characters held.
constexpr int kRoomChars = 20;

void giveRoom(QLineEdit *e, int bytes)
{
    e->setMinimumWidth(std::max(e->minimumWidth(), roomForCharacters(e, bytes)));
}

} // namespace

int roomForCharacters(const QLineEdit *e, int chars)
{
    const QFontMetrics fm = e->fontMetrics();
    return e->QLineEdit::minimumSizeHint().width() +
           fm.horizontalAdvance(QString(std::min(chars, kRoomChars), u'0')) - fm.maxWidth() + 5;
}

CardBuilder::CardBuilder(TFrm_Base_Common &form, QWidget *parent, QGridLayout *grid, int pairsPerRow)
    : form_(form), parent_(parent), grid_(grid ? grid : new QGridLayout(parent)),
      pairsPerRow_(pairsPerRow < 1 ? 1 : pairsPerRow)
{
}

void CardBuilder::setHintsBetweenPairs(bool on) { hintsBetweenPairs_ = on; }

void CardBuilder::nextCell(int span)
{
    if (col_ > 0 && col_ + span > pairsPerRow_) {
        ++row_;
        col_ = 0;
    }
}

void CardBuilder::put(const Placement &placement)
{
    Placement p = placement;
    p.span = std::min(p.span, pairsPerRow_); // a card laid out again with fewer pairs
    const int s = stride();
    if (p.kind == Placement::Row || (p.kind == Placement::Check && p.span > 1 && p.span >= pairsPerRow_)) {
        if (col_ > 0) {
            ++row_;
            col_ = 0;
        }
        grid_->addWidget(p.control, row_++, 0, 1, pairsPerRow_ * s - (hintsBetweenPairs_ ? 1 : 0));
        return;
    }
    nextCell(p.span);
    const int at = col_ * s;
    if (p.kind == Placement::Check) {
        grid_->addWidget(p.control, row_, at + 1);
    } else {
        grid_->addWidget(p.label, row_, at);
        const int controlSpan = p.span * s - 1 - (hintsBetweenPairs_ ? 1 : 0);
        grid_->addWidget(p.control, row_, at + 1, 1, controlSpan);
        if (p.hint) {
            grid_->addWidget(p.hint, row_, at + 1 + controlSpan);
            // Without a column of its own the hint takes the rest of its row.
            if (!hintsBetweenPairs_) {
                ++row_;
                col_ = 0;
                return;
            }
        }
    }
    col_ += p.span;
    if (col_ >= pairsPerRow_) {
        ++row_;
        col_ = 0;
    }
}

CardBuilder::Placement &CardBuilder::placeNew(Placement p)
{
    p.span = std::min(std::max(p.span, 1), pairsPerRow_);
    put(p);
    placements_.push_back(p);
    return placements_.back();
}

QLabel *CardBuilder::place(const QString &caption, QWidget *control, int span)
{
    if (control != groupBox_)
        group_ = nullptr;
    auto *label = new QLabel(caption, parent_);
    label->setBuddy(control);
    placeNew({.kind = Placement::Pair, .control = control, .label = label, .span = span});
    return label;
}

void CardBuilder::placeRow(QWidget *widget)
{
    group_ = nullptr;
    placeNew({.kind = Placement::Row, .control = widget});
}

QLabel *CardBuilder::placeField(const FieldDescription &f, QWidget *control, QWidget *placed)
{
    auto *label = new QLabel(QString::fromUtf8(f.caption), parent_);
    label->setBuddy(placed);
    QLabel *hint = *f.hint ? new QLabel(QString::fromUtf8(f.hint), parent_) : nullptr;
    placeNew({.kind = Placement::Pair, .control = placed, .label = label, .hint = hint, .span = f.span});
    if (auto *link = qobject_cast<TLinkEdit *>(control))
        link->DispLabelForId = label;
    return label;
}

QWidget *CardBuilder::makeControl(const FieldDescription &f, QWidget *parent, QWidget *&placed,
                                  const LookupSource &source)
{
    placed = nullptr;
    if (f.lookup) {
        QLabel *name = nullptr;
        auto [e, box] = linkEditBox(form_, parent, f.object, f.lookup, name, f.nameLabel);
        name->setMinimumWidth(120);
        nameLabels_[upper(f.column)] = name;
        placed = box;
        // the dialog its record names, closed first by the form's Esc and quit
        hangLookupDialog(*f.lookup, e, &form_, source);
        return e;
    }
    if (f.kind == FieldKind::Date)
        return new DateEdit(parent);
    return new QLineEdit(parent);
}

void CardBuilder::registerField(const FieldDescription &f, QWidget *control)
{
    control->setObjectName(QString::fromLatin1(f.object));
    control->setProperty("Caption", messageCaptionOf(f));
    if (auto *e = qobject_cast<QLineEdit *>(control); e && f.upperCase && !f.lookup)
        e->setValidator(new UpperCaseValidator(e));
    controls_[upper(f.column)] = control;
    fields_.push_back(&f);
}

QWidget *CardBuilder::addField(const FieldDescription &f) { return addField(f, {}); }

QWidget *CardBuilder::addField(const FieldDescription &f, const LookupSource &source)
{
    if (*f.group) {
        if (!group_ || qstrcmp(group_, f.group) != 0) {
            groupBox_ = new QWidget(parent_);
            auto *row = new QHBoxLayout(groupBox_);
            row->setContentsMargins(0, 0, 0, 0);
            place(QString::fromUtf8(f.group), groupBox_, f.span);
            group_ = f.group;
        }
        QWidget *placed = nullptr;
        QWidget *w = makeControl(f, groupBox_, placed, source);
        groupBox_->layout()->addWidget(placed ? placed : w);
        registerField(f, w);
        return w;
    }
    group_ = nullptr;
    if (f.kind == FieldKind::Check) {
        auto *c = new QCheckBox(QString::fromUtf8(f.caption), parent_);
        placeNew({.kind = Placement::Check, .control = c, .span = f.span});
        registerField(f, c);
        return c;
    }
    QWidget *placed = nullptr;
    QWidget *w = makeControl(f, parent_, placed, source);
    placeField(f, w, placed ? placed : w);
    registerField(f, w);
    return w;
}

QLabel *CardBuilder::addOwnField(const FieldDescription &f, QWidget *control, QWidget *placed)
{
    group_ = nullptr;
    QLabel *label = placeField(f, control, placed ? placed : control);
    registerField(f, control);
    return label;
}

void CardBuilder::addFields(const std::vector<FieldDescription> &fields)
{
    for (const FieldDescription &f : fields)
        addField(f);
}

void CardBuilder::setFieldShown(const QString &column, bool shown)
{
    QWidget *w = control(column);
    if (!w)
        return;
    for (const Placement &p : placements_) {
        if (p.control != w && !p.control->isAncestorOf(w))
            continue;
        for (QWidget *part : {p.control, static_cast<QWidget *>(p.label), static_cast<QWidget *>(p.hint)})
            if (part)
                part->setVisible(shown);
        return;
    }
    w->setVisible(shown);
}

void CardBuilder::removeAll()
{
    for (const Placement &p : placements_)
        for (QWidget *part : {p.control, static_cast<QWidget *>(p.label), static_cast<QWidget *>(p.hint)})
            if (part)
                grid_->removeWidget(part);
    row_ = col_ = 0;
}

void CardBuilder::setPairsPerRow(int pairs)
{
    pairsPerRow_ = std::max(pairs, 1);
    if (gapsClosed_) {
        closeGaps();
        return;
    }
    removeAll();
    for (const Placement &p : placements_)
        put(p);
}

void CardBuilder::closeGaps()
{
    gapsClosed_ = true;
    removeAll();
    for (const Placement &p : placements_)
        if (!p.control->isHidden())
            put(p);
    // The hidden stay in the grid, out of the way below the rest.
    for (const Placement &p : placements_)
        if (p.control->isHidden())
            put(p);
}

void CardBuilder::limitStoredLength(const FieldDescription &f, int size)
{
    QLineEdit *e = edit(QLatin1String(f.column));
    if (!e || f.kind != FieldKind::Text)
        return;
    const int limit = f.storedLength > 0 && (size <= 0 || f.storedLength < size) ? f.storedLength : size;
    if (limit <= 0)
        return;
    tovix::widgets::limitStoredLength(e, limit);
    if (!f.lookup)
        giveRoom(e, limit);
}

void CardBuilder::readStoredLengths(const QString &table) { readStoredLengths(QStringList{table}); }

void CardBuilder::readStoredLengths(const QStringList &tables)
{
    std::vector<ColumnLengths> lengths;
    for (const QString &table : tables)
        lengths.push_back(columnLengthsOrStop(requireDataAccess(), form_.UserParam1, table));
    for (const FieldDescription *f : fields_) {
        const QString column = QString::fromLatin1(f->column).toUpper();
        const auto held = std::find_if(lengths.begin(), lengths.end(),
                                       [&](const ColumnLengths &table) { return table.contains(column); });
        if (held != lengths.end())
            limitStoredLength(*f, held->at(column));
        else if (f->lookup && *f->lookup->table && *f->lookup->key)
            // a code none of the tables keeps: as long as the key it looks up
            limitStoredLength(*f, storedLengthOrStop(requireDataAccess(), form_.UserParam1,
                                                     QLatin1String(f->lookup->table), QLatin1String(f->lookup->key)));
    }
}

QWidget *CardBuilder::control(const QString &column) const
{
    auto it = controls_.find(column.toUpper());
    return it == controls_.end() ? nullptr : it->second;
}

QLineEdit *CardBuilder::edit(const QString &column) const { return qobject_cast<QLineEdit *>(control(column)); }

QLabel *CardBuilder::nameLabel(const QString &column) const
{
    auto it = nameLabels_.find(column.toUpper());
    return it == nameLabels_.end() ? nullptr : it->second;
}

RecordValues CardBuilder::values() const
{
    RecordValues v;
    for (const FieldDescription *f : fields_) {
        QWidget *w = control(QLatin1String(f->column));
        QString text;
        if (auto *c = qobject_cast<QCheckBox *>(w))
            text = boltos(c->isChecked());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->text();
        if (f->kind == FieldKind::Date && isBlankDate(text))
            text.clear();
        v[upper(f->column)] = text;
    }
    return v;
}

void CardBuilder::clear()
{
    for (const FieldDescription *f : fields_) {
        QWidget *w = control(QLatin1String(f->column));
        if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(false);
        else if (auto *d = qobject_cast<DateEdit *>(w))
            d->setValue(tovix::today());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(f->kind == FieldKind::Number ? numberText(0.0, *f) : QString());
        if (QLabel *name = nameLabel(QLatin1String(f->column)))
            name->clear();
    }
}

void CardBuilder::fill(const std::function<std::optional<QVariant>(const QString &column)> &valueOf)
{
    for (const FieldDescription *f : fields_) {
        QWidget *w = control(QLatin1String(f->column));
        const std::optional<QVariant> v = valueOf(QString::fromLatin1(f->column));
        if (!v)
            continue;
        if (auto *c = qobject_cast<QCheckBox *>(w)) {
            c->setChecked(v->toBool());
        } else if (auto *d = qobject_cast<DateEdit *>(w)) {
            if (v->isNull())
                d->setText(QString());
            else if (v->canConvert<QDateTime>() && v->toDateTime().isValid())
                d->setText(v->toDateTime().date().toString(Qt::ISODate));
            else
                d->setText(v->toString().left(10));
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(f->kind == FieldKind::Number ? numberText(v->toDouble(), *f) : v->toString());
        }
        if (QLabel *name = nameLabel(QLatin1String(f->column)))
            if (const auto n = valueOf(nameColumnOf(*f)))
                name->setText(n->toString());
    }
}

void CardBuilder::fillFromRow(const ClientDataSet *ds)
{
    if (!ds || !ds->active() || ds->isEmpty())
        return;
    for (const FieldDescription *f : fields_) {
        QWidget *w = control(QLatin1String(f->column));
        const tovix::data::Field *field = ds->findField(QLatin1String(f->column));
        if (!field)
            continue;
        if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(field->asBoolean());
        else if (auto *d = qobject_cast<DateEdit *>(w))
            d->setText(field->isNull() ? QString() : field->asDateTime().date().toString(Qt::ISODate));
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(f->kind == FieldKind::Number ? numberText(field->asFloat(), *f) : field->asString());
        if (QLabel *name = nameLabel(QLatin1String(f->column)))
            if (auto *nameField = ds->findField(nameColumnOf(*f)))
                name->setText(nameField->asString());
    }
}

void CardBuilder::writeRow(ClientDataSet *ds, const RecordDescription &record) const
{
    if (!ds || !ds->active())
        return;
    const RecordValues v = values();
    for (const FieldDescription *f : fields_) {
        auto *field = ds->findField(QLatin1String(f->column));
        if (!field)
            continue;
        const QString text = valueOf(v, QLatin1String(f->column));
        switch (f->kind) {
        case FieldKind::Check:
            field->setValue(text == QLatin1String("1"));
            break;
        case FieldKind::Number:
            field->setValue(text.trimmed().toDouble());
            break;
        case FieldKind::Date:
            field->setValue(text.isEmpty() ? QVariant() : QVariant(QDate::fromString(text.left(10), Qt::ISODate)));
            break;
        case FieldKind::Text:
            field->setValue(text);
            break;
        }
        if (QLabel *name = nameLabel(QLatin1String(f->column)))
            if (auto *nameField = ds->findField(nameColumnOf(*f)))
                nameField->setValue(name->text());
    }
    if (*record.pinyin)
        if (auto *pym = ds->findField(QLatin1String(record.pinyin)))
            pym->setValue(GetPY(valueOf(v, QLatin1String(record.name)).trimmed()));
}

void CardBuilder::checkFields() const
{
    for (const FieldDescription *f : fields_) {
        QWidget *w = control(QLatin1String(f->column));
        auto *e = qobject_cast<QLineEdit *>(w);
        if (!e)
            continue;
        const QString caption = messageCaptionOf(*f);
        checkOn(e, [&] {
            if (f->notBlank && f->kind != FieldKind::Number)
                CheckBlank(e->text(), caption);
            if (f->kind == FieldKind::Number) {
                if (f->notBlank)
                    CheckFloat(e->text(), caption); // a blank is no number
                else
                    CheckFloatCanZero(e->text(), caption);
            }
            if (f->kind == FieldKind::Date && !isBlankDate(e->text()))
                CheckDate(e->text(), caption);
        });
        if (auto *link = qobject_cast<TLinkEdit *>(w); link && f->lookup)
            checkOn(link, [this, link] { form_.CheckId(link); });
    }
}

} // namespace tovix::basekit
