// The Debian header keeps SimpleIni's templates behind SI_IMPLEMENTATION; they are compiled in
// this file only. SimpleIni converts no characters: it is given UTF-8 or the file's own bytes.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "settings/IniFile.h"

#include "numeric/Convert.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

namespace dialora {

namespace {

// SimpleIni ties every comment to the entry after it, so comment lines after the file's last
// entry would belong to nothing and be lost on saving. A section of our own at the end of the
// text takes them; its header line is left out when the file is written.
constexpr char kTailSection[] = "\x01"
                                "end of file";
const std::string kTailHeader = std::string("[") + kTailSection + "]\n";

std::string readError(const std::string &fileName, const std::string &reason)
{
    return "Cannot read the file " + fileName + ": " + reason + ".";
}

// Every text is one line of the file: a line break would start a new entry and a NUL would
// end the text early.
std::string toStore(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; }, ' ');
    return text;
}

// Windows hands out a value without one pair of enclosing quotes.
std::string unquoted(std::string_view value)
{
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front();
    return std::string(quoted ? value.substr(1, value.size() - 2) : value);
}

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// How a file stores its text, so that a save writes it back the same way.
enum class Encoding {
    Bytes, // no byte-order mark: the bytes as they are
    Utf8,
    Utf16LE,
    Utf16BE,
};

struct ByteOrderMark {
    std::string_view bytes;
    Encoding encoding;
};

using namespace std::string_view_literals;

// UTF-32LE's mark starts with UTF-16LE's, so the UTF-32 marks are looked for first.
constexpr std::string_view kUtf32Marks[] = {"\xFF\xFE\0\0"sv, "\0\0\xFE\xFF"sv};
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF"sv, Encoding::Utf8},
    {"\xFF\xFE"sv, Encoding::Utf16LE},
    {"\xFE\xFF"sv, Encoding::Utf16BE},
};

std::string_view markOf(Encoding encoding)
{
    for (const ByteOrderMark &mark : kMarks)
        if (mark.encoding == encoding)
            return mark.bytes;
    return {};
}

UnreadableEncoding unreadable(const std::string &fileName, const std::string &reason)
{
    return UnreadableEncoding(
        readError(fileName, reason + "; save it again as UTF-8 or UTF-16 (\"Unicode\")"));
}

// ---- UTF-16 to and from UTF-8 ----

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string &text, char32_t c)
{
    if (c < 0x80) {
        text += char(c);
    } else if (c < 0x800) {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    } else {
        text += char(0xF0 | (c >> 18));
        text += char(0x80 | ((c >> 12) & 0x3F));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::string &bytes, char32_t unit, Encoding encoding)
{
    const char high = char(unit >> 8);
    const char low = char(unit & 0xFF);
    if (encoding == Encoding::Utf16BE) {
        bytes += high;
        bytes += low;
    } else {
        bytes += low;
        bytes += high;
    }
}

std::string utf8FromUtf16(const std::string &fileName, std::string_view bytes, Encoding encoding)
{
    if (bytes.size() % 2 != 0)
        throw unreadable(fileName, "its UTF-16 text ends in half a character");
    const auto unitAt = [&](size_t i) {
        const auto first = char32_t(static_cast<unsigned char>(bytes[2 * i]));
        const auto second = char32_t(static_cast<unsigned char>(bytes[2 * i + 1]));
        return encoding == Encoding::Utf16BE ? (first << 8) | second : (second << 8) | first;
    };
    const size_t units = bytes.size() / 2;
    std::string text;
    text.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        char32_t c = unitAt(i);
        if (isHighSurrogate(c) && i + 1 < units && isLowSurrogate(unitAt(i + 1)))
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(++i) - 0xDC00);
        else if (isHighSurrogate(c) || isLowSurrogate(c))
            throw unreadable(fileName, "its UTF-16 text holds half a surrogate pair");
        appendUtf8(text, c);
    }
    return text;
}

// The next character of UTF-8 `text` at `at`, which moves past it; a byte that starts no
// valid sequence gives the replacement character, as no UTF-16 text can hold it.
char32_t nextCharacter(std::string_view text, size_t &at)
{
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    const int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length - 1 > text.size())
        return kReplacement;
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i - 1]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    at += length - 1;
    return c;
}

std::string utf16FromUtf8(std::string_view text, Encoding encoding)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (size_t at = 0; at < text.size();) {
        const char32_t c = nextCharacter(text, at);
        if (c < 0x10000) {
            appendUtf16(bytes, c, encoding);
        } else {
            appendUtf16(bytes, 0xD800 + ((c - 0x10000) >> 10), encoding);
            appendUtf16(bytes, 0xDC00 + ((c - 0x10000) & 0x3FF), encoding);
        }
    }
    return bytes;
}

// The file's text without its mark: as UTF-8 when it is marked as Unicode, else as its bytes.
std::string decoded(const std::string &fileName, const std::string &file, Encoding &encoding)
{
    const std::string_view bytes(file);
    for (std::string_view mark : kUtf32Marks)
        if (bytes.starts_with(mark))
            throw unreadable(fileName, "its text is UTF-32, which cannot be read");
    encoding = Encoding::Bytes;
    for (const ByteOrderMark &mark : kMarks) {
        if (!bytes.starts_with(mark.bytes))
            continue;
        encoding = mark.encoding;
        const std::string_view text = bytes.substr(mark.bytes.size());
        return encoding == Encoding::Utf8 ? std::string(text)
                                          : utf8FromUtf16(fileName, text, encoding);
    }
    return file;
}

std::string encoded(const std::string &text, Encoding encoding)
{
    const bool utf16 = encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
    return std::string(markOf(encoding)) + (utf16 ? utf16FromUtf8(text, encoding) : text);
}

bool firstLineEndsInCrLf(const std::string &text)
{
    const size_t lineEnd = text.find('\n');
    return lineEnd != std::string::npos && lineEnd > 0 && text[lineEnd - 1] == '\r';
}

} // namespace

struct TIniFile::Data {
    Data() { ini.SetSpaces(false); } // "key=value", as Windows writes it

    const SettingsStore *store = nullptr;
    std::string fileName;
    // Multi-key, so that of duplicate keys the first can be read and none is lost on saving.
    CSimpleIniA ini{false, true, false};
    Encoding encoding = Encoding::Bytes;
    bool crLf = false;

    void load(const std::string &file);
    bool tailHasComment() const;
    std::string text() const;
    std::string fileContents() const;
    std::optional<std::string> value(const std::string &section, const std::string &key) const;
    std::string keySpelling(const std::string &section, const std::string &key) const;
};

void TIniFile::Data::load(const std::string &file)
{
    std::string text = decoded(fileName, file, encoding);
    crLf = firstLineEndsInCrLf(text);
    replaceAll(text, "\r\n", "\n");
    std::replace(text.begin(), text.end(), '\0', ' ');
    text += '\n';
    text += kTailHeader;
    if (ini.LoadData(text.data(), text.size()) < 0)
        throw std::bad_alloc();
    if (!tailHasComment())
        ini.Delete(kTailSection, nullptr);
}

bool TIniFile::Data::tailHasComment() const
{
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    return std::any_of(sections.begin(), sections.end(), [](const CSimpleIniA::Entry &section) {
        return section.pComment && std::strcmp(section.pItem, kTailSection) == 0;
    });
}

std::string TIniFile::Data::text() const
{
    std::string text;
    ini.Save(text, true); // cannot fail without character conversion
    // SimpleIni ends lines as the system it is built for does; the file's own line ends are
    // put back by fileContents().
    if constexpr (std::string_view(SI_NEWLINE_A) != "\n")
        replaceAll(text, SI_NEWLINE_A, "\n");
    const size_t tail = text.find(kTailHeader);
    if (tail != std::string::npos)
        text.erase(tail, kTailHeader.size());
    return text;
}

std::string TIniFile::Data::fileContents() const
{
    std::string contents = text();
    if (crLf)
        replaceAll(contents, "\n", "\r\n");
    return encoded(contents, encoding);
}

std::optional<std::string> TIniFile::Data::value(const std::string &section,
                                                 const std::string &key) const
{
    CSimpleIniA::TNamesDepend values;
    if (!ini.GetAllValues(section.c_str(), key.c_str(), values))
        return std::nullopt;
    // The first of duplicate keys counts, as on Windows.
    const auto first =
        std::min_element(values.begin(), values.end(), CSimpleIniA::Entry::LoadOrder());
    return unquoted(first->pItem);
}

// The key as the file spells it, so that a write keeps the spelling the user sees.
std::string TIniFile::Data::keySpelling(const std::string &section, const std::string &key) const
{
    const CSimpleIniA::TKeyVal *keys = ini.GetSection(section.c_str());
    if (!keys)
        return key;
    const auto found = keys->find(CSimpleIniA::Entry(key.c_str()));
    return found == keys->end() ? key : std::string(found->first.pItem);
}

TIniFile::TIniFile()
    : d(std::make_unique<Data>())
{
}

TIniFile::TIniFile(const SettingsStore &store, std::string fileName)
    : TIniFile()
{
    d->store = &store;
    d->fileName = std::move(fileName);
    if (const std::optional<std::string> file = store.ReadFile(d->fileName))
        d->load(*file);
}

TIniFile::TIniFile(TIniFile &&other) noexcept = default;
TIniFile &TIniFile::operator=(TIniFile &&other) noexcept = default;
TIniFile::~TIniFile() = default;

const std::string &TIniFile::FileName() const
{
    return d->fileName;
}

std::string TIniFile::ReadString(const std::string &section, const std::string &key,
                                 const std::string &defaultValue) const
{
    return d->value(section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const std::string &section, const std::string &key,
                          int defaultValue) const
{
    try {
        return StrToInt(ReadString(section, key, {}));
    } catch (const ConvertError &) {
        return defaultValue;
    }
}

bool TIniFile::ReadBool(const std::string &section, const std::string &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string &section, const std::string &key,
                           const std::string &value)
{
    const std::string sectionName = toStore(section);
    const std::string keyName = d->keySpelling(sectionName, toStore(key));
    // Replacing all values of the key leaves one line, at the first one's place.
    if (d->ini.SetValue(sectionName.c_str(), keyName.c_str(), toStore(value).c_str(), nullptr, true)
        < 0)
        throw std::bad_alloc();
}

void TIniFile::WriteInteger(const std::string &section, const std::string &key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string &section, const std::string &key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::Save() const
{
    if (!d->store)
        throw PlatformError("Cannot save settings that belong to no file.");
    d->store->ReplaceFile(d->fileName, d->fileContents());
}

} // namespace dialora
