#pragma once
// Which QVariant types hold numbers: one answer for the SQL literals, the wire
// and the client dataset.
#include <QMetaType>

namespace tovix {

// A whole number of any width, signed or not; the char types count (their
// toLongLong() is the number, their toString() a character).
constexpr bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A whole number or a binary floating-point one.
constexpr bool isNumberType(int typeId)
{
    return isIntegerType(typeId) || typeId == QMetaType::Double || typeId == QMetaType::Float;
}

} // namespace tovix
