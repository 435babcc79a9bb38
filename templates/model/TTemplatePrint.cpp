// Printing a template: the page setup, the print dialog and the print job of the progress window,
// which draws every object of the chosen pages straight on the printer (a page larger than a sheet
// in glued pieces) with the footer line, and gives the template back its screen state after.
#include "templates/model/TTemplate.h"

#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/geometry/MapRects.h"
#include "core/gui/TFormWait.h"
#include "core/templates/TemplateUnits.h"
#include "engine/view/EngineDialog.h"
#include "templates/dialogs/TFormTemplPrintClipSettings.h"
#include "templates/expressions/DbFieldMessages.h"
#include "templates/names/TextLayoutNames.h"
#include "templates/objects/TTemplText.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

// Screen rectangles as map rectangles (Y upwards) for the overlap test of the core.
bool overlaps(const TRect& A, const TRect& B)
{
    TMapRect a, b, common;
    MakeMapRect(a, A.Left, -A.Top, A.Right, -A.Bottom);
    MakeMapRect(b, B.Left, -B.Top, B.Right, -B.Bottom);
    return IntersectMapRects(a, b, common) == 3;
}

// Without a print service the printer writes a PDF file, which needs a name.
bool askOutputFile(QPrinter& Printer)
{
    if (Printer.outputFormat() != QPrinter::PdfFormat || !Printer.outputFileName().isEmpty())
        return true;
    QFileDialog dialog(nullptr, QStringLiteral("Печать в файл"));
    dialog.setObjectName(QStringLiteral("PrintFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    Printer.setOutputFileName(dialog.selectedFiles().first());
    return true;
}

// The footer line of a print job: its place from the printer's unprintable offset, the text with
// the program's title and version and today's date.
std::unique_ptr<TTemplText> makeFooter(TTemplate& T)
{
    QPrinter& printer = T.Printer();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int dpi = printer.logicalDpiX() > 0 ? printer.logicalDpiX() : 96;
    auto footer = std::make_unique<TTemplText>(&T);
    footer->FLeft = std::max(3, RoundHalfEven((page.left() - paper.left()) * 25.4 / dpi));
    footer->FTop = T.FPageHeight - 10;
    footer->FWidth = T.FPageWidth;
    footer->FHeight = 5;
    footer->FRight = footer->FLeft + footer->FWidth;
    footer->FBottom = footer->FTop + footer->FHeight;
    footer->SetLayout(false, taLeft, false, 0xFFFFFF);
    footer->SetFont(QFont(QStringLiteral("Tahoma"), 6));
    footer->SetText(QStringLiteral("Отчет сгенерирован программой \"") + GlobalVar.Title +
                    QStringLiteral("\" v") + GlobalVar.Version + QStringLiteral(", ") +
                    QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    return footer;
}

// The pictures of the objects and the map's renderer set clips of their own, which replace the
// sheet's: after a sheet its glue margins (the paper Paper outside Inside, painter pixels) are painted
// white, so that nothing drawn there shows on the paper.
void whitenGlueMargins(QPainter& Canvas, const QRect& Inside, const QRect& Paper)
{
    Canvas.save();
    Canvas.setClipping(false);
    const QRect outer = Paper.united(Inside);
    const QRegion margins = QRegion(outer).subtracted(QRegion(Inside));
    for (const QRect& r : margins)
        Canvas.fillRect(r, Qt::white);
    Canvas.restore();
}

// The print job's step for a page of two tiles or more: the dialog over the reports window; false
// when cancelled, else Piecewise and Chosen as the user left them.
bool showPrintTilingDialog(TTemplate& Template, bool& Piecewise, QList<bool>& Chosen)
{
    TPrintTilesPage page;
    page.Picture = &Template.FPreview;
    page.WidthPx = Template.PageWidthPx(false);
    page.HeightPx = Template.PageHeightPx(false);
    page.WidthMm = Template.FPageWidth;
    page.Tiles = Template.FTiles;
    page.TileCount = Template.FTileCount;
    page.TileCols = Template.FTileCols;
    page.TileRows = Template.FTileRows;
    TFormTemplPrintClipSettings form(page, Template.FReportsForm);
    form.Prepare();
    if (engine::RunDialog(form) != QDialog::Accepted)
        return false;
    Piecewise = form.CheckBoxPrint->isChecked();
    Chosen = form.FChosen;
    return true;
}

} // namespace

TPrintTilingDialog& PrintTilingDialog()
{
    static TPrintTilingDialog dialog = showPrintTilingDialog;
    return dialog;
}

bool TTemplate::ExecutePageSetup()
{
    QPrinter& printer = Printer();
    QPageSetupDialog dialog(&printer, FReportsForm);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    // The template's own margins place its objects: the printer's are not for editing here.
    for (QAbstractSpinBox* box : dialog.findChildren<QAbstractSpinBox*>())
        if (box->objectName().contains(QStringLiteral("Margin"), Qt::CaseInsensitive))
            box->setEnabled(false);
    for (QComboBox* box : dialog.findChildren<QComboBox*>())
        if (box->objectName().contains(QStringLiteral("unit"), Qt::CaseInsensitive)) {
            const int mm = box->findText(QStringLiteral("mm"), Qt::MatchContains);
            if (mm >= 0)
                box->setCurrentIndex(mm);
        }
    return engine::RunDialog(dialog) == QDialog::Accepted;
}

void TTemplate::Print()
{
    if (FPageCount <= 0)
        return;
    if (FObjects.empty()) {
        ShowWarning(QStringLiteral("Отчет пустой."));
        return;
    }
    QPrinter& printer = Printer();
    QPrintDialog dialog(&printer, FReportsForm);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection |
                      QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, FPageCount);
    printer.setFromTo(1, FPageCount);
    printer.setPrintRange(QPrinter::AllPages);
    if (engine::RunDialog(dialog) != QDialog::Accepted || !askOutputFile(printer))
        return;
    // The pages of the job: the selection is the current page.
    FPrintFrom = 1;
    FPrintTo = FPageCount;
    switch (printer.printRange()) {
    case QPrinter::Selection:
    case QPrinter::CurrentPage:
        FPrintFrom = FPrintTo = FCurrentPage;
        break;
    case QPrinter::PageRange:
        FPrintFrom = printer.fromPage();
        FPrintTo = printer.toPage();
        break;
    case QPrinter::AllPages:
        break;
    }
    if (FLoaded) {
        RenderPage(nullptr);
        ShowPreview();
        QCoreApplication::processEvents();
    }
    TFormWait& wait = CreateFormWait();
    wait.Prepare(wjCallback, true, QString());
    wait.JobCallback = [this](TMessages& Msgs) { TemplatePrintJob(Msgs); };
    wait.RunInline = true; // the job draws with the template's widgets: main thread only
    wait.EnableStop(true);
    wait.ShowCounter(false);
    wait.exec();
}

void TTemplate::TemplatePrintJob(TMessages& Msgs)
{
    const DbFieldMessageRun run; // the pages and the redraw after them
    LastMessage.clear();
    ShowWaitInfo(QStringLiteral("Запрос параметров печати..."));
    QPrinter& printer = Printer();
    const int from = FPrintFrom, to = FPrintTo;

    bool piecewise = false;
    QList<bool> chosen;
    if (FTileCount >= 2) {
        piecewise = true;
        chosen = QList<bool>(FTileCount, true);
        if (PrintTilingDialog() && !PrintTilingDialog()(*this, piecewise, chosen))
            return;
    }

    const int rememberedPage = FCurrentPage;
    TTemplText* footer = nullptr;
    if (FShowCopyrights) {
        auto made = makeFooter(*this);
        QString error;
        rebuildPicture(*made, error);
        footer = made.get();
        FObjects.push_back(std::move(made));
    }

    ShowWaitInfo(QStringLiteral("Отправка документа на печать..."));
    SetupUnits(0);
    const int ox = TemplateUnits().PrinterOffsetX, oy = TemplateUnits().PrinterOffsetY;
    const int sheetW = PrinterPageWidthMm(), sheetH = PrinterPageHeightMm();
    const int oxMm = PxToMmX(ox), oyMm = PxToMmY(oy);

    printer.setDocName(QStringLiteral("Документ - ") + FDescription);
    QPainter canvas;
    bool ended = false;
    if (from <= to) {
        if (!canvas.begin(&printer)) {
            Msgs.Error = QStringLiteral("Ошибка печати:");
            Msgs.Details = QStringLiteral("Принтер не принял документ.");
            ended = true;
        }
    } else {
        ended = true; // an empty range: nothing goes to the printer
    }

    auto abortJob = [&] {
        printer.abort(); // a printer that cannot abort ends the document with what it has
        if (canvas.isActive())
            canvas.end();
        ended = true;
    };

    // A step that draws objects; false with the print error in LastMessage when one failed.
    auto guarded = [&](const std::function<void()>& Step) {
        QString failure;
        try {
            Step();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("Неизвестная ошибка");
        }
        if (failure.isEmpty())
            return true;
        LastMessage = QStringLiteral("Ошибка печати:\r") + failure;
        return false;
    };
    auto failJob = [&] {
        ShowError(QStringLiteral("Печать"), LastMessage);
        abortJob();
    };

    int sheet = 0;
    for (int p = from; p <= to && !ended; ++p) {
        if (footer)
            footer->SetPage(p);
        // The page's texts are evaluated for it as the screen shows them, then stretched onto the
        // printer: what the preview last drew was another page.
        SetupUnits(1);
        const bool evaluated = guarded([&] { RebuildPagePictures(p, true); });
        SetupUnits(0);
        if (!evaluated) {
            failJob();
            break;
        }
        const int sheets = piecewise ? FTileCount : 1;
        for (int i = 0; i < sheets && !ended; ++i) {
            if (piecewise && !chosen.value(i, true))
                continue;
            ++sheet;
            ShowWaitInfo(QStringLiteral("Отправка документа на печать (Страница № %1)...").arg(sheet));
            QCoreApplication::processEvents();
            if (sheet > 1)
                printer.newPage();
            int offX = -ox, offY = -oy;
            TRect tilePx{};
            QRect glueClip;
            if (piecewise) {
                const TRect t = FTiles.value(i);
                offX = (t.Left == 0 ? 0 : MmToPxX(5)) - ox - MmToPxX(t.Left);
                offY = (t.Top == 0 ? 0 : MmToPxY(5)) - oy - MmToPxY(t.Top);
                const int l = MmToPxX(5 - oxMm), tp = MmToPxY(5 - oyMm);
                const int r = MmToPxX(sheetW - 10 - oxMm), b = MmToPxY(sheetH - 10 - oyMm);
                glueClip = QRect(l, tp, r - l, b - tp);
                canvas.setClipRect(glueClip);
                tilePx = MmRectToPx(t);
            }
            for (const TTemplObjectPtr& o : FObjects) {
                if (o->PageOf(true) != p)
                    continue;
                if (piecewise && !overlaps(MmRectToPx(o->GetBounds()), tilePx))
                    continue;
                canvas.save();
                if (piecewise)
                    canvas.setClipRect(glueClip);
                const bool printed = guarded([&] { o->PrintAt(canvas, offX, offY); });
                canvas.restore();
                if (!printed) {
                    failJob();
                    break;
                }
                if (printer.printerState() == QPrinter::Aborted) {
                    abortJob();
                    break;
                }
                QCoreApplication::processEvents();
                if (WaitStopPressed()) {
                    Msgs.Warning = QStringLiteral("Прервано пользователем.");
                    abortJob();
                    break;
                }
            }
            if (canvas.isActive() && piecewise)
                whitenGlueMargins(canvas, glueClip, QRect(-ox, -oy, MmToPxX(sheetW), MmToPxY(sheetH)));
        }
    }
    if (canvas.isActive())
        canvas.end();

    ShowWaitInfo(QStringLiteral("Восстановление шаблона после печати..."));
    if (footer) {
        const int at = IndexOfObject(footer);
        if (at >= 0)
            FObjects.erase(FObjects.begin() + at);
    }
    SetCurrentPage(rememberedPage);
    SetupUnits(1);
    RedrawAll();
    ShowPreview();
}
