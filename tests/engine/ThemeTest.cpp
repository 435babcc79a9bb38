// Themes and legends: classes computed from the rows, the collection's rules, the legend hit test,
// the drawing of every kind over its layer (pixel probes) and the settings dialogs.
#include "view/MapRenderTestUtil.h"

#include "engine/view/ThemeDialogs.h"
#include "engine/view/ThemePainter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>

using namespace engine;
using namespace rendertest;

namespace {

// Colours are held with red in the low byte and blue in the high one, the reverse of the usual
// RRGGBB notation. The midpoint of Green and Blue is therefore about 0x808000, the value one of
// the pixel probes expects.
constexpr qint32 Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

// Builds an in-memory layer and registers a dataset over it under the same name, which is the name
// datasetOf looks up. The order in which the fields are added fixes the column positions that
// addRow writes to: id 0, a 1, b 2, kind 3. The map holds the layer, so the returned reference
// must not outlive it.
Layer& valueLayer(Map& m, const QString& name = QStringLiteral("parcels"))
{
    LayerInfo info(LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), name);
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    Fields f;
    f.AddIntegerField(QStringLiteral("id"));
    f.AddFloatField(QStringLiteral("a"));
    f.AddFloatField(QStringLiteral("b"));
    f.AddStringField(QStringLiteral("kind"), 20);
    info.AddParameter(QStringLiteral("Fields"), f);
    Layer& l = m.Layers().Add(info, 1);
    m.Datasets().Add(6, l, name);
    return l;
}

// Returns the feature key, which is what BinOf expects. In a fresh layer the tests count on the
// keys running 1, 2, 3 in the order of the calls.
int addRow(Layer& l, const Feature& f, int id, double a, double b, const QString& kind)
{
    // The feature has to be stored first, because its row is read and written by the key that the
    // stored copy carries.
    const Feature stored = l.AddFeature(f);
    QList<QVariant> row = l.RowData(stored.FeatureKey());
    row[0] = id;
    row[1] = a;
    row[2] = b;
    // An empty kind is written as a null and not as empty text, so that a test can have a row
    // without a value.
    row[3] = kind.isEmpty() ? QVariant() : QVariant(kind);
    l.WriteRowData(stored.FeatureKey(), row);
    return stored.FeatureKey();
}

// The fill is white like the empty background of the image, so a coloured pixel inside a region
// can only come from the theme under test.
Style plainRegion()
{
    Style s;
    s.SetRegionPattern(2);
    s.SetRegionColor(0xFFFFFF);
    s.SetRegionBorderStyle(1);
    s.SetRegionBorderColor(0);
    return s;
}

// Compares channel by channel after turning the map colour into a QColor, since the pixel and the
// map constant order their bytes differently. With 0x808000 and a tolerance of 60, green and blue
// may each lie in 68..188 and red in 0..60, so neither pure end colour of the ramp passes.
bool near(QRgb p, qint32 colour, int tol = 40)
{
    const QColor c = ColorToQColor(colour);
    return std::abs(qRed(p) - c.red()) <= tol && std::abs(qGreen(p) - c.green()) <= tol &&
           std::abs(qBlue(p) - c.blue()) <= tol;
}

Dataset& datasetOf(Map& m, const QString& name = QStringLiteral("parcels"))
{
    return m.Datasets().Item(name);
}

} // namespace

TEST(Themes, RangeClassesByEqualCountAndEqualWidth)
{
    Map m;
    Layer& l = valueLayer(m);
    // Keys 1 to 10 carry the values 10 to 100, so a key and its value differ by a factor of ten in
    // the checks below.
    for (int i = 1; i <= 10; ++i)
        addRow(l, symbol(i, i), i, i * 10.0, 0, QString());
    Theme& t = datasetOf(m).Themes().Add(0, QStringLiteral("a"), QStringLiteral("T"));
    struct Case {
        int method, count;
        QList<double> lows;
        QList<int> counts;
    };
    // Method 0 puts equal numbers of rows in the classes and method 1 makes them equally wide. For
    // width with 3 classes the step is (100 - 10) / 3 = 30, giving lows 10, 40 and 70. A value on
    // a boundary goes to the upper class, so 40 is counted in the second, while 100 stays in the
    // last, which therefore holds four rows.
    const Case cases[] = {
        {0, 5, {10, 30, 50, 70, 90}, {2, 2, 2, 2, 2}},
        {1, 5, {10, 28, 46, 64, 82}, {2, 2, 2, 2, 2}},
        {1, 3, {10, 40, 70}, {3, 3, 4}},
        {0, 1, {10}, {10}},
    };
    for (const Case& c : cases) {
        t.SetRangeMethod(c.method);
        t.SetRangeCount(c.count);
        // The setters take effect at the next call of Bins(), so one theme can serve all the cases
        // in turn.
        const QList<Theme::Bin> bins = t.Bins();
        // A wrong number of classes has to stop the test here, because the loop below indexes the
        // expected lists by the same i.
        ASSERT_EQ(bins.size(), c.lows.size()) << c.method << "/" << c.count;
        for (int i = 0; i < bins.size(); ++i) {
            EXPECT_NEAR(bins[i].Low, c.lows[i], 1e-9) << c.method << "/" << c.count << " #" << i;
            EXPECT_EQ(bins[i].Count, c.counts[i]) << c.method << "/" << c.count << " #" << i;
        }
        EXPECT_DOUBLE_EQ(bins.last().High, 100.0);
        // The ramp runs from the start colour to the end colour.
        EXPECT_EQ(bins.first().Color, t.StartColor());
        // With a single class the start colour wins, and there is no separate last class that
        // could show the end colour.
        if (bins.size() > 1) {
            EXPECT_EQ(bins.last().Color, t.EndColor());
        }
    }
    // The largest value belongs to the last class, the smallest to the first.
    t.SetRangeCount(5);
    t.Bins();
    // The argument is a feature key and not a value: key 10 holds the value 100. The result is a
    // class index counted from 0.
    EXPECT_EQ(t.BinOf(10), 4);
    EXPECT_EQ(t.BinOf(1), 0);
}

// Two themes over the same column differ only in the last argument of Add, so any difference after
// the new row comes from that flag.
TEST(Themes, RangesFollowTheTableUnlessMadeOnce)
{
    Map m;
    Layer& l = valueLayer(m);
    for (int i = 1; i <= 4; ++i)
        addRow(l, symbol(i, i), i, i, 0, QString());
    Themes& ts = datasetOf(m).Themes();
    Theme& live = ts.Add(0, QStringLiteral("a"), QStringLiteral("live"));
    // Passing false makes the classes once and keeps them, where the default recomputes them from
    // the rows.
    Theme& fixed = ts.Add(0, QStringLiteral("a"), QStringLiteral("fixed"), false);
    live.SetRangeCount(2);
    EXPECT_DOUBLE_EQ(live.Bins().last().High, 4);
    EXPECT_DOUBLE_EQ(fixed.Bins().last().High, 4);
    // The value 100 lies far beyond the old range 1..4, so the live classes must stretch to take
    // it in while the fixed ones have no place for it.
    const int key = addRow(l, symbol(9, 9), 9, 100, 0, QString());
    EXPECT_DOUBLE_EQ(live.Bins().last().High, 100);
    EXPECT_DOUBLE_EQ(fixed.Bins().last().High, 4);
    EXPECT_GE(live.BinOf(key), 0);
    EXPECT_EQ(fixed.BinOf(key), -1); // outside the classes made at the start
}

TEST(Themes, IndividualValuesOnePerDistinctValue)
{
    Map m;
    Layer& l = valueLayer(m);
    // The rows get keys 1 to 5 in this order, so keys 1 and 3 are the two spellings of one word
    // and key 5 is the row with the null.
    const QStringList kinds = {QStringLiteral("сад"), QStringLiteral("лес"), QStringLiteral("Сад"),
                               QStringLiteral("пашня"), QString()};
    for (int i = 0; i < kinds.size(); ++i)
        addRow(l, symbol(i, i), i + 1, i, 0, kinds[i]);
    Theme& t = datasetOf(m).Themes().Add(5, QStringLiteral("kind"), QStringLiteral("T"));
    const QList<Theme::Bin> bins = t.Bins();
    ASSERT_EQ(bins.size(), 3); // "сад" and "Сад" are one value; the null row takes no part
    EXPECT_EQ(bins[0].Value, QStringLiteral("лес"));
    EXPECT_EQ(bins[1].Value, QStringLiteral("пашня"));
    EXPECT_EQ(bins[2].Count, 2);
    // A set drops repeats, so a size of 3 proves that no two classes share a colour.
    QSet<qint32> colours;
    for (const Theme::Bin& b : bins)
        colours.insert(b.Color);
    EXPECT_EQ(colours.size(), 3);
    EXPECT_EQ(t.BinOf(1), t.BinOf(3));
    EXPECT_EQ(t.BinOf(5), -1);

    // Numbers go in numeric order, not text order.
    Theme& n = datasetOf(m).Themes().Add(5, QStringLiteral("a"), QStringLiteral("N"));
    // The column already holds 0 to 4. As text, "10" would land between "1" and "2", so this row
    // is what tells the two orders apart.
    addRow(l, symbol(9, 9), 10, 10, 0, QString());
    QStringList values;
    for (const Theme::Bin& b : n.Bins())
        values << b.Value;
    EXPECT_EQ(values, QStringList({"0", "1", "2", "3", "4", "10"}));
}

TEST(Themes, CollectionRules)
{
    Map m;
    Layer& l = valueLayer(m);
    addRow(l, symbol(1, 1), 1, 5, 6, QStringLiteral("12"));
    Dataset& d = datasetOf(m);
    Themes& ts = d.Themes();
    // Kept because adding a theme may also add a computed field to the dataset. A refused theme
    // must leave this count as it was.
    const int fieldsBefore = d.Fields().Count();
    struct Bad {
        int kind;
        QStringList fields;
        QString name;
    };
    // In the row with "a" and "Nosuch(1)" the first field is good and the second fails, which is
    // the case where a partly finished Add could leave something behind.
    const Bad bad[] = {
        {6, {"a"}, "x"},              // unknown kind
        {-1, {"a"}, "x"},             // unknown kind
        {0, {}, "x"},                 // no field
        {0, {"a", "b"}, "x"},         // ranges take one field
        {3, {"kind"}, "x"},           // a text column for graduated symbols
        {0, {"Val(kind"}, "x"},       // an expression that does not parse
        {1, {"a", "Nosuch(1)"}, "x"}, // an unknown function
        {0, {"Val(nosuch)"}, "x"},    // an unknown column
    };
    // The counts are checked after each refusal and not once at the end, so the entry that left a
    // trace is the one reported.
    for (const Bad& b : bad) {
        EXPECT_THROW(ts.Add(b.kind, b.fields, b.name), MapEngineError)
            << b.kind << " " << b.fields.join(',').toStdString();
        EXPECT_EQ(ts.Count(), 0);
        EXPECT_EQ(d.Fields().Count(), fieldsBefore); // nothing half added
    }
    // A Val() expression becomes a computed field named by its text.
    Theme& t1 = ts.Add(0, QStringLiteral("Val(kind)"), QStringLiteral("parcels - Val(kind)"));
    EXPECT_EQ(d.Fields().Count(), fieldsBefore + 1);
    EXPECT_TRUE(d.Fields().Item(QStringLiteral("Val(kind)")).IsComputed());
    EXPECT_DOUBLE_EQ(t1.MaxValue(), 12);
    // Charts take several fields; an empty name is made from the dataset and the fields.
    Theme& t2 = ts.Add(2, QStringList{QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(t2.Name(), QStringLiteral("parcels - a,b"));
    EXPECT_EQ(t2.Type(), 2);
    // Names are unique without regard to case, so this clashes with the name just generated for
    // t2.
    EXPECT_THROW(ts.Add(2, QStringList{"a"}, QStringLiteral("PARCELS - A,B")), MapEngineError);
    ASSERT_EQ(ts.Count(), 2);
    // Items are numbered from 1. Comparing addresses also shows that adding the second theme did
    // not move the first, so references handed out by Add stay good while the collection grows.
    EXPECT_EQ(&ts.Item(1), &t1);
    EXPECT_EQ(&ts.Item(2), &t2);
    EXPECT_THROW(ts.Item(0), MapEngineError);
    EXPECT_THROW(ts.Item(3), MapEngineError);
    // Removal finds the name in any case and closes the gap: the chart theme moves from number 2
    // to number 1. The reference t1 is not used after this.
    ts.Remove(QStringLiteral("PARCELS - VAL(KIND)"));
    ASSERT_EQ(ts.Count(), 1);
    EXPECT_EQ(ts.Item(1).Name(), QStringLiteral("parcels - a,b"));
    EXPECT_THROW(ts.Remove(QStringLiteral("parcels - Val(kind)")), MapEngineError);
    // The computed field stays after the theme goes.
    EXPECT_EQ(d.Fields().Count(), fieldsBefore + 1);
}

TEST(Themes, LegendHitTestIsStrict)
{
    Legend lg;
    EXPECT_FALSE(lg.Contains(0, 0)); // not drawn yet: no box
    // The arguments are left, top, width and height, so the box spans x 10..110 and y 20..70.
    lg.SetBox(10, 20, 100, 50);
    struct Probe {
        double x, y;
        bool inside;
    };
    // A point counts as inside only if it is strictly between the edges: 10.5 passes where 10 does
    // not, and the same holds at 110 and on y at 20 and 70.
    const Probe probes[] = {
        {60, 45, true},   {10.5, 20.5, true}, {109.5, 69.5, true}, {10, 45, false},
        {110, 45, false}, {60, 20, false},    {60, 70, false}, // on the edges
        {10, 20, false},  {110, 70, false},                    // corners
        {9, 45, false},   {111, 45, false},   {60, 19, false},     {60, 71, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(lg.Contains(p.x, p.y), p.inside) << p.x << "," << p.y;
    // The box is still set at this point, so visibility alone must make the hit test fail.
    lg.SetVisible(false);
    EXPECT_FALSE(lg.Contains(60, 45));
}

TEST(ThemeRender, RangesAndIndividualValuesRecolourTheRegions)
{
    Map m;
    // The probes rely on this view showing 100 by 100 map units on 200 by 200 pixels with y turned
    // over: px = 2x and py = 200 - 2y. The square at (5, 5) with side 40 has its centre at (25,
    // 25), which is pixel (50, 150).
    standardView(m);
    Layer& l = valueLayer(m);
    addRow(l, square(5, 55, 40, plainRegion()), 1, 1, 0, QStringLiteral("лес"));
    addRow(l, square(55, 55, 40, plainRegion()), 2, 2, 0, QStringLiteral("сад"));
    addRow(l, square(5, 5, 40, plainRegion()), 3, 3, 0, QStringLiteral("лес"));
    Theme& t = datasetOf(m).Themes().Add(0, QStringLiteral("a"), QStringLiteral("T"));
    // Three rows in three classes put each region in its own class, so the first, middle and last
    // colours of the ramp can be probed separately.
    t.SetRangeCount(3);
    t.SetStartColor(Green);
    t.SetEndColor(Blue);
    // An automatically placed legend sits at the right edge of the image, where it could cover the
    // probes.
    t.Legend().SetVisible(false);
    QImage img = render(m);
    EXPECT_TRUE(near(at(img, 50, 50), Green)) << std::hex << at(img, 50, 50);          // value 1
    EXPECT_TRUE(near(at(img, 50, 150), Blue)) << std::hex << at(img, 50, 150);         // value 3
    EXPECT_TRUE(near(at(img, 150, 50), 0x808000, 60)) << std::hex << at(img, 150, 50); // between
    EXPECT_EQ(at(img, 50, 100), 0xFFFFFFu); // the gap between the squares stays empty

    // The range theme is switched off so that its fill cannot hide or mix with that of the next
    // theme.
    t.SetVisible(false);
    Theme& iv = datasetOf(m).Themes().Add(5, QStringLiteral("kind"), QStringLiteral("I"));
    iv.Legend().SetVisible(false);
    img = render(m);
    // Classes are sorted by value, so the first is the one shared by the two squares at the left
    // and the second belongs to the right square alone.
    const QList<Theme::Bin> bins = iv.Bins();
    ASSERT_EQ(bins.size(), 2);
    EXPECT_TRUE(near(at(img, 50, 50), bins[0].Color, 8));
    EXPECT_TRUE(near(at(img, 50, 150), bins[0].Color, 8));
    EXPECT_TRUE(near(at(img, 150, 50), bins[1].Color, 8));
    // A hidden layer draws no theme.
    l.SetVisible(false);
    img = render(m);
    EXPECT_EQ(at(img, 50, 50), 0xFFFFFFu);
}

TEST(ThemeRender, GraduatedSymbolsAndChartsAtTheCentre)
{
    Map m;
    standardView(m);
    Layer& l = valueLayer(m);
    addRow(l, square(5, 55, 40, plainRegion()), 1, 100, 100, QString()); // centre (25, 75) -> px (50, 50)
    addRow(l, square(55, 55, 40, plainRegion()), 2, 25, 0, QString());   // centre px (150, 50)
    // The symbol's area follows the value, so its diameter follows the square root: sqrt(25 / 100)
    // = 0.5, which turns 40 px into 20 px.
    Theme& g = datasetOf(m).Themes().Add(3, QStringLiteral("a"), QStringLiteral("G"));
    g.SetMaxSymbolSize(30); // 40 px at 96 dpi for the value 100, 20 px for 25
    g.SetSymbolColor(Red);
    g.Legend().SetVisible(false);
    QImage img = render(m);
    EXPECT_TRUE(near(at(img, 50, 50), Red));
    EXPECT_TRUE(near(at(img, 50 + 15, 50), Red)); // inside the 20-px radius
    EXPECT_TRUE(near(at(img, 150 + 7, 50), Red)); // inside the 10-px radius
    EXPECT_EQ(at(img, 150 + 14, 50), 0xFFFFFFu);  // outside it
    g.SetVisible(false);

    // Charts number their fields from 1 in the order given here, so 1 is a and 2 is b in the
    // colour setters.
    Theme& pie = datasetOf(m).Themes().Add(2, QStringList{"a", "b"}, QStringLiteral("P"));
    pie.SetChartSize(40);
    pie.SetFieldColor(1, Red);
    pie.SetFieldColor(2, Blue);
    pie.Legend().SetVisible(false);
    img = render(m);
    // Half and half, from twelve o'clock clockwise: a on the right, b on the left.
    EXPECT_TRUE(near(at(img, 60, 50), Red)) << std::hex << at(img, 60, 50);
    EXPECT_TRUE(near(at(img, 40, 50), Blue)) << std::hex << at(img, 40, 50);
    // Only a: a full red disc.
    EXPECT_TRUE(near(at(img, 140, 50), Red));
    pie.SetVisible(false);

    Theme& bar = datasetOf(m).Themes().Add(1, QStringList{"a", "b"}, QStringLiteral("B"));
    bar.SetChartSize(40);
    bar.SetFieldColor(1, Red);
    bar.SetFieldColor(2, Blue);
    bar.Legend().SetVisible(false);
    img = render(m);
    // Bars of 8 px standing on the centre: a at x 42..50, b at 50..58, 40 px tall for 100.
    EXPECT_TRUE(near(at(img, 45, 30), Red));
    EXPECT_TRUE(near(at(img, 54, 30), Blue));
    EXPECT_EQ(at(img, 45, 55), 0xFFFFFFu);    // nothing below the base
    EXPECT_TRUE(near(at(img, 145, 45), Red)); // 25: 10 px tall
    // The second bar stands on y 50 and is 40 * 25 / 100 = 10 px tall, so it reaches up to y 40;
    // the probe at 45 hits it and this one at 35 must miss.
    EXPECT_EQ(at(img, 145, 35), 0xFFFFFFu);
}

TEST(ThemeRender, DotDensityOnlyInsideTheRegions)
{
    Map m;
    standardView(m);
    Layer& l = valueLayer(m);
    Style clear = plainRegion();
    clear.SetRegionBorderStyle(0);
    addRow(l, square(5, 55, 40, clear), 1, 400, 0, QString());
    // A region with the value 0 must get no dots. Any that appeared there would be counted as
    // outside.
    addRow(l, square(55, 55, 40, clear), 2, 0, 0, QString());
    Theme& t = datasetOf(m).Themes().Add(4, QStringLiteral("a"), QStringLiteral("D"));
    // One unit per dot turns the value 400 into 400 dots, which sets the upper limit checked
    // below.
    t.SetValuePerDot(1);
    t.SetDotSize(1);
    t.SetDotColor(Red);
    t.Legend().SetVisible(false);
    const QImage img = render(m);
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (near(at(img, x, y), Red, 60)) {
                // These limits are the first square in pixels: x from 2 * 5 to 2 * 45, and y from
                // 200 - 2 * 95 to 200 - 2 * 55.
                if (x >= 10 && x <= 90 && y >= 10 && y <= 90)
                    ++inside;
                else
                    ++outside;
            }
    EXPECT_GT(inside, 300); // 400 dots, a few on one pixel
    EXPECT_LE(inside, 400);
    EXPECT_EQ(outside, 0);
}

TEST(ThemeRender, LegendBoxDrawnAndHitTested)
{
    Map m;
    standardView(m, 300, 200);
    Layer& l = valueLayer(m);
    addRow(l, square(5, 55, 40, plainRegion()), 1, 1, 0, QString());
    addRow(l, square(55, 55, 40, plainRegion()), 2, 2, 0, QString());
    Theme& t = datasetOf(m).Themes().Add(0, QStringLiteral("a"), QStringLiteral("Участки"));
    Theme& u = datasetOf(m).Themes().Add(5, QStringLiteral("id"), QStringLiteral("Номера"));
    // A legend gets its size and place while the map is drawn, so before the first render the
    // width is still zero.
    EXPECT_EQ(t.Legend().Width(), 0.0);
    QImage img = render(m);
    const Legend& a = t.Legend();
    const Legend& b = u.Legend();
    ASSERT_GT(a.Width(), 20);
    ASSERT_GT(a.Height(), 20);
    // Along the right edge, the second below the first.
    EXPECT_NEAR(a.Left() + a.Width(), 300 - 10, 1);
    EXPECT_NEAR(a.Top(), 10, 1e-9);
    // The 10 px left between the two boxes equals the margin kept from the top of the image.
    EXPECT_NEAR(b.Top(), a.Top() + a.Height() + 10, 1);
    EXPECT_TRUE(a.Contains(a.Left() + a.Width() / 2, a.Top() + a.Height() / 2));
    // A point on the left edge itself is refused, by the same strict rule that the hit test
    // follows for a box set by hand.
    EXPECT_FALSE(a.Contains(a.Left(), a.Top() + 5));
    // A black frame and a white inside.
    EXPECT_EQ(at(img, int(a.Left()), int(a.Top() + a.Height() / 2)), 0u);
    EXPECT_EQ(at(img, int(a.Left()) + 2, int(a.Top() + 2)), 0xFFFFFFu);
    // A legend placed by the program stays there; a hidden one is not drawn.
    u.Legend().SetLeft(20);
    u.Legend().SetTop(150);
    t.Legend().SetVisible(false);
    img = render(m);
    EXPECT_EQ(u.Legend().Left(), 20);
    EXPECT_EQ(at(img, 20, 160), 0u);
    EXPECT_EQ(at(img, 22, 152), 0xFFFFFFu);
    // Pixel (290, 15) lay at the right edge of the first legend in the previous image, so white
    // there shows that its frame is gone.
    EXPECT_EQ(at(img, 295 - 5, 15), 0xFFFFFFu) << "the hidden legend left no box";
}

TEST(ThemeDialogs, SettingsTakenOnlyWhenAccepted)
{
    Map m;
    Layer& l = valueLayer(m);
    for (int i = 1; i <= 6; ++i)
        addRow(l, symbol(i, i), i, i, 0, QString());
    Theme& t = datasetOf(m).Themes().Add(0, QStringLiteral("a"), QStringLiteral("T"));
    // Five classes is the default count, which the later checks use to tell whether the dialog
    // changed anything.
    ASSERT_EQ(t.Bins().size(), 5);
    int answer = QDialog::Rejected;
    // The runner stands in for a user: it fills in the controls and returns the dialog's result.
    // It finds them by object name, and findChild gives null for a name that does not exist, so
    // renaming a control breaks this test.
    SetDialogRunner([&](QDialog& d) {
        d.findChild<QSpinBox*>(QStringLiteral("RangeCount"))->setValue(3);
        d.findChild<QComboBox*>(QStringLiteral("RangeMethod"))->setCurrentIndex(1);
        // The variable is captured by reference, so the same runner rejects the first time and
        // accepts the second with identical input.
        return answer;
    });
    EXPECT_FALSE(ThemeDlg(t));
    EXPECT_EQ(t.Bins().size(), 5);
    answer = QDialog::Accepted;
    EXPECT_TRUE(ThemeDlg(t));
    EXPECT_EQ(t.RangeMethod(), 1);
    EXPECT_EQ(t.Bins().size(), 3);

    SetDialogRunner([&](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("Title"))->setText(QStringLiteral("Площади"));
        d.findChild<QCheckBox*>(QStringLiteral("AutoPlace"))->setChecked(false);
        d.findChild<QSpinBox*>(QStringLiteral("Left"))->setValue(30);
        d.findChild<QSpinBox*>(QStringLiteral("Top"))->setValue(40);
        return QDialog::Accepted;
    });
    EXPECT_TRUE(LegendDlg(t.Legend()));
    // The runner is set globally and would outlive this test, so it is cleared before the captured
    // locals go out of scope.
    SetDialogRunner({});
    EXPECT_EQ(t.Legend().Title(), QStringLiteral("Площади"));
    EXPECT_FALSE(t.Legend().AutoPlace());
    EXPECT_EQ(t.Legend().Left(), 30);
    EXPECT_EQ(t.Legend().Top(), 40);
}

TEST(Themes, OnAMapInfoTable)
{
    // The test writes to the table at its end, so it works on a copy and leaves the fixture as it
    // was.
    testsupport::ScratchDir dir;
    const QString src = testsupport::fixturePath(QStringLiteral("mapinfo/кварталы.tab"));
    // The table is spread over four files with one base name, and all of them have to be copied.
    // chopped(3) cuts off "tab" and keeps the dot.
    for (const QString& ext :
         {QStringLiteral("tab"), QStringLiteral("dat"), QStringLiteral("map"), QStringLiteral("id")})
        ASSERT_TRUE(QFile::copy(src.chopped(3) + ext, dir.file(QStringLiteral("кварталы.") + ext)));
    Map m;
    Layer& l = m.Layers().Add(dir.file(QStringLiteral("кварталы.tab")));
    Dataset& d = m.Datasets().Add(6, l);
    Themes& ts = d.Themes();
    // Values as ogrinfo reports them: Признак T, F, T, F, F; Площадь 1234.56, 0.5, 100, 0, 0.
    Theme& flags = ts.Add(5, QStringLiteral("Признак"));
    EXPECT_EQ(flags.Name(), QStringLiteral("кварталы - Признак"));
    ASSERT_EQ(flags.Bins().size(), 2);
    EXPECT_EQ(flags.Bins()[0].Value, QStringLiteral("F"));
    EXPECT_EQ(flags.Bins()[0].Count, 3);
    EXPECT_EQ(flags.Bins()[1].Count, 2);
    Theme& area = ts.Add(0, QStringLiteral("Площадь"));
    EXPECT_DOUBLE_EQ(area.MaxValue(), 1234.56);
    EXPECT_THROW(ts.Add(0, QStringLiteral("Имя")), MapEngineError); // a text column
    // All rows give the same number, so the smallest and the largest value coincide and one class
    // remains in spite of the default of five.
    Theme& numbers = ts.Add(0, QStringLiteral("Val(Признак)"));     // its Val() form is taken
    EXPECT_EQ(numbers.Bins().size(), 1);                            // every "T"/"F" reads 0
    // A value written to the table shows at the next use.
    l.SetEditable(true);
    // The whole row is read, one cell is changed and the row is written back, which leaves the
    // other columns as they were. Nothing tells the theme about it; the new maximum must appear by
    // itself.
    QList<QVariant> row = l.RowData(2);
    row[3] = 5000.0;
    l.WriteRowData(2, row);
    EXPECT_DOUBLE_EQ(area.MaxValue(), 5000.0);
}
