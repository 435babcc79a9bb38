/*
 * Tests the drawing style of map objects: its defaults, colour packing, copying, validation, fonts
 * and its conversion to and from OGR style strings. Copies share one block of members until a
 * change, so several tests alter one copy and then inspect the others, in one case from several
 * threads. The last test sends styles through a real MapInfo table: each style becomes a string,
 * GDAL stores it, and the string read back must rebuild an equal style.
 */
#include "engine/Style.h"
#include "engine/MapEngineError.h"
#include "engine/geometry/Shapes.h"

#include "common/TestSupport.h"
#include "engine/support/GdalDrivers.h"

#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace engine;

TEST(StyleTest, DefaultsOfANewStyle)
{
    const Style s;
    EXPECT_EQ(s.SymbolType(), 2);
    EXPECT_EQ(s.SymbolCharacter(), 35);
    EXPECT_EQ(s.SymbolVectorSize(), 12);
    EXPECT_EQ(s.SymbolVectorColor(), 0);
    EXPECT_EQ(s.LineStyle(), 1);
    EXPECT_EQ(s.LineColor(), 0);
    EXPECT_EQ(s.LineWidth(), 1);
    // Unit 0 is the one written as "px" in the style strings below.
    EXPECT_EQ(s.LineWidthUnit(), 0);
    EXPECT_EQ(s.RegionPattern(), 0);
    EXPECT_EQ(s.RegionBorderStyle(), 1);
    EXPECT_EQ(s.RegionBorderColor(), 0);
    EXPECT_EQ(s.TextFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(s.TextFontSize(), 10);
    EXPECT_EQ(s.TextFontColor(), 0);
}

TEST(StyleTest, ColoursHaveRedInTheLowByte)
{
    EXPECT_EQ(ColorFromRgb(255, 0, 0), 255);
    EXPECT_EQ(ColorFromRgb(0, 0, 255), 16711680);
    EXPECT_EQ(ColorFromRgb(0, 255, 255), 16776960);
    // Red is the lowest byte and blue the highest, the reverse of the usual #RRGGBB order. So
    // 0x123456 means red 0x56, green 0x34 and blue 0x12, and 65535 is 255 + 255 * 256, which is
    // yellow.
    EXPECT_EQ(ColorFromQColor(QColor(1, 2, 3)), 3 * 65536 + 2 * 256 + 1);
    EXPECT_EQ(ColorToQColor(65535), QColor(255, 255, 0));
    for (qint32 c : {0, 255, 65280, 16711680, 16777215, 0x123456})
        EXPECT_EQ(ColorFromQColor(ColorToQColor(c)), c);
}

TEST(StyleTest, CopiesAreIndependent)
{
    Style a;
    Style b = a.Clone();
    b.SetLineColor(255);
    b.SetTextFontName(QStringLiteral("Times New Roman"));
    EXPECT_EQ(a.LineColor(), 0);
    EXPECT_EQ(a.TextFontName(), QStringLiteral("Arial"));
    EXPECT_FALSE(a == b);
    // The group number selects what is copied: 0 symbol, 1 line, 2 region, 3 text. Anything else
    // throws, as the call with 4 at the end shows.
    a.CopyGroup(b, 1); // line group only
    EXPECT_EQ(a.LineColor(), 255);
    EXPECT_EQ(a.TextFontName(), QStringLiteral("Arial"));
    b.SetTextRotation(45);
    a.CopyGroup(b, 3);
    EXPECT_EQ(a.TextFontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(a.TextRotation(), 0); // the rotation is not part of the text group
    // Line colour and font name have been copied by now, so the rotation is the last member in
    // which a and b differ.
    a.SetTextRotation(45);
    EXPECT_TRUE(a == b);
    Style c;
    c.SetSymbolType(0);
    c.SetSymbolCharacter(63);
    c.SetSymbolBitmapName(QStringLiteral("PIN.BMP"));
    c.SetRegionPattern(8);
    c.SetLineInterleaved(true);
    Style d;
    d.CopyGroup(c, 0);
    EXPECT_EQ(d.SymbolType(), 0);
    EXPECT_EQ(d.SymbolCharacter(), 63);
    EXPECT_EQ(d.SymbolBitmapName(), QStringLiteral("PIN.BMP"));
    // The symbol group must leave the region at its default; pattern 8 arrives only with group 2.
    EXPECT_EQ(d.RegionPattern(), 0);
    d.CopyGroup(c, 1);
    EXPECT_TRUE(d.LineInterleaved());
    d.CopyGroup(c, 2);
    EXPECT_EQ(d.RegionPattern(), 8);
    EXPECT_THROW(a.CopyGroup(b, 4), MapEngineError);
}

// Copies share their members until one of them changes: a change, a group copied in, or a style
// string read over a copy never reaches the other copies.
TEST(StyleTest, ChangingACopyLeavesTheOthers)
{
    Style a;
    a.SetLineColor(255);
    a.SetTextFontName(QStringLiteral("Courier New"));
    const Style b = a;
    Style c = b;
    Style d;
    // d gets its members by assignment and c by copy construction, so both ways of sharing are
    // covered. All four styles share the same values until c and d change.
    d = c;
    c.SetLineColor(7);
    d.SetTextFontName(QStringLiteral("Times New Roman"));
    EXPECT_EQ(a.LineColor(), 255);
    EXPECT_EQ(b.LineColor(), 255);
    EXPECT_EQ(d.LineColor(), 255);
    EXPECT_EQ(c.TextFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(b.TextFontName(), QStringLiteral("Courier New"));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);

    Style e = a;
    e.CopyGroup(c, 1); // from a style that shared e's members before c changed
    EXPECT_EQ(e.LineColor(), 7);
    EXPECT_EQ(a.LineColor(), 255);
    // Source and target are the same object here, so the copy must not lose the members it is
    // still reading.
    e.CopyGroup(e, 3); // onto itself
    EXPECT_EQ(e.TextFontName(), QStringLiteral("Courier New"));

    const Style read =
        Style::FromOgrStyleString(QStringLiteral("PEN(w:2px,c:#00FF00)"), b, FeatureType::Polyline);
    EXPECT_EQ(read.LineColor(), ColorFromRgb(0, 255, 0));
    EXPECT_EQ(read.TextFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(b.LineColor(), 255);
    EXPECT_EQ(b.LineWidth(), 1);

    // A style changed and set back is equal to a new one, and a new one to the defaults.
    Style f;
    // Equality goes by values, so a style that has stopped sharing still equals an untouched one.
    f.SetRegionPattern(2);
    f.SetRegionPattern(0);
    EXPECT_TRUE(f == Style());
    EXPECT_TRUE(Style::FromOgrStyleString(QString()) == Style());

    // A style that failed a change keeps its shared members as they were.
    Style g = a;
    EXPECT_THROW(g.SetLineStyle(500), MapEngineError);
    EXPECT_TRUE(g == a);
}

// Drawing threads copy and read the styles of one table at once while the main thread changes
// copies of its own: every copy keeps its values, and the shared block is freed once, when the
// last copy goes (the sanitizers see a count of sharers that is not atomic).
TEST(StyleTest, CopiesAreReadAndChangedOnSeveralThreadsAtOnce)
{
    Style shared;
    shared.SetRegionColor(0x123456);
    shared.SetTextFontName(QStringLiteral("Courier New"));
    // The threads count mismatches here instead of asserting, and the total is checked once on the
    // main thread after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&shared, &wrong, t] {
            for (int i = 0; i < 20000; ++i) {
                Style copy = shared;
                if (copy.RegionColor() != 0x123456 || copy.TextFontName() != QStringLiteral("Courier New"))
                    ++wrong;
                // Each reader writes in about one of seven passes, at different values of i:
                // thread 0 at 0, 7, 14, thread 3 at 3, 10, 17. Copies that detach are thus mixed
                // with copies that only read.
                if (i % 7 == t) {
                    copy.SetRegionColor(i); // a change of a thread's own copy
                    if (copy.RegionColor() != i)
                        ++wrong;
                }
            }
        });
    for (int i = 0; i < 20000; ++i) {
        Style mine = shared;
        mine.SetLineColor(i);
        if (mine.LineColor() != i || mine.RegionColor() != 0x123456)
            ++wrong;
    }
    // Joining must come before wrong is read for the result and before shared goes out of scope. A
    // std::thread destroyed while still joinable would end the program.
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(shared.RegionColor(), 0x123456);
    EXPECT_EQ(shared.LineColor(), 0);
}

TEST(StyleTest, UnknownPatternsAndBadValuesThrowAndChangeNothing)
{
    Style s;
    // All cases run against the same s, which must equal a default style after each refusal. A
    // setter that stored its value before checking it would fail its own case and then the
    // following ones too.
    struct Case {
        const char* name;
        std::function<void(Style&)> set;
    } bad[] = {
        {"line pattern -1", [](Style& x) { x.SetLineStyle(-1); }},
        {"line pattern 118", [](Style& x) { x.SetLineStyle(118); }},
        {"region pattern 10", [](Style& x) { x.SetRegionPattern(10); }},
        {"region pattern 72", [](Style& x) { x.SetRegionPattern(72); }},
        {"border pattern 500", [](Style& x) { x.SetRegionBorderStyle(500); }},
        {"symbol type 3", [](Style& x) { x.SetSymbolType(3); }},
        {"symbol character 70000", [](Style& x) { x.SetSymbolCharacter(70000); }},
        {"width unit 2", [](Style& x) { x.SetLineWidthUnit(2); }},
        {"negative width", [](Style& x) { x.SetLineWidth(-1); }},
        {"font size 0", [](Style& x) { x.SetTextFontSize(0); }},
        {"rotation 40000", [](Style& x) { x.SetTextRotation(40000); }},
    };
    for (const Case& c : bad) {
        EXPECT_THROW(c.set(s), MapEngineError) << c.name;
        EXPECT_TRUE(s == Style()) << c.name;
    }
    // The patterns the program uses are accepted.
    for (int p : {0, 1, 2, 26, 37, 87, 92, 94, 101, 109, 110, 117})
        EXPECT_NO_THROW(s.SetLineStyle(p)) << p;
    for (int p : {0, 1, 2, 3, 4, 5, 8, 12, 29, 70, 71})
        EXPECT_NO_THROW(s.SetRegionPattern(p)) << p;
}

TEST(StyleTest, FontsCarryNameSizeAndFlags)
{
    Style s;
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(14);
    f.setBold(true);
    f.setUnderline(true);
    s.SetTextFont(f);
    EXPECT_EQ(s.TextFontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(s.TextFontSize(), 14);
    EXPECT_TRUE(s.TextFontBold());
    EXPECT_TRUE(s.TextFontUnderline());
    EXPECT_FALSE(s.TextFontItalic());
    EXPECT_EQ(s.TextFont().pointSize(), 14);
    EXPECT_TRUE(s.TextFont().bold());
    // Text and symbol fonts are separate members, so the same QFont has to be set twice.
    s.SetSymbolFont(f);
    EXPECT_EQ(s.SymbolFontName(), QStringLiteral("Times New Roman"));
    EXPECT_TRUE(s.SymbolFont().bold());
}

TEST(StyleTest, OgrStyleStringsUseMapInfoNumbers)
{
    Style s;
    s.SetLineStyle(1);
    s.SetLineColor(ColorFromRgb(255, 0, 0));
    s.SetLineWidth(3);
    // The pen number in the id is one higher than the line pattern: pattern 1 is written as
    // mapinfo-pen-2, and pattern 0 as mapinfo-pen-1 in the region string below.
    EXPECT_EQ(s.ToOgrStyleString(FeatureType::Polyline),
              QStringLiteral("PEN(w:3px,c:#ff0000,id:\"mapinfo-pen-2\")"));
    s.SetRegionPattern(0);
    s.SetRegionTransparent(true);
    s.SetRegionBorderStyle(0);
    // A region's PEN part comes from the border members, so the red line colour and width 3 set
    // above do not appear. The transparent fill writes no background colour.
    EXPECT_EQ(
        s.ToOgrStyleString(FeatureType::Region),
        QStringLiteral("BRUSH(fc:#ffffff,id:\"mapinfo-brush-1\");PEN(w:1px,c:#000000,id:\"mapinfo-pen-1\")"));
    // Reading: OGR's own ids and malformed parts do not throw.
    const Style r =
        Style::FromOgrStyleString(QStringLiteral("PEN(c:#00ff00,id:\"ogr-pen-1\");garbage(;BRUSH(fc:#zz"));
    EXPECT_EQ(r.LineColor(), ColorFromRgb(0, 255, 0));
    // The OGR id is understood and gives pattern 0; had it been ignored, the default 1 would
    // remain.
    EXPECT_EQ(r.LineStyle(), 0);
    // Covers empty input, unclosed parts, pattern numbers out of range, and numbers too large for
    // a double (1e999) or an integer (1e300).
    for (const char* junk : {"", "(", ")", "PEN(", "PEN(w:", "PEN(id:\"mapinfo-pen-99999\")",
                             "SYMBOL(s:1e999pt)", "LABEL(a:1e300)", ";;;", "BRUSH(id:\"mapinfo-brush-10\")"})
        EXPECT_NO_THROW(Style::FromOgrStyleString(QString::fromLatin1(junk))) << junk;
    // A brush number that cannot be used leaves the default pattern instead of raising the error
    // SetRegionPattern gives.
    EXPECT_EQ(Style::FromOgrStyleString(QStringLiteral("BRUSH(id:\"mapinfo-brush-10\")")).RegionPattern(), 0);
}

namespace {

// The geometry decides which kind of OGR geometry is written and which members of the style go
// into the string.
struct Written {
    GeometryData Geometry;
    Style Expected;
};

// Writes each object with its style into a new MapInfo table through GDAL, reads the table back
// and returns the style strings in row order.
QStringList roundTripThroughTab(const QString& path, const QList<Written>& objects)
{
    GDALDriver* drv = engine::GdalDriver("MapInfo File");
    // EXPECT is used because gtest's ASSERT macros work only in functions that return void.
    EXPECT_NE(drv, nullptr);
    std::unique_ptr<GDALDataset> ds(drv->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    EXPECT_NE(ds, nullptr);
    OGRSpatialReference srs;
    srs.importFromMICoordSys("NonEarth Units \"m\"");
    // MapInfo tables store coordinates as integers scaled to the layer's bounds, so narrow bounds
    // keep the rounding small. Test shapes must lie inside this square.
    char** options = CSLSetNameValue(nullptr, "BOUNDS", "-1000,-1000,1000,1000");
    OGRLayer* layer = ds->CreateLayer("styles", &srs, wkbUnknown, options);
    // CreateLayer does not take over the option list, so it is freed here.
    CSLDestroy(options);
    OGRFieldDefn field("n", OFTInteger);
    layer->CreateField(&field);
    int n = 0;
    for (const Written& w : objects) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField(0, n++);
        const GeometryData& g = w.Geometry;
        if (g.Type == FeatureType::Symbol || g.Type == FeatureType::Text) {
            // SetGeometryDirectly and addRingDirectly take ownership of the new objects, so
            // nothing here is deleted by hand. Only the first part of a line or region is written.
            f.SetGeometryDirectly(new OGRPoint(g.Anchor.X, g.Anchor.Y));
        } else if (g.Type == FeatureType::Polyline) {
            auto* ls = new OGRLineString();
            for (const Point& p : g.Parts[0])
                ls->addPoint(p.X, p.Y);
            f.SetGeometryDirectly(ls);
        } else {
            auto* poly = new OGRPolygon();
            auto* ring = new OGRLinearRing();
            for (const Point& p : g.Parts[0])
                ring->addPoint(p.X, p.Y);
            poly->addRingDirectly(ring);
            f.SetGeometryDirectly(poly);
        }
        // Passing the whole geometry rather than just its type lets a text's caption, height,
        // angle and position travel in the string; the row itself only holds a point.
        f.SetStyleString(w.Expected.ToOgrStyleString(g).toUtf8().constData());
        EXPECT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
    // Closing the dataset writes the table out, so this must happen before the file is opened
    // again.
    ds.reset();
    std::unique_ptr<GDALDataset> in(
        GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    EXPECT_NE(in, nullptr);
    QStringList styles;
    // EXPECT_NE only records a failure and carries on, so this return keeps the null dataset from
    // being used. The caller then stops at its size check.
    if (!in)
        return styles;
    OGRLayer* l = in->GetLayer(0);
    for (auto& f : *l)
        styles << QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
    return styles;
}

} // namespace

TEST(StyleTest, RoundTripThroughARealTable)
{
    // Declared first so the directory outlives the table written into it.
    testsupport::ScratchDir dir;
    QList<Written> objects;

    // Region: every region member a MapInfo brush and pen hold.
    {
        Style s;
        s.SetRegionPattern(8);
        s.SetRegionColor(ColorFromRgb(255, 0, 0));
        s.SetRegionBackColor(ColorFromRgb(0, 128, 128));
        s.SetRegionTransparent(false);
        s.SetRegionBorderStyle(4);
        s.SetRegionBorderColor(ColorFromRgb(0, 0, 128));
        s.SetRegionBorderWidth(3);
        // t keeps the border colour and width of s, so these must come back even with border
        // pattern 0.
        Style t = s;
        t.SetRegionPattern(2);
        t.SetRegionTransparent(true);
        t.SetRegionBackColor(0xFFFFFF); // a transparent brush keeps no back colour
        t.SetRegionBorderStyle(0);
        const PointList ring{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 0)};
        objects.append({Shapes::CreateRegion(ring), s});
        objects.append({Shapes::CreateRegion(ring), t});
    }
    // Polylines: every line pattern, widths 1..7 pixels.
    for (int pattern = 0; pattern <= Style::MaxLinePattern; ++pattern) {
        Style s;
        s.SetLineStyle(pattern);
        // The pattern number is also the blue value, so a printed mismatch shows which row it came
        // from. Widths cycle: pattern 6 gets 7 pixels, pattern 7 gets 1.
        s.SetLineColor(ColorFromRgb(176, 80, pattern));
        s.SetLineWidth(1 + pattern % 7);
        objects.append({Shapes::CreateLine({Point(0, 0), Point(5, 5)}), s});
    }
    // Regions: every fill pattern (1, MapInfo's hollow brush, reads back as 0).
    for (int pattern = 0; pattern <= Style::MaxRegionPattern; ++pattern) {
        // The range has gaps such as 10, for which SetRegionPattern would throw.
        if (!Style::IsValidRegionPattern(pattern) || pattern == 1)
            continue;
        Style s;
        s.SetRegionPattern(pattern);
        s.SetRegionColor(ColorFromRgb(pattern, 1, 2));
        s.SetRegionBackColor(ColorFromRgb(3, pattern, 4));
        s.SetRegionBorderStyle(pattern % 5);
        objects.append({Shapes::CreateRegion({Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 0)}), s});
    }
    // Vector, font and bitmap symbols.
    {
        // Each symbol sets only members of its own kind. The string is later read over a default
        // style, so any member the table does not carry must be left at its default here for the
        // comparison to hold.
        Style v;
        v.SetSymbolType(2);
        v.SetSymbolCharacter(34);
        v.SetSymbolVectorSize(6);
        v.SetSymbolVectorColor(ColorFromRgb(255, 255, 255));
        objects.append({Shapes::CreateSymbol(Point(1, 2)), v});
        Style f;
        f.SetSymbolType(0);
        f.SetSymbolCharacter(49);
        f.SetSymbolFontName(QStringLiteral("Arial"));
        f.SetSymbolFontSize(12);
        f.SetSymbolFontColor(ColorFromRgb(255, 0, 0));
        objects.append({Shapes::CreateSymbol(Point(1, 2)), f});
        Style w;
        w.SetSymbolType(0);
        w.SetSymbolCharacter(1);
        w.SetSymbolFontName(QStringLiteral("wingding"));
        w.SetSymbolFontSize(1);
        objects.append({Shapes::CreateSymbol(Point(1, 2)), w});
        Style b;
        b.SetSymbolType(1);
        b.SetSymbolBitmapName(QStringLiteral("PIN1-32.BMP"));
        b.SetSymbolBitmapSize(24);
        b.SetSymbolBitmapColor(ColorFromRgb(0, 0, 255));
        b.SetSymbolBitmapOverrideColor(true);
        b.SetSymbolBitmapTransparent(false);
        objects.append({Shapes::CreateSymbol(Point(1, 2)), b});
        Style b2 = b;
        b2.SetSymbolBitmapOverrideColor(false);
        // With the override off, the colour expected back is 0, not the blue inherited from b.
        b2.SetSymbolBitmapColor(0);
        b2.SetSymbolBitmapTransparent(true);
        objects.append({Shapes::CreateSymbol(Point(1, 2)), b2});
    }
    // Texts: font, colours, box or halo, bold, italic, underline, rotation.
    {
        Style t;
        t.SetTextFontName(QStringLiteral("Times New Roman"));
        t.SetTextFontColor(ColorFromRgb(0, 0, 255));
        t.SetTextFontBackColor(ColorFromRgb(255, 255, 0));
        t.SetTextFontOpaque(true);
        t.SetTextFontBold(true);
        t.SetTextFontItalic(true);
        t.SetTextFontUnderline(true);
        // The style's rotation must agree with the last argument of CreateText, here 30. That is
        // why the style copied from t for the third text is set back to 0.
        t.SetTextRotation(30);
        GeometryData g = Shapes::CreateText(Point(5, 5), QStringLiteral("Участок №1"), 0, 1.75, 30);
        objects.append({g, t});
        Style h;
        h.SetTextFontHalo(true);
        h.SetTextFontName(QStringLiteral("Arial"));
        GeometryData g2 = Shapes::CreateText(Point(5, 5), QStringLiteral("Б"), 5, 2.5, 0);
        objects.append({g2, h});
        Style both = t;
        both.SetTextFontHalo(true);
        both.SetTextRotation(0);
        GeometryData g3 = Shapes::CreateText(Point(5, 5), QStringLiteral("В"), 4, 2.5, 0);
        objects.append({g3, both});
    }

    const QStringList read = roundTripThroughTab(dir.file(QStringLiteral("styles.tab")), objects);
    // Stops the test on a missing row, since the loop below indexes both lists with the same i.
    ASSERT_EQ(read.size(), objects.size());
    for (int i = 0; i < objects.size(); ++i) {
        const GeometryData& g = objects[i].Geometry;
        // The type tells the reader where a part belongs: PEN means the line of a polyline but the
        // border of a region.
        const Style back = Style::FromOgrStyleString(read[i], Style(), g.Type);
        EXPECT_TRUE(back == objects[i].Expected)
            << i << ": written " << objects[i].Expected.ToOgrStyleString(g).toStdString() << "\n read "
            << read[i].toStdString();
        if (g.Type == FeatureType::Text) {
            // Starts with nothing but the type, so the caption, height, angle and position
            // compared below must all come from the string.
            GeometryData t;
            t.Type = FeatureType::Text;
            ASSERT_TRUE(Style::TextFromOgrStyleString(read[i], t));
            EXPECT_EQ(t.Caption, g.Caption);
            EXPECT_NEAR(t.TextHeight, g.TextHeight, 1e-5); // table precision
            EXPECT_DOUBLE_EQ(t.TextAngle, g.TextAngle);
            EXPECT_EQ(t.TextPosition, g.TextPosition);
        }
    }
}
