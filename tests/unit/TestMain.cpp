#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Widgets need an application object; the tests run it on the offscreen platform, with a
// settings folder of their own.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The meter window reads and writes its settings file; keep it away from the user's.
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
