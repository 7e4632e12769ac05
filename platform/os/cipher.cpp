/*
 * Implements the string cipher. schedule folds the key text into 8 bytes and builds fresh DES
 * round keys in each call. EnCryptStr zero-pads the GBK bytes to whole 8-byte blocks and encrypts
 * each block alone into upper-case hex. DeCryptStr reverses this: it parses the hex, decrypts, and
 * cuts at the first zero byte before decoding GBK. The define before the includes silences
 * OpenSSL's deprecation warnings for its DES calls.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/os/cipher.h"

#include "platform/text/gbk.h"
#include "platform/text/ini_file.h"

#include <openssl/des.h>

namespace tovix::os {

namespace {

DES_key_schedule schedule(const QString &keyText)
{
    DesKey key = FoldKeyText(keyText);
    DES_cblock block;
    std::copy(key.begin(), key.end(), block);
    DES_key_schedule ks;
    // The unchecked setter accepts any 8 folded bytes, whatever their parity.
    DES_set_key_unchecked(&block, &ks);
    return ks;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

DesKey FoldKeyText(const QString &keyText)
{
    DesKey key{};
    const QByteArray bytes = text::toGbk(keyText);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Byte i goes into slot (i+1) mod 8, and sums wrap at 256. For example, "AB" puts 0x41 in
        // slot 1 and 0x42 in slot 2; the eighth byte lands in slot 0 and the ninth in slot 1
        // again.
        const size_t slot = static_cast<size_t>((i + 1) % 8);
        key[slot] = static_cast<unsigned char>(key[slot] + static_cast<unsigned char>(bytes[i]));
    }
    return key;
}

QString EnCryptStr(const QString &plain, const QString &keyText)
{
    DES_key_schedule ks = schedule(keyText);
    QByteArray data = text::toGbk(plain);
    // For example, 9 bytes take 2 blocks, which is 16 bytes and 32 hex digits. Empty text still
    // takes one zero block, giving 16 digits.
    const qsizetype blocks = data.isEmpty() ? 1 : (data.size() + 7) / 8;
    data.resize(blocks * 8, '\0');
    QByteArray out(data.size(), Qt::Uninitialized);
    for (qsizetype b = 0; b < blocks; ++b) {
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock *>(data.data() + b * 8),
                        reinterpret_cast<DES_cblock *>(out.data() + b * 8), &ks, DES_ENCRYPT);
    }
    return QString::fromLatin1(out.toHex().toUpper());
}

QString DeCryptStr(const QString &cipher, const QString &keyText)
{
    if (cipher.isEmpty())
        return {};
    QByteArray data;
    for (qsizetype i = 0; i < cipher.size(); i += 2) {
        const int hi = hexValue(cipher[i]);
        if (hi < 0)
            return {};
        if (i + 1 < cipher.size()) {
            const int lo = hexValue(cipher[i + 1]);
            if (lo < 0)
                return {};
            data.append(static_cast<char>(hi * 16 + lo));
        } else {
            // An odd last digit becomes a byte of its own value, so "ABC" gives 0xAB and 0x0C.
            data.append(static_cast<char>(hi));  // a single last digit stands alone
        }
    }
    DES_key_schedule ks = schedule(keyText);
    const qsizetype blocks = (data.size() + 7) / 8;
    // A byte count that is not a multiple of 8 is zero-padded before decrypting.
    data.resize(blocks * 8, '\0');
    QByteArray out(data.size(), Qt::Uninitialized);
    for (qsizetype b = 0; b < blocks; ++b) {
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock *>(data.data() + b * 8),
                        reinterpret_cast<DES_cblock *>(out.data() + b * 8), &ks, DES_DECRYPT);
    }
    // This removes the padding, but a zero byte inside the plain text also ends the result there.
    const qsizetype zero = out.indexOf('\0');
    if (zero >= 0)
        out.truncate(zero);
    return text::fromGbk(out);
}

QString cipherKeyText(const text::IniFile &settings)
{
    const QString key = settings.readString(QStringLiteral("sys"), QStringLiteral("CIPHERKEY"));
    return key.isEmpty() ? QString::fromLatin1(kDefaultCipherKey) : key;
}

} // namespace tovix::os
