// The address editor's rules on their plain state: the crossings between the triplets, which
// keys may edit, and what follows an edit, where the widget tests drive a shown window.
#include "setup/IPAddrEditRules.h"

#include "EditKeyCases.h"

#include <gtest/gtest.h>

namespace dialora {
namespace {

using Triplets = std::array<std::string, IPAddrEditState::kTriplets>;

using EditKeyCases::IPAddrKey;
using EditKeyCases::kAddress;

// Each row of EditKeyCases::kIPAddrKeys becomes one test case: a state before the key, the key
// stroke, and the state and edit decision expected after it.
class IPAddrEditKeys : public ::testing::TestWithParam<IPAddrKey>
{ };

TEST_P(IPAddrEditKeys, MoveTheCaretAndDecideTheEdit)
{
    const IPAddrKey &c = GetParam();
    // The third argument is false here, so the left mouse button counts as released; the
    // held-button case is tested separately below.
    const IPAddrEditRules::KeyResult result = IPAddrEditRules::KeyDown(c.before, c.stroke, false);
    // The four parts of the state are compared one by one, so a failure names the part that
    // differs rather than the whole state.
    EXPECT_EQ(result.state.triplets, c.after.triplets);
    EXPECT_EQ(result.state.focus, c.after.focus);
    EXPECT_EQ(result.state.caret, c.after.caret);
    EXPECT_EQ(result.state.anchor, c.after.anchor);
    EXPECT_EQ(result.mayEdit, c.mayEdit);
}

INSTANTIATE_TEST_SUITE_P(Table, IPAddrEditKeys, ::testing::ValuesIn(EditKeyCases::kIPAddrKeys));

TEST(IPAddrEditKeys, NothingEditsWhileTheLeftButtonIsHeld)
{
    // The state is the triplets of kAddress, focus on triplet 0, and caret and anchor both at 1,
    // which is an empty selection.
    const IPAddrEditState state{kAddress, 0, 1, 1};
    // With the third argument true, neither a digit nor Delete may edit, whatever the state.
    EXPECT_FALSE(IPAddrEditRules::KeyDown(state, {EditKey::Digit, '1'}, true).mayEdit);
    EXPECT_FALSE(IPAddrEditRules::KeyDown(state, {EditKey::Delete}, true).mayEdit);
}

TEST(IPAddrEditEdited, TheLimitAndTheMoveAfterAThirdDigit)
{
    // Each case feeds TextEdited the state right after an edit and names the state and entry error
    // that should follow it.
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
        // The case name is streamed into each failure, since the loop otherwise gives no hint
        // which case failed.
        EXPECT_EQ(result.state, c.after) << c.name;
        EXPECT_EQ(result.entryError, c.error) << c.name;
    }
}

TEST(IPAddrEditText, ReadNormalizesAndWriteTakesDottedAddressesOnly)
{
    // With false, ReadText rewrites the triplets in place: an empty triplet becomes "0" and
    // leading zeros go, so "00" gives "0" and "010" gives "10".
    Triplets typed{"00", "", "010", "255"};
    EXPECT_EQ(IPAddrEditRules::ReadText(typed, false), "0.0.10.255");
    EXPECT_EQ(typed, (Triplets{"0", "0", "10", "255"}));
    // With true, the leading zeros stay as typed ("00" and "010" are kept) and only the empty
    // triplet is filled with "0".
    Triplets octal{"00", "", "010", "255"};
    EXPECT_EQ(IPAddrEditRules::ReadText(octal, true), "00.0.010.255");

    // TripletsOf gives four triplets for a dotted address and all-empty triplets for empty text;
    // it gives no value for a leading zero, a triplet above 255, a name, an IPv6 text or fewer
    // than four parts.
    EXPECT_EQ(IPAddrEditRules::TripletsOf("192.168.0.1"), (Triplets{"192", "168", "0", "1"}));
    EXPECT_EQ(IPAddrEditRules::TripletsOf(""), Triplets{});
    for (const char *text : {"10.20.01.6", "256.1.1.1", "localhost", "::1", "1.2.3"})
        EXPECT_FALSE(IPAddrEditRules::TripletsOf(text).has_value()) << text;
}

} // namespace
} // namespace dialora
