// Status texts of the map window (scale, cursor, measurement, ruler), the selection and
// editable-layer queries, unit names and the preset-layer buttons of the main window.
#include "app/MainMapTestUtil.h"

#include "app/layerpanel/TFrameLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/MapView.h"

#include <QStandardItemModel>

#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

using namespace mainmaptest;

namespace {
// The name queries return this text when there is no layer to name; the ruler test also passes it
// to SetRulerActive, where it reads the state without changing it.
const QString NoLayer = QStringLiteral("(нет)");

// The unit tables as the program start fills them.
void EnsureUnitTables()
{
    if (DistanceUnits.isEmpty())
        DistanceUnits = BuildDistanceUnits();
    if (AreaUnits.isEmpty())
        AreaUnits = BuildAreaUnits();
}

// Returns a two-vertex line made by the map's factory. It belongs to no layer until the caller
// adds it.
engine::Feature Line(engine::Map& Map, double X1, double Y1, double X2, double Y2)
{
    engine::Points p;
    p.AddXY(X1, Y1);
    p.AddXY(X2, Y2);
    return Map.FeatureFactory().CreateLine(p);
}

// The members depend on their order: the window takes the address of main, so main comes first,
// and destruction runs in reverse, so the window goes before main and the cache folder.
struct StatusWindow {
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w{&main};
    TMapXLayer* lower = nullptr; // holds a 100 x 100 m square (1 ha) at (10, 10)
    TMapXLayer* upper = nullptr;

    StatusWindow()
    {
        EnsureUnitTables();
        // The layer added later ends up above the earlier one. The selection and candidate tests
        // rely on this order.
        lower = AddMemoryLayer(w, QStringLiteral("нижний"));
        upper = AddMemoryLayer(w, QStringLiteral("верхний"));
        w.InitAfterOpen();
        // Drops the messages recorded during the setup, so that a test counts only what it causes
        // itself.
        main.Log.clear();
    }
    engine::Layer& L(TMapXLayer* Rec) { return *Rec->Layer; }
};
} // namespace

// PerCm is the number of map units on one centimetre of paper and MapUnit the code set on the map:
// in the cases below 7 gives metres and 1 kilometres. Text is UTF-8.
struct ScaleCase {
    double PerCm;
    int MapUnit;
    const char* Text;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay in the same one
// as the struct. Without it a failure would name the case by its raw bytes.
void PrintTo(const ScaleCase& C, std::ostream* Out)
{
    *Out << C.Text;
}

class MainMapScaleText : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(MainMapScaleText, UnitsPerPaperCentimetre)
{
    EnsureUnitTables();
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    // The unit is set on the map before InitAfterOpen, and the kilometre case shows that this call
    // keeps it.
    w.Map().SetMapUnit(GetParam().MapUnit);
    w.InitAfterOpen();
    // The text shows the zoom divided by the paper width. Multiplying by that width here makes the
    // expected number independent of the paper size: 5.0 * width gives 5.0000.
    w.Map().SetZoom(GetParam().PerCm * w.Map().PaperWidth());
    EXPECT_EQ(w.GetScaleText(), QString::fromUtf8(GetParam().Text));
}

// The scale text has four decimals even for whole numbers, and it is rounded: 1.23456 gives
// 1.2346, where cutting would give 1.2345.
INSTANTIATE_TEST_SUITE_P(Views, MainMapScaleText,
                         ::testing::Values(ScaleCase{5.0, 7, "1см = 5.0000 м"},
                                           ScaleCase{0.5, 7, "1см = 0.5000 м"},
                                           ScaleCase{2000.0, 7, "1см = 2000.0000 м"},
                                           ScaleCase{0.25, 1, "1см = 0.2500 км"},
                                           ScaleCase{1.23456, 7, "1см = 1.2346 м"}));

// X comes first in the text, then Y, both with the unit of the coordinates.
struct CursorCase {
    double X, Y;
    const char* Text;
};

void PrintTo(const CursorCase& C, std::ostream* Out)
{
    *Out << C.Text;
}

class MainMapCursorText : public ::testing::TestWithParam<CursorCase> {};

TEST_P(MainMapCursorText, CoordinatesCutAfterTheFourthDecimal)
{
    EnsureUnitTables();
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    w.InitAfterOpen();
    // The cursor fields are written directly, so no mouse event is needed, and only after
    // InitAfterOpen, so the setup cannot replace them.
    w.FCursorX = GetParam().X;
    w.FCursorY = GetParam().Y;
    EXPECT_EQ(w.GetCursorText(), QString::fromUtf8(GetParam().Text));
}

// Negative numbers are cut towards zero, trailing zeros are dropped and a result of zero loses its
// sign: -5.00009 gives "-5" and -0.00009 gives "0".
INSTANTIATE_TEST_SUITE_P(
    Points, MainMapCursorText,
    ::testing::Values(
        // Cut, not rounded: the fifth decimal never raises the fourth.
        CursorCase{5432109.87659, 1234567.23459, "5432109.8765 м; 1234567.2345 м"},
        CursorCase{-5.00009, -0.99999, "-5 м; -0.9999 м"},
        // Values whose binary form lies just below the decimal text keep their four decimals.
        CursorCase{1.2345, 0.3, "1.2345 м; 0.3 м"},
        CursorCase{6000000.1, 5000000.7, "6000000.1 м; 5000000.7 м"},
        CursorCase{0.00001, -0.00009, "0 м; 0 м"}, CursorCase{100, 0, "100 м; 0 м"}));

TEST(MainMapStatus, MeasureTextOfTheSelection)
{
    StatusWindow s;
    engine::Map& map = s.w.Map();
    engine::Layer& lower = s.L(s.lower);
    // Features are numbered from 1. The square is fetched before the line is added, while it is
    // the only object of the layer.
    const engine::Feature region = lower.AllFeatures().Item(1);
    const engine::Feature line = lower.AddFeature(Line(map, 0, 0, 300, 400));

    // Nothing selected: no text.
    s.w.UpdateSelectionInfo(true);
    EXPECT_EQ(s.w.GetMeasureText(), QString());

    // One 1 ha region.
    lower.Selection().Replace(region);
    // GetMeasureText reads a cached summary of the selection, which this call refreshes; the
    // argument true keeps the main window from being told.
    s.w.UpdateSelectionInfo(true);
    EXPECT_EQ(s.w.FSelCount, 1);
    // 100 m * 100 m = 10 000 square metres, which is 1 ha.
    EXPECT_EQ(s.w.GetMeasureText(), QStringLiteral("S=1.0000 га"));

    // One polyline has no area.
    lower.Selection().Replace(line);
    s.w.UpdateSelectionInfo(true);
    EXPECT_EQ(s.w.GetMeasureText(), QStringLiteral("S=0.0000 га"));

    // Two objects: no text.
    lower.Selection().Add(region);
    s.w.UpdateSelectionInfo(true);
    EXPECT_EQ(s.w.FSelCount, 2);
    EXPECT_EQ(s.w.GetMeasureText(), QString());
}

TEST(MainMapStatus, MeasureTextWhileDrawingIsTheDistanceFromTheLastVertex)
{
    StatusWindow s;
    engine::Layer& lower = s.L(s.lower);
    lower.Selection().Replace(lower.AllFeatures().Item(1));
    s.w.UpdateSelectionInfo(true);
    // While this flag is set the distance replaces the area, although a region is selected: from
    // (100, 200) to (103, 204) it is sqrt(9 + 16) = 5.
    s.w.FDrawing = true;
    s.w.FLastPointX = 100;
    s.w.FLastPointY = 200;
    s.w.FCursorX = 103;
    s.w.FCursorY = 204;
    EXPECT_EQ(s.w.GetMeasureText(), QStringLiteral("P=5.0000 м"));
    // The area comes back without another UpdateSelectionInfo, so drawing leaves the cached
    // summary as it was.
    s.w.FDrawing = false;
    EXPECT_EQ(s.w.GetMeasureText(), QStringLiteral("S=1.0000 га"));
}

TEST(MainMapStatus, MeasureTextOfAVanishedObjectIsEmpty)
{
    StatusWindow s;
    engine::Layer& lower = s.L(s.lower);
    lower.Selection().Replace(lower.AllFeatures().Item(1));
    s.w.UpdateSelectionInfo(true);
    // The cache claims one selected object but holds none: the text stays empty, nothing throws.
    s.w.FSelFeature = engine::Feature();
    // FSelCount is still 1, because the summary is not refreshed after the feature is taken away.
    // The measure text therefore has to look at more than the count.
    s.w.FHasSelFeature = false;
    EXPECT_EQ(s.w.GetMeasureText(), QString());
}

TEST(MainMapStatus, RulerTexts)
{
    StatusWindow s;
    QString segment, total;
    // Without points there is no last vertex to measure from, and both texts are zero rather than
    // empty.
    s.w.GetRulerTexts(segment, total, false);
    EXPECT_EQ(segment, QStringLiteral("0.0000 м"));
    EXPECT_EQ(total, QStringLiteral("0.0000 м"));

    // The fixed segments are 50 (30 by 40) and 12, together 62. The cursor lies 5 beyond the last
    // point, so the running total is 67.
    s.w.FRulerPoints = {TMapPoint{0, 0, {}}, TMapPoint{30, 40, {}}, TMapPoint{30, 52, {}}};
    s.w.FCursorX = 35;
    s.w.FCursorY = 52;
    s.w.GetRulerTexts(segment, total, false);
    EXPECT_EQ(segment, QStringLiteral("5.0000 м"));
    EXPECT_EQ(total, QStringLiteral("67.0000 м"));

    // The third argument true leaves the cursor out: the open segment is zero and the total is
    // that of the fixed points, 62.
    s.w.GetRulerTexts(segment, total, true);
    EXPECT_EQ(segment, QStringLiteral("0.0000 м"));
    EXPECT_EQ(total, QStringLiteral("62.0000 м"));
}

TEST(MainMapStatus, SetRulerActiveReadsOrSets)
{
    StatusWindow s;
    // The call returns the state that holds after it, so one method serves for both reading and
    // setting.
    EXPECT_FALSE(s.w.SetRulerActive(NoLayer));
    EXPECT_TRUE(s.w.SetRulerActive(QStringLiteral("1")));
    EXPECT_TRUE(s.w.SetRulerActive(NoLayer));
    EXPECT_TRUE(s.w.FRulerActive);
    // A text that is no Boolean changes nothing.
    EXPECT_TRUE(s.w.SetRulerActive(QStringLiteral("да")));
    EXPECT_FALSE(s.w.SetRulerActive(QStringLiteral("0")));
    EXPECT_FALSE(s.w.SetRulerActive(NoLayer));
}

TEST(MainMapStatus, SelectionLayerIsTheUpperOneAndCountsBoth)
{
    StatusWindow s;
    engine::Layer& lower = s.L(s.lower);
    engine::Layer& upper = s.L(s.upper);
    lower.Selection().Replace(lower.AllFeatures().Item(1));
    upper.Selection().Replace(upper.AllFeatures().Item(1));
    // Selecting objects can itself produce selection messages; clearing the log here makes the
    // count of 1 below belong to the explicit refresh.
    s.main.Log.clear();
    // With false the refresh also tells the main window, and the message carries this window as
    // its WParam.
    s.w.UpdateSelectionInfo(false);
    EXPECT_EQ(s.w.GetSelectedLayerName(), QStringLiteral("верхний"));
    EXPECT_EQ(s.w.CountLayersWithSelection(), 2);
    ASSERT_EQ(s.main.Count(WM_MAP_SELECTION_CHANGED), 1);
    EXPECT_EQ(s.main.Of(WM_MAP_SELECTION_CHANGED).first().WParam, MessageParam(&s.w));

    // A hidden layer and a layer that cannot be selected are ignored by both.
    upper.SetVisible(false);
    // The test does not clear the upper layer's selection; hiding the layer is enough for the
    // query to fall through to the lower one.
    s.w.UpdateSelectionInfo(true);
    EXPECT_EQ(s.w.GetSelectedLayerName(), QStringLiteral("нижний"));
    EXPECT_EQ(s.w.CountLayersWithSelection(), 1);
    lower.SetSelectable(false);
    s.w.UpdateSelectionInfo(true);
    EXPECT_EQ(s.w.GetSelectedLayerName(), NoLayer);
    EXPECT_EQ(s.w.FSelCount, 0);
    EXPECT_EQ(s.w.FNextSelIndex, 0);
    EXPECT_EQ(s.w.CountLayersWithSelection(), 0);
    EXPECT_EQ(s.main.Count(WM_MAP_SELECTION_CHANGED), 1); // silent refreshes tell nobody
}

TEST(MainMapStatus, EditableSelectionLayerAndCandidates)
{
    StatusWindow s;
    ASSERT_TRUE(s.w.SetEditableLayer(QStringLiteral("нижний"), 0, false));
    EXPECT_EQ(s.w.GetEditableLayerName(), QStringLiteral("нижний"));
    // Nothing selected: "(нет)" even with an editable layer.
    s.w.UpdateSelectionInfo(true);
    EXPECT_EQ(s.w.GetEditableSelectionLayer(), NoLayer);

    engine::Layer& lower = s.L(s.lower);
    lower.Selection().Replace(lower.AllFeatures().Item(1));
    s.w.UpdateSelectionInfo(true);
    EXPECT_EQ(s.w.GetEditableSelectionLayer(), QStringLiteral("нижний"));

    engine::Layer& upper = s.L(s.upper);
    upper.Selection().Replace(upper.AllFeatures().Item(1));
    s.w.UpdateSelectionInfo(true);
    // The topmost selection now lies in the upper layer while the lower one is editable. The two
    // no longer match, so no layer is named, although the lower layer still has a selection.
    EXPECT_EQ(s.w.GetEditableSelectionLayer(), NoLayer);

    // Candidates: visible writable layers in map order; the cosmetic layer is one too, a
    // read-only or hidden layer is not.
    const QStringList all = s.w.GetEditCandidateLayers();
    EXPECT_TRUE(all.contains(QStringLiteral("верхний")));
    EXPECT_TRUE(all.contains(QStringLiteral("нижний")));
    EXPECT_LT(all.indexOf(QStringLiteral("верхний")), all.indexOf(QStringLiteral("нижний")));
    // Each layer now fails for one reason alone: the upper is visible but read-only, the lower is
    // writable but hidden.
    s.upper->ReadOnly = true;
    upper.SetVisible(true);
    lower.SetVisible(false);
    const QStringList some = s.w.GetEditCandidateLayers();
    EXPECT_FALSE(some.contains(QStringLiteral("верхний")));
    EXPECT_FALSE(some.contains(QStringLiteral("нижний")));
}

TEST(MainMapStatus, ApplyMapSettingsSetsUnitsStyleAndNames)
{
    StatusWindow s;
    // These settings are globals shared by all tests of the process, so they are saved here and
    // put back below.
    const int savedMap = MapUnit, savedArea = AreaUnit;
    const engine::Style savedStyle = CurrentStyle;
    MapUnit = 1;   // km
    AreaUnit = 29; // ha
    CurrentStyle.SetLineColor(0x123456);
    s.w.ApplyMapSettings();
    // The globals are restored before the checks, so the expectations prove that the window and
    // its map took the values over instead of reading the globals later.
    MapUnit = savedMap;
    AreaUnit = savedArea;
    const qint32 styleColour = s.w.Map().DefaultStyle().LineColor();
    CurrentStyle = savedStyle;

    EXPECT_EQ(s.w.Map().MapUnit(), 1);
    EXPECT_EQ(s.w.Map().AreaUnit(), 29);
    EXPECT_EQ(styleColour, 0x123456);
    EXPECT_EQ(s.w.FLengthUnitText, QStringLiteral("км"));
    EXPECT_EQ(s.w.FLengthUnitLongText, QStringLiteral("километры"));
    EXPECT_EQ(s.w.FAreaUnitText, QStringLiteral("га"));
    EXPECT_EQ(s.w.FAreaUnitLongText, QStringLiteral("гектары"));
    // Coordinates stay in metres although lengths are now in kilometres: the two unit texts are
    // independent.
    EXPECT_EQ(s.w.FCoordUnitText, QStringLiteral("м"));
    s.w.Map().SetZoom(3 * s.w.Map().PaperWidth());
    EXPECT_EQ(s.w.GetScaleText(), QStringLiteral("1см = 3.0000 км"));
}

TEST(MainMapStatus, PresetButtonsOfOpenLayersArePressed)
{
    StatusWindow s;
    // Only the paths are compared, so no such files have to exist.
    s.lower->FileName = QStringLiteral("/data/Участки.TAB");
    s.upper->FileName = QStringLiteral("/data/дороги.tab");
    QToolButton* buttons[4];
    const char* captions[4] = {"/data/реки.tab", "/data/дороги.tab", "/data/участки.tab",
                               "/data/Участки.TAB"};
    for (int i = 0; i < 4; ++i) {
        // The main window is the parent and owns the buttons, so the test does not delete them.
        buttons[i] = new QToolButton(&s.main);
        buttons[i]->setObjectName(QStringLiteral("TOOL_PRELAYERS_ITEM") + QString::number(i));
        buttons[i]->setCheckable(true);
        buttons[i]->setText(QString::fromUtf8(captions[i]));
    }
    // A gap in the numbers ends the search: this one is never reached.
    auto* beyond = new QToolButton(&s.main);
    // Number 4 is missing. The button carries the path of an open layer, so it would be pressed if
    // the search went past the gap.
    beyond->setObjectName(QStringLiteral("TOOL_PRELAYERS_ITEM5"));
    beyond->setCheckable(true);
    beyond->setText(QStringLiteral("/data/дороги.tab"));

    s.w.MarkPresetLayerButtons();
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    // A matching button is not only pressed but also gets the dynamic property "Tag" with the
    // value 1; a button that was never reached has no such property.
    EXPECT_EQ(buttons[1]->property("Tag").toInt(), 1);
    EXPECT_FALSE(buttons[2]->isChecked()); // the comparison is case-sensitive
    EXPECT_TRUE(buttons[3]->isChecked());
    EXPECT_FALSE(beyond->isChecked());
    EXPECT_FALSE(beyond->property("Tag").isValid());
}

TEST(MainMapStatus, BindingTheLayerFrameShowsThisWindowsLayers)
{
    StatusWindow s;
    // Declared after the window fixture, so the frame is destroyed before the window it is bound
    // to.
    TFrameLayers frame(nullptr);
    s.w.BindLayerFrame(&frame);
    EXPECT_EQ(frame.MapWindow(), &s.w);
    QStringList nodes;
    for (int row = 0; row < frame.Model()->rowCount(); ++row)
        nodes << frame.Model()->index(row, 0).data().toString();
    QStringList records;
    // Layers without a record of the window are skipped here, as the frame must not list them.
    for (const auto& layer : s.w.Map().Layers())
        if (s.w.FindRecord(layer->Name()))
            records << layer->Name();
    // Guards the comparison below, which two empty lists would pass. That comparison covers the
    // order as well as the names.
    EXPECT_FALSE(records.isEmpty());
    EXPECT_EQ(nodes, records);
}

TEST(MainMapStatus, AreaOfAnObjectSelectedInAMapInfoTable)
{
    EnsureUnitTables();
    CacheScope cache;
    const QString table = cache.Dir.file(QStringLiteral("участок.tab"));
    // A square with sides of 200 m has 40 000 square metres, which is 4 ha.
    MakeSquareTable(table, 5000, 7000, 200, 0x0000FF); // 4 ha
    MainStandIn main;
    TFormMainMap w(&main);
    engine::Layer& layer = w.Map().Layers().Add(table, 1);
    // The record is added by hand to a layer already in the map, without OpenTableLayer, so the
    // layer reads the table file directly.
    w.AddLayerRecord(w.Map().Layers().ItemPtr(1))->FileName = table;
    w.InitAfterOpen();
    // The view's selection event refreshes the summary by itself.
    layer.Selection().Replace(layer.AllFeatures().Item(1));
    EXPECT_EQ(w.GetSelectedLayerName(), layer.Name());
    EXPECT_EQ(w.GetMeasureText(), QStringLiteral("S=4.0000 га"));
    layer.Selection().ClearSelection();
    EXPECT_EQ(w.GetSelectedLayerName(), NoLayer);
    EXPECT_EQ(w.GetMeasureText(), QString());
}
