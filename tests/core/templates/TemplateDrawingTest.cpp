// The template drawing routines: rectangle growth, the frame, the border pen width and the hatched
// region picture, checked pixel by pixel at a scale of 10 pixels per millimetre where the line
// positions are easy to tell.
#include "core/templates/TemplateDrawing.h"
#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateUnits.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPicture>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// Sets a template unit scale for the test and puts the previous one back.
class UnitsScope {
public:
    UnitsScope(double PxPerMm, double LineUnit) : saved_(TemplateUnits())
    {
        TTemplUnits u;
        u.PxPerMmX = u.PxPerMmY = PxPerMm;
        u.LineUnit = LineUnit;
        SetTemplateUnits(u);
    }
    ~UnitsScope() { SetTemplateUnits(saved_); }

private:
    TTemplUnits saved_;
};

TTemplBrush Hatch(int Pattern, qint32 Colour = 0)
{
    TTemplBrush b;
    b.Color = Colour;
    b.Style = quint8(Pattern);
    b.UseBackground = false;
    return b;
}

TTemplBorder NoBorder()
{
    TTemplBorder b;
    b.Style = 5;
    return b;
}

// The picture played on white, with room for the frame lines at W and H.
QImage Play(const QPicture& Picture, int W, int H)
{
    QImage image(W + 1, H + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPicture(0, 0, Picture);
    return image;
}

QImage Region(int Pattern, int W, int H, bool Alt = false)
{
    return Play(CreateRegionMetafile(Hatch(Pattern), QRect(0, 0, W, H), NoBorder(), Alt), W, H);
}

bool Dark(const QImage& I, int X, int Y)
{
    return qGray(I.pixel(X, Y)) < 128;
}

// Columns (or rows) in which every pixel is dark.
QList<int> FullColumns(const QImage& I)
{
    QList<int> found;
    for (int x = 0; x < I.width(); ++x) {
        bool all = true;
        for (int y = 0; y < I.height() && all; ++y)
            all = Dark(I, x, y);
        if (all)
            found << x;
    }
    return found;
}

QList<int> FullRows(const QImage& I)
{
    QList<int> found;
    for (int y = 0; y < I.height(); ++y) {
        bool all = true;
        for (int x = 0; x < I.width() && all; ++x)
            all = Dark(I, x, y);
        if (all)
            found << y;
    }
    return found;
}

} // namespace

TEST(TemplateDrawing, GrowRectGrowsAndShrinksEverySide)
{
    QRect r;
    GrowRect(QRect(10, 20, 30, 40), 2, r);
    EXPECT_EQ(r, QRect(8, 18, 34, 44));
    GrowRect(QRect(10, 20, 30, 40), -2, r);
    EXPECT_EQ(r, QRect(12, 22, 26, 36));
    GrowRect(QRect(10, 20, 30, 40), 0, r);
    EXPECT_EQ(r, QRect(10, 20, 30, 40));
}

TEST(TemplateDrawing, UnitsRoundHalvesToEvenAndTheBorderIsAtLeastOnePixel)
{
    const UnitsScope units(10, 1);
    EXPECT_EQ(MmToPxX(0.25), 2); // 2.5
    EXPECT_EQ(MmToPxX(0.35), 4); // 3.5
    EXPECT_EQ(RoundDiv(5, 2), 2);
    EXPECT_EQ(RoundDiv(7, 2), 4);
    EXPECT_EQ(RoundDiv(7, 0), 0);
    TTemplBorder b;
    b.Width = 0;
    EXPECT_EQ(BorderPenWidth(b), 1);
    b.Width = -3;
    EXPECT_EQ(BorderPenWidth(b), 1);
    b.Width = 0.5;
    EXPECT_EQ(BorderPenWidth(b), 5);
}

TEST(TemplateDrawing, FrameRunsAlongTheFourEdgesAtRightAndBottom)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        DrawFrame(QRect(1, 1, 9, 5), p);
    }
    EXPECT_TRUE(Dark(image, 1, 1));
    EXPECT_TRUE(Dark(image, 10, 1));
    EXPECT_TRUE(Dark(image, 10, 6));
    EXPECT_TRUE(Dark(image, 1, 6));
    EXPECT_TRUE(Dark(image, 5, 6));
    EXPECT_FALSE(Dark(image, 5, 3));
    EXPECT_FALSE(Dark(image, 11, 7));
}

TEST(TemplateDrawing, LineHatchesStandWhereTheirSpacingPutsThem)
{
    const UnitsScope units(10, 1);
    // A 10 x 5 mm region at 1 mm spacing: pattern 5 shows ten vertical lines, pattern 6 five
    // horizontal ones, pattern 3 both.
    const QList<int> tens = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const QImage vertical = Region(5, 100, 50);
    EXPECT_EQ(FullColumns(vertical), tens);
    EXPECT_TRUE(FullRows(vertical).isEmpty());
    const QImage horizontal = Region(6, 100, 50);
    EXPECT_EQ(FullRows(horizontal), QList<int>({10, 20, 30, 40, 50}));
    EXPECT_TRUE(FullColumns(horizontal).isEmpty());

    // The crossed patterns are exactly the union of their two halves.
    const struct {
        int Cross, A, B;
    } unions[] = {{3, 5, 6}, {4, 1, 2}};
    for (const auto& u : unions) {
        SCOPED_TRACE(u.Cross);
        const QImage cross = Region(u.Cross, 100, 50), a = Region(u.A, 100, 50), b = Region(u.B, 100, 50);
        int differing = 0;
        for (int y = 0; y < cross.height(); ++y)
            for (int x = 0; x < cross.width(); ++x)
                differing += Dark(cross, x, y) != (Dark(a, x, y) || Dark(b, x, y));
        EXPECT_EQ(differing, 0);
    }

    // Diagonals every 2 mm: "вправо" from (X, 0) down to the left, "влево" from (X, 0) down to the right.
    const QImage right = Region(1, 100, 50), left = Region(2, 100, 50);
    EXPECT_TRUE(Dark(right, 20, 0) && Dark(right, 10, 10) && Dark(right, 60, 40));
    EXPECT_FALSE(Dark(right, 30, 0) || Dark(right, 20, 10));
    EXPECT_TRUE(Dark(left, 100, 0) && Dark(left, 80, 0) && Dark(left, 90, 10) && Dark(left, 40, 20));
    EXPECT_FALSE(Dark(left, 90, 0) || Dark(left, 80, 10));
}

TEST(TemplateDrawing, DotHatchesPutTheirStrokesRowByRow)
{
    const UnitsScope units(10, 1);
    // Row 1 (y 0) of "Точки" starts at 2 mm, row 2 (y 20) at 1 mm, both every 2 mm, strokes 1 mm long.
    const QImage dots = Region(7, 100, 50);
    EXPECT_TRUE(Dark(dots, 20, 0) && Dark(dots, 20, 9) && Dark(dots, 40, 5));
    EXPECT_FALSE(Dark(dots, 20, 11) || Dark(dots, 10, 5) || Dark(dots, 30, 5));
    EXPECT_TRUE(Dark(dots, 10, 20) && Dark(dots, 30, 25));
    EXPECT_FALSE(Dark(dots, 20, 25));
    // "Точки 2": the same places, strokes of 0.5 mm.
    const QImage dots2 = Region(8, 100, 50);
    EXPECT_TRUE(Dark(dots2, 20, 4));
    EXPECT_FALSE(Dark(dots2, 20, 7));
    // "Точки 3": every row from 1 mm, strokes of 0.5 mm.
    const QImage dots3 = Region(9, 100, 50);
    EXPECT_TRUE(Dark(dots3, 10, 2) && Dark(dots3, 30, 2) && Dark(dots3, 10, 22));
    EXPECT_FALSE(Dark(dots3, 20, 2) || Dark(dots3, 10, 8));
    // "Диагональные точки": odd rows from 1 mm down to the right, even rows from 4 mm down to the left,
    // every 4 mm.
    const QImage diag = Region(10, 100, 50);
    EXPECT_TRUE(Dark(diag, 10, 0) && Dark(diag, 15, 5) && Dark(diag, 50, 0) && Dark(diag, 55, 5));
    EXPECT_TRUE(Dark(diag, 40, 20) && Dark(diag, 35, 25));
    EXPECT_FALSE(Dark(diag, 30, 0) || Dark(diag, 45, 25));
    // No hatch for pattern 0 and for numbers outside the table.
    for (int pattern : {0, 11, 255}) {
        SCOPED_TRACE(pattern);
        const QImage none = Region(pattern, 100, 50);
        EXPECT_EQ(none.convertToFormat(QImage::Format_Grayscale8).constBits()[0], 255);
        EXPECT_TRUE(FullColumns(none).isEmpty());
        bool anyDark = false;
        for (int y = 0; y < none.height(); ++y)
            for (int x = 0; x < none.width(); ++x)
                anyDark = anyDark || Dark(none, x, y);
        EXPECT_FALSE(anyDark);
    }
}

TEST(TemplateDrawing, AltHatchIsTwiceAsDenseWithWiderLines)
{
    const UnitsScope units(10, 2);
    // Runs of full rows: one per line, as thick as the hatch pen (round(2) against round(2.6)).
    auto runs = [](const QList<int>& Rows) {
        QList<int> lengths;
        for (int i = 0; i < Rows.size(); ++i) {
            if (i == 0 || Rows[i] != Rows[i - 1] + 1)
                lengths << 0;
            ++lengths.last();
        }
        return lengths;
    };
    const QList<int> normal = runs(FullRows(Region(6, 100, 50, false)));
    const QList<int> alt = runs(FullRows(Region(6, 100, 50, true)));
    ASSERT_EQ(normal.size(), 5);
    ASSERT_EQ(alt.size(), 10);
    EXPECT_EQ(normal.first(), 2);
    EXPECT_EQ(alt.first(), 3);
}

TEST(TemplateDrawing, BackgroundAndBorderFollowTheirRecords)
{
    const UnitsScope units(10, 1);
    TTemplBrush brush = Hatch(0);
    brush.UseBackground = true;
    brush.BackColor = 0x0000FF; // red in the low byte
    TTemplBorder border;
    border.Color = 0xFF0000; // blue
    border.Width = 0.1;      // 1 pixel
    border.Style = 0;
    const QImage image = Play(CreateRegionMetafile(brush, QRect(0, 0, 40, 20), border, false), 40, 20);
    EXPECT_EQ(QColor(image.pixel(20, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(0, 10)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(40, 10)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(0, 0, 255));
    // Without the background flag the back colour is not painted.
    brush.UseBackground = false;
    const QImage clear = Play(CreateRegionMetafile(brush, QRect(0, 0, 40, 20), border, false), 40, 20);
    EXPECT_EQ(QColor(clear.pixel(20, 10)), QColor(255, 255, 255));
}

TEST(TemplateDrawing, ACoarseScaleStillEndsWithAHatch)
{
    // At 0.1 pixel per millimetre every spacing rounds to 0 pixels.
    const UnitsScope units(0.1, 1);
    for (int pattern = 1; pattern <= 10; ++pattern) {
        SCOPED_TRACE(pattern);
        for (bool alt : {false, true}) {
            const QImage image = Region(pattern, 30, 20, alt);
            bool anyDark = false;
            for (int y = 0; y < 20 && !anyDark; ++y)
                for (int x = 0; x < 30 && !anyDark; ++x)
                    anyDark = Dark(image, x, y);
            EXPECT_TRUE(anyDark);
        }
    }
}

TEST(TemplateDrawing, SystemColoursComeFromThePaletteAndNoColourDrawsNothing)
{
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(TemplateQColor(ReadColorValue(QStringLiteral("clBtnFace"), 0)),
              palette.color(QPalette::Button));
    EXPECT_EQ(TemplateQColor(ReadColorValue(QStringLiteral("clWindow"), 0)), palette.color(QPalette::Base));
    EXPECT_EQ(TemplateQColor(ReadColorValue(QStringLiteral("clWindowText"), 0)),
              palette.color(QPalette::Text));
    EXPECT_EQ(TemplateQColor(ReadColorValue(QStringLiteral("clHighlight"), 0)),
              palette.color(QPalette::Highlight));
    EXPECT_FALSE(TemplateQColor(ReadColorValue(QStringLiteral("clNone"), 0)).isValid());
    EXPECT_EQ(TemplateQColor(0x0080FF), QColor(255, 128, 0));

    // A region of the button colour with no border.
    const UnitsScope units(10, 1);
    TTemplBrush brush = Hatch(1, ReadColorValue(QStringLiteral("clNone"), 0));
    brush.UseBackground = true;
    brush.BackColor = ReadColorValue(QStringLiteral("clBtnFace"), 0);
    TTemplBorder border;
    border.Color = ReadColorValue(QStringLiteral("clNone"), 0);
    const QImage image = Play(CreateRegionMetafile(brush, QRect(0, 0, 40, 20), border, false), 40, 20);
    for (const QPoint& p : {QPoint(20, 10), QPoint(0, 10), QPoint(39, 19), QPoint(3, 3)})
        EXPECT_EQ(QColor(image.pixel(p)), palette.color(QPalette::Button)) << p.x() << "," << p.y();
    EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(Qt::white)); // no frame line
}

TEST(TemplateDrawing, DeviceUnitsFollowTheScreenRule)
{
    SetScreenDotsPerInch(QPointF(96, 96));
    const TTemplUnits printer = DeviceTemplateUnits(600, 300, 25, -4);
    EXPECT_DOUBLE_EQ(printer.PxPerMmX, 600 / 25.4);
    EXPECT_DOUBLE_EQ(printer.MmPerPxY(), 25.4 / 300);
    EXPECT_DOUBLE_EQ(printer.LineUnit, 3.125);
    EXPECT_EQ(printer.PrinterOffsetX, 25);
    EXPECT_EQ(printer.PrinterOffsetY, 0); // a negative offset is none
    EXPECT_DOUBLE_EQ(DeviceTemplateUnits(150, 150, 0, 0).LineUnit, 1.0);
    EXPECT_DOUBLE_EQ(DeviceTemplateUnits(0, -1, 0, 0).PxPerMmX, 96 / 25.4); // no resolution: the screen's
    EXPECT_DOUBLE_EQ(ScreenTemplateUnits().LineUnit, 1.0);
    SetScreenDotsPerInch(QPointF(120, 120));
    EXPECT_DOUBLE_EQ(ScreenTemplateUnits().PxPerMmX, 120 / 25.4);
    EXPECT_DOUBLE_EQ(DeviceTemplateUnits(600, 600, 0, 0).LineUnit, 2.5);
    SetScreenDotsPerInch(std::nullopt);

    const UnitsScope units(10, 1);
    EXPECT_EQ(PxToMmX(25), 2); // 2.5
    EXPECT_EQ(PxToMmY(35), 4); // 3.5
    EXPECT_EQ(RoundHalfEven(1e300), INT_MAX);
    EXPECT_EQ(RoundHalfEven(-1e300), INT_MIN);
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_EQ(MmToPxX(1e12), INT_MAX);
}

TEST(TemplateDrawing, APictureIsStretchedIntoItsTargetOnADeviceOfAnyResolution)
{
    QPicture picture;
    {
        QPainter p(&picture);
        p.fillRect(QRect(0, 0, 5, 5), Qt::black);
    }
    // A picture played on a printer scales itself by the printer's resolution: the target alone
    // must decide, at 96 dpi as at 600.
    for (int dpi : {96, 600}) {
        SCOPED_TRACE(dpi);
        QImage image(40, 40, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        QPainter p(&image);
        StretchDrawPicture(p, QRect(10, 10, 20, 20), picture, QSize(10, 10));
        StretchDrawPicture(p, QRect(0, 0, 40, 40), picture, QSize()); // nothing for no size
        p.end();
        EXPECT_TRUE(Dark(image, 11, 11));
        EXPECT_TRUE(Dark(image, 19, 19));
        EXPECT_FALSE(Dark(image, 21, 21));
        EXPECT_FALSE(Dark(image, 5, 5));
    }
}
