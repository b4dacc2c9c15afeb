// What the meter's close writes, and when it must write nothing.

#include "FakeDesktopServices.h"

#include "frmMain/MainForm.h"
#include "posix/PosixSettingsStore.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

using namespace dialora;
using dialora::test::FakeDesktopServices;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

class CloseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        desktop.addProcess(100, "ObrinRGX");
        desktop.addWindow({10, 100, "Obrin RGX", true, {100, 50, 600, 400}});
        desktop.addProcess(1000, "Dialora", 500);
        desktop.ownPid = 1000;
        file = QString::fromStdString(SettingsPath(PosixSettingsStore(), "Rx1"));
        folder = QFileInfo(file).path();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile settings(file);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Form]\nXfactor=3\n");
    }

    bool boxSays(const QString &part) const
    {
        return std::any_of(desktop.boxes.begin(), desktop.boxes.end(), [&](const auto &box) {
            return box.first.find(part.toStdString()) != std::string::npos;
        });
    }

    FakeDesktopServices desktop;
    QString file;
    QString folder;
};

TEST_F(CloseTest, SavesTheSettingsTheMeterRunsWith)
{
    const auto form = std::make_unique<TMainForm>(desktop);
    ASSERT_EQ(form->controller().settings().Xfactor, 3);
    form->controller().settings().Xfactor = 4;
    form->close();
    EXPECT_TRUE(contentOf(file).contains("Xfactor=4\n"));
}

// Settings that someone else could have planted are not used, and the defaults the meter
// then runs with must not replace them: not even when the folder was made private meanwhile,
// as the report told the user to do.
TEST_F(CloseTest, RefusedSettingsAreNotOverwrittenAtClose)
{
    setMode(folder, 0777);
    const auto form = std::make_unique<TMainForm>(desktop);
    EXPECT_EQ(form->controller().settings().Xfactor, 0);
    EXPECT_TRUE(boxSays(QStringLiteral("chmod go-w"))) << "the refusal was not reported";
    setMode(folder, 0700);
    form->close();
    EXPECT_EQ(contentOf(file), QByteArray("[Form]\nXfactor=3\n"));
}

} // namespace
