// The setup dialog against a meter that only records what it is asked to do: the dialog
// edits its own copy of the settings and changes the meter through the named operations alone.

#include "FakeDesktopServices.h"

#include "controls/EditIPAddr.h"
#include "controls/KemMaskEdit.h"
#include "frmSetup/SetupForm.h"
#include "gauge/GaugeText.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace dialora {
namespace {

class RecordingMeter : public MeterSetup
{
public:
    const TMeterSettings &CurrentSettings() const override { return settings; }
    QString ReceiverName() const override { return QStringLiteral("Rx3"); }
    void ApplyTimings(quint32 refreshNeedle, quint32 readFromRgx, quint32 resetPeak) override
    {
        calls << QStringLiteral("timings %1 %2 %3")
                     .arg(refreshNeedle)
                     .arg(readFromRgx)
                     .arg(resetPeak);
    }
    void ApplySizeFactor(int xfactor) override
    {
        calls << QStringLiteral("factor %1").arg(xfactor);
    }
    void ResizeBy(int steps) override { calls << QStringLiteral("resize %1").arg(steps); }
    void ApplyOffset(quint64 offset) override { calls << QStringLiteral("offset %1").arg(offset); }
    void ReopenLink(const QString &host, int port) override
    {
        calls << QStringLiteral("link %1:%2").arg(host).arg(port);
    }

    TMeterSettings settings;
    QStringList calls;
};

class SetupOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter.settings.TickRefreshNeedle = 20;
        meter.settings.TickReadFromRgx = 40;
        meter.settings.TickResetPeak = 2000;
        meter.settings.Xfactor = 24;
        meter.settings.HostAddress = QStringLiteral("10.0.0.7");
        meter.settings.HostPort = 7000;
        meter.settings.QrgOffset = 500;
        dialog.show();
    }

    // The operations asked for since the last call, one per line.
    std::string takeCalls()
    {
        const QString calls = meter.calls.join(u'\n');
        meter.calls.clear();
        return calls.toStdString();
    }

    test::FakeDesktopServices desktop;
    RecordingMeter meter;
    TSetupFrm dialog{meter, desktop};
};

TEST_F(SetupOperationsTest, OpeningShowsTheMetersSettingsAndChangesNone)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rx3 Setup"));
    EXPECT_EQ(dialog.ScrollBar1->value(), 20);
    EXPECT_EQ(dialog.ScrollBar2->value(), 40);
    EXPECT_EQ(dialog.ScrollBar3->value(), 2000);
    EXPECT_EQ(dialog.RGXIpAddress->GetText(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(dialog.edRGXIpPort->text(), QStringLiteral("7000"));
    EXPECT_EQ(dialog.KemMaskEdit1->Value(), 500u);
    // The bars run their handlers as they are set, with the values the meter already has.
    for (const QString &call : std::as_const(meter.calls))
        EXPECT_EQ(call, QStringLiteral("timings 20 40 2000"));
}

TEST_F(SetupOperationsTest, EachControlActsThroughItsOperation)
{
    takeCalls();
    dialog.ScrollBar1->setValue(45); // above the read interval, which follows it
    dialog.ScrollBar3->setValue(3000);
    dialog.UpDownNext->click();
    dialog.UpDownNext->click(); // past the largest size: only the factor is held
    EXPECT_EQ(takeCalls(),
              "timings 45 45 2000\n"
              "timings 45 45 3000\n"
              "factor 25\n"
              "resize 1\n"
              "factor 25");
}

TEST_F(SetupOperationsTest, SaveReopensTheLinkAndEscPutsBackWhatWasThereAtOpening)
{
    dialog.ScrollBar2->setValue(30);
    dialog.UpDownPrevious->click();
    dialog.edRGXIpPort->setText(QStringLiteral("7001"));
    takeCalls();
    dialog.btSave->click();
    EXPECT_EQ(takeCalls(),
              "link 10.0.0.7:7001\n"
              "timings 20 30 2000\n"
              "offset 500");

    meter.settings.Xfactor = 23;
    meter.settings.TickReadFromRgx = 30;
    dialog.show();
    dialog.ScrollBar1->setValue(35);
    dialog.UpDownNext->click();
    takeCalls();
    dialog.btnEsc->click();
    EXPECT_EQ(takeCalls(),
              "timings 20 30 2000\n"
              "factor 23\n"
              "offset 500");
}

// ---- the labels' room -------------------------------------------------------------------------

// Whether `label` shows its text whole: the text (each line of a wrapped one) fits its width,
// the lines fit its height, and it lies inside its parent, clear of the widgets beside it.
::testing::AssertionResult showsWhole(const QLabel &label)
{
    const QFontMetrics metrics = label.fontMetrics();
    const QRect room = label.contentsRect();
    const QSize needed = label.wordWrap()
        ? metrics
              .boundingRect(QRect(0, 0, room.width(), 10 * room.height()), Qt::TextWordWrap,
                            label.text())
              .size()
        : QSize(metrics.horizontalAdvance(label.text()), metrics.height());
    const auto failure = [&] {
        return ::testing::AssertionFailure() << '"' << label.text().toStdString() << "\": ";
    };
    if (needed.width() > room.width() || needed.height() > room.height())
        return failure() << "needs " << needed.width() << "x" << needed.height() << ", has "
                         << room.width() << "x" << room.height();
    const QWidget *parent = label.parentWidget();
    if (!parent->rect().contains(label.geometry()))
        return failure() << "reaches out of its parent";
    for (const QWidget *sibling : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling != &label && !sibling->isHidden()
            && sibling->geometry().intersects(label.geometry()))
            return failure() << "covers a " << sibling->metaObject()->className();
    }
    return ::testing::AssertionSuccess();
}

// The faces the package brings for the dialog's text: its own Tahoma (fonts-wine) and
// Liberation Sans (fonts-liberation).
class SetupLabelTest : public SetupOperationsTest,
                       public ::testing::WithParamInterface<const char *>
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RegisterGaugeFonts()) << "fonts-wine is missing"; }
};

// With the widest texts the labels get, set after every page has been shown once, as the
// user's changes come.
TEST_P(SetupLabelTest, EveryLabelShowsItsTextWhole)
{
    const QString family = QString::fromLatin1(GetParam());
    if (dialog.font().family() != family) {
        QFont face(family);
        face.setPixelSize(dialog.font().pixelSize());
        dialog.setFont(face);
    }
    ASSERT_EQ(QFontInfo(dialog.font()).family(), family) << "the face is not installed";
    for (int page = 0; page < dialog.pageSetup->count(); ++page)
        dialog.pageSetup->setCurrentIndex(page);
    dialog.ScrollBar1->setValue(50);
    dialog.ScrollBar3->setValue(5000);
    for (int click = 0; click < 50; ++click) // from 24 down to the smallest size, -25
        dialog.UpDownPrevious->click();
    ASSERT_EQ(dialog.lblSize->text(), QStringLiteral("-25 points"));

    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel *label : labels)
        EXPECT_TRUE(showsWhole(*label));
}

INSTANTIATE_TEST_SUITE_P(Faces, SetupLabelTest, ::testing::Values("Tahoma", "Liberation Sans"),
                         [](const auto &info) {
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

} // namespace
} // namespace dialora
