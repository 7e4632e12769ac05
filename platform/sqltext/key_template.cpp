/*
 * Fills a statement template with one quoted key in a single left-to-right scan. It copies the
 * text between marks and never rescans the key text it has inserted.
 */
#include "platform/sqltext/key_template.h"

#include "platform/sqltext/sql_literal.h"

namespace tovix::sqltext {

QString withQuotedKey(const QString &templateText, const QString &key)
{
    const QString quoted = QuotedStr(key);
    QString out;
    out.reserve(templateText.size() + quoted.size());
    qsizetype from = 0;
    // The loop stops before the last character, so a lone % at the end is kept as written.
    for (qsizetype i = 0; i + 1 < templateText.size(); ++i) {
        if (templateText[i] != u'%' || (templateText[i + 1] != u'S' && templateText[i + 1] != u's'))
            continue;
        out += QStringView(templateText).mid(from, i - from);
        out += quoted;
        from = i + 2;
        ++i;
    }
    out += QStringView(templateText).mid(from);
    return out;
}

} // namespace tovix::sqltext
