#include "platform/widgets/support/delphi_color.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

using namespace tovix::widgets;

TEST(DelphiColor, BgrNumbersBecomeRgb)
{
    struct Case {
        std::uint32_t bgr;
        QColor rgb;
    } cases[] = {
        {0xF4F1F0, QColor(0xF0, 0xF1, 0xF4)}, {0xECFFFF, QColor(0xFF, 0xFF, 0xEC)},
        {0x404000, QColor(0x00, 0x40, 0x40)}, {dc::clBlue, QColor(0, 0, 255)},
        {dc::clRed, QColor(255, 0, 0)},       {0xC08000, QColor(0x00, 0x80, 0xC0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(delphiColor(c.bgr), c.rgb) << std::hex << c.bgr;
        EXPECT_EQ(toDelphiColor(c.rgb), c.bgr);
    }
}

TEST(DelphiColor, SystemColoursComeFromThePalette)
{
    const QPalette pal = QGuiApplication::palette();
    EXPECT_EQ(delphiColor(dc::clWindow), pal.color(QPalette::Base));
    EXPECT_EQ(delphiColor(dc::clHighlight), pal.color(QPalette::Highlight));
    EXPECT_EQ(delphiColor(dc::clBtnFace), pal.color(QPalette::Button));
}
