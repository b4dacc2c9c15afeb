// The INI file on a real file system: files that are missing or cannot be read, and saving
// safely. The format itself is tested in tests/core (IniFileFormatTest), on every system.
#include "SettingsTestSupport.h"

#include "numeric/Convert.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dialora;
using namespace settings_test;

namespace {

// Each test gets its own temporary folder, which is removed with the fixture. path() names a file
// in that folder, by default test.ini.
class IniFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("test.ini")) const
    {
        return m_dir.filePath(name);
    }

    // The text is written before TIniFile is constructed, because the constructor is where the
    // file is read. SaveReplacesALongerFileWhole shows that writing afterwards has no effect on
    // the loaded contents.
    TIniFile loadText(const QByteArray &text) const
    {
        writeFile(path(), text);
        return TIniFile(settingsStore(), path().toStdString());
    }

    // The file is read back under the name the object reports, not under path().
    QByteArray savedText(const TIniFile &ini) const
    {
        ini.Save();
        return readFile(QString::fromStdString(ini.FileName()));
    }

    QTemporaryDir m_dir;
};

// The default differs from every value written here, so getting it back shows the key was not
// found.
constexpr int kDefault = -7;

// ---- reading ------------------------------------------------------------------------------

TEST_F(IniFileTest, MissingFileReadsAsEmpty)
{
    const TIniFile ini(settingsStore(), path(QStringLiteral("missing.ini")).toStdString());
    EXPECT_EQ(ini.ReadInteger("S", "k", kDefault), kDefault);
    EXPECT_EQ(ini.ReadString("S", "s", "d"), "d");
    // Reading a missing file must not create it.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.ini"))));
}

TEST_F(IniFileTest, FileInMissingOrBlockedFolderReadsAsEmpty)
{
    // "plain" is a regular file, so "plain/x.ini" has a file where a folder should be. Like a
    // missing folder, this reads as empty rather than failing.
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
    // A folder named test.ini exists but cannot be read as a file. Unlike a missing file, this
    // must throw a PlatformError whose message names the path.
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

// ---- saving safely ------------------------------------------------------------------------

struct FullDiskCase {
    // name labels the case in test output. room is handed to FileSizeLimit. reason is text the
    // error message must contain.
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
        // The limit lives inside the try block, so it covers only Save. It is released, even on
        // the throw, before the file is read back below.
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
    // Only test.ini may remain, so a failed save leaves no extra file behind in the folder.
    EXPECT_EQ(folderEntries(m_dir.path()), QStringList{QStringLiteral("test.ini")});
}

INSTANTIATE_TEST_SUITE_P(Room, FullDiskTest,
                         ::testing::Values(FullDiskCase{"none", 0, "File too large"},
                                           FullDiskCase{"for part of the file", 1024,
                                                        "only 1024 of 4023 bytes"}));

TEST_F(IniFileTest, SaveOverAFolderFailsAndLeavesIt)
{
    // The object is constructed while test.ini is missing. Only then does a folder with content
    // take its name.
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
    // The save must fail without removing the folder or what is inside it.
    EXPECT_EQ(readFile(path() + QStringLiteral("/inside")), QByteArray("kept"));
    EXPECT_EQ(folderEntries(m_dir.path()), QStringList{QStringLiteral("test.ini")});
}

TEST_F(IniFileTest, SaveIntoMissingFolderFails)
{
    TIniFile ini(settingsStore(), path(QStringLiteral("missing/test.ini")).toStdString());
    ini.WriteInteger("S", "k", 1);
    EXPECT_THROW(ini.Save(), PlatformError);
    // Save does not create missing folders, and it leaves nothing behind in the test folder.
    EXPECT_TRUE(folderEntries(m_dir.path()).isEmpty());
}

struct PermissionsCase {
    const char *name;
    mode_t umask;
    // after is the mode the saved file must have.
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
    // The umask is set after the old file is prepared, so it affects only the construction and the
    // save.
    const UmaskGuard mask(c.umask);
    TIniFile ini(settingsStore(), path().toStdString());
    ini.WriteInteger("S", "k", 2);
    ini.Save();
    // As the table below checks, a new file gets 0600 under every umask. An existing file keeps
    // its own mode, even where umask 077 would narrow it.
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
    // None of the modes given here (0400, 0444, 0555) has the owner's write bit.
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
    // The content, the mode and the folder listing must all be unchanged.
    EXPECT_EQ(folderEntries(m_dir.path()), QStringList{QStringLiteral("test.ini")});
}

INSTANTIATE_TEST_SUITE_P(Permissions, ReadOnlyFileTest, ::testing::Values(0400, 0444, 0555));

// A save writes the whole file anew: nothing of a longer file on the disk may remain.
TEST_F(IniFileTest, SaveReplacesALongerFileWhole)
{
    TIniFile ini(settingsStore(), path().toStdString());
    // The file is written after construction, so the object holds only k. The saved text has no
    // "j=" and no trace of the 5000 x's.
    writeFile(path(), "[S]\nk=1\nj=" + QByteArray(5000, 'x') + "\n");
    ini.WriteInteger("S", "k", 2);
    EXPECT_EQ(savedText(ini), QByteArray("[S]\nk=2\n"));
}

} // namespace
