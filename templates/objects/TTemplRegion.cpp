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

namespace {

constexpr qint32 clRed = 0x0000FF;

} // namespace

TTemplRegion::TTemplRegion(TTemplate* Template) : TTemplCustomObject(Template)
{
    FCaption = QStringLiteral("Область");
    FClassKey = QStringLiteral("TRegion");
    FLeft = FTop = FWidth = FHeight = 50;
    FBrush.Color = 0; // clBlack
    FBrush.Style = 0;
    FBrush.BackColor = clRed;
    FBrush.UseBackground = true;
}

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

bool TTemplRegion::WriteProperties(TTemplLineWriter& F, bool)
{
    F.WriteValue(QStringLiteral("Object"), FClassKey);
    F.WriteValue(QStringLiteral("Page"), FPage);
    F.WriteValue(QStringLiteral("Left"), FLeft);
    F.WriteValue(QStringLiteral("Top"), FTop);
    F.WriteValue(QStringLiteral("Width"), FWidth);
    F.WriteValue(QStringLiteral("Height"), FHeight);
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
    d.AddInteger(QStringLiteral("B0"), QStringLiteral("Положение:\tX (mm)"), FLeft, true, false);
    d.AddInteger(QStringLiteral("B1"), QStringLiteral("\t\tY (mm)"), FTop, true, false);
    d.AddInteger(QStringLiteral("B2"), QStringLiteral("Размеры:\tШирина (mm)"), FWidth, false, true);
    d.AddInteger(QStringLiteral("B3"), QStringLiteral("\t\tВысота (mm)"), FHeight, false, true);
    d.AddColor(QStringLiteral("B4"), QStringLiteral("Граница:\tЦвет"), FBorder.Color);
    d.AddReal(QStringLiteral("B5"), QStringLiteral("\t\tТолщина (mm)"), FBorder.Width);
    d.AddPenStyle(QStringLiteral("B6"), QStringLiteral("\t\tСтиль"), FBorder.Style, 200);
    d.AddColor(QStringLiteral("B7"), QStringLiteral("Заливка:\tЦвет"), FBrush.Color);
    d.AddHatch(QStringLiteral("B8"), QStringLiteral("\t\tСтиль"), FBrush.Style, 200);
    d.AddYesNo(QStringLiteral("B9"), QStringLiteral("\t\tИспользовать фон"), FBrush.UseBackground, 50);
    d.AddColor(QStringLiteral("B10"), QStringLiteral("\t\tЦвет фона"), FBrush.BackColor);
    if (!d.Show())
        return false;
    FLeft = d.Integer(QStringLiteral("B0"));
    FTop = d.Integer(QStringLiteral("B1"));
    FWidth = d.Integer(QStringLiteral("B2"));
    FHeight = d.Integer(QStringLiteral("B3"));
    FBorder.Color = d.Color(QStringLiteral("B4"));
    FBorder.Width = d.Real(QStringLiteral("B5"));
    FBorder.Style = quint8(PenStyleFromName(d.Text(QStringLiteral("B6")), 0));
    FBrush.Color = d.Color(QStringLiteral("B7"));
    FBrush.Style = quint8(BrushPatternFromName(d.Text(QStringLiteral("B8")), 0));
    FBrush.UseBackground = YesNoToBool(d.Text(QStringLiteral("B9")), false);
    FBrush.BackColor = d.Color(QStringLiteral("B10"));
    return true;
}

TTemplObjectPtr TTemplRegion::Clone() const
{
    auto copy = std::make_unique<TTemplRegion>(FTemplate);
    CopyBaseTo(*copy);
    copy->FBorder = FBorder;
    copy->FBrush = FBrush;
    return copy;
}

void TTemplRegion::makeRegionPicture()
{
    FRegionPicture = CreateRegionMetafile(FBrush, QRect(0, 0, FPxWidth, FPxHeight), FBorder, false);
    FRegionPictureSize = QSize(FPxWidth, FPxHeight);
}

void TTemplRegion::Render(QPainter& Canvas)
{
    if (FToScreen || FRegionPictureSize.isEmpty())
        makeRegionPicture();
    StretchDrawPicture(Canvas, ToQRect(MakeTRect(FPxLeft, FPxTop, FPxLeft + FPxWidth, FPxTop + FPxHeight)),
                       FRegionPicture, FRegionPictureSize);
}
