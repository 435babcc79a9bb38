/*
 * Reads the layout of a named frame or picture in an open office document through UNO and turns it
 * into plain Qt values that a test can compare. A name is looked up among the text frames and then
 * among the pictures, the requested properties are read from the object or from its text, and each
 * value is reduced to a few QVariant types. ReportFrameLayout builds an expected map with the same
 * property names and value types, so the two sides compare directly.
 */
#include "OfficeFrameProbe.h"

#include "platform/office/UnoSupport.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/RelOrientation.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/VertOrientation.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>

using namespace platform::office;
using css::uno::Any;
using css::uno::Reference;

namespace {

// Widens values so that a comparison does not depend on the exact UNO type: the integer types
// listed become qlonglong, and float becomes double.
QVariant variant(const Any& Value)
{
    switch (Value.getValueTypeClass()) {
    case css::uno::TypeClass_BOOLEAN:
        return Value.get<bool>();
    case css::uno::TypeClass_BYTE:
    case css::uno::TypeClass_SHORT:
    case css::uno::TypeClass_UNSIGNED_SHORT:
    case css::uno::TypeClass_LONG:
    case css::uno::TypeClass_UNSIGNED_LONG:
    case css::uno::TypeClass_HYPER: {
        sal_Int64 n = 0;
        Value >>= n;
        return qlonglong(n);
    }
    case css::uno::TypeClass_ENUM:
        // An Any holding an enum does not extract into an integer, so its 32-bit storage is read
        // directly.
        return qlonglong(*static_cast<const sal_Int32*>(Value.getValue()));
    case css::uno::TypeClass_FLOAT:
    case css::uno::TypeClass_DOUBLE: {
        double d = 0;
        Value >>= d;
        return d;
    }
    case css::uno::TypeClass_STRING:
        return FromOUString(Value.get<OUString>());
    default:
        break;
    }
    css::table::BorderLine line;
    // A border is reduced to its total width: an inner line of 2, an outer line of 2 and a
    // distance of 1 give 5, and no border gives 0.
    if (Value >>= line)
        return qlonglong(line.InnerLineWidth + line.OuterLineWidth + line.LineDistance);
    // An unhandled type yields its name in angle brackets, so it shows up in a failed comparison
    // instead of passing as an empty value.
    return QStringLiteral("<%1>").arg(FromOUString(Value.getValueTypeName()));
}

// Properties that the object does not have are left out of the result, since getPropertyValue
// would throw for them. A missing one therefore appears as a missing key.
QVariantMap read(const Reference<css::beans::XPropertySet>& Set, const QStringList& Names)
{
    QVariantMap result;
    const auto info = Set->getPropertySetInfo();
    for (const QString& name : Names)
        if (info->hasPropertyByName(ToOUString(name)))
            result.insert(name, variant(Set->getPropertyValue(ToOUString(name))));
    return result;
}

// Text frames come first, so a frame wins over a picture of the same name. The picture lookup is
// not tested beforehand: a name found in neither collection ends in the exception of getByName.
Reference<css::uno::XInterface> frameNamed(const TOODocumentRef& Document, const QString& Name)
{
    const auto frames = QueryThrow<css::text::XTextFramesSupplier>(Document.Document)->getTextFrames();
    if (frames->hasByName(ToOUString(Name)))
        return Reference<css::uno::XInterface>(frames->getByName(ToOUString(Name)),
                                               css::uno::UNO_QUERY_THROW);
    const auto pictures =
        QueryThrow<css::text::XTextGraphicObjectsSupplier>(Document.Document)->getGraphicObjects();
    return Reference<css::uno::XInterface>(pictures->getByName(ToOUString(Name)), css::uno::UNO_QUERY_THROW);
}

} // namespace

namespace testsupport {

QVariantMap OfficeFrameProperties(const TOODocumentRef& Document, const QString& Name,
                                  const QStringList& Names)
{
    return read(Reference<css::beans::XPropertySet>(frameNamed(Document, Name), css::uno::UNO_QUERY_THROW),
                Names);
}

QVariantMap OfficeFrameTextProperties(const TOODocumentRef& Document, const QString& Name,
                                      const QStringList& Names)
{
    const Reference<css::text::XTextFrame> frame(frameNamed(Document, Name), css::uno::UNO_QUERY_THROW);
    const auto text = frame->getText();
    const auto cursor = text->createTextCursorByRange(text->getStart());
    // Passing true extends the selection from the start to the end, so the properties are read for
    // the whole text; without it the cursor would collapse at the end.
    cursor->gotoEnd(true);
    return read(Reference<css::beans::XPropertySet>(cursor, css::uno::UNO_QUERY_THROW), Names);
}

// The numbers are cast to qlonglong because variant returns that type for enums, integers and
// border widths alike.
QVariantMap ReportFrameLayout(bool TextFrame)
{
    QVariantMap layout{
        {"AnchorType", qlonglong(css::text::TextContentAnchorType_AT_PAGE)},
        {"TopMargin", qlonglong(0)},
        {"BottomMargin", qlonglong(0)},
        {"LeftMargin", qlonglong(0)},
        {"RightMargin", qlonglong(0)},
        {"BorderDistance", qlonglong(0)},
        {"LeftBorder", qlonglong(0)},
        {"RightBorder", qlonglong(0)},
        {"TopBorder", qlonglong(0)},
        {"BottomBorder", qlonglong(0)},
        {"Surround", qlonglong(css::text::WrapTextMode_NONE)},
        {"HoriOrientRelation", qlonglong(css::text::RelOrientation::PAGE_FRAME)},
        {"VertOrientRelation", qlonglong(css::text::RelOrientation::PAGE_FRAME)},
        {"HoriOrient", qlonglong(css::text::HoriOrientation::NONE)},
        {"VertOrient", qlonglong(css::text::VertOrientation::NONE)},
    };
    // The last key depends on the kind of object: a fixed height for a text frame, no contour
    // wrapping for a picture.
    if (TextFrame)
        layout.insert("FrameIsAutomaticHeight", false);
    else
        layout.insert("SurroundContour", false);
    return layout;
}

} // namespace testsupport
