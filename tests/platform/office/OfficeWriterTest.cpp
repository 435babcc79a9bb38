/*
 * Drives the Writer wrappers against a running office and checks the outcome from outside them:
 * through the office's own UNO objects, the saved packages, and the text and page count of
 * exported PDFs. Each test creates its OfficeTestScope first, then its scratch folder if it needs
 * one, and its documents last. Destruction runs the other way round, so a document is closed
 * before its folder and the office scope go. Text written by a wrapper is mostly read back through
 * raw UNO calls, so a wrapper that only remembers a value does not pass. Lengths and positions are
 * hundredths of a millimetre.
 */
#include "OfficeTestUtil.h"
#include "common/OfficeFrameProbe.h"
#include "common/OfficeTestServer.h"
#include "platform/office/OOWriter.h"
#include "platform/office/OfficeError.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>
#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XPagePrintable.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <functional>
#include <gtest/gtest.h>

using namespace officetest;
using testsupport::OfficeTestScope;
using testsupport::ScratchDir;

namespace {

// A Writer document of the test office, closed when the test ends.
class WriterDoc {
public:
    // With an empty File the tests get a blank document. A failed connection leaves W without one
    // and raises nothing here unless Connect does, so a test has to assert IsConnected or
    // HasDocument before it uses W.
    explicit WriterDoc(const QString& File = QString(), unsigned char Flags = 0)
    {
        W.Connect(true);
        if (W.IsConnected())
            W.OpenDocument(File, Flags);
    }
    ~WriterDoc()
    {
        // Some tests close the document themselves to look at the folder afterwards, so only a
        // document still held is closed here.
        if (W.HasDocument())
            W.CloseDocument();
    }
    TOOWriter W;
};

// Inserts a field of Service at the end of the body text; its properties first.
void InsertField(TOOWriter& W, const char* Service,
                 std::initializer_list<std::pair<const char*, css::uno::Any>> Props)
{
    // The document model is also the factory for its own fields, so both interfaces are asked from
    // the same object.
    const auto doc = QueryThrow<css::text::XTextDocument>(W.DocumentRef().Document);
    const auto factory = QueryThrow<css::lang::XMultiServiceFactory>(W.DocumentRef().Document);
    const css::uno::Reference<css::text::XTextContent> field(
        factory->createInstance(OUString::createFromAscii(Service)), css::uno::UNO_QUERY_THROW);
    // This is a second interface of the same field, not a copy: what is set through it is what
    // gets inserted below.
    const css::uno::Reference<css::beans::XPropertySet> set(field, css::uno::UNO_QUERY_THROW);
    for (const auto& [name, value] : Props)
        set->setPropertyValue(OUString::createFromAscii(name), value);
    const auto text = doc->getText();
    // The false means that the field does not replace the range it is given; it is put at the end
    // and the text before it stays.
    text->insertTextContent(text->getEnd(), field, false);
}

// How many documents of the office hold File (the tests share one office, so only the
// documents of this file are counted).
int OpenCopies(const TOpenOffice& Office, const QString& File)
{
    // The desktop is reached through the component context the wrapper already holds, so the count
    // is taken in the very office that wrapper talks to.
    const auto desktop =
        css::frame::Desktop::create(QueryThrow<css::uno::XComponentContext>(Office.DocumentRef().Context));
    const auto walk = desktop->getComponents()->createEnumeration();
    // Both addresses are turned back into local paths before they are compared, so two spellings
    // of one URL that differ only in their percent-encoding still match. A document never saved
    // has an empty address and matches no file.
    const QString wanted = QUrl(FileNameToURL(File)).toLocalFile();
    int copies = 0;
    while (walk->hasMoreElements()) {
        try { // documents of tests running beside this one come and go
            // A component without XModel gives an empty reference and is skipped. A document
            // closed in the meantime can throw from getURL, and the enumeration can run out
            // between the check and nextElement; the two handlers below let the walk go on in both
            // cases.
            const css::uno::Reference<css::frame::XModel> model(walk->nextElement(), css::uno::UNO_QUERY);
            if (model.is() && QUrl(FromOUString(model->getURL())).toLocalFile() == wanted)
                ++copies;
        } catch (const css::uno::RuntimeException&) {
        } catch (const css::container::NoSuchElementException&) {
        }
    }
    return copies;
}

} // namespace

TEST(OfficeWriter, SaveAsChoosesFilterAndExtension)
{
    OfficeTestScope office;
    ScratchDir dir;
    WriterDoc d;
    ASSERT_TRUE(d.W.IsConnected());
    d.W.GetModelCursor().SetText("Отчёт");
    // Each row gives the name asked for, the format asked for and the file that must result. With
    // "Writer", "report.doc" gets a second extension and becomes "report.doc.odt", while "report"
    // with "Word97" gains ".doc". An ".odt" name stays ODF even when Word97 is asked for. With no
    // format the extension decides, whatever its case, and a bare name becomes ".odt".
    const struct {
        QString Name;
        QString Format;
        QString Stored;
        bool Word;
    } cases[] = {
        {"report.doc", "Writer", "report.doc.odt", false},
        {"report", "Word97", "report.doc", true},
        {"plain", "", "plain.odt", false},
        {"upper.DOC", "", "upper.DOC", true},
        {"kept.odt", "Word97", "kept.odt", false},
    };
    QStringList expected;
    // The one document is saved five times over, so a row also shows that the save before it left
    // the document usable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        d.W.SaveAs(dir.file(c.Name), c.Format);
        const QString stored = dir.file(c.Stored);
        expected << c.Stored;
        ASSERT_TRUE(QFileInfo(stored).isFile());
        // The kind is judged by the content and not by the name: a Word 97 file begins with the
        // OLE signature, an ODF package names its type in its "mimetype" entry.
        if (c.Word)
            EXPECT_EQ(Head(stored, 8), OleSignature) << "a Word 97 binary";
        else
            EXPECT_EQ(OdfMimeType(stored), "application/vnd.oasis.opendocument.text");
    }
    // Both lists must be in the same order for the comparison. QDir::Name without IgnoreCase is
    // case-sensitive, as the plain sort is.
    expected.sort();
    // The document is closed before the folder is listed, because the office may keep a hidden
    // lock file beside an open document and the listing includes hidden files.
    d.W.CloseDocument();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected)
        << "nothing else is written";
}

TEST(OfficeWriter, ExportPdfKeepsOrAddsTheExtensionAndHoldsTheText)
{
    OfficeTestScope office;
    ScratchDir dir;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    // Cyrillic letters and the № sign show whether the PDF carries text that can be extracted and
    // not only drawn shapes.
    const QString line = "Каталог координат: ділянка №7";
    d.W.GetModelCursor().SetText(line);
    d.W.ExportPdf(dir.file("a.PDF"));
    // A foreign extension is kept and ".pdf" is added after it, giving "a.odt.pdf". The upper-case
    // ".PDF" above already counts as the right extension and stays.
    d.W.ExportPdf(dir.file("a.odt"));
    // "a.PDF" comes first in a case-sensitive order, since 'P' sorts before 'o'.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"a.PDF", "a.odt.pdf"}));
    for (const QString& pdf : {dir.file("a.PDF"), dir.file("a.odt.pdf")}) {
        SCOPED_TRACE(pdf.toStdString());
        EXPECT_EQ(Head(pdf, 5), "%PDF-");
        EXPECT_TRUE(PdfText(pdf).contains(line)) << PdfText(pdf).toStdString();
    }
}

TEST(OfficeWriter, AnOpenFileIsBoundNotLoadedAgain)
{
    OfficeTestScope office;
    ScratchDir dir;
    WriterDoc first;
    ASSERT_TRUE(first.W.HasDocument());
    first.W.GetModelCursor().SetText("первый");
    const QString file = dir.file("open.odt");
    first.W.SaveAs(file, "Writer");
    // The count is fixed at one before the second wrapper comes in, so that any increase later is
    // due to that wrapper.
    ASSERT_EQ(OpenCopies(first.W, file), 1);

    TOOWriter second;
    second.Connect(true);
    ASSERT_TRUE(second.IsConnected());
    // FindDocument binds to a document the office already has open. Checked turns an exception
    // into a named failure, and the test goes on.
    Checked([&] { EXPECT_TRUE(second.FindDocument(file)); });
    // Clear drops the binding just made, so the OpenDocument below has to find the open document
    // by itself. The document stays open, as first.W still reads it at the end.
    second.Clear();
    Checked([&] { second.OpenDocument(file); });
    EXPECT_EQ(OpenCopies(second, file), 1) << "no second copy is loaded";
    // The text is appended through the second wrapper and read through the first. Had a copy been
    // loaded, first.W would still show only "первый".
    second.GetModelCursor().GotoEnd(false);
    second.GetModelCursor().SetText(" и второй");
    EXPECT_EQ(BodyText(first.W), "первый и второй") << "both wrappers hold the one document";

    TOOWriter calcKind;
    calcKind.Connect(true);
    // For a file that is not open the answer is false, not an exception.
    EXPECT_FALSE(calcKind.FindDocument(dir.file("other.odt")));
}

TEST(OfficeWriter, NamesWithBlanksHashPercentAndCyrillicOpenFindAndSave)
{
    OfficeTestScope office;
    ScratchDir dir;
    const QString folder = dir.file("Мої документи");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Left unescaped in a URL, the '#' would cut the name short and the '%' would start a broken
    // escape. The blanks and the Cyrillic folder need encoding as well.
    const QString file = folder + "/a #1 %.odt";
    {
        // The inner scope closes this first document, so the open that follows has to read the
        // file from disk and cannot just bind to a document still open.
        WriterDoc d;
        d.W.GetModelCursor().SetText("перша версія");
        d.W.SaveAs(file, "");
    }
    ASSERT_TRUE(QFileInfo(file).isFile());
    WriterDoc d(file);
    ASSERT_TRUE(d.W.HasDocument());
    EXPECT_EQ(BodyText(d.W), "перша версія");
    TOOWriter finder;
    finder.Connect(true);
    EXPECT_TRUE(finder.FindDocument(file));
    d.W.GetModelCursor().GotoEnd(false);
    d.W.GetModelCursor().SetText(", друга");
    // Saving over the file the document came from must reach that same file, which the package
    // content checked next confirms.
    d.W.SaveAs(file, "Writer");
    EXPECT_TRUE(OdfContent(file).contains("перша версія, друга"));
    d.W.CloseDocument();
    // A name encoded once too often would leave a second file here, with escapes in its name. The
    // single entry shows that opening and saving agree on the real name.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"a #1 %.odt"});
}

TEST(OfficeWriter, FramesRefuseTakenNamesAndCursorsOutsideWriterText)
{
    OfficeTestScope office;
    ScratchDir dir;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    TOOModelCursor& cursor = d.W.GetModelCursor();
    // The two frames set up here, one of each kind, hold the names that the calls in the table try
    // to take again.
    TOOGraphicFrame& picture = d.W.GetGraphicFrames().Add("План", cursor, 1000, 2000, 5000, 4000);
    EXPECT_TRUE(picture.IsBound());
    TOOTextFrame& frame = d.W.GetTextFrames().Add("Штамп", cursor, 1000, 8000, 6000, 1500);
    frame.GetCursor().SetText("Исполнитель: Петров");

    // Names are shared between the two kinds: a text frame may not take a picture's name, nor a
    // picture a text frame's. The two collections word the refusal differently, so the exact
    // message also tells which of them refused.
    const struct {
        const char* What;
        std::function<void()> Call;
        const char* Text;
    } failures[] = {
        {"text frame named like a picture", [&] { d.W.GetTextFrames().Add("План", cursor, 0, 0, 100, 100); },
         "Text frame with specified name is already exists."},
        {"text frame named like a text frame",
         [&] { d.W.GetTextFrames().Add("Штамп", cursor, 0, 0, 100, 100); },
         "Text frame with specified name is already exists."},
        {"picture named like a text frame",
         [&] { d.W.GetGraphicFrames().Add("Штамп", cursor, 0, 0, 100, 100); },
         "Frame with specified name is already exists."},
        {"text frame at a cursor outside Writer text",
         [&] {
             // This cursor was never bound to a document, and the name is a free one, so only the
             // check of the cursor can stop the call.
             TOOBaseTextCursor other;
             d.W.GetTextFrames().Add("Новый", other, 0, 0, 100, 100);
         },
         "Cursor must be a Writer property."},
        {"picture at a cursor outside Writer text",
         [&] {
             TOOBaseTextCursor other;
             d.W.GetGraphicFrames().Add("Новый", other, 0, 0, 100, 100);
         },
         "Cursor must be a Writer property."},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.What);
        try {
            f.Call();
            // ADD_FAILURE records the failure and does not throw, so the handler below sees only
            // what the call itself threw. An exception of another type is not caught here and
            // fails the whole test.
            ADD_FAILURE() << "no failure";
        } catch (const EOfficeError& e) {
            EXPECT_STREQ(e.what(), f.Text);
        }
    }
    const auto frames =
        QueryThrow<css::text::XTextFramesSupplier>(d.W.DocumentRef().Document)->getTextFrames();
    // The one name is "Штамп": pictures are kept in a collection of their own and do not count
    // here.
    EXPECT_EQ(frames->getElementNames().getLength(), 1) << "no frame was added by a failed call";
    const css::uno::Reference<css::text::XTextFrame> stamp(frames->getByName(ToOUString("Штамп")),
                                                           css::uno::UNO_QUERY_THROW);
    EXPECT_EQ(FromOUString(stamp->getText()->getString()), "Исполнитель: Петров");
    // Lookups after the refused calls must still lead to the original frames at their original
    // places, not to an item left half bound by a failed Add.
    EXPECT_NEAR(RawValue<sal_Int32>(d.W.GetTextFrames().GetByName("Штамп").Object(), "VertOrientPosition"),
                8000, 1);
    EXPECT_NEAR(RawValue<sal_Int32>(d.W.GetGraphicFrames().GetByName("План").Object(), "HoriOrientPosition"),
                1000, 1);
}

namespace {

// The frame Name as the office holds it: the layout every report frame shares, and its own place,
// size and page.
void ExpectReportFrame(const TOODocumentRef& Document, const QString& Name, bool TextFrame, int Left, int Top,
                       int Width, int Height, int Page)
{
    SCOPED_TRACE(Name.toStdString());
    // The expected layout depends on the kind of frame. Its keys and the five individual
    // properties are then read from the office with one request.
    const QVariantMap layout = testsupport::ReportFrameLayout(TextFrame);
    QStringList names = layout.keys();
    names += {"Width", "Height", "HoriOrientPosition", "VertOrientPosition", "AnchorPageNo"};
    const QVariantMap got = testsupport::OfficeFrameProperties(Document, Name, names);
    // Layout values have to match exactly. A property the office did not return gives an invalid
    // QVariant, which does not equal a valid expected value.
    for (const auto& [property, value] : layout.asKeyValueRange())
        EXPECT_EQ(got.value(property), value) << property.toStdString();
    // The office keeps twips: a hundredth of a millimetre may move by one.
    EXPECT_NEAR(got.value("Width").toInt(), Width, 1);
    // A height of 1200 is 680.3 twips; kept as 680 twips it reads back as 1199, hence the
    // tolerance of one.
    EXPECT_NEAR(got.value("Height").toInt(), Height, 1);
    EXPECT_NEAR(got.value("HoriOrientPosition").toInt(), Left, 1);
    EXPECT_NEAR(got.value("VertOrientPosition").toInt(), Top, 1);
    EXPECT_EQ(got.value("AnchorPageNo").toInt(), Page);
}

} // namespace

TEST(OfficeWriter, NewFramesHaveTheReportLayoutAndTheirOwnPlaceSizeAndPage)
{
    OfficeTestScope office;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    TOOModelCursor& cursor = d.W.GetModelCursor();
    // The numbers are left, top, width, height and page, in the order ExpectReportFrame takes them
    // again below.
    TOOTextFrame& text = d.W.GetTextFrames().Add("Надпись", cursor, 1500, 2500, 5000, 1200, 1);
    text.SetBackTransparent(false);
    text.SetBackColor(0x00FF00);
    d.W.GetTextFrames().Add("Вторая", cursor, 7000, 2500, 3000, 800, 1);
    d.W.GetGraphicFrames().Add("Схема", cursor, 8000, 9000, 4000, 2000, 1);
    // The break creates the second page, which the frame added next is anchored to.
    d.W.InsertPageBreak();
    d.W.GetTextFrames().Add("На второй", cursor, 2000, 3000, 2500, 1000, 2);
    // A text longer than its frame holds leaves the frame's height as it is.
    d.W.GetTextFrames().GetByName("Вторая").GetCursor().SetText("1\n2\n3\n4\n5\n6\n7\n8");
    ExpectReportFrame(d.W.DocumentRef(), "Надпись", true, 1500, 2500, 5000, 1200, 1);
    ExpectReportFrame(d.W.DocumentRef(), "Вторая", true, 7000, 2500, 3000, 800, 1);
    ExpectReportFrame(d.W.DocumentRef(), "Схема", false, 8000, 9000, 4000, 2000, 1);
    ExpectReportFrame(d.W.DocumentRef(), "На второй", true, 2000, 3000, 2500, 1000, 2);
    // The values are read from the office anew at each call, by frame name, so they do not depend
    // on which frame the wrapper is bound to.
    const auto background = [&](const char* Name) {
        return testsupport::OfficeFrameProperties(d.W.DocumentRef(), Name, {"BackTransparent", "BackColor"});
    };
    EXPECT_EQ(background("Надпись").value("BackTransparent"), false);
    // Pure green is the same with red and blue swapped, so this line checks that the colour
    // arrived, not the conversion.
    EXPECT_EQ(background("Надпись").value("BackColor").toLongLong(), 0x00FF00);
    // The background of "Надпись" was changed before this frame was added. Had the change gone to
    // something the report frames share, it would show here.
    EXPECT_EQ(background("Вторая").value("BackTransparent"), true) << "a frame's own setting stays its own";
}

// Frames of both kinds added for pages out of order, as a template's objects may come: each stands on
// its own page, whatever page the frame before had; and a frame given no page after them has none
// (it is anchored at the cursor's character) rather than the page of the one before.
TEST(OfficeWriter, FramesAddedForPagesOutOfOrderEachStandOnTheirOwnPage)
{
    OfficeTestScope office;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    TOOModelCursor& cursor = d.W.GetModelCursor();
    // Two breaks make three pages, the highest page number in the table.
    d.W.InsertPageBreak();
    d.W.InsertPageBreak();
    // The page goes down, repeats and jumps, and the kinds alternate, so a page carried over from
    // the frame before would be wrong in most of the rows.
    const struct {
        const char* Name;
        bool TextFrame;
        int Page;
    } frames[] = {{"Вторая", true, 2},  {"Первая", true, 1},   {"Ещё первая", true, 1}, {"Рисунок 3", false, 3},
                  {"Третья", true, 3},  {"Рисунок 1", false, 1}, {"Снова вторая", true, 2}, {"Рисунок 2", false, 2}};
    int n = 0;
    for (const auto& f : frames) {
        // The counter gives each frame its own left edge: the first stands at 1000, the fourth at
        // 2500. A mix-up between two frames therefore shows in the position as well.
        const int left = 1000 + 500 * n++;
        if (f.TextFrame)
            d.W.GetTextFrames().Add(f.Name, cursor, left, 2000, 1500, 800, f.Page);
        else
            d.W.GetGraphicFrames().Add(f.Name, cursor, left, 2000, 1500, 800, f.Page);
    }
    // These two calls leave the page argument out, right after a frame that was given page 2.
    d.W.GetTextFrames().Add("Без страницы", cursor, 500, 6000, 1500, 800);
    d.W.GetGraphicFrames().Add("Рисунок без страницы", cursor, 500, 9000, 1500, 800);
    // The counter starts again so that the second loop works out the same left edges in the same
    // order.
    n = 0;
    for (const auto& f : frames)
        ExpectReportFrame(d.W.DocumentRef(), f.Name, f.TextFrame, 1000 + 500 * n++, 2000, 1500, 800, f.Page);
    for (const char* name : {"Без страницы", "Рисунок без страницы"}) {
        SCOPED_TRACE(name);
        const QVariantMap anchor = testsupport::OfficeFrameProperties(d.W.DocumentRef(), name, {"AnchorType"});
        EXPECT_EQ(anchor.value("AnchorType").toLongLong(), qlonglong(css::text::TextContentAnchorType_AT_CHARACTER));
    }
}

// Text frames added one after another, as a report adds them, some made ahead while the ones before
// are inserted and guessed to share the size and height of the one before: each keeps its own
// place, size, page, name and text whether the guess held or not, with the report layout also in a
// document that had a frame of its own, and no frame made ahead ever shows in the document, neither
// after the frames made ahead were let go (saving does) nor after the document closed.
TEST(OfficeWriter, FramesAddedInASeriesKeepTheirOwnSettingsAndNoFrameMadeAheadShows)
{
    OfficeTestScope office;
    ScratchDir dir;
    // Most rows repeat the size of the row before. "Широкая" breaks the run by its width and
    // "Высокая" by its height, and the frames after them return to the usual size. "Вторая 1"
    // changes the page, and "Вторая 4" stands exactly where "Вторая 3" does, so two frames may
    // share a place.
    const struct {
        const char* Name;
        int Left, Top, Width, Height, Page;
    } frames[] = {
        {"Ряд 1-1", 1000, 2000, 3000, 800, 1}, {"Ряд 1-2", 4500, 2000, 3000, 800, 1},
        {"Ряд 1-3", 8000, 2000, 3000, 800, 1}, {"Ряд 2-1", 1000, 3000, 3000, 800, 1},
        {"Широкая", 4500, 3000, 6000, 800, 1}, {"Ряд 2-3", 8000, 3000, 3000, 800, 1},
        {"Высокая", 1000, 4000, 3000, 2400, 1}, {"Вторая 1", 1000, 2000, 3000, 800, 2},
        {"Вторая 2", 4500, 2000, 3000, 800, 2}, {"Вторая 3", 8000, 2000, 3000, 800, 2},
        {"Вторая 4", 8000, 2000, 3000, 800, 2},
    };
    // The fifth frame is "Широкая", so the save falls in the middle of the series and "Ряд 2-3" is
    // the first frame added after it.
    const size_t savedAfter = 5; // saving lets go of the frames made ahead; more are added after
    for (const bool ownFrame : {false, true}) {
        SCOPED_TRACE(ownFrame ? "document with a frame of its own" : "new document");
        const QString file = dir.file(ownFrame ? "own.odt" : "new.odt");
        QStringList expected;
        {
            WriterDoc d;
            ASSERT_TRUE(d.W.HasDocument());
            if (ownFrame) {
                // The document's own frame is made with plain UNO calls, past the wrappers, so it
                // carries nothing of the report layout when the series begins.
                const auto body =
                    QueryThrow<css::text::XTextDocument>(d.W.DocumentRef().Document)->getText();
                const css::uno::Reference<css::text::XTextContent> own(
                    QueryThrow<css::lang::XMultiServiceFactory>(d.W.DocumentRef().Document)
                        ->createInstance("com.sun.star.text.TextFrame"),
                    css::uno::UNO_QUERY_THROW);
                body->insertTextContent(body->getEnd(), own, false);
                css::uno::Reference<css::container::XNamed>(own, css::uno::UNO_QUERY_THROW)
                    ->setName(ToOUString("Своя"));
                expected << "Своя";
            }
            // This makes page 2 exist before the frames meant for it are added.
            d.W.InsertPageBreak();
            for (size_t i = 0; i < std::size(frames); ++i) {
                const auto& f = frames[i];
                TOOTextFrame& frame = d.W.GetTextFrames().Add(f.Name, d.W.GetModelCursor(), f.Left, f.Top,
                                                              f.Width, f.Height, f.Page);
                frame.BeginText();
                frame.AppendText(QStringLiteral("Текст ") + f.Name);
                expected << f.Name;
                // The index counts from zero, so the save happens after the frame with index 4.
                if (i + 1 == savedAfter)
                    d.W.SaveAs(file, "Writer");
            }
            // The frames are checked only once all are in, so a later Add that disturbed an
            // earlier frame is noticed too.
            for (const auto& f : frames) {
                ExpectReportFrame(d.W.DocumentRef(), f.Name, true, f.Left, f.Top, f.Width, f.Height, f.Page);
                const css::uno::Reference<css::text::XTextFrame> written(
                    QueryThrow<css::text::XTextFramesSupplier>(d.W.DocumentRef().Document)
                        ->getTextFrames()
                        ->getByName(ToOUString(f.Name)),
                    css::uno::UNO_QUERY_THROW);
                EXPECT_EQ(FromOUString(written->getText()->getString()), QStringLiteral("Текст ") + f.Name);
            }
            // This save takes in the frames added after the first one. The document is closed at
            // the end of the block, so the file is then loaded anew.
            d.W.SaveAs(file, "Writer");
        }
        // Read back from the file: the frames added and the document's own, no other.
        WriterDoc back(file);
        ASSERT_TRUE(back.W.HasDocument());
        QStringList names;
        const auto all =
            QueryThrow<css::text::XTextFramesSupplier>(back.W.DocumentRef().Document)->getTextFrames();
        // The names must be exactly the expected ones: eleven, or twelve with "Своя". A frame made
        // ahead and left in the file would make the list longer.
        for (const auto& name : all->getElementNames())
            names << FromOUString(name);
        // The order in which the office lists its frames does not matter here, so both lists are
        // sorted before they are compared.
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

// A document with a text frame and a picture of its own, made with the office's defaults: the
// report frames added to it still have the report layout, and the frames it had keep their look
// (the styles they take it from stay as they were).
TEST(OfficeWriter, ReportFramesLeaveTheFramesADocumentHadAsTheyWere)
{
    OfficeTestScope office;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    const auto body = QueryThrow<css::text::XTextDocument>(d.W.DocumentRef().Document)->getText();
    const auto factory = QueryThrow<css::lang::XMultiServiceFactory>(d.W.DocumentRef().Document);
    // These properties are compared before and after. The frames made below are given only a size,
    // so what is read here comes from the office's defaults and from how the frame was inserted.
    const QStringList look = {"LeftMargin", "TopMargin",  "LeftBorder", "BorderDistance",
                              "Surround",   "HoriOrient", "AnchorType"};
    const char* const own[][2] = {{"com.sun.star.text.TextFrame", "Своя рамка"},
                                  {"com.sun.star.text.TextGraphicObject", "Свой рисунок"}};
    QMap<QString, QVariantMap> before;
    for (const auto& [service, name] : own) {
        const css::uno::Reference<css::text::XTextContent> frame(
            factory->createInstance(OUString::createFromAscii(service)), css::uno::UNO_QUERY_THROW);
        // The size is set before the frame goes into the text; the name can follow afterwards
        // because it is used only for the lookups.
        css::uno::Reference<css::beans::XPropertySet>(frame, css::uno::UNO_QUERY_THROW)
            ->setPropertyValue("Size", css::uno::Any(css::awt::Size(3000, 1000)));
        body->insertTextContent(body->getEnd(), frame, false);
        css::uno::Reference<css::container::XNamed>(frame, css::uno::UNO_QUERY_THROW)
            ->setName(ToOUString(name));
        // The look is read once the frame stands in the document, since the lookup goes by
        // document and name.
        before[name] = testsupport::OfficeFrameProperties(d.W.DocumentRef(), name, look);
        // A property missing from the result would be missing both times and compare equal, so the
        // number of values is checked first.
        ASSERT_EQ(before[name].size(), look.size()) << name;
    }
    // What would show a changed style: the office's frame has margins, its picture lets text flow.
    ASSERT_NE(before["Своя рамка"].value("LeftMargin").toInt(), 0);
    ASSERT_NE(before["Свой рисунок"].value("Surround").toLongLong(), qlonglong(css::text::WrapTextMode_NONE));

    TOOModelCursor& cursor = d.W.GetModelCursor();
    // One report frame of each kind is added, since text frames and pictures take their look from
    // different styles.
    d.W.GetTextFrames().Add("Надпись", cursor, 1500, 2500, 5000, 1200, 1);
    d.W.GetGraphicFrames().Add("Схема", cursor, 8000, 9000, 4000, 2000, 1);
    ExpectReportFrame(d.W.DocumentRef(), "Надпись", true, 1500, 2500, 5000, 1200, 1);
    ExpectReportFrame(d.W.DocumentRef(), "Схема", false, 8000, 9000, 4000, 2000, 1);
    for (const auto& [service, name] : own)
        EXPECT_EQ(testsupport::OfficeFrameProperties(d.W.DocumentRef(), name, look), before[name]) << name;
}

TEST(OfficeWriter, TextFrameCursorFollowsTheFrameItsItemIsBoundTo)
{
    OfficeTestScope office;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    TOOTextFrames& frames = d.W.GetTextFrames();
    frames.Add("A", d.W.GetModelCursor(), 0, 0, 3000, 1000);
    frames.Add("B", d.W.GetModelCursor(), 0, 2000, 3000, 1000);
    TOOTextFrame& a = frames.GetByName("A");
    TOOTextFrame& again = frames.GetByName("B");
    // Both lookups return the same object, so after the second one the reference a also speaks for
    // frame "B". A reference kept from GetByName is good only until the next lookup.
    EXPECT_EQ(&a, &again) << "the collection owns one item";
    again.GetCursor().SetText("в Б");
    // Looking "A" up again binds the item anew, and its cursor has to move along. A cursor left at
    // the old frame would write this text into "B".
    frames.GetByName("A").GetCursor().SetText("в А");
    frames.GetByName("A").GetCursor().GotoEnd(false);
    // The three lookups of "A" in a row must keep the cursor's position: if a lookup reset it,
    // this text might not land at the end.
    frames.GetByName("A").GetCursor().SetText(" и дальше");
    const auto raw = QueryThrow<css::text::XTextFramesSupplier>(d.W.DocumentRef().Document)->getTextFrames();
    const auto text = [&raw](const char* Name) {
        const css::uno::Reference<css::text::XTextFrame> f(raw->getByName(ToOUString(Name)),
                                                           css::uno::UNO_QUERY_THROW);
        return FromOUString(f->getText()->getString());
    };
    EXPECT_EQ(text("A"), "в А и дальше");
    EXPECT_EQ(text("B"), "в Б");
}

TEST(OfficeWriter, AppendedTextCarriesItsSettingsAndGivesNoneToTheFrame)
{
    OfficeTestScope office;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    TOOTextFrames& frames = d.W.GetTextFrames();
    const QStringList names{"CharFontName", "CharHeight", "CharWeight", "CharColor", "ParaAdjust"};
    // A frame with the office's settings, to tell them apart from the ones given.
    frames.Add("Образец", d.W.GetModelCursor(), 0, 0, 3000, 1000, 1).GetCursor().SetText("образец");
    // The sample is read before the second frame gets its settings. It is the measure for the two
    // inequality checks further down.
    const QVariantMap before = testsupport::OfficeFrameTextProperties(d.W.DocumentRef(), "Образец", names);

    TOOTextFrame& frame = frames.Add("Подпись", d.W.GetModelCursor(), 0, 2000, 6000, 2000, 1);
    // Between BeginText and AppendText the setters collect settings for the coming text, and
    // AppendText applies them to it. The calls have to come in this order, as the exception
    // expected below shows.
    frame.BeginText();
    frame.GetTextCharProperties().SetFontName("Liberation Mono");
    frame.GetTextCharProperties().SetHeight(15);
    frame.GetTextCharProperties().SetWeight(150);
    frame.GetTextCharProperties().SetColor(255);
    frame.GetTextParaProperties().SetAdjust(3);
    // The line break splits the text in two, and the whole of it is still returned as one string
    // with a "\n" at the end of the check.
    frame.AppendText("Первая строка\nвторая");
    EXPECT_ANY_THROW(frame.GetTextCharProperties().SetHeight(30))
        << "a setter outside a text reaches nothing";
    const QVariantMap got = testsupport::OfficeFrameTextProperties(d.W.DocumentRef(), "Подпись", names);
    EXPECT_EQ(got.value("CharFontName").toString(), "Liberation Mono");
    EXPECT_DOUBLE_EQ(got.value("CharHeight").toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(got.value("CharWeight").toDouble(), 150.0);
    EXPECT_EQ(got.value("CharColor").toLongLong(), 0xFF0000) << "pure red in the office's form";
    EXPECT_EQ(got.value("ParaAdjust").toLongLong(), 3);
    EXPECT_NE(before.value("CharFontName"), got.value("CharFontName")) << "not the office's default";
    EXPECT_NE(before.value("ParaAdjust"), got.value("ParaAdjust"));
    // Both characters and frames have a property for height. The 15 given for the text must not
    // have landed on the frame, which stays at 2000.
    EXPECT_NEAR(RawValue<sal_Int32>(frame.Object(), "Height"), 2000, 1) << "the frame kept its own settings";
    // Without BeginText the text simply continues the last line, so "вторая" becomes "вторая и
    // конец".
    frame.AppendText(" и конец"); // no settings of its own
    const auto raw = QueryThrow<css::text::XTextFramesSupplier>(d.W.DocumentRef().Document)->getTextFrames();
    const css::uno::Reference<css::text::XTextFrame> written(raw->getByName(ToOUString("Подпись")),
                                                             css::uno::UNO_QUERY_THROW);
    EXPECT_EQ(FromOUString(written->getText()->getString()), "Первая строка\nвторая и конец");

    // An empty text: its settings go to the empty paragraph, where typing will take them.
    TOOTextFrame& empty = frames.Add("Пустая", d.W.GetModelCursor(), 0, 5000, 6000, 2000, 1);
    empty.BeginText();
    empty.GetTextCharProperties().SetHeight(21);
    empty.GetTextParaProperties().SetAdjust(1);
    // The call is needed even with nothing to write, because it is what hands the collected
    // settings over.
    empty.AppendText("");
    const QVariantMap blank = testsupport::OfficeFrameTextProperties(d.W.DocumentRef(), "Пустая", names);
    EXPECT_DOUBLE_EQ(blank.value("CharHeight").toDouble(), 21.0);
    EXPECT_EQ(blank.value("ParaAdjust").toLongLong(), 1);
}

TEST(OfficeWriter, PropertySettersReachTheOfficeWithColoursSwapped)
{
    OfficeTestScope office;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    TOOModelCursor& cursor = d.W.GetModelCursor();
    cursor.SetText("Красный заголовок");
    TOOCharProperties& chars = cursor.GetCharProperties();
    chars.SetColor(255);
    chars.SetFontName("Liberation Serif");
    chars.SetHeight(14);
    chars.SetWeight(150);
    chars.SetUnderline(1);
    chars.SetPosture(2);
    chars.SetStrikeout(1);
    cursor.GetParaProperties().SetAdjust(3);
    // The raw handle behind the same cursor is read, so these checks see the properties of the
    // text the cursor stands on.
    const UnoHandle& c = cursor.Object();
    EXPECT_EQ(RawValue<sal_Int32>(c, "CharColor"), 0xFF0000) << "pure red in the office's form";
    EXPECT_EQ(FromOUString(RawValue<OUString>(c, "CharFontName")), "Liberation Serif");
    // RawValue returns a zero value when the property does not fit the type asked for, so the
    // types matter: float for the height, the enum FontSlant for the posture. A wrong type would
    // look like a setter that failed.
    EXPECT_FLOAT_EQ(RawValue<float>(c, "CharHeight"), 14.0f);
    EXPECT_FLOAT_EQ(RawValue<float>(c, "CharWeight"), 150.0f);
    EXPECT_EQ(RawValue<sal_Int16>(c, "CharUnderline"), 1);
    EXPECT_EQ(RawValue<sal_Int16>(c, "CharStrikeout"), 1);
    EXPECT_EQ(int(RawValue<css::awt::FontSlant>(c, "CharPosture")), 2);
    EXPECT_EQ(RawValue<sal_Int16>(c, "ParaAdjust"), 3);

    // No page is given here, so the frame is anchored to a character, unlike the one in the batch
    // test.
    TOOTextFrame& frame = d.W.GetTextFrames().Add("Рамка", cursor, 0, 0, 4000, 2000);
    frame.SetBackColor(0xFF0000); // blue in the program's form
    frame.SetBackTransparent(false);
    frame.SetHeight(2500);
    frame.SetAutoHeight(true);
    // The colour 0x2040F0 becomes 0xF04020 in the office: the outer bytes change places and 40
    // stays in the middle. The 35 is the outer line width.
    const TOOBorderLine line{0x2040F0, 0, 35, 0};
    frame.GetBorder().SetLeftBorder(line);
    frame.GetBorder().SetTopBorder(line);
    EXPECT_EQ(RawValue<sal_Int32>(frame.Object(), "BackColor"), 0x0000FF);
    EXPECT_NEAR(RawValue<sal_Int32>(frame.Object(), "Height"), 2500, 1) << "the office keeps twips";
    EXPECT_TRUE(RawValue<bool>(frame.Object(), "FrameIsAutomaticHeight"));
    const auto left = RawValue<css::table::BorderLine>(frame.Object(), "LeftBorder");
    EXPECT_EQ(left.Color, 0xF04020);
    EXPECT_EQ(left.OuterLineWidth, 35);
    TOOBorderLine back;
    // Reading swaps the colour a second time, so the caller gets back the value it set and never
    // sees the office's form.
    frame.GetBorder().GetLeftBorder(back);
    EXPECT_EQ(back.Color, line.Color) << "read back in the program's form";
    EXPECT_EQ(back.OuterLineWidth, line.OuterLineWidth);
}

TEST(OfficeWriter, BatchedSettersReachTheOfficeOnlyAtTheEndOfTheUpdate)
{
    OfficeTestScope office;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    TOOModelCursor& cursor = d.W.GetModelCursor();
    cursor.SetText("Пакет");
    const UnoHandle& c = cursor.Object();
    // The test adds to the height found here, so the new values differ from the office's default
    // whatever that is.
    const float before = RawValue<float>(c, "CharHeight");

    // A cursor takes several properties in one call; the same setter twice keeps its last value.
    TOOCharProperties& chars = cursor.GetCharProperties();
    chars.BeginUpdate();
    chars.SetHeight(before + 7);
    chars.SetColor(255);
    // The second value must win: the height ends at before + 9, and the 7 given earlier is never
    // seen.
    chars.SetHeight(before + 9);
    EXPECT_FLOAT_EQ(RawValue<float>(c, "CharHeight"), before) << "nothing is written before EndUpdate";
    cursor.GetCharProperties(); // bound again to the same cursor: the kept values stay
    // Height and colour are both written here. Had the rebinding above dropped what was collected,
    // the two checks below would find the old values.
    chars.EndUpdate();
    EXPECT_FLOAT_EQ(RawValue<float>(c, "CharHeight"), before + 9);
    EXPECT_EQ(RawValue<sal_Int32>(c, "CharColor"), 0xFF0000);

    // A frame takes them one by one; the result is the same.
    TOOTextFrame& frame = d.W.GetTextFrames().Add("Пакетная рамка", cursor, 0, 0, 4000, 2000, 1);
    const TOOBorderLine line{0x2040F0, 0, 35, 0};
    TOOBorder& border = frame.GetBorder();
    border.BeginUpdate();
    border.SetLeftBorder(line);
    border.SetBottomBorder(line);
    // The bottom border is read before EndUpdate and must not have the new width yet.
    EXPECT_NE(RawValue<css::table::BorderLine>(frame.Object(), "BottomBorder").OuterLineWidth, 35);
    border.EndUpdate();
    EXPECT_EQ(RawValue<css::table::BorderLine>(frame.Object(), "LeftBorder").OuterLineWidth, 35);
    EXPECT_EQ(RawValue<css::table::BorderLine>(frame.Object(), "BottomBorder").Color, 0xF04020);
    // The frame was given a page when it was added, so it is anchored to the page and carries the
    // page number.
    EXPECT_EQ(int(RawValue<css::text::TextContentAnchorType>(frame.Object(), "AnchorType")),
              int(css::text::TextContentAnchorType_AT_PAGE));
    EXPECT_EQ(RawValue<sal_Int16>(frame.Object(), "AnchorPageNo"), 1) << "anchored at the page it was given";

    // A failed batch throws at its end and keeps nothing: the next setter is written at once.
    TOOCharProperties wrong;
    wrong.Bind(d.W.DocumentRef().Document); // a document has no character properties
    wrong.BeginUpdate();
    wrong.SetHeight(12);
    // Binding to the document is accepted, and so are the setters inside the batch; the missing
    // property comes to light only when the batch is written.
    EXPECT_ANY_THROW(wrong.EndUpdate());
    EXPECT_NO_THROW(wrong.EndUpdate()) << "nothing left to write";
    // The exception comes from the setter itself, which shows that the failed EndUpdate really
    // ended the batch. Were it still open, the value would just be collected.
    EXPECT_ANY_THROW(wrong.SetHeight(12));
}

TEST(OfficeWriter, AnInterfaceAskedForAgainIsTheSameAndAMissingOneStaysMissing)
{
    OfficeTestScope office;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    const UnoHandle cursor = d.W.GetModelCursor().Object();
    // The handle remembers the interface it was asked for. Comparing the bare pointers shows that
    // the copy hands out that very interface.
    const auto first = QueryThrow<css::text::XTextCursor>(cursor);
    const UnoHandle copy = cursor;
    EXPECT_EQ(QueryThrow<css::text::XTextCursor>(copy).get(), first.get()) << "kept for the copies too";
    // The flag is tried off, on and off again, so the last round asks after a miss may have been
    // remembered. QueryThrow must throw in all three rounds.
    for (const bool remember : {false, true, false}) {
        EXPECT_FALSE(Query<css::text::XTextFrame>(cursor, remember).is());
        EXPECT_ANY_THROW(QueryThrow<css::text::XTextFrame>(cursor));
    }
    UnoHandle other = cursor;
    // The copy is turned from the cursor to the document. What was remembered for the cursor must
    // not answer for the new object.
    other.Reset(Get(d.W.DocumentRef().Document).get());
    EXPECT_TRUE(Query<css::text::XTextFramesSupplier>(other).is()) << "a handle bound anew asks again";
    // The original handle must not follow its copy: it still stands for the cursor, which has no
    // text frames to offer.
    EXPECT_FALSE(Query<css::text::XTextFramesSupplier>(cursor).is());
}

TEST(OfficeWriter, InputFieldsAreCountedAloneAndTheirContentIsSaved)
{
    OfficeTestScope office;
    ScratchDir dir;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    // The page number goes in first, so if it were counted, the input fields after it would also
    // have the wrong index.
    InsertField(d.W, "com.sun.star.text.TextField.PageNumber", {});
    TOOTextFields& fields = d.W.GetTextFields();
    EXPECT_EQ(fields.GetCount(), 0) << "a page number is no input field";
    EXPECT_EQ(fields.GetItem(0), nullptr);

    InsertField(
        d.W, "com.sun.star.text.TextField.Input",
        {{"Hint", css::uno::Any(ToOUString("Площадь"))}, {"Content", css::uno::Any(ToOUString("старое"))}});
    InsertField(
        d.W, "com.sun.star.text.TextField.Input",
        {{"Hint", css::uno::Any(ToOUString("Владелец"))}, {"Content", css::uno::Any(ToOUString("нет"))}});
    // The collection was fetched before these fields existed, yet it reports two, so it follows
    // the document and a caller need not fetch it again.
    EXPECT_EQ(fields.GetCount(), 2);
    ASSERT_NE(fields.GetItem(0), nullptr);
    EXPECT_EQ(fields.GetItem(0)->GetContent(), "старое");
    // An index past the end or below zero gives a null pointer, not an exception, so a caller has
    // to test the result before using it.
    EXPECT_EQ(fields.GetItem(2), nullptr);
    EXPECT_EQ(fields.GetItem(-1), nullptr);
    fields.GetItem(0)->SetContent("0.1520 га");
    fields.GetItem(1)->SetContent("Коваль І. П.");
    // The fields are refreshed after the contents are set and before the document is saved.
    fields.Refresh();
    const QString file = dir.file("fields.odt");
    d.W.SaveAs(file, "Writer");
    const QString content = OdfContent(file);
    EXPECT_TRUE(content.contains("0.1520 га"));
    EXPECT_TRUE(content.contains("Коваль І. П."));
    // The old content must be gone from the package; finding it would mean that the new value was
    // only put beside it.
    EXPECT_FALSE(content.contains("старое"));
}

TEST(OfficeWriter, WordFilesBringTheirInputPlacesAsTextFormFields)
{
    OfficeTestScope office;
    ScratchDir dir;
    // Two input fields, a page number and a text form field, as the office's own flat document.
    const QString flat = dir.file("places.fodt");
    // The form field is not an element around its text but a pair of marks, with "старое три"
    // between them. The page number stands among the places on purpose, to be passed over.
    ASSERT_TRUE(testsupport::writeBytes(
        flat,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:field=\"urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
        "<office:body><office:text><text:p>Владелец <text:text-input text:description=\"Поле 1\">старое "
        "один</text:text-input>, площадь <text:text-input text:description=\"Поле 2\">старое "
        "два</text:text-input>, страница <text:page-number "
        "text:select-page=\"current\">1</text:page-number>, "
        "адрес <field:fieldmark-start text:name=\"Текст1\" "
        "field:type=\"vnd.oasis.opendocument.field.FORMTEXT\"/>старое три<field:fieldmark-end/> "
        "конец</text:p>"
        "</office:text></office:body></office:document>\n"));
    {
        // One source is stored in three formats, so differences between the cases below come from
        // the format alone. The block closes it before the stored files are opened.
        WriterDoc source(flat);
        ASSERT_TRUE(source.W.HasDocument());
        source.W.SaveAs(dir.file("places.doc"), "Word97");
        source.W.SaveAs(dir.file("places.dot"), "Word97Template");
        source.W.SaveAs(dir.file("places.odt"), "Writer");
    }
    EXPECT_EQ(Head(dir.file("places.dot"), 8), OleSignature) << "a Word 97 binary";

    const struct {
        const char* File;
        unsigned char Flags;
    } cases[] = {
        {"places.odt", 0},
        {"places.doc", 0},
        {"places.dot", ofAsTemplate}, // a new document from the Word template, as a job makes it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // The flag reaches OpenDocument through WriterDoc; only the Word template is opened with
        // one.
        WriterDoc d(dir.file(c.File), c.Flags);
        ASSERT_TRUE(d.W.HasDocument());
        TOOTextFields& fields = d.W.GetTextFields();
        // Three are two input fields and one form field. The count is asserted because the loops
        // below use the items without testing for null.
        ASSERT_EQ(fields.GetCount(), 3) << "the page number is no input place";
        QStringList contents;
        for (int i = 0; i < 3; ++i)
            contents << fields.GetItem(i)->GetContent();
        // The places come in the order of the text, also where different kinds of field are mixed.
        EXPECT_EQ(contents, (QStringList{"старое один", "старое два", "старое три"}));
        EXPECT_EQ(fields.GetItem(3), nullptr);

        // Emptied and filled again: a form field keeps its marks, so it stays a place to fill.
        for (int i = 0; i < 3; ++i)
            fields.GetItem(i)->SetContent(QString());
        // Only the first and the third place are filled again. The second stays empty and shows
        // that an empty place is still counted and can be read.
        fields.GetItem(0)->SetContent("Коваль І. П.");
        fields.GetItem(2)->SetContent("м. Київ");
        fields.Refresh();
        ASSERT_EQ(fields.GetCount(), 3);
        EXPECT_EQ(fields.GetItem(1)->GetContent(), "");
        EXPECT_EQ(fields.GetItem(2)->GetContent(), "м. Київ");
        // The body shows what a reader would see: the emptied second place leaves "площадь ,
        // страница" with nothing between. Only the start is compared, so anything the format adds
        // after the line does not matter.
        const QString body = FromOUString(
            QueryThrow<css::text::XTextDocument>(d.W.DocumentRef().Document)->getText()->getString());
        EXPECT_TRUE(body.startsWith("Владелец Коваль І. П., площадь , страница 1, адрес м. Київ конец"))
            << body.toStdString();
        // The source name becomes part of the new one, for example "filled-places.doc.odt", so the
        // results do not overwrite each other or the files still to be opened.
        const QString saved = dir.file(QStringLiteral("filled-%1.odt").arg(c.File));
        d.W.SaveAs(saved, "Writer");
        const QString content = OdfContent(saved);
        EXPECT_TRUE(content.contains("Коваль І. П."));
        EXPECT_TRUE(content.contains("м. Київ"));
        EXPECT_FALSE(content.contains("старое"));
    }
}

TEST(OfficeWriter, PrintSettingsPaperSizeReplaceAndPageBreak)
{
    OfficeTestScope office;
    ScratchDir dir;
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    TOOPrinter& printer = d.W.GetPrinter();
    printer.SetLandscape(true);
    printer.SetLeftMargin(1500);
    printer.SetBottomMargin(700);
    // The settings are fetched once, after the three setters, so they show what the document holds
    // and not what the printer wrapper remembers.
    const auto settings =
        QueryThrow<css::text::XPagePrintable>(d.W.DocumentRef().Document)->getPagePrintSettings();
    // A name not found gives an empty Any, on which get throws, so a missing setting fails the
    // test and does not pass for zero or false.
    const auto setting = [&settings](const char* Name) {
        for (const auto& v : settings)
            if (v.Name.equalsAscii(Name))
                return v.Value;
        return css::uno::Any();
    };
    EXPECT_TRUE(setting("IsLandscape").get<bool>());
    EXPECT_NEAR(setting("LeftMargin").get<sal_Int32>(), 1500, 1);
    EXPECT_NEAR(setting("BottomMargin").get<sal_Int32>(), 700, 1);
    // The test office has no printer, whose paper could take the size; the office accepts the call.
    EXPECT_NO_THROW(printer.SetPaperSize(14800, 21000));

    d.W.GetModelCursor().SetText("дом Дом домик дом");
    // The rows build on each other, so their order matters. Whole words with matching case change
    // the two "дом" and leave "Дом" and "домик". Ignoring case then catches "Дом". With no options
    // the part inside "домик" is replaced as well and gives "садик".
    const struct {
        unsigned char Options;
        int Replaced;
        QString Text;
    } replaces[] = {
        {roWholeWords | roCaseSensitive, 2, "сад Дом домик сад"},
        {roWholeWords, 1, "сад сад домик сад"},
        {0, 1, "сад сад садик сад"},
    };
    for (const auto& r : replaces) {
        SCOPED_TRACE(int(r.Options));
        EXPECT_EQ(d.W.ReplaceAll("дом", "сад", r.Options), r.Replaced);
        EXPECT_EQ(BodyText(d.W), r.Text);
    }

    d.W.InsertPageBreak();
    d.W.ExportPdf(dir.file("pages.pdf"));
    // The short text fills one page and the break adds the second. The line end in the pattern
    // keeps a number such as 20 from matching.
    EXPECT_TRUE(Poppler("pdfinfo", {dir.file("pages.pdf")}).contains(QRegularExpression("Pages:\\s+2\\n")));
}

TEST(OfficeWriter, PicturesLoadFromImageFilesOnly)
{
    OfficeTestScope office;
    ScratchDir dir;
    // Width and height differ, so an exchange of the two would show in the pixel size read at the
    // end.
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(dir.file("план.png")));
    ASSERT_TRUE(testsupport::writeBytes(dir.file("broken.png"), "not a picture at all"));
    WriterDoc d;
    ASSERT_TRUE(d.W.HasDocument());
    TOOGraphicFrame& picture = d.W.GetGraphicFrames().Add("Схема", d.W.GetModelCursor(), 0, 0, 6000, 3000);
    // The failing files come first, so the loads after them also show that a refused file leaves
    // the frame usable. A null Error stands for a load that must succeed.
    const struct {
        QString File;
        const char* Error;
    } cases[] = {
        {dir.file("нет.png"), "File not found."},
        {dir.file("broken.png"), "File format not support."},
        {dir.file("план.png"), nullptr},
        {dir.file("план.png"), nullptr}, // a second load replaces the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        try {
            picture.LoadFromFile(c.File);
            // This line is reached only when nothing was thrown, so it fails for a row that
            // expected an error. In the handler a null Error does not equal the message, so an
            // unexpected refusal fails too.
            EXPECT_EQ(c.Error, nullptr);
        } catch (const EOfficeError& e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
    }
    // The reference is empty if the frame holds no picture, which the assertion catches before the
    // pixel size is asked for.
    const auto graphic = RawValue<css::uno::Reference<css::graphic::XGraphic>>(picture.Object(), "Graphic");
    ASSERT_TRUE(graphic.is());
    css::awt::Size pixels;
    // The pixel size belongs to the picture and not to the frame, which is 6000 by 3000, so 64 by
    // 32 proves that the image file itself arrived.
    css::uno::Reference<css::beans::XPropertySet>(graphic, css::uno::UNO_QUERY_THROW)
        ->getPropertyValue("SizePixel") >>= pixels;
    EXPECT_EQ(pixels.Width, 64);
    EXPECT_EQ(pixels.Height, 32);
    picture.SetSurroundContour(true);
    EXPECT_TRUE(RawValue<bool>(picture.Object(), "SurroundContour"));
}
