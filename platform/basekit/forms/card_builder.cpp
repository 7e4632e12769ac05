#include "platform/basekit/forms/card_builder.h"

#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sys_params.h"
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

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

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

// Ticks or unticks a check box or radio; a radio may be unticked although
// its group would keep one ticked.
void setTicked(QAbstractButton *b, bool on)
{
    if (b->isChecked() == on)
        return;
    QButtonGroup *g = b->group();
    const bool exclusive = g && g->exclusive(), autoExclusive = b->autoExclusive();
    if (!on) {
        if (g)
            g->setExclusive(false);
        b->setAutoExclusive(false);
    }
    b->setChecked(on);
    if (g)
        g->setExclusive(exclusive);
    b->setAutoExclusive(autoExclusive);
}

bool isWholeNumber(const char *text, int *value) { return *text && parseWholeNumber(QString::fromUtf8(text), value); }

// A spin's number from a text: below atLeast raised to it, inside the range;
// the initial value for the unset text or no number.
int spinNumber(const FieldDescription &f, const QString &text)
{
    int n = 0;
    if ((*f.unset && text == QString::fromUtf8(f.unset)) || !parseWholeNumber(text, &n))
        n = QString::fromUtf8(f.initial).toInt();
    else if (f.atLeast && n < f.atLeast)
        n = f.atLeast;
    return std::clamp(n, f.minimum, std::max(f.minimum, f.maximum));
}

// A switched spin reads on for a whole number above both off and unset.
bool switchedOn(const FieldDescription &f, const QString &text)
{
    int n = 0, bound = 0;
    if (!parseWholeNumber(text, &n))
        return false;
    for (const char *t : {f.texts.off, f.unset})
        if (isWholeNumber(t, &bound) && n <= bound)
            return false;
    return true;
}

// A check box or radio of a text.
bool tickedBy(const FieldDescription &f, const QString &text)
{
    return f.texts.onlyOn ? text == QString::fromUtf8(f.texts.on) : text != QString::fromUtf8(f.texts.off);
}

// The values of a list column as read: padded, places beyond the last dropped.
QStringList listPlaces(const ListColumn &list, const QString &text)
{
    QStringList places;
    const QStringList values = splitCommaText(text);
    for (int i = 0; i < list.places; ++i)
        places << (i < values.size() ? values[i] : QString::fromUtf8(list.padding));
    return places;
}

// Whether a field stands in a check box's place, without a caption label:
// a check box, a radio, a spin with its check box; a group it heads too.
bool standsAsCheck(const FieldDescription &f)
{
    return f.kind == FieldKind::Check || f.kind == FieldKind::Radio || (f.kind == FieldKind::Spin && *f.switchObject);
}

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
    switch (f.kind) {
    case FieldKind::Date:
        return new DateEdit(parent);
    case FieldKind::Check:
        return new QCheckBox(QString::fromUtf8(f.caption), parent);
    case FieldKind::Radio:
        return new QRadioButton(QString::fromUtf8(f.caption), parent);
    case FieldKind::Spin: {
        auto *spin = new QSpinBox(parent);
        spin->setRange(f.minimum, std::max(f.minimum, f.maximum));
        spin->setValue(spinNumber(f, QString()));
        // an emptied spin keeps its number; as wide as its numbers
        spin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
        spin->setSizePolicy(QSizePolicy::Fixed, spin->sizePolicy().verticalPolicy());
        if (!*f.switchObject)
            return spin;
        auto *box = new QWidget(parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto *on = new QCheckBox(QString::fromUtf8(f.caption), box);
        on->setObjectName(QString::fromLatin1(f.switchObject));
        on->setProperty("Caption", messageCaptionOf(f));
        spin->setParent(box);
        row->addWidget(on);
        row->addWidget(spin);
        row->addStretch();
        switches_[fieldKey(f)] = on;
        placed = box;
        return spin;
    }
    case FieldKind::Choice: {
        auto *box = new QWidget(parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto *buttons = new QButtonGroup(box);
        std::vector<QRadioButton *> &radios = choiceButtons_[fieldKey(f)];
        for (const FieldChoice &c : f.choices) {
            auto *r = new QRadioButton(QString::fromUtf8(c.caption), box);
            r->setObjectName(QString::fromLatin1(c.object));
            buttons->addButton(r);
            row->addWidget(r);
            radios.push_back(r);
            if (qstrcmp(c.value, f.initial) == 0)
                r->setChecked(true);
        }
        row->addStretch();
        return box;
    }
    case FieldKind::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setPlainText(QString::fromUtf8(f.initial));
        return memo;
    }
    case FieldKind::Text:
    case FieldKind::Number:
        break;
    }
    auto *e = new QLineEdit(parent);
    if (*f.inputMask)
        e->setInputMask(QString::fromLatin1(f.inputMask));
    if (*f.initial)
        e->setText(QString::fromUtf8(f.initial));
    // a place of a list has no column to take its length from
    if (f.list && f.storedLength > 0)
        tovix::widgets::limitStoredLength(e, f.storedLength);
    return e;
}

void CardBuilder::registerField(const FieldDescription &f, QWidget *control)
{
    control->setObjectName(QString::fromLatin1(f.object));
    control->setProperty("Caption", messageCaptionOf(f));
    if (auto *e = qobject_cast<QLineEdit *>(control); e && f.upperCase && !f.lookup)
        e->setValidator(new UpperCaseValidator(e));
    controls_[fieldKey(f)] = control;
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
            groupButtons_ = nullptr;
            if (standsAsCheck(f)) {
                // the check box it starts with is its caption
                row->addStretch();
                placeNew({.kind = Placement::Check, .control = groupBox_, .span = f.span});
            } else {
                place(QString::fromUtf8(f.group), groupBox_, f.span);
            }
            group_ = f.group;
        }
        QWidget *placed = nullptr;
        QWidget *w = makeControl(f, groupBox_, placed, source);
        auto *row = static_cast<QHBoxLayout *>(groupBox_->layout());
        const int stretch = row->count() && row->itemAt(row->count() - 1)->spacerItem() ? 1 : 0;
        row->insertWidget(row->count() - stretch, placed ? placed : w);
        if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            if (!groupButtons_)
                groupButtons_ = new QButtonGroup(groupBox_);
            groupButtons_->addButton(radio);
        }
        registerField(f, w);
        return w;
    }
    group_ = nullptr;
    if (standsAsCheck(f)) {
        QWidget *placed = nullptr;
        QWidget *w = makeControl(f, parent_, placed, source);
        placeNew({.kind = Placement::Check, .control = placed ? placed : w, .span = f.span});
        registerField(f, w);
        return w;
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
    QLineEdit *e = edit(fieldKey(f));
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
        if (f->list)
            continue; // limited by its own length when made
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

QCheckBox *CardBuilder::switchOf(const QString &key) const
{
    auto it = switches_.find(key.toUpper());
    return it == switches_.end() ? nullptr : it->second;
}

QString CardBuilder::textOf(const FieldDescription &f) const
{
    const QString key = fieldKey(f);
    QWidget *w = control(key);
    switch (f.kind) {
    case FieldKind::Check:
    case FieldKind::Radio:
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (!f.list)
                return boltos(b->isChecked());
            return QString::fromUtf8(b->isChecked() ? f.texts.on : f.texts.off);
        }
        break;
    case FieldKind::Spin:
        if (QCheckBox *on = switchOf(key); on && !on->isChecked())
            return QString::fromUtf8(f.texts.off);
        if (auto *spin = qobject_cast<QSpinBox *>(w))
            return QString::number(spin->value());
        break;
    case FieldKind::Choice: {
        const auto radios = choiceButtons_.find(key);
        for (size_t i = 0; radios != choiceButtons_.end() && i < radios->second.size(); ++i)
            if (radios->second[i]->isChecked())
                return QString::fromUtf8(f.choices[i].value);
        return QString::fromUtf8(f.initial);
    }
    case FieldKind::Memo:
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            return memo->toPlainText();
        break;
    case FieldKind::Date: {
        const QString text = qobject_cast<QLineEdit *>(w) ? static_cast<QLineEdit *>(w)->text() : QString();
        return isBlankDate(text) ? QString() : text;
    }
    case FieldKind::Text:
    case FieldKind::Number:
        break;
    }
    if (auto *c = qobject_cast<QCheckBox *>(w)) // a check box the form made itself
        return boltos(c->isChecked());
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return QString();
}

void CardBuilder::showText(const FieldDescription &f, const QString &text)
{
    const QString key = fieldKey(f);
    QWidget *w = control(key);
    switch (f.kind) {
    case FieldKind::Check:
    case FieldKind::Radio:
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            setTicked(b, tickedBy(f, text));
        return;
    case FieldKind::Spin: {
        QCheckBox *on = switchOf(key);
        const bool ticked = !on || switchedOn(f, text);
        if (on)
            on->setChecked(ticked);
        if (auto *spin = qobject_cast<QSpinBox *>(w))
            spin->setValue(spinNumber(f, ticked ? text : QString()));
        return;
    }
    case FieldKind::Choice: {
        const auto radios = choiceButtons_.find(key);
        if (radios == choiceButtons_.end())
            return;
        const auto chosen = [&](const char *value) {
            for (size_t i = 0; i < f.choices.size() && i < radios->second.size(); ++i)
                if (text == QString::fromUtf8(f.choices[i].value) || (value && qstrcmp(f.choices[i].value, value) == 0))
                    return radios->second[i];
            return static_cast<QRadioButton *>(nullptr);
        };
        QRadioButton *r = chosen(nullptr);
        if (!r)
            r = chosen(f.initial);
        if (r)
            setTicked(r, true);
        return;
    }
    case FieldKind::Memo:
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            memo->setPlainText(text);
        return;
    case FieldKind::Text:
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(*f.unset && text == QString::fromUtf8(f.unset) ? QString::fromUtf8(f.initial) : text);
        return;
    case FieldKind::Number:
    case FieldKind::Date:
        break;
    }
}

RecordValues CardBuilder::values() const
{
    RecordValues v;
    std::map<QString, const ListColumn *> lists;
    for (const FieldDescription *f : fields_) {
        v[fieldKey(*f)] = textOf(*f);
        if (f->list)
            lists[upper(f->list->column)] = f->list;
    }
    for (const auto &[column, list] : lists)
        v[column] = listText(*list, v);
    return v;
}

void CardBuilder::clear()
{
    for (const FieldDescription *f : fields_) {
        const QString key = fieldKey(*f);
        QWidget *w = control(key);
        switch (f->kind) {
        case FieldKind::Radio:
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                setTicked(b, false);
            break;
        case FieldKind::Spin:
        case FieldKind::Choice:
            showText(*f, QString::fromUtf8(f->initial));
            if (QCheckBox *on = switchOf(key))
                on->setChecked(false);
            break;
        case FieldKind::Memo:
            if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
                memo->clear();
            break;
        case FieldKind::Check:
        case FieldKind::Text:
        case FieldKind::Number:
        case FieldKind::Date:
            if (auto *c = qobject_cast<QCheckBox *>(w))
                c->setChecked(false);
            else if (auto *d = qobject_cast<DateEdit *>(w))
                d->setValue(tovix::today());
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setText(f->kind == FieldKind::Number ? numberText(0.0, *f) : QString());
            break;
        }
        if (QLabel *name = nameLabel(key))
            name->clear();
    }
}

void CardBuilder::fill(const std::function<std::optional<QVariant>(const QString &column)> &valueOf)
{
    std::map<QString, std::optional<QStringList>> lists;
    for (const FieldDescription *f : fields_) {
        if (f->list) {
            const QString column = upper(f->list->column);
            auto it = lists.find(column);
            if (it == lists.end()) {
                const std::optional<QVariant> v = valueOf(QString::fromLatin1(f->list->column));
                it = lists.emplace(column, v ? std::optional(listPlaces(*f->list, v->toString())) : std::nullopt).first;
            }
            if (it->second && f->place >= 0 && f->place < it->second->size())
                showText(*f, it->second->at(f->place));
            continue;
        }
        QWidget *w = control(fieldKey(*f));
        const std::optional<QVariant> v = valueOf(QString::fromLatin1(f->column));
        if (!v)
            continue;
        if (f->kind == FieldKind::Spin || f->kind == FieldKind::Choice || f->kind == FieldKind::Memo) {
            showText(*f, v->toString());
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            setTicked(b, v->toBool());
        } else if (auto *d = qobject_cast<DateEdit *>(w)) {
            if (v->isNull())
                d->setText(QString());
            else if (v->canConvert<QDateTime>() && v->toDateTime().isValid())
                d->setText(v->toDateTime().date().toString(Qt::ISODate));
            else
                d->setText(v->toString().left(10));
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (f->kind == FieldKind::Text)
                showText(*f, v->toString());
            else
                e->setText(numberText(v->toDouble(), *f));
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
        QWidget *w = control(fieldKey(*f));
        const tovix::data::Field *field = ds->findField(QLatin1String(f->list ? f->list->column : f->column));
        if (!field)
            continue;
        if (f->list) {
            const QStringList places = listPlaces(*f->list, field->asString());
            if (f->place >= 0 && f->place < places.size())
                showText(*f, places[f->place]);
            continue;
        }
        if (f->kind == FieldKind::Spin || f->kind == FieldKind::Choice || f->kind == FieldKind::Memo)
            showText(*f, field->asString());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            setTicked(b, field->asBoolean());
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
        if (f->list) {
            if (auto *field = ds->findField(QLatin1String(f->list->column)))
                field->setValue(valueOf(v, QLatin1String(f->list->column)));
            continue;
        }
        auto *field = ds->findField(QLatin1String(f->column));
        if (!field)
            continue;
        const QString text = valueOf(v, QLatin1String(f->column));
        switch (f->kind) {
        case FieldKind::Check:
        case FieldKind::Radio:
            field->setValue(text == QLatin1String("1"));
            break;
        case FieldKind::Number:
            field->setValue(text.trimmed().toDouble());
            break;
        case FieldKind::Spin:
            field->setValue(text.trimmed().toInt());
            break;
        case FieldKind::Date:
            field->setValue(text.isEmpty() ? QVariant() : QVariant(QDate::fromString(text.left(10), Qt::ISODate)));
            break;
        case FieldKind::Text:
        case FieldKind::Choice:
        case FieldKind::Memo:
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
        QWidget *w = control(fieldKey(*f));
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
