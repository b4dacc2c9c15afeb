// The Windows settings store on real files in a temporary application-data folder.
#include "win32/Win32SettingsStore.h"

#include "TemporaryFolder.h"
#include "win32/SystemHandle.h"
#include "win32/UserAccount.h"
#include "win32/WideText.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace dialora::win32 {
namespace {

using test::TemporaryFolder;

// Converts a UTF-8 path to the wide form with backslash separators, the form that the store's
// error messages are expected to quote once narrowed.
std::wstring systemPath(const std::string &utf8)
{
    return PathOfUtf8(utf8).make_preferred().wstring();
}

// APPDATA as a test sets it, put back as it was at the end.
class ApplicationDataVariable
{
public:
    explicit ApplicationDataVariable(const std::optional<std::string> &value)
    {
        // 32768 wide characters is the largest size an environment variable can have.
        // GetEnvironmentVariableW returns the length without the null, or 0 when the variable is
        // unset or empty.
        wchar_t old[32768];
        const DWORD length = GetEnvironmentVariableW(L"APPDATA", old, 32768);
        if (length > 0)
            m_old = std::wstring(old, length);
        // A null value deletes the variable, so passing std::nullopt tests the case where APPDATA
        // is unset.
        SetEnvironmentVariableW(L"APPDATA", value ? Widen(*value).c_str() : nullptr);
    }
    ~ApplicationDataVariable()
    {
        SetEnvironmentVariableW(L"APPDATA", m_old ? m_old->c_str() : nullptr);
    }

private:
    // Holds the value from before construction. It is empty when the variable was unset or empty,
    // and in that case the destructor deletes the variable.
    std::optional<std::wstring> m_old;
};

// Lists only the direct entries of `folder`, in iteration order. The tests use it to check that
// exactly the settings file is present.
std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(PathOfUtf8(folder)))
        names.push_back(Utf8OfPath(entry.path().filename()));
    return names;
}

// Runs `call`, which must throw PlatformError, and gives its message.
template <typename Call>
std::string errorOf(Call call)
{
    // A call that does not throw records a non-fatal failure and yields an empty message, so the
    // later find checks also fail. Exceptions of other types pass through.
    try {
        call();
    } catch (const PlatformError &error) {
        return error.message();
    }
    ADD_FAILURE() << "no PlatformError";
    return {};
}

class Win32SettingsStoreTest : public testing::Test
{
protected:
    // Members are built in declaration order. The temporary folder exists before m_appData uses
    // its path, and APPDATA is set before m_store is constructed. Destruction runs in reverse, so
    // APPDATA is put back before the folder goes.
    TemporaryFolder m_temporary;
    // A name beyond ASCII, as user names often are.
    const std::string m_appData = m_temporary.path() + "/Jos\xc3\xa9";
    const ApplicationDataVariable m_variable{m_appData};
    const std::string m_folder = m_appData + "/Tarvik/Dialora";
    const std::string m_file = m_folder + "/Dialora_Rx1.ini";
    Win32SettingsStore m_store;

    // CreatePrivateFolder may be called on a folder that already exists, so tests can call this
    // after making the folder.
    void writeOldFile(const std::string &contents)
    {
        m_store.CreatePrivateFolder(m_folder);
        m_store.ReplaceFile(m_file, contents);
    }
};

TEST_F(Win32SettingsStoreTest, ApplicationDataIsAppdataElseTheUsersRoamingFolder)
{
    // While APPDATA is set, the store returns it unchanged, as UTF-8.
    EXPECT_EQ(m_store.ApplicationDataFolder(), m_appData);

    // This object outlives the rest of the test. At the end it restores the fixture's value, and
    // then m_variable restores the original.
    const ApplicationDataVariable unset(std::nullopt);
    const std::string roaming = m_store.ApplicationDataFolder();
    EXPECT_NE(roaming, m_appData);
    EXPECT_TRUE(std::filesystem::is_directory(PathOfUtf8(roaming))) << roaming;
}

TEST_F(Win32SettingsStoreTest, RoundTripsFilesInFoldersItMakes)
{
    // A missing folder or file reads as nullopt rather than an error.
    EXPECT_EQ(m_store.ReadFile(m_file), std::nullopt) << "no folder yet";
    m_store.CreatePrivateFolder(m_folder);
    EXPECT_TRUE(std::filesystem::is_directory(PathOfUtf8(m_folder)));
    EXPECT_EQ(m_store.ReadFile(m_file), std::nullopt) << "no file yet";
    // Making the same folder a second time must not throw.
    m_store.CreatePrivateFolder(m_folder);

    // The cases are bytes that are not text (a null and 0xff after CRLF lines), a large file, and
    // an empty file.
    const std::string contents[] = {
        std::string("[Form]\r\nTop=10\r\nName=Jos\xc3\xa9\r\n\0\xff", 32),
        std::string(200000, 'x'),
        "",
    };
    for (const std::string &written : contents) {
        m_store.ReplaceFile(m_file, written);
        EXPECT_EQ(m_store.ReadFile(m_file), written);
        // After each replace, only the target file is left, so no temporary copy remains behind.
        EXPECT_EQ(namesIn(m_folder), std::vector<std::string>{"Dialora_Rx1.ini"})
            << "no temporary file is left";
    }
}

TEST_F(Win32SettingsStoreTest, AFailedReplaceLeavesTheOldFile)
{
    writeOldFile("old");
    {
        // Open without letting it be deleted, as an editor may hold it: it cannot be replaced.
        const SystemHandle holder{CreateFileW(systemPath(m_file).c_str(), GENERIC_READ,
                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr)};
        // Without the open handle the failure could not be set up, so the test stops here.
        ASSERT_TRUE(holder.isValid());
        // The message must name the file in system form and say that the old contents were kept.
        const std::string message = errorOf([&] { m_store.ReplaceFile(m_file, "new"); });
        EXPECT_NE(message.find(Narrow(systemPath(m_file))), std::string::npos) << message;
        EXPECT_NE(message.find("left as it was"), std::string::npos) << message;
    }
    // The holder was closed at the end of the block. The old contents and the single file name
    // show that the failed replace changed nothing.
    EXPECT_EQ(m_store.ReadFile(m_file), "old");
    EXPECT_EQ(namesIn(m_folder), std::vector<std::string>{"Dialora_Rx1.ini"});
}

TEST_F(Win32SettingsStoreTest, ReadOnlyFilesAreNotReplaced)
{
    writeOldFile("old");
    const std::wstring file = systemPath(m_file);
    // A read-only target must make ReplaceFile throw, with a message that says so and names the
    // file.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string message = errorOf([&] { m_store.ReplaceFile(m_file, "new"); });
    EXPECT_NE(message.find("read-only"), std::string::npos) << message;
    EXPECT_NE(message.find(Narrow(file)), std::string::npos) << message;
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(m_store.ReadFile(m_file), "old");
}

TEST_F(Win32SettingsStoreTest, ErrorsNameTheirFileOrFolder)
{
    m_store.CreatePrivateFolder(m_folder);
    // Reading a path that is a folder is an error, not nullopt, and the message names that folder.
    const std::string folderMessage = errorOf([&] { m_store.ReadFile(m_folder); });
    EXPECT_NE(folderMessage.find(Narrow(systemPath(m_folder))), std::string::npos) << folderMessage;

    // A file where a folder should be made.
    m_store.ReplaceFile(m_file, "");
    // The parent of this path is a file, so the folder cannot be created.
    const std::string below = m_file + "/Sub";
    const std::string createMessage = errorOf([&] { m_store.CreatePrivateFolder(below); });
    EXPECT_NE(createMessage.find(Narrow(systemPath(below))), std::string::npos) << createMessage;

    // ReplaceFile does not create a missing parent folder; it throws and names the full file path.
    const std::string replaceMessage =
        errorOf([&] { m_store.ReplaceFile(m_folder + "/Missing/x.ini", "x"); });
    EXPECT_NE(replaceMessage.find(Narrow(systemPath(m_folder + "/Missing/x.ini"))),
              std::string::npos)
        << replaceMessage;
}

TEST_F(Win32SettingsStoreTest, PlainFoldersAndFilesAreSafe)
{
    // An empty reason means safe. Paths that do not exist yet count as safe.
    EXPECT_EQ(m_store.UnsafeReason(m_folder, m_file), "") << "nothing exists yet";
    writeOldFile("old");
    EXPECT_EQ(m_store.UnsafeReason(m_folder, m_file), "");
}

// Who `place`'s permissions let in, as sorted security identifiers. Wine keeps a file's
// permissions as its Unix mode bits, so the rights themselves differ from Windows; who has
// them is the same.
std::vector<std::wstring> trusteesOf(const std::string &place)
{
    // If the permissions cannot be read, the result is the single entry "unreadable", so any
    // comparison with real identifiers fails visibly.
    PACL permissions = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(systemPath(place).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &permissions, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return {L"unreadable"};
    std::vector<std::wstring> trustees;
    // Only access-allowed entries are counted; deny and other entry types are skipped. A null list
    // means there are no entries to walk.
    for (DWORD index = 0; permissions && index < permissions->AceCount; ++index) {
        void *entry = nullptr;
        LPWSTR sid = nullptr;
        if (GetAce(permissions, index, &entry)
            && static_cast<ACE_HEADER *>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE
            && ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE *>(entry)->SidStart, &sid))
            trustees.push_back(sid);
        // The identifier is freed whether or not it was set; for a null pointer LocalFree does
        // nothing.
        LocalFree(sid);
    }
    LocalFree(descriptor);
    // Sorting makes comparisons independent of the order of the entries.
    std::sort(trustees.begin(), trustees.end());
    return trustees;
}

// Parses an SDDL string and applies only its DACL to `place`. The result is false if the parse or
// the apply fails.
bool setPermissions(const std::string &place, const std::wstring &text)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    const bool set =
        SetFileSecurityW(systemPath(place).c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return set;
}

// Well-known identifiers: S-1-5-18 is the LocalSystem account and S-1-1-0 is Everyone.
constexpr wchar_t kSystem[] = L"S-1-5-18";
constexpr wchar_t kEveryone[] = L"S-1-1-0";

std::vector<std::wstring> sorted(std::vector<std::wstring> trustees)
{
    std::sort(trustees.begin(), trustees.end());
    return trustees;
}

TEST_F(Win32SettingsStoreTest, NewFoldersAndFilesAreTheUsersAloneAndOldFilesKeepTheirs)
{
    const std::wstring user = CurrentUserSidText();
    ASSERT_FALSE(user.empty());
    // New places must let in exactly the current user and SYSTEM.
    const std::vector<std::wstring> userAlone = sorted({user, kSystem});
    m_store.CreatePrivateFolder(m_folder);
    // The intermediate Tarvik folder that CreatePrivateFolder makes along the way must be private
    // too.
    for (const std::string &folder : {m_appData + "/Tarvik", m_folder})
        EXPECT_EQ(trusteesOf(folder), userAlone) << folder;
    m_store.ReplaceFile(m_file, "new");
    EXPECT_EQ(trusteesOf(m_file), userAlone);

    // An old file shared with everyone stays so; one for the user alone stays that.
    struct Case {
        std::wstring permissions;
        bool everyone;
    };
    // "D:P" is a protected DACL, one that inherits nothing. FA is full access and FR is read
    // access; WD is Everyone and SY is SYSTEM.
    for (const Case &c : {Case{L"D:P(A;;FA;;;" + user + L")(A;;FR;;;WD)", true},
                          Case{L"D:P(A;;FA;;;" + user + L")(A;;FA;;;SY)", false}}) {
        ASSERT_TRUE(setPermissions(m_file, c.permissions));
        const std::vector<std::wstring> before = trusteesOf(m_file);
        // The bool converts to a count of 0 or 1, which confirms that the setup did or did not add
        // Everyone.
        ASSERT_EQ(std::count(before.begin(), before.end(), kEveryone), c.everyone);
        m_store.ReplaceFile(m_file, "newer");
        // Replacing keeps the old file's trustees instead of applying the private default.
        EXPECT_EQ(trusteesOf(m_file), before) << c.permissions;
    }
    EXPECT_EQ(m_store.ReadFile(m_file), "newer");
}

// Makes `link`, a new folder, a junction to the folder `target`, as any user may; false when
// the file system cannot.
bool makeJunction(const std::string &link, const std::string &target)
{
    // Fails when the folder already exists, as well as when it cannot be made.
    if (!CreateDirectoryW(systemPath(link).c_str(), nullptr))
        return false;
    // The reparse flag opens the folder itself rather than anything it points to, and backup
    // semantics is needed to open a folder at all.
    const SystemHandle folder{
        CreateFileW(systemPath(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    // The mount-point reparse data: its tag and length, then the target twice, as the system
    // reads it ("\??\C:\...") and as it is shown, each followed by a null.
    const std::wstring shownTarget = systemPath(target);
    const std::wstring substitute = L"\\??\\" + shownTarget;
    const auto bytes = [](const std::wstring &text) { return WORD(text.size() * sizeof(wchar_t)); };
    const WORD header[] = {0, bytes(substitute), WORD(bytes(substitute) + 2), bytes(shownTarget)};
    // The buffer is zero-filled: 8 bytes of tag, length and reserved, then the four words, with
    // the two names appended below.
    std::vector<BYTE> data(8 + sizeof header);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data.data(), &tag, sizeof tag);
    std::memcpy(data.data() + 8, header, sizeof header);
    for (const std::wstring *text : {&substitute, &shownTarget}) {
        const auto *begin = reinterpret_cast<const BYTE *>(text->c_str());
        // Each name is copied together with its terminating null. For C:\T this adds 18 and 10
        // bytes, so the buffer ends up 44 bytes long.
        data.insert(data.end(), begin, begin + bytes(*text) + sizeof(wchar_t));
    }
    const WORD length = WORD(data.size() - 8);
    // The data length covers everything after the first 8 bytes, 36 in the example. The reserved
    // word at offset 6 stays zero.
    std::memcpy(data.data() + 4, &length, sizeof length);
    DWORD returned = 0;
    // When the folder could not be opened, the call is skipped and the result is false.
    return folder.isValid()
        && DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, data.data(), DWORD(data.size()),
                           nullptr, 0, &returned, nullptr);
}

// Makes `link` a symbolic link to the file `target`, which needs a privilege or developer
// mode; false when it cannot be made.
bool makeFileLink(const std::string &link, const std::string &target)
{
    // The return value is ignored; the attribute check below decides the result.
    CreateSymbolicLinkW(systemPath(link).c_str(), systemPath(target).c_str(),
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Some systems report success and make nothing.
    const DWORD attributes = GetFileAttributesW(systemPath(link).c_str());
    // The link counts as made only if it exists and is a reparse point.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Wine 8 makes neither junctions nor symbolic links: there the case cannot be set up.
TEST_F(Win32SettingsStoreTest, LinksOnTheWayAreRefused)
{
    // The link targets lie outside APPDATA, so following a link would leave the expected tree.
    const std::string elsewhere = m_temporary.path() + "/Elsewhere";
    m_store.CreatePrivateFolder(elsewhere + "/Dialora");
    m_store.ReplaceFile(elsewhere + "/other.ini", "other");

    struct Case {
        std::string link;
        std::function<bool(const std::string &link)> make;
        std::string before;
    };
    const auto junctionTo = [&](const std::string &target) {
        return [target](const std::string &link) { return makeJunction(link, target); };
    };
    // The links are placed at each level in turn: the Tarvik folder, the Dialora folder, and the
    // ini file. `before` is the parent that must exist for the link to be made in it.
    for (const Case &c : {Case{m_appData + "/Tarvik", junctionTo(elsewhere), m_appData},
                          Case{m_folder, junctionTo(elsewhere + "/Dialora"), m_appData + "/Tarvik"},
                          Case{m_file,
                               [&](const std::string &link) {
                                   return makeFileLink(link, elsewhere + "/other.ini");
                               },
                               m_folder}}) {
        // Each case starts from an empty APPDATA tree, so a link from an earlier case cannot
        // affect it.
        std::filesystem::remove_all(PathOfUtf8(m_appData));
        m_store.CreatePrivateFolder(c.before);
        // GTEST_SKIP ends the whole test, so any remaining cases are not run.
        if (!c.make(c.link))
            GTEST_SKIP() << "this system cannot make " << c.link << " a link";
        const std::string reason = m_store.UnsafeReason(m_folder, m_file);
        // The reason must name the link in system form.
        EXPECT_NE(reason.find(Narrow(systemPath(c.link))), std::string::npos) << reason;
    }
}

} // namespace
} // namespace dialora::win32
