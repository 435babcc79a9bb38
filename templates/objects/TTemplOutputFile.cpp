/*
 * Turns two template expressions into one text, has the sheet split it into pages and draws the
 * slice that belongs to the current page. A screen pass of Render goes through DrawPageLines,
 * which evaluates, paginates and leaves the result in FPageLines and FLinesPerPage;
 * CurrentPageText then cuts the page's lines out of them. PageChanged relies on those two fields
 * as they were left, so it can redraw only what an earlier full pass has paged. The object's
 * rectangle follows the page variables of the sheet through PageSetupChanged.
 */
#include "templates/objects/TTemplOutputFile.h"

#include "core/base/Strings.h"
#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateDrawing.h"
#include "templates/expressions/ExpressionEvaluator.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/FontProperties.h"
#include "templates/objects/ObjectDialog.h"
#include "templates/objects/TemplateSheet.h"

#include <QPainter>

namespace {

// The keys of the four expression values, stored with their line breaks escaped.
const char* const TextKeys[] = {"FileExt", "FileNameTempl", "CaptionTempl", "DataTempl"};

const QString ExcelNote = QStringLiteral(
    "Дополнительно:\rЕсли указать расширение xls, то экспорт будет MS Excel,\rпри этом, чтобы данные "
    "заносились по разным колонкам, блоки (заголовки, поля бд) надо разделять Tab");

} // namespace

TTemplOutputFile::TTemplOutputFile(TTemplateSheet* Template)
    : TTemplCustomObject(Template), FFont(QStringLiteral("Times New Roman"), 12)
{
    FCaption = QStringLiteral("Обменный файл");
    FClassKey = QStringLiteral("TOutputFile");
    PageSetupChanged();
    FAllPages = true;
    FPaginated = true;
}

void TTemplOutputFile::ReadProperties(TTemplLineReader& F)
{
    // The order must match TextKeys, since key and field are paired by index alone;
    // WriteProperties repeats the same order.
    QString* texts[] = {&FFileExt, &FFileNameTempl, &FCaptionTempl, &FDataTempl};
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        // Placement and font lines are consumed first; a key that matches nothing below either is
        // skipped without an error.
        if (ReadPlacement(key, value) || ReadFontProperty(key, value, FFont, FFontColor))
            continue;
        for (size_t i = 0; i < std::size(TextKeys); ++i)
            if (key == QLatin1String(TextKeys[i]))
                *texts[i] = UnescapeLineBreaks(value);
    }
}

// The backup flag is ignored because the object has no files of its own, so a snapshot and a saved
// template get the same lines.
bool TTemplOutputFile::WriteProperties(TTemplLineWriter& F, bool)
{
    WritePlacement(F, true);
    WriteFontProperties(F, FFont, FFontColor);
    const QString* texts[] = {&FFileExt, &FFileNameTempl, &FCaptionTempl, &FDataTempl};
    for (size_t i = 0; i < std::size(TextKeys); ++i)
        F.WriteValue(QLatin1String(TextKeys[i]), ReplaceLineBreaks(*texts[i], QStringLiteral("\\n")));
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

bool TTemplOutputFile::EditProperties()
{
    TObjectDialog d(FCaption);
    d.AddText(QStringLiteral("B0"), QStringLiteral("Расширение файла"), FFileExt, 50, false);
    d.AddExpression(QStringLiteral("B1"), QStringLiteral("Название файла"), FFileNameTempl, 300);
    d.AddExpression(QStringLiteral("B2"), QStringLiteral("Блок заголовка"), FCaptionTempl, 300);
    d.AddExpression(QStringLiteral("B3"), QStringLiteral("Блок данных"), FDataTempl, 300);
    d.AddFont(QStringLiteral("B4"), QStringLiteral("Шрифт"), FFont, FFontColor, 50);
    d.AddLabel(QStringLiteral("B5"), ExcelNote, 250, false);
    if (!d.Show())
        return false;
    FFileExt = d.Text(QStringLiteral("B0"));
    FFileNameTempl = d.Text(QStringLiteral("B1"));
    FFileNameTempl.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    FCaptionTempl = d.Text(QStringLiteral("B2"));
    FDataTempl = d.Text(QStringLiteral("B3"));
    FFont = d.Font(QStringLiteral("B4"));
    FFontColor = d.FontColor(QStringLiteral("B4"));
    return true;
}

TTemplObjectPtr TTemplOutputFile::Clone() const
{
    // The paging results are not copied: FLinesPerPage of the copy is 0, so its CurrentPageText
    // stays empty until a screen pass of its own pages the text.
    auto copy = std::make_unique<TTemplOutputFile>(FTemplate);
    CopyBaseTo(*copy);
    copy->FFont = FFont;
    copy->FFontColor = FFontColor;
    copy->FFileExt = FFileExt;
    copy->FFileNameTempl = FFileNameTempl;
    copy->FCaptionTempl = FCaptionTempl;
    copy->FDataTempl = FDataTempl;
    return copy;
}

void TTemplOutputFile::PageSetupChanged()
{
    if (!FTemplate)
        return;
    const struct {
        const char* Variable;
        int* Field;
    } fields[] = {
        {"$PageLeft$", &FLeft}, {"$PageTop$", &FTop}, {"$PageWidth$", &FWidth}, {"$PageHeight$", &FHeight}};
    for (const auto& f : fields) {
        // The field's present value goes along with the variable's name, and whatever
        // ResolveVariable leaves in v becomes the new value.
        int v = VariableMarker;
        FTemplate->ResolveVariable(QLatin1String(f.Variable), v, *f.Field);
        *f.Field = v;
    }
    // The far edges are derived and have to follow the four fields: left 20 and width 180 give
    // right 200.
    FRight = FLeft + FWidth;
    FBottom = FTop + FHeight;
}

void TTemplOutputFile::PageChanged()
{
    if (!FMetafile)
        return;
    // Must be set before drawing: otherwise DrawPageLines would take its cached-picture branch and
    // stretch FMetafile, which by then is the new picture being painted.
    FToScreen = true;
    UpdateDeviceSize();
    FMetafile = std::make_unique<QPicture>();
    QPainter painter(FMetafile.get());
    DrawPageLines(painter, true);
}

void TTemplOutputFile::Render(QPainter& Canvas)
{
    DrawPageLines(Canvas, false);
}

QString TTemplOutputFile::CurrentPageText() const
{
    if (!FTemplate || FLinesPerPage <= 0)
        return QString();
    const qsizetype first = qsizetype(FTemplate->FCurrentPage - FPage) * FLinesPerPage;
    QString text;
    if (first < 0 || first >= FPageLines.size())
        return text;
    for (qsizetype i = first; i < first + FLinesPerPage && i < FPageLines.size(); ++i)
        text += FPageLines[i] + QLatin1Char('\r');
    return text;
}

void TTemplOutputFile::DrawPageLines(QPainter& Canvas, bool PageOnly)
{
    const QRect r(FPxLeft, FPxTop, FPxWidth, FPxHeight);
    // Set before pagination receives the canvas, so that the canvas carries the same font there as
    // in the final drawText.
    Canvas.setFont(FFont);
    if (!FToScreen) {
        if (FMetafile)
            StretchDrawPicture(Canvas, r, *FMetafile, MetafileSize());
        return;
    }
    Canvas.setBrush(Qt::NoBrush);
    if (!PageOnly) {
        FOutputText = EvaluateExpression(FCaptionTempl);
        // The separator is added only after a caption, so an empty caption leaves no blank line
        // above the data.
        if (!FOutputText.isEmpty())
            FOutputText += QLatin1Char('\r');
        FOutputText += EvaluateExpression(FDataTempl);
        if (FTemplate) {
            TTextPagination layout;
            FTemplate->PaginateOutputFile(this, &Canvas, FOutputText, &layout, FPaginated);
            FLinesPerPage = layout.LinesPerPage;
            FPageLines = layout.Lines;
        }
    }
    QString text = CurrentPageText();
    if (text.isEmpty())
        return;
    Canvas.setPen(TemplateQColor(FFontColor));
    // Qt breaks lines at a line feed, hence the replacement of the carriage returns. No word wrap
    // is asked for, so the lines stay as they were paged.
    Canvas.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
                    text.replace(QLatin1Char('\r'), QLatin1Char('\n')));
}
