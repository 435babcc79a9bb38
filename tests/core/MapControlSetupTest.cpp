/*
 * Checks how a map view is set up from the program's settings, how random palette colours and
 * window captions are made, and which layers, fields and drawing tools are offered. The settings
 * travel through globals, so the tests write them before the call and look at the view, the
 * returned text or the list afterwards. The list tests first build real tables on disk, open them
 * in a map of their own and pair the map's layers with TMapXLayer records, since the lists are
 * drawn from both.
 */
#include "core/MapControlSetup.h"
#include "common/TestSupport.h"
#include "core/GlobalVar.h"
#include "core/LayerLookup.h"
#include "core/MapGlobal.h"
#include "core/MapXLayer.h"
#include "engine/MapEngine.h"
#include "engine/view/MapView.h"

#include <gtest/gtest.h>
#include <memory>

using namespace engine;

namespace {

// A table with two fields, or none, made through the engine.
QString MakeTable(const testsupport::ScratchDir& Dir, const QString& Name, bool WithFields)
{
    // This map only serves to write the table: adding the NewTable description creates it, and
    // RemoveAll lets go of the layer, so that the caller can open the returned path in its own
    // map.
    Map m;
    Fields fields;
    if (WithFields) {
        fields.AddIntegerField(QStringLiteral("nomer"));
        fields.AddStringField(QStringLiteral("Владелец"), 30);
    }
    LayerInfo info(LayerInfo::NewTable);
    const QString path = Dir.file(Name + QStringLiteral(".tab"));
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Name"), Name);
    info.AddParameter(QStringLiteral("Fields"), fields);
    info.AddParameter(QStringLiteral("CoordSys"), CoordSys::NonEarth(7, Rectangle(-1e5, -1e5, 1e5, 1e5)));
    info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
    m.Layers().Add(info);
    m.Layers().RemoveAll();
    return path;
}

// Owned keeps the records alive while List holds plain pointers to them, so List must not be used
// after this object is gone. Each record has its own heap allocation, which keeps the references
// returned by Add valid when the vector grows. Add looks the layer up by name, so it must already
// be in the map.
struct Records {
    std::vector<std::unique_ptr<TMapXLayer>> Owned;
    TMapXLayerList List;
    TMapXLayer& Add(Map& M, const QString& Name)
    {
        Layer* l = M.Layers().Find(Name);
        Owned.push_back(std::make_unique<TMapXLayer>(M.Layers().ItemPtr(M.Layers().IndexOf(l))));
        Owned.back()->Map = &M;
        List.append(Owned.back().get());
        return *Owned.back();
    }
};

} // namespace

TEST(MapControlSetup, ViewGetsTheOwnToolsWithoutToolFortyEightAndTheSelectTool)
{
    CurrentMapTool = mtPolygon;
    MapUnit = 7;
    AreaUnit = 29;
    ConversionResolution = 48;
    SnapNode = true;
    SnapNodeInterval = 9;
    DefaultFeatureEditMode = 3;
    CurrentStyle = Style();
    CurrentStyle.SetRegionColor(0x00FF00);
    MapView view;
    // Both the unit and the bounds differ from what is expected at the end, so the check there
    // shows that the set-up replaced them: unit 5 gives way to the 7 of MapUnit, and 0..10 to
    // -1e7..1e7.
    view.Map().SetNumericCoordSys(CoordSys::NonEarth(5, Rectangle(0, 0, 10, 10)));
    SetupMapControl(view);

    // 28 + 8 + 5 = 41 numbers in rising order; the lists are compared whole, so an extra tool,
    // such as one from 30 to 39, fails as surely as a lost one.
    QList<int> expected;
    for (int n = 2; n <= 29; ++n)
        expected.append(n);
    for (int n = 40; n <= 47; ++n)
        expected.append(n);
    for (int n = 49; n <= 53; ++n)
        expected.append(n);
    EXPECT_EQ(view.Tools().CustomNumbers(), expected);
    EXPECT_FALSE(view.Tools().IsCustom(48));
    // CurrentMapTool held mtPolygon on entry, so the select tool here comes from the set-up and
    // not from the tool chosen before.
    EXPECT_EQ(view.CurrentTool(), 1007);

    struct Case {
        int Number, Type, Cursor;
    };
    // One cursor is expected for the plain, Shift and Ctrl states alike, so holding a key must not
    // change the pointer.
    for (const Case& c : {Case{2, 0, 36}, Case{3, 4, 36}, Case{4, 0, 18}, Case{6, 1, 36}, Case{10, 1, 36},
                          Case{14, 0, 3}, Case{50, 0, 2}, Case{52, 4, 36}, Case{53, 4, 36}}) {
        const CustomTool* t = view.Tools().Find(c.Number);
        ASSERT_NE(t, nullptr) << c.Number;
        EXPECT_EQ(static_cast<int>(t->Type), c.Type) << c.Number;
        EXPECT_EQ(t->Cursor, c.Cursor) << c.Number;
        EXPECT_EQ(t->ShiftCursor, c.Cursor) << c.Number;
        EXPECT_EQ(t->CtrlCursor, c.Cursor) << c.Number;
        EXPECT_FALSE(t->InfoTips);
    }
    const Map& m = view.Map();
    EXPECT_EQ(m.AreaUnit(), 29);
    EXPECT_EQ(m.DefaultConversionResolution(), 48);
    EXPECT_TRUE(m.SnapToNodeSupport());
    EXPECT_EQ(m.SnapTolerance(), 9);
    EXPECT_EQ(m.DefaultStyle().RegionColor(), 0x00FF00);
    EXPECT_EQ(m.NumericCoordSys(), CoordSys::NonEarth(7, Rectangle(-1e7, -1e7, 1e7, 1e7)));
    // Globals outlive the test, so these five are written again for the tests that run later in
    // the same process.
    CurrentMapTool = mtSelectPoint;
    AreaUnit = 21;
    ConversionResolution = 32;
    SnapNode = false;
    SnapNodeInterval = 5;
}

TEST(MapControlSetup, PaletteOfTheFourLineExampleAndRandomColours)
{
    testsupport::ScratchDir dir;
    // LoadPalette takes palette.dat from the application folder, so that folder is pointed at the
    // scratch directory until the end of the test.
    const QString saved = GlobalVar.Settings.AppDir;
    GlobalVar.Settings.AppDir = dir.path();
    // Only a line whose value is a number counts: the "#" line and "blue none" give nothing, while
    // "green  65280 " gives "65280" in spite of its double space and the blank before the line
    // end.
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("palette.dat")),
                                        "# colours\r\nred 255\r\nblue none\r\ngreen  65280 \r\n"));
    LoadPalette();
    EXPECT_EQ(PaletteColours, QStringList({QStringLiteral("255"), QStringLiteral("65280")}));

    // With two colours the second draw after a repeat lands on either; many draws give both.
    QSet<int> seen;
    // The colour starts at 7 on each turn, which is not in the palette; finding exactly the two
    // palette values therefore also shows that no call left it unchanged.
    for (int i = 0; i < 200; ++i) {
        int c = 7;
        RandomPaletteColor(c);
        seen.insert(c);
    }
    EXPECT_EQ(seen, QSet<int>({255, 65280}));

    // One colour equal to the current one leaves it as it is; an empty palette changes nothing.
    PaletteColours = QStringList({QStringLiteral("255")});
    int c = 255;
    RandomPaletteColor(c);
    EXPECT_EQ(c, 255);
    // With a single palette entry the draw is predictable: 1 differs from 255, so the region
    // colour must become 255.
    Style s;
    s.SetRegionColor(1);
    SetRandomPaletteColor(s);
    EXPECT_EQ(s.RegionColor(), 255);
    PaletteColours.clear();
    c = 42;
    RandomPaletteColor(c);
    EXPECT_EQ(c, 42);
    GlobalVar.Settings.AppDir = saved;
}

TEST(MapControlSetup, CaptionsAreCutAfterAHundredCharacters)
{
    Map m;
    // "Карта :: " is 9 characters; names of 20 characters joined by ", " make 150 in all.
    const QString a(QStringLiteral("А").repeated(45));
    const QString b(QStringLiteral("Б").repeated(45));
    const QString c(QStringLiteral("В").repeated(47));
    // Each new layer goes on top of the earlier ones, so creating c, b, a makes the text read a,
    // b, c. The cosmetic layer and the two names after it must not appear in that text.
    m.Layers().CreateLayer(c);
    m.Layers().CreateLayer(b);
    m.Layers().CreateLayer(a);
    m.Layers().CreateLayer(CosmeticLayerName);
    m.Layers().CreateLayer(QStringLiteral("(ObjProcessCreateLayer)"));
    m.Layers().CreateLayer(QStringLiteral("GEOCONTAINER: снимок"));
    EXPECT_EQ(MapLayerNamesText(m), a + QStringLiteral(", ") + b + QStringLiteral(", ") + c);
    const QString caption = MapWindowCaption(m);
    // 9 + 45 + 2 + 45 + 2 + 47 = 150, well over the limit, so the caption must be cut.
    EXPECT_EQ((QStringLiteral("Карта :: ") + MapLayerNamesText(m)).size(), 150);
    // 100 characters kept and three dots. The prefix and the first name take 9 + 45 = 54 of them,
    // so that name survives whole.
    EXPECT_EQ(caption.size(), 103);
    EXPECT_TRUE(caption.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Карта :: ") + a));

    Map small;
    small.Layers().CreateLayer(QStringLiteral("участки"));
    EXPECT_EQ(MapWindowCaption(small), QStringLiteral("Карта :: участки"));

    TMapXLayer record;
    record.Name = QStringLiteral("Я").repeated(120);
    record.ReadOnly = true;
    const QString table = TableWindowCaption(record);
    // The prefix of 10 and the name of 120 make 130 characters, cut to 100. The read-only mark is
    // added after the cut, so a long name cannot push it out of the caption.
    EXPECT_EQ(table, (QStringLiteral("Данные :: ") + record.Name).left(100) + QStringLiteral("...") +
                         QStringLiteral(" [только чтение]"));
    // Only the extension goes; the folder stays in the caption.
    EXPECT_EQ(SurfaceWindowCaption(QStringLiteral("/data/рельеф.grd")),
              QStringLiteral("3D поверхность :: /data/рельеф"));
}

TEST(MapControlSetup, ListMapLayersFiltersAndPutsTheEditableLayerFirst)
{
    testsupport::ScratchDir dir;
    const QString a = MakeTable(dir, QStringLiteral("дороги"), true);
    const QString b = MakeTable(dir, QStringLiteral("участки"), true);
    Map m;
    // Each insertion at position 1 pushes the earlier layers down, so the order becomes cosmetic,
    // "дороги", "участки", with "без записи" fourth. That last layer gets no record below and must
    // therefore be missing from the lists.
    m.Layers().Add(b, 1);
    m.Layers().Add(a, 1);
    m.Layers().CreateLayer(CosmeticLayerName, QString(), 1);
    m.Layers().CreateLayer(QStringLiteral("без записи"), QString(), 4);
    Records r;
    TMapXLayer& cosmetic = r.Add(m, CosmeticLayerName);
    TMapXLayer& roads = r.Add(m, QStringLiteral("дороги"));
    TMapXLayer& plots = r.Add(m, QStringLiteral("участки"));
    roads.FileName = a;
    plots.FileName = b;
    plots.SetEditable(true); // third in the map's order
    m.Datasets().Add(6, *roads.Layer);

    EXPECT_EQ(ListMapLayers(&m, r.List, 0),
              QStringList({CosmeticLayerName, QStringLiteral("дороги"), QStringLiteral("участки")}));
    // The editable "участки" moves ahead of "дороги" here, while filter 0 keeps the map's order. A
    // layer need not be editable now to be listed: "дороги" is left out only once its record is
    // read-only, as checked further down.
    EXPECT_EQ(ListMapLayers(&m, r.List, lfNoCosmetic | lfEditable),
              QStringList({QStringLiteral("участки"), QStringLiteral("дороги")}));
    // Only "дороги" was given a dataset above; having fields in the table is not enough.
    EXPECT_EQ(ListMapLayers(&m, r.List, lfWithData), QStringList({QStringLiteral("дороги")}));
    EXPECT_EQ(ListMapLayers(&m, r.List, lfTabFile),
              QStringList({QStringLiteral("дороги"), QStringLiteral("участки")}));
    roads.Layer->AddFeature(m.FeatureFactory().CreateSymbol(Point(1, 1)));
    // The table was created empty, so the symbol just added has ID 1.
    roads.Layer->Selection().Add(roads.Layer->GetFeatureByID(1));
    EXPECT_EQ(ListMapLayers(&m, r.List, lfSelected), QStringList({QStringLiteral("дороги")}));
    plots.Modified = true;
    // The test creates nothing at this path: the filter is expected to go by the filled field
    // alone.
    plots.WorkFile = QStringLiteral("/tmp/work.tab");
    EXPECT_EQ(ListMapLayers(&m, r.List, lfModified | lfWorkCopy), QStringList({QStringLiteral("участки")}));
    roads.ReadOnly = true;
    EXPECT_EQ(ListMapLayers(&m, r.List, lfEditable | lfNoCosmetic), QStringList({QStringLiteral("участки")}));
    EXPECT_TRUE(ListMapLayers(&m, r.List, lfRaster).isEmpty());
    EXPECT_TRUE(ListMapLayers(nullptr, r.List, 0).isEmpty());
    (void)cosmetic;
}

TEST(MapControlSetup, ListLayerFieldsWithTypesAndTheObjectColumn)
{
    testsupport::ScratchDir dir;
    const QString withFields = MakeTable(dir, QStringLiteral("участки"), true);
    Map m;
    m.Layers().Add(withFields);
    m.Layers().CreateLayer(QStringLiteral("пусто")); // a layer without fields
    m.Datasets().Add(6, *m.Layers().Find(QStringLiteral("участки")));
    m.Datasets().Add(6, *m.Layers().Find(QStringLiteral("пусто")));
    Records r;
    TMapXLayer& plots = r.Add(m, QStringLiteral("участки"));
    TMapXLayer& empty = r.Add(m, QStringLiteral("пусто"));

    EXPECT_EQ(ListLayerFields(&plots, true, true, true),
              QStringList({QStringLiteral("nomer - Integer"), QStringLiteral("Владелец - String"),
                           QStringLiteral("obj - Объект")}));
    // With the last two arguments false the type names disappear, but the object column stays,
    // still after the real fields.
    EXPECT_EQ(ListLayerFields(&plots, true, false, false),
              QStringList({QStringLiteral("nomer"), QStringLiteral("Владелец"), QStringLiteral("obj")}));
    // The layer has a dataset and the arguments are those that gave "obj" above, yet the list is
    // empty: the object column is not offered without real fields.
    EXPECT_EQ(ListLayerFields(&empty, true, true, true), QStringList());
    EXPECT_TRUE(ListLayerFields(nullptr, true, true, true).isEmpty());
}

TEST(MapControlSetup, ToolClasses)
{
    // The numbers sit at the edges of the ranges: 29 is in and 30 out, 47 in, 48 out, 49 in, 53 in
    // and 54 out. Being registered by SetupMapControl is not enough, as 2, 3 and 4 are registered
    // but are no object tools.
    for (int t : {2, 3, 4, 48, 1001, 1007, 1011, 30, 39, 54})
        EXPECT_FALSE(IsObjectTool(t)) << t;
    for (int t : {5, 14, 15, 29, 40, 47, 49, 50, 53})
        EXPECT_TRUE(IsObjectTool(t)) << t;

    struct KindCase {
        int Tool, Kind;
    };
    // Kind 0 does not mean "not an object tool": 5 and 29 are object tools and still have it, as
    // do 48 and 1007, which are not.
    for (const KindCase& c : {KindCase{15, 1}, KindCase{24, 1}, KindCase{25, 0}, KindCase{26, 1},
                              KindCase{28, 1}, KindCase{51, 1}, KindCase{40, 2}, KindCase{47, 2},
                              KindCase{48, 0}, KindCase{49, 2}, KindCase{50, 3}, KindCase{52, 4},
                              KindCase{53, 4}, KindCase{5, 0}, KindCase{29, 0}, KindCase{1007, 0}})
        EXPECT_EQ(ToolKind(c.Tool), c.Kind) << c.Tool;

    // PreferredKind is not simply compared with ToolKind. Tool 29 has ToolKind 0 and fits a layer
    // of kind 2, and tool 49 has ToolKind 2 and fits a layer of kind 3. A change to one numbering
    // must not be carried over to the other.
    TMapXLayer layer;
    layer.PreferredKind = 2;
    EXPECT_TRUE(ToolFitsLayer(40, layer));
    EXPECT_TRUE(ToolFitsLayer(7, layer));
    EXPECT_TRUE(ToolFitsLayer(29, layer));
    EXPECT_FALSE(ToolFitsLayer(10, layer));
    EXPECT_FALSE(ToolFitsLayer(5, layer));
    layer.PreferredKind = 4;
    // The loop runs through the gap 30 to 39 and tool 48 as well, so numbers that are no object
    // tools must be refused too.
    for (int t = 2; t <= 53; ++t)
        EXPECT_EQ(ToolFitsLayer(t, layer), t == 14) << t;
    layer.PreferredKind = 7;
    // A layer of this kind takes none of the tools, not even 14, which kind 4 accepts.
    for (int t = 2; t <= 53; ++t)
        EXPECT_FALSE(ToolFitsLayer(t, layer)) << t;
    layer.PreferredKind = 3;
    EXPECT_TRUE(ToolFitsLayer(25, layer));
    EXPECT_TRUE(ToolFitsLayer(49, layer));
    EXPECT_FALSE(ToolFitsLayer(7, layer));
    // Tool 29 fits here as it did for kind 2, so one tool may serve several kinds, while 14 is
    // refused.
    layer.PreferredKind = 10;
    EXPECT_TRUE(ToolFitsLayer(29, layer));
    EXPECT_TRUE(ToolFitsLayer(13, layer));
    EXPECT_FALSE(ToolFitsLayer(5, layer));
    EXPECT_FALSE(ToolFitsLayer(14, layer));
    // Kind 0 accepts tool 14, which kinds 7 and 10 have just refused.
    layer.PreferredKind = 0;
    EXPECT_TRUE(ToolFitsLayer(14, layer));
    layer.PreferredKind = 1;
    EXPECT_TRUE(ToolFitsLayer(5, layer));
    EXPECT_FALSE(ToolFitsLayer(13, layer));
}
