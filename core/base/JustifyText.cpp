#include "core/base/JustifyText.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {

// Paragraphs as a string list takes them: CR LF, CR or LF end a line; a final line break opens
// no empty paragraph.
QStringList SplitParagraphs(const QString& Text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList paragraphs = Text.split(breaks);
    if (!paragraphs.isEmpty() && paragraphs.last().isEmpty())
        paragraphs.removeLast();
    return paragraphs;
}

// The displayed lines of one paragraph, trailing blanks of a wrapped line included.
QStringList WrapParagraph(const QString& Paragraph, const QFont& Font, const QPaintDevice* Device,
                          int BoxWidth, bool WordWrap)
{
    if (Paragraph.isEmpty())
        return {QString()};
    QTextLayout layout(Paragraph, Font, Device);
    QTextOption option;
    const bool wrap = WordWrap && BoxWidth > 0;
    // Like the edit control: at word boundaries, and inside a word longer than the box.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (wrap)
            line.setLineWidth(BoxWidth);
        lines << Paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

QString JustifyLine(const QString& Line, const QFontMetricsF& Metrics, int LineWidth)
{
    const QChar blank = QLatin1Char(' ');
    int lead = 0;
    while (lead < Line.size() && Line[lead] == blank)
        ++lead;
    int trail = 0;
    while (trail < Line.size() - lead && Line[Line.size() - 1 - trail] == blank)
        ++trail;
    QStringList words = Line.mid(lead, Line.size() - lead - trail).split(blank, Qt::SkipEmptyParts);
    if (words.size() < 2)
        return Line;
    const QString leading(lead, blank);
    const QString trailing(trail, blank);
    const double blankWidth = Metrics.horizontalAdvance(blank);
    const double width = Metrics.horizontalAdvance(leading + words.join(blank) + trailing);
    if (blankWidth > 0.0) {
        // A hair of slack so that a width that fits exactly is not lost to rounding.
        const int n = static_cast<int>(std::floor((LineWidth - width) / blankWidth + 1e-9));
        const int gaps = words.size() - 1;
        for (int k = 0; k < n; ++k)
            words[k % gaps] += blank;
    }
    return leading + words.join(blank) + trailing;
}

} // namespace

QString JustifyText(const QFont& Font, const QPaintDevice* Device, int LineWidth, int BoxWidth,
                    [[maybe_unused]] int BoxHeight, bool WordWrap, const QString& Text)
{
    // REPORT RUSCHARSET = "1" asked the edit control for the Cyrillic character set of the font.
    // Text here is Unicode and the font machinery picks Cyrillic glyphs by itself, so the key has
    // nothing left to switch; it is still read, as part of the report settings.
    if (!GlobalVar.Settings.IniFile.isEmpty()) {
        [[maybe_unused]] const QString rusCharset =
            IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("REPORT"), QStringLiteral("RUSCHARSET"),
                          QStringLiteral("0"));
    }

    const QFontMetricsF metrics(Font, Device);
    QStringList result;
    for (const QString& paragraph : SplitParagraphs(Text)) {
        const QStringList lines = WrapParagraph(paragraph, Font, Device, BoxWidth, WordWrap);
        for (int i = 0; i < lines.size(); ++i) {
            // The last line of a paragraph (and so of the text) stays as it is.
            result << (i + 1 < lines.size() ? JustifyLine(lines[i], metrics, LineWidth) : lines[i]);
        }
    }
    return result.join(QLatin1Char('\r'));
}

QString JustifyText(const QPainter& Canvas, int LineWidth, int BoxWidth, int BoxHeight, bool WordWrap,
                    const QString& Text)
{
    return JustifyText(Canvas.font(), Canvas.device(), LineWidth, BoxWidth, BoxHeight, WordWrap, Text);
}
