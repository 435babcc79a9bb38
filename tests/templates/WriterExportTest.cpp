// The office export of a template with the tests' office: the document saved as ".odt" and its
// content.xml read back (frames, their pages, sizes, texts and fonts, page breaks), "Стоп", the
// temporary picture file, Word's colour index, and the filling of an attached Word template.
#include "TemplateTestSupport.h"

#include "common/OfficeFrameProbe.h"
#include "common/OfficeTestServer.h"
#include "common/ZipEntry.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormWait.h"
#include "platform/RecordingMessageService.h"
#include "platform/office/OOWriter.h"
#include "templates/format/TemplLineReader.h"
#include "templates/model/TTemplate.h"
#include "templates/model/TemplateExport.h"
#include "templates/objects/TTemplRect.h"
#include "templates/objects/TTemplText.h"
#include "templates/objects/TTemplUserObject.h"

#include <QFileInfo>
#include <QMap>
#include <QXmlStreamReader>

#include <algorithm>
#include <gtest/gtest.h>

using namespace templtest;
using platform::MessageKind;

namespace {

// A draw:frame as ReadContent finds it in content.xml, with lengths converted to millimetres. Page
// stays 0 when the frame carries no text:anchor-page-number, since an empty attribute value
// converts to 0.
struct Frame {
    QString Name;
    double WidthMm = 0, XMm = 0, YMm = 0;
    int Page = 0;
    QString Text;
    // The styles are merged in document order, so when two of them set the same property the later
    // one wins.
    QMap<QString, QString> TextProperties; // of every style the frame's text uses
    bool Picture = false;
};

// What the tests compare of a saved document. Text inside a frame goes to that Frame and never to
// BodyParagraphs, and PageBreaks counts body paragraphs whose automatic style breaks the page
// before them.
struct Content {
    QList<Frame> Frames;
    int PageBreaks = 0;
    QStringList BodyParagraphs;
};

// Converts an ODF length by its two-letter unit, so "5.3cm" gives 53 and "2in" gives 50.8. Text
// without one of the three units is read as a bare number, and an empty attribute gives 0.
double Mm(const QString& Length)
{
    if (Length.endsWith(QStringLiteral("cm")))
        return Length.chopped(2).toDouble() * 10;
    if (Length.endsWith(QStringLiteral("mm")))
        return Length.chopped(2).toDouble();
    if (Length.endsWith(QStringLiteral("in")))
        return Length.chopped(2).toDouble() * 25.4;
    return Length.toDouble();
}

// Frames, page breaks and body paragraphs of an ODF text document.
Content ReadContent(const QString& File)
{
    Content c;
    const auto bytes = testsupport::ZipEntry(File, "content.xml");
    EXPECT_TRUE(bytes.has_value()) << File.toStdString();
    // The failed expectation does not leave the function, so the empty Content is returned here
    // before the missing bytes are dereferenced; the caller's checks on sizes and names then fail
    // in their turn.
    if (!bytes)
        return c;
    // One pass is enough because content.xml holds its automatic styles before the body: when a
    // frame or paragraph names a style, its properties have been collected already.
    QMap<QString, QMap<QString, QString>> styles; // automatic styles: name -> text properties
    QStringList breakStyles;
    QXmlStreamReader xml(*bytes);
    QString style;
    // Points into c.Frames and is set only while the reader is inside that frame. No frame is
    // appended during that time, as a nested draw:frame takes the branch for children, so the list
    // cannot reallocate under the pointer.
    Frame* frame = nullptr;
    // Open elements below the current frame. For a frame holding a text box with one paragraph it
    // goes 1, 2 on the start tags and 1, 0 on the end tags, and the next end tag, met at 0, is the
    // frame's own.
    int depthInFrame = 0;
    bool inBody = false;
    QString paragraph;
    // Open elements of the current body paragraph, counting the paragraph itself, with 0 meaning
    // outside. Elements of a frame inside the paragraph change neither this depth nor the
    // paragraph's text, so the count stays balanced when the frame ends.
    int paragraphDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            const QString name = xml.qualifiedName().toString();
            // Remembered for the property elements that follow: they are children of style:style
            // and do not repeat its name.
            if (name == QStringLiteral("style:style"))
                style = a.value(QStringLiteral("style:name")).toString();
            if (name == QStringLiteral("style:text-properties"))
                for (const auto& attr : a)
                    styles[style][attr.qualifiedName().toString()] = attr.value().toString();
            if (name == QStringLiteral("style:paragraph-properties") &&
                a.value(QStringLiteral("fo:break-before")) == QStringLiteral("page"))
                breakStyles << style;
            if (name == QStringLiteral("office:text"))
                inBody = true;
            // This test has to come first: while a frame is open, each element belongs to it,
            // including text:p, which would otherwise start a body paragraph.
            if (frame) {
                ++depthInFrame;
                // Both the paragraphs and the spans in a frame name their style this way, so
                // properties set on either level end up in the same map.
                if (a.hasAttribute(QStringLiteral("text:style-name")))
                    for (const auto& [k, v] :
                         styles[a.value(QStringLiteral("text:style-name")).toString()].asKeyValueRange())
                        frame->TextProperties[k] = v;
                if (name == QStringLiteral("draw:image"))
                    frame->Picture = true;
                // The separator is added only when there is text before it, so a frame with one
                // paragraph gives its text with no line break in front.
                if (name == QStringLiteral("text:p") && !frame->Text.isEmpty())
                    frame->Text += QLatin1Char('\n');
            } else if (name == QStringLiteral("draw:frame")) {
                Frame f;
                f.Name = a.value(QStringLiteral("draw:name")).toString();
                f.WidthMm = Mm(a.value(QStringLiteral("svg:width")).toString());
                f.XMm = Mm(a.value(QStringLiteral("svg:x")).toString());
                f.YMm = Mm(a.value(QStringLiteral("svg:y")).toString());
                f.Page = a.value(QStringLiteral("text:anchor-page-number")).toInt();
                c.Frames << f;
                frame = &c.Frames.last();
                depthInFrame = 0;
            } else if (inBody && name == QStringLiteral("text:p")) {
                if (breakStyles.contains(a.value(QStringLiteral("text:style-name")).toString()))
                    ++c.PageBreaks;
                paragraph.clear();
                paragraphDepth = 1;
            } else if (paragraphDepth > 0) {
                // A child such as a span or a field only deepens the paragraph. Its characters are
                // still collected, which is how the value shown by a page number field gets into
                // BodyParagraphs.
                ++paragraphDepth;
            }
        } else if (xml.isCharacters()) {
            // Only character data is collected. Blanks stored as text:s elements add nothing to
            // the text.
            if (frame)
                frame->Text += xml.text().toString();
            else if (paragraphDepth > 0)
                paragraph += xml.text().toString();
        } else if (xml.isEndElement()) {
            // The end tag of the frame itself is met at depth 0 and must not touch paragraphDepth,
            // because the frame's start tag did not raise it.
            if (frame) {
                if (depthInFrame == 0)
                    frame = nullptr;
                else
                    --depthInFrame;
            } else if (paragraphDepth > 0 && --paragraphDepth == 0) {
                c.BodyParagraphs << paragraph;
            }
        }
    }
    return c;
}

// Gives the first frame of that name, or null when there is none. The pointer leads into C, so C
// must outlive it.
const Frame* FrameNamed(const Content& C, const QString& Name)
{
    for (const Frame& f : C.Frames)
        if (f.Name == Name)
            return &f;
    return nullptr;
}

// Adds a text 10 mm high and returns it for further settings. The raw pointer is taken before the
// move, since the template owns the object afterwards. Align is the program's own code: the tests
// below use 0 for left, 1 for centred, 2 for right and 3 for justified.
TTemplText* AddText(TTemplate& T, const QString& Text, int Left, int Top, int Width, int Page, int Align = 0)
{
    auto text = std::make_unique<TTemplText>(&T);
    text->SetText(Text);
    text->FLeft = Left;
    text->FTop = Top;
    text->FWidth = Width;
    text->FHeight = 10;
    text->FPage = Page;
    text->FAlign = quint8(Align);
    TTemplText* raw = text.get();
    T.AddObject(std::move(text));
    return raw;
}

// Adds a rectangle of 20 by 20 mm, owned by the template. The tests use it as the object that
// reaches the office as a picture frame, not as a text frame.
TTemplCustomObject* AddRect(TTemplate& T, int Left, int Top, int Page)
{
    auto rect = std::make_unique<TTemplRect>(&T);
    rect->FLeft = Left;
    rect->FTop = Top;
    rect->FWidth = rect->FHeight = 20;
    rect->FPage = Page;
    TTemplCustomObject* raw = rect.get();
    T.AddObject(std::move(rect));
    return raw;
}

// Holds the office, the scratch folders and the recorded messages around one template. Members are
// destroyed in reverse order, so the template goes first, while the scopes it was used under still
// stand.
class WriterExport : public ::testing::Test {
protected:
    testsupport::OfficeTestScope Office;
    ObjsScope Objs;
    UnitsScope Units;
    platform::RecordingMessageService Messages;
    TTemplate T;

    void SetUp() override
    {
        // The wait window has to exist before a job runs; the test of stopping sets its Stop flag
        // from inside the job.
        CreateFormWait();
        T.Clear();
        T.FPageCount = 2;
    }
    // Runs the export job in a document job with Before run first, and reads the saved document.
    Content Export(const std::function<void()>& Before = {})
    {
        // The lambda captures this path and Before by reference, and the file is read as soon as
        // StartDocumentJob returns, so the job has to be finished by then.
        const QString file = Objs.App(QStringLiteral("export.odt"));
        StartDocumentJob(
            {},
            [&](TOOWriter& W, TMessages& Msgs) {
                // Runs inside the job, directly before the export, so a test can change state once
                // the job has already begun.
                if (Before)
                    Before();
                T.DocumentExportJob(W, Msgs);
                // The document is saved before it is closed, and closed before ReadContent opens
                // the file.
                W.SaveAs(file, QStringLiteral("Writer"));
                W.CloseDocument();
            },
            QStringLiteral("Выполнено."));
        return ReadContent(file);
    }
};

} // namespace

// Five colours with an index and two without. The last case differs from blue by one step in one
// channel and still expects 0, so only an exact match gets an index, not the nearest colour.
TEST(TemplateWordColour, TheSixteenBasicColoursHaveWordsIndexAndOthersAreAutomatic)
{
    const struct {
        QRgb Rgb;
        int Index;
    } cases[] = {
        {0x0000FF, 2}, {0xFF0000, 6}, {0xFFFFFF, 8}, {0x000000, 1}, {0x808080, 15}, {0xFFA500, 0}, // orange
        {0x0000FE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rgb);
        // The program keeps red in the low byte.
        const qint32 colour = qint32(qRed(c.Rgb) | (qGreen(c.Rgb) << 8) | (qBlue(c.Rgb) << 16));
        EXPECT_EQ(WordColorIndex(colour), c.Index);
    }
}

// Two pages with four objects and one more standing on both pages. Frames are numbered by one
// counter for texts and pictures, page by page: page 1 gives 1 and 2 and the text of every page,
// page 2 gives the rectangle as 4, that text again, and "Вторая" as 6.
TEST_F(WriterExport, PagesFramesAndTextsReachTheDocument)
{
    TTemplText* justified = AddText(T, QStringLiteral("По ширине"), 20, 30, 50, 1, 3);
    justified->FFont = QFont(QStringLiteral("Liberation Serif"), 14);
    justified->FFont.setBold(true);
    AddText(T, QStringLiteral("Слева"), 20, 50, 50, 1, 0);
    AddRect(T, 100, 100, 2);
    TTemplText* everyPage = AddText(T, QStringLiteral("На каждой странице"), 20, 250, 100, 1);
    everyPage->FAllPages = true;
    AddText(T, QStringLiteral("Вторая"), 30, 40, 60, 2);

    const Content c = Export();
    EXPECT_TRUE(Messages.TextsOfKind(MessageKind::Error).isEmpty())
        << Messages.TextsOfKind(MessageKind::Error).join(QLatin1Char('|')).toStdString();
    // Two pages need one break, the one between them.
    EXPECT_EQ(c.PageBreaks, 1);
    ASSERT_EQ(c.Frames.size(), 6);

    const Frame* first = FrameNamed(c, QStringLiteral("TextFrame1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text, QStringLiteral("По ширине"));
    EXPECT_EQ(first->Page, 1);
    // A text frame is expected 3 mm wider than its object, so 50 becomes 53. The position is
    // carried over unchanged.
    EXPECT_NEAR(first->WidthMm, 53, 0.1);
    EXPECT_NEAR(first->XMm, 20, 0.1);
    EXPECT_NEAR(first->YMm, 30, 0.1);
    EXPECT_EQ(first->TextProperties.value(QStringLiteral("style:font-name")),
              QStringLiteral("Liberation Serif"));
    EXPECT_EQ(first->TextProperties.value(QStringLiteral("fo:font-weight")), QStringLiteral("bold"));
    EXPECT_EQ(first->TextProperties.value(QStringLiteral("fo:font-size")), QStringLiteral("14pt"));

    const Frame* left = FrameNamed(c, QStringLiteral("TextFrame2"));
    ASSERT_NE(left, nullptr);
    EXPECT_NEAR(left->WidthMm, 53, 0.1);
    EXPECT_NE(left->TextProperties.value(QStringLiteral("fo:font-weight")), QStringLiteral("bold"));

    // The object of every page stands on both pages; the rectangle is a picture on page 2.
    QList<int> everyPagePages;
    for (const Frame& f : c.Frames)
        if (f.Text == QStringLiteral("На каждой странице"))
            everyPagePages << f.Page;
    // Sorted so that the check does not depend on the order in which the office writes its frames.
    std::sort(everyPagePages.begin(), everyPagePages.end());
    EXPECT_EQ(everyPagePages, (QList<int>{1, 2}));
    const Frame* fourth = FrameNamed(c, QStringLiteral("GraphFrame4"));
    ASSERT_NE(fourth, nullptr) << "the fourth object is the rectangle, a picture";
    EXPECT_TRUE(fourth->Picture);
    EXPECT_EQ(fourth->Page, 2);
    EXPECT_NEAR(fourth->XMm, 100, 0.1);
    const Frame* second = FrameNamed(c, QStringLiteral("TextFrame6"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Text, QStringLiteral("Вторая"));
    EXPECT_EQ(second->Page, 2);

    // The picture passes through this temporary file, which must be gone once the export ends.
    EXPECT_FALSE(QFileInfo::exists(Objs.Objs(QStringLiteral("_tmpoo.svg"))));
    // The export walks through the pages, and the template must be back on its first page
    // afterwards.
    EXPECT_EQ(T.FCurrentPage, 1);
}

// Looks at the frames in the open document through the office's own properties, before it is
// closed, where the test above reads the saved file. This reaches layout settings in the office's
// units: hundredths of a millimetre for lengths and numeric codes for fonts and alignment.
TEST_F(WriterExport, ExportedFramesCarryTheirLayoutFontAlignmentAndBackground)
{
    T.FPageCount = 1;
    TTemplText* styled = AddText(T, QStringLiteral("Оформленный"), 25, 40, 60, 1, 2);
    styled->FFont = QFont(QStringLiteral("Liberation Sans"), 11);
    styled->FFont.setItalic(true);
    styled->FFont.setUnderline(true);
    styled->FFont.setStrikeOut(true);
    styled->FFontColor = 0x0000FF; // red, in the program's form
    styled->FUseBackground = true;
    // Green is the middle byte, so this value reads the same in the program's colour form and in
    // the office's.
    styled->FBackgroundColor = 0x00FF00;
    TTemplText* plain = AddText(T, QStringLiteral("Простой"), 30, 70, 40, 1, 1);
    plain->FFont = QFont(QStringLiteral("Liberation Serif"), 9);
    AddRect(T, 120, 150, 1);

    QMap<QString, QVariantMap> frames, texts;
    StartDocumentJob(
        {},
        [&](TOOWriter& W, TMessages& Msgs) {
            T.DocumentExportJob(W, Msgs);
            const QStringList own = {
                "Width",        "Height",          "HoriOrientPosition", "VertOrientPosition",
                "AnchorPageNo", "BackTransparent", "BackColor"};
            // All three frames are asked for the same list, built on the keys of the text layout.
            // A property that only the picture layout compares has to be added by hand, or its
            // value would come back invalid and the comparison would fail.
            for (const char* name : {"TextFrame1", "TextFrame2", "GraphFrame3"})
                frames[name] = testsupport::OfficeFrameProperties(
                    W.DocumentRef(), name,
                    testsupport::ReportFrameLayout(true).keys() + own + QStringList{"SurroundContour"});
            for (const char* name : {"TextFrame1", "TextFrame2"})
                texts[name] = testsupport::OfficeFrameTextProperties(
                    W.DocumentRef(), name,
                    {"CharFontName", "CharHeight", "CharWeight", "CharPosture", "CharUnderline",
                     "CharStrikeout", "CharColor", "ParaAdjust"});
            W.CloseDocument();
        },
        QStringLiteral("Выполнено."));
    // Stops here when the job reported an error, since the maps below are filled only inside the
    // job.
    ASSERT_TRUE(Messages.TextsOfKind(MessageKind::Error).isEmpty())
        << Messages.TextsOfKind(MessageKind::Error).join(QLatin1Char('|')).toStdString();

    // Expected places in hundredths of a millimetre. For the first text, 25 and 40 mm give 2500
    // and 4000, and its width is (60 + 3) * 100 = 6300; the rectangle keeps its width, 20 * 100 =
    // 2000. Only the first text uses a background, so only it is not transparent.
    const struct {
        const char* Name;
        bool Text;
        int Left, Top, Width, Height;
        bool Transparent;
    } places[] = {
        {"TextFrame1", true, 2500, 4000, 6300, 1000, false},
        {"TextFrame2", true, 3000, 7000, 4300, 1000, true},
        {"GraphFrame3", false, 12000, 15000, 2000, 2000, true},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.Name);
        const QVariantMap& got = frames[p.Name];
        for (const auto& [property, value] : testsupport::ReportFrameLayout(p.Text).asKeyValueRange())
            EXPECT_EQ(got.value(property), value) << property.toStdString();
        // One unit of tolerance, a hundredth of a millimetre, leaves room for the office's
        // rounding.
        EXPECT_NEAR(got.value("Width").toInt(), p.Width, 1);
        EXPECT_NEAR(got.value("Height").toInt(), p.Height, 1);
        EXPECT_NEAR(got.value("HoriOrientPosition").toInt(), p.Left, 1);
        EXPECT_NEAR(got.value("VertOrientPosition").toInt(), p.Top, 1);
        EXPECT_EQ(got.value("AnchorPageNo").toInt(), 1);
        EXPECT_EQ(got.value("BackTransparent").toBool(), p.Transparent);
    }
    EXPECT_EQ(frames["TextFrame1"].value("BackColor").toLongLong(), 0x00FF00);

    const QVariantMap& styledText = texts["TextFrame1"];
    EXPECT_EQ(styledText.value("CharFontName").toString(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(styledText.value("CharHeight").toDouble(), 11);
    // 100 is the office's normal weight: this font is italic, underlined and struck out, but not
    // bold.
    EXPECT_DOUBLE_EQ(styledText.value("CharWeight").toDouble(), 100);
    EXPECT_EQ(styledText.value("CharPosture").toInt(), 2);
    EXPECT_EQ(styledText.value("CharUnderline").toInt(), 1);
    EXPECT_EQ(styledText.value("CharStrikeout").toInt(), 1);
    // The program's 0x0000FF, red in the low byte, must arrive with its bytes swapped.
    EXPECT_EQ(styledText.value("CharColor").toLongLong(), 0xFF0000) << "red in the office's form";
    // The two sides number alignment differently: the program's 2 becomes 1 here, and its 1
    // becomes 3 for the centred text below.
    EXPECT_EQ(styledText.value("ParaAdjust").toInt(), 1) << "right";
    const QVariantMap& plainText = texts["TextFrame2"];
    EXPECT_EQ(plainText.value("CharFontName").toString(), "Liberation Serif");
    EXPECT_DOUBLE_EQ(plainText.value("CharHeight").toDouble(), 9);
    EXPECT_EQ(plainText.value("CharPosture").toInt(), 0);
    EXPECT_EQ(plainText.value("CharUnderline").toInt(), 0);
    EXPECT_EQ(plainText.value("CharStrikeout").toInt(), 0);
    EXPECT_EQ(plainText.value("CharColor").toLongLong(), 0);
    EXPECT_EQ(plainText.value("ParaAdjust").toInt(), 3) << "centred";
}

// A library object holds members of several types and shows those whose type equals its FTypeName.
// The member of the other type stands between the two matching ones and must take neither a frame
// nor a number, so the frames are TextFrame1 and TextFrame2.
TEST_F(WriterExport, ALibraryObjectExportsOnlyTheMembersOfItsType)
{
    T.FPageCount = 1;
    auto user = std::make_unique<TTemplUserObject>(&T);
    user->FTypeName = QStringLiteral("Основной");
    // Builds a member from the lines of the template format, closed by "End Object". The reader is
    // local to the call, so AddMember has to take what it needs before returning.
    const auto member = [&](const char* Type, const char* Text, int Left) {
        TTemplLineReader f(
            FileBytes({QStringLiteral("Left = %1").arg(Left), QStringLiteral("Top = 10"),
                       QStringLiteral("Width = 40"), QStringLiteral("Height = 10"),
                       QStringLiteral("Text = ") + QString::fromUtf8(Text), QStringLiteral("End Object")}));
        user->AddMember(QString::fromUtf8(Type), QStringLiteral("TText"), f);
    };
    member("Основной", "первый", 0);
    member("Запасной", "другой", 0);
    member("Основной", "второй", 50);
    user->FLeft = 30;
    user->FTop = 100;
    user->FPage = 1;
    T.AddObject(std::move(user));

    const Content c = Export();
    ASSERT_EQ(c.Frames.size(), 2);
    const Frame* first = FrameNamed(c, QStringLiteral("TextFrame1"));
    const Frame* second = FrameNamed(c, QStringLiteral("TextFrame2"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Text, QStringLiteral("первый"));
    EXPECT_NEAR(first->XMm, 30, 0.1);
    // The first member is expected at the object's own top, 100, although its lines give Top = 10.
    EXPECT_NEAR(first->YMm, 100, 0.1);
    EXPECT_EQ(second->Text, QStringLiteral("второй"));
    // A member's Left counts from the object's: 30 + 50 = 80.
    EXPECT_NEAR(second->XMm, 80, 0.1);
}

// Stop is already set when the export starts, yet one object still comes out, so the flag takes
// effect after an object has been placed. The third text stands on page 2, and the missing page
// break shows that the second page was not begun.
TEST_F(WriterExport, StopAfterTheFirstObjectEndsTheExport)
{
    AddText(T, QStringLiteral("один"), 20, 30, 50, 1);
    AddText(T, QStringLiteral("два"), 20, 50, 50, 1);
    AddText(T, QStringLiteral("три"), 20, 50, 50, 2);
    const Content c = Export([] { FormWait->Stop = true; });
    ASSERT_EQ(c.Frames.size(), 1);
    EXPECT_EQ(c.Frames[0].Text, QStringLiteral("один"));
    EXPECT_EQ(c.PageBreaks, 0);
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
              QStringList{QStringLiteral("Прервано пользователем.")});
}

// Each case runs two jobs: the first stores the flat document as a template under the name
// plan.dot, the second opens a new document from it and fills it. Filling must empty the three
// fields without removing them and cut the blanks at the end of the first paragraph.
TEST_F(WriterExport, AnAttachedWordTemplateOpensFilled)
{
    // A template with two input fields, a text form field (the fill-in place of Word's templates) and
    // a paragraph ending in six blanks, stored by the office from a flat text document.
    const QString flat = Objs.App(QStringLiteral("fields.fodt"));
    ASSERT_TRUE(testsupport::writeBytes(
        flat,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:field=\"urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
        "<office:body><office:text><text:p>Heading<text:s text:c=\"6\"/></text:p>"
        "<text:p>Owner <text:text-input text:description=\"Field 1\">old one</text:text-input> and "
        "<text:text-input text:description=\"Field 2\">old two</text:text-input> at "
        "<field:fieldmark-start text:name=\"Text1\" field:type=\"vnd.oasis.opendocument.field.FORMTEXT\"/>"
        "old three<field:fieldmark-end/></text:p>"
        "</office:text></office:body></office:document>\n"));
    const struct {
        const char* What;
        const char* Format; // the template is stored in as Stored, then renamed to its ".dot" name
        const char* Stored;
    } cases[] = {
        // The office reads a file by its content: its own format under the ".dot" name.
        {"the office's own format", "Writer", "stored.odt"},
        // A Word 97 template: its input fields come back from the office as text form fields.
        {"a Word 97 template", "Word97Template", "stored.dot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Both jobs of a case report "Выполнено.", so the recorder is cleared before each;
        // otherwise the check for a single message would also find the earlier ones.
        Messages.Clear();
        const QString dot = Objs.Objs(QStringLiteral("plan.dot"));
        // QFile::rename does not replace an existing file, so the plan.dot of the previous case
        // has to go first.
        QFile::remove(dot);
        // Starts at a value no count can have, so a job that never ran is told apart from a
        // document without fields.
        int madeFields = -1;
        StartDocumentJob(
            flat,
            [&](TOOWriter& W, TMessages&) {
                madeFields = W.GetTextFields().GetCount();
                const QString stored = Objs.Objs(QString::fromLatin1(c.Stored));
                W.SaveAs(stored, QString::fromLatin1(c.Format));
                // The document is closed before the rename, so that the office no longer holds the
                // file being renamed.
                W.CloseDocument();
                QFile::rename(stored, dot);
            },
            QStringLiteral("Выполнено."));
        ASSERT_EQ(madeFields, 3);
        ASSERT_TRUE(QFileInfo::exists(dot));
        Messages.Clear();

        // The job of " (DOT)": a new document made from the template, filled.
        const QString file = Objs.App(QStringLiteral("filled.odt"));
        QStringList contents;
        TOfficeJob fill;
        fill.Template = dot;
        fill.Document = [&](TOOWriter& W, TMessages& Msgs) {
            T.DotFillJob(W, Msgs);
            // Read after filling and before closing, because the fields belong to the open
            // document.
            TOOTextFields& fields = W.GetTextFields();
            for (int i = 0; i < fields.GetCount(); ++i)
                contents << fields.GetItem(i)->GetContent();
            W.SaveAs(file, QStringLiteral("Writer"));
            W.CloseDocument();
        };
        StartDocumentJob(fill, QStringLiteral("Выполнено."));
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information), QStringList{QStringLiteral("Выполнено.")});
        // Comparing whole lists also checks the number: the three fields are still there, each
        // with empty content.
        EXPECT_EQ(contents, (QStringList{QString(), QString(), QString()}));
        const Content content = ReadContent(file);
        ASSERT_FALSE(content.BodyParagraphs.isEmpty());
        EXPECT_EQ(content.BodyParagraphs[0], QStringLiteral("Heading"));
        // value(1) gives an empty string when there is no second paragraph, so the check fails
        // instead of reading past the list.
        EXPECT_TRUE(content.BodyParagraphs.value(1).startsWith(QStringLiteral("Owner ")));
        // One word covers all three places, as each of their former contents begins with "old".
        EXPECT_FALSE(content.BodyParagraphs.value(1).contains(QStringLiteral("old")))
            << content.BodyParagraphs.value(1).toStdString();
        EXPECT_TRUE(QFileInfo::exists(dot)) << "the template itself stays as it was";
    }
}

// A Word 97 template whose fill-in places are Word's FILLIN fields, as a template made in Word holds
// them (tests/fixtures/templates/fillin.dot: "Договор" and six blanks; "Владелец " FILLIN "a" with the
// result "Иванов", ", адрес " FILLIN "b" with "Киев", ", лист " and a PAGE field). The office brings
// each FILLIN field as an input field: the two are counted and emptied, the page number is neither,
// and the blanks at the end of the first paragraph go.
TEST_F(WriterExport, AWordTemplatesFillinFieldsAreCountedAndEmptied)
{
    const QString dot = Objs.Objs(QStringLiteral("plan.dot"));
    // The test works on a copy in the scratch folder, so the fixture is not what the job opens.
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("templates/fillin.dot")), dot));
    const QString file = Objs.App(QStringLiteral("filled.odt"));
    int counted = -1;
    QStringList before, after;
    TOfficeJob fill;
    fill.Template = dot;
    fill.Document = [&](TOOWriter& W, TMessages& Msgs) {
        TOOTextFields& fields = W.GetTextFields();
        counted = fields.GetCount();
        // The contents are taken before DotFillJob, which empties them; this also proves that the
        // office brought the results of the fields over from the Word file.
        for (int i = 0; i < counted; ++i)
            before << fields.GetItem(i)->GetContent();
        T.DotFillJob(W, Msgs);
        // The count is asked for again, so a field lost or added by the filling would change the
        // length of the list.
        for (int i = 0; i < fields.GetCount(); ++i)
            after << fields.GetItem(i)->GetContent();
        W.SaveAs(file, QStringLiteral("Writer"));
        W.CloseDocument();
    };
    StartDocumentJob(fill, QStringLiteral("Выполнено."));
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information), QStringList{QStringLiteral("Выполнено.")});
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(before, (QStringList{QStringLiteral("Иванов"), QStringLiteral("Киев")}));
    EXPECT_EQ(after, (QStringList{QString(), QString()}));
    const Content content = ReadContent(file);
    ASSERT_EQ(content.BodyParagraphs.size(), 2);
    EXPECT_EQ(content.BodyParagraphs[0], QStringLiteral("Договор"));
    const QString filled = content.BodyParagraphs[1];
    EXPECT_TRUE(filled.startsWith(QStringLiteral("Владелец"))) << filled.toStdString();
    EXPECT_FALSE(filled.contains(QStringLiteral("Иванов")) || filled.contains(QStringLiteral("Киев")))
        << filled.toStdString();
    // The page number must survive the filling. Its shown value is character data inside the
    // paragraph, so ReadContent returns it as the "1" after "лист".
    EXPECT_TRUE(filled.endsWith(QStringLiteral("лист 1"))) << filled.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dot)) << "the template itself stays as it was";
}
