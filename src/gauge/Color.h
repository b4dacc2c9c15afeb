#pragma once

#include <cstdint>

namespace dialora {

// A colour as the settings store it: 0x00BBGGRR. The top byte is ignored when drawing, so
// system-colour references are not resolved.
using TColor = std::uint32_t;
// A colour as the drawing layer takes it: 0xAARRGGBB.
using ARGB = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
// System-colour references: drawn from their low bytes, so the desktop background is nearly black.
inline constexpr TColor clBackground = 0xFF000001;
inline constexpr TColor clWindowText = 0xFF000008;

// A TColor as an opaque ARGB value 0xFFRRGGBB.
constexpr ARGB ArgbFromColor(TColor color)
{
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

inline constexpr ARGB kOpaqueRed = ArgbFromColor(clRed);

} // namespace dialora
