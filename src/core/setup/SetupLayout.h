#pragma once

#include "geometry/Geometry.h"
#include "setup/SetupSession.h"

#include <array>
#include <string_view>

namespace dialora {

// The setup dialog as every front end lays it out: where each control sits, in pixels of its
// page's or the dialog's client area, and the texts it shows. Only the native controls differ
// between the platforms.
namespace SetupLayout {

// A control with its design text ("" when it has none) and its place.
struct Item {
    std::string_view text;
    Rect bounds;
};

inline constexpr Size kClientSize{369, 183};
inline constexpr std::string_view kFontFamily = "Tahoma";
inline constexpr int kFontPixels = 11;
// The design caption; every opening names the receiver instead.
inline constexpr std::string_view kDesignCaption = "KemSmeter Setup";
inline constexpr std::string_view kCaptionSuffix = " Setup";

inline constexpr Rect kPageControl{1, 1, 279, 180};
enum class Page { Setup, About, Release };
inline constexpr std::array<std::string_view, 3> kPageTitles{"Setup", "About", "Release"};
// No code changes the page: the first opening shows the release history, later ones the page
// the user left open.
inline constexpr Page kFirstPage = Page::Release;

// A label's height holds a line of the dialog's font; each label keeps the width it is given,
// so that a longer text set later ("14 points" after "0 points") is not cut off.
inline constexpr int kLabelHeight = 14;
// The labels left of the bars reach the bars; those right of them reach the page's edge.
inline constexpr int kNameLabelWidth = 105;
inline constexpr int kValueLabelWidth = 56;

// The "Setup" page.
inline constexpr Item kAddressLabel{"IP Address:", {3, 6, 58, kLabelHeight}};
inline constexpr Item kAddress{"255.255.255.255", {62, 5, 124, 18}};
inline constexpr Item kPortLabel{"IP Port:", {190, 6, 39, kLabelHeight}};
inline constexpr Item kPort{"6969", {230, 3, 38, 21}};

// A timing bar's row: its name, the bar, and the value beside it.
struct TimingRow {
    Item name;
    Rect bar;
    Item value;
};
inline constexpr std::array<TimingRow, SetupSession::kBars> kTimingRows{{
    {{"Tick time:", {3, 35, kNameLabelWidth, kLabelHeight}},
     {110, 30, 101, 18},
     {"10 msec", {217, 35, kValueLabelWidth, kLabelHeight}}},
    {{"Refresh Time:", {3, 60, kNameLabelWidth, kLabelHeight}},
     {110, 55, 100, 18},
     {"40 msec", {217, 60, kValueLabelWidth, kLabelHeight}}},
    {{"Delay reset peack:", {3, 85, kNameLabelWidth, kLabelHeight}},
     {110, 80, 101, 18},
     {"40 msec", {217, 85, kValueLabelWidth, kLabelHeight}}},
}};
inline constexpr std::string_view kTimingSuffix = " msec";

inline constexpr Item kSizeLabel{"Resize form:", {3, 110, kNameLabelWidth, kLabelHeight}};
// The two size arrows side by side, the left one making the meter smaller.
inline constexpr Rect kSizeArrows{110, 105, 101, 18};
inline constexpr Item kSizeValue{"25", {217, 110, kValueLabelWidth, kLabelHeight}};
inline constexpr std::string_view kSizeSuffix = " points";

inline constexpr Item kOffsetLabel{"Frequency Offset:", {3, 133, kNameLabelWidth, kLabelHeight}};
// Shown until the first opening fills the field.
inline constexpr Item kOffset{"111.111.111.111", {110, 130, 96, 21}};
inline constexpr Item kOffsetUnit{"Hz", {217, 133, kValueLabelWidth, kLabelHeight}};

// The "About" page: a picture of the meter itself, the credits and the release.
inline constexpr Rect kPicture{2, 2, 264, 104};
inline constexpr Item kCredit{"Dialora, an S-meter for Obrin RGX", {3, 109, 190, kLabelHeight}};
inline constexpr Item kAuthors{"by the Dialora developers", {91, 128, 180, kLabelHeight}};
inline constexpr Item kRelease{"Release x.x", {198, 111, 75, kLabelHeight}};
// Put before the program's version: "Rel.1.1.0.4".
inline constexpr std::string_view kReleasePrefix = "Rel.";

// The "Release" page: the release history, read only, in a larger font.
inline constexpr Rect kHistory{3, 0, 265, 149};
inline constexpr int kHistoryFontPixels = 12;
inline constexpr std::string_view kReleaseHistory =
    "Release 1.0.0.X\n"
    "  First release.\n"
    "\n"
    "Release 1.1.0.X\n"
    "  Frequency offset: a fixed offset can be added to the shown frequency (for converters "
    "and transverters), set in the setup.\n"
    "  After a connection error the frequency line says to press the right mouse button: the "
    "menu leads to the setup.\n"
    "  The settings file is kept in the roaming application-data folder under "
    "\\Tarvik\\Dialora.\n";

// Beside the pages, above the buttons that act on it: shown only when the stored host address
// is one the address editor cannot show (a host name, an IPv6 address). The address goes
// between the two parts, on a line of its own.
inline constexpr Rect kKeptAddressNote{283, 4, 84, 112};
inline constexpr std::string_view kKeptAddressBefore = "The host address\n";
inline constexpr std::string_view kKeptAddressAfter =
    "\ncannot be edited here. Save keeps it unless a new dotted address is typed.";

// Outside the pages. Neither is the default or the cancel button: Enter and Esc press
// nothing. A doubled ampersand shows as one.
inline constexpr Item kEscButton{"Esc && Exit", {282, 120, 75, 25}};
inline constexpr Item kSaveButton{"Save && Exit", {282, 152, 75, 25}};

inline constexpr std::string_view kPortErrorText = "Invalid ip port number!";
inline constexpr std::string_view kPortErrorCaption = "Port number error!";

} // namespace SetupLayout

} // namespace dialora
