#pragma once

namespace dialora::win32 {

// Makes the numbers the meter reads and writes use the decimal mark of the user's locale, as
// the regional settings give it.
void UseUserDecimalMark();

} // namespace dialora::win32
