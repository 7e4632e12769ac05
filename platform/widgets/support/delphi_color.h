#pragma once
// Colours as the forms give them: $BBGGRR numbers (blue in the high byte), or a
// system colour (high byte $FF or $80, low byte the system colour index).
#include <QColor>
#include <cstdint>

namespace tovix::widgets {

// The one conversion from a $BBGGRR value (or a system colour) to a QColor.
QColor delphiColor(std::uint32_t bgr);

// QColor back to $BBGGRR (alpha dropped).
std::uint32_t toDelphiColor(const QColor &color);

// Named colours of the forms, as $BBGGRR values.
namespace dc {
inline constexpr std::uint32_t clBlack = 0x000000;
inline constexpr std::uint32_t clMaroon = 0x000080;
inline constexpr std::uint32_t clGreen = 0x008000;
inline constexpr std::uint32_t clOlive = 0x008080;
inline constexpr std::uint32_t clNavy = 0x800000;
inline constexpr std::uint32_t clPurple = 0x800080;
inline constexpr std::uint32_t clTeal = 0x808000;
inline constexpr std::uint32_t clGray = 0x808080;
inline constexpr std::uint32_t clSilver = 0xC0C0C0;
inline constexpr std::uint32_t clRed = 0x0000FF;
inline constexpr std::uint32_t clLime = 0x00FF00;
inline constexpr std::uint32_t clYellow = 0x00FFFF;
inline constexpr std::uint32_t clBlue = 0xFF0000;
inline constexpr std::uint32_t clFuchsia = 0xFF00FF;
inline constexpr std::uint32_t clAqua = 0xFFFF00;
inline constexpr std::uint32_t clWhite = 0xFFFFFF;
// System colours.
inline constexpr std::uint32_t clBtnFace = 0xFF00000F;
inline constexpr std::uint32_t clWindow = 0xFF000005;
inline constexpr std::uint32_t clWindowText = 0xFF000008;
inline constexpr std::uint32_t clHighlight = 0xFF00000D;
inline constexpr std::uint32_t clHighlightText = 0xFF00000E;
inline constexpr std::uint32_t clBtnText = 0xFF000012;
inline constexpr std::uint32_t clGrayText = 0xFF000011;
inline constexpr std::uint32_t clInfoBk = 0xFF000018;
} // namespace dc

} // namespace tovix::widgets
