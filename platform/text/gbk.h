#pragma once
// Code page 936 (GBK) text: every 8-bit text of the system (files, settings,
// SQL on the wire, receipts) is GBK; inside the program text is QString.
#include <QByteArray>
#include <QString>

namespace tovix::text {

QByteArray toGbk(const QString &s);
QString fromGbk(const QByteArray &bytes);

} // namespace tovix::text
