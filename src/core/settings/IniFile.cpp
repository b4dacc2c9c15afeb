// The Debian header keeps SimpleIni's templates behind SI_IMPLEMENTATION; they are compiled in
// this file only. SimpleIni converts no characters: it is given UTF-8 or the file's own bytes.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "settings/IniFile.h"

#include "numeric/Convert.h"
#include "platform/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace dialora {

namespace {

// SimpleIni ties every comment to the entry after it, so comment lines after the file's last
// entry would belong to nothing and be lost on saving. A section of our own at the end of the
// text takes them; its header line is left out when the file is written.
constexpr char kTailSection[] = "\x01"
                                "end of file";
const std::string kTailHeader = std::string("[") + kTailSection + "]\n";

QString readError(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot read the file %1: %2.").arg(fileName, reason);
}

// Every text is one line of the file: a line break would start a new entry and a NUL would
// end the text early.
QByteArray toStore(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    std::replace_if(
        bytes.begin(), bytes.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; },
        ' ');
    return bytes;
}

// Windows hands out a value without one pair of enclosing quotes.
QByteArray unquoted(const QByteArray &value)
{
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front();
    return quoted ? value.sliced(1, value.size() - 2) : value;
}

// How a file stores its text, so that a save writes it back the same way.
enum class Encoding {
    Bytes, // no byte-order mark: the bytes as they are
    Utf8,
    Utf16LE,
    Utf16BE,
};

struct ByteOrderMark {
    QByteArrayView bytes;
    Encoding encoding;
};

// UTF-32LE's mark starts with UTF-16LE's, so the UTF-32 marks are looked for first.
const QByteArrayView kUtf32Marks[] = {QByteArrayView("\xFF\xFE\0\0", 4),
                                      QByteArrayView("\0\0\xFE\xFF", 4)};
const ByteOrderMark kMarks[] = {
    {QByteArrayView("\xEF\xBB\xBF", 3), Encoding::Utf8},
    {QByteArrayView("\xFF\xFE", 2), Encoding::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), Encoding::Utf16BE},
};

QByteArrayView markOf(Encoding encoding)
{
    for (const ByteOrderMark &mark : kMarks)
        if (mark.encoding == encoding)
            return mark.bytes;
    return {};
}

UnreadableEncoding unreadable(const QString &fileName, const QString &reason)
{
    return UnreadableEncoding(
        readError(fileName,
                  reason + QStringLiteral("; save it again as UTF-8 or UTF-16 (\"Unicode\")"))
            .toStdString());
}

QByteArray utf8FromUtf16(const QString &fileName, QByteArrayView bytes, Encoding encoding)
{
    if (bytes.size() % 2 != 0)
        throw unreadable(fileName, QStringLiteral("its UTF-16 text ends in half a character"));
    QString text(bytes.size() / 2, Qt::Uninitialized);
    if (encoding == Encoding::Utf16BE)
        qFromBigEndian<quint16>(bytes.data(), text.size(), text.data());
    else
        qFromLittleEndian<quint16>(bytes.data(), text.size(), text.data());
    if (!QStringView(text).isValidUtf16())
        throw unreadable(fileName, QStringLiteral("its UTF-16 text holds half a surrogate pair"));
    return text.toUtf8();
}

QByteArray utf16FromUtf8(const QByteArray &bytes, Encoding encoding)
{
    const QString text = QString::fromUtf8(bytes);
    QByteArray utf16(text.size() * 2, Qt::Uninitialized);
    if (encoding == Encoding::Utf16BE)
        qToBigEndian<quint16>(text.utf16(), text.size(), utf16.data());
    else
        qToLittleEndian<quint16>(text.utf16(), text.size(), utf16.data());
    return utf16;
}

// The file's text without its mark: as UTF-8 when it is marked as Unicode, else as its bytes.
QByteArray decoded(const QString &fileName, const QByteArray &file, Encoding &encoding)
{
    for (QByteArrayView mark : kUtf32Marks)
        if (file.startsWith(mark))
            throw unreadable(fileName, QStringLiteral("its text is UTF-32, which cannot be read"));
    encoding = Encoding::Bytes;
    for (const ByteOrderMark &mark : kMarks) {
        if (!file.startsWith(mark.bytes))
            continue;
        encoding = mark.encoding;
        const QByteArrayView text = QByteArrayView(file).sliced(mark.bytes.size());
        return encoding == Encoding::Utf8 ? text.toByteArray()
                                          : utf8FromUtf16(fileName, text, encoding);
    }
    return file;
}

QByteArray encoded(const QByteArray &text, Encoding encoding)
{
    const bool utf16 = encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
    return markOf(encoding).toByteArray() + (utf16 ? utf16FromUtf8(text, encoding) : text);
}

bool firstLineEndsInCrLf(const QByteArray &text)
{
    const qsizetype lineEnd = text.indexOf('\n');
    return lineEnd > 0 && text.at(lineEnd - 1) == '\r';
}

} // namespace

struct TIniFile::Data {
    Data() { ini.SetSpaces(false); } // "key=value", as Windows writes it

    QString fileName;
    // Multi-key, so that of duplicate keys the first can be read and none is lost on saving.
    CSimpleIniA ini{false, true, false};
    Encoding encoding = Encoding::Bytes;
    bool crLf = false;

    void load(const QByteArray &file);
    bool tailHasComment() const;
    std::string text() const;
    QByteArray fileContents() const;
    std::optional<QByteArray> value(const QString &section, const QString &key) const;
    QByteArray keySpelling(const QByteArray &section, const QByteArray &key) const;
};

void TIniFile::Data::load(const QByteArray &file)
{
    QByteArray text = decoded(fileName, file, encoding);
    crLf = firstLineEndsInCrLf(text);
    text.replace("\r\n", "\n");
    text.replace('\0', ' ');
    text += '\n';
    text += kTailHeader;
    if (ini.LoadData(text.constData(), size_t(text.size())) < 0)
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
    const size_t tail = text.find(kTailHeader);
    if (tail != std::string::npos)
        text.erase(tail, kTailHeader.size());
    return text;
}

QByteArray TIniFile::Data::fileContents() const
{
    QByteArray contents = QByteArray::fromStdString(text());
    if (crLf)
        contents.replace("\n", "\r\n");
    return encoded(contents, encoding);
}

std::optional<QByteArray> TIniFile::Data::value(const QString &section, const QString &key) const
{
    CSimpleIniA::TNamesDepend values;
    if (!ini.GetAllValues(section.toUtf8().constData(), key.toUtf8().constData(), values))
        return std::nullopt;
    // The first of duplicate keys counts, as on Windows.
    const auto first =
        std::min_element(values.begin(), values.end(), CSimpleIniA::Entry::LoadOrder());
    return unquoted(QByteArray(first->pItem));
}

// The key as the file spells it, so that a write keeps the spelling the user sees.
QByteArray TIniFile::Data::keySpelling(const QByteArray &section, const QByteArray &key) const
{
    const CSimpleIniA::TKeyVal *keys = ini.GetSection(section.constData());
    if (!keys)
        return key;
    const auto found = keys->find(CSimpleIniA::Entry(key.constData()));
    return found == keys->end() ? key : QByteArray(found->first.pItem);
}

TIniFile::TIniFile()
    : d(std::make_unique<Data>())
{
}

TIniFile::TIniFile(const QString &fileName)
    : TIniFile()
{
    d->fileName = fileName;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(fileName))
            return;
        throw PlatformError((readError(fileName, file.errorString())).toStdString());
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError((readError(fileName, file.errorString())).toStdString());
    d->load(text);
}

TIniFile::TIniFile(TIniFile &&other) noexcept = default;
TIniFile &TIniFile::operator=(TIniFile &&other) noexcept = default;
TIniFile::~TIniFile() = default;

const QString &TIniFile::FileName() const
{
    return d->fileName;
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    const std::optional<QByteArray> text = d->value(section, key);
    return text ? QString::fromUtf8(*text) : defaultValue;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    try {
        return StrToInt(ReadString(section, key, QString()).toStdString());
    } catch (const ConvertError &) {
        return defaultValue;
    }
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray sectionName = toStore(section);
    const QByteArray keyName = d->keySpelling(sectionName, toStore(key));
    // Replacing all values of the key leaves one line, at the first one's place.
    if (d->ini.SetValue(sectionName.constData(), keyName.constData(), toStore(value).constData(),
                        nullptr, true)
        < 0)
        throw std::bad_alloc();
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::Save() const
{
    ReplaceFile(d->fileName, d->fileContents());
}

} // namespace dialora
