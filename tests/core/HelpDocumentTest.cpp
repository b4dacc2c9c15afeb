// Where the help document is found: beside the program first, then in the installed
// documentation folder.
#include "app/HelpDocument.h"
#include "app/Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace dialora;

namespace {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TemporaryFolder
{
public:
    TemporaryFolder()
        : m_path(std::filesystem::temp_directory_path()
                 / ("dialora-help-" + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    std::string path() const { return Utf8OfPath(m_path); }

private:
    std::filesystem::path m_path;
};

void createFile(const std::string &path)
{
    std::ofstream(PathOfUtf8(path)) << "help";
}

TEST(HelpDocumentTest, BesideTheProgramFirstThenTheInstalledDocFolder)
{
    const TemporaryFolder root;
    const std::string bin = root.path() + "/usr/bin";
    std::filesystem::create_directories(PathOfUtf8(bin));
    std::filesystem::create_directories(PathOfUtf8(root.path() + "/usr/share/doc/dialora"));
    const std::string beside = bin + "/help.html";
    const std::string installed = root.path() + "/usr/share/doc/dialora/help.html";
    const std::string docFolder = "../share/doc/dialora";
    const auto find = [&] { return HelpDocumentPath(bin, "help.html", docFolder); };

    EXPECT_EQ(find(), beside) << "in neither place: the message names the place beside";
    createFile(installed);
    EXPECT_EQ(find(), installed);
    createFile(beside);
    EXPECT_EQ(find(), beside);
    EXPECT_EQ(InstalledDocFolder(), docFolder) << "the default install layout";
}

} // namespace
