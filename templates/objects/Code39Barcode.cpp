/*
 * Turns a text into alternating bar and space widths counted in modules, then gives them as a row
 * of digits or paints them. Both outputs take their widths from the same function, which adds the
 * start and stop characters and the gaps, so they agree on the symbol. Colours and font come from
 * the painter.
 */
#include "templates/objects/Code39Barcode.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct Code39Char {
    char Char;
    const char* Elements; // bar, space, bar, ... : "n" narrow, "w" wide
};

// Each row has nine elements, so a character begins and ends with a bar; the bar and space
// alternation in the callers depends on that.
constexpr std::array<Code39Char, 44> Chars{{
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"}, {'4', "nnnwwnnnw"},
    {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"}, {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"},
    {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"}, {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"},
    {'F', "nnwnwwnnn"}, {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"}, {'O', "wnnnwnnwn"},
    {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"}, {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"},
    {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"}, {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"},
    {'Z', "nwwnwnnnn"}, {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'$', "nwnwnwnnn"},
    {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"}, {'*', "nwnnwnwnn"},
}};

const char* elementsOf(QChar C)
{
    const QChar upper = C.toUpper();
    // Characters beyond ASCII are refused before the cast to char, which could otherwise turn them
    // into a different, encodable one.
    if (upper.unicode() > 127)
        return nullptr;
    const char c = char(upper.unicode());
    const auto it =
        std::find_if(Chars.begin(), Chars.end(), [&](const Code39Char& k) { return k.Char == c; });
    // "*" is refused inside a text because it is the start and stop character and would end the
    // symbol early.
    return it == Chars.end() || c == '*' ? nullptr : it->Elements;
}

constexpr const char* StartStop = "nwnnwnwnn";

// The element widths in modules of the whole symbol, a narrow gap between characters.
std::vector<int> elementWidths(const QString& Text, int Ratio)
{
    // With Ratio 1 a character takes 6 + 3 * 2 = 12 modules. Twelve characters with start and stop
    // are 14 * 12 modules plus 13 gaps, 181 in all.
    std::vector<const char*> symbols{StartStop};
    for (QChar c : Text)
        if (const char* e = elementsOf(c))
            symbols.push_back(e);
    symbols.push_back(StartStop);
    std::vector<int> widths;
    for (size_t s = 0; s < symbols.size(); ++s) {
        if (s > 0)
            widths.push_back(1); // the gap, a space
        for (const char* e = symbols[s]; *e; ++e)
            widths.push_back(*e == 'w' ? 1 + Ratio : 1);
    }
    return widths;
}

} // namespace

QString BarcodeText(const QString& Text)
{
    // "123" becomes nine zeros and "123"; a text of 15 characters loses its last three.
    return Text.size() >= 12 ? Text.left(12) : QString(12 - Text.size(), QLatin1Char('0')) + Text;
}

QString Code39Modules(const QString& Text)
{
    QString modules;
    bool bar = true;
    for (int w : elementWidths(Text, 1)) {
        modules += QString(w, bar ? QLatin1Char('1') : QLatin1Char('0'));
        bar = !bar;
    }
    return modules;
}

void DrawCode39(QPainter& Canvas, const TBarcodeLayout& Layout, const QString& Text)
{
    const int module = std::max(1, Layout.Module);
    const std::vector<int> widths = elementWidths(Text, std::max(0, Layout.Ratio));
    const QFontMetrics metrics(Canvas.font(), Canvas.device());
    // A Height of 100 with a 20 pixel font leaves 80 for the bars; a Height of 10 would leave a
    // negative number, so one pixel is kept.
    const int barsHeight = std::max(1, Layout.Height - metrics.height());
    int x = Layout.TopLeft.x();
    bool bar = true;
    const QColor ink = Canvas.pen().color();
    for (int w : widths) {
        if (bar)
            Canvas.fillRect(QRect(x, Layout.TopLeft.y(), w * module, barsHeight), ink);
        x += w * module;
        bar = !bar;
    }
    // After the loop x is the right edge of the last bar, so the text box is as wide as the
    // symbol. Text wider than that is drawn past the box, not cut.
    const QRect textBox(Layout.TopLeft.x(), Layout.TopLeft.y() + barsHeight, x - Layout.TopLeft.x(),
                        metrics.height());
    Canvas.drawText(textBox, Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, Text);
}
