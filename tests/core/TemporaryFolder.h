#pragma once

#include "app/Utf8Path.h"

#include <filesystem>
#include <random>
#include <string>

namespace dialora::test {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TemporaryFolder
{
public:
    TemporaryFolder()
        : m_path(std::filesystem::temp_directory_path()
                 / ("dialora-test-" + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    // UTF-8, with '/' between the parts.
    std::string path() const { return Utf8OfPath(m_path); }

private:
    std::filesystem::path m_path;
};

} // namespace dialora::test
