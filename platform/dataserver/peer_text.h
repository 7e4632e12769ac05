#pragma once

#include <QString>

namespace tovix::dataserver {

// Whether a text a peer sent holds a control character or a line break.
inline bool hasControlCharacter(const QString &s)
{
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

} // namespace tovix::dataserver
