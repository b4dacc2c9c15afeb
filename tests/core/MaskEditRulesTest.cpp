// The masked numeric edit's rules on their plain state: what a key or a typed text does to the
// text and the caret, where the widget tests would need a shown window for each case.
#include "setup/MaskEditRules.h"

#include "EditKeyCases.h"
#include "numeric/Convert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dialora {
namespace {

using EditKeyCases::MaskKey;

class MaskEditKeys : public ::testing::TestWithParam<MaskKey>
{ };

TEST_P(MaskEditKeys, LeaveTextAndCaret)
{
    const MaskKey &c = GetParam();
    // KeyDown gives no state where the table expects none; otherwise text, caret and anchor must
    // all match.
    const std::optional<MaskEditState> after = MaskEditRules::KeyDown(c.before, c.stroke);
    ASSERT_EQ(after.has_value(), c.after.has_value());
    if (after) {
        EXPECT_EQ(after->text, c.after->text);
        EXPECT_EQ(after->caret, c.after->caret);
        EXPECT_EQ(after->anchor, c.after->anchor);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MaskEditKeys, ::testing::ValuesIn(EditKeyCases::kMaskKeys));

TEST(MaskEditTyped, APasteFillsFromTheCaretAndLeavesOutWhatIsNoDigit)
{
    const struct {
        const char *typed;
        int caret;
        const char *text;
        int caretAfter;
    } cases[] = {
        {"987654", 0, "987.654.000.042", 8}, {"1.2", 0, "100.200.000.042", 5},
        {"1.2", 5, "000.010.200.042", 9},    {"-1", 0, "100.000.000.042", 1},
        {"abc", 0, "000.000.000.042", 0},    {"123456789012345", 6, "000.001.234.567", 15},
    };
    for (const auto &c : cases) {
        const MaskEditState after =
            MaskEditRules::Typed({"000.000.000.042", c.caret, c.caret}, c.typed);
        EXPECT_EQ(after.text, c.text) << c.typed;
        EXPECT_EQ(after.caret, c.caretAfter) << c.typed;
        // The anchor ends on the caret, so no selection remains.
        EXPECT_EQ(after.anchor, c.caretAfter) << c.typed;
    }
}

TEST(MaskEditConversion, TextAndNumberBothWays)
{
    const struct {
        const char *text;
        std::int64_t value;
        const char *formatted;
    } cases[] = {
        {"12 .   .   .   ", 120000000000, "120.000.000.000"},
        {"   .   .   .  1", 1, "000.000.000.001"},
        {"999.999.999.999", 999999999999, "999.999.999.999"},
        {"1234567890123", 1234567890123, "234.567.890.123"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MaskEditRules::ConvertStr(c.text), c.value) << c.text;
        EXPECT_EQ(MaskEditRules::FormattedText(std::uint64_t(c.value)), c.formatted) << c.text;
    }
    // A letter among the digits makes ConvertStr throw.
    EXPECT_THROW(MaskEditRules::ConvertStr("1a2.000.000.000"), ConvertError);
}

TEST(MaskEditShape, TheDotsInTheirPlacesAndTheLength)
{
    // The shape is fifteen characters with dots at 3, 7 and 11; blanks pass as well as digits in
    // the other places.
    EXPECT_TRUE(MaskEditRules::HasMaskShape("   .   .   .   "));
    EXPECT_TRUE(MaskEditRules::HasMaskShape("123.456.789.012"));
    EXPECT_FALSE(MaskEditRules::HasMaskShape("123.456.789.0123"));
    EXPECT_FALSE(MaskEditRules::HasMaskShape("1234.56.789.012"));
    EXPECT_FALSE(MaskEditRules::HasMaskShape("123.456.789.01."));
}

} // namespace
} // namespace dialora
