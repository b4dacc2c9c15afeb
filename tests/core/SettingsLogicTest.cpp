// Loading and saving the settings through a store that says no in each of its ways: what is
// reported, whether the file is read or written, and whether a later save is allowed. The
// store keeps its files in memory, so that this runs on every system.
#include "MemorySettingsStore.h"

#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dialora;

namespace {

const std::string kFolder = "/appdata/Tarvik/Dialora";
const std::string kFile = kFolder + "/Dialora_Rx1.ini";

struct Report {
    std::string text;
    std::string caption;
};

class SettingsLogicTest : public ::testing::Test
{
protected:
    ErrorReport recorder()
    {
        return [this](const std::string &text, const std::string &caption) {
            m_reports.push_back({text, caption});
        };
    }

    // One report, captioned "Error", whose text holds all the given parts.
    void expectOneError(const std::vector<std::string> &parts) const
    {
        ASSERT_EQ(m_reports.size(), 1u);
        EXPECT_EQ(m_reports.front().caption, "Error");
        for (const std::string &part : parts)
            EXPECT_NE(m_reports.front().text.find(part), std::string::npos)
                << m_reports.front().text << "\nlacks " << part;
    }

    TMeterSettings changedSettings() const
    {
        TMeterSettings settings;
        settings.HostAddress = "10.0.0.1";
        settings.HostOffset = {-12, 34};
        return settings;
    }

    MemorySettingsStore m_store;
    std::vector<Report> m_reports;
};

TEST_F(SettingsLogicTest, PathIsInTheStoresApplicationDataFolder)
{
    EXPECT_EQ(SettingsPath(m_store, "Rx1"), kFile);
    m_store.appData = std::string(kMaxSettingsPathLength, 'a');
    EXPECT_THROW(SettingsPath(m_store, "Rx1"), PlatformError);
}

struct RefusalCase {
    const char *name;
    void (*refuse)(MemorySettingsStore &store);
    const char *reason; // what the report says
};

void PrintTo(const RefusalCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class RefusalTest : public SettingsLogicTest, public ::testing::WithParamInterface<RefusalCase>
{ };

// Settings that others could have changed are neither used nor saved over: the defaults
// apply, the user is told once, and a save made anyway writes nothing.
TEST_P(RefusalTest, LoadsTheDefaultsAndSavesNothing)
{
    m_store.files[kFile] = "[RGXIpData]\nIpAddress=10.9.8.7\n";
    GetParam().refuse(m_store);
    const std::string before = m_store.files.at(kFile);
    TMeterSettings loaded;
    EXPECT_FALSE(LoadSettings(m_store, "Rx1", loaded, recorder()));
    EXPECT_EQ(loaded.HostAddress, "255.255.255.255");
    expectOneError({GetParam().reason, "does not save them"});

    m_reports.clear();
    SaveSettings(m_store, "Rx1", changedSettings(), 105, recorder());
    expectOneError({GetParam().reason, "not saved"});
    EXPECT_EQ(m_store.files.at(kFile), before);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RefusalTest,
    ::testing::Values(
        RefusalCase{"unsafe folder",
                    [](MemorySettingsStore &s) {
                        s.unsafeReason = [](const std::set<std::string> &) {
                            return std::string("others may write the folder");
                        };
                    },
                    "others may write the folder"},
        RefusalCase{"unreadable encoding",
                    [](MemorySettingsStore &s) { s.files[kFile] = std::string("\0\0\xFE\xFF", 4); },
                    "UTF-32"},
        RefusalCase{"no application-data folder", [](MemorySettingsStore &s) { s.appData.reset(); },
                    "no folder for the settings"}));

TEST_F(SettingsLogicTest, FileThatCannotBeReadGivesTheDefaultsAndMaySaveLater)
{
    m_store.files[kFile] = "[Form]\nXfactor=4\n";
    m_store.unreadable.insert(kFile);
    TMeterSettings loaded;
    EXPECT_TRUE(LoadSettings(m_store, "Rx1", loaded, recorder()));
    EXPECT_EQ(loaded.Xfactor, 0);
    expectOneError({kFile, "runs with the default settings"});
}

// The folder is checked before it is made, in case the place belongs to someone else, and
// again after, in case someone else made it first: then nothing is written into it.
TEST_F(SettingsLogicTest, SaveChecksTheFolderBeforeAndAfterMakingIt)
{
    m_store.unsafeReason = [](const std::set<std::string> &folders) {
        return folders.empty() ? std::string() : std::string("made by someone else");
    };
    SaveSettings(m_store, "Rx1", changedSettings(), 105, recorder());
    expectOneError({"made by someone else", "not saved"});
    EXPECT_EQ(m_store.calls,
              (std::vector<std::string>{"check " + kFile, "create " + kFolder, "check " + kFile}));
    EXPECT_TRUE(m_store.files.empty());
}

TEST_F(SettingsLogicTest, SavedSettingsLoadBackThroughTheStore)
{
    SaveSettings(m_store, "Rx1", changedSettings(), 105, recorder());
    EXPECT_TRUE(m_reports.empty());
    EXPECT_EQ(m_store.folders, std::set<std::string>{kFolder});
    TMeterSettings loaded;
    EXPECT_TRUE(LoadSettings(m_store, "Rx1", loaded, recorder()));
    EXPECT_EQ(loaded.HostAddress, "10.0.0.1");
    EXPECT_EQ(loaded.HostOffset, (Point{-12, 34}));
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(SettingsLogicTest, FailedReplacementIsReported)
{
    m_store.replaceFailure = "the disk is full";
    SaveSettings(m_store, "Rx1", changedSettings(), 105, recorder());
    expectOneError({kFile, "the disk is full", "not saved"});
    EXPECT_TRUE(m_store.files.empty());
}

} // namespace
