/*
 * Sets up the S-meter face by pushing fixed values through the setters of the gauge and the
 * objects it owns, so each change goes through the usual notifications. BandFace and LabelFace
 * each hold one band's or one label's row of values, and the apply helpers feed a row to the
 * setters. ApplySMeterFace sizes the gauge first, then sets the base, the scale with its bands and
 * labels, the two needles and the receiver number.
 */
#include "gauge/SMeterFace.h"

#include <cmath>

namespace dialora {

namespace {

constexpr TColor kEdgeGrey = 3487029; // 0x353535

// A face font given as a character height in pixels (negative, without internal leading),
// sized in points at 96 pixels per inch, halves rounded away from zero.
TGaugeFont faceFont(const char *family, int height)
{
    // A height of -17 gives 17 × 72 / 96 = 12.75, rounded to 13 points; -16 gives 12, and -11
    // gives 8.25, so 8.
    return {family, int(std::lround(-height * 72.0 / 96.0))};
}

struct BandFace {
    bool enabled;
    float startValue;
    float endValue;
    int radius;
    int size;
    TColor color;
};

void applyBand(TAlert &band, const BandFace &face)
{
    band.SetEnabled(face.enabled);
    band.SetStartValue(face.startValue);
    band.SetEndValue(face.endValue);
    band.SetRadius(face.radius);
    band.SetSize(face.size);
    band.SetColor(face.color);
}

struct LabelFace {
    float posX;
    float posY;
    int radius;
    int size;
    TColor color;
    TGaugeFont font;
    const char *value;
};

void applyLabel(TText &label, const LabelFace &face)
{
    label.SetEnabled(true);
    label.SetPosX(face.posX);
    label.SetPosY(face.posY);
    label.SetRadius(face.radius);
    label.SetSize(face.size);
    label.SetColor(face.color);
    label.SetFont(face.font);
    label.SetValue(face.value);
}

void applyNeedle(TNeedle &needle, TColor color)
{
    // Both needles keep Idx 0, since nothing here sets it.
    needle.SetWidth(2);
    needle.SetRadius(255);
    needle.SetColor(color);
    needle.SetEnabled(true);
}

void applyBaseSettings(TBaseSettings &base)
{
    base.SetGradientColor1(clBackground);
    base.SetGradientColor2(clBackground);
    base.SetGradientFill(true);
    base.SetEdgeGradientColor1(kEdgeGrey);
    base.SetEdgeGradientColor2(kEdgeGrey);
    base.SetEdgePenLineJoin(true);
    base.SetEdgePenSize(6);
}

void applyScale(TScale &scale)
{
    // Bands and labels first; values that are their defaults are left alone.
    applyBand(*scale.Alert1(), {true, 0, 54, 249, 4, clGreen});
    applyBand(*scale.Alert2(), {false, 0, 100, 245, 4, clGreen});
    // The red band starts at 54, where the scale's S9 tick falls with Multip 1, and runs to the
    // maximum of 114.
    applyBand(*scale.Alert3(), {true, 54, 114, 249, 4, clRed});

    TGaugeFont boldItalic = faceFont("Arial", -17);
    boldItalic.bold = true;
    boldItalic.italic = true;
    applyLabel(*scale.Text1(), {15, 65, 70, 4, clRed, faceFont("Arial", -16), "S"});
    applyLabel(*scale.Text2(), {225, 94, 65, 4, clWhite, faceFont("Arial", -11), "Dialora"});
    applyLabel(*scale.Text3(), {137, 60, 70, 4, clWhite, boldItalic, "S0 -120,10 dBm"});
    applyLabel(*scale.Text4(), {22, 93, 70, 3, clLime, faceFont("Arial", -16), "RX1"});
    applyLabel(*scale.Text5(),
               {135, 78, 70, 4, clWhite, faceFont("Tahoma", -17), "000000000000Hz"});

    scale.SetEnabled(true);
    scale.SetLinesMajorColor(clWhite);
    scale.SetLinesMajorInnerRadius(247);
    scale.SetLinesMajorOuterRadius(257);
    scale.SetLinesMajorWidth(2);
    scale.SetNumbersColor(clWhite);
    scale.SetNumbersRadius(266);
    scale.SetMaxValue(114);
    scale.SetArcStart(245);
    scale.SetArcSweep(50);
    scale.SetArcRadius(246);
    scale.SetArcWidth(3);
    scale.SetArcColor(clWhite);
    scale.SetCenterX(132);
    scale.SetCenterY(285);
    scale.SetFont(faceFont("Arial", -13));
    // As in the scale's constructor, Multip is set after all the other scale values.
    scale.SetMultip(1);
}

} // namespace

void ApplySMeterFace(TSMeterGauge &gauge)
{
    gauge.ResizeGauge(kSMeterFaceSize);
    gauge.SetHint("\"Right Click for Menu\"");
    applyBaseSettings(*gauge.BaseSettings());
    applyScale(*gauge.Scale());
    applyNeedle(*gauge.Neddle1(), clRed);
    applyNeedle(*gauge.Neddle2(), clWhite);
    // The gauge's Idx starts at 1, so on a new gauge this returns early and IdxChanged is not
    // called.
    gauge.SetIdx(1);
}

} // namespace dialora
