#pragma once

#include "setup/EditKey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dialora {

// The masked numeric edit as text and caret: twelve digit positions in four groups of three
// with the dots kept in the text ("123.456.789.012"), a space for an empty position. The
// selection runs from anchor to caret, none when they are equal.
struct MaskEditState {
    std::string text;
    int caret = 0;
    int anchor = 0;

    bool operator==(const MaskEditState &) const = default;
};

// The editing rules of the masked numeric edit: what a typed key does to the text and the
// caret, and the conversions between the text and its number.
namespace MaskEditRules {

// The mask with every position empty.
inline constexpr std::string_view kEmptyText = "   .   .   .   ";

// Whether `text` has the mask's shape: its length, and the dots in their places.
bool HasMaskShape(std::string_view text);

// What a key press does. A digit, a period or a space is typed (see Typed); Delete empties the
// selected positions, or the one at the caret; Backspace, with any modifiers, changes nothing.
// Nothing, for every other key and for a text without the mask's shape: the edit control's
// own handling (moving the caret, shortcuts) is left to it.
std::optional<MaskEditState> KeyDown(const MaskEditState &state, const KeyStroke &stroke);

// Typed or pasted text. A selection is emptied first. Then from the caret on, each digit fills
// the next position, stepping over a dot; a period moves on past the next dot (once: typed
// right after a dot it does nothing); every other character is left out. The caret ends after
// what was filled, on the next position that is not a dot.
MaskEditState Typed(const MaskEditState &state, std::string_view typed);

// Text to number: spaces count as 0, dots are dropped. Throws ConvertError when what is left
// is not a whole number.
std::int64_t ConvertStr(std::string_view text);
// Number to text in the mask's shape; only the twelve lowest decimal digits appear.
std::string FormattedText(std::uint64_t value);

} // namespace MaskEditRules

} // namespace dialora
