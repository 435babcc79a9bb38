/*
 * Tests the layer record, which joins an engine layer with its file, flags and dataset, and the
 * functions that search lists of such records or pick a name for a new layer. Tables are created
 * in a scratch directory where real files matter, and memory layers stand in where only a name or
 * a flag counts. Many records are built by hand with just the fields a rule reads, so each
 * expectation depends on few values. Records point to engine layers that belong to the test's map,
 * and changes made through the engine layer are expected to show in the record.
 */
#include "core/layers/MapXLayer.h"
#include "core/base/Files.h"
#include "core/layers/LayerLookup.h"
#include "core/tables/TableFiles.h"
#include "engine/MapEngine.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using testsupport::ScratchDir;
using testsupport::writeBytes;

namespace {

engine::Layer& tableLayer(engine::Map& map, const QString& path, const QString& name)
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 20);
    engine::LayerInfo info(engine::LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Name"), name);
    info.AddParameter(QStringLiteral("Fields"), fields);
    // Positions count from 1, so Count() + 1 puts the new layer after the existing ones and leaves
    // their positions unchanged.
    return map.Layers().Add(info, map.Layers().Count() + 1);
}

engine::Layer& memoryLayer(engine::Map& map, const QString& name)
{
    return map.Layers().CreateLayer(name, QString(), map.Layers().Count() + 1);
}

// Turns a layer reference into the shared pointer that the record's constructor takes, by looking
// up its position in the map. The layer must belong to that map.
std::shared_ptr<engine::Layer> ptrOf(engine::Map& map, engine::Layer& l)
{
    return map.Layers().ItemPtr(map.Layers().IndexOf(&l));
}

// Records owned by the test, handed out as the window's plain list.
struct Records {
    std::vector<std::unique_ptr<TMapXLayer>> owned;
    TMapXLayerList list;
    TMapXLayer* add(const QString& name, const QString& file = QString())
    {
        owned.push_back(std::make_unique<TMapXLayer>());
        owned.back()->Name = name;
        owned.back()->FileName = file;
        // The list holds plain pointers. They stay valid when the vector grows, because each
        // record has its own allocation, but not beyond the life of this struct.
        list << owned.back().get();
        return owned.back().get();
    }
};

} // namespace

TEST(MapXLayer, CreatedFromALayer)
{
    ScratchDir dir;
    engine::Map map;
    engine::Layer& l = tableLayer(map, dir.file(QStringLiteral("Roads.tab")), QStringLiteral("roads"));
    map.Datasets().Add(6, l, QStringLiteral("ROADS"));
    TMapXLayer r(ptrOf(map, l));
    EXPECT_EQ(r.Name, QStringLiteral("roads"));
    EXPECT_EQ(r.FileName, dir.file(QStringLiteral("Roads.tab")));
    EXPECT_EQ(r.LayerType, 0);
    EXPECT_FALSE(r.ReadOnly || r.Modified || r.IsServer || r.IsCatalogue || r.Editable);
    EXPECT_EQ(r.SourceMapAge, 0);
    ASSERT_NE(r.GetDataset(), nullptr); // the dataset's name matches without regard to case
    EXPECT_EQ(r.GetFieldNames(), QStringList{QStringLiteral("name")});
    // The symbol is added after the record was built, so a count of 1 shows that RecordCount asks
    // at the time of the call and keeps no number from construction.
    l.AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(1, 1)));
    EXPECT_EQ(r.RecordCount(), 1);
    r.SetEditable(true);
    EXPECT_TRUE(l.Editable());
    EXPECT_TRUE(r.GetEditable());

    // A layer without a dataset must give null, zero and an empty list, not an error.
    TMapXLayer none(ptrOf(map, memoryLayer(map, QStringLiteral("scratch"))));
    EXPECT_EQ(none.GetDataset(), nullptr);
    EXPECT_EQ(none.RecordCount(), 0);
    EXPECT_TRUE(none.GetFieldNames().isEmpty());
}

TEST(MapXLayer, CadastreAndCatalogueNames)
{
    TMapXLayer cad;
    cad.Name = QStringLiteral("Cadastre");
    // On the cadastre record ReadOnly alone does not make IsReadOnly true, as RequestedReadOnly is
    // false. On the plain record below, ReadOnly is enough.
    cad.ReadOnly = true;
    cad.RequestedReadOnly = false;
    EXPECT_TRUE(cad.IsCadastre());
    EXPECT_FALSE(cad.IsReadOnly());
    TMapXLayer plain;
    plain.Name = QStringLiteral("Roads");
    plain.ReadOnly = true;
    EXPECT_TRUE(plain.IsReadOnly());
    EXPECT_EQ(plain.GetLowerName(), QStringLiteral("roads"));
    EXPECT_TRUE(plain.WorkTableName().isEmpty());
    EXPECT_TRUE(plain.CatalogueTableName().isEmpty());

    // The two names are derived from each other by the _cdb ending: a catalogue drops it to get
    // the work table, and a work set adds it to get the catalogue. Both come out in lower case, so
    // Dilanka gives dilanka and dilanka_cdb. A record with neither flag gives two empty names.
    TMapXLayer catalogue;
    catalogue.Name = QStringLiteral("dilanka_cdb");
    catalogue.IsCatalogue = true;
    EXPECT_EQ(catalogue.WorkTableName(), QStringLiteral("dilanka"));
    EXPECT_EQ(catalogue.CatalogueTableName(), QStringLiteral("dilanka_cdb"));
    TMapXLayer work;
    work.Name = QStringLiteral("Dilanka");
    work.IsWorkSet = true;
    EXPECT_EQ(work.CatalogueTableName(), QStringLiteral("dilanka_cdb"));
    EXPECT_EQ(work.WorkTableName(), QStringLiteral("dilanka"));
}

TEST(MapXLayer, LayerFitsKind)
{
    ScratchDir dir;
    engine::Map map;
    engine::Layer& table = tableLayer(map, dir.file(QStringLiteral("t.tab")), QStringLiteral("t"));
    TMapXLayer normal(ptrOf(map, table));
    TMapXLayer withSet = normal;
    map.Datasets().Add(6, table);
    TMapXLayer cosmetic(ptrOf(map, memoryLayer(map, CosmeticLayerName)));
    TMapXLayer scratch(ptrOf(map, memoryLayer(map, ObjProcessCutLayerName)));
    TMapXLayer raster(ptrOf(map, memoryLayer(map, QStringLiteral("photo"))));
    raster.LayerType = 2;
    // The variants are copies of normal with one field changed, so where a row differs from the
    // same kind's row for normal, that field is the reason.
    TMapXLayer seamless = normal;
    seamless.LayerType = 4;
    TMapXLayer readOnly = normal;
    readOnly.ReadOnly = true;
    TMapXLayer workSet = normal;
    workSet.IsWorkSet = true;
    TMapXLayer query = normal;
    query.Query = QStringLiteral("select * from t");

    // Kinds 2 and 10 treat the special types in opposite ways: 2 takes the seamless layer and
    // refuses the raster, 10 the reverse. Kind 9 refuses work sets, queries and the cosmetic
    // layer, while kind 0 accepts even the scratch layer of the object process. A null record fits
    // no kind tried here.
    const struct {
        const TMapXLayer* r;
        int kind;
        bool expected;
    } rows[] = {
        {nullptr, 1, false},    {&normal, 1, true},    {&cosmetic, 1, false}, {&scratch, 4, false},
        {&normal, 2, true},     {&readOnly, 2, false}, {&raster, 2, false},   {&seamless, 2, true},
        {&normal, 5, true},     {&scratch, 5, false},  {&cosmetic, 7, true}, // the cosmetic layer is a table
        {&normal, 8, true},     {&raster, 8, false},   {&cosmetic, 8, false}, {&normal, 9, true},
        {&workSet, 9, false},   {&query, 9, false},    {&cosmetic, 9, false}, {&raster, 10, true},
        {&seamless, 10, false}, {&normal, 10, true},   {&normal, 11, true},   {&scratch, 0, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(LayerFitsKind(r.r, r.kind), r.expected)
            << (r.r ? r.r->Name.toStdString() : "nil") << " " << r.kind;

    // Visibility is changed on the engine layer and not on the record, so the record must look it
    // up on each call.
    table.SetVisible(false);
    EXPECT_FALSE(LayerFitsKind(&normal, 3));
    EXPECT_FALSE(IsWritableVisibleLayer(&normal));
    table.SetVisible(true);
    EXPECT_TRUE(LayerFitsKind(&normal, 3));
    EXPECT_TRUE(IsWritableVisibleLayer(&normal));
    EXPECT_FALSE(IsWritableVisibleLayer(&readOnly));
    // The table is visible again by now, so the refusal below comes from the selectable flag
    // alone.
    table.SetSelectable(false);
    EXPECT_FALSE(IsSelectableVisibleLayer(&normal));
    EXPECT_FALSE(IsSelectableVisibleLayer(nullptr));
    Q_UNUSED(withSet);
}

TEST(MapXLayer, PredicatesOnTheMap)
{
    engine::Map map;
    TMapXLayer raster(ptrOf(map, memoryLayer(map, QStringLiteral("Photo"))));
    raster.LayerType = 2;
    // The record is renamed to x, so that a layer called GEOCONTAINER: x is on the map for it. The
    // search must still give -1 below, since the record is no raster.
    TMapXLayer plain(ptrOf(map, memoryLayer(map, QStringLiteral("GEOCONTAINER: x"))));
    plain.Name = QStringLiteral("x");
    EXPECT_TRUE(IsLayerOnMap(&raster, map));
    TMapXLayer other;
    other.Name = QStringLiteral("photo"); // case-sensitive here
    EXPECT_FALSE(IsLayerOnMap(&other, map));
    EXPECT_FALSE(IsLayerOnMap(nullptr, map));

    EXPECT_EQ(FindGeocontainerLayer(&raster, map), -1);
    // This layer is added third, after Photo and GEOCONTAINER: x, so the search that gave -1 a
    // moment ago must now return position 3.
    memoryLayer(map, QStringLiteral("GEOCONTAINER: Photo"));
    EXPECT_EQ(FindGeocontainerLayer(&raster, map), 3);
    EXPECT_EQ(FindGeocontainerLayer(&plain, map), -1); // not a raster
    EXPECT_EQ(FindGeocontainerLayer(nullptr, map), -1);

    // Photo is on the map from the start, yet the answer turns true only when its record joins the
    // list: the raster type is known from the record, not from the engine layer.
    TMapXLayerList list{&plain};
    EXPECT_FALSE(MapHasRasterLayer(map, list));
    list << &raster;
    EXPECT_TRUE(MapHasRasterLayer(map, list));

    // These names are matched with regard to case, so the spelling in small letters is refused.
    EXPECT_TRUE(IsObjProcessLayerName(QStringLiteral("(ObjProcessAnaliticLayer)")));
    EXPECT_FALSE(IsObjProcessLayerName(QStringLiteral("(objprocesscutlayer)")));
    TMapXLayer cosmetic;
    cosmetic.Name = CosmeticLayerName;
    EXPECT_FALSE(IsNotCosmeticLayer(&cosmetic));
    EXPECT_TRUE(IsNotCosmeticLayer(&plain));
    EXPECT_FALSE(IsLayerModified(&plain));
    plain.Modified = true;
    EXPECT_TRUE(IsLayerModified(&plain));
    EXPECT_FALSE(IsQueryLayer(&plain));
}

TEST(MapXLayer, Captions)
{
    // Each code goes to both functions. The word keep marks codes that must leave the caller's
    // text untouched: 1, 3 and 10 for layer types, 5 for object kinds. Type 5 is different, as it
    // gets the caption for unknown.
    const struct {
        int code;
        const char* type;
        const char* kind;
    } rows[] = {{0, "Обычная", "Все"},
                {1, "keep", "Символ"},
                {2, "Растр", "Линия"},
                {3, "keep", "Многоугольник"},
                {4, "Сшитая", "Текст"},
                {5, "Неизвестно", "keep"},
                {10, "keep", "Линия, многоугольник"}};
    for (const auto& r : rows) {
        QString t = QStringLiteral("keep"), k = QStringLiteral("keep");
        LayerTypeCaption(r.code, t);
        ObjectKindCaption(r.code, k);
        EXPECT_EQ(t, QString::fromUtf8(r.type)) << r.code;
        EXPECT_EQ(k, QString::fromUtf8(r.kind)) << r.code;
    }
}

TEST(MapXLayer, SidecarProperties)
{
    ScratchDir dir;
    bool ro = false;
    int kind = 0;
    // With no sidecar file the function returns false.
    EXPECT_FALSE(ReadTableProperties(dir.file(QStringLiteral("a.tab")), ro, kind));
    // The sidecar is written as A.AAA but asked for through a.tab, so it has to be found without
    // regard to case. The value -1 counts as true and 0 as false.
    writeBytes(dir.file(QStringLiteral("A.AAA")), "[PROPERTY]\r\nTableReadOnly=-1\r\nTablePreferObj=3\r\n");
    EXPECT_TRUE(ReadTableProperties(dir.file(QStringLiteral("a.tab")), ro, kind));
    EXPECT_TRUE(ro);
    EXPECT_EQ(kind, 3);
    writeBytes(dir.file(QStringLiteral("A.AAA")), "[PROPERTY]\r\nTableReadOnly=0\r\nTablePreferObj=7\r\n");
    EXPECT_TRUE(ReadTableProperties(dir.file(QStringLiteral("a.tab")), ro, kind));
    EXPECT_FALSE(ro);
    EXPECT_EQ(kind, 3); // 7 is no kind: the value stays
    writeBytes(dir.file(QStringLiteral("A.AAA")), "[PROPERTY]\r\nTableReadOnly=yes\r\nTablePreferObj=10\r\n");
    // The last read left ro false. It is set to true so that taking the unreadable word yes for
    // false would be noticed; the old value must stay, while the call still returns true and reads
    // the kind.
    ro = true;
    EXPECT_TRUE(ReadTableProperties(dir.file(QStringLiteral("a.tab")), ro, kind));
    EXPECT_TRUE(ro);
    EXPECT_EQ(kind, 10);
}

TEST(MapXLayer, SaveFileAges)
{
    ScratchDir dir;
    engine::Map map;
    const QString shared = dir.file(QStringLiteral("Shared.TAB"));
    tableLayer(map, shared, QStringLiteral("shared"));
    // The extension now differs in case from the one the table was created with, so on a file
    // system that tells case apart the ages are found only by a search that ignores it.
    QFile::rename(dir.file(QStringLiteral("Shared.map")), dir.file(QStringLiteral("Shared.MAP")));
    QDir().mkdir(dir.file(QStringLiteral("work")));
    const QString work = dir.file(QStringLiteral("work/shared.tab"));
    tableLayer(map, work, QStringLiteral("work"));

    // An age of 0 means that none was taken, a positive one comes from a file, and -1 stands for a
    // file that is missing.
    TMapXLayer inPlace;
    inPlace.FileName = shared;
    inPlace.SaveFileAges();
    EXPECT_EQ(inPlace.SourceMapAge, 0); // no working copy: nothing taken
    EXPECT_EQ(inPlace.WorkDatAge, 0);

    TMapXLayer r;
    // The source name is stored encoded here and must be decoded before its file can be found.
    r.FileName = EncodeFileName(shared);
    r.WorkFile = work;
    r.SaveFileAges();
    EXPECT_GT(r.SourceMapAge, 0);
    EXPECT_GT(r.WorkMapAge, 0);
    EXPECT_GT(r.WorkDatAge, 0);

    QFile::remove(dir.file(QStringLiteral("work/shared.dat")));
    r.SaveFileAges();
    EXPECT_EQ(r.WorkDatAge, -1);

    // The copy is given the marker 5, which no file time would match. It survives because nothing
    // is taken for a server layer, even though both file names are set.
    TMapXLayer server = r;
    server.IsServer = true;
    server.WorkMapAge = 5;
    server.SaveFileAges();
    EXPECT_EQ(server.WorkMapAge, 5);
}

TEST(LayerLookup, FindersAndCase)
{
    Records recs;
    EXPECT_EQ(FindLayerByName(recs.list, QStringLiteral("x")), nullptr);
    EXPECT_EQ(FindLayerByFile(recs.list, QStringLiteral("x")), nullptr);
    EXPECT_EQ(FindLayerByTableName(recs.list, QStringLiteral("x")), nullptr);
    // The path uses backslashes and a drive letter, and the table name must be cut out of it on
    // every platform.
    TMapXLayer* kv = recs.add(QStringLiteral("kvartal_cdb"), QStringLiteral("D:\\cat\\KVARTAL_CDB.TAB"));
    TMapXLayer* uk = recs.add(QStringLiteral("Ділянки"), QStringLiteral("/data/Ділянки.tab"));
    TMapXLayer* second = recs.add(QStringLiteral("KVARTAL_cdb"));
    TMapXLayer* enc =
        recs.add(QStringLiteral("enc"), EncodeFileName(QStringLiteral("/d/cat/DILANKA_CDB.TAB")));
    // A record with an empty name is an ordinary match for an empty search text.
    TMapXLayer* empty = recs.add(QString());
    // Two records differ from this text only in case, and the first one in the list wins.
    EXPECT_EQ(FindLayerByName(recs.list, QStringLiteral("KVARTAL_CDB")), kv);
    EXPECT_NE(FindLayerByName(recs.list, QStringLiteral("KVARTAL_CDB")), second);
    EXPECT_EQ(FindLayerByName(recs.list, QStringLiteral("ДІЛЯНКИ")), uk);
    EXPECT_EQ(FindLayerByName(recs.list, QString()), empty);
    EXPECT_EQ(FindLayerByFile(recs.list, QStringLiteral("/data/Ділянки.tab")), uk);
    EXPECT_EQ(FindLayerByFile(recs.list, QStringLiteral("/d/cat/DILANKA_CDB.TAB")),
              nullptr); // stored encoded
    EXPECT_EQ(FindLayerByFile(recs.list, EncodeFileName(QStringLiteral("/d/cat/DILANKA_CDB.TAB"))), enc);
    // This record is named enc, so the match can come only from its file name, decoded and
    // stripped of directory and extension. The search by file above compares the stored text
    // without decoding it.
    EXPECT_EQ(FindLayerByTableName(recs.list, QStringLiteral("dilanka_cdb")), enc);
    EXPECT_EQ(FindLayerByTableName(recs.list, QStringLiteral("kvartal_cdb")), kv);
    EXPECT_EQ(FindLayerByTableName(recs.list, QStringLiteral("ділянки")), uk);
}

TEST(LayerLookup, MakeUniqueLayerName)
{
    engine::Map map;
    QString name;
    // The name is the file's base name in small letters, returned as it is while no layer has it.
    EXPECT_TRUE(MakeUniqueLayerName(map, QStringLiteral("C:\\Maps\\Parcels.TAB"), name));
    EXPECT_EQ(name, QStringLiteral("parcels"));

    // A taken _2 does not matter while the plain name is free. Once ДІЛЯНКИ is added, the plain
    // name counts as taken despite its capitals, _2 is taken too, and the result is _3.
    memoryLayer(map, QStringLiteral("ділянки_2"));
    MakeUniqueLayerName(map, QStringLiteral("C:\\data\\Ділянки.tab"), name);
    EXPECT_EQ(name, QStringLiteral("ділянки"));
    memoryLayer(map, QStringLiteral("ДІЛЯНКИ"));
    MakeUniqueLayerName(map, QStringLiteral("C:\\data\\Ділянки.tab"), name);
    EXPECT_EQ(name, QStringLiteral("ділянки_3"));
    // The last call only computed a name and added no layer, so _3 is still free and the encoded
    // path gives it again.
    MakeUniqueLayerName(map, EncodeFileName(QStringLiteral("/x/ДІЛЯНКИ.TAB")), name);
    EXPECT_EQ(name, QStringLiteral("ділянки_3"));
}
