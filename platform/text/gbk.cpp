#include "platform/text/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tovix::text {

namespace {

// Opening a converter costs far more than converting a short text: each
// thread keeps one of each, reset before every use.
QStringEncoder &encoder()
{
    thread_local QStringEncoder enc("GBK");
    enc.resetState();
    return enc;
}

QStringDecoder &decoder()
{
    thread_local QStringDecoder dec("GBK");
    dec.resetState();
    return dec;
}

} // namespace

QByteArray toGbk(const QString &s)
{
    return encoder().encode(s);
}

QString fromGbk(const QByteArray &bytes)
{
    return decoder().decode(bytes);
}

QString fromGbk(const char *data, qsizetype size)
{
    return decoder().decode(QByteArrayView(data, size));
}

bool isGbkLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

QByteArray cutGbkBytes(const QByteArray &bytes, int n)
{
    if (n <= 0)
        return {};
    if (n >= bytes.size())
        return bytes;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype len =
            (isGbkLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) ? 2 : 1;
        if (i + len > n)
            break;
        i += len;
    }
    return bytes.left(i);
}

} // namespace tovix::text
