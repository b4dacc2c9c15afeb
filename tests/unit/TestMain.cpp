#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test starts with an empty settings folder of its own, so a meter that one test
// closed (and so saved) cannot hand its settings to the next test of the same run.
class FreshSettingsFolder : public ::testing::EmptyTestEventListener
{
public:
    explicit FreshSettingsFolder(QString path)
        : m_path(std::move(path))
    {
    }

    void OnTestStart(const ::testing::TestInfo &) override
    {
        QDir folder(m_path);
        folder.removeRecursively();
        folder.mkpath(m_path);
    }

private:
    QString m_path;
};

} // namespace

// Widgets need an application object; the tests run it on the offscreen platform.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The meter window reads and writes its settings file; keep it away from the user's.
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsFolder(appData.path()));
    return RUN_ALL_TESTS();
}
