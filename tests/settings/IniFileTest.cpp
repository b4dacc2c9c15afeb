#include "SettingsTestSupport.h"

#include "numeric/Convert.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace dialora;
using namespace settings_test;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("test.ini")) const
    {
        return m_dir.filePath(name);
    }

    TIniFile loadText(const QByteArray &text) const
    {
        writeFile(path(), text);
        return TIniFile(settingsStore(), path().toStdString());
    }

    QByteArray savedText(const TIniFile &ini) const
    {
        ini.Save();
        return readFile(QString::fromStdString(ini.FileName()));
    }

    QTemporaryDir m_dir;
};

// ---- reading ------------------------------------------------------------------------------

struct IntegerCase {
    const char *name;
    QByteArray value;
    int expected;
};

void PrintTo(const IntegerCase &c, std::ostream *stream)
{
    *stream << c.name;
}

constexpr int kDefault = -7;

class ReadIntegerTest : public IniFileTest, public ::testing::WithParamInterface<IntegerCase>
{ };

TEST_P(ReadIntegerTest, ReadsNumbersAndFallsBackToTheDefault)
{
    const TIniFile ini = loadText("[S]\nk=" + GetParam().value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "k", kDefault), GetParam().expected);
}

constexpr int kMinInt = std::numeric_limits<int>::min();
constexpr int kMaxInt = std::numeric_limits<int>::max();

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
    QByteArray text;
    const char *section;
    const char *key;
    int expected;
};

void PrintTo(const LookupCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class LookupTest : public IniFileTest, public ::testing::WithParamInterface<LookupCase>
{ };

TEST_P(LookupTest, FindsTheKeyTheWayWindowsDoes)
{
    const LookupCase &c = GetParam();
    const TIniFile ini = loadText(c.text);
    EXPECT_EQ(ini.ReadInteger(c.section, c.key, kDefault), c.expected);
}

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
        LookupCase{"text after a NUL", QByteArrayLiteral("[S]\nj=1\0\nk=3\n"), "S", "k", 3}));

struct BoolCase {
    const char *name;
    QByteArray value;
    bool defaultValue;
    bool expected;
};

void PrintTo(const BoolCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ReadBoolTest : public IniFileTest, public ::testing::WithParamInterface<BoolCase>
{ };

TEST_P(ReadBoolTest, IsAnIntegerOtherThanZero)
{
    const BoolCase &c = GetParam();
    const TIniFile ini = loadText("[S]\nb=" + c.value + "\n");
    EXPECT_EQ(ini.ReadBool("S", "b", c.defaultValue), c.expected);
}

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
    QByteArray value;
    std::string expected;
};

void PrintTo(const StringCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ReadStringTest : public IniFileTest, public ::testing::WithParamInterface<StringCase>
{ };

TEST_P(ReadStringTest, GivesTheValueAsWindowsDoes)
{
    const TIniFile ini = loadText("[S]\ns=" + GetParam().value + "\n");
    EXPECT_EQ(ini.ReadString("S", "s", "none"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ReadStringTest,
                         ::testing::Values(StringCase{"plain", "127.0.0.1", "127.0.0.1"},
                                           StringCase{"blanks around", "  a b\t ", "a b"},
                                           StringCase{"double quotes", "\" a \"", " a "},
                                           StringCase{"single quotes", "'a'", "a"},
                                           StringCase{"one quote only", "\"", "\""},
                                           StringCase{"different quotes", "\"a'", "\"a'"},
                                           StringCase{"empty", "", ""},
                                           StringCase{"UTF-8", "Z\xC3\xBCrich", "Z\xC3\xBCrich"}));

TEST_F(IniFileTest, MissingFileReadsAsEmpty)
{
    const TIniFile ini(settingsStore(), path(QStringLiteral("missing.ini")).toStdString());
    EXPECT_EQ(ini.ReadInteger("S", "k", kDefault), kDefault);
    EXPECT_EQ(ini.ReadString("S", "s", "d"), "d");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.ini"))));
}

TEST_F(IniFileTest, FileInMissingOrBlockedFolderReadsAsEmpty)
{
    writeFile(path(QStringLiteral("plain")), "not a folder");
    for (const QString &name :
         {QStringLiteral("no/such/folder/x.ini"), QStringLiteral("plain/x.ini")}) {
        SCOPED_TRACE(name.toStdString());
        const TIniFile ini(settingsStore(), path(name).toStdString());
        EXPECT_EQ(ini.ReadInteger("S", "k", kDefault), kDefault);
    }
}

TEST_F(IniFileTest, ExistingFileThatCannotBeReadIsAnError)
{
    ASSERT_TRUE(QDir().mkpath(path()));
    try {
        const TIniFile ini(settingsStore(), path().toStdString());
        FAIL() << "a folder in the file's place was read";
    } catch (const PlatformError &error) {
        EXPECT_TRUE(QString::fromStdString(error.message()).contains(path()))
            << QString::fromStdString(error.message()).toStdString();
    }
}

// ---- writing ------------------------------------------------------------------------------

TEST_F(IniFileTest, NewSectionsAndKeysGoInFirstWrittenOrder)
{
    TIniFile ini(settingsStore(), path().toStdString());
    ini.WriteInteger("B", "x", 1);
    ini.WriteInteger("A", "y", 2);
    ini.WriteInteger("B", "z", 3);
    ini.WriteInteger("b", "X", 4);
    EXPECT_EQ(savedText(ini), QByteArray("[B]\nx=4\nz=3\n\n\n[A]\ny=2\n"));
}

TEST_F(IniFileTest, WrittenValuesReadBackBeforeAndAfterSaving)
{
    TIniFile ini(settingsStore(), path().toStdString());
    ini.WriteInteger("S", "min", kMinInt);
    ini.WriteInteger("S", "max", kMaxInt);
    ini.WriteBool("S", "yes", true);
    ini.WriteBool("S", "no", false);
    ini.WriteString("S", "text", "Z\xC3\xBCrich");

    auto expectValues = [](const TIniFile &read) {
        EXPECT_EQ(read.ReadInteger("S", "min", 0), kMinInt);
        EXPECT_EQ(read.ReadInteger("S", "max", 0), kMaxInt);
        EXPECT_TRUE(read.ReadBool("S", "yes", false));
        EXPECT_FALSE(read.ReadBool("S", "no", true));
        EXPECT_EQ(read.ReadString("S", "text", ""), "Z\xC3\xBCrich");
    };
    expectValues(ini);
    EXPECT_EQ(savedText(ini),
              QByteArray("[S]\nmin=-2147483648\nmax=2147483647\nyes=1\nno=0\n"
                         "text=Z\xC3\xBCrich\n"));
    expectValues(TIniFile(settingsStore(), path().toStdString()));
}

TEST_F(IniFileTest, WrittenTextStaysOnItsLine)
{
    TIniFile ini(settingsStore(), path().toStdString());
    ini.WriteString("S", "k", std::string("a\nb\r[X]\0c", 9));
    EXPECT_EQ(savedText(ini), QByteArray("[S]\nk=a b [X] c\n"));
    const TIniFile reread(settingsStore(), path().toStdString());
    EXPECT_EQ(reread.ReadString("S", "k", ""), "a b [X] c");
}

// Each case writes k=2 into section S of an existing file and saves it.
struct RewriteCase {
    const char *name;
    QByteArray before;
    QByteArray after;
};

void PrintTo(const RewriteCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class RewriteTest : public IniFileTest, public ::testing::WithParamInterface<RewriteCase>
{ };

TEST_P(RewriteTest, KeepsWhatTheFileHeld)
{
    TIniFile ini = loadText(GetParam().before);
    ini.WriteInteger("S", "k", 2);
    EXPECT_EQ(savedText(ini), GetParam().after);
}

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
        RewriteCase{"NUL kept as a blank", QByteArrayLiteral("[S]\nj=a\0b\nk=1\n"),
                    "[S]\nj=a b\nk=2\n"},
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
struct FormCase {
    const char *name;
    QStringConverter::Encoding encoding;
    bool byteOrderMark;
    const char *lineEnd;
};

void PrintTo(const FormCase &c, std::ostream *stream)
{
    *stream << c.name;
}

QByteArray stored(const FormCase &form, QString text)
{
    text.replace(u'\n', QString::fromLatin1(form.lineEnd));
    QStringEncoder encoder(form.encoding,
                           form.byteOrderMark ? QStringConverter::Flag::WriteBom
                                              : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

class FileFormTest : public IniFileTest, public ::testing::WithParamInterface<FormCase>
{ };

TEST_P(FileFormTest, IsReadAndKeptOnSaving)
{
    const FormCase &form = GetParam();
    TIniFile ini =
        loadText(stored(form, QStringLiteral(u"; caf\u00E9\n[S]\nname=Z\u00FCrich\nk=1\n")));
    EXPECT_EQ(ini.ReadString("S", "name", ""), "Z\xC3\xBCrich");
    EXPECT_EQ(ini.ReadInteger("S", "k", kDefault), 1);
    ini.WriteInteger("S", "k", 2);
    ini.WriteString("S", "new", "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(savedText(ini),
              stored(form,
                     QStringLiteral(u"; caf\u00E9\n\n\n[S]\nname=Z\u00FCrich\nk=2\n"
                                    u"new=\u00E9t\u00E9\n")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, FileFormTest, ::testing::Values(
    FormCase{"UTF-16LE with BOM, CRLF", QStringConverter::Utf16LE, true, "\r\n"},
    FormCase{"UTF-16BE with BOM, CRLF", QStringConverter::Utf16BE, true, "\r\n"},
    FormCase{"UTF-16LE with BOM, LF", QStringConverter::Utf16LE, true, "\n"},
    FormCase{"UTF-8 with BOM, CRLF", QStringConverter::Utf8, true, "\r\n"},
    FormCase{"UTF-8, CRLF", QStringConverter::Utf8, false, "\r\n"}));
// clang-format on

struct UnreadableCase {
    const char *name;
    QByteArray bytes;
    const char *encoding; // as the error names it
};

void PrintTo(const UnreadableCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class UnreadableTextTest : public IniFileTest, public ::testing::WithParamInterface<UnreadableCase>
{ };

// Read as something else, these would be saved back as junk: they are not read at all.
TEST_P(UnreadableTextTest, IsAnErrorThatNamesTheFileAndItsEncoding)
{
    writeFile(path(), GetParam().bytes);
    try {
        const TIniFile ini(settingsStore(), path().toStdString());
        FAIL() << "the file was read";
    } catch (const PlatformError &error) {
        for (const QString &part : {path(), QString::fromLatin1(GetParam().encoding)})
            EXPECT_TRUE(QString::fromStdString(error.message()).contains(part))
                << QString::fromStdString(error.message()).toStdString();
    }
    EXPECT_EQ(readFile(path()), GetParam().bytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, UnreadableTextTest, ::testing::Values(
    UnreadableCase{"UTF-32LE", QByteArrayLiteral("\xFF\xFE\0\0[\0\0\0S\0\0\0]\0\0\0"), "UTF-32"},
    UnreadableCase{"UTF-32BE", QByteArrayLiteral("\0\0\xFE\xFF\0\0\0[\0\0\0S\0\0\0]"), "UTF-32"},
    UnreadableCase{"UTF-16LE cut in a character", QByteArrayLiteral("\xFF\xFE[\0S\0]\0\n"),
                   "UTF-16"},
    UnreadableCase{"UTF-16BE with half a surrogate pair",
                   QByteArrayLiteral("\xFE\xFF\0[\0S\0]\xD8\x3D\0\n"), "UTF-16"}));
// clang-format on

// ---- saving safely ------------------------------------------------------------------------

struct FullDiskCase {
    const char *name;
    rlim_t room;
    const char *reason;
};

void PrintTo(const FullDiskCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class FullDiskTest : public IniFileTest, public ::testing::WithParamInterface<FullDiskCase>
{ };

TEST_P(FullDiskTest, SaveLeavesTheOldFile)
{
    const QByteArray before = "; mine\n[S]\nk=1\n";
    TIniFile ini = loadText(before);
    ini.WriteString("S", "long", std::string(4000, 'v'));
    try {
        const FileSizeLimit fullDisk(GetParam().room);
        ini.Save();
        FAIL() << "the save did not fail";
    } catch (const PlatformError &error) {
        EXPECT_TRUE(QString::fromStdString(error.message()).contains(path()))
            << QString::fromStdString(error.message()).toStdString();
        EXPECT_TRUE(QString::fromStdString(error.message())
                        .contains(QString::fromLatin1(GetParam().reason)))
            << QString::fromStdString(error.message()).toStdString();
    }
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(folderEntries(m_dir.path()), QStringList{QStringLiteral("test.ini")});
}

INSTANTIATE_TEST_SUITE_P(Room, FullDiskTest,
                         ::testing::Values(FullDiskCase{"none", 0, "File too large"},
                                           FullDiskCase{"for part of the file", 1024,
                                                        "only 1024 of 4023 bytes"}));

TEST_F(IniFileTest, SaveOverAFolderFailsAndLeavesIt)
{
    TIniFile ini(settingsStore(), path().toStdString());
    ini.WriteInteger("S", "k", 1);
    writeFile(path() + QStringLiteral("/inside"), "kept");
    try {
        ini.Save();
        FAIL() << "a folder was replaced by the file";
    } catch (const PlatformError &error) {
        EXPECT_TRUE(QString::fromStdString(error.message()).contains(path()))
            << QString::fromStdString(error.message()).toStdString();
    }
    EXPECT_EQ(readFile(path() + QStringLiteral("/inside")), QByteArray("kept"));
    EXPECT_EQ(folderEntries(m_dir.path()), QStringList{QStringLiteral("test.ini")});
}

TEST_F(IniFileTest, SaveIntoMissingFolderFails)
{
    TIniFile ini(settingsStore(), path(QStringLiteral("missing/test.ini")).toStdString());
    ini.WriteInteger("S", "k", 1);
    EXPECT_THROW(ini.Save(), PlatformError);
    EXPECT_TRUE(folderEntries(m_dir.path()).isEmpty());
}

struct PermissionsCase {
    const char *name;
    mode_t umask;
    std::optional<mode_t> before; // the file's permissions before the save; none: no file
    mode_t after;
};

void PrintTo(const PermissionsCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class SavedPermissionsTest : public IniFileTest,
                             public ::testing::WithParamInterface<PermissionsCase>
{ };

TEST_P(SavedPermissionsTest, NewFileIsTheUsersAloneAndAnOldOneKeepsItsOwn)
{
    const PermissionsCase &c = GetParam();
    if (c.before) {
        writeFile(path(), "[S]\nk=1\n");
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), *c.before), 0);
    }
    const UmaskGuard mask(c.umask);
    TIniFile ini(settingsStore(), path().toStdString());
    ini.WriteInteger("S", "k", 2);
    ini.Save();
    EXPECT_EQ(permissionsOf(path()), c.after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Masks, SavedPermissionsTest, ::testing::Values(
    PermissionsCase{"new file, umask 002", 0002, std::nullopt, 0600},
    PermissionsCase{"new file, umask 000", 0000, std::nullopt, 0600},
    PermissionsCase{"new file, umask 022", 0022, std::nullopt, 0600},
    PermissionsCase{"new file, umask 077", 0077, std::nullopt, 0600},
    PermissionsCase{"file 0644, umask 077", 0077, 0644, 0644},
    PermissionsCase{"file 0664, umask 022", 0022, 0664, 0664}));
// clang-format on

class ReadOnlyFileTest : public IniFileTest, public ::testing::WithParamInterface<mode_t>
{ };

// As a read-only file on Windows: not replaced, not even by the superuser.
TEST_P(ReadOnlyFileTest, IsNotReplaced)
{
    const QByteArray before = "; mine\n[S]\nk=1\n";
    TIniFile ini = loadText(before);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), GetParam()), 0);
    ini.WriteInteger("S", "k", 2);
    try {
        ini.Save();
        FAIL() << "the read-only file was replaced";
    } catch (const PlatformError &error) {
        for (const QString &part : {path(), QStringLiteral("read-only")})
            EXPECT_TRUE(QString::fromStdString(error.message()).contains(part))
                << QString::fromStdString(error.message()).toStdString();
    }
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(permissionsOf(path()), GetParam());
    EXPECT_EQ(folderEntries(m_dir.path()), QStringList{QStringLiteral("test.ini")});
}

INSTANTIATE_TEST_SUITE_P(Permissions, ReadOnlyFileTest, ::testing::Values(0400, 0444, 0555));

// A save writes the whole file anew: nothing of a longer file on the disk may remain.
TEST_F(IniFileTest, SaveReplacesALongerFileWhole)
{
    TIniFile ini(settingsStore(), path().toStdString());
    writeFile(path(), "[S]\nk=1\nj=" + QByteArray(5000, 'x') + "\n");
    ini.WriteInteger("S", "k", 2);
    EXPECT_EQ(savedText(ini), QByteArray("[S]\nk=2\n"));
}

// ---- garbage ------------------------------------------------------------------------------

struct GarbageCase {
    const char *name;
    QByteArray (*content)();
};

void PrintTo(const GarbageCase &c, std::ostream *stream)
{
    *stream << c.name;
}

QByteArray randomBytes()
{
    std::mt19937 generator(1);
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator() & 0xFF);
    return bytes;
}

constexpr qsizetype kMiB = 1024 * 1024;

class GarbageTest : public IniFileTest, public ::testing::WithParamInterface<GarbageCase>
{ };

TEST_P(GarbageTest, LoadsAsDefaultsAndSavesAgain)
{
    TIniFile ini = loadText(GetParam().content());
    EXPECT_EQ(ini.ReadInteger("S", "k", kDefault), kDefault);
    ini.WriteInteger("S", "k", 2);
    ini.Save();
    EXPECT_EQ(TIniFile(settingsStore(), path().toStdString()).ReadInteger("S", "k", kDefault), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, GarbageTest,
    ::testing::Values(
        GarbageCase{"random bytes", randomBytes},
        GarbageCase{"NUL bytes", [] { return QByteArray(4096, '\0'); }},
        GarbageCase{"1 MiB line", [] { return QByteArray(kMiB, 'x'); }},
        GarbageCase{"1 MiB value", [] { return "[S]\nj=" + QByteArray(kMiB, 'v'); }},
        GarbageCase{"1 MiB section name", [] { return '[' + QByteArray(kMiB, 'n') + "]\nk=1\n"; }},
        GarbageCase{"brackets", [] { return QByteArray("[[[]]]\n]]][[[\n[\n]\n[]\nk=1\n"); }},
        GarbageCase{"equals signs", [] { return QByteArray("=\n==\n=x\n[S]\n=k\n"); }},
        GarbageCase{"carriage returns", [] { return QByteArray(1000, '\r'); }},
        GarbageCase{"byte-order mark only", [] { return QByteArray("\xEF\xBB\xBF"); }},
        GarbageCase{"unterminated section", [] { return QByteArray("[S\nk=5\n"); }},
        GarbageCase{"many sections", [] {
                        QByteArray text;
                        for (int i = 0; i < 10000; ++i)
                            text += "[s" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i)
                                + '\n';
                        return text;
                    }}));

} // namespace
