/*
 * Keeps the geometry, units and life cycle of a template. Sizes and margins are stored in whole
 * millimetres; SetupUnits puts a pixel scale into the shared unit state, the pixel methods convert
 * through that scale, and the zoom is applied last. A pixel result therefore holds only until the
 * next SetupUnits or SetZoom. Clear returns the sheet to its defaults before a load or a new
 * template, and Save hands the stored file name to SaveToFile. Static initialisation also connects
 * the expression language to the page state of the global engine.
 */
#include "templates/model/TTemplate.h"

#include "core/base/DateTimeText.h"
#include "core/base/Messages.h"
#include "core/templates/TemplateUnits.h"
#include "templates/expressions/ExpressionPages.h"
#include "templates/format/ObjsFiles.h"
#include "templates/names/TemplateRects.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/ObjectLibraryFile.h"
#include "templates/password/TFormAuthorizeAccess.h"

#include <QDir>
#include <QLabel>
#include <QPageLayout>
#include <QPixmap>
#include <QPrinter>

TTemplate* Template = nullptr;

namespace {

// Genitive long and nominative short names, as dates are written in Ukrainian documents.
void setUkrainianMonthNames()
{
    // Starts from the names in force, so that the other fields of TDateNames keep their values.
    TDateNames names = DateNames();
    names.LongMonthNames = {"січня", "лютого", "березня", "квітня", "травня",    "червня",
                            "липня", "серпня", "вересня", "жовтня", "листопада", "грудня"};
    names.ShortMonthNames = {"січень", "лютий",   "березень", "квітень", "травень",  "червень",
                             "липень", "серпень", "вересень", "жовтень", "листопад", "грудень"};
    SetDateNames(names);
}

void removePicture(QLabel* Label)
{
    if (Label)
        Label->setPixmap(QPixmap());
}

// The page values of the expression language are those of the program's engine.
TExpressionPages programPages()
{
    // Without an engine the answer is a default TExpressionPages.
    if (!Template)
        return {};
    return TExpressionPages{Template->CurrentPage(), Template->PageCount(), Template->FAmountLanguage};
}

// The comma expression registers the source while the statics are initialised; the flag exists
// only to carry that call. programPages reads Template each time it runs, so an engine made or
// destroyed later needs no new registration.
[[maybe_unused]] const bool PagesInstalled = (SetExpressionPagesSource(&programPages), true);

} // namespace

TTemplate::TTemplate() : FCaption(QStringLiteral("Шаблон")), FClassName(QStringLiteral("TTemplate"))
{
    setUkrainianMonthNames();
}

TTemplate::~TTemplate()
{
    // The objects were made with a pointer to this template, so they are freed while its members
    // still exist.
    ClearObjects();
    FStandardObjects.clear();
    FLibraryObjects.clear();
    if (Template == this)
        Template = nullptr;
}

// ---- units ----

QPrinter& TTemplate::Printer()
{
    // FPrinter must be set before ApplyPageOrientation, which does nothing without a printer.
    // After a later change of page size an existing printer keeps its orientation until that
    // method is called again.
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ApplyPageOrientation();
    }
    return *FPrinter;
}

void TTemplate::ApplyPageOrientation()
{
    // The comparison is strict: a square page of 210 x 210 gives portrait.
    if (FPrinter)
        FPrinter->setPageOrientation(FPageHeight < FPageWidth ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
}

void TTemplate::SetupUnits(int Mode)
{
    if (Mode == 0) {
        QPrinter& p = Printer();
        const QRect paper = p.paperRect(QPrinter::DevicePixel).toRect();
        const QRect page = p.pageRect(QPrinter::DevicePixel).toRect();
        // The offsets are the unprintable strip in device pixels: with the paper starting at 0 and
        // the printable area at 100, the offset is 100.
        SetTemplateUnits(DeviceTemplateUnits(p.logicalDpiX(), p.logicalDpiY(), page.left() - paper.left(),
                                             page.top() - paper.top()));
    } else if (Mode == 1) {
        SetTemplateUnits(ScreenTemplateUnits());
    } else {
        // Multiplying by 25.4 turns pixels per millimetre back into dots per inch, the form
        // DeviceTemplateUnits takes: 600 dpi is about 23.62 px/mm and comes back as 600.
        const TTemplUnits& u = TemplateUnits();
        SetTemplateUnits(
            DeviceTemplateUnits(u.PxPerMmX * 25.4, u.PxPerMmY * 25.4, u.PrinterOffsetX, u.PrinterOffsetY));
    }
}

int TTemplate::PrinterPageWidthMm()
{
    QPrinter& p = Printer();
    // Device pixels over dots per inch give inches: 4960 px at 600 dpi is 8.267 in, or 209.97 mm,
    // rounded to 210. The test keeps a printer that reports no resolution from causing a division
    // by zero.
    return p.resolution() > 0
               ? RoundHalfEven(p.paperRect(QPrinter::DevicePixel).width() / p.resolution() * 25.4)
               : 0;
}

int TTemplate::PrinterPageHeightMm()
{
    QPrinter& p = Printer();
    return p.resolution() > 0
               ? RoundHalfEven(p.paperRect(QPrinter::DevicePixel).height() / p.resolution() * 25.4)
               : 0;
}

TRect TTemplate::MmRectToPx(const TRect& R) const
{
    return MmToPxRect(R);
}

TRect TTemplate::PxRectToMm(const TRect& R) const
{
    return TRect{PxToMmX(R.Left), PxToMmY(R.Top), PxToMmX(R.Right), PxToMmY(R.Bottom)};
}

int TTemplate::ZoomValue(int V) const
{
    // Halves go to the even neighbour: at 50 % a value of 5 gives 2.5 and becomes 2, while 7 gives
    // 3.5 and becomes 4.
    return RoundHalfEven(double(V) * FZoom / 100.0);
}

int TTemplate::UnzoomValue(int V) const
{
    // A zoom of 0 would divide by zero, so the value passes unchanged. Rounding makes the way back
    // inexact: at 50 % 5 zooms to 2, which returns as 4.
    return FZoom == 0 ? V : RoundHalfEven(double(V) * 100.0 / FZoom);
}

TRect TTemplate::ZoomRect(const TRect& R) const
{
    // Each edge is rounded by itself, so rectangles that share an edge still share it after
    // zooming. The width may differ from the zoomed width: edges 1 and 6 at 50 % become 0 and 3,
    // although a width of 5 zooms to 2.
    return TRect{ZoomValue(R.Left), ZoomValue(R.Top), ZoomValue(R.Right), ZoomValue(R.Bottom)};
}

TRect TTemplate::UnzoomRect(const TRect& R) const
{
    return TRect{UnzoomValue(R.Left), UnzoomValue(R.Top), UnzoomValue(R.Right), UnzoomValue(R.Bottom)};
}

int TTemplate::PageWidthPx(bool Zoomed) const
{
    // Rounded to whole pixels first and zoomed afterwards, so there are two roundings; the other
    // page and margin methods keep the same order.
    const int v = MmToPxX(FPageWidth);
    return Zoomed ? ZoomValue(v) : v;
}

int TTemplate::PageHeightPx(bool Zoomed) const
{
    const int v = MmToPxY(FPageHeight);
    return Zoomed ? ZoomValue(v) : v;
}

int TTemplate::MarginTopPx(bool Zoomed) const
{
    const int v = MmToPxY(FMarginTop);
    return Zoomed ? ZoomValue(v) : v;
}

int TTemplate::MarginLeftPx(bool Zoomed) const
{
    const int v = MmToPxX(FMarginLeft);
    return Zoomed ? ZoomValue(v) : v;
}

int TTemplate::MarginBottomPx(bool Zoomed) const
{
    const int v = MmToPxY(FMarginBottom);
    return Zoomed ? ZoomValue(v) : v;
}

int TTemplate::MarginRightPx(bool Zoomed) const
{
    const int v = MmToPxX(FMarginRight);
    return Zoomed ? ZoomValue(v) : v;
}

TRect TTemplate::PageRectPx(bool Zoomed) const
{
    return TRect{0, 0, PageWidthPx(Zoomed), PageHeightPx(Zoomed)};
}

TRect TTemplate::PrintableRectPx(bool Zoomed) const
{
    return TRect{MarginLeftPx(Zoomed), MarginTopPx(Zoomed), PageWidthPx(Zoomed) - MarginRightPx(Zoomed),
                 PageHeightPx(Zoomed) - MarginBottomPx(Zoomed)};
}

// ---- accessors ----

void TTemplate::SetZoom(int Value)
{
    FZoom = Value;
    FRulersBuilt = false; // the preview builds the scales of the new zoom when it next shows
}

QString TTemplate::PageCaption(int N) const
{
    QString caption = QStringLiteral("Страница № %1").arg(N);
    // N counts from 1 and the list from 0. A page without a name, or a number outside the list,
    // yields an empty string and the caption stays at the number alone.
    const QString name = pageNameList().value(N - 1);
    if (!name.isEmpty())
        caption += QStringLiteral(" - ") + name;
    return caption;
}

// ---- lifecycle and binding ----

void TTemplate::SetHost(ReportsHost* Program, QWidget* ReportsForm, QWidget* Host)
{
    FReportsHost = Program;
    FReportsForm = ReportsForm;
    FHost = Host;
}

void TTemplate::SetImages(QLabel* Preview, QLabel* RulerTop, QLabel* RulerLeft)
{
    // A null argument keeps the stored control, so one of the three can be replaced alone.
    if (Preview) {
        removePicture(FPreviewImage);
        FPreviewImage = Preview;
    }
    if (RulerTop)
        FRulerTopImage = RulerTop;
    if (RulerLeft)
        FRulerLeftImage = RulerLeft;
}

void TTemplate::clearPictures()
{
    FPreview = TPagePicture();
    FPreviewBitmap = QImage();
    removePicture(FPreviewImage);
    removePicture(FRulerTopImage);
    removePicture(FRulerLeftImage);
    FRulerTopBitmap = QImage();
    FRulerLeftBitmap = QImage();
    FRulersBuilt = false;
}

void TTemplate::Clear()
{
    ClearObjects();
    FLoaded = false;
    // The defaults are copied in, not computed, so a changed FDefault value takes effect at the
    // next Clear. Zoom, grid and the object libraries are left as they are.
    FPageWidth = FDefaultPageWidth;
    FPageHeight = FDefaultPageHeight;
    FMarginTop = FDefaultMarginTop;
    FMarginLeft = FDefaultMarginLeft;
    FMarginBottom = FDefaultMarginBottom;
    FMarginRight = FDefaultMarginRight;
    FPageCount = FDefaultPageCount;
    FPageNames.clear();
    FCurrentPage = 1;
    FFileName.clear();
    FThematic = FDefaultThematic;
    FKind = FDefaultKind;
    FCaption.clear();
    clearPictures();
    FBackground = QImage();
    FBackgroundFile.clear();
    FCustomFields.clear();
    FLoadMessages.clear();
}

void TTemplate::NewTemplate()
{
    Clear();
    // Must follow Clear, which resets the flag.
    FLoaded = true;
}

// ---- files ----

void TTemplate::MarkReadInPart(const QString& FileName, bool Partly)
{
    // The cleaned full path is the key, so different spellings of one path match; IsReadInPart has
    // to build it the same way. Removing first keeps a file from being listed twice, and a whole
    // read simply drops it.
    const QString path = QDir::cleanPath(ObjsPath(FileName));
    FReadInPart.removeAll(path);
    if (Partly)
        FReadInPart << path;
}

bool TTemplate::IsReadInPart(const QString& FileName) const
{
    return FReadInPart.contains(QDir::cleanPath(ObjsPath(FileName)));
}

bool TTemplate::Save()
{
    // An unprotected template skips the dialog. The message is emptied on refusal so that an older
    // text is not taken for a failure to write.
    if (FProtection && !ShowAuthorizeAccess(QStringLiteral("Шаблон защищен от редактирования"),
                                            TemplatePasswordPath(), false, FHost)) {
        LastMessage.clear();
        return false;
    }
    return SaveToFile(FFileName, false);
}

void TTemplate::ResolveVariable(const QString& Text, int& Value, int Default) const
{
    // Only the marker asks for a lookup; a number read from the file stays as it is. With a page
    // width of 210 and side margins of 25, "$PageWidth$" gives 160. An unknown name takes Default.
    if (Value != VariableMarker)
        return;
    if (Text == QStringLiteral("$PageLeft$"))
        Value = FMarginLeft;
    else if (Text == QStringLiteral("$PageTop$"))
        Value = FMarginTop;
    else if (Text == QStringLiteral("$PageWidth$"))
        Value = FPageWidth - FMarginRight - FMarginLeft;
    else if (Text == QStringLiteral("$PageHeight$"))
        Value = FPageHeight - FMarginBottom - FMarginTop;
    else
        Value = Default;
}

bool TTemplate::ReadObjectInfo(TFileObjInfo& Info)
{
    return ObjectLibraryFile::ReadInfo(Info);
}

// ---- settings ----

quint8 TTemplate::KindOfTemplate(const QString& FileName, const QString& Thematic)
{
    // The tests are not exclusive and the last match wins, so their order matters: "Список
    // проектов.pet" is a system template even under "Обменные файлы", but under "Архив" it becomes
    // an archive one.
    quint8 kind = tkOrdinary;
    if (Thematic == QStringLiteral("Сметная документация"))
        kind = tkEstimate;
    if (Thematic == QStringLiteral("Обменные файлы"))
        kind = tkExchange;
    if (FileName == QStringLiteral("Список проектов.pet"))
        kind = tkSystem;
    if (Thematic == QStringLiteral("Архив"))
        kind = tkArchive;
    if (Thematic == QStringLiteral("System"))
        kind = tkSystem;
    if (Thematic == QStringLiteral("Бланки"))
        kind = tkBlank;
    return kind;
}
