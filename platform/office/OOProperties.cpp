#include "platform/office/OOProperties.h"

#include "platform/office/UnoSupport.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/table/BorderLine.hpp>

using namespace platform::office;
using css::uno::Any;

void TOOCharProperties::SetFontName(const QString& Name)
{
    SetPropertyValue(Object_, "CharFontName", Any(ToOUString(Name)));
}

void TOOCharProperties::SetColor(std::uint32_t Color)
{
    SetPropertyValue(Object_, "CharColor", Any(sal_Int32(SwapRedBlue(Color))));
}

void TOOCharProperties::SetHeight(double Size)
{
    SetPropertyValue(Object_, "CharHeight", Any(float(Size)));
}

void TOOCharProperties::SetUnderline(unsigned char Kind)
{
    SetPropertyValue(Object_, "CharUnderline", Any(sal_Int16(Kind)));
}

void TOOCharProperties::SetWeight(double Weight)
{
    SetPropertyValue(Object_, "CharWeight", Any(float(Weight)));
}

void TOOCharProperties::SetPosture(unsigned char Kind)
{
    SetPropertyValue(Object_, "CharPosture", Any(css::awt::FontSlant(Kind)));
}

void TOOCharProperties::SetStrikeout(unsigned char Kind)
{
    SetPropertyValue(Object_, "CharStrikeout", Any(sal_Int16(Kind)));
}

void TOOParaProperties::SetAdjust(unsigned char Adjust)
{
    SetPropertyValue(Object_, "ParaAdjust", Any(css::style::ParagraphAdjust(Adjust)));
}

void TOOBorder::setBorder(const char* Name, const TOOBorderLine& Line)
{
    css::table::BorderLine border;
    border.Color = sal_Int32(SwapRedBlue(Line.Color));
    border.InnerLineWidth = sal_Int16(Line.InnerLineWidth);
    border.OuterLineWidth = sal_Int16(Line.OuterLineWidth);
    border.LineDistance = sal_Int16(Line.LineDistance);
    SetPropertyValue(Object_, Name, Any(border));
}

void TOOBorder::SetLeftBorder(const TOOBorderLine& Line)
{
    setBorder("LeftBorder", Line);
}

void TOOBorder::SetRightBorder(const TOOBorderLine& Line)
{
    setBorder("RightBorder", Line);
}

void TOOBorder::SetTopBorder(const TOOBorderLine& Line)
{
    setBorder("TopBorder", Line);
}

void TOOBorder::SetBottomBorder(const TOOBorderLine& Line)
{
    setBorder("BottomBorder", Line);
}

void TOOBorder::GetLeftBorder(TOOBorderLine& Line) const
{
    css::table::BorderLine border;
    GetPropertyValue(Object_, "LeftBorder") >>= border;
    Line.Color = SwapRedBlue(std::uint32_t(border.Color));
    Line.InnerLineWidth = border.InnerLineWidth;
    Line.OuterLineWidth = border.OuterLineWidth;
    Line.LineDistance = border.LineDistance;
}
