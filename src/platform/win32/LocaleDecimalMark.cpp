/*
 * Installs a decimal-mark source for number conversion that reads the user's locale, giving a
 * comma when its separator starts with one and a point otherwise.
 */
#include "win32/LocaleDecimalMark.h"

#include "numeric/Convert.h"

#include <windows.h>

namespace dialora::win32 {

namespace {

char userDecimalMark()
{
    wchar_t mark[4] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, mark, 4) > 0 && mark[0] == L',')
        return ',';
    return '.';
}

} // namespace

void UseUserDecimalMark()
{
    SetDecimalMarkSource(userDecimalMark);
}

} // namespace dialora::win32
