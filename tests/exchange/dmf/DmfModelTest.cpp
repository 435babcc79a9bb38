// The DMF map model: default content, contours, bounds, measures, computed label texts, formulas,
// number formats, and the links between objects, layers, labels and parameters.
#include "exchange/dmf/file/DmfReader.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TMapSymbol.h"
#include "exchange/dmf/model/TMapTable.h"
#include "exchange/dmf/model/TVectorMap.h"
#include "tests/exchange/dmf/DmfFixtureGenerator.h"

#include <gtest/gtest.h>

namespace {

// One test point. It stays an aggregate, so a case can write {1, 0} for a plain point or {9, 9,
// false, 4} to set the kind as well.
struct XY {
    double X;
    double Y;
    // When set, points() ignores X and Y and writes the separator value into both coordinates.
    bool Separator = false;
    int Kind = 0;
};

// Turns the short notation into model points with Z = 0. The order and the count are kept,
// separators included, so the indexes a test expects can be counted straight from its list.
T3DPointsArray points(const std::vector<XY>& List)
{
    T3DPointsArray result;
    for (const XY& p : List) {
        T3DPoint q =
            MakePoint3D(p.Separator ? -DmfSeparatorValue : p.X, p.Separator ? -DmfSeparatorValue : p.Y, 0);
        q.Kind = std::uint8_t(p.Kind);
        result.push_back(q);
    }
    return result;
}

// The break between two contours. It takes up an index of its own in the point list.
const XY Sep{0, 0, true};

// A map object of the map with these points, on the default layer.
TMapObject* addObject(TVectorMap& Map, const std::vector<XY>& List)
{
    auto object = std::make_unique<TMapObject>(&Map);
    object->SetLayer(Map.Layers(4));
    object->AddPoints(points(List));
    // Taken before the move, which leaves the unique_ptr null. The map owns the object from then
    // on, so the returned pointer is good only while the map keeps the object.
    TMapObject* result = object.get();
    Map.AddObject(std::move(object));
    return result;
}

// A closed square of five points, the last repeating the first. Size 10 gives an area of 100 and a
// perimeter of 40.
std::vector<XY> ring(double X0, double Y0, double Size)
{
    return {{X0, Y0}, {X0 + Size, Y0}, {X0 + Size, Y0 + Size}, {X0, Y0 + Size}, {X0, Y0}};
}

// Concatenates the parts in order. With ring, {Sep}, ring the first ring has indexes 0-4, the
// separator 5 and the second ring 6-10.
std::vector<XY> join(std::initializer_list<std::vector<XY>> Parts)
{
    std::vector<XY> result;
    for (const auto& part : Parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

// The map read from Bytes (the reader numbers built-in parameters).
void readInto(TVectorMap& Map, const QByteArray& Bytes)
{
    DmfReader(Map).ReadBytes(Bytes);
}

} // namespace

TEST(DmfModel, ResetGivesTheDefaultContent)
{
    TVectorMap map;
    ASSERT_EQ(map.LayerCount(), 5);
    ASSERT_EQ(map.ParamCount(), 11);
    EXPECT_EQ(map.Layers(0)->Name, "ServiceLayer");
    EXPECT_EQ(map.Layers(0)->State, 2);
    EXPECT_EQ(map.Layers(0)->LineColor, 0x808080u);
    EXPECT_EQ(map.Layers(1)->LineStyle, 5);
    EXPECT_EQ(map.Layers(3)->LineColor, 0x0000FFu);
    // The last two layers share id 0, so an id does not single out a default layer; the tests
    // address them by list index.
    const int ids[] = {-3, -2, -1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(map.Layers(i)->Id, ids[i]);
        EXPECT_EQ(map.Layers(i)->LineWidth, 1.0f);
        EXPECT_EQ(map.Layers(i)->FillColor, 0xFFFFFFu);
        EXPECT_EQ(map.Layers(i)->Kind, 1);
        EXPECT_EQ(map.Layers(i)->Value2, 1000000);
    }
    for (int i = 0; i < 11; ++i) {
        // Ids run from -10 to 0, so the parameter at index i has id i - 10. Formulas use these
        // ids: P[-6] is the parameter at index 4.
        EXPECT_EQ(map.Params(i)->Id, i - 10);
        EXPECT_TRUE(map.Params(i)->Name.isEmpty());
        EXPECT_EQ(map.Params(i)->BuiltIn, 0);
        EXPECT_EQ(map.Params(i)->ValueKind, 4);
    }
    EXPECT_EQ(map.Scale(), 10000.0f);
    EXPECT_EQ(map.Corners.size(), 4u);
    // The number is neither the list index nor the id: number 1 gives the layer at index 4, whose
    // id is 0. A number past the last layer gives null.
    EXPECT_EQ(map.LayerByNumber(1), map.Layers(4));
    EXPECT_EQ(map.LayerByNumber(2), nullptr);
    EXPECT_EQ(map.ParamByNumber(-10), map.Params(0));
    // New items: a blank name and the count of their list as id.
    TMapLayer extra(&map);
    EXPECT_EQ(extra.Name, " ");
    EXPECT_EQ(extra.Id, 5);
    EXPECT_EQ(TMapParam().Id, 1);
}

TEST(DmfModel, TheSquareOfTDmf)
{
    TVectorMap map;
    readInto(map, dmffixture::TDmf());
    ASSERT_EQ(map.ObjectCount(), 1);
    const TMapObject& o = *map.Objects(0);
    ASSERT_EQ(o.ContourCount(), 1);
    EXPECT_EQ(o.Contours[0].First, 0);
    EXPECT_EQ(o.Contours[0].Last, 4);
    EXPECT_TRUE(o.Contours[0].Closed);
    EXPECT_FALSE(o.Contours[0].Hole);
    EXPECT_TRUE(o.IsSingleClosedContour());
    EXPECT_FLOAT_EQ(o.Area, 100.0f);
    EXPECT_FLOAT_EQ(o.Length, 40.0f);
    ASSERT_EQ(o.LabelCount(), 2);
    EXPECT_EQ(o.Labels(0)->DisplayText, "100");
    // The 40 is the whole outline, 4 sides of 10, while the direction is that of the first side
    // alone: 000° is along +X, and +Y would read 090°.
    EXPECT_EQ(o.Labels(1)->DisplayText, QStringLiteral("40 000°00'00\""));
    EXPECT_EQ(o.Bounds.MinX, 0.0);
    // The upper edges lie 0.000001 past the largest coordinate and the lower edges are exact, so
    // even a single point gets a box that is not empty.
    EXPECT_DOUBLE_EQ(o.Bounds.MaxX, 10.000001);
    EXPECT_EQ(o.Bounds.MinY, 0.0);
    EXPECT_DOUBLE_EQ(o.Bounds.MaxY, 10.000001);
    EXPECT_EQ(o.Layer(), map.Layers(4));
    EXPECT_EQ(map.Layers(4)->ObjectCount(), 1);
    EXPECT_EQ(map.GetObjectsExtent(), o.TotalBounds);
}

TEST(DmfModel, ContoursOfTheEdgeCases)
{
    struct Case {
        const char* name;
        std::vector<XY> pts;
        std::vector<std::tuple<int, int, bool, bool>> contours; // first, last, closed, hole
        // Holes are subtracted and other rings added: 100 - 4 = 96 with one hole, 96 - 1 = 95 with
        // two, 100 + 4 = 104 when the inner ring is no hole.
        double area;
    };
    // Two separators in a row leave an extra contour 7-7, and that one carries the hole mark
    // instead of the ring at 7-11. A leading separator adds no contour, and a first point of kind
    // 4 is left out. The open triangle still has the area 4 * 3 / 2 = 6. In the last case the ends
    // differ by 0.4 on each axis, about 0.57 in a straight line, so the 0.5 limit applies per
    // coordinate.
    const std::vector<Case> cases = {
        {"A B | C D", {{0, 0}, {1, 0}, Sep, {5, 5}, {6, 5}}, {{0, 1, false, false}, {3, 4, false, false}}, 0},
        {"ring | ring: a hole",
         join({ring(0, 0, 10), {Sep}, ring(2, 2, 2)}),
         {{0, 4, true, false}, {6, 10, true, true}},
         96},
        {"ring | ring | ring: holes both",
         join({ring(0, 0, 10), {Sep}, ring(2, 2, 2), {Sep}, ring(6, 6, 1)}),
         {{0, 4, true, false}, {6, 10, true, true}, {12, 16, true, true}},
         95},
        {"ring || ring: no hole",
         join({ring(0, 0, 10), {Sep, Sep}, ring(2, 2, 2)}),
         {{0, 4, true, false}, {7, 7, false, true}, {7, 11, true, false}},
         104},
        {"first point of kind 4", {{9, 9, false, 4}, {0, 0}, {1, 0}}, {{1, 2, false, false}}, 0},
        {"triangle: open, with an area", {{0, 0}, {4, 0}, {0, 3}}, {{0, 2, false, false}}, 6},
        {"leading separators", {Sep, {0, 0}, {1, 1}}, {{1, 2, false, false}}, 0},
        {"only separators", {Sep, Sep}, {}, 0},
        {"nearly closed within 0.5", {{0, 0}, {3, 0}, {3, 3}, {0.4, -0.4}}, {{0, 3, true, false}}, 3.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVectorMap map;
        TMapObject* o = addObject(map, c.pts);
        // Asserted, not just expected, because the loop below indexes Contours by the expected
        // count.
        ASSERT_EQ(o->ContourCount(), int(c.contours.size()));
        for (std::size_t i = 0; i < c.contours.size(); ++i) {
            const auto [first, last, closed, hole] = c.contours[i];
            EXPECT_EQ(o->Contours[i].First, first) << i;
            EXPECT_EQ(o->Contours[i].Last, last) << i;
            EXPECT_EQ(bool(o->Contours[i].Closed), closed) << i;
            EXPECT_EQ(bool(o->Contours[i].Hole), hole) << i;
        }
        // Needs a tolerance: the last case uses 0.4, which has no exact binary form, and its area
        // is (9 - 2.4) / 2 = 3.3.
        EXPECT_NEAR(o->Area, c.area, 1e-3);
    }
}

TEST(DmfModel, BoundsAndExtent)
{
    TVectorMap map;
    // An object without points has empty bounds and must not pull the extent anywhere, although it
    // is the first in the list.
    TMapObject* none = addObject(map, {});
    EXPECT_TRUE(none->Bounds.IsEmpty());
    TMapObject* point = addObject(map, {{3, 4}});
    EXPECT_FALSE(point->Bounds.IsEmpty());
    EXPECT_NEAR(point->Bounds.MaxX - point->Bounds.MinX, 1e-6, 1e-12);
    TMapObject* far = addObject(map, ring(100, 100, 1));
    far->SetLayer(map.Layers(1)); // hidden objects: not in the extent
    TMapObject* near = addObject(map, ring(0, 0, 1));
    const TVectorRect extent = map.GetObjectsExtent();
    EXPECT_EQ(extent.MinX, 0.0);
    // The maximum comes from the point (3, 4) and the minimum from the ring at the origin. Had the
    // ring on layer 1 counted, the maximum would be above 101.
    EXPECT_DOUBLE_EQ(extent.MaxX, 3.000001);
    EXPECT_DOUBLE_EQ(extent.MaxY, 4.000001);
    EXPECT_EQ(near->Layer(), map.Layers(4));
    // The first object with bounds counts whatever its layer.
    TVectorMap other;
    TMapObject* first = addObject(other, ring(50, 50, 1));
    first->SetLayer(other.Layers(1));
    EXPECT_EQ(other.GetObjectsExtent(), first->TotalBounds);
    EXPECT_TRUE(TVectorRect().IsEmpty());
    TVectorRect a{0, 2, 1, 3};
    TVectorRect b{-1, 5, 2, 1};
    // United works value by value: the first and third take the smaller, the second and fourth the
    // larger. The last pair of b is reversed (2, 1) and is still merged the same way.
    EXPECT_EQ(a.United(b), (TVectorRect{-1, 5, 1, 3}));
}

TEST(DmfModel, LabelBoundsWidenTheTotal)
{
    TVectorMap map;
    TMapObject* o = addObject(map, ring(0, 0, 10));
    o->AddLabel(map.Params(0), QStringLiteral("x"), true, 20, -3, 0, 0, 0, 0);
    o->Update();
    // The label reaches past the ring's own edge at 10.000001, so it sets the total's MaxX, while
    // MinX still comes from the ring. Bounds itself stays with the points.
    EXPECT_DOUBLE_EQ(o->LabelBounds.MaxX, 25.0000005);
    EXPECT_DOUBLE_EQ(o->TotalBounds.MaxX, 25.0000005);
    EXPECT_EQ(o->TotalBounds.MinX, 0.0);
    EXPECT_EQ(o->PointBounds, o->Bounds);
}

TEST(DmfModel, ComputedLabelTexts)
{
    TVectorMap map;
    // An empty file is read first because a freshly made map has BuiltIn 0 in its parameters, and
    // the computed texts depend on the numbers the reader gives them.
    readInto(map, dmffixture::Build(dmffixture::FileSpec()));
    // Built-in 10: the length and the direction of the first segment.
    TMapObject* alongY = addObject(map, {{0, 0}, {0, 10}});
    // Built-in n sits at index n - 1, hence Params(9) for built-in 10.
    TMapLabel* length = alongY->AddLabel(map.Params(9), QString(), false, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(length->DisplayText, QStringLiteral("10 090°00'00\""));
    // 359.9999 degrees: 59 minutes and 60 seconds, not carried.
    const double a = 359.9999 * M_PI / 180; // from +X toward +Y
    TMapObject* nearlyNorth = addObject(map, {{0, 0}, {100 * std::cos(a), 100 * std::sin(a)}});
    TMapLabel* north = nearlyNorth->AddLabel(map.Params(9), QString(), false, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(north->DisplayText.endsWith(QStringLiteral(" 359°59'60\"")))
        << north->DisplayText.toStdString();

    // Two open contours with segments of 5 and 2. Built-in 1 gives one entry per pair of
    // neighbouring points, and the two pairs touching the separator stay blank, hence "5|||2".
    // Built-in 2 numbers all five points, the separator included.
    TMapObject* line = addObject(map, {{0, 0}, {3, 4}, Sep, {10, 10}, {10, 12}});
    const std::pair<int, const char*> builtIns[] = {
        {1, "5|||2"}, {2, "1|2|3|4|5"}, {3, "5"}, {4, "0"}, {5, "1"}, {6, "DefaultLayer"}, {11, "0"},
    };
    for (const auto& [builtIn, expected] : builtIns) {
        SCOPED_TRACE(builtIn);
        EXPECT_EQ(line->ParamText(map.Params(builtIn - 1)), expected);
    }
    // The segment lengths go to the placements one by one, the last taking the rest.
    TMapLabel* segments = line->AddLabel(map.Params(0), QString(), true, 0, 0, 0, 0, 0, 0);
    // Resized after AddLabel, so Update has to run again to share out the text. "5|||2" is cut at
    // the first bar: "5" goes to the first placement and "||2" to the last.
    segments->Placements.resize(2);
    segments->Update();
    EXPECT_EQ(segments->Placements[0].Text, "5");
    EXPECT_EQ(segments->Placements[1].Text, "||2");
}

TEST(DmfModel, ListsAndFormulas)
{
    TVectorMap map;
    readInto(map, dmffixture::Build(dmffixture::FileSpec()));
    TMapParam* list = map.AddParam(1, QStringLiteral("Kind"), QStringLiteral("a|b|c"), 0, 0, 1, 0, 0, 1,
                                   QStringLiteral("Arial"), 8, 0, 0, nullptr);
    // With this kind the label text is a position in the "a|b|c" list, counted from 1: "2" shows
    // "b", and "5" is past the end and shows nothing.
    list->ValueKind = 7;
    TMapParam* plain = map.AddParam(2, QStringLiteral("Name"), QString(), 0, 0, 1, 0, 0, 1,
                                    QStringLiteral("Arial"), 8, 0, 0, nullptr);
    // A name starting with "=" is a formula, and P[n] in it refers to a parameter by id, the first
    // argument of AddParam.
    TMapParam* formula = map.AddParam(3, QStringLiteral("=P[2]"), QString(), 0, 0, 1, 0, 0, 1,
                                      QStringLiteral("Arial"), 8, 0, 0, nullptr);
    TMapParam* missing = map.AddParam(4, QStringLiteral("=p[99]"), QString(), 0, 0, 1, 0, 0, 1,
                                      QStringLiteral("Arial"), 8, 0, 0, nullptr);
    // Refers to itself. The evaluation must end, and the whole text comes out empty, the trailing
    // x included.
    TMapParam* self = map.AddParam(5, QStringLiteral("=P[5]x"), QString(), 0, 0, 1, 0, 0, 1,
                                   QStringLiteral("Arial"), 8, 0, 0, nullptr);
    TMapParam* builtIn = map.AddParam(6, QStringLiteral("=P[-6]/P[2]"), QString(), 0, 0, 1, 0, 0, 1,
                                      QStringLiteral("Arial"), 8, 0, 0, nullptr);
    TMapObject* o = addObject(map, ring(0, 0, 2));
    struct Case {
        TMapParam* param;
        const char* text;
        const char* shown;
    };
    // Has to exist before the loop, since P[2] takes its value from the labels of the object. The
    // loop later adds a second label "x" of the same parameter, yet the formulas still show this
    // one: the first label wins.
    o->AddLabel(plain, QStringLiteral("Лука"), false, 0, 0, 0, 0, 0, 0);
    const Case cases[] = {
        {list, "2", "b"},      {list, "3", "c"},  {list, "5", ""}, {plain, "x", "x"},
        {formula, "", "Лука"}, {missing, "", ""}, {self, "", ""},  {builtIn, "", "1/Лука"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param->Name.toStdString() + " " + c.text);
        TMapLabel* l = o->AddLabel(c.param, QString::fromUtf8(c.text), true, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(l->DisplayText, QString::fromUtf8(c.shown));
        EXPECT_EQ(l->Placements[0].Text, QString::fromUtf8(c.shown));
    }
    // A text that is no integer leaves a list label's shown text as it was.
    TMapLabel* l = o->AddLabel(list, QStringLiteral("2"), false, 0, 0, 0, 0, 0, 0);
    l->Text = QStringLiteral("two");
    l->Update();
    EXPECT_EQ(l->DisplayText, "b");
    QString result;
    bool failed = false;
    // Leading blanks are skipped. The text after the reference makes the evaluation fail, but what
    // was evaluated up to there stays in the result.
    map.EvaluateFormula(o, QStringLiteral("  =P[2] rest"), result, failed);
    EXPECT_EQ(result, QStringLiteral("Лука"));
    EXPECT_TRUE(failed);
    map.EvaluateFormula(o, QStringLiteral("=P[2"), result, failed);
    // The variable still held the previous text, so an empty result shows that the call overwrites
    // it when the bracket is not closed.
    EXPECT_EQ(result, "");
    map.EvaluateFormula(nullptr, QStringLiteral("=P[2]"), result, failed);
    EXPECT_EQ(result, "");
    map.EvaluateFormula(o, QStringLiteral("=abc"), result, failed);
    EXPECT_EQ(result, "abc");
}

TEST(DmfModel, FormatNumber)
{
    // Value, format, expected text. A format has up to three sections, for positive, negative and
    // zero. The negative section drops the minus sign, but when it is empty the first section is
    // used with the sign. Halves round away from zero, 1.25 to 1.3. Thousands are parted by a
    // no-break space. A value that is no number comes back unchanged, and a format without digit
    // places gives its own text.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"2.5", "0.00", "2.50"},
        {"12345", "0.00E+00", "1.23E+04"},
        {"0.00012345", "0.00E-00", "1.23E-04"},
        {"12345", "0.0E+0", "1.2E+4"},
        {"-1.25", "0.0;(0.0);\"нуль\"", "(1.3)"},
        {"0", "0.0;(0.0);\"нуль\"", "нуль"},
        {"1.25", "0.0;(0.0);\"нуль\"", "1.3"},
        {"-1.25", "0.0;;\"нуль\"", "-1.3"},
        {"2684354.56", "", "2684354.56"},
        {"2684354.56", "#,##0.00", "2\u00A0684\u00A0354.56"},
        {"1234", "#,##0", "1\u00A0234"},
        {"999", "#,##0", "999"},
        {"5", "'№' 0 \"шт.\"", "№ 5 шт."},
        {"abc", "0.00", "abc"},
        {"", "0.00", ""},
        {" 7 ", "000", "007"},
        {"1e3", "0", "1000"},
        {"12", "abc", "abc"},
    };
    for (const auto& [value, format, expected] : cases) {
        SCOPED_TRACE(std::string(value) + " with " + format);
        EXPECT_EQ(TVectorMap::FormatNumber(QString::fromUtf8(value), QString::fromUtf8(format)),
                  QString::fromUtf8(expected));
    }
}

TEST(DmfModel, LinksStayConsistent)
{
    auto map = std::make_unique<TVectorMap>();
    TMapObject* o = addObject(*map, ring(0, 0, 1));
    TMapLayer* layer = map->Layers(4);
    EXPECT_EQ(layer->ObjectCount(), 1);
    // Changing the layer must update both lists: the object leaves the old layer and appears in
    // the new one.
    o->SetLayer(map->Layers(3));
    EXPECT_EQ(layer->ObjectCount(), 0);
    EXPECT_EQ(map->Layers(3)->Objects(0), o);
    TMapLabel* l = o->AddLabel(map->Params(2), QStringLiteral("1"), false, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(map->Params(2)->Labels().size(), 1u);
    l->SetParam(map->Params(3));
    EXPECT_TRUE(map->Params(2)->Labels().empty());
    EXPECT_EQ(map->Params(3)->Labels().front(), l);
    // The link is two-way: adding the parameter to the layer also lists the layer in the
    // parameter.
    map->Layers(4)->AddParam(map->Params(3));
    EXPECT_EQ(map->Params(3)->Layers().front(), map->Layers(4));

    // A label of a parameter of another map is not listed there.
    TVectorMap other;
    l->SetParam(other.Params(0));
    EXPECT_TRUE(other.Params(0)->Labels().empty());
    // Put back because the checks on the copy below expect this parameter.
    l->SetParam(map->Params(3));

    // An object made apart is listed in its layer when it joins the map.
    auto apart = std::make_unique<TMapObject>();
    apart->SetLayer(layer);
    EXPECT_EQ(layer->ObjectCount(), 0);
    // Inserting at 0 moves o to index 1. Until this call the object knows its layer, but the layer
    // does not list it.
    map->InsertObject(0, std::move(apart));
    EXPECT_EQ(layer->ObjectCount(), 1);
    EXPECT_EQ(map->Objects(0)->Layer(), layer);
    EXPECT_EQ(map->Objects(1), o);

    // Copies: new labels, the same layer and parameters.
    TMapTable copy(map.get());
    auto table = std::make_unique<TMapTable>(map.get());
    // The columns must exist before a cell is set. Cell arguments are column, then row, so (1, 0)
    // is the second column of the only row.
    table->Columns.resize(2);
    table->SetCell(1, 0, QStringLiteral("c"));
    table->Rows = 1;
    copy.Assign(*table);
    EXPECT_EQ(copy.Cell(1, 0), "c");
    // A plain object is assigned over a table here. The labels are duplicated, since each object
    // owns its own, while the layer and the parameters are shared with the source.
    copy.Assign(*o);
    EXPECT_EQ(copy.LabelCount(), 1);
    EXPECT_NE(copy.Labels(0), o->Labels(0));
    EXPECT_EQ(copy.Labels(0)->Param(), map->Params(3));
    EXPECT_EQ(copy.Layer(), o->Layer());
    EXPECT_EQ(copy.Points, o->Points);

    // Freeing parameters and layers leaves no dangling reference behind.
    map->ClearParams();
    EXPECT_EQ(l->Param(), nullptr);
    map->ClearLayers();
    EXPECT_EQ(o->Layer(), nullptr);
    // Empties the object list too, so o and l are not to be used after this line.
    map->Reset();
    EXPECT_EQ(map->ObjectCount(), 0);
}
