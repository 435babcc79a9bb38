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

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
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

// A frame made ahead (see TOOFrameStock): bound when there is one, with the layout the style does
// not hold and the settings Given, the ones of a frame before it, which it needs not be given again.
struct MadeFrame {
    UnoHandle Frame;
    std::vector<std::pair<OUString, Any>> Given;
};

// A frame or picture made by the document (or Made ahead), placed at the page as the report
// layouts expect. With Layout.Style bound the document's style holds the layout every report
// frame shares, and the page as well: the frames of a page mostly come one after another, so the
// style's page changes once for them all instead of one setting for each. Else a frame takes no
// several properties in one call, and each setting is a round trip to the office.
UnoHandle newFrame(const TOODocumentRef& Document, const char* Service, int Left, int Top, int Width,
                   int Height, int Page, bool TextFrame, TOOFrameStyle& Layout, MadeFrame Made = {})
{
    std::vector<std::pair<OUString, Any>> values;
    UnoHandle frame = std::move(Made.Frame);
    if (!frame.IsBound()) {
        const auto factory = QueryThrow<css::lang::XMultiServiceFactory>(Document.Document);
        frame = MakeHandle(factory->createInstance(OUString::createFromAscii(Service)));
        if (!Layout.Style.IsBound())
            values = reportLayout(TextFrame);
    }
    const auto set = QueryThrow<css::beans::XPropertySet>(frame);
    const auto put = [&](const char* Name, const Any& Value) {
        const OUString name = OUString::createFromAscii(Name);
        for (const auto& [given, value] : Made.Given)
            if (given == name && value == Value)
                return;
        values.emplace_back(name, Value);
    };
    put("Size", Any(css::awt::Size(Width, Height)));
    put("HoriOrientPosition", Any(sal_Int32(Left)));
    put("VertOrientPosition", Any(sal_Int32(Top)));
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

// New frames of one kind, made by helper threads of their own so that their calls of the office go
// while the frames before them are placed, inserted, named and filled: the office takes the calls
// of all threads in turn, and none waits for the others' round trips. A few are kept ready; they
// are empty descriptors of the document, nothing in it until inserted. When a helper fails (the
// office gone, the document closed) the helpers stop and Take gives nothing: the caller makes its
// frame itself and meets the failure there.
class TOOFrameStock {
public:
    // Frames of Service made by Factory, each given Layout and asked once for the interfaces
    // QueryAll asks for (each question is a round trip; the answer is kept by the frame's handle).
    TOOFrameStock(Reference<css::lang::XMultiServiceFactory> Factory, const char* Service,
                  std::vector<std::pair<OUString, Any>> Layout,
                  std::function<void(const UnoHandle&)> QueryAll)
        : Factory_(std::move(Factory)), Service_(OUString::createFromAscii(Service)),
          Layout_(std::move(Layout)), QueryAll_(std::move(QueryAll))
    {
        for (auto& helper : Helpers_)
            helper = std::thread([this] { run(); });
    }
    ~TOOFrameStock()
    {
        {
            std::lock_guard lock(Mutex_);
            Stopped_ = true;
        }
        Changed_.notify_all();
        for (auto& helper : Helpers_)
            helper.join();
    }
    TOOFrameStock(const TOOFrameStock&) = delete;
    TOOFrameStock& operator=(const TOOFrameStock&) = delete;

    // The next frame made ahead (waiting for one under way); unbound when the helpers failed.
    MadeFrame Take()
    {
        std::unique_lock lock(Mutex_);
        Changed_.wait(lock, [this] { return !Ready_.empty() || Failed_; });
        if (Ready_.empty())
            return {};
        MadeFrame frame = std::move(Ready_.front());
        Ready_.pop_front();
        Changed_.notify_all();
        return frame;
    }

    // Settings the frames made from now on are given as well: those of the frame just added, as
    // the frames of a row or column mostly share their size and one of their positions.
    void Guess(std::vector<std::pair<OUString, Any>> Values)
    {
        std::lock_guard lock(Mutex_);
        Guess_ = std::move(Values);
    }

private:
    // Frames kept ready or under way: enough for the helpers to keep ahead of the inserting thread.
    static constexpr size_t Depth = 3;

    void run()
    {
        for (;;) {
            MadeFrame frame;
            {
                std::unique_lock lock(Mutex_);
                Changed_.wait(lock,
                              [this] { return Stopped_ || Failed_ || Ready_.size() + Making_ < Depth; });
                if (Stopped_ || Failed_)
                    return;
                ++Making_;
                frame.Given = Guess_;
            }
            try {
                frame.Frame = MakeHandle(Factory_->createInstance(Service_));
                QueryAll_(frame.Frame);
                const auto set = QueryThrow<css::beans::XPropertySet>(frame.Frame);
                for (const auto& values : {std::cref(Layout_), std::cref(frame.Given)})
                    for (const auto& [name, value] : values.get())
                        set->setPropertyValue(name, value);
            } catch (...) {
                frame.Frame.Clear();
                std::lock_guard lock(Mutex_);
                --Making_;
                Failed_ = true;
                Changed_.notify_all();
                return;
            }
            std::lock_guard lock(Mutex_);
            --Making_;
            Ready_.push_back(std::move(frame));
            Changed_.notify_all();
        }
    }

    const Reference<css::lang::XMultiServiceFactory> Factory_;
    const OUString Service_;
    const std::vector<std::pair<OUString, Any>> Layout_;
    const std::function<void(const UnoHandle&)> QueryAll_;
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::deque<MadeFrame> Ready_;
    std::vector<std::pair<OUString, Any>> Guess_;
    size_t Making_ = 0;
    bool Stopped_ = false;
    bool Failed_ = false;
    std::thread Helpers_[2];
};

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

TOOTextFrames::TOOTextFrames() = default;

TOOTextFrames::~TOOTextFrames() = default;

void TOOTextFrames::Bind(const TOODocumentRef& Document)
{
    if (!Document.Document.SameAs(Document_.Document)) {
        Stock_.reset();
        Added_ = 0;
        Frames_.Clear();
        Body_.Clear();
        Layout_.reset();
    }
    Document_ = Document;
}

void TOOTextFrames::Clear()
{
    Stock_.reset();
    Added_ = 0;
    Document_.Clear();
    Item_.Clear();
    Frames_.Clear();
    Body_.Clear();
    Layout_.reset();
}

void TOOTextFrames::Flush()
{
    Stock_.reset();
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
    static constexpr const char* service = "com.sun.star.text.TextFrame";
    if (!Stock_ && ++Added_ >= 2)
        Stock_ = std::make_unique<TOOFrameStock>(
            QueryThrow<css::lang::XMultiServiceFactory>(Document_.Document), service,
            Layout_->Style.IsBound() ? std::vector<std::pair<OUString, Any>>() : reportLayout(true),
            [](const UnoHandle& Frame) {
                // What Add, the naming and AppendText ask of a new frame.
                QueryThrow<css::beans::XPropertySet>(Frame);
                QueryThrow<css::text::XTextContent>(Frame);
                QueryThrow<css::container::XNamed>(Frame);
                QueryThrow<css::text::XTextPortionAppend>(Frame);
            });
    const auto frame = newFrame(Document_, service, Left, Top, Width, Height, Page, true, *Layout_,
                                Stock_ ? Stock_->Take() : MadeFrame());
    if (Stock_)
        Stock_->Guess(
            {{"Size", Any(css::awt::Size(Width, Height))}, {"VertOrientPosition", Any(sal_Int32(Top))}});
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
