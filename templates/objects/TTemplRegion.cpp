/*
 * Draws a filled, bordered rectangle from a picture that is kept between passes. On screen,
 * RebuildMetafile updates the bounds and pixel size and makeRegionPicture records FRegionPicture
 * at that size; Render stretches it into the object's rectangle. FRegionPicture and
 * FRegionPictureSize belong together, since the stretch is given the size the picture was recorded
 * at. Reading and the dialog change the brush, the border and the placement but not the picture,
 * so a new look appears once the picture is made again.
 */
#include "templates/objects/TTemplRegion.h"

#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateNames.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateRects.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/BorderProperties.h"
#include "templates/objects/ObjectDialog.h"

#include <QPainter>

#include <typeinfo>

namespace {

constexpr qint32 clRed = 0x0000FF;

} // namespace

TTemplRegion::TTemplRegion(TTemplateSheet* Template) : TTemplCustomObject(Template)
{
    FCaption = QStringLiteral("Область");
    FClassKey = QStringLiteral("TRegion");
    FLeft = FTop = FWidth = FHeight = 50;
    FBrush.Color = 0; // clBlack
    FBrush.Style = 0;
    FBrush.BackColor = clRed;
    FBrush.UseBackground = true;
}

// Brush keys are tried first, then the placement, and a key that neither takes goes to the border
// reader. A key missing from the file leaves its field as it was.
void TTemplRegion::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        if (key == QStringLiteral("Brush.Color"))
            FBrush.Color = ReadColorValue(value, FBrush.Color);
        else if (key == QStringLiteral("Brush.Style"))
            FBrush.Style = quint8(BrushPatternFromName(value, FBrush.Style));
        else if (key == QStringLiteral("Brush.Background"))
            FBrush.BackColor = ReadColorValue(value, FBrush.BackColor);
        else if (key == QStringLiteral("Brush.UseBackground"))
            FBrush.UseBackground = YesNoToBool(value, FBrush.UseBackground);
        else if (!ReadPlacement(key, value))
            ReadBorderProperty(key, value, FBorder);
    }
}

// The Brush keys must stay spelled as in ReadProperties, or a saved region loses them on the next
// read.
bool TTemplRegion::WriteProperties(TTemplLineWriter& F, bool)
{
    WritePlacement(F, true);
    WriteBorderProperties(F, FBorder);
    F.WriteValue(QStringLiteral("Brush.Color"), ColorValueText(FBrush.Color));
    F.WriteValue(QStringLiteral("Brush.Style"), BrushPatternName(FBrush.Style));
    F.WriteValue(QStringLiteral("Brush.Background"), ColorValueText(FBrush.BackColor));
    F.WriteValue(QStringLiteral("Brush.UseBackground"), BoolToYesNo(FBrush.UseBackground));
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

bool TTemplRegion::EditProperties()
{
    TObjectDialog d(FCaption);
    d.AddPosition(FLeft, FTop);
    d.AddSize(FWidth, FHeight);
    d.AddBorder(FBorder, QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("B6"), 200);
    d.AddColor(QStringLiteral("B7"), QStringLiteral("Заливка:\tЦвет"), FBrush.Color);
    d.AddHatch(QStringLiteral("B8"), QStringLiteral("\t\tСтиль"), FBrush.Style, 200);
    d.AddYesNo(QStringLiteral("B9"), QStringLiteral("\t\tИспользовать фон"), FBrush.UseBackground, 50);
    d.AddColor(QStringLiteral("B10"), QStringLiteral("\t\tЦвет фона"), FBrush.BackColor);
    // The fields are assigned only after this point, so cancelling leaves the object as it was.
    if (!d.Show())
        return false;
    d.TakePlacement(*this, true);
    d.TakeBorder(FBorder, QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("B6"));
    FBrush.Color = d.Color(QStringLiteral("B7"));
    FBrush.Style = quint8(BrushPatternFromName(d.Text(QStringLiteral("B8")), 0));
    FBrush.UseBackground = YesNoToBool(d.Text(QStringLiteral("B9")), false);
    FBrush.BackColor = d.Color(QStringLiteral("B10"));
    return true;
}

TTemplObjectPtr TTemplRegion::Clone() const
{
    // The copy starts with an empty FRegionPictureSize, so its first Render makes a picture of its
    // own, whichever pass that is.
    auto copy = std::make_unique<TTemplRegion>(FTemplate);
    CopyBaseTo(*copy);
    copy->FBorder = FBorder;
    copy->FBrush = FBrush;
    return copy;
}

void TTemplRegion::makeRegionPicture()
{
    // Recorded from (0, 0), without FPxLeft and FPxTop: Render adds the place when it draws.
    FRegionPicture = CreateRegionMetafile(FBrush, QRect(0, 0, FPxWidth, FPxHeight), FBorder, false);
    FRegionPictureSize = QSize(FPxWidth, FPxHeight);
}

void TTemplRegion::RebuildMetafile()
{
    FToScreen = true;
    GetBounds();
    UpdateDeviceSize();
    // A class drawn otherwise than a region (its own Render) records its drawing.
    if (typeid(*this) != typeid(TTemplRegion) || FPxLeft != 0 || FPxTop != 0) {
        // Away from (0, 0) the region's picture lacks the object's offset and cannot stand in for
        // the object's picture.
        TTemplCustomObject::RebuildMetafile();
        return;
    }
    makeRegionPicture();
    // Render draws nothing for an empty size.
    FMetafile = FPxWidth > 0 && FPxHeight > 0 ? std::make_unique<QPicture>(FRegionPicture)
                                              : std::make_unique<QPicture>();
}

void TTemplRegion::Render(QPainter& Canvas)
{
    // In a print pass a picture recorded at 200 x 100 pixels is kept and stretched, say to 1600 x
    // 800; only an empty size forces a new one there.
    if (FToScreen || FRegionPictureSize.isEmpty())
        makeRegionPicture();
    StretchDrawPicture(Canvas, ToQRect(MakeTRect(FPxLeft, FPxTop, FPxLeft + FPxWidth, FPxTop + FPxHeight)),
                       FRegionPicture, FRegionPictureSize);
}
