#include "platform/text/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tovix::text {

QByteArray toGbk(const QString &s)
{
    QStringEncoder enc("GBK");
    return enc.encode(s);
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

} // namespace tovix::text
