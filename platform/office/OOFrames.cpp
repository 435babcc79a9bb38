#include "platform/office/OOFrames.h"

#include "platform/office/OfficeError.h"
#include "platform/office/UnoSupport.h"

#include <QFileInfo>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XElementAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/RelOrientation.hpp>
#include <com/sun/star/text/SizeType.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/VertOrientation.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextPortionAppend.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <vector>

using namespace platform::office;
using css::uno::Any;
using css::uno::Reference;

namespace {

// What every report frame shares whatever its place and size: anchored at a page, no margins, border
// lines or border distance, nothing flowing around it, positions from the page's edge, and a fixed
// height for a text frame ("FrameIsAutomaticHeight" given to a new frame before its insertion is
// lost; the size type is kept).
std::vector<std::pair<OUString, Any>> reportLayout(bool TextFrame)
{
    const css::table::BorderLine none;
    std::vector<std::pair<OUString, Any>> values = {
        {"AnchorType", Any(css::text::TextContentAnchorType_AT_PAGE)},
        {"TopMargin", Any(sal_Int32(0))},
        {"BottomMargin", Any(sal_Int32(0))},
        {"LeftMargin", Any(sal_Int32(0))},
        {"RightMargin", Any(sal_Int32(0))},
        {"BorderDistance", Any(sal_Int32(0))},
        {"LeftBorder", Any(none)},
        {"RightBorder", Any(none)},
        {"TopBorder", Any(none)},
        {"BottomBorder", Any(none)},
        {"Surround", Any(css::text::WrapTextMode_NONE)},
        {"HoriOrientRelation", Any(css::text::RelOrientation::PAGE_FRAME)},
        {"VertOrientRelation", Any(css::text::RelOrientation::PAGE_FRAME)},
        {"HoriOrient", Any(css::text::HoriOrientation::NONE)},
        {"VertOrient", Any(css::text::VertOrientation::NONE)},
    };
    if (TextFrame)
        values.emplace_back("SizeType", Any(css::text::SizeType::FIX));
    return values;
}

// The document's style of a kind of frames when new frames of that kind take the report layout from
// it; none when they take every setting one by one. A new frame starts from every setting of that
// style ("Frame" for text frames, "Graphics" for pictures) and then needs only its place, size and
// page, a few calls instead of some twenty. Only a document without frames of that kind so far
// gets its style changed, at its first report frame (a frame of the user's would change with its
// style). Collection is the document's text frames or pictures.
UnoHandle takeStyleLayout(const TOODocumentRef& Document, const UnoHandle& Collection, const char* Style,
                          bool TextFrame)
{
    if (QueryThrow<css::container::XElementAccess>(Collection)->hasElements())
        return {};
    const auto families =
        QueryThrow<css::style::XStyleFamiliesSupplier>(Document.Document)->getStyleFamilies();
    const Reference<css::container::XNameAccess> styles(families->getByName("FrameStyles"),
                                                        css::uno::UNO_QUERY_THROW);
    const UnoHandle style = MakeHandle(Reference<css::uno::XInterface>(
        styles->getByName(OUString::createFromAscii(Style)), css::uno::UNO_QUERY_THROW));
    SetPropertyValues(style, reportLayout(TextFrame));
    return style;
}

// A frame or picture made by the document, placed at the page as the report layouts expect. With
// Layout.Style bound the document's style holds the layout every report frame shares, and the page
// as well: the frames of a page mostly come one after another, so the style's page changes once for
// them all instead of one setting for each. Else a frame takes no several properties in one call,
// and each setting is a round trip to the office.
UnoHandle newFrame(const TOODocumentRef& Document, const char* Service, int Left, int Top, int Width,
                   int Height, int Page, bool TextFrame, TOOFrameStyle& Layout)
{
    const auto factory = QueryThrow<css::lang::XMultiServiceFactory>(Document.Document);
    const UnoHandle frame = MakeHandle(factory->createInstance(OUString::createFromAscii(Service)));
    const auto set = QueryThrow<css::beans::XPropertySet>(frame);
    std::vector<std::pair<OUString, Any>> values;
    if (!Layout.Style.IsBound())
        values = reportLayout(TextFrame);
    values.emplace_back("Size", Any(css::awt::Size(Width, Height)));
    values.emplace_back("HoriOrientPosition", Any(sal_Int32(Left)));
    values.emplace_back("VertOrientPosition", Any(sal_Int32(Top)));
    // A page anchor without its page becomes an anchor at the cursor's character when inserted.
    if (Page > 0 && !Layout.Style.IsBound()) {
        values.emplace_back("AnchorPageNo", Any(sal_Int16(Page)));
    } else if (Page > 0) {
        if (Layout.Page != Page)
            SetPropertyValue(Layout.Style, "AnchorPageNo", Any(sal_Int16(Page)));
        Layout.Page = Page;
    } else if (Layout.Page) {
        // The style's page would anchor it there (a page cannot be taken back from a style): it is
        // anchored at the cursor's character, as it would be without.
        values.emplace_back("AnchorType", Any(css::text::TextContentAnchorType_AT_CHARACTER));
    }
    for (const auto& [name, value] : values)
        set->setPropertyValue(name, value);
    return frame;
}

// Names an inserted frame. A name the document has for a frame or picture already is refused by
// the office: the frame is taken out again and TakenText thrown.
void nameNewFrame(TOOBaseFrame& Frame, const TOODocumentRef& Document, const QString& Name,
                  const QString& TakenText)
{
    try {
        Frame.SetName(Name);
    } catch (const css::uno::RuntimeException&) {
        const OUString name = ToOUString(Name);
        const auto frames = QueryThrow<css::text::XTextFramesSupplier>(Document.Document)->getTextFrames();
        const auto pictures =
            QueryThrow<css::text::XTextGraphicObjectsSupplier>(Document.Document)->getGraphicObjects();
        if (!frames->hasByName(name) && !pictures->hasByName(name))
            throw;
        QueryThrow<css::lang::XComponent>(Frame.Object())->dispose();
        Frame.Clear();
        throw EOfficeError(TakenText);
    }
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
        // A text frame of Writer is its own text; asking for it would be one more call.
        auto text = Query<css::text::XText>(Frame_, true);
        if (!text.is())
            text = QueryThrow<css::text::XTextFrame>(Frame_)->getText();
        Cursor_.Bind(MakeHandle(text->createTextCursor()), Document_);
        CursorFrame_ = Frame_;
    }
    return Cursor_;
}

void TOOTextFrame::SetAutoHeight(bool Value)
{
    SetPropertyValue(Frame_, "FrameIsAutomaticHeight", Any(Value));
}

void TOOTextFrame::BeginText()
{
    // Bound to no object: a setter outside BeginText..AppendText fails instead of writing elsewhere.
    TextChars_.Clear();
    TextPara_.Clear();
    TextChars_.BeginUpdate();
    TextPara_.Pending_ = TextChars_.Pending_;
}

TOOCharProperties& TOOTextFrame::GetTextCharProperties()
{
    return TextChars_;
}

TOOParaProperties& TOOTextFrame::GetTextParaProperties()
{
    return TextPara_;
}

void TOOTextFrame::AppendText(const QString& Text)
{
    auto values = TextChars_.takeUpdate();
    TextPara_.Pending_.reset();
    if (Text.isEmpty()) {
        SetPropertyValues(GetCursor().Object(), std::move(values));
        return;
    }
    css::uno::Sequence<css::beans::PropertyValue> settings(sal_Int32(values.size()));
    auto* setting = settings.getArray();
    for (auto& [name, value] : values) {
        setting->Name = name;
        setting->Value = std::move(value);
        ++setting;
    }
    QueryThrow<css::text::XTextPortionAppend>(Frame_)->appendTextPortion(ToOUString(Text), settings);
}

// ---- TOOGraphicFrame ----

void TOOGraphicFrame::LoadFromFile(const QString& FileName)
{
    if (!QFileInfo(FileName).isFile())
        throw EOfficeError(QStringLiteral("File not found."));
    // The office's picture reader, made once for its context: making it takes three calls.
    if (!Provider_.IsBound() || !ProviderContext_.SameAs(Document_.Context)) {
        Provider_ = MakeHandle(
            css::graphic::GraphicProvider::create(QueryThrow<css::uno::XComponentContext>(Document_.Context)));
        ProviderContext_ = Document_.Context;
    }
    const auto provider = QueryThrow<css::graphic::XGraphicProvider>(Provider_);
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
    // A frame just added shows no picture yet: nothing to take away first.
    Reference<css::graphic::XGraphic> current;
    if (!Unfilled_.SameAs(Frame_) && (GetPropertyValue(Frame_, "Graphic") >>= current) && current.is())
        SetPropertyValue(Frame_, "Graphic", Any(Reference<css::graphic::XGraphic>()));
    SetPropertyValue(Frame_, "Graphic", Any(provider->queryGraphic(source)));
    Unfilled_.Clear();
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
        Body_.Clear();
        Layout_.reset();
    }
    Document_ = Document;
}

void TOOTextFrames::Clear()
{
    Document_.Clear();
    Item_.Clear();
    Frames_.Clear();
    Body_.Clear();
    Layout_.reset();
}

const UnoHandle& TOOTextFrames::frames()
{
    if (!Frames_.IsBound())
        Frames_ = MakeHandle(QueryThrow<css::text::XTextFramesSupplier>(Document_.Document)->getTextFrames());
    return Frames_;
}

TOOTextFrame& TOOTextFrames::Add(const QString& Name, TOOBaseCursor& Cursor, int Left, int Top, int Width,
                                 int Height, int Page)
{
    if (!Cursor.IsTextCursor())
        throw EOfficeError(QStringLiteral("Cursor must be a Writer property."));
    if (!Layout_)
        Layout_ = TOOFrameStyle{takeStyleLayout(Document_, frames(), "Frame", true), std::nullopt};
    const auto frame =
        newFrame(Document_, "com.sun.star.text.TextFrame", Left, Top, Width, Height, Page, true, *Layout_);
    if (!Body_.IsBound())
        Body_ = MakeHandle(QueryThrow<css::text::XTextDocument>(Document_.Document)->getText());
    QueryThrow<css::text::XText>(Body_)->insertTextContent(QueryThrow<css::text::XTextRange>(Cursor.Object()),
                                                           QueryThrow<css::text::XTextContent>(frame), true);
    Item_.Bind(frame, Document_);
    nameNewFrame(Item_, Document_, Name, QStringLiteral("Text frame with specified name is already exists."));
    return Item_;
}

TOOTextFrame& TOOTextFrames::GetByName(const QString& Name)
{
    const auto named = QueryThrow<css::container::XNameAccess>(frames());
    Item_.Bind(
        MakeHandle(Reference<css::uno::XInterface>(named->getByName(ToOUString(Name)), css::uno::UNO_QUERY)),
        Document_);
    return Item_;
}

void TOOGraphicFrames::Bind(const TOODocumentRef& Document)
{
    if (!Document.Document.SameAs(Document_.Document)) {
        Pictures_.Clear();
        Layout_.reset();
    }
    Document_ = Document;
}

void TOOGraphicFrames::Clear()
{
    Document_.Clear();
    Item_.Clear();
    Pictures_.Clear();
    Layout_.reset();
}

const UnoHandle& TOOGraphicFrames::pictures()
{
    if (!Pictures_.IsBound())
        Pictures_ = MakeHandle(
            QueryThrow<css::text::XTextGraphicObjectsSupplier>(Document_.Document)->getGraphicObjects());
    return Pictures_;
}

TOOGraphicFrame& TOOGraphicFrames::Add(const QString& Name, TOOBaseCursor& Cursor, int Left, int Top,
                                       int Width, int Height, int Page)
{
    if (!Cursor.IsTextCursor())
        throw EOfficeError(QStringLiteral("Cursor must be a Writer property."));
    if (!Layout_)
        Layout_ = TOOFrameStyle{takeStyleLayout(Document_, pictures(), "Graphics", false), std::nullopt};
    const auto frame = newFrame(Document_, "com.sun.star.text.TextGraphicObject", Left, Top, Width, Height,
                                Page, false, *Layout_);
    const auto range = QueryThrow<css::text::XTextRange>(Cursor.Object());
    range->getText()->insertTextContent(range, QueryThrow<css::text::XTextContent>(frame), true);
    Item_.Bind(frame, Document_);
    nameNewFrame(Item_, Document_, Name, QStringLiteral("Frame with specified name is already exists."));
    Item_.Unfilled_ = frame;
    return Item_;
}

TOOGraphicFrame& TOOGraphicFrames::GetByName(const QString& Name)
{
    const auto named = QueryThrow<css::container::XNameAccess>(pictures());
    Item_.Bind(
        MakeHandle(Reference<css::uno::XInterface>(named->getByName(ToOUString(Name)), css::uno::UNO_QUERY)),
        Document_);
    return Item_;
}
