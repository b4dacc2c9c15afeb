/*
 * Tests the text-to-number and number-to-text conversions. Integer parsing accepts a sign, hex
 * prefixes and exact type limits, and failures throw ConvertError with a message that quotes the
 * text. Float parsing and writing take only the decimal mark from the default QLocale. Each test
 * sets the default locale and then restores the one it found.
 */
#include "platform/Convert.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace dialora;

namespace {

// One integer input and the qint64 it must give.
struct IntCase {
    const char *text;
    std::optional<qint64> expected; // nothing: the conversion must fail
};

class StrToInt64Test : public ::testing::TestWithParam<IntCase>
{ };

TEST_P(StrToInt64Test, ConvertsOrRefuses)
{
    const IntCase c = GetParam();
    if (c.expected) {
        // All inputs are ASCII, so fromLatin1 keeps them as written.
        EXPECT_EQ(StrToInt64(QString::fromLatin1(c.text)), *c.expected);
    } else {
        EXPECT_THROW(StrToInt64(QString::fromLatin1(c.text)), ConvertError);
    }
}

// Hex is read after "0x", "0X" or "$", and a sign may come before the prefix. The exact qint64
// limits pass, but one past the maximum fails. Leading spaces pass and trailing ones fail. Empty
// text, a lone sign, a bare prefix, a fraction and letters all fail.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToInt64Test,
    ::testing::Values(IntCase{"0", 0}, IntCase{"7", 7}, IntCase{"-42", -42}, IntCase{"+5", 5},
                      IntCase{"  12", 12}, IntCase{"0x1E", 30}, IntCase{"0X1e", 30},
                      IntCase{"$ff", 255}, IntCase{"-0x10", -16},
                      IntCase{"9223372036854775807", std::numeric_limits<qint64>::max()},
                      IntCase{"-9223372036854775808", std::numeric_limits<qint64>::min()},
                      IntCase{"9223372036854775808", {}}, IntCase{"", {}}, IntCase{" ", {}},
                      IntCase{"-", {}}, IntCase{"0x", {}}, IntCase{"12 ", {}}, IntCase{"1.5", {}},
                      IntCase{"abc", {}}, IntCase{"a", {}},
                      IntCase{"99999999999999999999999", {}}));

TEST(StrToIntTest, RangeIs32Bit)
{
    EXPECT_EQ(StrToInt(QStringLiteral("2147483647")), 2147483647);
    EXPECT_EQ(StrToInt(QStringLiteral("-2147483648")), std::numeric_limits<int>::min());
    // 2147483648 fits in 64 bits but not in int, so StrToInt must check the 32-bit range.
    EXPECT_THROW(StrToInt(QStringLiteral("2147483648")), ConvertError);
}

TEST(StrToIntTest, ErrorNamesTheText)
{
    try {
        StrToInt(QStringLiteral("abc"));
        FAIL() << "no error";
    } catch (const ConvertError &error) {
        // The message quotes the text inside single quotes, followed by a fixed phrase.
        EXPECT_EQ(error.message(), QStringLiteral("'abc' is not a valid integer value"));
    }
}

TEST(StrToUInt64Test, WholeUnsignedRangeAndNoSign)
{
    EXPECT_EQ(StrToUInt64(QStringLiteral("18446744073709551615")),
              std::numeric_limits<quint64>::max());
    // Leading zeros pass, as in the eleven-character frequency values of replies.
    EXPECT_EQ(StrToUInt64(QStringLiteral("00007074000")), 7074000u);
    EXPECT_THROW(StrToUInt64(QStringLiteral("18446744073709551616")), ConvertError);
    // A minus sign fails even on a value that would otherwise parse.
    EXPECT_THROW(StrToUInt64(QStringLiteral("-1")), ConvertError);
    // A null QString fails like any other non-number.
    EXPECT_THROW(StrToUInt64(QString()), ConvertError);
}

TEST(FloatToStrTest, UsesTheLocalesDecimalMarkAndNoGrouping)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 10/3 is written with 15 significant digits: one 3 before the mark and fourteen after it.
    EXPECT_EQ(FloatToStr(10.0 / 3.0), QStringLiteral("3.33333333333333"));
    // No group separator appears, even though en_US groups thousands.
    EXPECT_EQ(FloatToStr(12345.5), QStringLiteral("12345.5"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToStr(10.0 / 3.0), QStringLiteral("3,33333333333333"));
    QLocale::setDefault(saved);
}

// Only the decimal mark is the locale's: ',' where the locale writes a comma, '.' everywhere
// else; digits, sign and exponent are ASCII whatever the locale's own are.
struct LocaleNumberCase {
    QLocale locale;
    QString mark;
};

class LocaleNumberTest : public ::testing::TestWithParam<LocaleNumberCase>
{
protected:
    // `saved` is built when the fixture is built, before SetUp runs. It therefore holds the
    // default from before this test, and TearDown puts it back.
    void SetUp() override { QLocale::setDefault(GetParam().locale); }
    void TearDown() override { QLocale::setDefault(saved); }
    const QLocale saved;
};

TEST_P(LocaleNumberTest, ParsesAndWritesAsciiWithTheMark)
{
    // Only the first character of the case's mark string is used.
    const QChar mark = GetParam().mark.at(0);
    const QChar otherMark = mark == u'.' ? u',' : u'.';
    // Texts written with '#' where the mark goes and '~' for the other one.
    const auto marked = [&](const char16_t *text) {
        // '#' becomes the expected mark and '~' the other one, so each text works for every
        // locale.
        return QString::fromUtf16(text).replace(u'#', mark).replace(u'~', otherMark);
    };
    EXPECT_EQ(DecimalMark(), mark);
    // Floats allow leading and trailing spaces and leading zeros. Trailing spaces fail for
    // integers.
    EXPECT_EQ(StrToFloat(marked(u" -00000073#5 ")), -73.5);
    EXPECT_EQ(StrToFloat(marked(u"+1#5e2")), 150.0);
    // Refused inputs are the other mark, non-ASCII sign or digit characters, a leading non-ASCII
    // character, a group separator, nan and inf.
    for (const char16_t *refused : {u"-73~5", u"\u221273#5", u"-\u0667\u0663#\u0665",
                                    u"\u200F-73#5", u"1~000#5", u"nan", u"inf"}) {
        // The text is streamed so a failure names the case that passed.
        EXPECT_THROW(StrToFloat(marked(refused)), ConvertError) << marked(refused).toStdString();
    }
    // With one decimal, -121.1f prints as "-121.1" even though the float is not exact. On the next
    // line, -73.04 rounds to "-73.0".
    EXPECT_EQ(FloatToStrF(-121.1f, 8, 1), marked(u"-121#1"));
    EXPECT_EQ(FloatToStrF(-73.04, 8, 1), marked(u"-73#0"));
    EXPECT_EQ(FloatToStr(-1234567.25), marked(u"-1234567#25"));
}

// The locales expected to give '.' but whose own digits or symbols differ check that only the mark
// is taken from the locale.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleNumberTest,
    ::testing::Values(
        LocaleNumberCase{QLocale::c(), QStringLiteral(".")},
        LocaleNumberCase{QLocale(QLocale::German, QLocale::Germany), QStringLiteral(",")},
        LocaleNumberCase{QLocale(QLocale::Swedish, QLocale::Sweden), QStringLiteral(",")},
        LocaleNumberCase{QLocale(QLocale::Arabic, QLocale::Egypt), QStringLiteral(".")},
        LocaleNumberCase{QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral(".")},
        LocaleNumberCase{QLocale(QLocale::Marathi, QLocale::India), QStringLiteral(".")},
        LocaleNumberCase{QLocale(QLocale::Hebrew, QLocale::Israel), QStringLiteral(".")}));

} // namespace
