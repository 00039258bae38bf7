#pragma once
#include <QColor>
#include <cstdint>

namespace tolva {

// VB colour values are &H00BBGGRR: red in the lowest byte.
inline QColor vbColor(std::uint32_t bbggrr)
{
    return QColor(static_cast<int>(bbggrr & 0xFF), static_cast<int>((bbggrr >> 8) & 0xFF),
        static_cast<int>((bbggrr >> 16) & 0xFF));
}

// The colours the data-entry windows share.
namespace vbcolors {
inline constexpr std::uint32_t FocusBack = 0x9CFFFF; // focused text box or button
inline constexpr std::uint32_t White = 0xFFFFFF; // text box after leaving
inline constexpr std::uint32_t ButtonBack = 0xE0E0E0; // button after leaving
inline constexpr std::uint32_t LockedBack = 0xE0FEFE; // a locked field of a form in view mode
inline constexpr std::uint32_t ReadOnlyBack = 0xC0FFFF; // FormReadOnly
// Caption label of the focused field: a darker red than &H0000FF, which stands out less than
// 3:1 on the light window colours.
inline constexpr std::uint32_t CaptionFocus = 0x0000C0;
inline constexpr std::uint32_t CaptionNormal = 0x404040;
} // namespace vbcolors

} // namespace tolva
