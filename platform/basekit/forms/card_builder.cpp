#include "platform/basekit/forms/card_builder.h"

#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/form_support.h"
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
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tovix::basekit {

using tovix::widgets::TLinkEdit;
using tovix::data::ClientDataSet;
using tovix::widgets::DateEdit;

namespace {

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

} // namespace

CardBuilder::CardBuilder(TFrm_Base_Common &form, QWidget *parent, QGridLayout *grid, int pairsPerRow)
    : form_(form), parent_(parent), grid_(grid ? grid : new QGridLayout(parent)),
      pairsPerRow_(pairsPerRow < 1 ? 1 : pairsPerRow)
{
}

void CardBuilder::nextCell(int span)
{
    if (col_ > 0 && col_ + span > pairsPerRow_) {
        ++row_;
        col_ = 0;
    }
}

QLabel *CardBuilder::place(const QString &caption, QWidget *control, int span)
{
    span = std::min(std::max(span, 1), pairsPerRow_);
    nextCell(span);
    auto *label = new QLabel(caption, parent_);
    label->setBuddy(control);
    grid_->addWidget(label, row_, col_ * 2);
    grid_->addWidget(control, row_, col_ * 2 + 1, 1, span * 2 - 1);
    col_ += span;
    if (col_ >= pairsPerRow_) {
        ++row_;
        col_ = 0;
    }
    return label;
}

QWidget *CardBuilder::addField(const FieldDescription &f)
{
    const QString caption = QString::fromUtf8(f.caption);
    QWidget *control = nullptr; // what stands in the grid
    QWidget *w = nullptr;       // the control of the column
    if (f.kind == FieldKind::Check) {
        auto *c = new QCheckBox(caption, parent_);
        nextCell(f.span);
        grid_->addWidget(c, row_, col_ * 2 + 1);
        if (++col_ >= pairsPerRow_) {
            ++row_;
            col_ = 0;
        }
        w = c;
    } else {
        if (f.lookup) {
            QLabel *name = nullptr;
            auto [e, box] = linkEditBox(form_, parent_, f.object, f.lookup->lookupKind, 0, name, f.nameLabel);
            name->setMinimumWidth(120);
            nameLabels_[upper(f.column)] = name;
            control = box;
            w = e;
        } else if (f.kind == FieldKind::Date) {
            w = new DateEdit(parent_);
        } else {
            auto *e = new QLineEdit(parent_);
            if (f.upperCase)
                e->setValidator(new UpperCaseValidator(e));
            w = e;
        }
        QLabel *label = place(caption, control ? control : w, f.span);
        if (auto *link = qobject_cast<TLinkEdit *>(w))
            link->DispLabelForId = label;
        if (*f.hint) {
            int row = 0, col = 0, rs = 0, cs = 0;
            grid_->getItemPosition(grid_->indexOf(control ? control : w), &row, &col, &rs, &cs);
            grid_->addWidget(new QLabel(QString::fromUtf8(f.hint), parent_), row, col + cs);
            // The hint takes the rest of its row.
            if (col_ > 0) {
                ++row_;
                col_ = 0;
            }
        }
    }
    w->setObjectName(QString::fromLatin1(f.object));
    w->setProperty("Caption", messageCaptionOf(f));
    controls_[upper(f.column)] = w;
    fields_.push_back(&f);
    return w;
}

QLabel *CardBuilder::addOwnField(const FieldDescription &f, QLineEdit *edit, QWidget *placed)
{
    edit->setObjectName(QString::fromLatin1(f.object));
    edit->setProperty("Caption", messageCaptionOf(f));
    if (f.upperCase)
        edit->setValidator(new UpperCaseValidator(edit));
    QLabel *label = place(QString::fromUtf8(f.caption), placed ? placed : edit, f.span);
    controls_[upper(f.column)] = edit;
    fields_.push_back(&f);
    return label;
}

void CardBuilder::addFields(const std::vector<FieldDescription> &fields)
{
    for (const FieldDescription &f : fields)
        addField(f);
}

void CardBuilder::limitStoredLengths(const tovix::ResultSet &shape)
{
    for (const FieldDescription *f : fields_) {
        QLineEdit *e = edit(QLatin1String(f->column));
        const int c = shape.columnIndex(QLatin1String(f->column));
        if (!e || f->kind != FieldKind::Text || c < 0)
            continue;
        const int size = shape.columns[size_t(c)].size;
        const int limit = f->storedLength > 0 && (size <= 0 || f->storedLength < size) ? f->storedLength : size;
        if (limit > 0)
            tovix::widgets::limitStoredLength(e, limit);
    }
}

void CardBuilder::readStoredLengths(const QString &table)
{
    QStringList columns;
    for (const FieldDescription *f : fields_)
        if (f->kind == FieldKind::Text)
            columns << QString::fromLatin1(f->column);
    if (columns.isEmpty())
        return;
    tovix::ResultSet shape;
    if (!form_.opensql(shape, QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from ") + table +
                                  QStringLiteral(" where 1=0")))
        throw tovix::SilentAbort();
    limitStoredLengths(shape);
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
            if (const auto n = valueOf(QString::fromLatin1(f->lookup->name)))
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
            if (auto *nameField = ds->findField(QLatin1String(f->lookup->name)))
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
            if (auto *nameField = ds->findField(QLatin1String(f->lookup->name)))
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
            if (f->notBlank)
                CheckBlank(e->text(), caption);
            if (f->kind == FieldKind::Number)
                CheckFloatCanZero(e->text(), caption);
            if (f->kind == FieldKind::Date && !isBlankDate(e->text()))
                CheckDate(e->text(), caption);
        });
        if (auto *link = qobject_cast<TLinkEdit *>(w); link && f->lookup)
            checkOn(link, [this, link] { form_.CheckId(link); });
    }
}

} // namespace tovix::basekit
