// The masked numeric edit's rules on their plain state: what a key or a typed text does to the
// text and the caret, where the widget tests would need a shown window for each case.
#include "setup/MaskEditRules.h"

#include "numeric/Convert.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace dialora {
namespace {

struct KeyCase {
    const char *name;
    MaskEditState before;
    KeyStroke stroke;
    // Nothing when the key is left to the edit control.
    std::optional<MaskEditState> after;
};

void PrintTo(const KeyCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class MaskEditKeys : public ::testing::TestWithParam<KeyCase>
{ };

TEST_P(MaskEditKeys, LeaveTextAndCaret)
{
    const KeyCase &c = GetParam();
    const std::optional<MaskEditState> after = MaskEditRules::KeyDown(c.before, c.stroke);
    ASSERT_EQ(after.has_value(), c.after.has_value());
    if (after) {
        EXPECT_EQ(after->text, c.after->text);
        EXPECT_EQ(after->caret, c.after->caret);
        EXPECT_EQ(after->anchor, c.after->anchor);
    }
}

const KeyStroke kDigit7{EditKey::Digit, '7'};
const KeyStroke kPeriod{EditKey::Period};
const KeyStroke kDelete{EditKey::Delete};

INSTANTIATE_TEST_SUITE_P(
    Table, MaskEditKeys,
    ::testing::Values(
        KeyCase{"a digit before a dot steps over it",
                {"12 .   .   .   ", 2, 2},
                kDigit7,
                MaskEditState{"127.   .   .   ", 4, 4}},
        KeyCase{"a digit on a dot fills the position after it",
                {"123.   .   .   ", 3, 3},
                kDigit7,
                MaskEditState{"123.7  .   .   ", 5, 5}},
        KeyCase{"a digit at the end changes nothing",
                {"123.456.789.012", 15, 15},
                kDigit7,
                MaskEditState{"123.456.789.012", 15, 15}},
        KeyCase{"a digit empties the selection first",
                {"123.456.789.012", 2, 6},
                kDigit7,
                MaskEditState{"127.  6.789.012", 4, 4}},
        KeyCase{"a period jumps past the next dot",
                {"123.456.789.012", 1, 1},
                kPeriod,
                MaskEditState{"123.456.789.012", 4, 4}},
        KeyCase{"a period right after a dot stays",
                {"123.456.789.012", 4, 4},
                kPeriod,
                MaskEditState{"123.456.789.012", 4, 4}},
        KeyCase{"a period in the last group stays",
                {"123.456.789.012", 13, 13},
                kPeriod,
                MaskEditState{"123.456.789.012", 13, 13}},
        KeyCase{"a space is refused but empties a selection",
                {"123.456.789.012", 0, 2},
                {EditKey::Space},
                MaskEditState{"  3.456.789.012", 0, 0}},
        KeyCase{"Delete empties the position at the caret",
                {"123.456.789.012", 5, 5},
                kDelete,
                MaskEditState{"123.4 6.789.012", 5, 5}},
        KeyCase{"Delete on a dot changes nothing",
                {"123.456.789.012", 3, 3},
                kDelete,
                MaskEditState{"123.456.789.012", 3, 3}},
        KeyCase{"Delete empties a selection across a dot, the caret at its start",
                {"123.456.789.012", 6, 2},
                kDelete,
                MaskEditState{"12 .  6.789.012", 2, 2}},
        KeyCase{"Backspace changes nothing, whatever the modifiers",
                {"123.456.789.012", 6, 6},
                {EditKey::Backspace, 0, false, false, true},
                MaskEditState{"123.456.789.012", 6, 6}},
        KeyCase{"Ctrl and a digit is the control's",
                {"123.456.789.012", 0, 0},
                {EditKey::Digit, '1', false, false, true},
                std::nullopt},
        KeyCase{"Shift and Delete is the control's",
                {"123.456.789.012", 0, 0},
                {EditKey::Delete, 0, true},
                std::nullopt},
        KeyCase{
            "an arrow is the control's", {"123.456.789.012", 0, 0}, {EditKey::Right}, std::nullopt},
        KeyCase{"a text without the mask is the control's", {"42", 0, 0}, kDigit7, std::nullopt}));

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
    EXPECT_THROW(MaskEditRules::ConvertStr("1a2.000.000.000"), ConvertError);
}

TEST(MaskEditShape, TheDotsInTheirPlacesAndTheLength)
{
    EXPECT_TRUE(MaskEditRules::HasMaskShape("   .   .   .   "));
    EXPECT_TRUE(MaskEditRules::HasMaskShape("123.456.789.012"));
    EXPECT_FALSE(MaskEditRules::HasMaskShape("123.456.789.0123"));
    EXPECT_FALSE(MaskEditRules::HasMaskShape("1234.56.789.012"));
    EXPECT_FALSE(MaskEditRules::HasMaskShape("123.456.789.01."));
}

} // namespace
} // namespace dialora
