#pragma once

#include "numeric/Convert.h"

#include <memory>
#include <string>

namespace dialora {

class SettingsStore;

// A file whose text is in an encoding TIniFile cannot read, and so could not write back whole.
class UnreadableEncoding : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// An INI file read into memory, read and written the way the Windows profile functions do it,
// and written back as a whole by Save().
//
// - Sections and keys are matched without regard to the case of ASCII letters. A written key
//   keeps the spelling and the place it already has in the file; a new key goes to the end of
//   its section, a new section to the end of the file, in the order they are first written.
// - Values are read without the blanks around them and without one pair of enclosing quotes.
//   Of duplicate keys the first one counts; writing such a key leaves one line in its place.
//   Other duplicate keys are kept, and saved together at the first one's place. Duplicate
//   sections are read, and saved, as one at the first one's place.
// - A file that starts with a byte-order mark is read as the text it marks: UTF-16 (little- or
//   big-endian) or UTF-8. Without one its bytes are taken as they are. A file marked as UTF-32,
//   or as UTF-16 that is not valid UTF-16, cannot be read: it throws UnreadableEncoding rather
//   than be saved back as junk.
// - Everything else in an existing file (other sections and keys, comments, bytes that are not
//   ASCII) is written back as it was, in the same order and in the file's own form: the same
//   encoding and byte-order mark, and the line ends of its first line, CRLF or LF, on every
//   line. The layout is otherwise normalised: "key=value" lines, blank lines between sections.
//   Lines that are neither a section, a key nor a comment are not INI content and are dropped;
//   NUL characters, which no text can hold, are read and written back as blanks. A new file
//   has no mark and '\n' line ends.
// - Texts are Unicode, given and returned as UTF-8; a file without a mark holds them as UTF-8.
//   The program itself writes ASCII only. A written text cannot span lines: line breaks and
//   NULs in it are stored as blanks.
// - The file is read and saved through a SettingsStore, which the file keeps a reference to:
//   the store must outlive it.
class TIniFile
{
public:
    // An empty INI file that belongs to no file: every read gives the default; it cannot be
    // saved.
    TIniFile();
    // Reads the file from `store`; a missing file, or one in a folder that does not exist,
    // reads as empty. Throws PlatformError when the file exists but cannot be read,
    // UnreadableEncoding when its text is in an encoding that cannot be read.
    TIniFile(const SettingsStore &store, std::string fileName);
    TIniFile(TIniFile &&other) noexcept;
    TIniFile &operator=(TIniFile &&other) noexcept;
    ~TIniFile();

    const std::string &FileName() const;

    std::string ReadString(const std::string &section, const std::string &key,
                           const std::string &defaultValue) const;
    // Decimal, or hexadecimal after "0x" or "$", with an optional sign; a missing key, or a value
    // that is not such a number or does not fit 32 bits, gives the default.
    int ReadInteger(const std::string &section, const std::string &key, int defaultValue) const;
    // True when the integer read is not 0.
    bool ReadBool(const std::string &section, const std::string &key, bool defaultValue) const;

    void WriteString(const std::string &section, const std::string &key, const std::string &value);
    void WriteInteger(const std::string &section, const std::string &key, int value);
    // Written as "1" or "0".
    void WriteBool(const std::string &section, const std::string &key, bool value);

    // Writes the whole file back through its store's ReplaceFile: whole or not at all, a new
    // file open to the user alone, an old one with its permissions, a read-only one not
    // replaced, as on Windows. Throws PlatformError with a message that names the file or its
    // folder, also for an INI file that belongs to no file.
    void Save() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace dialora
