/*
 * Keeps a line as two end points in millimetres and derives from them its bounds, its size and the
 * pixel ends that Render draws. UpdateDeviceSize has to run after the ends change and before
 * Render, because it turns them into pixel corners. Resizing and placing by a rectangle exchange
 * whole ends to put the left one first; reading and the dialog store the ends as given, so
 * GetBounds and SetPosition accept either order.
 */
#include "templates/objects/TTemplLine.h"

#include "core/templates/TemplateNames.h"
#include "core/templates/TemplateUnits.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/objects/BorderProperties.h"
#include "templates/objects/ObjectDialog.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int ClickLength = 50; // mm, both ways

} // namespace

TTemplLine::TTemplLine(TTemplateSheet* Template) : TTemplCustomObject(Template)
{
    FCaption = QStringLiteral("Линия");
    FClassKey = QStringLiteral("TLine");
    FLeft = FTop = 50;
    FRight = FBottom = 100;
    FWidth = FHeight = 50;
}

// X and Y change places together, so the segment on the page stays the same: (60, 10)-(40, 30)
// becomes (40, 30)-(60, 10).
void TTemplLine::keepLeftFirst()
{
    if (FRight < FLeft) {
        std::swap(FLeft, FRight);
        std::swap(FTop, FBottom);
    }
}

void TTemplLine::UpdateDeviceSize()
{
    FWidth = std::abs(FRight - FLeft);
    FHeight = std::abs(FBottom - FTop);
    TTemplCustomObject::UpdateDeviceSize();
    // The base call has just set the pixel rectangle, so the Y ends can be turned over only after
    // it. Ends (10, 40)-(30, 20) give a size of 20 by 20 and a line from the lower left pixel
    // corner to the upper right.
    if (FTop >= FBottom) {
        FPxTop = FPxHeight;
        FPxBottom = 0;
    }
}

void TTemplLine::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        if (key == QStringLiteral("Right"))
            FRight = ReadLength(value, FRight);
        else if (key == QStringLiteral("Bottom"))
            FBottom = ReadLength(value, FBottom);
        else if (key == QStringLiteral("Page") || key == QStringLiteral("Left") ||
                 key == QStringLiteral("Top"))
            ReadPlacement(key, value);
        else
            ReadBorderProperty(key, value, FBorder);
    }
}

bool TTemplLine::WriteProperties(TTemplLineWriter& F, bool)
{
    // No Width and Height lines: Right and Bottom carry the extent, and UpdateDeviceSize works the
    // size out again.
    WritePlacement(F, false);
    F.WriteValue(QStringLiteral("Right"), FRight);
    F.WriteValue(QStringLiteral("Bottom"), FBottom);
    WriteBorderProperties(F, FBorder);
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

bool TTemplLine::EditProperties()
{
    TObjectDialog d(FCaption);
    d.AddInteger(QStringLiteral("B0"), QStringLiteral("Положение:\tX1 (mm)"), FLeft, true, false);
    d.AddInteger(QStringLiteral("B1"), QStringLiteral("\t\tY1 (mm)"), FTop, true, false);
    d.AddInteger(QStringLiteral("B2"), QStringLiteral("\t\tX2 (mm)"), FRight, true, false);
    d.AddInteger(QStringLiteral("B3"), QStringLiteral("\t\tY2 (mm)"), FBottom, true, false);
    d.AddBorder(FBorder, QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("B6"), 100);
    if (!d.Show())
        return false;
    FLeft = d.Integer(QStringLiteral("B0"));
    FTop = d.Integer(QStringLiteral("B1"));
    FRight = d.Integer(QStringLiteral("B2"));
    FBottom = d.Integer(QStringLiteral("B3"));
    d.TakeBorder(FBorder, QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("B6"));
    return true;
}

void TTemplLine::ResizeBy(int Part, int DX, int DY)
{
    // The upper end is the one with the smaller Y (the second when they are level), the lower the other.
    auto moveUpper = [&] { (FTop < FBottom ? FTop : FBottom) += DY; };
    auto moveLower = [&] { (FTop < FBottom ? FBottom : FTop) += DY; };
    auto moveLeft = [&] {
        FLeft += DX;
        keepLeftFirst();
    };
    auto moveRight = [&] {
        FRight += DX;
        keepLeftFirst();
    };
    // In a corner drag the horizontal move comes first, and the vertical one compares the Y values
    // as they stand after a possible exchange. With ends (10, 40)-(30, 20), fpLeft by 25 gives
    // (30, 20)-(35, 40).
    switch (Part & 0x7F) {
    case fpLeft:
        moveLeft();
        break;
    case fpRight:
        moveRight();
        break;
    case fpTop:
        moveUpper();
        break;
    case fpBottom:
        moveLower();
        break;
    case fpTopLeft:
        moveLeft();
        moveUpper();
        break;
    case fpTopRight:
        moveRight();
        moveUpper();
        break;
    case fpBottomLeft:
        moveLeft();
        moveLower();
        break;
    case fpBottomRight:
        moveRight();
        moveLower();
        break;
    default:
        break;
    }
}

TRect TTemplLine::GetBounds()
{
    return TRect{std::min(FLeft, FRight), std::min(FTop, FBottom), std::max(FLeft, FRight),
                 std::max(FTop, FBottom)};
}

TTemplObjectPtr TTemplLine::Clone() const
{
    auto copy = std::make_unique<TTemplLine>(FTemplate);
    CopyBaseTo(*copy);
    copy->FBorder = FBorder;
    return copy;
}

void TTemplLine::SetBounds(const TRect& Rect, bool KeepSize)
{
    TTemplCustomObject::SetBounds(Rect, KeepSize);
    // The base works on the normalised rectangle, which loses the drawn diagonal, so the ends are
    // taken from Rect as given. Corners (80, 20) and (30, 60) give the ends (30, 60)-(80, 20),
    // with FHeight at -40 until UpdateDeviceSize makes it 40.
    QPoint first(Rect.Left, Rect.Top), second(Rect.Right, Rect.Bottom);
    if (Rect.Right < Rect.Left)
        std::swap(first, second);
    FLeft = first.x();
    FTop = first.y();
    if (KeepSize) {
        FRight = FLeft + ClickLength;
        FBottom = FTop + ClickLength;
    } else {
        FRight = second.x();
        FBottom = second.y();
    }
    FWidth = FRight - FLeft;
    FHeight = FBottom - FTop;
}

void TTemplLine::SetPosition(const QPoint& Point)
{
    // The left end is the left of the bounds; a line read from a file may have its ends the other way.
    const int dx = Point.x() - std::min(FLeft, FRight);
    const int dy = Point.y() - std::min(FTop, FBottom);
    // Both ends shift by the same amounts, which keeps length and slope: (10, 40)-(30, 20) placed
    // at (0, 0) becomes (0, 20)-(20, 0).
    FLeft += dx;
    FRight += dx;
    FTop += dy;
    FBottom += dy;
}

void TTemplLine::Render(QPainter& Canvas)
{
    Canvas.setPen(TemplBorderPen(FBorder));
    Canvas.drawLine(FPxLeft, FPxTop, FPxRight, FPxBottom);
}
