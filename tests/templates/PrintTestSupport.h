// What the print and picture tests of templates share: an engine whose printer is a 600-dpi PDF
// printer on A4, templates built in memory from real objects, the print dialog answered, and the
// PDF read back through poppler's tools.
#pragma once

#include "TemplateTestSupport.h"
#include "common/DialogScripts.h"
#include "core/gui/TFormWait.h"
#include "platform/RecordingMessageService.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplRegion.h"
#include "templates/objects/TTemplText.h"

#include <QAbstractButton>
#include <QDir>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace templtest {

// Output of a poppler tool; empty when it failed.
inline QString Poppler(const QString& Tool, const QStringList& Args)
{
    QProcess p;
    p.start(Tool, Args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages of a PDF (pdfinfo); -1 when it cannot be read.
inline int PdfPages(const QString& Pdf)
{
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = pages.match(Poppler(QStringLiteral("pdfinfo"), {Pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QString PdfText(const QString& Pdf, int Page = 0)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (Page > 0)
        args << QStringLiteral("-f") << QString::number(Page) << QStringLiteral("-l")
             << QString::number(Page);
    return Poppler(QStringLiteral("pdftotext"), args << Pdf << QStringLiteral("-"));
}

// Page Page of a PDF rendered at Dpi dots per inch (pdftoppm).
inline QImage PdfPageImage(const QString& Pdf, int Page, int Dpi)
{
    const QString prefix = Pdf + QStringLiteral(".page%1").arg(Page);
    Poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(Dpi),
                                         QStringLiteral("-f"), QString::number(Page), QStringLiteral("-l"),
                                         QString::number(Page), QStringLiteral("-singlefile"), Pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The pixel of Image at (X, Y) millimetres from the paper's top left, at Dpi.
inline QRgb PixelAtMm(const QImage& Image, double X, double Y, int Dpi)
{
    const int x = int(X * Dpi / 25.4), y = int(Y * Dpi / 25.4);
    return Image.valid(x, y) ? Image.pixel(x, y) : qRgb(255, 0, 255);
}

// The engine's printer: a PDF file at 600 dpi on A4 portrait.
inline void UsePdfPrinter(TTemplate& T, const QString& Pdf)
{
    QPrinter& p = T.Printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(Pdf);
    p.setResolution(600);
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageOrientation(QPageLayout::Portrait);
}

// A new empty template of W x H mm with the given margins and pages, loaded as a new one.
inline void NewPage(TTemplate& T, int W, int H, int Pages = 1, int Margin = 10)
{
    T.NewTemplate();
    T.FPageWidth = W;
    T.FPageHeight = H;
    T.FMarginLeft = T.FMarginTop = T.FMarginRight = T.FMarginBottom = Margin;
    T.FPageCount = Pages;
    T.FShowCopyrights = false;
    T.FDescription = QStringLiteral("Проба");
}

inline void Place(TTemplCustomObject& O, int Page, int Left, int Top, int Width, int Height)
{
    O.SetPage(Page);
    O.FLeft = Left;
    O.FTop = Top;
    O.FWidth = Width;
    O.FHeight = Height;
    O.FRight = Left + Width;
    O.FBottom = Top + Height;
}

// A plain text object on Page.
inline TTemplText* AddText(TTemplate& T, int Page, const QString& Text, int Left = 20, int Top = 20)
{
    auto text = std::make_unique<TTemplText>(&T);
    Place(*text, Page, Left, Top, 150, 10);
    text->SetText(Text);
    TTemplText* raw = text.get();
    T.AddObject(std::move(text));
    return raw;
}

// A region filled black on Page.
inline TTemplRegion* AddBlack(TTemplate& T, int Page, int Left, int Top, int Width, int Height)
{
    auto region = std::make_unique<TTemplRegion>(&T);
    Place(*region, Page, Left, Top, Width, Height);
    region->FBrush.Color = 0;
    region->FBrush.BackColor = 0;
    region->FBrush.UseBackground = true;
    region->FBorder.Width = 0;
    TTemplRegion* raw = region.get();
    T.AddObject(std::move(region));
    return raw;
}

// Answers the print dialog with a page range (QPrinter::AllPages, Selection, PageRange From..To).
inline void AnswerPrintDialog(testsupport::DialogScripts& Dialogs, QPrinter::PrintRange Range, int From = 0,
                              int To = 0)
{
    Dialogs.Then([=](QDialog& D) {
        auto& dialog = dynamic_cast<QPrintDialog&>(D);
        dialog.printer()->setPrintRange(Range);
        if (Range == QPrinter::PageRange)
            dialog.printer()->setFromTo(From, To);
        D.done(QDialog::Accepted);
    });
}

// Answers the tiling dialog of a page larger than the sheet with its OK: every tile, piecewise.
inline void AcceptTiling(testsupport::DialogScripts& Dialogs)
{
    Dialogs.Then([](QDialog& D) {
        auto* ok = D.findChild<QAbstractButton*>(QStringLiteral("BSave"));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
}

// A test with the run's Objs folder, a 96-dpi screen, the message boxes recorded, one engine (the
// run's Template) and the progress window.
class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateFormWait();
        Engine = std::make_unique<TTemplate>();
        Template = Engine.get();
        Engine->SetupUnits(1);
        Pdf = Objs.App(QStringLiteral("out.pdf"));
        UsePdfPrinter(*Engine, Pdf);
    }
    void TearDown() override { Engine.reset(); }

    ObjsScope Objs;
    UnitsScope Units;
    platform::RecordingMessageService Messages;
    std::unique_ptr<TTemplate> Engine;
    QString Pdf;
};

} // namespace templtest
