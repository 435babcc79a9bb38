#include "platform/office/OOFrames.h"

#include "platform/office/OfficeError.h"
#include "platform/office/UnoSupport.h"

#include <QFileInfo>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/RelOrientation.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/VertOrientation.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>

using namespace platform::office;
using css::uno::Any;
using css::uno::Reference;

namespace {

// The document's text frames and pictures by name, asked for once per document (the collections
// follow the document).
struct FrameNames {
    UnoHandle& Frames;
    UnoHandle& Pictures;

    bool taken(const TOODocumentRef& Document, const QString& Name)
    {
        if (!Frames.IsBound())
            Frames =
                MakeHandle(QueryThrow<css::text::XTextFramesSupplier>(Document.Document)->getTextFrames());
        if (!Pictures.IsBound())
            Pictures = MakeHandle(
                QueryThrow<css::text::XTextGraphicObjectsSupplier>(Document.Document)->getGraphicObjects());
        const OUString name = ToOUString(Name);
        return QueryThrow<css::container::XNameAccess>(Frames)->hasByName(name) ||
               QueryThrow<css::container::XNameAccess>(Pictures)->hasByName(name);
    }
};

// A frame or picture made by the document, placed at the page as the report layouts expect.
UnoHandle newFrame(const TOODocumentRef& Document, const char* Service, int Left, int Top, int Width,
                   int Height, int Page, bool AutoHeightProperty)
{
    const auto factory = QueryThrow<css::lang::XMultiServiceFactory>(Document.Document);
    const UnoHandle frame = MakeHandle(factory->createInstance(OUString::createFromAscii(Service)));
    std::vector<std::pair<OUString, Any>> values = {
        {"Width", Any(sal_Int32(Width))},
        {"Height", Any(sal_Int32(Height))},
        {"AnchorType", Any(css::text::TextContentAnchorType_AT_PAGE)},
        {"TopMargin", Any(sal_Int32(0))},
        {"BottomMargin", Any(sal_Int32(0))},
        {"LeftMargin", Any(sal_Int32(0))},
        {"RightMargin", Any(sal_Int32(0))},
        {"BorderDistance", Any(sal_Int32(0))},
        {"Surround", Any(css::text::WrapTextMode_NONE)},
        {"HoriOrientRelation", Any(css::text::RelOrientation::PAGE_FRAME)},
        {"VertOrientRelation", Any(css::text::RelOrientation::PAGE_FRAME)},
        {"HoriOrient", Any(css::text::HoriOrientation::NONE)},
        {"VertOrient", Any(css::text::VertOrientation::NONE)},
        {"HoriOrientPosition", Any(sal_Int32(Left))},
        {"VertOrientPosition", Any(sal_Int32(Top))},
    };
    if (AutoHeightProperty)
        values.emplace_back("FrameIsAutomaticHeight", Any(false));
    // A page anchor without its page becomes an anchor at the cursor's character when inserted.
    if (Page > 0)
        values.emplace_back("AnchorPageNo", Any(sal_Int16(Page)));
    SetPropertyValues(frame, std::move(values));
    return frame;
}

} // namespace

// ---- TOOBaseFrame ----

void TOOBaseFrame::Bind(const UnoHandle& Frame, const TOODocumentRef& Document)
{
    Frame_ = Frame;
    Document_ = Document;
}

void TOOBaseFrame::Clear()
{
    Frame_.Clear();
    Document_.Clear();
    Border_.Clear();
}

void TOOBaseFrame::SetName(const QString& Name)
{
    QueryThrow<css::container::XNamed>(Frame_)->setName(ToOUString(Name));
}

TOOBorder& TOOBaseFrame::GetBorder()
{
    Border_.Bind(Frame_);
    return Border_;
}

void TOOBaseFrame::SetAnchorPage(int Page)
{
    // Inserted at a cursor the frame may have taken the cursor's character as its anchor.
    const auto position = GetPropertyValues(Frame_, {"HoriOrientPosition", "VertOrientPosition"});
    SetPropertyValue(Frame_, "AnchorType", Any(css::text::TextContentAnchorType_AT_PAGE));
    // A new anchor measures from the page's print area: the position is from the page's edge again.
    SetPropertyValues(Frame_, {{"AnchorPageNo", Any(sal_Int16(Page))},
                               {"HoriOrientRelation", Any(css::text::RelOrientation::PAGE_FRAME)},
                               {"VertOrientRelation", Any(css::text::RelOrientation::PAGE_FRAME)},
                               {"HoriOrientPosition", position[0]},
                               {"VertOrientPosition", position[1]}});
}

void TOOBaseFrame::SetHeight(int Value)
{
    SetPropertyValue(Frame_, "Height", Any(sal_Int32(Value)));
}

void TOOBaseFrame::SetBackColor(std::uint32_t Color)
{
    SetPropertyValue(Frame_, "BackColor", Any(sal_Int32(SwapRedBlue(Color))));
}

void TOOBaseFrame::SetBackTransparent(bool Value)
{
    SetPropertyValue(Frame_, "BackTransparent", Any(Value));
}

// ---- TOOTextFrame ----

void TOOTextFrame::Clear()
{
    TOOBaseFrame::Clear();
    Cursor_.Clear();
    CursorFrame_.Clear();
}

TOOModelCursor& TOOTextFrame::GetCursor()
{
    // The same frame is the same object (a frame of the same name may be another document's).
    if (!Cursor_.IsBound() || !CursorFrame_.SameAs(Frame_)) {
        const auto text = QueryThrow<css::text::XTextFrame>(Frame_)->getText();
        Cursor_.Bind(MakeHandle(text->createTextCursor()), Document_);
        CursorFrame_ = Frame_;
    }
    return Cursor_;
}

void TOOTextFrame::SetAutoHeight(bool Value)
{
    SetPropertyValue(Frame_, "FrameIsAutomaticHeight", Any(Value));
}

// ---- TOOGraphicFrame ----

void TOOGraphicFrame::LoadFromFile(const QString& FileName)
{
    if (!QFileInfo(FileName).isFile())
        throw EOfficeError(QStringLiteral("File not found."));
    const auto context = QueryThrow<css::uno::XComponentContext>(Document_.Context);
    const auto provider = css::graphic::GraphicProvider::create(context);
    const auto source =
        PropertyValues({MakePropertyValue(QStringLiteral("URL"), Any(ToOUString(FileNameToURL(FileName))))});
    sal_Int8 type = 0;
    try {
        const auto descriptor = provider->queryGraphicDescriptor(source);
        if (descriptor.is())
            descriptor->getPropertyValue("GraphicType") >>= type;
    } catch (const css::uno::Exception&) {
        type = 0;
    }
    if (type == 0)
        throw EOfficeError(QStringLiteral("File format not support."));
    Reference<css::graphic::XGraphic> current;
    if ((GetPropertyValue(Frame_, "Graphic") >>= current) && current.is())
        SetPropertyValue(Frame_, "Graphic", Any(Reference<css::graphic::XGraphic>()));
    SetPropertyValue(Frame_, "Graphic", Any(provider->queryGraphic(source)));
}

void TOOGraphicFrame::SetSurroundContour(bool Value)
{
    SetPropertyValue(Frame_, "SurroundContour", Any(Value));
}

// ---- Collections ----

void TOOTextFrames::Bind(const TOODocumentRef& Document)
{
    if (!Document.Document.SameAs(Document_.Document)) {
        Frames_.Clear();
        Pictures_.Clear();
    }
    Document_ = Document;
}

void TOOTextFrames::Clear()
{
    Document_.Clear();
    Item_.Clear();
    Frames_.Clear();
    Pictures_.Clear();
}

TOOTextFrame& TOOTextFrames::Add(const QString& Name, TOOBaseCursor& Cursor, int Left, int Top, int Width,
                                 int Height, int Page)
{
    if (!Cursor.IsTextCursor())
        throw EOfficeError(QStringLiteral("Cursor must be a Writer property."));
    if (FrameNames{Frames_, Pictures_}.taken(Document_, Name))
        throw EOfficeError(QStringLiteral("Text frame with specified name is already exists."));
    const auto frame =
        newFrame(Document_, "com.sun.star.text.TextFrame", Left, Top, Width, Height, Page, true);
    const auto text = QueryThrow<css::text::XTextDocument>(Document_.Document)->getText();
    text->insertTextContent(QueryThrow<css::text::XTextRange>(Cursor.Object()),
                            QueryThrow<css::text::XTextContent>(frame), true);
    Item_.Bind(frame, Document_);
    Item_.SetName(Name);
    return Item_;
}

TOOTextFrame& TOOTextFrames::GetByName(const QString& Name)
{
    if (!Frames_.IsBound())
        Frames_ = MakeHandle(QueryThrow<css::text::XTextFramesSupplier>(Document_.Document)->getTextFrames());
    const auto frames = QueryThrow<css::container::XNameAccess>(Frames_);
    Item_.Bind(
        MakeHandle(Reference<css::uno::XInterface>(frames->getByName(ToOUString(Name)), css::uno::UNO_QUERY)),
        Document_);
    return Item_;
}

void TOOGraphicFrames::Bind(const TOODocumentRef& Document)
{
    if (!Document.Document.SameAs(Document_.Document)) {
        Frames_.Clear();
        Pictures_.Clear();
    }
    Document_ = Document;
}

void TOOGraphicFrames::Clear()
{
    Document_.Clear();
    Item_.Clear();
    Frames_.Clear();
    Pictures_.Clear();
}

TOOGraphicFrame& TOOGraphicFrames::Add(const QString& Name, TOOBaseCursor& Cursor, int Left, int Top,
                                       int Width, int Height, int Page)
{
    if (!Cursor.IsTextCursor())
        throw EOfficeError(QStringLiteral("Cursor must be a Writer property."));
    if (FrameNames{Frames_, Pictures_}.taken(Document_, Name))
        throw EOfficeError(QStringLiteral("Frame with specified name is already exists."));
    const auto frame =
        newFrame(Document_, "com.sun.star.text.TextGraphicObject", Left, Top, Width, Height, Page, false);
    const auto range = QueryThrow<css::text::XTextRange>(Cursor.Object());
    range->getText()->insertTextContent(range, QueryThrow<css::text::XTextContent>(frame), true);
    Item_.Bind(frame, Document_);
    Item_.SetName(Name);
    return Item_;
}

TOOGraphicFrame& TOOGraphicFrames::GetByName(const QString& Name)
{
    if (!Pictures_.IsBound())
        Pictures_ = MakeHandle(
            QueryThrow<css::text::XTextGraphicObjectsSupplier>(Document_.Document)->getGraphicObjects());
    const auto pictures = QueryThrow<css::container::XNameAccess>(Pictures_);
    Item_.Bind(MakeHandle(Reference<css::uno::XInterface>(pictures->getByName(ToOUString(Name)),
                                                          css::uno::UNO_QUERY)),
               Document_);
    return Item_;
}
