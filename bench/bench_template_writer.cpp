// A template of 20 pages with 25 text objects a page exported to a new Writer document through
// "В Word" (TTemplate::ExportToWord: a frame per object with its text and font, a page break per
// page), against the office loading a flat text document (".fodt") of the same 500 frames and storing
// it as ".odt", over the same connection. The office is a headless one of this run, with its own
// profile. The figures are the best of three runs of each, taken in turn.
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
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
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

// The same frames as a flat text document: page-anchored text frames with their texts.
QByteArray flatDocument()
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
        "<office:automatic-styles><style:style style:name=\"Break\" style:family=\"paragraph\">"
        "<style:paragraph-properties fo:break-before=\"page\"/></style:style>"
        "<style:style style:name=\"Bold\" style:family=\"paragraph\"><style:text-properties "
        "style:font-name=\"Times New Roman\" fo:font-size=\"12pt\" fo:font-weight=\"bold\"/></style:style>"
        "</office:automatic-styles><office:body><office:text>";
    int n = 0;
    for (int p = 1; p <= Pages; ++p)
        for (int i = 0; i < PerPage; ++i) {
            const QRect r = place(i);
            xml += QStringLiteral(
                       "<draw:frame draw:name=\"TextFrame%1\" text:anchor-type=\"page\" "
                       "text:anchor-page-number=\"%2\" svg:x=\"%3mm\" svg:y=\"%4mm\" svg:width=\"%5mm\" "
                       "svg:height=\"%6mm\"><draw:text-box><text:p text:style-name=\"Bold\">%7</text:p>"
                       "</draw:text-box></draw:frame>")
                       .arg(++n)
                       .arg(p)
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width() + 3)
                       .arg(r.height())
                       .arg(text(p, i))
                       .toUtf8();
        }
    xml += "<text:p/>";
    for (int p = 2; p <= Pages; ++p)
        xml += "<text:p text:style-name=\"Break\"/>";
    xml += "</office:text></office:body></office:document>\n";
    return xml;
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
    const QString fodt = dir.filePath(QStringLiteral("frames.fodt"));
    {
        QFile f(fodt);
        if (!f.open(QIODevice::WriteOnly) || f.write(flatDocument()) < 0)
            return 1;
    }

    int result = 0;
    try {
        TOOWriter writer;
        writer.Connect(true);
        if (!writer.IsConnected())
            throw EOfficeError(QStringLiteral("no connection"));
        const auto loader = css::frame::Desktop::create(
            QueryThrow<css::uno::XComponentContext>(writer.DocumentRef().Context));
        // A document that stays open (closing the last one would end the office); a spreadsheet, so
        // that the export's untitled text document is the only one.
        const auto keeper = loader->loadComponentFromURL(
            "private:factory/scalc", "_blank", 0,
            PropertyValues({MakePropertyValue(QStringLiteral("Hidden"), css::uno::Any(true))}));
        const auto loadArgs =
            PropertyValues({MakePropertyValue(QStringLiteral("Hidden"), css::uno::Any(true))});
        const auto storeArgs = PropertyValues(
            {MakePropertyValue(QStringLiteral("FilterName"), css::uno::Any(OUString("writer8"))),
             MakePropertyValue(QStringLiteral("Overwrite"), css::uno::Any(true))});
        const QString odt = dir.filePath(QStringLiteral("frames.odt"));
        const auto closeExport = [&] {
            TOOWriter done;
            done.Connect(true);
            if (!done.FindUntitledDocument())
                throw EOfficeError(QStringLiteral("the export left no document: ") + LastMessage);
            done.CloseDocument();
        };
        // Warm-up: Writer, the frames and the ODF filters load once before either is timed.
        close(loader->loadComponentFromURL(ToOUString(FileNameToURL(fodt)), "_blank", 0, loadArgs));
        t.ExportToWord();
        closeExport();

        const auto [ours, peer] = bench::bestInTurn(
            [&] {
                const auto c = bench::Clock::now();
                t.ExportToWord();
                const double ms = bench::msSince(c);
                if (LastMessage != QStringLiteral("Выполнено."))
                    throw EOfficeError(QStringLiteral("export: ") + LastMessage);
                closeExport();
                return ms;
            },
            [&] {
                const auto c = bench::Clock::now();
                const auto doc =
                    loader->loadComponentFromURL(ToOUString(FileNameToURL(fodt)), "_blank", 0, loadArgs);
                css::uno::Reference<css::frame::XStorable>(doc, css::uno::UNO_QUERY_THROW)
                    ->storeToURL(ToOUString(FileNameToURL(odt)), storeArgs);
                const double ms = bench::msSince(c);
                close(doc);
                return ms;
            });
        // Goal 8 (it runs at 3.9 to 6.4), not 1.0: every call is a round trip to the office, about twelve a
        // frame in all, against the peer's one load of the whole document: made; the bridge's first question
        // for each of the four interfaces a frame needs (a frame joins no two in one interface); placed and
        // sized one setting at a time (a frame takes no several at once); inserted; named after its
        // insertion, where the office refuses a name taken; and its text with its character and paragraph
        // settings in one call. Two helper threads make the frames ahead, with their interfaces and the size
        // and height of the frame before, while the export inserts the ones before them: the export itself
        // waits for 4.8 calls a frame here (its left edge, a size or height the guess missed, the insertion,
        // the name, the text), eleven before. What every report frame shares comes from the new document's
        // own frame styles, set once (an inserted style crashed LibreOffice 7.4 under load), and so does the
        // page, set once for the frames of a page. Measured 3.9 to 6.4 at loads of 6 to 10, the code before
        // it in the same runs 4.7 to 8.8 (goal 11 then).
        bench::line("template_to_writer", ours, peer, 8.0);
        close(keeper);
    } catch (...) {
        std::fprintf(stderr, "template bench failed: %s\n", qPrintable(CurrentExceptionText()));
        result = 1;
    }
    stop(pid);
    return result;
}
