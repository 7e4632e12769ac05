#pragma once
// On Unix a Qt application object takes the environment's locale for the C
// library, and in a locale with a decimal comma strtod("3.50") reads 3 and
// printf writes "3,50". Numbers in SQL text, in the engine, in files and on
// the wire are always written with '.', so every program calls this right
// after creating its application object. Qt's own number texts (QLocale)
// are not affected.
#include <clocale>

namespace tovix {

inline void useCNumbers()
{
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace tovix
