/*
 * Checks the built library against the generator: after loading, every picture from allPictures
 * must be found under its name with the size the generator renders. It also checks the fallback of
 * the one-argument moduleIcon and the group of sample codes, including the edges of the 2xx
 * ranges. The empty folder argument makes the loader look next to the test program.
 */
#include "resources/generate/picture_painter.h"
#include "resources/tovixres.h"

#include <gtest/gtest.h>

using namespace tovix::res;

TEST(TovixRes, LoadedLibraryHoldsEveryPicture)
{
    QString error;
    ASSERT_TRUE(loadTovixRes({}, &error)) << error.toStdString();
    // This returns through g_loaded without opening the library again.
    EXPECT_TRUE(loadTovixRes()); // a second load is harmless
    for (const auto &pic : allPictures()) {
        const QPixmap p = picture(pic.name);
        ASSERT_FALSE(p.isNull()) << pic.name.toStdString();
        EXPECT_EQ(p.size(), pic.image.size()) << pic.name.toStdString();
    }
    EXPECT_TRUE(picture("NO_SUCH").isNull());
}

TEST(TovixRes, ModuleIconFallsBackToItsMenuGroup)
{
    ASSERT_TRUE(loadTovixRes());
    // The one-argument moduleIcon is the loader's QIcon version, not the generator's two-argument
    // painter.
    EXPECT_FALSE(moduleIcon(201).isNull());
    // 999/100 is 9 and a picture "9" exists; 555 falls back to "5", which is never generated.
    EXPECT_FALSE(moduleIcon(999).isNull()); // no own picture: the 9 group's
    EXPECT_TRUE(moduleIcon(555).isNull());  // no group 5
}

TEST(TovixRes, CodesFallIntoTheirGroups)
{
    struct Case { int code; IconGroup group; } cases[] = {
        {101, IconGroup::Base},   {125, IconGroup::Base},  {197, IconGroup::Trade}, {198, IconGroup::Trade},
        {201, IconGroup::Trade},  {214, IconGroup::Trade}, {217, IconGroup::Stock}, {242, IconGroup::Stock},
        {271, IconGroup::Trade},  {283, IconGroup::Stock}, {631, IconGroup::Finance}, {717, IconGroup::Pos},
        {901, IconGroup::System}, {4, IconGroup::Stock},   {7, IconGroup::Pos},
    };
    for (const Case &c : cases)
        EXPECT_EQ(groupOfCode(c.code), c.group) << c.code;
}
