/*
 * Checks the numeric/Convert functions: which texts the integer conversions accept or refuse and
 * over what range, the messages their ConvertError carries, and how StrToFloat, FloatToStr and
 * FloatToStrF read and write the decimal mark. The mark comes from the function passed to
 * SetDecimalMarkSource. DecimalMarkTest sets that function before each case and resets it to
 * nullptr afterwards, so tests that run later see the default '.' again.
 */
#include "numeric/Convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

using namespace dialora;

namespace {

struct IntCase {
    const char *text;
    std::optional<std::int64_t> expected; // nothing: the conversion must fail
};

class StrToInt64Test : public ::testing::TestWithParam<IntCase>
{ };

// When a case expects nothing, any ConvertError passes; the message is checked only in the
// ErrorNamesTheText tests.
TEST_P(StrToInt64Test, ConvertsOrRefuses)
{
    const IntCase c = GetParam();
    if (c.expected) {
        EXPECT_EQ(StrToInt64(c.text), *c.expected);
    } else {
        EXPECT_THROW(StrToInt64(c.text), ConvertError);
    }
}

// Leading blanks are skipped but a trailing one is refused. "0x", "0X" and '$' mark hexadecimal,
// also after a sign. A prefix or sign with no digit after it fails, as does one past either int64
// limit.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToInt64Test,
    ::testing::Values(IntCase{"0", 0}, IntCase{"7", 7}, IntCase{"-42", -42}, IntCase{"+5", 5},
                      IntCase{"  12", 12}, IntCase{"0x1E", 30}, IntCase{"0X1e", 30},
                      IntCase{"$ff", 255}, IntCase{"-0x10", -16},
                      IntCase{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                      IntCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                      IntCase{"9223372036854775808", {}}, IntCase{"", {}}, IntCase{" ", {}},
                      IntCase{"-", {}}, IntCase{"0x", {}}, IntCase{"12 ", {}}, IntCase{"1.5", {}},
                      IntCase{"abc", {}}, IntCase{"a", {}},
                      IntCase{"99999999999999999999999", {}}));

TEST(StrToIntTest, RangeIs32Bit)
{
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    EXPECT_EQ(StrToInt("-2147483648"), std::numeric_limits<int>::min());
    // One more than the largest int fails here, though StrToInt64 takes it.
    EXPECT_THROW(StrToInt("2147483648"), ConvertError);
}

TEST(StrToIntTest, ErrorNamesTheText)
{
    try {
        StrToInt("abc");
        FAIL() << "no error";
    } catch (const ConvertError &error) {
        EXPECT_EQ(error.message(), "'abc' is not a valid integer value");
    }
}

TEST(StrToUInt64Test, WholeUnsignedRangeAndNoSign)
{
    EXPECT_EQ(StrToUInt64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    // Leading zeros are read as decimal digits, and a '-' is refused even though the digits after
    // it would fit.
    EXPECT_EQ(StrToUInt64("00007074000"), 7074000u);
    EXPECT_THROW(StrToUInt64("18446744073709551616"), ConvertError);
    EXPECT_THROW(StrToUInt64("-1"), ConvertError);
    EXPECT_THROW(StrToUInt64(""), ConvertError);
}

// These functions serve as DecimalMarkSource values, each standing for the mark a platform
// reports.
char comma()
{
    return ',';
}

char point()
{
    return '.';
}

// A platform that answers anything but ',' (here a locale's own separator) means '.'.
char momayyez()
{
    return '/';
}

// Only the decimal mark is the locale's: ',' where the locale writes a comma, '.' everywhere
// else; digits, sign and exponent are ASCII whatever the locale's own are.
struct MarkCase {
    DecimalMarkSource source;
    char mark;
};

class DecimalMarkTest : public ::testing::TestWithParam<MarkCase>
{
protected:
    // The source is global, so TearDown puts nullptr back to keep it from reaching other tests.
    void SetUp() override { SetDecimalMarkSource(GetParam().source); }
    void TearDown() override { SetDecimalMarkSource(nullptr); }
};

TEST_P(DecimalMarkTest, ParsesAndWritesAsciiWithTheMark)
{
    const char mark = GetParam().mark;
    const char otherMark = mark == '.' ? ',' : '.';
    // Texts written with '#' where the mark goes and '~' for the other one.
    const auto marked = [&](std::string text) {
        std::replace(text.begin(), text.end(), '#', mark);
        std::replace(text.begin(), text.end(), '~', otherMark);
        return text;
    };
    EXPECT_EQ(DecimalMark(), mark);
    EXPECT_EQ(StrToFloat(marked(" -00000073#5 ")), -73.5);
    EXPECT_EQ(StrToFloat(marked("\t+1#5e2\r\n")), 150.0);
    // Besides the wrong mark, these are refused: texts holding non-ASCII characters, a grouping
    // mark, nan and inf, empty or blank texts, doubled or misplaced signs, an exponent without
    // digits, and a lone mark.
    for (const char *refused :
         {"-73~5", "\u221273#5", "-\u0667\u0663#\u0665", "\u200F-73#5", "1~000#5", "nan", "inf", "",
          " ", "+", "+-5", "--5", "5-", "1e", "#"}) {
        EXPECT_THROW(StrToFloat(marked(refused)), ConvertError) << marked(refused);
    }
    // The 8 keeps eight significant digits, so 123456789.5 comes out in exponent form as
    // 1.2345679, and -73.04 is written with one decimal as -73.0. FloatToStr writes up to fifteen
    // significant digits, as 10/3 shows.
    EXPECT_EQ(FloatToStrF(-121.1f, 8, 1), marked("-121#1"));
    EXPECT_EQ(FloatToStrF(-73.04, 8, 1), marked("-73#0"));
    EXPECT_EQ(FloatToStrF(123456789.5, 8, 1), marked("1#2345679e+08"));
    EXPECT_EQ(FloatToStr(-1234567.25), marked("-1234567#25"));
    EXPECT_EQ(FloatToStr(10.0 / 3.0), marked("3#33333333333333"));
    EXPECT_EQ(FloatToStr(12345.5), marked("12345#5"));
}

// momayyez answers '/', which is not ',', so the mark falls back to '.'.
INSTANTIATE_TEST_SUITE_P(Sources, DecimalMarkTest,
                         ::testing::Values(MarkCase{nullptr, '.'}, MarkCase{point, '.'},
                                           MarkCase{comma, ','}, MarkCase{momayyez, '.'}));

TEST(StrToFloatTest, ErrorNamesTheText)
{
    try {
        StrToFloat("1,5x");
        FAIL() << "no error";
    } catch (const ConvertError &error) {
        EXPECT_EQ(error.message(), "'1,5x' is not a valid floating point value");
    }
}

} // namespace
