#pragma once
// An answer as one text to compare: its rows' cells joined with ',', the
// rows with ';'; the answer's text when it brought no rows.
#include "platform/dataserver/protocol.h"

#include <QStringList>

namespace tovix::dataserver::testing {

inline QString answerText(const Response &r)
{
    if (!r.ok() || !r.rows)
        return r.text;
    QStringList rows;
    for (const auto &row : r.rows->rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << v.toString();
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char(';'));
}

} // namespace tovix::dataserver::testing
