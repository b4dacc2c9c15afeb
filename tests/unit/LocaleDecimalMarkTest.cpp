/*
 * A parameterised test sets Qt's default locale, makes the decimal mark follow it, and checks that
 * DecimalMark, FloatToStrF and StrToFloat agree on ',' for comma locales and '.' for all others.
 * SetUp must set the locale before UseLocaleDecimalMark, and TearDown restores the saved default
 * and clears the mark source.
 */
#include "platform/qt/LocaleDecimalMark.h"
#include "numeric/Convert.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace dialora;

namespace {

// The meter takes ',' where the user's locale writes a comma, '.' everywhere else, also where
// the locale has a decimal separator of its own.
struct LocaleMarkCase {
    QLocale locale;
    char mark;
};

class LocaleDecimalMarkTest : public ::testing::TestWithParam<LocaleMarkCase>
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(GetParam().locale);
        UseLocaleDecimalMark();
    }
    void TearDown() override
    {
        QLocale::setDefault(saved);
        SetDecimalMarkSource(nullptr);
    }
    // Captured when the fixture is built, before SetUp changes the default, so it holds the locale
    // that was in effect before the test.
    const QLocale saved;
};

TEST_P(LocaleDecimalMarkTest, NumbersTakeTheLocalesCommaOnly)
{
    const char mark = GetParam().mark;
    EXPECT_EQ(DecimalMark(), mark);
    EXPECT_EQ(FloatToStrF(-73.5, 8, 1), std::string("-73") + mark + "5");
    // Round trip: the text formatted under the mark parses back to exactly -73.5.
    EXPECT_EQ(StrToFloat(std::string("-73") + mark + "5"), -73.5);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleDecimalMarkTest,
    ::testing::Values(LocaleMarkCase{QLocale::c(), '.'},
                      LocaleMarkCase{QLocale(QLocale::German, QLocale::Germany), ','},
                      LocaleMarkCase{QLocale(QLocale::Swedish, QLocale::Sweden), ','},
                      LocaleMarkCase{QLocale(QLocale::Arabic, QLocale::Egypt), '.'},
                      LocaleMarkCase{QLocale(QLocale::Persian, QLocale::Iran), '.'},
                      LocaleMarkCase{QLocale(QLocale::Marathi, QLocale::India), '.'},
                      LocaleMarkCase{QLocale(QLocale::Hebrew, QLocale::Israel), '.'}));

} // namespace
