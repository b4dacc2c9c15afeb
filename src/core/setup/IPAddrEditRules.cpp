/*
 * Implements the address editor's rules as functions that take a state and return a new one,
 * leaving the given state unchanged. KeyDown runs before a key reaches the focused triplet, and
 * crosses dots through crossed. TextEdited runs after the triplet's text changed, and either
 * clamps the value or moves on to the next triplet. The entry and leave functions only place
 * focus, caret and selection, all through focusTriplet. ReadText and TripletsOf convert between
 * the four triplets and dotted address text.
 */
#include "setup/IPAddrEditRules.h"

#include "link/IPAddrUtils.h"
#include "numeric/Convert.h"

#include <algorithm>

namespace dialora::IPAddrEditRules {

namespace {

// Index of the last triplet, 3.
constexpr int kLast = IPAddrEditState::kTriplets - 1;

enum class Caret { AtStart, AtEnd, SelectAll };

int lengthOf(const IPAddrEditState &state, int index)
{
    return int(state.triplets[index].size());
}

// SelectAll puts the caret at the end with the anchor at 0, so the whole text is selected; the
// other two leave anchor equal to caret, so nothing is selected. For example, triplet "12" with
// SelectAll gives caret 2, anchor 0.
IPAddrEditState focusTriplet(IPAddrEditState state, int index, Caret caret)
{
    state.focus = index;
    const int end = lengthOf(state, index);
    state.caret = caret == Caret::AtStart ? 0 : end;
    state.anchor = caret == Caret::SelectAll ? 0 : state.caret;
    return state;
}

// The caret as the crossing rules see it: with a selection, its start, so that a triplet
// whose text is selected stands at its start, not at its end.
int crossingCaret(const IPAddrEditState &state)
{
    return std::min(state.caret, state.anchor);
}

// Any modifier, or a held left button, forbids editing; a lone Shift or Control key never gets
// here because KeyDown answers it first.
bool mayEdit(const KeyStroke &stroke, bool leftButtonHeld)
{
    if (stroke.shift || stroke.alt || stroke.control || leftButtonHeld)
        return false;
    return stroke.key == EditKey::Digit || stroke.key == EditKey::Backspace
        || stroke.key == EditKey::Delete;
}

// The cases are tested in order and the first match wins. Only Backspace changes a text, and then
// only the previous triplet's. A period or space in an empty triplet leaves the state as it is.
IPAddrEditState crossed(const IPAddrEditState &state, EditKey key)
{
    const int index = state.focus;
    const int caret = crossingCaret(state);
    const bool hasNext = index < kLast;
    const bool hasPrevious = index > 0;
    if (key == EditKey::Right && hasNext && caret == lengthOf(state, index))
        return focusTriplet(state, index + 1, Caret::AtStart);
    if (key == EditKey::Left && hasPrevious && caret == 0)
        return focusTriplet(state, index - 1, Caret::AtEnd);
    if (key == EditKey::Backspace && hasPrevious && caret == 0) {
        IPAddrEditState shortened = state;
        std::string &previous = shortened.triplets[index - 1];
        // An empty previous triplet only takes the focus.
        if (!previous.empty())
            previous.pop_back();
        return focusTriplet(shortened, index - 1, Caret::AtEnd);
    }
    if ((key == EditKey::Period || key == EditKey::Space) && hasNext
        && !state.triplets[index].empty())
        return focusTriplet(state, index + 1, Caret::SelectAll);
    return state;
}

} // namespace

KeyResult KeyDown(const IPAddrEditState &state, const KeyStroke &stroke, bool leftButtonHeld)
{
    // A lone Shift or Control leaves the state unchanged and may still edit.
    if (stroke.key == EditKey::Shift || stroke.key == EditKey::Control)
        return {state, true};
    // The key still reaches the triplet it leaves the focus in (a moving caret is wanted).
    return {crossed(state, stroke.key), mayEdit(stroke, leftButtonHeld)};
}

EditResult TextEdited(const IPAddrEditState &state)
{
    const int index = state.focus;
    const std::string &text = state.triplets[index];
    // The early return means a clamped value never moves on to the next triplet. For example,
    // "300" becomes "255", selected, with the message "300 is not a valid entry...".
    if (!text.empty() && StrToInt(text) > kMaxTripletValue) {
        IPAddrEditState limited = state;
        limited.triplets[index] = std::to_string(kMaxTripletValue);
        std::string message = text;
        message.append(" is not a valid entry. Please specify a value between 0 and 255 for "
                       "this field.");
        return {focusTriplet(limited, index, Caret::SelectAll), message};
    }
    // Moves on only when the third digit is typed at the end: "12" plus "3" with the caret at 3
    // goes to the next triplet's start. The last triplet never moves on.
    if (index < kLast && lengthOf(state, index) == kTripletDigits && state.caret == kTripletDigits)
        return {focusTriplet(state, index + 1, Caret::AtStart), {}};
    return {state, {}};
}

IPAddrEditState Entered(const IPAddrEditState &state)
{
    return focusTriplet(state, 0, Caret::SelectAll);
}

// Dot d lies after triplet d, so that triplet gets the focus.
IPAddrEditState DotClicked(const IPAddrEditState &state, int dot)
{
    return focusTriplet(state, dot, Caret::AtEnd);
}

IPAddrEditState PanelClicked(const IPAddrEditState &state)
{
    return focusTriplet(state, kLast, Caret::AtEnd);
}

IPAddrEditState Left(const IPAddrEditState &state)
{
    return focusTriplet(state, 0, Caret::SelectAll);
}

std::string ReadText(std::array<std::string, IPAddrEditState::kTriplets> &triplets,
                     bool acceptOctal)
{
    const auto isEmpty = [](const std::string &triplet) { return triplet.empty(); };
    if (std::all_of(triplets.cbegin(), triplets.cend(), isEmpty))
        return {};
    std::string text;
    for (std::string &triplet : triplets) {
        if (triplet.empty())
            triplet.assign(1, '0');
        else if (!acceptOctal)
            triplet = std::to_string(StrToInt(triplet));
        if (!text.empty())
            text += '.';
        text += triplet;
    }
    return text;
}

std::optional<std::array<std::string, IPAddrEditState::kTriplets>> TripletsOf(std::string_view text)
{
    std::array<std::string, IPAddrEditState::kTriplets> triplets;
    if (text.empty())
        return triplets;
    try {
        // Any PlatformError from the check means the text is no address.
        CheckPaddedIPString(PadIPString(text), text);
    } catch (const PlatformError &) {
        return std::nullopt;
    }
    // Each part is stored as its number in decimal, so the triplets hold no leading zeros.
    for (int part = 1; part <= IPAddrEditState::kTriplets; ++part)
        triplets[part - 1] = std::to_string(GetIPTriplet(text, part));
    return triplets;
}

} // namespace dialora::IPAddrEditRules
