// UTF-8 and UTF-16 both ways, as the Windows calls need them.
#include "win32/WideText.h"

#include <gtest/gtest.h>

namespace dialora::win32 {
namespace {

// The cases cover the empty string, ASCII, a two-byte character, and a four-byte one that becomes
// a surrogate pair in UTF-16.
TEST(WideTextTest, RoundTripsAndReplacesWhatIsNotUnicode)
{
    struct Case {
        std::string utf8;
        std::wstring utf16;
    };
    for (const Case &c : {Case{"", L""}, Case{"Dialora_Rx1", L"Dialora_Rx1"},
                          Case{"C:/Users/Jos\xc3\xa9", L"C:/Users/Jos\u00e9"},
                          Case{"\xf0\x9f\x93\xbb radio", L"\U0001F4FB radio"}}) {
        EXPECT_EQ(Widen(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Narrow(c.utf16), c.utf8) << c.utf8;
    }
    // A lone 0xFF byte is not UTF-8 and becomes U+FFFD. An unpaired high surrogate becomes
    // U+FFFD's UTF-8 bytes.
    EXPECT_EQ(Widen("a\xff"
                    "b"),
              L"a\ufffd"
              L"b");
    EXPECT_EQ(Narrow(std::wstring(L"a") + wchar_t(0xD800) + L"b"),
              "a\xef\xbf\xbd"
              "b");
}

} // namespace
} // namespace dialora::win32
