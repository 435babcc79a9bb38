/*
 * Checks JustifyText, which wraps a text to a box and widens the lines with extra blanks until
 * they fill the width. The result is one string in which both wrapped lines and paragraphs end
 * with a carriage return. ExpectFilled therefore walks the source paragraphs and the result lines
 * side by side, measuring with the same font and device as the call. The other tests cover what
 * must not be widened, the form that takes a painter, and the influence of a report setting.
 */
#include "core/base/JustifyText.h"

#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString WithoutBlanks(QString S)
{
    return S.remove(QLatin1Char(' '));
}

class JustifyTextTest : public testing::Test {
protected:
    // The image is only measured against and never painted on, so its size does not matter, but
    // its resolution does.
    JustifyTextTest() : device(10, 10, QImage::Format_RGB32)
    {
        device.setDotsPerMeterX(3780); // 96 dpi
        device.setDotsPerMeterY(3780);
        font = QFont(QStringLiteral("Liberation Serif"));
        font.setPixelSize(16);
    }

    // Every line that is not the last of its paragraph has the line width to within one blank,
    // its trailing blank included; the last lines are as wrapped.
    void ExpectFilled(const QString& Text, const QString& Result, int LineWidth)
    {
        const QFontMetricsF metrics(font, &device);
        const double blank = metrics.horizontalAdvance(QLatin1Char(' '));
        const QStringList lines = Result.split(QLatin1Char('\r'));
        const QStringList paragraphs = Text.split(QLatin1Char('\r'));
        int line = 0;
        int justified = 0;
        for (const QString& paragraph : paragraphs) {
            SCOPED_TRACE(paragraph.toStdString());
            const QString target = WithoutBlanks(paragraph);
            // Wrapped lines and paragraphs end with the same character, so the result alone does
            // not show where a paragraph stops. Lines are gathered here until they hold as many
            // characters, blanks aside, as the paragraph.
            QString seen;
            for (;;) {
                // Guards the index and ends the loop when the result has too few lines. It leaves
                // only this helper, not the calling test.
                ASSERT_LT(line, lines.size());
                const QString& l = lines[line++];
                seen += WithoutBlanks(l);
                // Not a test for equality: with surplus characters the loop still ends, and the
                // comparison below reports them.
                const bool last = seen.size() >= target.size();
                const QStringList words = l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // A line of one word has no gap that could take a blank, so its width is not
                // checked.
                if (!last && words.size() >= 2) {
                    const double width = metrics.horizontalAdvance(l);
                    // Blanks are added whole, so a line rarely meets the width exactly. With a
                    // blank of 4 pixels and a width of 260, anything above 256 and up to 264
                    // passes.
                    EXPECT_GT(width, LineWidth - blank) << "[" << l.toStdString() << "]";
                    EXPECT_LE(width, LineWidth + blank) << "[" << l.toStdString() << "]";
                    ++justified;
                }
                if (last)
                    break;
            }
            // No character but blanks was added, removed or moved.
            EXPECT_EQ(seen, target);
        }
        EXPECT_EQ(line, lines.size());
        // Without this the check would also pass for a text in which no line was measured.
        EXPECT_GT(justified, 3);
    }

    QImage device;
    QFont font;
};

// Three paragraphs for three cases: one that wraps, one short enough to stay on a single line, and
// one with an indent and repeated blanks inside.
const char* const Sample =
    "Земельный участок расположен в границах населённого пункта и предназначен для ведения личного "
    "крестьянского хозяйства согласно решению сельского совета.\r"
    "Короткий абзац.\r"
    "  Абзац с отступом и  двойными   пробелами внутри, который тоже должен занять несколько строк "
    "при заданной ширине рамки текста.";

TEST_F(JustifyTextTest, FillsEveryLineButAParagraphsLastToTheWidth)
{
    const QString text = QString::fromUtf8(Sample);
    for (const int width : {180, 260, 400}) {
        SCOPED_TRACE(width);
        const QString result = JustifyText(font, &device, width, width, 500, true, text);
        ExpectFilled(text, result, width);
        // The last line of each paragraph is left as wrapped: the short paragraph is whole.
        EXPECT_TRUE(result.split(QLatin1Char('\r')).contains(QStringLiteral("Короткий абзац.")));
    }
}

TEST_F(JustifyTextTest, KeepsLeadingBlanksAndTheLastLineAsTheyAre)
{
    const QString text = QString::fromUtf8("  Первое  второе третье четвёртое пятое шестое седьмое  восьмое");
    const QString result = JustifyText(font, &device, 200, 200, 100, true, text);
    const QStringList lines = result.split(QLatin1Char('\r'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("  Первое ")));
    // A third blank would mean that the indent had been widened like a gap between words.
    EXPECT_FALSE(lines.first().startsWith(QStringLiteral("   ")));
    // The doubled blank survives on the paragraph's last line only.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("седьмое  восьмое")));
}

TEST_F(JustifyTextTest, OneWordLinesAndUnwrappedTextStayAsTheyAre)
{
    // A box that holds one word per line: nothing to spread.
    const QString words = QStringLiteral("Кадастр участок граница");
    const QFontMetricsF metrics(font, &device);
    double widest = 0;
    for (const QString& w : words.split(QLatin1Char(' ')))
        widest = std::max(widest, metrics.horizontalAdvance(w + QLatin1Char(' ')));
    // The cast drops the fraction and the two pixels make up for it: 71.6 becomes 71 and then 73.
    // Cutting alone could leave the box narrower than the widest word with its blank.
    const int box = static_cast<int>(widest) + 2;
    // The blank at which a line was broken stays at its end, so only the last word has none.
    EXPECT_EQ(JustifyText(font, &device, box, box, 100, true, words),
              QStringLiteral("Кадастр \rучасток \rграница"));

    // Without word wrapping every paragraph is one line, and so its own last line.
    const QString text = QStringLiteral("Одна  строка  текста\nвторая строка\r\nтретья");
    // A line feed and a CR LF pair both come out as a single carriage return, and the width of 50
    // has no effect.
    EXPECT_EQ(JustifyText(font, &device, 50, 50, 100, false, text),
              QStringLiteral("Одна  строка  текста\rвторая строка\rтретья"));

    EXPECT_EQ(JustifyText(font, &device, 100, 100, 100, true, QString()), QString());
    // The empty paragraph in the middle is kept, while the break at the very end does not open
    // another line.
    EXPECT_EQ(JustifyText(font, &device, 100, 100, 100, true, QStringLiteral("а\r\rб\r")),
              QStringLiteral("а\r\rб"));
}

TEST_F(JustifyTextTest, PainterFormMeasuresWithThePaintersFontAndDevice)
{
    QImage page(600, 800, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811); // 300 dpi: the same font is three times as wide in pixels
    page.setDotsPerMeterY(11811);
    QPainter painter(&page);
    QFont pointFont(QStringLiteral("Liberation Sans"));
    // The size is in points so that it depends on the device: 10 points are about 42 pixels at 300
    // dpi and 13 at 96 dpi. A pixel size would measure alike on both, and the inequality below
    // could not hold.
    pointFont.setPointSize(10);
    painter.setFont(pointFont);
    const QString text = QString::fromUtf8(Sample);
    const QString viaPainter = JustifyText(painter, 600, 600, 800, true, text);
    EXPECT_EQ(viaPainter, JustifyText(painter.font(), &page, 600, 600, 800, true, text));
    EXPECT_NE(viaPainter, JustifyText(pointFont, &device, 600, 600, 800, true, text));
    painter.end();
}

TEST_F(JustifyTextTest, RussianCharsetSettingLeavesUnicodeTextAlone)
{
    testsupport::ScratchDir dir;
    const QString ini = dir.file(QStringLiteral("veldmark.ini"));
    ASSERT_TRUE(
        IniWriteString(ini, QStringLiteral("REPORT"), QStringLiteral("RUSCHARSET"), QStringLiteral("1")));
    const QString saved = GlobalVar.Settings.IniFile;
    const QString text = QString::fromUtf8(Sample);
    // Taken while the old settings file is still in force, as the reference for the second call.
    const QString before = JustifyText(font, &device, 260, 260, 500, true, text);
    GlobalVar.Settings.IniFile = ini;
    const QString after = JustifyText(font, &device, 260, 260, 500, true, text);
    GlobalVar.Settings.IniFile = saved;
    EXPECT_EQ(before, after);
    ExpectFilled(text, after, 260);
}

} // namespace
