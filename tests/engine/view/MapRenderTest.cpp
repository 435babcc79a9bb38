/*
 * Renders small in-memory maps and checks the result against what the styles, labels and layer
 * settings call for. Most tests set up a view with standardView, add features to memory layers,
 * render, then probe single pixels or count colours in a block; several also pass the image to
 * expectMatchesControl under a name. Label tests run MapRenderer directly instead, because they
 * read the list of shown labels back from it after Render. Settings changed on a map or layer
 * persist through a test, so later renders build on earlier steps. The pattern test needs no map
 * and asks StylePainter for its tiles, paths and pens.
 */
#include "MapRenderTestUtil.h"

#include "engine/view/StylePainter.h"

using namespace engine;
using namespace rendertest;

namespace {

Style vectorSymbol(int n, qint32 colour, int size)
{
    Style s;
    // Type 2 goes with the vector setters below, which take their own colour and size; the font
    // symbol in the mixed test uses type 0 and the font setters instead.
    s.SetSymbolType(2);
    s.SetSymbolCharacter(n);
    s.SetSymbolVectorColor(colour);
    s.SetSymbolVectorSize(size);
    return s;
}

// Style colours go through ColorFromRgb, while expected pixels are written as 0xRRGGBB literals.
// White and black appear as plain 0xFFFFFF and 0 because they read the same in either byte order.
const qint32 Red = ColorFromRgb(255, 0, 0), Green = ColorFromRgb(0, 160, 0), Blue = ColorFromRgb(0, 0, 255);
const qint32 Yellow = ColorFromRgb(255, 255, 0);

} // namespace

TEST(MapRender, RegionsInTheirStyles)
{
    Map m;
    // The view maps 100 units onto 200 pixels with y pointing down, so pixel = (2x, 2(100 - y)).
    // The first square's centre (25, 75) therefore lands on pixel (50, 50).
    standardView(m);
    Layer& l = memoryLayer(m, QStringLiteral("regions"));
    l.AddFeature(square(5, 55, 40, regionStyle(2, Red, 0xFFFFFF, false, 1, 1))); // solid
    l.AddFeature(square(55, 55, 40, regionStyle(5, Blue, Yellow, false, 2, 1))); // hatch on yellow
    l.AddFeature(square(5, 5, 40, regionStyle(8, Green, 0xFFFFFF, true, 1, 3))); // transparent grid
    l.AddFeature(square(55, 5, 40, regionStyle(0, 0, 0xFFFFFF, false, 5, 2)));   // no fill, dashed
    const QImage img = render(m);
    // Solid red inside the first square; its 1-pixel black border on the edge.
    EXPECT_EQ(at(img, 50, 50), 0xFF0000u);
    // Hatched square: both the pattern colour and the yellow background occur inside.
    bool blue = false, yellow = false, white = false;
    // The second square covers pixels 110 to 190 across and 10 to 90 down. Scanning 10 pixels
    // inside that keeps the border out of the colour search.
    for (int x = 120; x < 180; ++x)
        for (int y = 20; y < 80; ++y) {
            blue |= at(img, x, y) == 0x0000FFu;
            yellow |= at(img, x, y) == 0xFFFF00u;
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(yellow);
    // Transparent grid: white background shows through, and green lines are drawn.
    bool green = false;
    // The third square covers pixels 10 to 90 across and 110 to 190 down, so this block again
    // stays 10 pixels clear of the edge. White found here can't come from outside the square.
    for (int x = 20; x < 80; ++x)
        for (int y = 120; y < 180; ++y) {
            green |= at(img, x, y) == 0x00A000u;
            white |= at(img, x, y) == 0xFFFFFFu;
        }
    EXPECT_TRUE(green);
    EXPECT_TRUE(white);
    // No fill: the inside of the fourth square stays background.
    EXPECT_EQ(at(img, 150, 150), 0xFFFFFFu);
    expectMatchesControl(img, QStringLiteral("regions"));
}

TEST(MapRender, LinesSymbolsTextsMultipointsAndCollections)
{
    Map m;
    standardView(m);
    Layer& l = memoryLayer(m, QStringLiteral("mixed"));
    l.AddFeature(line({{5, 95}, {45, 95}}, lineStyle(1, 0, 1)));
    l.AddFeature(line({{5, 88}, {45, 88}}, lineStyle(5, Red, 3)));
    l.AddFeature(line({{5, 80}, {45, 80}}, lineStyle(14, Blue, 20, 1))); // 2 pt dash-dot
    l.AddFeature(line({{5, 70}, {45, 70}}, lineStyle(70, Green, 2)));    // a double pattern
    Feature smooth = line({{5, 55}, {15, 65}, {25, 55}, {35, 65}, {45, 55}}, lineStyle(1, Red, 2));
    // The flag is set on the feature before it is added, so the layer receives a line already
    // marked smooth.
    smooth.SetSmooth(true);
    l.AddFeature(smooth);
    // Vector symbols 31..67 in a grid.
    for (int n = 31; n <= 67; ++n) {
        const int i = n - 31;
        // Seven symbols per row, with integer division giving the row. For n = 40, i = 9, so it
        // takes column 2 of row 1 at (68, 87) and is blue because i is odd.
        l.AddFeature(symbol(55 + (i % 7) * 6.5, 95 - (i / 7) * 8, vectorSymbol(n, i % 2 ? Blue : Red, 9)));
    }
    // Font symbol.
    Style fs;
    fs.SetSymbolType(0);
    fs.SetSymbolFontName(QStringLiteral("DejaVu Sans"));
    fs.SetSymbolCharacter(0x263A);
    fs.SetSymbolFontSize(16);
    fs.SetSymbolFontColor(Green);
    l.AddFeature(symbol(95, 45, fs));
    // Texts: plain, boxed and rotated, halo with shadow.
    Style t1;
    t1.SetTextFontName(QStringLiteral("Liberation Sans"));
    t1.SetTextFontColor(Blue);
    l.AddFeature(text(5, 40, QStringLiteral("Участок"), 5, 0, 3, t1));
    // Copying t1 carries over the font and the blue text. t3 below also starts from t1, not t2, so
    // it doesn't inherit the opaque box.
    Style t2 = t1;
    t2.SetTextFontOpaque(true);
    t2.SetTextFontBackColor(Yellow);
    l.AddFeature(text(25, 25, QStringLiteral("Box"), 6, 30, 0, t2));
    Style t3 = t1;
    t3.SetTextFontHalo(true);
    t3.SetTextFontBackColor(Yellow);
    t3.SetTextFontShadow(true);
    t3.SetTextFontBold(true);
    l.AddFeature(text(5, 8, QStringLiteral("Halo"), 7, 0, 3, t3));
    // Multipoint and collection.
    GeometryData mp;
    mp.Type = FeatureType::MultiPoint;
    mp.Parts << PointList{{60, 30}, {70, 30}, {80, 30}};
    l.AddFeature(Feature(mp, vectorSymbol(34, Red, 8)));
    GeometryData col;
    col.Type = FeatureType::Collection;
    // Only the geometries go into the collection, so the styles of the helper features are left
    // behind and the one style given to the collection serves both members.
    col.Members << square(60, 5, 15).Geometry() << line({{60, 22}, {90, 22}}).Geometry();
    Style cs = regionStyle(3, Blue, 0xFFFFFF, true, 1, 1);
    // The region style supplies the fill for the square, and these line settings are added to the
    // same style for the line member.
    cs.SetLineColor(Red);
    cs.SetLineWidth(2);
    l.AddFeature(Feature(col, cs));
    const QImage img = render(m);
    // The plain line is black at its pixel row.
    EXPECT_EQ(at(img, 50, 10), 0x000000u);
    // Symbol 32 (filled square, red) at its place.
    const QPointF s32 = m.MapToScreen(Point(55 + 6.5, 95));
    EXPECT_EQ(at(img, int(s32.x()), int(s32.y())), 0x0000FFu); // n = 32 is odd index: blue
    const QPointF s31 = m.MapToScreen(Point(55, 95));
    EXPECT_EQ(at(img, int(s31.x()), int(s31.y())), 0xFFFFFFu); // 31 is blank
    expectMatchesControl(img, QStringLiteral("mixed"));
}

TEST(MapRender, RotatedMapTurnsObjectsAboutTheCentre)
{
    Map m;
    standardView(m);
    Layer& l = memoryLayer(m, QStringLiteral("r"));
    l.AddFeature(square(40, 70, 20, regionStyle(2, Red, 0xFFFFFF, false, 1, 1)));
    l.AddFeature(line({{50, 50}, {90, 50}}, lineStyle(1, Blue, 3)));
    // Rotation is set after the features are added and before rendering, so the same map
    // coordinates must come out at turned pixels. MapToScreen is called after this as well, which
    // makes it give the rotated positions.
    m.SetRotation(90);
    const QImage img = render(m);
    // The square north of the centre appears where MapToScreen puts it (turned with the map).
    const QPointF c = m.MapToScreen(Point(50, 80));
    EXPECT_EQ(at(img, int(c.x()), int(c.y())), 0xFF0000u);
    const QPointF unrotated(100, 40); // where it would be without rotation
    EXPECT_NE(QPointF(c), unrotated);
    // Checks the drawing itself: (50, 80) would be pixel (100, 40) in the unrotated view, so red
    // there would mean the square had not moved.
    EXPECT_NE(at(img, 100, 40), 0xFF0000u);
    const QPointF e = m.MapToScreen(Point(80, 50));
    // The line is only a few pixels thick, so the position is rounded to the nearest pixel. The
    // square above is wide enough for truncation not to matter.
    EXPECT_EQ(at(img, int(std::round(e.x())), int(std::round(e.y()))), 0x0000FFu);
    expectMatchesControl(img, QStringLiteral("rotated"));
}

TEST(MapRender, LabelAtEveryPositionCode)
{
    Map m;
    standardView(m, 300, 300);
    m.ZoomTo(150, 50, 50);
    for (int pos = 0; pos <= 8; ++pos) {
        // Label position is a property of the layer, so each code needs its own layer with a
        // single point.
        Layer& l = memoryLayer(m, QStringLiteral("p%1").arg(pos), true);
        // Spreads the points over a 3 by 3 grid so that labels don't crowd each other. Position 5
        // gives column 2 and row 1, which is (90, 50).
        const double x = 10 + (pos % 3) * 40, y = 90 - (pos / 3) * 40;
        Feature f = l.AddFeature(symbol(x, y, vectorSymbol(34, Red, 6)));
        // The whole row is read, one cell changed and the row written back, so the other columns
        // keep their values. Index 1 is the column that the label field "name" refers to.
        QList<QVariant> row = l.RowData(f.FeatureKey());
        // The text carries the position code, which lets the checks below recover it from the
        // label without relying on the order of Labels().
        row[1] = QStringLiteral("P%1").arg(pos);
        l.WriteRowData(f.FeatureKey(), row);
        LabelProperties& lp = l.LabelProperties();
        lp.SetDataField(QStringLiteral("name"));
        lp.SetPosition(pos);
        lp.SetOffset(4);
        Style ls;
        ls.SetTextFontName(QStringLiteral("Liberation Sans"));
        ls.SetTextFontSize(10);
        lp.SetStyle(ls);
        l.SetAutoLabel(true);
    }
    // An image built this way starts with undefined pixels, so the later comparison depends on
    // Render covering the full rectangle.
    QImage img(m.Width(), m.Height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    MapRenderer r(m);
    r.Render(p, QRectF(0, 0, m.Width(), m.Height()));
    // Painting must be finished before the image is read for comparison.
    p.end();
    // Without this, missing labels would go unnoticed, since the loop only checks those that are
    // present.
    ASSERT_EQ(r.Labels().size(), 9);
    for (const ShownLabel& s : r.Labels()) {
        const int pos = s.Text.mid(1).toInt();
        const QRectF box = s.Box.boundingRect();
        const QPointF a = s.Anchor;
        // Horizontal: 1,4,6 left of the point; 3,5,8 right; 0,2,7 centred.
        if (pos == 1 || pos == 4 || pos == 6)
            EXPECT_LT(box.right(), a.x()) << pos;
        else if (pos == 3 || pos == 5 || pos == 8)
            EXPECT_GT(box.left(), a.x()) << pos;
        else
            EXPECT_NEAR(box.center().x(), a.x(), 1.0) << pos;
        // Vertical (screen y down): 1,2,3 above; 6,7,8 below; 0,4,5 centred.
        if (pos <= 3 && pos >= 1)
            EXPECT_LT(box.bottom(), a.y()) << pos;
        else if (pos >= 6)
            EXPECT_GT(box.top(), a.y()) << pos;
        else
            EXPECT_NEAR(box.center().y(), a.y(), 1.0) << pos;
    }
    expectMatchesControl(img, QStringLiteral("labels"));
}

TEST(MapRender, LabelThinningByOverlapDuplicateAndMaximum)
{
    Map m;
    standardView(m);
    Layer& l = memoryLayer(m, QStringLiteral("t"), true);
    auto add = [&](double x, double y, const QString& name) {
        Feature f = l.AddFeature(symbol(x, y));
        QList<QVariant> row = l.RowData(f.FeatureKey());
        row[1] = name;
        l.WriteRowData(f.FeatureKey(), row);
    };
    add(50, 50, QStringLiteral("Один"));
    // One map unit is two pixels here, so this label starts almost on top of the first.
    add(51, 50, QStringLiteral("Два"));  // overlaps the first
    add(10, 10, QStringLiteral("Один")); // duplicate text
    add(90, 90, QStringLiteral("Три"));
    l.LabelProperties().SetDataField(QStringLiteral("name"));
    l.SetAutoLabel(true);
    // Renders afresh with a new MapRenderer on each call, so the result reflects the layer's label
    // settings at that moment.
    auto shown = [&] {
        QImage img(m.Width(), m.Height(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        MapRenderer r(m);
        r.Render(p, QRectF(0, 0, m.Width(), m.Height()));
        QStringList t;
        for (const ShownLabel& s : r.Labels())
            t << s.Text;
        return t;
    };
    // With the settings untouched, the earlier feature wins: the second label loses to the overlap
    // and the third to the repeated text.
    EXPECT_EQ(shown(), QStringList({QStringLiteral("Один"), QStringLiteral("Три")}));
    l.LabelProperties().SetOverlap(true);
    l.LabelProperties().SetDuplicate(true);
    EXPECT_EQ(shown().size(), 4);
    // Overlap and duplicates are still allowed from the step above, so the drop from four labels
    // to two comes from the maximum alone.
    l.LabelProperties().SetLabelMax(2);
    EXPECT_EQ(shown().size(), 2);
    // Out of the label zoom range nothing is labelled.
    l.LabelProperties().SetLabelZoom(true);
    // The standard view's zoom lies outside 1 to 10. Two labels were shown just before, so an
    // empty list can only come from this range.
    l.LabelProperties().SetLabelZoomMin(1);
    l.LabelProperties().SetLabelZoomMax(10);
    EXPECT_TRUE(shown().isEmpty());
}

TEST(MapRender, SelectionDrawnOverItsLayer)
{
    Map m;
    standardView(m);
    Layer& l = memoryLayer(m, QStringLiteral("s"));
    l.AddFeature(square(10, 10, 30, regionStyle(2, Yellow, 0xFFFFFF, false, 1, 1)));
    // The feature returned by AddFeature is kept because the selection is given that one, not the
    // local square it was made from.
    Feature sel = l.AddFeature(square(60, 60, 30, regionStyle(2, Yellow, 0xFFFFFF, false, 1, 1)));
    // Runs along pixel row 100, between the two sampled blocks, so it can't affect either count.
    l.AddFeature(line({{5, 50}, {95, 50}}, lineStyle(1, 0, 1)));
    l.Selection().Add(sel);
    const QImage img = render(m);
    // Inside the selected square the highlight hatch shows; the other square stays plain yellow.
    int highlighted = 0, plain = 0;
    for (int x = 125; x < 175; ++x)
        for (int y = 25; y < 75; ++y)
            highlighted += qBlue(img.pixel(x, y)) > 200 && qRed(img.pixel(x, y)) < 100;
    for (int x = 25; x < 75; ++x)
        for (int y = 125; y < 175; ++y)
            plain += at(img, x, y) == 0xFFFF00u;
    EXPECT_GT(highlighted, 100);
    // The block is 5 pixels inside the square on every side, so all 2500 pixels must be yellow; a
    // single highlight pixel would fail it.
    EXPECT_EQ(plain, 50 * 50);
    expectMatchesControl(img, QStringLiteral("selection"));
}

TEST(MapRender, LayerOrderVisibilityZoomRangeAndOverride)
{
    Map m;
    standardView(m);
    Layer& bottom = memoryLayer(m, QStringLiteral("bottom"));
    bottom.AddFeature(square(20, 20, 60, regionStyle(2, Red, 0xFFFFFF, false, 1, 1)));
    Layer& top = memoryLayer(m, QStringLiteral("top")); // added at position 1 = top
    top.AddFeature(square(40, 40, 20, regionStyle(2, Blue, 0xFFFFFF, false, 1, 1)));
    // Pixel (100, 100) is map point (50, 50), which lies in both squares, so its colour tells
    // which layer was drawn last.
    EXPECT_EQ(at(render(m), 100, 100), 0x0000FFu);
    top.SetVisible(false);
    EXPECT_EQ(at(render(m), 100, 100), 0xFF0000u);
    top.SetVisible(true);
    top.SetZoomLayer(true);
    // The current zoom is below this range, so the layer is hidden by zoom although it is visible
    // again.
    top.SetZoomMin(1000);
    top.SetZoomMax(5000);
    EXPECT_EQ(at(render(m), 100, 100), 0xFF0000u);
    // The zoom limit has to go first, or the top layer would stay hidden and the override could
    // not be seen.
    top.SetZoomLayer(false);
    top.SetOverrideStyle(true);
    top.SetStyle(regionStyle(2, Green, 0xFFFFFF, false, 1, 1));
    EXPECT_EQ(at(render(m), 100, 100), 0x00A000u);
    // The cosmetic layer is drawn over every other layer wherever it stands.
    Layer& cosmetic =
        m.Layers().CreateLayer(QStringLiteral("Косметический слой"), QString(), m.Layers().Count() + 1);
    cosmetic.AddFeature(square(45, 45, 10, regionStyle(2, Yellow, 0xFFFFFF, false, 1, 1)));
    EXPECT_EQ(at(render(m), 100, 100), 0xFFFF00u);
}

TEST(MapRender, UserDrawnLayerAtItsPlaceAndScaledTarget)
{
    Map m;
    standardView(m);
    Layer& bottom = memoryLayer(m, QStringLiteral("bottom"));
    bottom.AddFeature(square(0, 0, 100, regionStyle(2, Red, 0xFFFFFF, false, 0, 1)));
    // Goes in at position 1, above the bottom layer. The next memory layer then takes position 1
    // and leaves this one in the middle.
    m.Layers().AddUserDrawLayer(QStringLiteral("GEOCONTAINER: x"), 1);
    Layer& top = memoryLayer(m, QStringLiteral("top"));
    top.AddFeature(square(40, 40, 20, regionStyle(2, Blue, 0xFFFFFF, false, 0, 1)));
    int calls = 0;
    QRectF seen;
    MapRenderer r(m);
    // The callback writes to calls and seen by reference; both are declared before the renderer,
    // so they outlive it.
    r.SetUserDraw([&](Layer& l, QPainter& p, const QRectF& rect) {
        ++calls;
        EXPECT_EQ(l.Name(), QStringLiteral("GEOCONTAINER: x"));
        seen = rect;
        p.fillRect(rect, Qt::green);
    });
    // A target twice the view's size: the layout is the view's, scaled.
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    r.Render(p, QRectF(0, 0, 400, 400));
    p.end();
    EXPECT_EQ(calls, 1);
    // The callback gets its rectangle in view units, 200 by 200, even though the target is 400 by
    // 400. Filling it still reaches pixel (20, 20) and beyond because the painter is scaled.
    EXPECT_EQ(seen, QRectF(0, 0, 200, 200));
    EXPECT_EQ(at(img, 20, 20), 0x00FF00u);   // user layer over the bottom layer
    // At four pixels per unit the top square covers pixels 160 to 240, so (200, 200) is its
    // centre.
    EXPECT_EQ(at(img, 200, 200), 0x0000FFu); // top layer over the user layer
}

TEST(MapRender, PatternsAndSymbolsAreOurOwnDrawing)
{
    // Every brush pattern gives a tile with both colours; every vector symbol but 31 has a shape.
    for (int p = 3; p <= Style::MaxRegionPattern; ++p) {
        if (!Style::IsValidRegionPattern(p))
            continue;
        const QImage t = StylePainter::PatternTile(p, Qt::black, Qt::white, false);
        ASSERT_FALSE(t.isNull()) << p;
        int black = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                black += (t.pixel(x, y) & 0xFFFFFF) == 0;
        EXPECT_GT(black, 0) << p;
        // The scan covers 8 by 8 pixels, so 64 black ones would mean the background colour never
        // appears.
        EXPECT_LT(black, 64) << p;
    }
    EXPECT_TRUE(StylePainter::VectorSymbolPath(31).isEmpty());
    for (int n = 32; n <= Style::LastVectorSymbol; ++n)
        EXPECT_FALSE(StylePainter::VectorSymbolPath(n).isEmpty()) << n;
    // Distinct pen patterns give distinct dash patterns.
    QSet<QString> seen;
    for (int p = 2; p <= Style::MaxLinePattern; ++p) {
        const QPen pen = StylePainter::PatternPen(p, Qt::black, 2);
        QString key;
        for (qreal d : pen.dashPattern())
            key += QString::number(d) + QLatin1Char(',');
        // A double pattern may share its dashes with a single one, so the suffix keeps them apart,
        // as in "4,2," and "4,2,d".
        key += StylePainter::IsDoublePattern(p) ? QStringLiteral("d") : QString();
        seen.insert(key);
    }
    // The set drops repeated keys, so this asks for at least 60 different patterns and still lets
    // some coincide.
    EXPECT_GE(seen.size(), 60);
}

TEST(MapRender, LabelTextFromAnExpression)
{
    Map m;
    standardView(m);
    Layer& l = memoryLayer(m, QStringLiteral("x"), true);
    Feature f = l.AddFeature(symbol(50, 50));
    QList<QVariant> row = l.RowData(f.FeatureKey());
    // Index 0 is the ID column and index 1 is name, as the expected labels below show.
    row[0] = 7;
    row[1] = QStringLiteral("сад");
    l.WriteRowData(f.FeatureKey(), row);
    l.SetAutoLabel(true);
    auto shown = [&](const QString& field) {
        // The field is replaced before each render, so one layer and one row serve all four cases.
        l.LabelProperties().SetDataField(field);
        QImage img(m.Width(), m.Height(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        MapRenderer r(m);
        r.Render(p, QRectF(0, 0, m.Width(), m.Height()));
        QStringList t;
        for (const ShownLabel& s : r.Labels())
            t << s.Text;
        return t;
    };
    // The data field is evaluated as an expression: a quoted literal joined to a column value.
    EXPECT_EQ(shown(QStringLiteral("\"Уч. \" + name")), QStringList({QStringLiteral("Уч. сад")}));
    // A bare column name works too, and the integer 7 comes out as text.
    EXPECT_EQ(shown(QStringLiteral("ID")), QStringList({QStringLiteral("7")}));
    // An unknown column or a string with no closing quote yields no label at all, while the render
    // itself still completes.
    EXPECT_TRUE(shown(QStringLiteral("nosuchfield")).isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("\"unclosed")).isEmpty());
}
