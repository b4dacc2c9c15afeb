#include <QCoreApplication>

#include <gtest/gtest.h>

// Desktop tests start and watch processes with QProcess, which needs an application object;
// they show no widgets themselves, so a core application does.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
