// The address editor's rules on their plain state: the crossings between the triplets, which
// keys may edit, and what follows an edit, where the widget tests drive a shown window.
#include "setup/IPAddrEditRules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace dialora {
namespace {

using Triplets = std::array<std::string, IPAddrEditState::kTriplets>;

const Triplets kAddress{"10", "", "100", "200"};

struct KeyCase {
    const char *name;
    IPAddrEditState before;
    KeyStroke stroke;
    IPAddrEditState after;
    bool mayEdit;
};

void PrintTo(const KeyCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class IPAddrEditKeys : public ::testing::TestWithParam<KeyCase>
{ };

TEST_P(IPAddrEditKeys, MoveTheCaretAndDecideTheEdit)
{
    const KeyCase &c = GetParam();
    const IPAddrEditRules::KeyResult result = IPAddrEditRules::KeyDown(c.before, c.stroke, false);
    EXPECT_EQ(result.state.triplets, c.after.triplets);
    EXPECT_EQ(result.state.focus, c.after.focus);
    EXPECT_EQ(result.state.caret, c.after.caret);
    EXPECT_EQ(result.state.anchor, c.after.anchor);
    EXPECT_EQ(result.mayEdit, c.mayEdit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IPAddrEditKeys,
    ::testing::Values(KeyCase{"right at the end crosses",
                              {kAddress, 0, 2, 2},
                              {EditKey::Right},
                              {kAddress, 1, 0, 0},
                              false},
                      KeyCase{"right over a selection ending at the end stays",
                              {kAddress, 2, 3, 0},
                              {EditKey::Right},
                              {kAddress, 2, 3, 0},
                              false},
                      KeyCase{"left over a selection starting at 0 crosses to the end",
                              {kAddress, 3, 3, 0},
                              {EditKey::Left},
                              {kAddress, 2, 3, 3},
                              false},
                      KeyCase{"backspace at the start shortens the previous one",
                              {{"10", "168", "5", "7"}, 2, 0, 0},
                              {EditKey::Backspace},
                              {{"10", "16", "5", "7"}, 1, 2, 2},
                              true},
                      KeyCase{"backspace into an empty previous one",
                              {{"", "4", "", ""}, 1, 0, 0},
                              {EditKey::Backspace},
                              {{"", "4", "", ""}, 0, 0, 0},
                              true},
                      KeyCase{"a space in a filled triplet selects the next",
                              {kAddress, 2, 3, 3},
                              {EditKey::Space},
                              {kAddress, 3, 3, 0},
                              false},
                      KeyCase{"a period in an empty triplet stays",
                              {kAddress, 1, 0, 0},
                              {EditKey::Period},
                              {kAddress, 1, 0, 0},
                              false},
                      KeyCase{"a plain digit edits",
                              {kAddress, 0, 1, 1},
                              {EditKey::Digit, '4'},
                              {kAddress, 0, 1, 1},
                              true},
                      KeyCase{"a shifted digit does not",
                              {kAddress, 0, 1, 1},
                              {EditKey::Digit, '4', true},
                              {kAddress, 0, 1, 1},
                              false},
                      KeyCase{"Ctrl alone refuses nothing",
                              {kAddress, 0, 1, 1},
                              {EditKey::Control, 0, false, false, true},
                              {kAddress, 0, 1, 1},
                              true},
                      KeyCase{"a letter does not edit",
                              {kAddress, 0, 1, 1},
                              {EditKey::Other},
                              {kAddress, 0, 1, 1},
                              false}));

TEST(IPAddrEditKeys, NothingEditsWhileTheLeftButtonIsHeld)
{
    const IPAddrEditState state{kAddress, 0, 1, 1};
    EXPECT_FALSE(IPAddrEditRules::KeyDown(state, {EditKey::Digit, '1'}, true).mayEdit);
    EXPECT_FALSE(IPAddrEditRules::KeyDown(state, {EditKey::Delete}, true).mayEdit);
}

TEST(IPAddrEditEdited, TheLimitAndTheMoveAfterAThirdDigit)
{
    const struct {
        const char *name;
        IPAddrEditState edited;
        IPAddrEditState after;
        const char *error;
    } cases[] = {
        {"above 255",
         {{"", "256", "", ""}, 1, 3, 3},
         {{"", "255", "", ""}, 1, 3, 0},
         "256 is not a valid entry. Please specify a value between 0 and 255 for this field."},
        {"a third digit at the end",
         {{"192", "", "", ""}, 0, 3, 3},
         {{"192", "", "", ""}, 1, 0, 0},
         ""},
        {"a third digit before the end",
         {{"112", "", "", ""}, 0, 1, 1},
         {{"112", "", "", ""}, 0, 1, 1},
         ""},
        {"a third digit in the last",
         {{"", "", "", "192"}, 3, 3, 3},
         {{"", "", "", "192"}, 3, 3, 3},
         ""},
    };
    for (const auto &c : cases) {
        const IPAddrEditRules::EditResult result = IPAddrEditRules::TextEdited(c.edited);
        EXPECT_EQ(result.state, c.after) << c.name;
        EXPECT_EQ(result.entryError, c.error) << c.name;
    }
}

TEST(IPAddrEditText, ReadNormalizesAndWriteTakesDottedAddressesOnly)
{
    Triplets typed{"00", "", "010", "255"};
    EXPECT_EQ(IPAddrEditRules::ReadText(typed, false), "0.0.10.255");
    EXPECT_EQ(typed, (Triplets{"0", "0", "10", "255"}));
    Triplets octal{"00", "", "010", "255"};
    EXPECT_EQ(IPAddrEditRules::ReadText(octal, true), "00.0.010.255");

    EXPECT_EQ(IPAddrEditRules::TripletsOf("192.168.0.1"), (Triplets{"192", "168", "0", "1"}));
    EXPECT_EQ(IPAddrEditRules::TripletsOf(""), Triplets{});
    for (const char *text : {"10.20.01.6", "256.1.1.1", "localhost", "::1", "1.2.3"})
        EXPECT_FALSE(IPAddrEditRules::TripletsOf(text).has_value()) << text;
}

} // namespace
} // namespace dialora
