// Style samples drawn into a rectangle and the line, region and text style dialogs.
#include "engine/view/StyleDialogs.h"
#include "engine/MapEngineError.h"
#include "engine/Style.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleSamples.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>

#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Counts the pixels that are not white inside and outside a rectangle of a white image.
struct Ink {
    // Pixels not pure white that lie within the sample rectangle. Even a faint antialiased edge
    // counts.
    int Inside = 0;
    int Outside = 0;
};

// Runs one sample painter on a fresh white image and splits the changed pixels by where they fell.
// The 90 by 90 image leaves 30 pixels on each side of the sample rectangle, so paint that spills
// over lands on the image and is counted instead of being cut off at its edge.
Ink drawSample(const std::function<void(QPainter&, const QRectF&)>& draw)
{
    QImage img(90, 90, QImage::Format_ARGB32);
    img.fill(Qt::white);
    // Covers pixels 30 to 59 in both directions, 900 in all.
    const QRect r(30, 30, 30, 30);
    {
        // The painter lives in its own block so that painting has ended before the pixels are
        // read.
        QPainter p(&img);
        draw(p, QRectF(r));
    }
    Ink ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                (r.contains(x, y) ? ink.Inside : ink.Outside)++;
    return ink;
}

// Replaces the dialog runner for one scope.
struct RunnerScope {
    explicit RunnerScope(DialogRunner r) { SetDialogRunner(std::move(r)); }
    // Puts in an empty runner, not the one that was set before, so an inner scope does not bring
    // back the outer one when it ends.
    ~RunnerScope() { SetDialogRunner({}); }
};

// Finds a control by its type and object name, which ties these tests to the names the dialogs
// give their controls.
template <class W> W* child(QDialog& d, const char* name)
{
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Picks an entry by the value stored with it, so the tests do not depend on the order or wording
// of the list. A failed assertion leaves just this helper, and the runner that called it goes on.
void selectData(QDialog& d, const char* name, int value)
{
    QComboBox* box = child<QComboBox>(d, name);
    const int at = box->findData(value);
    ASSERT_GE(at, 0) << name << " " << value;
    box->setCurrentIndex(at);
}

} // namespace

// Gives each kind of sample a size well beyond the 30 pixel rectangle, such as 200 for the symbol
// and the text, and checks that nothing is painted outside it.
TEST(StyleSamples, StayWithinTheirRectangle)
{
    Style big;
    big.SetSymbolType(2);
    big.SetSymbolCharacter(34); // filled circle
    big.SetSymbolVectorSize(200);
    big.SetSymbolVectorColor(ColorFromRgb(255, 0, 0));
    big.SetLineStyle(2);
    big.SetLineWidthUnit(0);
    big.SetLineWidth(60);
    big.SetRegionPattern(2);
    big.SetRegionColor(ColorFromRgb(0, 128, 0));
    big.SetRegionBorderStyle(2);
    big.SetRegionBorderWidthUnit(0);
    big.SetRegionBorderWidth(40);
    big.SetTextFontName(QStringLiteral("DejaVu Sans"));
    big.SetTextFontSize(200);

    struct Case {
        const char* What;
        std::function<void(QPainter&, const QRectF&)> Draw;
    };
    const Case cases[] = {
        {"symbol", [&](QPainter& p, const QRectF& r) { DrawSymbolSample(big, p, r); }},
        {"line", [&](QPainter& p, const QRectF& r) { DrawLineSample(big, p, r); }},
        {"region", [&](QPainter& p, const QRectF& r) { DrawRegionSample(big, p, r); }},
        {"text", [&](QPainter& p, const QRectF& r) { DrawTextSample(big, p, r, QStringLiteral("Aa")); }},
    };
    for (const Case& c : cases) {
        const Ink ink = drawSample(c.Draw);
        // Without a minimum of ink inside, a sample that drew nothing at all would pass the check
        // for the outside.
        EXPECT_GT(ink.Inside, 20) << c.What;
        EXPECT_EQ(ink.Outside, 0) << c.What;
    }
}

TEST(StyleSamples, NothingIsDrawnForNoneAndTheFillTakesItsColour)
{
    Style s;
    s.SetLineStyle(0);
    EXPECT_EQ(drawSample([&](QPainter& p, const QRectF& r) { DrawLineSample(s, p, r); }).Inside, 0);

    s.SetRegionPattern(2);
    s.SetRegionColor(ColorFromRgb(0, 0, 255));
    // With no border, the colour found in the middle can come from the fill alone.
    s.SetRegionBorderStyle(0);
    QImage img(30, 30, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawRegionSample(s, p, QRectF(0, 0, 30, 30));
    }
    EXPECT_EQ(img.pixel(15, 15), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255)); // a margin is kept around the square
}

// Runs the same edits twice, first rejected and then accepted, so the answer is the one thing that
// differs between the two calls.
TEST(StyleDialogs, LineDialogSetsTheChosenValuesOnlyWhenConfirmed)
{
    Style s;
    s.SetLineStyle(1);
    s.SetLineColor(0);
    s.SetLineWidthUnit(0);
    s.SetLineWidth(1);
    const Style before = s;
    // The runner captures this by reference, so changing it later changes what the next dialog
    // returns.
    int answer = QDialog::Rejected;
    bool previewShown = false;
    RunnerScope scope([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Стиль линии"));
        // Holds in the second call too, since the cancelled first one must leave the pattern at 1.
        EXPECT_EQ(child<QComboBox>(d, "Pattern")->currentData().toInt(), 1);
        selectData(d, "Pattern", 117);
        child<ColorButton>(d, "Color")->SetValue(ColorFromRgb(10, 20, 30));
        selectData(d, "WidthUnit", 1);
        child<QSpinBox>(d, "Width")->setValue(25);
        // Read after the edits, so the sample must hold a picture once the controls have changed.
        previewShown = !child<QLabel>(d, "Sample")->pixmap().isNull();
        return answer;
    });
    EXPECT_FALSE(PickLine(s));
    EXPECT_EQ(s, before); // cancelled: untouched although the controls changed

    answer = QDialog::Accepted;
    EXPECT_TRUE(PickLine(s));
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(s.LineStyle(), 117);
    EXPECT_EQ(s.LineColor(), ColorFromRgb(10, 20, 30));
    EXPECT_EQ(s.LineWidthUnit(), 1);
    EXPECT_EQ(s.LineWidth(), 25);
    // Other groups are left as they were.
    Style rest = s;
    // Puts the old line values back over the result. If the dialog had changed anything outside
    // the line group, the styles would still differ.
    rest.CopyGroup(before, 1);
    EXPECT_EQ(rest, before);
}

// Opens the dialog on pattern 12, the first one after the gap, then sets every control and checks
// that each value reaches the style.
TEST(StyleDialogs, RegionDialogOffersOnlyExistingPatterns)
{
    Style s;
    s.SetRegionPattern(12);
    RunnerScope scope([&](QDialog& d) {
        QComboBox* pattern = child<QComboBox>(d, "Pattern");
        EXPECT_EQ(pattern->currentData().toInt(), 12);
        // The list skips 9 to 11 and ends at the highest pattern, and findData gives -1 for a
        // value that is not there.
        for (int missing : {9, 10, 11, Style::MaxRegionPattern + 1})
            EXPECT_EQ(pattern->findData(missing), -1) << missing;
        selectData(d, "Pattern", 71);
        child<ColorButton>(d, "Color")->SetValue(ColorFromRgb(1, 2, 3));
        child<ColorButton>(d, "BackColor")->SetValue(ColorFromRgb(4, 5, 6));
        child<QCheckBox>(d, "Transparent")->setChecked(true);
        // The border is switched off before its colour, unit and width are set. All three must
        // still be stored, as the checks below expect.
        selectData(d, "BorderPattern", 0);
        child<ColorButton>(d, "BorderColor")->SetValue(ColorFromRgb(7, 8, 9));
        selectData(d, "BorderWidthUnit", 0);
        child<QSpinBox>(d, "BorderWidth")->setValue(3);
        return QDialog::Accepted;
    });
    ASSERT_TRUE(PickRegion(s));
    EXPECT_EQ(s.RegionPattern(), 71);
    EXPECT_EQ(s.RegionColor(), ColorFromRgb(1, 2, 3));
    EXPECT_EQ(s.RegionBackColor(), ColorFromRgb(4, 5, 6));
    EXPECT_TRUE(s.RegionTransparent());
    EXPECT_EQ(s.RegionBorderStyle(), 0);
    EXPECT_EQ(s.RegionBorderColor(), ColorFromRgb(7, 8, 9));
    EXPECT_EQ(s.RegionBorderWidthUnit(), 0);
    EXPECT_EQ(s.RegionBorderWidth(), 3);
}

// The font name must pass through the dialog unchanged when the runner edits everything but the
// font.
TEST(StyleDialogs, TextDialogKeepsAFontTheMachineLacks)
{
    Style s;
    s.SetTextFontName(QStringLiteral("Нет Такого Шрифта"));
    s.SetTextFontSize(10);
    s.SetTextFontOpaque(true);
    RunnerScope scope([&](QDialog& d) {
        EXPECT_EQ(child<QFontComboBox>(d, "Font")->currentText(), QStringLiteral("Нет Такого Шрифта"));
        // The background list stands for two flags of the style: an opaque background shows as
        // entry 2, and entry 1, chosen below, must turn the halo on and opaque off.
        EXPECT_EQ(child<QComboBox>(d, "Background")->currentIndex(), 2);
        child<QSpinBox>(d, "Size")->setValue(14);
        child<QCheckBox>(d, "Bold")->setChecked(true);
        child<QCheckBox>(d, "StrikeOut")->setChecked(true);
        child<ColorButton>(d, "Color")->SetValue(ColorFromRgb(200, 0, 0));
        child<QComboBox>(d, "Background")->setCurrentIndex(1);
        child<ColorButton>(d, "BackColor")->SetValue(ColorFromRgb(255, 255, 0));
        return QDialog::Accepted;
    });
    ASSERT_TRUE(PickText(s));
    EXPECT_EQ(s.TextFontName(), QStringLiteral("Нет Такого Шрифта"));
    EXPECT_EQ(s.TextFontSize(), 14);
    EXPECT_TRUE(s.TextFontBold());
    EXPECT_TRUE(s.TextFontStrikeOut());
    // The runner leaves italic alone, so this would catch a mix-up with the bold or strike-out
    // box.
    EXPECT_FALSE(s.TextFontItalic());
    EXPECT_EQ(s.TextFontColor(), ColorFromRgb(200, 0, 0));
    EXPECT_TRUE(s.TextFontHalo());
    EXPECT_FALSE(s.TextFontOpaque());
    EXPECT_EQ(s.TextFontBackColor(), ColorFromRgb(255, 255, 0));

    // Another font chosen from the list replaces the name.
    RunnerScope other([&](QDialog& d) {
        // The name is entered as text and no list entry is selected, so the dialog has to pick up
        // a change made through the text.
        child<QFontComboBox>(d, "Font")->setEditText(QStringLiteral("DejaVu Sans"));
        return QDialog::Accepted;
    });
    ASSERT_TRUE(PickText(s));
    EXPECT_EQ(s.TextFontName(), QStringLiteral("DejaVu Sans"));
}
