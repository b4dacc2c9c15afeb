#pragma once

#include <QColor>

namespace dialora {

// A colour as the settings store it: 0x00BBGGRR. The top byte is ignored when drawing, so
// system-colour references are not resolved.
using TColor = quint32;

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

inline QColor toQColor(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

} // namespace dialora
