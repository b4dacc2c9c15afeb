#pragma once

#include <QString>

#include <memory>

namespace dialora {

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
// - Everything else in an existing file (other sections and keys, comments, bytes that are not
//   ASCII, a UTF-8 byte-order mark) is written back as it was, in the same order. The layout is
//   normalised: "key=value" lines, '\n' line ends, blank lines between sections. Lines that are
//   neither a section, a key nor a comment are not INI content and are dropped; NUL bytes, which
//   no text can hold, are read and written back as blanks.
// - Texts are UTF-8 on both sides; the program itself writes ASCII only. A written text cannot
//   span lines: line breaks and NULs in it are stored as blanks.
class TIniFile
{
public:
    // An empty INI file that belongs to no file: every read gives the default.
    TIniFile();
    // Reads the file; a missing file, or one in a folder that does not exist, reads as empty.
    // Throws PlatformError when the file exists but cannot be read.
    explicit TIniFile(const QString &fileName);
    TIniFile(TIniFile &&other) noexcept;
    TIniFile &operator=(TIniFile &&other) noexcept;
    ~TIniFile();

    const QString &FileName() const;

    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // Decimal, or hexadecimal after "0x" or "$", with an optional sign; a missing key, or a value
    // that is not such a number or does not fit 32 bits, gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // True when the integer read is not 0.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    // Written as "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);

    // Writes the whole file to a temporary file in the same folder, flushes it to the disk,
    // puts it in the place of the old one and flushes the folder, so that the new file is the
    // one found after a power loss. On any failure before the rename the old file stays as it
    // was and no temporary file is left; throws PlatformError with a message that names the
    // file or its folder.
    void Save() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace dialora
