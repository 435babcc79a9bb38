/*
 * Carries a template into Writer, either as a new document with one frame per object or as the
 * filling of a Word template's fields. The public entry points only start a job; the job functions
 * do the work and report through Msgs instead of letting exceptions out of their main part. The
 * export goes page by page: it rebuilds the pictures for the page, hands the page's objects to one
 * TWriterExport and ends with a page break. Pictures travel by way of a temporary SVG file, while
 * texts are sent directly with their font.
 */
#include "templates/model/TemplateExport.h"

#include "core/base/Messages.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormWait.h"
#include "core/templates/TemplateDrawing.h"
#include "platform/office/OOWriter.h"
#include "platform/office/OfficeConnection.h"
#include "templates/expressions/DbFieldMessages.h"
#include "templates/format/ObjsFiles.h"
#include "templates/model/TTemplate.h"
#include "templates/names/TextLayoutNames.h"
#include "templates/objects/TTemplText.h"
#include "templates/objects/TTemplUserObject.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSvgGenerator>

#include <exception>

namespace {

// The paragraph adjustment of Writer for an alignment: left 0, centre 3, right 1, justified 4
// (stretched).
unsigned char writerAdjust(int Align)
{
    switch (Align) {
    case taCenter:
        return 3;
    case taRight:
        return 1;
    case taJustify:
        return 4;
    default:
        return 0;
    }
}

// Removes a file when the scope ends.
class RemovedAfter {
public:
    explicit RemovedAfter(QString Path) : Path_(std::move(Path)) {}
    ~RemovedAfter() { QFile::remove(Path_); }
    // A copy would remove the same file a second time, possibly while it is still in use.
    RemovedAfter(const RemovedAfter&) = delete;
    RemovedAfter& operator=(const RemovedAfter&) = delete;

private:
    QString Path_;
};

// The cached picture of Obj as an SVG file of its pixel size.
void writePictureFile(TTemplCustomObject& Obj, const QString& Path)
{
    if (!Obj.HasMetafile())
        Obj.RebuildMetafile();
    // An empty picture still gets a valid SVG size: 0 by 40 becomes 1 by 40.
    const QSize size = Obj.MetafileSize().expandedTo(QSize(1, 1));
    QSvgGenerator svg;
    svg.setFileName(Path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter;
    if (!painter.begin(&svg))
        throw std::runtime_error("Не удается записать файл _tmpoo.svg.");
    // Without a metafile even after the rebuild, the SVG is still written, as an empty drawing.
    if (Obj.FMetafile)
        StretchDrawPicture(painter, QRect(QPoint(0, 0), size), *Obj.FMetafile, Obj.MetafileSize());
    // The generator completes the file when painting ends, so this must come before the caller
    // loads it.
    painter.end();
}

} // namespace

int WordColorIndex(qint32 Color)
{
    // RGB as written (red first), and Word's own index.
    static const struct {
        quint32 Rgb;
        int Index;
    } colours[] = {
        {0x000000, 1}, {0x800000, 13}, {0xFF0000, 6},  {0x008000, 11}, {0x808000, 14}, {0x00FF00, 4},
        {0xFFFF00, 7}, {0x000080, 9},  {0x800080, 12}, {0x008080, 10}, {0x808080, 15}, {0xC0C0C0, 16},
        {0x0000FF, 2}, {0xFF00FF, 5},  {0x00FFFF, 3},  {0xFFFFFF, 8},
    };
    const quint32 c = quint32(Color);
    // Red and blue change places to match the table: a Color of 0x000080 (dark red) becomes
    // 0x800000 and gives index 13.
    const quint32 rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    // The swap drops the top byte, so the test looks at the value before it; otherwise 0xFF000000
    // would pass for black. Every negative Color ends here too, being above 0xFFFFFF once
    // unsigned.
    if (c > 0xFFFFFF)
        return 0; // a system colour
    for (const auto& entry : colours)
        if (entry.Rgb == rgb)
            return entry.Index;
    return 0;
}

void TWriterExport::ExportObjectToWriter(TTemplCustomObject& Obj, int Page)
{
    // Counted before the frame is made, so an object that fails still uses up its number. A text
    // followed by a picture gives TextFrame1 and GraphFrame2.
    const int n = ++Counter_;
    TOOViewCursor& at = Writer_.GetViewCursor();
    if (auto* text = dynamic_cast<TTemplText*>(&Obj)) {
        if (!text->HasMetafile())
            text->RebuildMetafile();
        // Writer measures in hundredths of a millimetre, hence the factor 100. A text frame is
        // also made 300 wider than its object: a width of 50 becomes 5300, where a picture frame
        // gets 5000.
        const QString name = QStringLiteral("TextFrame%1").arg(n);
        // Anchored at its page and of fixed height as it is made: each later setting would be one
        // more round trip to the office per object.
        TOOTextFrame& frame = Writer_.GetTextFrames().Add(name, at, Obj.FLeft * 100, Obj.FTop * 100,
                                                          Obj.FWidth * 100 + 300, Obj.FHeight * 100, Page);
        // The frame comes without border lines.
        if (text->FUseBackground) {
            frame.SetBackTransparent(false);
            frame.SetBackColor(std::uint32_t(text->FBackgroundColor));
        }
        // The text goes with its font and alignment in one call.
        frame.BeginText();
        TOOCharProperties& chars = frame.GetTextCharProperties();
        const QFont& font = text->GetFont();
        chars.SetFontName(font.family());
        // A font sized in pixels reports a point size of -1; 12 points are used for it.
        chars.SetHeight(font.pointSizeF() > 0 ? font.pointSizeF() : 12);
        chars.SetWeight(font.bold() ? 150 : 100);
        chars.SetPosture(font.italic() ? 2 : 0);
        chars.SetUnderline(font.underline() ? 1 : 0);
        chars.SetStrikeout(font.strikeOut() ? 1 : 0);
        chars.SetColor(std::uint32_t(text->FFontColor));
        frame.GetTextParaProperties().SetAdjust(writerAdjust(text->FAlign));
        // A copy, so that changing the line ends does not touch the object's own text.
        QString shown = text->GetShownText();
        frame.AppendText(shown.replace(QLatin1Char('\r'), QLatin1Char('\n')));
        return;
    }
    const QString name = QStringLiteral("GraphFrame%1").arg(n);
    const QString picture = ObjsPath(QStringLiteral("_tmpoo.svg"));
    // Set up before the writing, so that a half-written file goes as well when writePictureFile
    // throws. Each object uses the same path, so the frame must have taken the picture in before
    // this scope ends.
    const RemovedAfter removed(picture);
    writePictureFile(Obj, picture);
    TOOGraphicFrame& frame = Writer_.GetGraphicFrames().Add(name, at, Obj.FLeft * 100, Obj.FTop * 100,
                                                            Obj.FWidth * 100, Obj.FHeight * 100, Page);
    frame.LoadFromFile(picture);
    frame.SetSurroundContour(false);
}

int ReplaceInDocument(TOOWriter& Writer, const QString& Search, const QString& Replace, unsigned char Options)
{
    return Writer.ReplaceAll(Search, Replace, Options);
}

// ---- the jobs of the template ----

void TTemplate::ExportToWord()
{
    // The job holds a bare pointer to this template, which must therefore outlive it.
    StartDocumentJob(
        QString(), [this](TOOWriter& Writer, TMessages& Msgs) { DocumentExportJob(Writer, Msgs); },
        QStringLiteral("Выполнено."));
}

bool TTemplate::FillWordTemplate(const QString& DotFile)
{
    TOfficeJob job;
    job.Template = DotFile;
    job.Document = [this](TOOWriter& Writer, TMessages& Msgs) { DotFillJob(Writer, Msgs); };
    StartDocumentJob(std::move(job), QStringLiteral("Выполнено."));
    // True says only that the job was handed over; a failure of the filling is reported through
    // Msgs.
    return true;
}

void TTemplate::DocumentExportJob(TOOWriter& Writer, TMessages& Msgs)
{
    const DbFieldMessageRun run;
    ShowWaitInfo(QStringLiteral("Экспортирование данных..."));
    // The range is the number of all objects, and a group takes one step however many members it
    // has.
    if (FormWait) {
        FormWait->SetRange(int(FObjects.size()), 0);
        FormWait->ShowCounter(true);
        FormWait->EnableStop(true);
    }
    // The pages are gone through one after another below, so the page shown before is kept and set
    // again at the end, also after an error or a stop.
    const int savedPage = FCurrentPage;
    bool stopped = false;
    // Becomes true only when the lock call has returned, so that the unlocking below never answers
    // a lock that failed.
    bool locked = false;
    try {
        Writer.LockControllers(true);
        locked = true;
        TOOPrinter& printer = Writer.GetPrinter();
        // Landscape needs a page strictly wider than high: 210 by 297 is portrait, and so is a
        // square one.
        printer.SetLandscape(FPageHeight < FPageWidth);
        printer.SetTopMargin(FMarginTop * 100);
        printer.SetBottomMargin(FMarginBottom * 100);
        printer.SetLeftMargin(FMarginLeft * 100);
        printer.SetRightMargin(FMarginRight * 100);
        printer.SetPaperSize(FPageWidth * 100, FPageHeight * 100);
        TWriterExport out(Writer);
        for (int page = 1; page <= FPageCount && !stopped; ++page) {
            ShowWaitInfo(QStringLiteral("Экспортирование данных (страница №%1)...").arg(page));
            // Objects of every page and tables over several pages show what this page holds, and
            // texts may show the page ([СТР]).
            RebuildPagePictures(page, false);
            for (size_t i = 0; i < FObjects.size() && !stopped; ++i) {
                TTemplCustomObject* obj = FObjects[i].get();
                if (obj->PageOf(true) != page)
                    continue;
                if (auto* composite = dynamic_cast<TTemplUserObject*>(obj)) {
                    for (int m = 0; m < composite->MemberCount(); ++m) {
                        // A group gets no frame of its own. Its members are exported singly, and
                        // only those whose type name equals the group's.
                        if (composite->FMembers[size_t(m)]->FTypeName != composite->FTypeName)
                            continue;
                        // The clone lasts for one turn of the loop. Its picture is built here
                        // because ExportObjectToWriter rebuilds only a picture that is absent, not
                        // one that is out of date.
                        TTemplObjectPtr member = composite->CloneMember(m);
                        if (!member)
                            continue;
                        member->RebuildMetafile();
                        out.ExportObjectToWriter(*member, page);
                        QCoreApplication::processEvents();
                    }
                } else {
                    out.ExportObjectToWriter(*obj, page);
                }
                if (FormWait)
                    FormWait->StepIt();
                // Lets a press of the stop button arrive before it is asked for. The stop is
                // tested once per object, so a group is finished with all its members first.
                QCoreApplication::processEvents();
                stopped = WaitStopPressed();
            }
            // Breaks stand only between pages: three pages take two. One after the last page would
            // add an empty page.
            if (!stopped && page < FPageCount)
                Writer.InsertPageBreak();
        }
    } catch (...) {
        // An error gives up the remaining pages, but the steps after the handler still run.
        Msgs.Error = QStringLiteral("Ошибка экспорта данных.");
        Msgs.Details = platform::office::CurrentExceptionText();
    }
    if (locked) {
        // A failure to unlock is swallowed, so that the page is still restored and an earlier
        // error keeps its message.
        try {
            Writer.LockControllers(false);
        } catch (...) {
        }
    }
    SetCurrentPage(savedPage);
    if (stopped)
        Msgs.Warning = QStringLiteral("Прервано пользователем.");
}

void TTemplate::DotFillJob(TOOWriter& Writer, TMessages& Msgs)
{
    ShowWaitInfo(QStringLiteral("Заполнение файла..."));
    if (FormWait)
        FormWait->EnableStop(false);
    try {
        TOOTextFields& fields = Writer.GetTextFields();
        // An index without a field gives null and is skipped; the others are emptied.
        for (int i = 0; i < fields.GetCount(); ++i)
            if (TOOTextField* field = fields.GetItem(i))
                field->SetContent(QString());
        fields.Refresh();
        // Runs after the refresh, so that it sees the text with the fields already empty. The
        // pattern takes exactly six blanks before a paragraph end: of eight blanks there, the last
        // six go and two stay.
        ReplaceInDocument(Writer, QStringLiteral("      $"), QString(), roRegularExpression);
    } catch (...) {
        Msgs.Error = QStringLiteral("Ошибка обновления полей.");
        Msgs.Details = platform::office::CurrentExceptionText();
    }
    if (WaitStopPressed())
        Msgs.Warning = QStringLiteral("Прервано пользователем.");
}
