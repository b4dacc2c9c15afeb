#pragma once

namespace dialora {

// Makes the numbers the meter reads and writes take the decimal mark of the user's locale, as
// Qt sees it (the default locale, which follows the environment unless a program sets it).
void UseLocaleDecimalMark();

} // namespace dialora
