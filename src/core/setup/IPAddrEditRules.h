#pragma once

#include "setup/EditKey.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dialora {

// The address editor as four edit fields, the triplets, and where the caret is. The caret and
// the selection belong to the focused triplet: the selection runs from anchor to caret, none
// when they are equal.
struct IPAddrEditState {
    static constexpr int kTriplets = 4;

    std::array<std::string, kTriplets> triplets;
    int focus = 0;
    int caret = 0;
    int anchor = 0;

    bool operator==(const IPAddrEditState &) const = default;
};

// The keyboard rules of the address editor: the keys move between the triplets as if the
// address were one text. Each triplet edits its own digits as a plain edit field limited to
// three characters; these rules say what happens around that edit, before a key reaches the
// triplet and after the triplet's text changed.
namespace IPAddrEditRules {

inline constexpr int kTripletDigits = 3;
inline constexpr int kMaxTripletValue = 255;

struct KeyResult {
    IPAddrEditState state;
    // Whether the key may change the text of the triplet it then reaches.
    bool mayEdit = true;
};

// Before the key reaches the focused triplet: Right at the end and Left at the start cross the
// dot; Backspace at the start shortens the previous triplet and goes to its end; a period or a
// space in a filled triplet goes on to the next, selected. Only a plain digit, Backspace or
// Delete may edit, and nothing while the left mouse button is held (it may be selecting).
KeyResult KeyDown(const IPAddrEditState &state, const KeyStroke &stroke, bool leftButtonHeld);

struct EditResult {
    IPAddrEditState state;
    // The message to show, empty when there is none.
    std::string entryError;
};

// After the user changed the focused triplet's text: a value above 255 becomes 255, selected,
// with a message; a third digit typed at the end goes on to the next triplet.
EditResult TextEdited(const IPAddrEditState &state);

// Where the caret goes when the editor is entered: the first triplet, selected; by a click on
// dot `dot` (0 to 2), the end of the triplet before it; by a click on the bare panel, the end
// of the last triplet.
IPAddrEditState Entered(const IPAddrEditState &state);
IPAddrEditState DotClicked(const IPAddrEditState &state, int dot);
IPAddrEditState PanelClicked(const IPAddrEditState &state);
// The first triplet's text is selected when the focus leaves the address.
IPAddrEditState Left(const IPAddrEditState &state);

// The four triplets joined by dots, "" when all are empty. It normalizes the triplets it
// reads: an empty one becomes "0" and, unless acceptOctal, a number loses its leading zeros.
std::string ReadText(std::array<std::string, IPAddrEditState::kTriplets> &triplets,
                     bool acceptOctal);
// The triplets that show `text`: all empty for "", the four parts of a dotted IPv4 address
// (decimal parts 0 to 255 without leading zeros), nothing for any other text.
std::optional<std::array<std::string, IPAddrEditState::kTriplets>> TripletsOf(
    std::string_view text);

} // namespace IPAddrEditRules

} // namespace dialora
