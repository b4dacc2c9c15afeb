/*
 * Holds key cases as data that two kinds of tests share. Each case names a starting state, one
 * KeyStroke and the state expected after it. IPAddrKey also records mayEdit, a flag the tests
 * check alongside the state. A MaskKey with no after state expects the mask rules to leave the key
 * to the control. The tables are inline constants, so every file that includes the header refers
 * to the same objects, and PrintTo lets gtest name a case by its description.
 */
#pragma once

// The setup dialog's edit controls, key by key: what one key stroke does to the address
// editor's triplets and to the masked edit's text. The rules' tests check the rules against
// these; the native controls' tests type the same keys on the real controls.

#include "setup/IPAddrEditRules.h"
#include "setup/MaskEditRules.h"

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace dialora::EditKeyCases {

struct IPAddrKey {
    const char *name;
    IPAddrEditState before;
    KeyStroke stroke;
    IPAddrEditState after;
    bool mayEdit;
};

inline void PrintTo(const IPAddrKey &c, std::ostream *stream)
{
    *stream << c.name;
}

// The second triplet is empty, which the period case relies on.
inline const std::array<std::string, IPAddrEditState::kTriplets> kAddress{"10", "", "100", "200"};

// In each state, the number after the triplets picks a triplet and the two numbers after it are
// positions inside that triplet. For example, Backspace at position 0 of triplet 2 takes the last
// character off "168" and leaves triplet 1 with both positions at its new end, 2.
inline const std::vector<IPAddrKey> kIPAddrKeys{
    {"right at the end crosses", {kAddress, 0, 2, 2}, {EditKey::Right}, {kAddress, 1, 0, 0}, false},
    {"right over a selection ending at the end stays",
     {kAddress, 2, 3, 0},
     {EditKey::Right},
     {kAddress, 2, 3, 0},
     false},
    {"left over a selection starting at 0 crosses to the end",
     {kAddress, 3, 3, 0},
     {EditKey::Left},
     {kAddress, 2, 3, 3},
     false},
    {"backspace at the start shortens the previous one",
     {{"10", "168", "5", "7"}, 2, 0, 0},
     {EditKey::Backspace},
     {{"10", "16", "5", "7"}, 1, 2, 2},
     true},
    {"backspace into an empty previous one",
     {{"", "4", "", ""}, 1, 0, 0},
     {EditKey::Backspace},
     {{"", "4", "", ""}, 0, 0, 0},
     true},
    {"a space in a filled triplet selects the next",
     {kAddress, 2, 3, 3},
     {EditKey::Space},
     {kAddress, 3, 3, 0},
     false},
    {"a period in an empty triplet stays",
     {kAddress, 1, 0, 0},
     {EditKey::Period},
     {kAddress, 1, 0, 0},
     false},
    {"a plain digit edits", {kAddress, 0, 1, 1}, {EditKey::Digit, '4'}, {kAddress, 0, 1, 1}, true},
    {"a shifted digit does not",
     {kAddress, 0, 1, 1},
     {EditKey::Digit, '4', true},
     {kAddress, 0, 1, 1},
     false},
    {"Ctrl alone refuses nothing",
     {kAddress, 0, 1, 1},
     {EditKey::Control, 0, false, false, true},
     {kAddress, 0, 1, 1},
     true},
    {"a letter does not edit", {kAddress, 0, 1, 1}, {EditKey::Other}, {kAddress, 0, 1, 1}, false},
};

struct MaskKey {
    const char *name;
    MaskEditState before;
    KeyStroke stroke;
    // Nothing when the key is left to the edit control.
    std::optional<MaskEditState> after;
};

inline void PrintTo(const MaskKey &c, std::ostream *stream)
{
    *stream << c.name;
}

// In the KeyStroke braces the second member is the typed character, the third flag is Shift and
// the fifth is Ctrl, as the case names show.
inline const KeyStroke kDigit7{EditKey::Digit, '7'};
inline const KeyStroke kPeriod{EditKey::Period};
inline const KeyStroke kDelete{EditKey::Delete};

inline const std::vector<MaskKey> kMaskKeys{
    {"a digit before a dot steps over it",
     {"12 .   .   .   ", 2, 2},
     kDigit7,
     MaskEditState{"127.   .   .   ", 4, 4}},
    {"a digit on a dot fills the position after it",
     {"123.   .   .   ", 3, 3},
     kDigit7,
     MaskEditState{"123.7  .   .   ", 5, 5}},
    {"a digit at the end changes nothing",
     {"123.456.789.012", 15, 15},
     kDigit7,
     MaskEditState{"123.456.789.012", 15, 15}},
    {"a digit empties the selection first",
     {"123.456.789.012", 2, 6},
     kDigit7,
     MaskEditState{"127.  6.789.012", 4, 4}},
    {"a period jumps past the next dot",
     {"123.456.789.012", 1, 1},
     kPeriod,
     MaskEditState{"123.456.789.012", 4, 4}},
    {"a period right after a dot stays",
     {"123.456.789.012", 4, 4},
     kPeriod,
     MaskEditState{"123.456.789.012", 4, 4}},
    {"a period in the last group stays",
     {"123.456.789.012", 13, 13},
     kPeriod,
     MaskEditState{"123.456.789.012", 13, 13}},
    {"a space is refused but empties a selection",
     {"123.456.789.012", 0, 2},
     {EditKey::Space},
     MaskEditState{"  3.456.789.012", 0, 0}},
    {"Delete empties the position at the caret",
     {"123.456.789.012", 5, 5},
     kDelete,
     MaskEditState{"123.4 6.789.012", 5, 5}},
    {"Delete on a dot changes nothing",
     {"123.456.789.012", 3, 3},
     kDelete,
     MaskEditState{"123.456.789.012", 3, 3}},
    {"Delete empties a selection across a dot, the caret at its start",
     {"123.456.789.012", 6, 2},
     kDelete,
     MaskEditState{"12 .  6.789.012", 2, 2}},
    {"Backspace changes nothing, whatever the modifiers",
     {"123.456.789.012", 6, 6},
     {EditKey::Backspace, 0, false, false, true},
     MaskEditState{"123.456.789.012", 6, 6}},
    {"Ctrl and a digit is the control's",
     {"123.456.789.012", 0, 0},
     {EditKey::Digit, '1', false, false, true},
     std::nullopt},
    {"Shift and Delete is the control's",
     {"123.456.789.012", 0, 0},
     {EditKey::Delete, 0, true},
     std::nullopt},
    {"an arrow is the control's", {"123.456.789.012", 0, 0}, {EditKey::Right}, std::nullopt},
    {"a text without the mask is the control's", {"42", 0, 0}, kDigit7, std::nullopt},
};

} // namespace dialora::EditKeyCases
