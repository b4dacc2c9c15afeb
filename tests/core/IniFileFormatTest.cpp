// The INI file's format: reading, writing back what a file held in its own form, and refusing
// what cannot be read; the file kept in memory.
#include "MemorySettingsStore.h"

#include "numeric/Convert.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace dialora;
using namespace std::string_literals;

namespace {

// The key under which the memory store keeps this file's bytes.
const std::string kFile = "/appdata/test.ini";

// Fixture that keeps the file in a MemorySettingsStore rather than on disk, so each test can set
// the stored bytes and read back exactly what Save wrote.
class IniFormatTest : public ::testing::Test
{
protected:
    TIniFile loadText(const std::string &text)
    {
        // The text is stored before the constructor runs, so the TIniFile reads it on
        // construction.
        m_store.files[kFile] = text;
        return TIniFile(m_store, kFile);
    }

    std::string savedText(const TIniFile &ini) const
    {
        // The saved bytes exist only after Save; at() throws if Save stored nothing under the file
        // name.
        ini.Save();
        return m_store.files.at(ini.FileName());
    }

    MemorySettingsStore m_store;
};

// ---- reading ------------------------------------------------------------------------------

struct IntegerCase {
    const char *name;
    std::string value;
    int expected;
};

// Makes gtest print the case name rather than the raw bytes of the parameter.
void PrintTo(const IntegerCase &c, std::ostream *stream)
{
    *stream << c.name;
}

// No integer case expects -7, so getting this value back can only mean the reader fell back to the
// default.
constexpr int kDefault = -7;

class ReadIntegerTest : public IniFormatTest, public ::testing::WithParamInterface<IntegerCase>
{ };

TEST_P(ReadIntegerTest, ReadsNumbersAndFallsBackToTheDefault)
{
    const TIniFile ini = loadText("[S]\nk=" + GetParam().value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "k", kDefault), GetParam().expected);
}

constexpr int kMinInt = std::numeric_limits<int>::min();
constexpr int kMaxInt = std::numeric_limits<int>::max();

// The reader accepts an optional sign, a hex prefix of 0x, 0X or $ after that sign, surrounding
// blanks and tabs, and one matching pair of quotes. Anything outside the int range, or any text
// left over after the number, gives the default rather than a clipped or partly parsed value.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadIntegerTest,
    ::testing::Values(
        IntegerCase{"decimal", "42", 42}, IntegerCase{"zero", "0", 0},
        IntegerCase{"negative", "-40", -40}, IntegerCase{"plus sign", "+5", 5},
        IntegerCase{"hex", "0x1E", 30}, IntegerCase{"hex with capital X", "0X1e", 30},
        IntegerCase{"hex with dollar", "$1E", 30}, IntegerCase{"negative hex", "-0x10", -16},
        IntegerCase{"blanks and tabs around", "  12\t ", 12},
        IntegerCase{"double quotes", "\"15\"", 15}, IntegerCase{"single quotes", "'16'", 16},
        IntegerCase{"largest", "2147483647", kMaxInt},
        IntegerCase{"smallest", "-2147483648", kMinInt},
        IntegerCase{"one above the range", "2147483648", kDefault},
        IntegerCase{"one below the range", "-2147483649", kDefault},
        IntegerCase{"hex above the range", "0x80000000", kDefault},
        IntegerCase{"huge", "99999999999999999999999", kDefault},
        IntegerCase{"word", "yes", kDefault}, IntegerCase{"empty", "", kDefault},
        IntegerCase{"digits then letters", "12abc", kDefault},
        IntegerCase{"blank inside", "1 2", kDefault}, IntegerCase{"decimal point", "1.5", kDefault},
        IntegerCase{"sign alone", "-", kDefault}, IntegerCase{"prefix alone", "0x", kDefault},
        IntegerCase{"unbalanced quote", "\"15", kDefault}));

struct LookupCase {
    const char *name;
    std::string text;
    const char *section;
    const char *key;
    int expected;
};

void PrintTo(const LookupCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class LookupTest : public IniFormatTest, public ::testing::WithParamInterface<LookupCase>
{ };

TEST_P(LookupTest, FindsTheKeyTheWayWindowsDoes)
{
    const LookupCase &c = GetParam();
    const TIniFile ini = loadText(c.text);
    EXPECT_EQ(ini.ReadInteger(c.section, c.key, kDefault), c.expected);
}

// Section and key names match regardless of case and of the blanks around them; a key counts only
// under its own section; the first of two duplicate keys wins; sections of the same name are read
// as one; lines starting with ';' or '#' are comments. The "s" suffix keeps the NUL byte in the
// text, and the line after it is still read.
INSTANTIATE_TEST_SUITE_P(
    Keys, LookupTest,
    ::testing::Values(
        LookupCase{"same spelling", "[Needles]\nTick=33\n", "Needles", "Tick", 33},
        LookupCase{"section in other case", "[Needles]\nTick=33\n", "NEEDLES", "Tick", 33},
        LookupCase{"key in other case", "[Needles]\nTick=33\n", "Needles", "tICK", 33},
        LookupCase{"blanks around names", "[ Needles ]\n  Tick  = 33\n", "Needles", "Tick", 33},
        LookupCase{"missing key", "[Needles]\nTick=33\n", "Needles", "Tock", kDefault},
        LookupCase{"key of another section", "[Needles]\nTick=33\n[Form]\n", "Form", "Tick",
                   kDefault},
        LookupCase{"missing section", "[Needles]\nTick=33\n", "Qrg", "Tick", kDefault},
        LookupCase{"key before any section", "Tick=33\n[Needles]\n", "Needles", "Tick", kDefault},
        LookupCase{"duplicate keys: the first counts", "[S]\nk=1\nk=5\n", "S", "k", 1},
        LookupCase{"duplicate sections read as one", "[S]\na=1\n[T]\n[S]\nk=4\n", "S", "k", 4},
        LookupCase{"comment line", "[S]\n;k=3\n#k=4\n", "S", "k", kDefault},
        LookupCase{"text after a NUL", "[S]\nj=1\0\nk=3\n"s, "S", "k", 3}));

struct BoolCase {
    const char *name;
    std::string value;
    bool defaultValue;
    bool expected;
};

void PrintTo(const BoolCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ReadBoolTest : public IniFormatTest, public ::testing::WithParamInterface<BoolCase>
{ };

TEST_P(ReadBoolTest, IsAnIntegerOtherThanZero)
{
    const BoolCase &c = GetParam();
    const TIniFile ini = loadText("[S]\nb=" + c.value + "\n");
    EXPECT_EQ(ini.ReadBool("S", "b", c.defaultValue), c.expected);
}

// A value that reads as an integer gives true when it is not zero, including "-1" and hex, and
// false for any zero. A value that is not an integer, such as "yes" or "true", leaves the default
// whichever way it is set.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadBoolTest,
    ::testing::Values(BoolCase{"one", "1", false, true}, BoolCase{"zero", "0", true, false},
                      BoolCase{"seven", "7", false, true}, BoolCase{"minus one", "-1", false, true},
                      BoolCase{"hex zero", "0x0", true, false},
                      BoolCase{"yes keeps default true", "yes", true, true},
                      BoolCase{"yes keeps default false", "yes", false, false},
                      BoolCase{"true keeps default false", "true", false, false},
                      BoolCase{"empty keeps default", "", true, true}));

struct StringCase {
    const char *name;
    std::string value;
    std::string expected;
};

void PrintTo(const StringCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ReadStringTest : public IniFormatTest, public ::testing::WithParamInterface<StringCase>
{ };

TEST_P(ReadStringTest, GivesTheValueAsWindowsDoes)
{
    const TIniFile ini = loadText("[S]\ns=" + GetParam().value + "\n");
    EXPECT_EQ(ini.ReadString("S", "s", "none"), GetParam().expected);
}

// Blanks around the value are dropped, but one matching pair of quotes is stripped after that, so
// the blanks inside the quotes stay. A lone quote or two different quotes are kept as text, and
// bytes beyond ASCII pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Values, ReadStringTest,
                         ::testing::Values(StringCase{"plain", "127.0.0.1", "127.0.0.1"},
                                           StringCase{"blanks around", "  a b\t ", "a b"},
                                           StringCase{"double quotes", "\" a \"", " a "},
                                           StringCase{"single quotes", "'a'", "a"},
                                           StringCase{"one quote only", "\"", "\""},
                                           StringCase{"different quotes", "\"a'", "\"a'"},
                                           StringCase{"empty", "", ""},
                                           StringCase{"UTF-8", "Z\xC3\xBCrich", "Z\xC3\xBCrich"}));

// ---- writing ------------------------------------------------------------------------------

TEST_F(IniFormatTest, NewSectionsAndKeysGoInFirstWrittenOrder)
{
    // The writes go to an empty file; section and key order is the order in which each was first
    // written.
    TIniFile ini(m_store, kFile);
    ini.WriteInteger("B", "x", 1);
    ini.WriteInteger("A", "y", 2);
    ini.WriteInteger("B", "z", 3);
    // "b" finds section "B" and "X" finds key "x" without regard to case, so 4 replaces x's value
    // while the first spelling is kept. Sections in the saved text are separated by two blank
    // lines.
    ini.WriteInteger("b", "X", 4);
    EXPECT_EQ(savedText(ini), std::string("[B]\nx=4\nz=3\n\n\n[A]\ny=2\n"));
}

TEST_F(IniFormatTest, WrittenValuesReadBackBeforeAndAfterSaving)
{
    TIniFile ini(m_store, kFile);
    ini.WriteInteger("S", "min", kMinInt);
    ini.WriteInteger("S", "max", kMaxInt);
    ini.WriteBool("S", "yes", true);
    ini.WriteBool("S", "no", false);
    ini.WriteString("S", "text", "Z\xC3\xBCrich");

    // Run both on the object that did the writing and on a fresh one that loads the saved bytes,
    // so the values must agree before and after saving.
    auto expectValues = [](const TIniFile &read) {
        EXPECT_EQ(read.ReadInteger("S", "min", 0), kMinInt);
        EXPECT_EQ(read.ReadInteger("S", "max", 0), kMaxInt);
        EXPECT_TRUE(read.ReadBool("S", "yes", false));
        EXPECT_FALSE(read.ReadBool("S", "no", true));
        EXPECT_EQ(read.ReadString("S", "text", ""), "Z\xC3\xBCrich");
    };
    expectValues(ini);
    // Integers are written in decimal, booleans as 1 and 0, and the text as its UTF-8 bytes.
    EXPECT_EQ(savedText(ini),
              std::string("[S]\nmin=-2147483648\nmax=2147483647\nyes=1\nno=0\n"
                          "text=Z\xC3\xBCrich\n"));
    expectValues(TIniFile(m_store, kFile));
}

TEST_F(IniFormatTest, WrittenTextStaysOnItsLine)
{
    TIniFile ini(m_store, kFile);
    // The explicit length of 9 keeps the NUL byte in the value.
    ini.WriteString("S", "k", std::string("a\nb\r[X]\0c", 9));
    // Each line break and the NUL become a blank, so the value cannot spill onto a line of its
    // own, where "[X]" would start a new section.
    EXPECT_EQ(savedText(ini), std::string("[S]\nk=a b [X] c\n"));
    const TIniFile reread(m_store, kFile);
    EXPECT_EQ(reread.ReadString("S", "k", ""), "a b [X] c");
}

// Each case writes k=2 into section S of an existing file and saves it.
struct RewriteCase {
    const char *name;
    std::string before;
    std::string after;
};

void PrintTo(const RewriteCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class RewriteTest : public IniFormatTest, public ::testing::WithParamInterface<RewriteCase>
{ };

TEST_P(RewriteTest, KeepsWhatTheFileHeld)
{
    TIniFile ini = loadText(GetParam().before);
    ini.WriteInteger("S", "k", 2);
    EXPECT_EQ(savedText(ini), GetParam().after);
}

// Rewriting keeps the byte-order mark and bytes that are not valid UTF-8, and uses the first
// line's line end for every line. It drops the blanks around names and values, writes a NUL as a
// blank, and keeps the spelling of names. A new key goes at the end of its section. Only the first
// copy of the written key stays, in its place, and the copies after it are dropped with their
// comments. Other duplicates are grouped together, and sections of the same name are joined.
// Comment lines stay before their entry with one blank line added, sections are separated by two
// blank lines, lines without a name are dropped, and "<<<" has no special meaning.
INSTANTIATE_TEST_SUITE_P(
    Files, RewriteTest,
    ::testing::Values(
        RewriteCase{"byte-order mark kept", "\xEF\xBB\xBF[S]\nk=1\n", "\xEF\xBB\xBF[S]\nk=2\n"},
        RewriteCase{"bytes beyond ASCII kept", "[S]\nname=caf\xE9\n; \xFF\xFE\nk=1\n",
                    "[S]\nname=caf\xE9\n\n; \xFF\xFE\nk=2\n"},
        RewriteCase{"CRLF line ends kept", "[S]\r\nk=1\r\nj=3\r\n", "[S]\r\nk=2\r\nj=3\r\n"},
        RewriteCase{"line ends follow the first line", "[S]\nk=1\r\nj=3\r\n", "[S]\nk=2\nj=3\n"},
        RewriteCase{"blanks around names and values dropped", "[S]\n  k  =  1  \nj = a b \n",
                    "[S]\nk=2\nj=a b\n"},
        RewriteCase{"NUL kept as a blank", "[S]\nj=a\0b\nk=1\n"s, "[S]\nj=a b\nk=2\n"},
        RewriteCase{"spelling of section and key kept", "[s]\nK=1\n", "[s]\nK=2\n"},
        RewriteCase{"new key at the end of its section", "[S]\nj=1\n[T]\nt=1\n",
                    "[S]\nj=1\nk=2\n\n\n[T]\nt=1\n"},
        RewriteCase{"first duplicate replaced in its place", "[S]\nk=1\nj=3\nk=5\n",
                    "[S]\nk=2\nj=3\n"},
        RewriteCase{"first duplicate's comment kept", "[S]\n; first\nk=1\n; second\nk=5\n",
                    "[S]\n\n; first\nk=2\n"},
        RewriteCase{"other duplicates kept together", "[S]\nu=1\nj=0\nu=2\n",
                    "[S]\nu=1\nu=2\nj=0\nk=2\n"},
        RewriteCase{"duplicate sections joined", "[S]\na=1\n[T]\nt=1\n[s]\nb=2\n",
                    "[S]\na=1\nb=2\nk=2\n\n\n[T]\nt=1\n"},
        RewriteCase{"comments kept in place", "; file\n\n; section\n[S]\n; key\nk=1\nj=1\n",
                    "; file\n\n\n; section\n[S]\n\n; key\nk=2\nj=1\n"},
        RewriteCase{"comment at the end kept", "[S]\nk=1\n; end\n", "[S]\nk=2\n\n\n; end\n"},
        RewriteCase{"new section after the comment at the end", "[A]\nx=1\n; end\n",
                    "[A]\nx=1\n\n\n; end\n\n\n[S]\nk=2\n"},
        RewriteCase{"comments only", "; just\n; comments\n", "; just\n; comments\n\n\n[S]\nk=2\n"},
        RewriteCase{"keys before the first section stay first", "top=1\n[S]\nk=1\n",
                    "top=1\n\n\n[S]\nk=2\n"},
        RewriteCase{"lines that are no entry dropped", "[S]\njunk line\n=x\nk=1\n", "[S]\nk=2\n"},
        RewriteCase{"value that looks like a multi-line tag", "[S]\nj=<<<END\nk=1\nEND\n",
                    "[S]\nj=<<<END\nk=2\n"}));

// ---- the file's own form: encoding, byte-order mark, line ends -----------------------------

// A text as an editor would store it: "\n" stands for the line end.
enum class Encoding { Utf8, Utf16LE, Utf16BE };

// One way a file can store its text; stored() turns a test text into bytes of this form.
struct FormCase {
    const char *name;
    Encoding encoding;
    bool byteOrderMark;
    // Written in place of each "\n" in the test text, for example "\r\n".
    const char *lineEnd;
};

void PrintTo(const FormCase &c, std::ostream *stream)
{
    *stream << c.name;
}

// One UTF-16 code unit outside the surrogates, in the form's encoding.
void append(std::string &bytes, char16_t c, Encoding encoding)
{
    // Keeps the low eight bits of a value as one byte.
    const auto byte = [](unsigned value) { return char(value & 0xFF); };
    switch (encoding) {
    case Encoding::Utf16LE:
        // Little-endian order puts the low byte first, so U+00E9 is stored as E9 00.
        bytes += {byte(c), byte(c >> 8)};
        break;
    case Encoding::Utf16BE:
        bytes += {byte(c >> 8), byte(c)};
        break;
    case Encoding::Utf8:
        // UTF-8 uses one byte below 0x80, two below 0x800 and three otherwise. For example U+00E9
        // gives 0xC0|(0xE9>>6) = C3, then 0x80|(0xE9&0x3F) = A9.
        if (c < 0x80)
            bytes += byte(c);
        else if (c < 0x800)
            bytes += {byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F))};
        else
            bytes +=
                {byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))};
        break;
    }
}

// Encodes the text in the form's encoding, with a byte-order mark first when the form has one and
// each "\n" expanded to the form's line end.
std::string stored(const FormCase &form, const std::u16string &text)
{
    std::string bytes;
    if (form.byteOrderMark)
        append(bytes, u'\uFEFF', form.encoding);
    for (char16_t c : text) {
        if (c != u'\n')
            append(bytes, c, form.encoding);
        else
            for (const char *end = form.lineEnd; *end; ++end)
                append(bytes, char16_t(*end), form.encoding);
    }
    return bytes;
}

class FileFormTest : public IniFormatTest, public ::testing::WithParamInterface<FormCase>
{ };

TEST_P(FileFormTest, IsReadAndKeptOnSaving)
{
    const FormCase &form = GetParam();
    // Whatever the file's encoding, the values read come back as UTF-8 bytes.
    TIniFile ini = loadText(stored(form, u"; caf\u00E9\n[S]\nname=Z\u00FCrich\nk=1\n"));
    EXPECT_EQ(ini.ReadString("S", "name", ""), "Z\xC3\xBCrich");
    EXPECT_EQ(ini.ReadInteger("S", "k", kDefault), 1);
    ini.WriteInteger("S", "k", 2);
    ini.WriteString("S", "new", "\xC3\xA9t\xC3\xA9");
    // The saved file keeps the encoding, byte-order mark and line end it was read in, and written
    // UTF-8 values are converted into that encoding. The comment before the section gains the same
    // blank lines as in a UTF-8 file.
    EXPECT_EQ(savedText(ini),
              stored(form,
                     u"; caf\u00E9\n\n\n[S]\nname=Z\u00FCrich\nk=2\n"
                     u"new=\u00E9t\u00E9\n"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, FileFormTest, ::testing::Values(
    FormCase{"UTF-16LE with BOM, CRLF", Encoding::Utf16LE, true, "\r\n"},
    FormCase{"UTF-16BE with BOM, CRLF", Encoding::Utf16BE, true, "\r\n"},
    FormCase{"UTF-16LE with BOM, LF", Encoding::Utf16LE, true, "\n"},
    FormCase{"UTF-8 with BOM, CRLF", Encoding::Utf8, true, "\r\n"},
    FormCase{"UTF-8, CRLF", Encoding::Utf8, false, "\r\n"}));
// clang-format on

struct UnreadableCase {
    const char *name;
    std::string bytes;
    const char *encoding; // as the error names it
};

void PrintTo(const UnreadableCase &c, std::ostream *stream)
{
    *stream << c.name;
}

// Each case is a file the reader must refuse rather than guess at.
class UnreadableTextTest : public IniFormatTest,
                           public ::testing::WithParamInterface<UnreadableCase>
{ };

// Read as something else, these would be saved back as junk: they are not read at all.
TEST_P(UnreadableTextTest, IsAnErrorThatNamesTheFileAndItsEncoding)
{
    // The bytes are stored directly, because loadText would construct the TIniFile outside the try
    // block.
    m_store.files[kFile] = GetParam().bytes;
    try {
        const TIniFile ini(m_store, kFile);
        FAIL() << "the file was read";
    } catch (const PlatformError &error) {
        // The error message must contain both the file's path and the name of its encoding.
        for (const std::string &part : {kFile, std::string(GetParam().encoding)})
            EXPECT_NE(error.message().find(part), std::string::npos) << error.message();
    }
    // A refused file is left untouched in the store.
    EXPECT_EQ(m_store.files.at(kFile), GetParam().bytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, UnreadableTextTest, ::testing::Values(
    UnreadableCase{"UTF-32LE", "\xFF\xFE\0\0[\0\0\0S\0\0\0]\0\0\0"s, "UTF-32"},
    UnreadableCase{"UTF-32BE", "\0\0\xFE\xFF\0\0\0[\0\0\0S\0\0\0]"s, "UTF-32"},
    UnreadableCase{"UTF-16LE cut in a character", "\xFF\xFE[\0S\0]\0\n"s,
                   "UTF-16"},
    UnreadableCase{"UTF-16BE with half a surrogate pair",
                   "\xFE\xFF\0[\0S\0]\xD8\x3D\0\n"s, "UTF-16"}));
// clang-format on

// ---- garbage ------------------------------------------------------------------------------

struct GarbageCase {
    const char *name;
    std::string (*content)();
};

void PrintTo(const GarbageCase &c, std::ostream *stream)
{
    *stream << c.name;
}

// The generator uses a fixed seed of 1, so every run tests the same 64 KiB of bytes.
std::string randomBytes()
{
    std::mt19937 generator(1);
    std::string bytes(64 * 1024, '\0');
    for (char &byte : bytes)
        byte = char(generator() & 0xFF);
    return bytes;
}

constexpr size_t kMiB = 1024 * 1024;

class GarbageTest : public IniFormatTest, public ::testing::WithParamInterface<GarbageCase>
{ };

// Whatever the content, loading must not throw, the key must read as the default, and a written
// value must survive a save and a reload.
TEST_P(GarbageTest, LoadsAsDefaultsAndSavesAgain)
{
    // content is a function, so each case builds its large text only when it runs.
    TIniFile ini = loadText(GetParam().content());
    EXPECT_EQ(ini.ReadInteger("S", "k", kDefault), kDefault);
    ini.WriteInteger("S", "k", 2);
    ini.Save();
    EXPECT_EQ(TIniFile(m_store, kFile).ReadInteger("S", "k", kDefault), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, GarbageTest,
    ::testing::Values(
        GarbageCase{"random bytes", randomBytes},
        GarbageCase{"NUL bytes", [] { return std::string(4096, '\0'); }},
        GarbageCase{"1 MiB line", [] { return std::string(kMiB, 'x'); }},
        GarbageCase{"1 MiB value", [] { return "[S]\nj=" + std::string(kMiB, 'v'); }},
        GarbageCase{"1 MiB section name", [] { return '[' + std::string(kMiB, 'n') + "]\nk=1\n"; }},
        GarbageCase{"brackets", [] { return std::string("[[[]]]\n]]][[[\n[\n]\n[]\nk=1\n"); }},
        GarbageCase{"equals signs", [] { return std::string("=\n==\n=x\n[S]\n=k\n"); }},
        GarbageCase{"carriage returns", [] { return std::string(1000, '\r'); }},
        GarbageCase{"byte-order mark only", [] { return std::string("\xEF\xBB\xBF"); }},
        GarbageCase{"unterminated section", [] { return std::string("[S\nk=5\n"); }},
        GarbageCase{"many sections", [] {
                        // 10000 distinct sections, each holding one key.
                        std::string text;
                        for (int i = 0; i < 10000; ++i)
                            text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + '\n';
                        return text;
                    }}));

// A character beyond the 16-bit range is two UTF-16 units; it reads as one UTF-8 character
// and is written back as the same pair.
TEST_F(IniFormatTest, Utf16SurrogatePairsReadAndKept)
{
    // The "\0001" escape is written this way so that the digit 1 does not join the NUL's octal
    // escape.
    const std::string file = "\xFF\xFE[\0S\0]\0\n\0s\0=\0\x3D\xD8\x00\xDE\n\0k\0=\0001\0\n\0"s;
    TIniFile ini = loadText(file);
    EXPECT_EQ(ini.ReadString("S", "s", ""), "\xF0\x9F\x98\x80");
    ini.WriteString("S", "t", "\xF0\x9F\x98\x81");
    // The new key goes at the end in the file's own form: UTF-16LE with a "\n" line end, its
    // character written as a surrogate pair.
    EXPECT_EQ(savedText(ini), file + "t\0=\0\x3D\xD8\x01\xDE\n\0"s);
}

TEST_F(IniFormatTest, FileOfNoStoreCannotBeSaved)
{
    // A TIniFile constructed without a store still reads back what was written to it, but Save
    // raises PlatformError because it has nowhere to save.
    TIniFile ini;
    ini.WriteInteger("S", "k", 1);
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
    EXPECT_THROW(ini.Save(), PlatformError);
}

} // namespace
