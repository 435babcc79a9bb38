/*
 * Turns the stored text, which may hold expressions, into what is seen on the page. In the screen
 * pass Render evaluates FText into FShownText and takes one of four ways: a text block, a barcode,
 * horizontal text or turned text. Other passes evaluate nothing and replay the picture in
 * FMetafile, so a screen pass has to come first. SetText and AppendLine keep '\r' alone as the
 * line break, vertical text is split at it, and it becomes '\n' only when horizontal text is
 * drawn.
 */
#include "templates/objects/TTemplText.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/JustifyText.h"
#include "core/base/Strings.h"
#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateDrawing.h"
#include "core/templates/TemplateUnits.h"
#include "templates/expressions/ExpressionEvaluator.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateValues.h"
#include "templates/names/TextLayoutNames.h"
#include "templates/objects/Code39Barcode.h"
#include "templates/objects/DialogCombos.h"
#include "templates/objects/FontProperties.h"
#include "templates/objects/ObjectDialog.h"
#include "templates/objects/TextBlocks.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Ends in a space, so that what follows it is the value itself.
const QString BarcodeMarker = QStringLiteral("[ШТРИХ-КОД ");

// The evaluated text of a barcode without its marker and the token's closing bracket.
QString barcodeValue(const QString& Evaluated)
{
    // Marker and bracket are removed independently, as evaluation may leave either of them:
    // "[ШТРИХ-КОД 123]" and "123]" both give "123". Only one closing bracket is taken off.
    QString value = Evaluated;
    if (value.startsWith(BarcodeMarker))
        value.remove(0, BarcodeMarker.size());
    if (value.endsWith(QLatin1Char(']')))
        value.chop(1);
    return value;
}

QString forDrawing(const QString& Text)
{
    QString shown = Text;
    // QPainter starts a new line at '\n', while the stored text separates lines with '\r'.
    return shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

TTemplText::TTemplText(TTemplateSheet* Template)
    : TTemplCustomObject(Template), FFont(QStringLiteral("Times New Roman"), 12)
{
    FCaption = QStringLiteral("Текст");
    FClassKey = QStringLiteral("TText");
    FLeft = FTop = FWidth = FHeight = 50;
    // "1" asked for the Cyrillic character set of the font; Qt text is Unicode and the font machinery
    // picks Cyrillic glyphs by itself, so the setting is read and has nothing to switch.
    if (!GlobalVar.Settings.IniFile.isEmpty()) [[maybe_unused]]
        const QString rusCharset = IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("REPORT"),
                                                 QStringLiteral("RUSCHARSET"), QStringLiteral("0"));
}

void TTemplText::ReadProperties(TTemplLineReader& F)
{
    QString key, value;
    while (F.Next(key, value)) {
        if (key == QStringLiteral("End Object"))
            break;
        // The first reader that accepts the key ends the test, so the keys below are compared only
        // when neither placement nor font has taken it.
        if (ReadPlacement(key, value) || ReadFontProperty(key, value, FFont, FFontColor))
            continue;
        if (key == QStringLiteral("Font.UseBackground")) {
            FUseBackground = YesNoToBool(value, FUseBackground);
        } else if (key == QStringLiteral("Font.BackgroundColor")) {
            FBackgroundColor = ReadColorValue(value, FBackgroundColor);
        } else if (key == QStringLiteral("Align")) {
            FAlign = quint8(AlignFromName(value, FAlign));
        } else if (key == QStringLiteral("Position")) {
            FPosition = quint8(PositionFromName(value, FPosition));
        } else if (key == QStringLiteral("WrapText")) {
            FWrapText = YesNoToBool(value, FWrapText);
        } else if (key == QStringLiteral("Text")) {
            FText = UnescapeLineBreaks(value);
        }
    }
}

bool TTemplText::WriteProperties(TTemplLineWriter& F, bool)
{
    WritePlacement(F, true);
    WriteFontProperties(F, FFont, FFontColor);
    F.WriteValue(QStringLiteral("Font.UseBackground"), BoolToYesNo(FUseBackground));
    F.WriteValue(QStringLiteral("Font.BackgroundColor"), ColorValueText(FBackgroundColor));
    F.WriteValue(QStringLiteral("Align"), AlignName(FAlign));
    F.WriteValue(QStringLiteral("Position"), PositionName(FPosition));
    F.WriteValue(QStringLiteral("WrapText"), BoolToYesNo(FWrapText));
    // A property takes one line of the file, so a line break is written as the two characters \n
    // and turned back by UnescapeLineBreaks on reading.
    F.WriteValue(QStringLiteral("Text"), ReplaceLineBreaks(FText, QStringLiteral("\\n")));
    F.WriteLine(QStringLiteral("End Object"));
    return true;
}

bool TTemplText::EditProperties()
{
    TObjectDialog d(FCaption);
    d.AddPosition(FLeft, FTop);
    d.AddInteger(QStringLiteral("B2"), QStringLiteral("Размер:\tШирина (mm)"), FWidth, false, true);
    d.AddInteger(QStringLiteral("B3"), QStringLiteral("\t\tВысота (mm)"), FHeight, false, true);
    d.AddYesNo(QStringLiteral("B4"), QStringLiteral("Фон: \t\tИспользовать фон?"), FUseBackground, 50);
    d.AddColor(QStringLiteral("B5"), QStringLiteral("\t\tЦвет"), FBackgroundColor);
    d.AddList(QStringLiteral("B6"), QStringLiteral("Разметка:\tВыравнивание текста"), AlignName(FAlign),
              DialogComboItems(dckAligns), 100);
    d.AddYesNo(QStringLiteral("B7"), QStringLiteral("\t\tПеренос по словам"), FWrapText, 50);
    d.AddList(QStringLiteral("B8"), QStringLiteral("\t\tПоложение текста"), PositionName(FPosition),
              DialogComboItems(dckPositions), 100);
    d.AddFont(QStringLiteral("B9"), QStringLiteral("Текст:\t\tШрифт"), FFont, FFontColor, 50);
    d.AddExpression(QStringLiteral("B10"), QStringLiteral("\t\tВыражение"), FText, 300);
    // Nothing is assigned before the dialog is accepted, so a cancelled edit leaves the text as it
    // was.
    if (!d.Show())
        return false;
    d.TakePlacement(*this, true);
    FUseBackground = YesNoToBool(d.Text(QStringLiteral("B4")), false);
    FBackgroundColor = d.Color(QStringLiteral("B5"));
    FAlign = quint8(AlignFromName(d.Text(QStringLiteral("B6")), 0));
    FWrapText = YesNoToBool(d.Text(QStringLiteral("B7")), false);
    FPosition = quint8(PositionFromName(d.Text(QStringLiteral("B8")), 0));
    FFont = d.Font(QStringLiteral("B9"));
    // The row B9 carries the font and its colour together, which is why it is read twice.
    FFontColor = d.FontColor(QStringLiteral("B9"));
    FText = d.Text(QStringLiteral("B10"));
    return true;
}

TTemplObjectPtr TTemplText::Clone() const
{
    auto copy = std::make_unique<TTemplText>(FTemplate);
    // FShownText is left out of the copy, since the next screen pass works it out from FText.
    CopyBaseTo(*copy);
    copy->FFont = FFont;
    copy->FFontColor = FFontColor;
    copy->FText = FText;
    copy->FWrapText = FWrapText;
    copy->FAlign = FAlign;
    copy->FPosition = FPosition;
    copy->FUseBackground = FUseBackground;
    copy->FBackgroundColor = FBackgroundColor;
    return copy;
}

void TTemplText::SetText(const QString& Text)
{
    FText = Text;
    // "a\r\nb" becomes "a\rb". A '\n' standing alone is removed as well and joins its neighbours,
    // so breaks must arrive with a '\r'.
    FText.remove(QLatin1Char('\n'));
}

void TTemplText::SetLayout(bool WrapText, int Align, bool UseBackground, qint32 BackgroundColor)
{
    // FPosition is not among the arguments and keeps its value.
    FWrapText = WrapText;
    FAlign = quint8(Align);
    FUseBackground = UseBackground;
    FBackgroundColor = BackgroundColor;
}

void TTemplText::AppendLine(const QString& Line)
{
    // No separator goes before the first line: "a" and then "b" give "a\rb". An empty line added
    // to an empty text leaves it empty.
    if (!FText.isEmpty())
        FText += QLatin1Char('\r');
    FText += Line;
}

void TTemplText::Render(QPainter& Canvas)
{
    const QRect r(FPxLeft, FPxTop, FPxWidth, FPxHeight);
    Canvas.setFont(FFont);
    if (!FToScreen) {
        // What prints is what the last screen pass showed.
        if (FMetafile)
            StretchDrawPicture(Canvas, r, *FMetafile, FMetafileSize);
        return;
    }
    Canvas.setBrush(Qt::NoBrush);
    Canvas.setPen(QPen(Qt::black, 1));
    const QColor background = TemplateQColor(FBackgroundColor);
    // Filled first, so that each of the ways below draws on top of it.
    if (FUseBackground && background.isValid())
        Canvas.fillRect(r, background);
    // The block is looked for in the raw text, before evaluation, and only its prefix is
    // evaluated; the rest is left to DrawTextBlock.
    if (const TTextBlock* block = FindTextBlock(FText)) {
        FShownText = EvaluateExpression(TextBlockPrefix(*block));
        // The area carries the rectangle in pixels together with the width in millimetres.
        TBlockArea area{Canvas, r, FWidth, FText, TemplateQColor(FFontColor)};
        DrawTextBlock(*block, area, FShownText);
        return;
    }
    // Tested on FText as well, because evaluation may already have taken the marker away.
    if (FText.startsWith(BarcodeMarker)) {
        renderBarcode(Canvas);
        return;
    }
    FShownText = EvaluateExpression(FText);
    // Justifying needs the evaluated text, as the lengths of the expressions say nothing about the
    // width of their results.
    if (FAlign == taJustify && FPosition == tpHorizontal)
        FShownText = JustifyText(Canvas, r.width(), MmToPxX(FWidth), MmToPxY(FHeight), FWrapText, FShownText);
    // A double quote is shown as two apostrophes. Blocks and barcodes have returned by now and
    // keep their quotes.
    FShownText.replace(QLatin1Char('"'), QStringLiteral("''"));
    Canvas.setPen(TemplateQColor(FFontColor));
    if (FPosition == tpHorizontal)
        renderPlainText(Canvas, r);
    else
        renderVertical(Canvas, r);
}

void TTemplText::renderPlainText(QPainter& Canvas, const QRect& R)
{
    int flags = Qt::TextExpandTabs | Qt::AlignTop;
    flags |= FAlign == taCenter ? Qt::AlignHCenter : FAlign == taRight ? Qt::AlignRight : Qt::AlignLeft;
    // JustifyText has already been given FWrapText, so justified text is not wrapped a second time
    // here.
    if (FAlign != taJustify && FWrapText)
        flags |= Qt::TextWordWrap;
    Canvas.drawText(R, flags, forDrawing(FShownText));
}

void TTemplText::renderVertical(QPainter& Canvas, const QRect& R)
{
    // Turned by 90 degrees the lines read upwards from the bottom, by 270 downwards from the top; the
    // offset along the text and the alignment follow FAlign (justified text is left-aligned here).
    const bool upwards = FPosition == tpVertical1;
    // FWrapText plays no part here: turned text breaks only at its own '\r'.
    const QFontMetrics metrics(Canvas.font(), Canvas.device());
    const int h = metrics.height();
    // How far along the text direction the anchor lies from the starting edge: 0 for left, half
    // the height for centred, the full height for right.
    const int offset = FAlign == taCenter  ? RoundHalfEven(FPxHeight / 2.0)
                       : FAlign == taRight ? FPxHeight
                                           : 0;
    const QStringList lines = FShownText.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each further line moves by one font height, to the right from the left edge when reading
        // upwards, to the left from the right edge when reading downwards.
        const QPoint at = upwards ? QPoint(R.left() + int(i) * h, R.top() + R.height() - offset)
                                  : QPoint(R.left() + R.width() - int(i) * h, R.top() + offset);
        const int width = metrics.horizontalAdvance(lines.at(i));
        // Together with offset this places the line: in a height of 200 a centred text 60 long is
        // anchored at 100, starts at -30 and covers 70 to 130.
        const int x = FAlign == taCenter ? -width / 2 : FAlign == taRight ? -width : 0;
        // Saved and restored for each line, since translate and rotate would otherwise add up from
        // one line to the next.
        Canvas.save();
        Canvas.translate(at);
        Canvas.rotate(upwards ? -90 : 90);
        // The point given to drawText is on the baseline, so the ascent brings the top of the
        // letters to the edge.
        Canvas.drawText(QPoint(x, metrics.ascent()), lines.at(i));
        Canvas.restore();
    }
}

void TTemplText::renderBarcode(QPainter& Canvas)
{
    FShownText = barcodeValue(EvaluateExpression(FText));
    // An expression that yields nothing leaves the place without bars.
    if (FShownText.isEmpty())
        return;
    Canvas.setPen(TemplateQColor(FFontColor));
    TBarcodeLayout layout;
    // The bars start 2 pixels inside the object, and their size is fixed by this layout: FWidth
    // and FHeight do not scale them.
    layout.TopLeft = QPoint(FPxLeft + 2, FPxTop + 2);
    layout.Height = MmToPxX(10);
    layout.Module = 1;
    layout.Ratio = 1;
    DrawCode39(Canvas, layout, BarcodeText(FShownText));
}
