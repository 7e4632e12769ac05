/*
 * Turns a FilterDescription and what was typed (FilterInput) into a FilterOutcome: an SQL
 * condition and a description, or a refusal naming the control to focus. All refusals are checked
 * first, so a refused outcome carries no condition or description. The condition is built in a
 * fixed order: dates, kinds, then Equal, Range and Like entries. The description follows the
 * entries' order, with the dates placed by datesDescribedFirst. FilterDescription::hold keeps
 * run-time texts alive for the const char* fields.
 */
#include "platform/basekit/forms/filter_description.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

namespace tovix::basekit {

namespace {

// A missing object reads as empty, and the text is trimmed, so a blank-only entry counts as empty
// everywhere below.
QString text(const FilterInput &in, const char *object)
{
    const auto it = in.texts.find(QString::fromLatin1(object));
    return it == in.texts.end() ? QString() : it->second.trimmed();
}

QString utf8(const char *s) { return QString::fromUtf8(s); }

FilterOutcome refused(const char *message, const QString &object)
{
    FilterOutcome out;
    out.refusal = utf8(message);
    out.refusedObject = object;
    return out;
}

} // namespace

FilterOutcome filterCondition(const FilterDescription &f, const FilterInput &in)
{
    // An empty dateColumn means a filter without dates, so the order of the dates is not checked.
    if (*f.dateColumn && in.from > in.to)
        return refused("开始日期不能大于结束日期!", QStringLiteral("BDATE"));
    for (const FilterEntry &e : f.entries) {
        const QString value = text(in, e.field.object);
        // Only entries with a whole-number refusal are checked, and an empty value passes; toInt's
        // flag rejects "1.5" or "12a" but accepts "-3".
        if (!*e.wholeNumberRefusal || value.isEmpty())
            continue;
        bool whole = false;
        value.toInt(&whole);
        if (!whole)
            return refused(e.wholeNumberRefusal, QString::fromLatin1(e.field.object));
    }
    const FilterKinds &k = f.kinds;
    QString kindWords;
    QStringList kindTerms;
    // A ticked box adds its word and one term ORing its values; values A and B on column K give
    // (K=…) or (K=…).
    if (*k.column) {
        const QString column = QString::fromLatin1(k.column);
        for (const FilterKind &box : k.boxes) {
            if (in.unticked.contains(QString::fromLatin1(box.object)))
                continue;
            kindWords += utf8(box.description);
            QStringList is;
            for (const char *v : box.values)
                is << "(" + column + "=" + QuotedStr(QString::fromUtf8(v)) + ")";
            kindTerms << is.join(QStringLiteral(" or "));
        }
        // Refused only when a tick is demanded; the focus goes to the first box, or nowhere when
        // there are no boxes.
        if (kindTerms.isEmpty() && *k.noneTickedRefusal)
            return refused(k.noneTickedRefusal,
                           k.boxes.empty() ? QString() : QString::fromLatin1(k.boxes.front().object));
    }

    FilterOutcome out;
    QString dates;
    if (*f.dateColumn) {
        dates = *f.dateDescription
                    ? utf8(f.dateDescription).arg(dateText(in.from), dateText(in.to))
                    : dateRangeCaption(utf8(f.dateTitle), in.from, in.to);
        const QString column = QString::fromLatin1(f.dateColumn);
        // With dateToInclusive the to-date is compared with <=; otherwise dateRangeCondition
        // covers the whole to-day by comparing below the next day.
        out.condition = f.dateToInclusive ? "(" + column + ">=" + sqlDate(in.from) + ") AND (" + column +
                                                "<=" + sqlDate(in.to) + ") "
                                          : dateRangeCondition(column, in.from, in.to);
    }
    if (f.datesDescribedFirst)
        out.description += dates;
    for (const FilterEntry &e : f.entries) {
        const QString value = text(in, e.field.object);
        // A range is described when either end is given, and the description receives both ends,
        // one possibly empty.
        if (e.match == FilterMatch::Range) {
            const QString to = text(in, e.toObject);
            if ((!value.isEmpty() || !to.isEmpty()) && *e.description)
                out.description += utf8(e.description).arg(value, to);
        } else if (!value.isEmpty() && *e.description) {
            out.description += utf8(e.description).arg(value);
        }
    }
    if (!f.datesDescribedFirst)
        out.description += dates;
    if (*k.column && *k.description)
        out.description += utf8(k.description).arg(kindWords);

    if (!kindTerms.isEmpty())
        out.condition += (out.condition.isEmpty() ? QStringLiteral("(") : QStringLiteral(" and (")) +
                         kindTerms.join(QStringLiteral(" or ")) + ")";
    // Run once per match kind, so all Equal terms come before all Range terms, and those before
    // all Like terms, whatever the entries' order; entries without a column add nothing.
    auto conditionOf = [&](FilterMatch match) {
        for (const FilterEntry &e : f.entries) {
            if (e.match != match || !*e.column)
                continue;
            const QString column = QString::fromLatin1(e.column);
            const QString value = text(in, e.field.object);
            // With orColumns the value is looked for in several columns, one term per column ORed
            // into one group; nothing is added when the value is empty.
            if (!e.orColumns.empty() && match != FilterMatch::Range) {
                const QString op = match == FilterMatch::Like ? QStringLiteral("like") : QStringLiteral("=");
                QStringList terms{conditionTerm(op, column, value)};
                for (const char *other : e.orColumns)
                    terms << conditionTerm(op, QString::fromLatin1(other), value);
                if (!value.isEmpty())
                    out.condition += (out.condition.trimmed().isEmpty() ? QString() : QStringLiteral(" and ")) +
                                     "(" + terms.join(QStringLiteral(" or ")) + ")";
                continue;
            }
            switch (match) {
            case FilterMatch::Equal:
                Condition_t(out.condition, QStringLiteral("="), column, value);
                break;
            case FilterMatch::Like:
                Condition_t(out.condition, QStringLiteral("like"), column, value);
                break;
            case FilterMatch::Range: {
                // Each end is added on its own, so a range with only a from or only a to still
                // narrows the list.
                auto bound = [&](const QString &op, const QString &v) {
                    if (v.isEmpty())
                        return;
                    const QString term = "(" + column + op + QuotedStr(v) + ")";
                    out.condition += out.condition.isEmpty() ? term : QStringLiteral("  AND ") + term;
                };
                bound(QStringLiteral(">="), value);
                bound(QStringLiteral("<="), text(in, e.toObject));
                break;
            }
            }
        }
    };
    conditionOf(FilterMatch::Equal);
    conditionOf(FilterMatch::Range);
    conditionOf(FilterMatch::Like);
    return out;
}

// Copies the text as UTF-8 into a shared buffer, so the pointer stays valid while this description
// or any copy sharing heldTexts lives.
const char *FilterDescription::hold(const QString &text)
{
    heldTexts.push_back(std::make_shared<const QByteArray>(text.toUtf8()));
    return heldTexts.back()->constData();
}

} // namespace tovix::basekit
