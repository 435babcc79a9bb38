/*
 * Checks the lists of layer and field names against a real engine map with tables created in a
 * scratch folder. A table is first written through a map of its own, then opened in the test's
 * map, where each layer of interest is wrapped in a record. The listings draw on both sides: the
 * map gives order, data sets and selection, while the records carry file names and editing state.
 * Layers and data sets therefore have to be in place before the listing that depends on them.
 */
#include "core/layers/LayerLists.h"
#include "common/TestSupport.h"
#include "core/layers/MapXLayer.h"
#include "engine/MapEngine.h"

#include <gtest/gtest.h>
#include <memory>

using namespace engine;

namespace {

// A table with two fields, or none, made through the engine.
QString MakeTable(const testsupport::ScratchDir& Dir, const QString& Name, bool WithFields)
{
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
    // The layer is taken out before the path is returned, so the caller's map opens the finished
    // table by itself.
    m.Layers().RemoveAll();
    return path;
}

// List holds plain pointers into Owned, so it is valid only as long as this object lives. Records
// are allocated one by one, which keeps pointers and returned references good while the vector
// grows.
struct Records {
    std::vector<std::unique_ptr<TMapXLayer>> Owned;
    TMapXLayerList List;
    TMapXLayer& Add(Map& M, const QString& Name)
    {
        // The layer is looked up by name, so it has to be in the map already.
        Layer* l = M.Layers().Find(Name);
        Owned.push_back(std::make_unique<TMapXLayer>(M.Layers().ItemPtr(M.Layers().IndexOf(l))));
        Owned.back()->Map = &M;
        List.append(Owned.back().get());
        return *Owned.back();
    }
};

} // namespace

TEST(LayerLists, ListMapLayersFiltersAndPutsTheEditableLayerFirst)
{
    testsupport::ScratchDir dir;
    const QString a = MakeTable(dir, QStringLiteral("дороги"), true);
    const QString b = MakeTable(dir, QStringLiteral("участки"), true);
    Map m;
    // Each insertion at position 1 pushes the earlier ones down, which gives cosmetic, дороги,
    // участки and, at position 4, a layer without a record. That last one must not appear even
    // with no filter.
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
    // This filter asks for layers that may be edited, so дороги is listed although editing is not
    // switched on there. The layer being edited moves to the front; with filter 0 above, the map's
    // order stayed.
    EXPECT_EQ(ListMapLayers(&m, r.List, lfNoCosmetic | lfEditable),
              QStringList({QStringLiteral("участки"), QStringLiteral("дороги")}));
    EXPECT_EQ(ListMapLayers(&m, r.List, lfWithData), QStringList({QStringLiteral("дороги")}));
    EXPECT_EQ(ListMapLayers(&m, r.List, lfTabFile),
              QStringList({QStringLiteral("дороги"), QStringLiteral("участки")}));
    roads.Layer->AddFeature(m.FeatureFactory().CreateSymbol(Point(1, 1)));
    // The table was empty, so the feature just added is found under ID 1.
    roads.Layer->Selection().Add(roads.Layer->GetFeatureByID(1));
    EXPECT_EQ(ListMapLayers(&m, r.List, lfSelected), QStringList({QStringLiteral("дороги")}));
    plots.Modified = true;
    plots.WorkFile = QStringLiteral("/tmp/work.tab");
    EXPECT_EQ(ListMapLayers(&m, r.List, lfModified | lfWorkCopy), QStringList({QStringLiteral("участки")}));
    // Read-only takes дороги out of the same filter that listed it before.
    roads.ReadOnly = true;
    EXPECT_EQ(ListMapLayers(&m, r.List, lfEditable | lfNoCosmetic), QStringList({QStringLiteral("участки")}));
    EXPECT_TRUE(ListMapLayers(&m, r.List, lfRaster).isEmpty());
    EXPECT_TRUE(ListMapLayers(nullptr, r.List, 0).isEmpty());
    (void)cosmetic;
}

TEST(LayerLists, ListLayerFieldsWithTypesAndTheObjectColumn)
{
    testsupport::ScratchDir dir;
    const QString withFields = MakeTable(dir, QStringLiteral("участки"), true);
    Map m;
    m.Layers().Add(withFields);
    m.Layers().CreateLayer(QStringLiteral("пусто")); // a layer without fields
    m.Datasets().Add(6, *m.Layers().Find(QStringLiteral("участки")));
    // The layer without fields gets a data set too, so its empty list below comes from the lack of
    // fields and not from a missing data set.
    m.Datasets().Add(6, *m.Layers().Find(QStringLiteral("пусто")));
    Records r;
    TMapXLayer& plots = r.Add(m, QStringLiteral("участки"));
    TMapXLayer& empty = r.Add(m, QStringLiteral("пусто"));

    EXPECT_EQ(ListLayerFields(&plots, true, true),
              QStringList({QStringLiteral("nomer - Integer"), QStringLiteral("Владелец - String"),
                           QStringLiteral("obj - Объект")}));
    EXPECT_EQ(ListLayerFields(&plots, true, false),
              QStringList({QStringLiteral("nomer"), QStringLiteral("Владелец"), QStringLiteral("obj")}));
    // The object column only follows real fields: without them not even "obj" is listed.
    EXPECT_EQ(ListLayerFields(&empty, true, true), QStringList());
    EXPECT_TRUE(ListLayerFields(nullptr, true, true).isEmpty());
}
