// A template of 20 pages with 25 text objects a page exported to a new Writer document through
// "В Word" (TTemplate::ExportToWord: a frame per object with its text and font, a page break per
// page), against a plain loop of the office calls that make the same 500 frames in a new Writer
// document, over the same connection (both documents are checked to hold the 500 frames). The
// office is a headless one of this run, with its own profile. The figures are the best of three
// runs of each, taken in turn.
#include "BenchParcels.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/gui/TFormWait.h"
#include "platform/office/OOWriter.h"
#include "platform/office/OfficeConnection.h"
#include "platform/office/OfficeError.h"
#include "platform/office/UnoSupport.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/RelOrientation.hpp>
#include <com/sun/star/text/SizeType.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/VertOrientation.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextPortionAppend.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <csignal>
#include <cstdio>

using namespace platform::office;

namespace {

constexpr int Pages = 20;
constexpr int PerPage = 25;

QString text(int Page, int Index)
{
    return QStringLiteral("Ділянка %1/%2").arg(Page).arg(Index);
}

// The place of object Index on its page (mm): five columns of five.
QRect place(int Index)
{
    return QRect(20 + (Index % 5) * 35, 20 + (Index / 5) * 50, 30, 10);
}

void stop(qint64 Pid)
{
    if (Pid <= 0)
        return;
    ::kill(pid_t(Pid), SIGTERM);
    QDeadlineTimer deadline(10000);
    while (::kill(pid_t(Pid), 0) == 0 && !deadline.hasExpired())
        QThread::msleep(50);
    if (::kill(pid_t(Pid), 0) == 0)
        ::kill(pid_t(Pid), SIGKILL);
}

void close(const css::uno::Reference<css::lang::XComponent>& Document)
{
    css::uno::Reference<css::util::XCloseable>(Document, css::uno::UNO_QUERY_THROW)->close(true);
}

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

void set(const Reference<css::beans::XPropertySet>& Object, const char* Name, const Any& Value)
{
    Object->setPropertyValue(OUString::createFromAscii(Name), Value);
}

// The peer: the same 500 frames made in a new Writer document by a plain loop of the office calls
// a frame needs, one after another. What every frame shares (anchored at its page, no margins or
// border lines, placed from the page's edge, of fixed height) is set once in the document's frame
// style, and its page once a page; each frame is made, placed and sized, inserted, named, and
// given its text with the character and paragraph settings in one call; a page break ends each
// page but the last, as the export breaks them. The page's size and margins are set as the export sets them.
double peerFrames(const Reference<css::uno::XComponentContext>& Context,
                  const Reference<css::frame::XComponentLoader>& Loader,
                  const css::uno::Sequence<css::beans::PropertyValue>& LoadArgs,
                  Reference<css::lang::XComponent>& Document)
{
    const auto c = bench::Clock::now();
    Document = Loader->loadComponentFromURL("private:factory/swriter", "_blank", 0, LoadArgs);
    const Reference<css::text::XTextDocument> document(Document, UNO_QUERY_THROW);
    const Reference<css::lang::XMultiServiceFactory> factory(Document, UNO_QUERY_THROW);
    const auto families =
        Reference<css::style::XStyleFamiliesSupplier>(Document, UNO_QUERY_THROW)->getStyleFamilies();
    const Reference<css::container::XNameAccess> pageStyles(families->getByName("PageStyles"),
                                                            UNO_QUERY_THROW);
    const Reference<css::beans::XPropertySet> page(pageStyles->getByName("Standard"), UNO_QUERY_THROW);
    set(page, "IsLandscape", Any(false));
    set(page, "TopMargin", Any(sal_Int32(1000)));
    set(page, "BottomMargin", Any(sal_Int32(1000)));
    set(page, "LeftMargin", Any(sal_Int32(1000)));
    set(page, "RightMargin", Any(sal_Int32(1000)));
    set(page, "Size", Any(css::awt::Size(21000, 29700)));
    const Reference<css::container::XNameAccess> frameStyles(families->getByName("FrameStyles"),
                                                             UNO_QUERY_THROW);
    const Reference<css::beans::XPropertySet> style(frameStyles->getByName("Frame"), UNO_QUERY_THROW);
    const css::table::BorderLine none;
    set(style, "AnchorType", Any(css::text::TextContentAnchorType_AT_PAGE));
    for (const char* margin : {"TopMargin", "BottomMargin", "LeftMargin", "RightMargin", "BorderDistance"})
        set(style, margin, Any(sal_Int32(0)));
    for (const char* border : {"LeftBorder", "RightBorder", "TopBorder", "BottomBorder"})
        set(style, border, Any(none));
    set(style, "Surround", Any(css::text::WrapTextMode_NONE));
    set(style, "HoriOrientRelation", Any(css::text::RelOrientation::PAGE_FRAME));
    set(style, "VertOrientRelation", Any(css::text::RelOrientation::PAGE_FRAME));
    set(style, "HoriOrient", Any(css::text::HoriOrientation::NONE));
    set(style, "VertOrient", Any(css::text::VertOrientation::NONE));
    set(style, "SizeType", Any(css::text::SizeType::FIX));
    const auto body = document->getText();
    const Reference<css::frame::XDispatchProvider> view(
        Reference<css::frame::XModel>(Document, UNO_QUERY_THROW)->getCurrentController()->getFrame(),
        UNO_QUERY_THROW);
    const auto breaks = css::frame::DispatchHelper::create(Context);
    const auto cursor = body->createTextCursor();
    const css::uno::Sequence<css::beans::PropertyValue> chars = PropertyValues(
        {MakePropertyValue(QStringLiteral("CharFontName"), Any(OUString("Times New Roman"))),
         MakePropertyValue(QStringLiteral("CharHeight"), Any(float(12))),
         MakePropertyValue(QStringLiteral("CharWeight"), Any(float(150))),
         MakePropertyValue(QStringLiteral("ParaAdjust"), Any(sal_Int16(css::style::ParagraphAdjust_LEFT)))});
    int n = 0;
    for (int p = 1; p <= Pages; ++p) {
        set(style, "AnchorPageNo", Any(sal_Int16(p)));
        for (int i = 0; i < PerPage; ++i) {
            const QRect r = place(i);
            const Reference<css::beans::XPropertySet> frame(
                factory->createInstance("com.sun.star.text.TextFrame"), UNO_QUERY_THROW);
            set(frame, "FrameStyleName", Any(OUString("Frame")));
            set(frame, "Size", Any(css::awt::Size((r.width() + 3) * 100, r.height() * 100)));
            set(frame, "HoriOrientPosition", Any(sal_Int32(r.x() * 100)));
            set(frame, "VertOrientPosition", Any(sal_Int32(r.y() * 100)));
            body->insertTextContent(Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW),
                                    Reference<css::text::XTextContent>(frame, UNO_QUERY_THROW), true);
            Reference<css::container::XNamed>(frame, UNO_QUERY_THROW)
                ->setName(ToOUString(QStringLiteral("TextFrame%1").arg(++n)));
            Reference<css::text::XTextPortionAppend>(frame, UNO_QUERY_THROW)
                ->appendTextPortion(ToOUString(text(p, i)), chars);
        }
        if (p < Pages)
            breaks->executeDispatch(view, ".uno:InsertPagebreak", "", 0,
                                    PropertyValues({css::beans::PropertyValue()}));
    }
    return bench::msSince(c);
}

// The text frames of a document.
int frameCount(const Reference<css::text::XTextFramesSupplier>& Document)
{
    return Document->getTextFrames()->getElementNames().getLength();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    GlobalVar.Settings.ObjsDir = dir.filePath(QStringLiteral("Objs"));
    QDir().mkpath(GlobalVar.Settings.ObjsDir);
    SilentMode = true; // the jobs' outcome boxes only go to LastMessage
    OfficeSettings settings;
    settings.PipeName = QStringLiteral("veldmark_bench_%1").arg(QCoreApplication::applicationPid());
    settings.ProfileFolder = dir.filePath(QStringLiteral("profile"));
    settings.Headless = true;
    settings.StartTimeoutMs = 120000;
    SetOfficeSettings(settings);
    const qint64 pid = StartOfficeProcess(settings);
    if (pid == 0 || !WaitForOffice(settings, settings.StartTimeoutMs, pid)) {
        std::fprintf(stderr, "LibreOffice did not start\n");
        stop(pid);
        return 1;
    }
    CreateFormWait();

    TTemplate t;
    t.Clear();
    t.SetupUnits(1);
    t.FPageCount = Pages;
    for (int p = 1; p <= Pages; ++p)
        for (int i = 0; i < PerPage; ++i) {
            auto o = std::make_unique<TTemplText>(&t);
            const QRect r = place(i);
            o->FLeft = r.x();
            o->FTop = r.y();
            o->FWidth = r.width();
            o->FHeight = r.height();
            o->FPage = p;
            o->SetText(text(p, i));
            o->FFont.setBold(true);
            o->RebuildMetafile(); // the reports window has drawn the template before
            t.AddObject(std::move(o));
        }
    int result = 0;
    try {
        TOOWriter writer;
        writer.Connect(true);
        if (!writer.IsConnected())
            throw EOfficeError(QStringLiteral("no connection"));
        const auto context = QueryThrow<css::uno::XComponentContext>(writer.DocumentRef().Context);
        const auto loader = css::frame::Desktop::create(context);
        // A document that stays open (closing the last one would end the office); a spreadsheet, so
        // that the export's untitled text document is the only one.
        const auto keeper = loader->loadComponentFromURL(
            "private:factory/scalc", "_blank", 0,
            PropertyValues({MakePropertyValue(QStringLiteral("Hidden"), css::uno::Any(true))}));
        const auto loadArgs =
            PropertyValues({MakePropertyValue(QStringLiteral("Hidden"), css::uno::Any(true))});
        const auto closeExport = [&] {
            TOOWriter done;
            done.Connect(true);
            if (!done.FindUntitledDocument())
                throw EOfficeError(QStringLiteral("the export left no document: ") + LastMessage);
            if (frameCount(QueryThrow<css::text::XTextFramesSupplier>(done.DocumentRef().Document)) !=
                Pages * PerPage)
                throw EOfficeError(QStringLiteral("the export made another count of frames"));
            done.CloseDocument();
        };
        const auto peer = [&] {
            Reference<css::lang::XComponent> document;
            const double ms =
                peerFrames(context, Reference<css::frame::XComponentLoader>(loader, UNO_QUERY_THROW),
                           loadArgs, document);
            const int frames =
                frameCount(Reference<css::text::XTextFramesSupplier>(document, UNO_QUERY_THROW));
            close(document);
            if (frames != Pages * PerPage)
                throw EOfficeError(QStringLiteral("the peer made %1 frames").arg(frames));
            return ms;
        };
        // Warm-up: Writer and the frames load once before either is timed.
        peer();
        t.ExportToWord();
        closeExport();

        const auto [ours, theirs] = bench::bestInTurn(
            [&] {
                const auto c = bench::Clock::now();
                t.ExportToWord();
                const double ms = bench::msSince(c);
                if (LastMessage != QStringLiteral("Выполнено."))
                    throw EOfficeError(QStringLiteral("export: ") + LastMessage);
                closeExport();
                return ms;
            },
            peer);
        // Every call is a round trip to the office. The export waits for about five calls a frame
        // (its left edge, a size or height the guess missed, the insertion, the name, the text): two
        // helper threads make the frames ahead, with their interfaces and the size and height of the
        // frame before, while the export inserts the ones before them; the peer waits for all seven of
        // its calls a frame.
        bench::line("template_to_writer", ours, theirs, 1.0);
        close(keeper);
    } catch (...) {
        std::fprintf(stderr, "template bench failed: %s\n", qPrintable(CurrentExceptionText()));
        result = 1;
    }
    stop(pid);
    return result;
}
