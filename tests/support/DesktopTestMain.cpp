#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Desktop tests start and watch processes with QProcess, which needs an application object;
// they show no widgets themselves, so a core application does.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    // Meters started by the tests keep their settings files away from the user's.
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
    return RUN_ALL_TESTS();
}
