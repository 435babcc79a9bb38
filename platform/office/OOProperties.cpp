/*
 * Turns plain settings into UNO property values for the bound object. The setters convert their
 * argument to the UNO type of the property and pass it to put, which writes it at once or, while
 * Pending_ exists, appends it to the kept list. EndUpdate sends that list in one call; takeUpdate
 * hands it to a friend class instead.
 */
#include "platform/office/OOProperties.h"

#include "platform/office/UnoSupport.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/table/BorderLine.hpp>

using namespace platform::office;
using css::uno::Any;

struct TOOPropertyPart::Pending {
    std::vector<std::pair<OUString, Any>> Values;
};

void TOOPropertyPart::Bind(const UnoHandle& Object)
{
    // Binding again to the same object keeps an open update going; only a different object drops
    // the kept values.
    if (!Object.SameAs(Object_))
        Pending_.reset();
    Object_ = Object;
}

void TOOPropertyPart::Clear()
{
    Object_.Clear();
    Pending_.reset();
}

void TOOPropertyPart::BeginUpdate()
{
    // A set Pending_ is what marks an update as open. A second call before EndUpdate starts an
    // empty list and drops what was kept.
    Pending_ = std::make_shared<Pending>();
}

void TOOPropertyPart::EndUpdate()
{
    if (!Pending_)
        return;
    // The update is closed before the office is called, so an exception from the write leaves the
    // part writing at once again, with no stale values.
    auto values = std::move(Pending_->Values);
    Pending_.reset();
    SetPropertyValues(Object_, std::move(values));
}

std::vector<std::pair<OUString, Any>> TOOPropertyPart::takeUpdate()
{
    if (!Pending_)
        return {};
    auto values = std::move(Pending_->Values);
    Pending_.reset();
    return values;
}

void TOOPropertyPart::put(const char* Name, const Any& Value)
{
    if (Pending_)
        Pending_->Values.emplace_back(OUString::createFromAscii(Name), Value);
    else
        SetPropertyValue(Object_, Name, Value);
}

void TOOCharProperties::SetFontName(const QString& Name)
{
    put("CharFontName", Any(ToOUString(Name)));
}

void TOOCharProperties::SetColor(std::uint32_t Color)
{
    // Pure red, 0x0000FF in the program, goes out as 0xFF0000.
    put("CharColor", Any(sal_Int32(SwapRedBlue(Color))));
}

void TOOCharProperties::SetHeight(double Size)
{
    put("CharHeight", Any(float(Size)));
}

void TOOCharProperties::SetUnderline(unsigned char Kind)
{
    put("CharUnderline", Any(sal_Int16(Kind)));
}

void TOOCharProperties::SetWeight(double Weight)
{
    put("CharWeight", Any(float(Weight)));
}

void TOOCharProperties::SetPosture(unsigned char Kind)
{
    put("CharPosture", Any(css::awt::FontSlant(Kind)));
}

void TOOCharProperties::SetStrikeout(unsigned char Kind)
{
    put("CharStrikeout", Any(sal_Int16(Kind)));
}

void TOOParaProperties::SetAdjust(unsigned char Adjust)
{
    put("ParaAdjust", Any(css::style::ParagraphAdjust(Adjust)));
}

void TOOBorder::setBorder(const char* Name, const TOOBorderLine& Line)
{
    css::table::BorderLine border;
    border.Color = sal_Int32(SwapRedBlue(Line.Color));
    border.InnerLineWidth = sal_Int16(Line.InnerLineWidth);
    border.OuterLineWidth = sal_Int16(Line.OuterLineWidth);
    border.LineDistance = sal_Int16(Line.LineDistance);
    put(Name, Any(border));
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
    // This reads the object itself, so a border still kept in an open update is not seen. If the
    // value holds no BorderLine, border keeps its zeros and Line comes back all zero.
    GetPropertyValue(Object_, "LeftBorder") >>= border;
    Line.Color = SwapRedBlue(std::uint32_t(border.Color));
    Line.InnerLineWidth = border.InnerLineWidth;
    Line.OuterLineWidth = border.OuterLineWidth;
    Line.LineDistance = border.LineDistance;
}
