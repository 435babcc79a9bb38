/*
 * Draws a frame that may lie outside or inside the object's own rectangle by FOffset millimetres.
 * The offset is applied only while drawing, so the placement that is edited and stored stays that
 * of the plain rectangle. After the dialog CheckOffset drops an offset that does not suit the new
 * size.
 */
#include "templates/objects/TTemplRect.h"

#include "core/templates/TemplateNames.h"
#include "core/templates/TemplateUnits.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateRects.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/BorderProperties.h"
#include "templates/objects/ObjectDialog.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int MaxOutwardOffset = 100; // mm

} // namespace

TTemplRect::TTemplRect(TTemplateSheet* Template) : TTemplCustomObject(Template)
{
    FCaption = QStringLiteral("Прямоугольник");
    FClassKey = QStringLiteral("TRect");
    FLeft = FTop = FWidth = FHeight = 50;
}

void TTemplRect::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        if (key == QStringLiteral("Offset"))
            FOffset = ClampTemplateLength(ReadIntValue(value, FOffset));
        else if (!ReadPlacement(key, value))
            ReadBorderProperty(key, value, FBorder);
    }
}

bool TTemplRect::WriteProperties(TTemplLineWriter& F, bool)
{
    WritePlacement(F, true);
    WriteBorderProperties(F, FBorder);
    F.WriteValue(QStringLiteral("Offset"), FOffset);
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

bool TTemplRect::EditProperties()
{
    TObjectDialog d(FCaption);
    d.AddPosition(FLeft, FTop);
    d.AddSize(FWidth, FHeight);
    d.AddInteger(QStringLiteral("B7"), QStringLiteral("\t\tСмещение от исходного (mm)"), FOffset, true,
                 false);
    d.AddBorder(FBorder, QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("B6"), 100);
    if (!d.Show())
        return false;
    d.TakePlacement(*this, true);
    d.TakeBorder(FBorder, QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("B6"));
    FOffset = d.Integer(QStringLiteral("B7"));
    // Comes after TakePlacement, since the limit depends on the new width and height.
    CheckOffset();
    return true;
}

void TTemplRect::CheckOffset()
{
    // An inward offset must stay below half the shorter side: at 50 x 30 the half is 15, so -14 is
    // kept and -15 becomes 0. Halves round to even, so a side of 5 gives 2 and -2 is already
    // refused. Outward, 100 is kept and 101 becomes 0.
    if (-FOffset >= RoundHalfEven(std::min(FWidth, FHeight) / 2.0) || FOffset > MaxOutwardOffset)
        FOffset = 0;
}

TTemplObjectPtr TTemplRect::Clone() const
{
    auto copy = std::make_unique<TTemplRect>(FTemplate);
    CopyBaseTo(*copy);
    copy->FBorder = FBorder;
    copy->FOffset = FOffset;
    return copy;
}

void TTemplRect::Render(QPainter& Canvas)
{
    QRect frame;
    // The horizontal scale converts the offset for both directions. The grown rectangle goes to a
    // local, so the object's pixel fields stay unchanged.
    GrowRect(ToQRect(MakeTRect(FPxLeft, FPxTop, FPxLeft + FPxWidth, FPxTop + FPxHeight)), MmToPxX(FOffset),
             frame);
    Canvas.setPen(TemplBorderPen(FBorder));
    DrawFrame(frame, Canvas);
}
