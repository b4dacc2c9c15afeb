// The setup dialog against a meter that only records what it is asked to do: the dialog
// edits its own copy of the settings and changes the meter through the named operations alone.

#include "FakeDesktopServices.h"

#include "controls/EditIPAddr.h"
#include "controls/KemMaskEdit.h"
#include "frmSetup/SetupForm.h"
#include "gauge/GaugeText.h"
#include "platform/qt/ErrorReport.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

namespace dialora {
namespace {

class RecordingMeter : public SetupMeter
{
public:
    SetupValues CurrentValues() const override { return values; }
    std::string ReceiverName() const override { return "Rx3"; }
    void ApplyTimings(std::uint32_t refreshNeedle, std::uint32_t readFromRgx,
                      std::uint32_t resetPeak) override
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
    void ApplyOffset(std::uint64_t offset) override
    {
        calls << QStringLiteral("offset %1").arg(offset);
    }
    void ReopenLink(const std::string &host, int port) override
    {
        calls << QStringLiteral("link %1:%2").arg(QString::fromStdString(host)).arg(port);
    }

    SetupValues values;
    QStringList calls;
};

class SetupOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter.values.tickRefreshNeedle = 20;
        meter.values.tickReadFromRgx = 40;
        meter.values.tickResetPeak = 2000;
        meter.values.xfactor = 24;
        meter.values.hostAddress = hostAddress.toStdString();
        meter.values.hostPort = 7000;
        meter.values.qrgOffset = 500;
        SetErrorDisplay([this](const QString &message) { reported << message; });
        dialog.show();
        // Errors are reported from the event loop.
        QCoreApplication::processEvents();
    }

    void TearDown() override { SetErrorDisplay({}); }

    // The operations asked for since the last call, one per line.
    std::string takeCalls()
    {
        const QString calls = meter.calls.join(u'\n');
        meter.calls.clear();
        return calls.toStdString();
    }

    // Typing `parts` into the address editor's four triplets, key by key.
    void typeAddress(const QStringList &parts)
    {
        for (int index = 0; index < parts.size(); ++index) {
            for (QChar digit : parts.at(index)) {
                const int key = Qt::Key_0 + digit.digitValue();
                for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QKeyEvent event(type, key, Qt::NoModifier, QString(digit));
                    QCoreApplication::sendEvent(dialog.RGXIpAddress->Triplet(index), &event);
                }
            }
        }
    }

    // The stored address the dialog opens with; a fixture may set another before SetUp.
    QString hostAddress = QStringLiteral("10.0.0.7");
    test::FakeDesktopServices desktop;
    RecordingMeter meter;
    TSetupFrm dialog{meter, desktop};
    QStringList reported; // errors the application's report was given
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
    EXPECT_FALSE(dialog.lblKeptAddress->isVisible()) << "the editor shows the address";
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

    meter.values.xfactor = 23;
    meter.values.tickReadFromRgx = 30;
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

// ---- a stored address the editor cannot show --------------------------------------------------

// A host name or an IPv6 address in the settings file, which the link takes as it is.
struct KeptAddressCase {
    const char *name;
    const char *address;
};

void PrintTo(const KeptAddressCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class KeptAddressTest : public SetupOperationsTest,
                        public ::testing::WithParamInterface<KeptAddressCase>
{
protected:
    KeptAddressTest() { hostAddress = QString::fromLatin1(GetParam().address); }

    bool someLabelNames(const QString &text) const
    {
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
            return label->isVisible() && label->text().contains(text);
        });
    }
};

TEST_P(KeptAddressTest, OpeningShowsEverythingElseAndNamesTheAddress)
{
    EXPECT_EQ(reported.join(u'\n').toStdString(), "") << "an error was reported";
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Rx3 Setup");
    EXPECT_EQ(dialog.edRGXIpPort->text().toStdString(), "7000");
    EXPECT_EQ(dialog.ScrollBar1->value(), 20);
    EXPECT_EQ(dialog.ScrollBar2->value(), 40);
    EXPECT_EQ(dialog.ScrollBar3->value(), 2000);
    EXPECT_EQ(dialog.lblSize->text().toStdString(), "24 points");
    EXPECT_EQ(dialog.KemMaskEdit1->displayText().toStdString(), "000.000.000.500");
    EXPECT_EQ(dialog.RGXIpAddress->GetText().toStdString(), "")
        << "the editor shows no other address";
    EXPECT_TRUE(someLabelNames(hostAddress)) << "the dialog does not say the address is kept";
}

TEST_P(KeptAddressTest, EscPutsBackWhatTheMeterHad)
{
    takeCalls();
    dialog.btnEsc->click();
    EXPECT_EQ(takeCalls(),
              "timings 20 40 2000\n"
              "factor 24\n"
              "offset 500");
}

TEST_P(KeptAddressTest, SaveWithTheAddressUntouchedReconnectsToIt)
{
    takeCalls();
    dialog.btSave->click();
    EXPECT_EQ(takeCalls(),
              "link " + hostAddress.toStdString()
                  + ":7000\n"
                    "timings 20 40 2000\n"
                    "offset 500");
}

TEST_P(KeptAddressTest, TypedDottedAddressReplacesIt)
{
    typeAddress(
        {QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    takeCalls();
    dialog.btSave->click();
    EXPECT_EQ(takeCalls(),
              "link 10.1.2.3:7000\n"
              "timings 20 40 2000\n"
              "offset 500");
}

INSTANTIATE_TEST_SUITE_P(Addresses, KeptAddressTest,
                         ::testing::Values(KeptAddressCase{"host name", "obrin-rgx.local"},
                                           KeptAddressCase{"IPv6 address", "2001:db8::17"}));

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

    // The longest form of an address the note names, elided to its width.
    SetupLabelTest() { hostAddress = QStringLiteral("2001:db8:85a3:8d3:1319:8a2e:370:7348"); }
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
