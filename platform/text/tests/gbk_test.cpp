#include "platform/text/gbk.h"
#include <gtest/gtest.h>

TEST(Gbk, RoundTripsChinese)
{
    const QString s = QString::fromUtf8("收银台 POS-01");
    const QByteArray b = tovix::text::toGbk(s);
    EXPECT_EQ(b.left(2).toHex(), QByteArray("cad5"));
    EXPECT_EQ(tovix::text::fromGbk(b), s);
}
