#include "platform/widgets/support/delphi_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace tovix::widgets {

namespace {

QColor systemColor(unsigned index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 5: return pal.color(QPalette::Base);             // window background
    case 8: return pal.color(QPalette::Text);             // window text
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    case 15:                                              // button face
    default: return pal.color(QPalette::Button);
    }
}

} // namespace

QColor delphiColor(std::uint32_t bgr)
{
    const unsigned high = bgr >> 24;
    if (high == 0xFF || high == 0x80)
        return systemColor(bgr & 0xFF);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::uint32_t toDelphiColor(const QColor &color)
{
    return std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) |
           (std::uint32_t(color.blue()) << 16);
}

} // namespace tovix::widgets
