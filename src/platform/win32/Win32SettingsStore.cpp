#include "win32/Win32SettingsStore.h"

#include "app/Utf8Path.h"
#include "win32/SystemHandle.h"
#include "win32/UserAccount.h"
#include "win32/WideText.h"

#include <aclapi.h>
#include <initguid.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <filesystem>
#include <vector>

namespace dialora::win32 {

namespace {

using std::filesystem::path;

// ---- paths and texts ----

path systemPath(const std::string &utf8)
{
    return PathOfUtf8(utf8).make_preferred();
}

// A path as the user knows it on Windows, with backslashes.
std::string shown(const path &systemPath)
{
    return Narrow(path(systemPath).make_preferred().wstring());
}

std::string shown(const std::string &utf8)
{
    return shown(systemPath(utf8));
}

// The system's text for an error code, without the line end and full stop it ends with.
std::string errorText(DWORD error)
{
    LPWSTR buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty()
           && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L'.'
               || text.back() == L' '))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : Narrow(text);
}

bool isNotFound(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring environmentVariable(const wchar_t *name)
{
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

std::wstring roamingApplicationData()
{
    PWSTR folder = nullptr;
    const HRESULT result =
        SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder);
    std::wstring found = SUCCEEDED(result) && folder ? folder : L"";
    CoTaskMemFree(folder);
    return found;
}

bool isFolder(const path &folder)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- links ----

std::string cannotCheck(const path &place, DWORD error)
{
    return "The settings at " + shown(place) + " cannot be checked: " + errorText(error) + ".";
}

// Junctions and symbolic links name another place; other reparse points (files kept in the
// cloud, deduplicated ones) stay where they are.
bool isLink(const FILE_ATTRIBUTE_TAG_INFO &info)
{
    return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        && IsReparseTagNameSurrogate(info.ReparseTag);
}

std::string linkReason(const path &place, bool isFile)
{
    if (isFile)
        return "The settings file " + shown(place)
            + " is a link to another file, so the settings would not be where they appear to "
              "be. Put a plain file in its place: delete the link and copy the file it leads to "
              "there.";
    return "The folder " + shown(place)
        + " on the way to the settings is a junction or symbolic link to another place, so the "
          "settings would not be where they appear to be. Remove the link, so that the meter can "
          "make a folder of its own there.";
}

// Why `place` must not hold the settings; empty when it is what it seems or does not exist.
std::string reasonAgainstLink(const path &place, bool isFile)
{
    // The link itself is opened, not what it leads to; a folder opens only for backup.
    const SystemHandle handle{
        CreateFileW(place.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (!handle.isValid()) {
        const DWORD error = GetLastError();
        return isNotFound(error) ? std::string() : cannotCheck(place, error);
    }
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &info, sizeof info))
        return cannotCheck(place, GetLastError());
    return isLink(info) ? linkReason(place, isFile) : std::string();
}

// The folders from below the application-data folder down to `folder`: those the meter
// makes. The application-data folder and those above it are the system's or the user's own
// choice. A folder elsewhere is checked alone.
std::vector<path> foldersOnTheWay(const path &applicationData, const path &folder)
{
    const path below = folder.lexically_relative(applicationData);
    if (applicationData.empty() || below.empty() || *below.begin() == ".." || *below.begin() == ".")
        return {folder};
    std::vector<path> folders;
    path step = applicationData;
    for (const path &name : below)
        folders.push_back(step /= name);
    return folders;
}

// ---- security ----

// A security descriptor from its text form, freed with its owner.
class SecurityDescriptor
{
public:
    explicit SecurityDescriptor(const std::wstring &text)
    {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                             &m_descriptor, nullptr);
    }
    ~SecurityDescriptor() { LocalFree(m_descriptor); }
    SecurityDescriptor(const SecurityDescriptor &) = delete;
    SecurityDescriptor &operator=(const SecurityDescriptor &) = delete;

    // Nothing when the text could not be read: the caller refuses to go on without it.
    SECURITY_ATTRIBUTES *attributes()
    {
        m_attributes = {sizeof m_attributes, m_descriptor, FALSE};
        return m_descriptor ? &m_attributes : nullptr;
    }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

// Full control for the user and for the system itself, nothing inherited from above;
// `inheritance` passes that on to what is made inside a folder.
SecurityDescriptor privateSecurity(const wchar_t *inheritance)
{
    const std::wstring user = CurrentUserSidText();
    const std::wstring control = L";FA;;;";
    return SecurityDescriptor(user.empty() ? std::wstring()
                                           : L"D:P(A;" + std::wstring(inheritance) + control + user
                                      + L")(A;" + inheritance + control + L"SY)");
}

const char kNoAccount[] = "your user account cannot be read to make it private";

// ---- replacing a file ----

std::string cannotWrite(const std::string &file, const std::string &reason)
{
    return "Cannot write the file " + shown(file) + ": " + reason + ". The file is left as it was.";
}

// Read-only as Windows has it: the file's attribute says so, or its permissions let the user
// only read it. Throws PlatformError then; also for a folder in the file's place.
void refuseUnwritable(const std::string &file, const path &target, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw PlatformError(cannotWrite(file, "it is a folder"));
    if (attributes & FILE_ATTRIBUTE_READONLY)
        throw PlatformError(
            cannotWrite(file,
                        "it is read-only; to let it be saved, clear Read-only in the file's "
                        "Properties, or run: attrib -r \""
                            + shown(target) + "\""));
    // Opening to write changes nothing; a file open elsewhere is left to the rename to report.
    const SystemHandle probe{CreateFileW(target.c_str(), FILE_WRITE_DATA,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!probe.isValid() && GetLastError() == ERROR_ACCESS_DENIED)
        throw PlatformError(
            cannotWrite(file, "it is read-only to you: its permissions do not let you change it"));
}

// A new file beside `target`, open to nobody else while it is written. Its name is free when
// it is made, so an old one left by a power loss is no obstacle.
SystemHandle createTemporary(const path &target, SECURITY_ATTRIBUTES *security, path &temporary)
{
    const std::wstring prefix =
        target.wstring() + L".tmp-" + std::to_wstring(GetCurrentProcessId());
    for (int attempt = 0;; ++attempt) {
        temporary = prefix + L"-" + std::to_wstring(attempt);
        SystemHandle handle{CreateFileW(temporary.c_str(), GENERIC_WRITE | WRITE_DAC | READ_CONTROL,
                                        0, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (handle.isValid() || GetLastError() != ERROR_FILE_EXISTS || attempt == 999)
            return handle;
    }
}

// Why `contents` could not all be written and flushed to the disk; empty when they were.
std::string fillFailure(HANDLE file, const std::string &contents)
{
    std::size_t done = 0;
    while (done < contents.size()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(contents.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, contents.data() + done, chunk, &written, nullptr))
            return errorText(GetLastError());
        if (written == 0)
            return "only " + std::to_string(done) + " of " + std::to_string(contents.size())
                + " bytes could be written; the disk may be full";
        done += written;
    }
    return FlushFileBuffers(file) ? std::string() : errorText(GetLastError());
}

// The old file's permissions go onto the file that replaces it, which would otherwise bring
// its own from the rename. Why that failed, or empty.
std::string copyPermissions(const path &from, HANDLE to)
{
    PACL permissions = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, &permissions, nullptr, &descriptor);
    if (error == ERROR_SUCCESS) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(descriptor, &control, &revision);
        // Permissions the old file inherited are inherited again, from the same folder.
        const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION
            | (control & SE_DACL_PROTECTED ? PROTECTED_DACL_SECURITY_INFORMATION
                                           : UNPROTECTED_DACL_SECURITY_INFORMATION);
        error = SetSecurityInfo(to, SE_FILE_OBJECT, what, nullptr, nullptr, permissions, nullptr);
        LocalFree(descriptor);
    }
    return error == ERROR_SUCCESS ? std::string() : errorText(error);
}

// Why `contents` could not be put in the place of `target`; empty when they were. No
// temporary file is left behind.
std::string replaceFailure(const path &target, const std::string &contents, bool targetExists)
{
    SecurityDescriptor security = privateSecurity(L"");
    if (!targetExists && !security.attributes())
        return kNoAccount;
    path temporary;
    SystemHandle handle =
        createTemporary(target, targetExists ? nullptr : security.attributes(), temporary);
    if (!handle.isValid())
        return errorText(GetLastError());
    std::string failure = fillFailure(handle.get(), contents);
    if (failure.empty() && targetExists)
        failure = copyPermissions(target, handle.get());
    if (!handle.close() && failure.empty())
        failure = errorText(GetLastError());
    if (failure.empty()
        && !MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failure = errorText(GetLastError());
    if (!failure.empty())
        DeleteFileW(temporary.c_str());
    return failure;
}

} // namespace

std::string Win32SettingsStore::ApplicationDataFolder() const
{
    std::wstring folder = environmentVariable(L"APPDATA");
    if (folder.empty())
        folder = roamingApplicationData();
    // Without one the settings would land at the root of a drive.
    if (folder.empty())
        throw RefusedSettings("There is no folder for the settings: APPDATA is not set and "
                              "Windows names no application-data folder for you. Set APPDATA to "
                              "a folder of your own and start the meter again.");
    return Utf8OfPath(path(folder));
}

std::optional<std::string> Win32SettingsStore::ReadFile(const std::string &file) const
{
    const auto readError = [&file](DWORD error) {
        return PlatformError("Cannot read the file " + shown(file) + ": " + errorText(error) + ".");
    };
    const SystemHandle handle{CreateFileW(systemPath(file).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!handle.isValid()) {
        const DWORD error = GetLastError();
        if (isNotFound(error))
            return std::nullopt;
        throw readError(error);
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(handle.get(), buffer, sizeof buffer, &count, nullptr))
            throw readError(GetLastError());
        if (count == 0)
            return contents;
        contents.append(buffer, count);
    }
}

std::string Win32SettingsStore::UnsafeReason(const std::string &folder,
                                             const std::string &file) const
{
    path applicationData;
    try {
        applicationData = systemPath(ApplicationDataFolder());
    } catch (const RefusedSettings &) {
        // The folder alone is checked.
    }
    for (const path &step : foldersOnTheWay(applicationData, systemPath(folder))) {
        const std::string reason = reasonAgainstLink(step, false);
        if (!reason.empty())
            return reason;
    }
    return reasonAgainstLink(systemPath(file), true);
}

void Win32SettingsStore::CreatePrivateFolder(const std::string &folder) const
{
    std::vector<path> missing;
    for (path step = systemPath(folder); !step.empty() && !isFolder(step);
         step = step.parent_path()) {
        missing.insert(missing.begin(), step);
        if (step.parent_path() == step)
            break;
    }
    if (missing.empty())
        return;
    SecurityDescriptor security = privateSecurity(L"OICI");
    if (!security.attributes())
        throw PlatformError("Cannot create the folder " + shown(folder) + ": " + kNoAccount + ".");
    for (const path &step : missing) {
        if (CreateDirectoryW(step.c_str(), security.attributes()))
            continue;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS || !isFolder(step))
            throw PlatformError("Cannot create the folder " + shown(folder) + ": " + shown(step)
                                + ": " + errorText(error) + ".");
    }
}

void Win32SettingsStore::ReplaceFile(const std::string &file, const std::string &contents) const
{
    const path target = systemPath(file);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const DWORD error = GetLastError();
    const bool targetExists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!targetExists && !isNotFound(error))
        throw PlatformError(cannotWrite(file, errorText(error)));
    if (targetExists)
        refuseUnwritable(file, target, attributes);
    const std::string failure = replaceFailure(target, contents, targetExists);
    if (!failure.empty())
        throw PlatformError(cannotWrite(file, failure));
}

} // namespace dialora::win32
