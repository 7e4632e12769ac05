#pragma once
// String cipher: single DES (ECB) over the GBK bytes of the text, written as
// upper-case hexadecimal (16 digits per 8-byte block).
// The key text is folded into the 8 key bytes by adding each byte's code to
// key byte (position mod 8), positions counted from 1.
// Round keys live only inside each call, so any thread may use the cipher.
#include <QString>

#include <array>

namespace tovix::text {
class IniFile;
}

namespace tovix::os {

using DesKey = std::array<unsigned char, 8>;

DesKey FoldKeyText(const QString &keyText);

// The plain text is zero-filled to whole blocks; "" gives one block.
QString EnCryptStr(const QString &plain, const QString &keyText);

// "" for empty or non-hexadecimal input; the result ends at its first zero byte.
QString DeCryptStr(const QString &cipher, const QString &keyText);

// The key text of the client's announcement: key CIPHERKEY of section sys in
// the settings file, "QUERN" when missing or empty.
QString cipherKeyText(const text::IniFile &settings);

inline constexpr const char *kDefaultCipherKey = "QUERN";

} // namespace tovix::os
