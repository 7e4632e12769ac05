#include "platform/core/variant_types.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(VariantTypes, IntegerAndNumberTypes)
{
    const struct {
        QVariant value;
        bool integer;
        bool number;
    } cases[] = {
        {QVariant(int(-1)), true, true},
        {QVariant(uint(1)), true, true},
        {QVariant(qlonglong(1)), true, true},
        {QVariant(qulonglong(1)), true, true},
        {QVariant::fromValue(short(1)), true, true},
        {QVariant::fromValue(ushort(1)), true, true},
        {QVariant::fromValue(std::int64_t(1)), true, true}, // long on 64-bit Linux
        {QVariant::fromValue(ulong(1)), true, true},
        {QVariant::fromValue(char('A')), true, true},
        {QVariant::fromValue(static_cast<signed char>(-3)), true, true},
        {QVariant::fromValue(static_cast<unsigned char>(200)), true, true},
        {QVariant(1.5), false, true},
        {QVariant(1.5f), false, true},
        {QVariant(true), false, false},
        {QVariant(QChar(u'x')), false, false},
        {QVariant(QStringLiteral("12")), false, false},
        {QVariant(QByteArray("12")), false, false},
        {QVariant(QDate(2024, 1, 2)), false, false},
        {QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4))), false, false},
        {QVariant(), false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tovix::isIntegerType(c.value.typeId()), c.integer) << c.value.typeName();
        EXPECT_EQ(tovix::isNumberType(c.value.typeId()), c.number) << c.value.typeName();
    }
}

} // namespace
