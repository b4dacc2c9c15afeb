// The Debian header keeps SimpleIni's templates behind SI_IMPLEMENTATION; they are compiled in
// this file only. No character conversion: the file's bytes stay as they are.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "settings/IniFile.h"

#include "platform/Convert.h"
#include "platform/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

QString writeError(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot write the file %1: %2. The file is left as it was.")
        .arg(fileName, reason);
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

// Why the text could not be put in the file's place; empty when it was. Unbuffered, so that a
// short write shows in the count written: writing through its buffer, QSaveFile was seen to
// commit a file cut short when the disk filled up.
QString writeFailure(QSaveFile &file, const std::string &text)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    const qint64 size = qint64(text.size());
    const qint64 written = file.write(text.data(), size);
    if (written < 0)
        return file.errorString();
    if (written < size)
        return QStringLiteral("only %1 of %2 bytes could be written; the disk may be full")
            .arg(written)
            .arg(size);
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

struct TIniFile::Data {
    Data() { ini.SetSpaces(false); } // "key=value", as Windows writes it

    QString fileName;
    // Multi-key, so that of duplicate keys the first can be read and none is lost on saving.
    CSimpleIniA ini{false, true, false};

    void load(QByteArray text);
    bool tailHasComment() const;
    std::string text() const;
    std::optional<QByteArray> value(const QString &section, const QString &key) const;
    QByteArray keySpelling(const QByteArray &section, const QByteArray &key) const;
};

void TIniFile::Data::load(QByteArray text)
{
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
        throw PlatformError(readError(fileName, file.errorString()));
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(readError(fileName, file.errorString()));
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
        return StrToInt(ReadString(section, key, QString()));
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
    QSaveFile file(d->fileName);
    const QString failure = writeFailure(file, d->text());
    if (!failure.isEmpty())
        throw PlatformError(writeError(d->fileName, failure));
    // The rename lives in the folder, which the disk may not have yet. Through a symbolic
    // link the file was renamed into the folder the link leads to.
    const QString saved = QFileInfo(d->fileName).canonicalFilePath();
    SyncFolder(QFileInfo(saved.isEmpty() ? d->fileName : saved).path());
}

} // namespace dialora
