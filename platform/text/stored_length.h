#pragma once
// A text's stored length: its bytes in code page 936, as a char/varchar
// column counts them. ASCII takes one byte, a Chinese character two, '€'
// one (0x80); a character the code page lacks is stored as '?' (one byte),
// and the few it drops (zero-width marks, a lone surrogate) take none.
// The engine, the dataset, the edits, the till and the import all measure
// with these functions.
#include <QString>
#include <cstddef>
#include <string_view>

namespace tovix::text {

int storedLength(const QString &s);
// The same for UTF-8 text (the engine's values).
std::size_t storedLength(std::string_view utf8);

// The longest leading part of s whose stored length is at most n bytes;
// never splits a character. n <= 0 gives an empty text.
QString leftStored(const QString &s, int n);
std::string_view leftStored(std::string_view utf8, std::size_t n);

} // namespace tovix::text
