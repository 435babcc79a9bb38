/*
 * Draws a filled, outlined ellipse in the object's pixel rectangle and carries its border and fill
 * colour through the template file, the dialog and copies. Placement is left to the base class,
 * except that reading a width also sets the height.
 */
#include "templates/objects/TTemplPoint.h"

#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateNames.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateRects.h"
#include "templates/objects/BorderProperties.h"
#include "templates/objects/ObjectDialog.h"

#include <QPainter>

namespace {

// Red sits in the low byte, so 0xFF0000 would be blue here.
constexpr qint32 clRed = 0x0000FF;

} // namespace

TTemplPoint::TTemplPoint(TTemplateSheet* Template) : TTemplCustomObject(Template), FPointColor(clRed)
{
    FCaption = QStringLiteral("Точка");
    FClassKey = QStringLiteral("TPoint");
    FLeft = FTop = 50;
    FWidth = FHeight = 5;
}

void TTemplPoint::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        // Has to be tested before ReadPlacement, or the height would not follow: "Width" 8 makes
        // the point 8 x 8, and a later "Height" 4 makes it 8 x 4.
        if (key == QStringLiteral("Width")) {
            FWidth = ReadLength(value, FWidth);
            FHeight = FWidth;
        } else if (key == QStringLiteral("Point.Color")) {
            FPointColor = ReadColorValue(value, FPointColor);
        } else if (!ReadPlacement(key, value)) {
            ReadBorderProperty(key, value, FBorder);
        }
    }
}

bool TTemplPoint::WriteProperties(TTemplLineWriter& F, bool)
{
    WritePlacement(F, true);
    WriteBorderProperties(F, FBorder);
    F.WriteValue(QStringLiteral("Point.Color"), ColorValueText(FPointColor));
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

bool TTemplPoint::EditProperties()
{
    TObjectDialog d(FCaption);
    d.AddPosition(FLeft, FTop, QStringLiteral(" \tY (mm)"));
    d.AddSize(FWidth, FHeight, QStringLiteral(" \t\tВысота (mm)"));
    d.AddColor(QStringLiteral("B5"), QStringLiteral("Граница:\tЦвет"), FBorder.Color);
    d.AddReal(QStringLiteral("B6"), QStringLiteral("\t\tТолщина (mm)"), FBorder.Width);
    d.AddColor(QStringLiteral("B4"), QStringLiteral("Оформление:\tЦвет"), FPointColor);
    d.AddPenStyle(QStringLiteral("B7"), QStringLiteral("\t\tСтиль"), FBorder.Style, 100);
    // The fields are written only after this test, so a cancelled dialog changes nothing.
    if (!d.Show())
        return false;
    d.TakePlacement(*this, true);
    FPointColor = d.Color(QStringLiteral("B4"));
    d.TakeBorder(FBorder, QStringLiteral("B5"), QStringLiteral("B6"), QStringLiteral("B7"));
    return true;
}

TTemplObjectPtr TTemplPoint::Clone() const
{
    auto copy = std::make_unique<TTemplPoint>(FTemplate);
    CopyBaseTo(*copy);
    copy->FBorder = FBorder;
    copy->FPointColor = FPointColor;
    return copy;
}

void TTemplPoint::Render(QPainter& Canvas)
{
    Canvas.setPen(TemplBorderPen(FBorder));
    const QColor fill = TemplateQColor(FPointColor);
    // A colour value with no valid QColor leaves the inside unpainted and only the outline is
    // drawn.
    Canvas.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    // MakeTRect takes edges, not a size: left 10 and width 20 give a right edge of 30.
    Canvas.drawEllipse(ToQRect(MakeTRect(FPxLeft, FPxTop, FPxLeft + FPxWidth, FPxTop + FPxHeight)));
}
