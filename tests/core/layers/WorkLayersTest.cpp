/*
 * Tests the routines that open and remove layers, read and write row values, describe cadastre
 * features, translate between type codes and names, and copy styles with a scaled font. Tables are
 * created in a scratch directory, and the expected texts and codes are written out in full. Some
 * calls leave a trace besides their result, such as the key field of a layer, and the tests check
 * that too. The font test changes a global switch and puts it back at the end.
 */
#include "core/layers/WorkLayers.h"
#include "core/settings/CodeTables.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/MapEngine.h"

#include "common/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using testsupport::readBytes;
using testsupport::ScratchDir;

namespace {

// Creates the table's files at the given path as well as the layer, which goes to the end of the
// map.
engine::Layer& newTable(engine::Map& map, const QString& path, const QString& name,
                        const engine::Fields& fields)
{
    engine::LayerInfo info(engine::LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Name"), name);
    info.AddParameter(QStringLiteral("Fields"), fields);
    return map.Layers().Add(info, map.Layers().Count() + 1);
}

engine::Fields plotFields()
{
    engine::Fields f;
    f.AddStringField(QStringLiteral("fio"), 40);
    f.AddStringField(QStringLiteral("address"), 40);
    f.AddStringField(QStringLiteral("code_shifr"), 10);
    f.AddStringField(QStringLiteral("code_ci"), 10);
    f.AddDateField(QStringLiteral("made"));
    return f;
}

} // namespace

TEST(OpenTableLayer, NamesAndNeverOverwrites)
{
    ScratchDir dir;
    const QString roads = dir.file(QStringLiteral("Roads.TAB"));
    {
        engine::Map maker;
        engine::Layer& l = newTable(maker, roads, QStringLiteral("x"), plotFields());
        l.AddFeature(maker.FeatureFactory().CreateSymbol(engine::Point(5, 5)));
    }
    const QByteArray before = readBytes(FindTableFile(roads, QStringLiteral(".map")));
    ASSERT_FALSE(before.isEmpty());

    engine::Map map;
    // This memory layer takes the name the file would get, which forces the _2 ending.
    map.Layers().CreateLayer(QStringLiteral("roads"));
    TMapXLayerList records;
    std::shared_ptr<engine::Layer> layer;
    OpenTableLayer(map, records, roads, 1, layer);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Name(), QStringLiteral("roads_2"));
    EXPECT_EQ(layer->FeatureCount(), 1); // opened as it is, not replaced by an empty table
    EXPECT_EQ(readBytes(FindTableFile(roads, QStringLiteral(".map"))), before);
    EXPECT_EQ(map.Layers().IndexOf(layer.get()), 1);

    // A file a layer already shows asks for that layer's name.
    TMapXLayer rec(layer);
    // The record already carries the name roads_2, which is used again without a new number, so
    // two layers of the map now share a name. That differs from the first call, where no record
    // knew the file.
    records << &rec;
    std::shared_ptr<engine::Layer> again;
    OpenTableLayer(map, records, roads, 3, again);
    EXPECT_EQ(again->Name(), QStringLiteral("roads_2"));
    EXPECT_EQ(map.Layers().IndexOf(again.get()), 3);

    std::shared_ptr<engine::Layer> missing;
    // Opening a missing table must throw, and it must not leave a new file behind at that path.
    EXPECT_THROW(OpenTableLayer(map, records, dir.file(QStringLiteral("none.tab")), 1, missing),
                 engine::MapEngineError);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("none.tab"))));
}

TEST(WorkLayers, RemoveLayerAndDataset)
{
    engine::Map map;
    engine::Layer& a = map.Layers().CreateLayer(QStringLiteral("Alpha"));
    map.Layers().CreateLayer(QStringLiteral("beta"));
    map.Datasets().Add(6, a, QStringLiteral("only_dataset"));
    MapRemoveLayer(map, QStringLiteral("ONLY_DATASET")); // a dataset and no layer of that name
    EXPECT_EQ(map.Datasets().Count(), 0);
    EXPECT_EQ(map.Layers().Count(), 2);
    // Now a dataset and a layer share the name, and one call removes both. Names are compared
    // without regard to case.
    map.Datasets().Add(6, a, QStringLiteral("alpha"));
    MapRemoveLayer(map, QStringLiteral("ALPHA"));
    EXPECT_EQ(map.Datasets().Count(), 0);
    EXPECT_EQ(map.Layers().Count(), 1);
    // An unknown name is no error and removes nothing.
    MapRemoveLayer(map, QStringLiteral("nothing"));
    EXPECT_EQ(map.Layers().Count(), 1);
}

TEST(WorkLayers, RowValuesAndFeatureValues)
{
    ScratchDir dir;
    engine::Map map;
    engine::Layer& l =
        newTable(map, dir.file(QStringLiteral("d.tab")), QStringLiteral("dilanka"), plotFields());
    engine::Dataset& ds = map.Datasets().Add(6, l);
    EXPECT_TRUE(DatasetHasField(ds, QStringLiteral("FIO")));
    EXPECT_FALSE(DatasetHasField(ds, QStringLiteral("nope")));

    engine::RowValues values(ds.Fields());
    // An empty text is stored as a single space, so reading it back gives a space and not an empty
    // string.
    SetRowValue(ds, values, QStringLiteral("fio"), QString());
    QString v;
    GetRowValue(values, QStringLiteral("fio"), v);
    EXPECT_EQ(v, QStringLiteral(" "));
    SetRowValue(ds, values, QStringLiteral("address"), QStringLiteral("вул. Садова, 1"));
    SetRowValue(ds, values, QStringLiteral("made"), QStringLiteral("31.01.2024"));
    SetRowValue(ds, values, QStringLiteral("made"), QStringLiteral("not a date")); // refused, ignored
    // A field the dataset does not have is skipped without an error, like the bad date before it.
    SetRowValue(ds, values, QStringLiteral("nofield"), QStringLiteral("x"));
    GetRowValue(values, QStringLiteral("made"), v);
    EXPECT_EQ(v, QStringLiteral("31.01.2024"));
    // v still holds the date from the last read, so an empty result shows that the function clears
    // it when the field name is empty or unknown.
    GetRowValue(values, QString(), v);
    EXPECT_TRUE(v.isEmpty());
    GetRowValue(values, QStringLiteral("nofield"), v);
    EXPECT_TRUE(v.isEmpty());

    engine::Feature f = l.AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(1, 2)), values);
    TMapXLayer rec(map.Layers().ItemPtr(1));
    // The flag decides what a missing field gives: its own name when true, an empty text when
    // false. It makes no difference for a field that exists.
    GetFeatureFieldValue(rec, f, QStringLiteral("address"), true, v);
    EXPECT_EQ(v, QStringLiteral("вул. Садова, 1"));
    GetFeatureFieldValue(rec, f, QStringLiteral("missing"), true, v);
    EXPECT_EQ(v, QStringLiteral("missing"));
    GetFeatureFieldValue(rec, f, QStringLiteral("missing"), false, v);
    EXPECT_TRUE(v.isEmpty());

    // Reading a value this way also sets the layer's key field and leaves it set, so code that
    // relies on the earlier key field has to restore it.
    GetFeatureKeyValue(l, f, QStringLiteral("address"), v);
    EXPECT_EQ(v, QStringLiteral("вул. Садова, 1"));
    EXPECT_EQ(l.KeyField(), QStringLiteral("address"));
    GetFeatureKeyValue(l, f, QStringLiteral("missing"), v);
    EXPECT_TRUE(v.isEmpty());
}

TEST(WorkLayers, CadastreFeatureInfo)
{
    ScratchDir dir;
    engine::Map map;
    engine::Fields plain;
    plain.AddStringField(QStringLiteral("name"), 10);
    engine::Layer& roads =
        newTable(map, dir.file(QStringLiteral("roads.tab")), QStringLiteral("roads"), plain);
    engine::Feature road = roads.AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(1, 2)));
    QString text;
    // The layer's name selects the text. roads is none of the known cadastre names, so only the
    // notice and the layer line appear; lines are separated by \r alone.
    CadastreFeatureInfo(road, text);
    EXPECT_EQ(text, QStringLiteral("Нет свойств.\r\rСлой: roads"));

    engine::Layer& plots = newTable(map, dir.file(QStringLiteral("dilanka_cdb.tab")),
                                    QStringLiteral("Dilanka_CDB"), plotFields());
    // The row is built from the layer's columns, as no dataset is added to the map in this test.
    engine::RowValues values(engine::Fields(plots.Columns()));
    values.Item(QStringLiteral("fio")).SetValue(QStringLiteral("Іваненко І.І."));
    values.Item(QStringLiteral("address")).SetValue(QStringLiteral("с. Липове"));
    values.Item(QStringLiteral("code_shifr")).SetValue(QStringLiteral("01.01"));
    values.Item(QStringLiteral("code_ci")).SetValue(QStringLiteral("02.01"));
    engine::Feature plot = plots.AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(3, 4)), values);
    // The form for plots is chosen although the name is in mixed case and ends in _CDB, and the
    // last line still shows the name as the layer has it.
    CadastreFeatureInfo(plot, text);
    EXPECT_EQ(text,
              QStringLiteral("Участок::\r\rЗаказчик: Іваненко І.І.\rАдрес участка: с. Липове\rШифр рядка: "
                             "01.01\rЦел.исп.: 02.01\rСлой: Dilanka_CDB"));
    EXPECT_EQ(plots.KeyField(), QStringLiteral("code_ci")); // the layer keeps the last key field

    engine::Fields info;
    info.AddStringField(QStringLiteral("info"), 20);
    info.AddStringField(QStringLiteral("code_6zem"), 10);
    engine::Layer& landUse =
        newTable(map, dir.file(QStringLiteral("ugodie.tab")), QStringLiteral("ugodie"), info);
    // The feature is added without row values, so the labels must appear with nothing after them.
    engine::Feature use = landUse.AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(3, 4)));
    CadastreFeatureInfo(use, text);
    EXPECT_EQ(text, QStringLiteral("Угодье::\r\rИнфо: \rкод: \r\rСлой: ugodie"));
}

TEST(WorkLayers, CatalogueFilesAndCodeTables)
{
    // The path is in capitals with backslashes, and the check must still recognise the table name
    // in it.
    EXPECT_TRUE(IsCatalogueTableFile(QStringLiteral("D:\\Cad\\DILANKA_CDB.TAB")));
    EXPECT_FALSE(IsCatalogueTableFile(QStringLiteral("dilanka.tab")));
    EXPECT_EQ(CatalogueTableNames.size(), 8);
    EXPECT_EQ(CatalogueTableNames.first(), QStringLiteral("kvartal_cdb"));
    EXPECT_EQ(CatalogueTableNames.last(), QStringLiteral("dliny_cdb"));

    const char* names[] = {"String", "Numeric", "Date", "Integer", "SmallInt", "Float", "Logical"};
    // The position is our type code and the value is the engine's: code 1 gives 4 and code 3 gives
    // 2, so the two numberings must not be mixed.
    const int kinds[] = {1, 4, 6, 2, 3, 5, 7};
    for (int t = 0; t <= 6; ++t) {
        EXPECT_EQ(FieldTypeName(t), QLatin1String(names[t]));
        EXPECT_EQ(FieldTypeFromName(QLatin1String(names[t])), t);
        EXPECT_EQ(MitabFieldType(t), kinds[t]);
        EXPECT_NE(FieldTypeCaption(t), QStringLiteral("(Неизвестно)"));
    }
    // Codes outside 0 to 6 have fallbacks: Null as a name, the caption for unknown, and 2 as the
    // engine's type.
    EXPECT_EQ(FieldTypeName(9), QStringLiteral("Null"));
    EXPECT_EQ(FieldTypeCaption(-1), QStringLiteral("(Неизвестно)"));
    EXPECT_EQ(MitabFieldType(42), 2);
    // A name that is not recognised gives 0, which is also the code of String, so the caller
    // cannot tell the two apart.
    EXPECT_EQ(FieldTypeFromName(QStringLiteral("integer")), 0); // case matters
    EXPECT_EQ(FieldTypeCaption(4), QStringLiteral("Короткое целое"));

    QString caption = QStringLiteral("keep");
    FeatureTypeCaption(7, caption);
    EXPECT_EQ(caption, QStringLiteral("Набор точек"));
    // 9 has no caption, so the text from the previous call must remain.
    FeatureTypeCaption(9, caption);
    EXPECT_EQ(caption, QStringLiteral("Набор точек"));

    EXPECT_EQ(StylePartOfFeatureType(0), 2);
    EXPECT_EQ(StylePartOfFeatureType(1), 1);
    EXPECT_EQ(StylePartOfFeatureType(2), 0);
    EXPECT_EQ(StylePartOfFeatureType(5), 3);
    EXPECT_EQ(StylePartOfFeatureType(7), 4);
    for (int p = 0; p <= 3; ++p)
        EXPECT_EQ(StylePartFromText(StylePartToText(p)), p);
    // Part 4 has no text of its own, and a text that names no part leads back to 4. Only parts 0
    // to 3 survive the way there and back.
    EXPECT_TRUE(StylePartToText(4).isEmpty());
    EXPECT_EQ(StylePartFromText(QStringLiteral("5")), 4);
}

TEST(WorkLayers, CopyStyleScaled)
{
    engine::Style style;
    style.SetTextFontSize(10);
    engine::Style copy;
    // The results follow size * 5 / scale: 10 * 5 / 2000 is 0.025, 10 * 5 / 20 is 2.5. The size is
    // taken from style each time, so the value left in copy by one call does not affect the next.
    CopyStyleScaledIf(style, copy, 2000.0, true);
    EXPECT_EQ(copy.TextFontSize(), 1); // 0.025 kept within the sizes a font can have
    CopyStyleScaledIf(style, copy, 20.0, true);
    EXPECT_EQ(copy.TextFontSize(), 2); // 2.5 to even
    CopyStyleScaledIf(style, copy, 100.0 / 3.5, true);
    EXPECT_EQ(copy.TextFontSize(), 2); // 1.75
    // A scale of 0 cannot be divided by, so the size is copied unchanged, just as when the flag is
    // false.
    CopyStyleScaledIf(style, copy, 0.0, true);
    EXPECT_EQ(copy.TextFontSize(), 10);
    CopyStyleScaledIf(style, copy, 20.0, false);
    EXPECT_EQ(copy.TextFontSize(), 10);

    // CopyStyleScaled takes its decision from this global, which other tests share. EXPECT checks
    // do not leave the test when they fail, so the line that restores it is still reached.
    const bool saved = CadastreCorrectFontSize;
    CadastreCorrectFontSize = true;
    // With the switch on, 10 * 5 / 10 gives 5; with it off, the same call copies the 10 unchanged.
    CopyStyleScaled(style, copy, 10.0);
    EXPECT_EQ(copy.TextFontSize(), 5);
    CadastreCorrectFontSize = false;
    CopyStyleScaled(style, copy, 10.0);
    EXPECT_EQ(copy.TextFontSize(), 10);
    CadastreCorrectFontSize = saved;
    EXPECT_EQ(style.TextFontSize(), 10); // the original is never changed
}
