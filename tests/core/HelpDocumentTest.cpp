// Where the help document is found: beside the program first, then in the installed
// documentation folder.
#include "app/HelpDocument.h"
#include "TemporaryFolder.h"
#include "app/Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace dialora;

namespace {

using test::TemporaryFolder;

// Writes a short file at a UTF-8 path, creating it or replacing its contents.
void createFile(const std::string &path)
{
    std::ofstream(PathOfUtf8(path)) << "help";
}

// Under a temporary root the program folder is usr/bin, and the doc folder, taken relative to it,
// leads to usr/share/doc/dialora. With the file in neither place, the path beside the program is
// still returned. With only the installed copy, that copy is returned; with both, the one beside
// the program wins again.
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
