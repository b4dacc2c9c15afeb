/*
 * Gives the numeric conversions a decimal mark source that answers ',' when Qt's default locale
 * uses a comma and '.' otherwise.
 */
#include "platform/qt/LocaleDecimalMark.h"

#include "numeric/Convert.h"

#include <QLocale>

namespace dialora {

namespace {

char localeDecimalMark()
{
    return QLocale().decimalPoint() == QLatin1String(",") ? ',' : '.';
}

} // namespace

void UseLocaleDecimalMark()
{
    SetDecimalMarkSource(localeDecimalMark);
}

} // namespace dialora
