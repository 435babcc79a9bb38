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

TTemplRect::TTemplRect(TTemplate* Template) : TTemplCustomObject(Template)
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
    F.WriteValue(QStringLiteral("Object"), FClassKey);
    F.WriteValue(QStringLiteral("Page"), FPage);
    F.WriteValue(QStringLiteral("Left"), FLeft);
    F.WriteValue(QStringLiteral("Top"), FTop);
    F.WriteValue(QStringLiteral("Width"), FWidth);
    F.WriteValue(QStringLiteral("Height"), FHeight);
    WriteBorderProperties(F, FBorder);
    F.WriteValue(QStringLiteral("Offset"), FOffset);
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

bool TTemplRect::EditProperties()
{
    TObjectDialog d(FCaption);
    d.AddInteger(QStringLiteral("B0"), QStringLiteral("Положение:\tX (mm)"), FLeft, true, false);
    d.AddInteger(QStringLiteral("B1"), QStringLiteral("\t\tY (mm)"), FTop, true, false);
    d.AddInteger(QStringLiteral("B2"), QStringLiteral("Размеры:\tШирина (mm)"), FWidth, false, true);
    d.AddInteger(QStringLiteral("B3"), QStringLiteral("\t\tВысота (mm)"), FHeight, false, true);
    d.AddInteger(QStringLiteral("B7"), QStringLiteral("\t\tСмещение от исходного (mm)"), FOffset, true,
                 false);
    d.AddColor(QStringLiteral("B4"), QStringLiteral("Граница:\tЦвет"), FBorder.Color);
    d.AddReal(QStringLiteral("B5"), QStringLiteral("\t\tТолщина (mm)"), FBorder.Width);
    d.AddPenStyle(QStringLiteral("B6"), QStringLiteral("\t\tСтиль"), FBorder.Style, 100);
    if (!d.Show())
        return false;
    FLeft = d.Integer(QStringLiteral("B0"));
    FTop = d.Integer(QStringLiteral("B1"));
    FWidth = d.Integer(QStringLiteral("B2"));
    FHeight = d.Integer(QStringLiteral("B3"));
    FBorder.Color = d.Color(QStringLiteral("B4"));
    FBorder.Width = d.Real(QStringLiteral("B5"));
    FBorder.Style = quint8(PenStyleFromName(d.Text(QStringLiteral("B6")), 0));
    FOffset = d.Integer(QStringLiteral("B7"));
    CheckOffset();
    return true;
}

void TTemplRect::CheckOffset()
{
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
    GrowRect(ToQRect(MakeTRect(FPxLeft, FPxTop, FPxLeft + FPxWidth, FPxTop + FPxHeight)), MmToPxX(FOffset),
             frame);
    Canvas.setPen(TemplBorderPen(FBorder));
    DrawFrame(frame, Canvas);
}
