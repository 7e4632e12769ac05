#pragma once
// Code page 936 (GBK) text: every 8-bit text of the system (files, settings,
// SQL on the wire, receipts) is GBK; inside the program text is QString.
// Characters GBK cannot hold become '?'.
#include <QByteArray>
#include <QString>

namespace tovix::text {

QByteArray toGbk(const QString &s);
QString fromGbk(const QByteArray &bytes);
QString fromGbk(const char *data, qsizetype size);

// True for the first byte of a double-byte GBK character (0x81..0xFE).
bool isGbkLeadByte(unsigned char b);

// The longest prefix of at most n bytes that does not split a double-byte
// character. n <= 0 gives an empty array.
QByteArray cutGbkBytes(const QByteArray &bytes, int n);

// A text's length in GBK bytes and its cut to a number of them:
// storedLength and leftStored (platform/text/stored_length.h).

} // namespace tovix::text
