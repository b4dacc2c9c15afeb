/*
 * Edits a fixed-shape mask text: kEmptyText sets which positions are dots, and every other
 * position holds a digit or a blank. Editing overwrites positions instead of inserting, so the
 * text's length and its dots never change. KeyDown sorts keys into typing, which goes to Typed,
 * and Delete, which goes to deleted. Typed first empties any selection, then lets filling work out
 * the characters to write from the caret on. ConvertStr and FormattedText convert between the mask
 * text and a number of up to twelve digits.
 */
#include "setup/MaskEditRules.h"

#include "numeric/Convert.h"

#include <algorithm>

namespace dialora::MaskEditRules {

namespace {

constexpr char kDot = '.';
// A blank marks a digit position that holds no digit.
constexpr char kEmpty = ' ';
constexpr int kLength = int(kEmptyText.size());
constexpr int kGroups = 4;
constexpr int kGroupDigits = 3;

// Dots are judged by the mask's layout, not by the edited text.
bool isDot(int position)
{
    return kEmptyText[position] == kDot;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The first position from `position` on that takes a digit; the end when none does.
int nextDigitPosition(int position)
{
    while (position < kLength && isDot(position))
        ++position;
    return position;
}

// The first dot from `position` on, or nothing.
std::optional<int> nextDot(int position)
{
    for (; position < kLength; ++position) {
        if (isDot(position))
            return position;
    }
    return std::nullopt;
}

// Empties the positions in [from, to); the dots stay.
void empty(std::string &text, int from, int to)
{
    for (int position = from; position < to; ++position) {
        if (!isDot(position))
            text[position] = kEmpty;
    }
}

// Empties the selected positions and collapses the caret and anchor onto the selection's start.
MaskEditState withoutSelection(const MaskEditState &state)
{
    MaskEditState emptied = state;
    const int start = std::min(state.caret, state.anchor);
    empty(emptied.text, start, std::max(state.caret, state.anchor));
    emptied.caret = emptied.anchor = start;
    return emptied;
}

// Without a selection, one position at the caret is emptied and the caret stays; at the end
// nothing changes.
MaskEditState deleted(const MaskEditState &state)
{
    if (state.caret != state.anchor)
        return withoutSelection(state);
    MaskEditState emptied = state;
    empty(emptied.text, state.caret, std::min(state.caret + 1, kLength));
    return emptied;
}

// The positions from `from` on as `typed` fills them, before they are written.
std::string filling(const std::string &text, int from, std::string_view typed)
{
    std::string filled;
    int position = from;
    for (std::size_t next = 0; next < typed.size() && position < kLength;) {
        const char c = typed[next];
        // At a dot position, a dot is written; a typed period is used up there, while any other
        // character waits for the next position.
        if (isDot(position)) {
            filled += kDot;
            ++position;
            if (c == kDot)
                ++next;
            continue;
        }
        ++next;
        if (isDigit(c)) {
            filled += c;
            ++position;
            continue;
        }
        // A lone period typed right after a dot has already crossed it.
        const bool alreadyCrossed = typed.size() == 1 && position > 0 && isDot(position - 1);
        const std::optional<int> dot = c == kDot ? nextDot(position) : std::nullopt;
        if (dot && !alreadyCrossed) {
            filled += text.substr(position, *dot - position + 1);
            position = *dot + 1;
        }
    }
    return filled;
}

char typedCharacter(const KeyStroke &stroke)
{
    switch (stroke.key) {
    case EditKey::Digit:
        return stroke.digit;
    case EditKey::Period:
        return kDot;
    default:
        return kEmpty;
    }
}

} // namespace

bool HasMaskShape(std::string_view text)
{
    if (text.size() != kEmptyText.size())
        return false;
    for (int position = 0; position < kLength; ++position) {
        if (isDot(position) != (text[position] == kDot))
            return false;
    }
    return true;
}

std::optional<MaskEditState> KeyDown(const MaskEditState &state, const KeyStroke &stroke)
{
    // Backspace is returned unchanged, without the shape check.
    if (stroke.key == EditKey::Backspace)
        return state;
    if (!HasMaskShape(state.text))
        return std::nullopt;
    const bool plain = !stroke.shift && !stroke.alt && !stroke.control;
    switch (stroke.key) {
    case EditKey::Digit:
    case EditKey::Period:
    case EditKey::Space:
        if (stroke.alt || stroke.control)
            return std::nullopt;
        // Shift is allowed here, so a shifted digit or period still types.
        return Typed(state, std::string(1, typedCharacter(stroke)));
    case EditKey::Delete:
        if (!plain)
            return std::nullopt;
        return deleted(state);
    default:
        return std::nullopt;
    }
}

MaskEditState Typed(const MaskEditState &state, std::string_view typed)
{
    MaskEditState next = withoutSelection(state);
    const std::string filled = filling(next.text, next.caret, typed);
    next.text.replace(next.caret, filled.size(), filled);
    // A caret that lands on a dot moves past it to the next digit position.
    next.caret = next.anchor = nextDigitPosition(next.caret + int(filled.size()));
    return next;
}

// Blanks count as 0 and dots are dropped, so a group "1 2" reads as 102.
std::int64_t ConvertStr(std::string_view text)
{
    std::string digits;
    for (char c : text) {
        if (c != kDot)
            digits += c == kEmpty ? '0' : c;
    }
    return StrToInt64(digits);
}

// Fills from the last digit backwards, so digits beyond the twelve positions are dropped. For
// example, 1234 ends in "001.234".
std::string FormattedText(std::uint64_t value)
{
    std::string text = std::string(kEmptyText);
    for (int group = kGroups - 1; group >= 0; --group) {
        for (int digit = kGroupDigits - 1; digit >= 0; --digit) {
            text[group * (kGroupDigits + 1) + digit] = char('0' + value % 10);
            value /= 10;
        }
    }
    return text;
}

} // namespace dialora::MaskEditRules
