/*
 * Checks how a layer's table is seen through a Dataset: column types and widths, conversion of
 * values set in a row, computed fields, key values and the dataset collection. Each test builds
 * its own Map and fills it through one helper, so no state passes between tests. Values go from
 * RowValues::SetValue through AddFeature into the layer and are read back as text through
 * Dataset::Value. Fields and datasets are numbered from 1, and refused input is expected as
 * MapEngineError.
 */
#include "engine/MapEngine.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace engine;

namespace {
// The order of the Add calls fixes the indexes used by the tests: name is 1, num 2, price 4, ok 7.
// The layer belongs to the map, so the map must outlive the returned reference.
Layer& tableLayer(Map& m)
{
    Fields f;
    f.AddStringField(QStringLiteral("name"), 30);
    f.AddIntegerField(QStringLiteral("num"));
    f.AddSmallIntField(QStringLiteral("small"));
    f.AddNumericField(QStringLiteral("price"), 10, 2);
    f.AddFloatField(QStringLiteral("ratio"));
    f.AddDateField(QStringLiteral("made"));
    f.AddLogicalField(QStringLiteral("ok"));
    LayerInfo info(LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("Участки"));
    info.AddParameter(QStringLiteral("Fields"), f);
    // Makes the layer arrive with a dataset under its own name, which the tests fetch without
    // adding one.
    info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
    return m.Layers().Add(info);
}
} // namespace

TEST(DatasetFields, TypesWidthsAndSourceColumn)
{
    Map m;
    tableLayer(m);
    Dataset& ds = m.Datasets().Item(QStringLiteral("Участки"));
    // Lands after the seven table columns, as field 8.
    ds.AddField(QStringLiteral("twice"), QStringLiteral("num * 2"));
    const Fields fs = ds.Fields();
    ASSERT_EQ(fs.Count(), 8);
    // Only the numeric column has a precision, and it equals the width: price, declared as (10,
    // 2), gives 10, 10 and 2.
    const struct {
        int index;
        FieldType type;
        int width, precision, decimals;
    } expected[] = {{1, FieldType::String, 30, 0, 0},  {2, FieldType::Integer, 0, 0, 0},
                    {3, FieldType::SmallInt, 0, 0, 0}, {4, FieldType::Numeric, 10, 10, 2},
                    {5, FieldType::Float, 0, 0, 0},    {6, FieldType::Date, 0, 0, 0},
                    {7, FieldType::Logical, 0, 0, 0}};
    for (const auto& e : expected) {
        const Field& f = fs.Item(e.index);
        EXPECT_EQ(f.Type(), e.type) << e.index;
        EXPECT_EQ(f.Width(), e.width) << e.index;
        EXPECT_EQ(f.Precision(), e.precision) << e.index;
        EXPECT_EQ(f.Decimals(), e.decimals) << e.index;
        EXPECT_EQ(f.SourceColumn(), f.Name()) << e.index; // a table column names its source
    }
    EXPECT_TRUE(fs.Item(8).SourceColumn().isEmpty()); // computed: never copied
    // Field lookup ignores case and returns the name as it was declared, unlike dataset lookup,
    // which wants the exact name.
    EXPECT_EQ(fs.Item(QStringLiteral("NUM")).Name(), QStringLiteral("num"));
    // A broken expression is refused when the field is added, not at the first read.
    EXPECT_THROW(ds.AddField(QStringLiteral("bad"), QStringLiteral("num *")), MapEngineError);
    EXPECT_THROW(ds.AddField(QStringLiteral("Name"), QStringLiteral("1")), MapEngineError); // duplicate
    Fields schema;
    EXPECT_THROW(schema.AddStringField(QString(), 10), MapEngineError);
    EXPECT_THROW(schema.AddNumericField(QStringLiteral("n"), 5, 5), MapEngineError);
}

TEST(DatasetRowValues, ConvertOnSetAndThrowOnImpossibleText)
{
    Map m;
    Layer& l = tableLayer(m);
    Dataset& ds = m.Datasets().Item(1);
    RowValues v = ds.RowValues(Feature());
    // The cases run in order on one row, so the last accepted value of a field is what gets
    // stored: made ends as 02.03.2020 and ok as false. The final case empties num, which is why it
    // is set again before AddFeature.
    const struct {
        const char* field;
        QVariant in;
        const char* text; // nullptr: must throw
    } cases[] = {
        {"name", QStringLiteral("Иванов"), "Иванов"},
        {"num", QStringLiteral(" 42 "), "42"},
        {"num", QStringLiteral("4x2"), nullptr},
        {"num", QStringLiteral("1.5"), nullptr},
        {"num", 7.0, "7"},
        {"small", QStringLiteral("40000"), nullptr},
        {"small", QStringLiteral("-12"), "-12"},
        {"price", QStringLiteral("12,5"), "12.50"},
        {"price", QStringLiteral("abc"), nullptr},
        {"ratio", QStringLiteral("0.125"), "0.125"},
        {"made", QStringLiteral("01.02.2020"), "01.02.2020"},
        {"made", QStringLiteral("20200302"), "02.03.2020"},
        {"made", QStringLiteral("31.02.2020"), nullptr},
        {"ok", QStringLiteral("-1"), "T"},
        {"ok", QStringLiteral("нет"), "F"},
        {"ok", QStringLiteral("maybe"), nullptr},
        {"num", QString(), ""},
    };
    for (const auto& c : cases) {
        RowValue& rv = v.Item(QString::fromLatin1(c.field));
        if (!c.text) {
            const QString before = rv.Value();
            EXPECT_THROW(rv.SetValue(c.in), MapEngineError)
                << c.field << " " << c.in.toString().toStdString();
            EXPECT_EQ(rv.Value(), before); // the old value stays
        } else {
            rv.SetValue(c.in);
            EXPECT_EQ(rv.Value(), QString::fromUtf8(c.text)) << c.field;
        }
    }
    // Written by AddFeature, read back through Value and RowValues.
    v.Item(QStringLiteral("num")).SetValue(5);
    Feature stored = l.AddFeature(m.FeatureFactory().CreateSymbol(Point(1, 1)), v);
    EXPECT_EQ(ds.Value(stored, QStringLiteral("name")), QStringLiteral("Иванов"));
    // Field 4 is price: "12,5" comes back with a point and padded to its two decimals.
    EXPECT_EQ(ds.Value(stored, 4), QStringLiteral("12.50"));
    EXPECT_EQ(ds.Value(stored.FeatureKey(), QStringLiteral("made")), QStringLiteral("02.03.2020"));
    const RowValues back = ds.RowValues(stored);
    // Data gives the typed value, here false, where Value gives the text "F".
    EXPECT_EQ(back.Item(QStringLiteral("ok")).Data(), QVariant(false));
    EXPECT_EQ(back.Item(2).Value(), QStringLiteral("5"));
    EXPECT_THROW(ds.Value(stored, QStringLiteral("nosuch")), MapEngineError);
    EXPECT_THROW(ds.Value(99, 1), MapEngineError);
}

TEST(DatasetRowValues, ComputedFieldAndKeyValue)
{
    Map m;
    Layer& l = tableLayer(m);
    Dataset& ds = m.Datasets().Item(1);
    RowValues v = ds.RowValues(Feature());
    v.Item(QStringLiteral("num")).SetValue(21);
    v.Item(QStringLiteral("name")).SetValue(QStringLiteral("a-1"));
    Feature f = l.AddFeature(m.FeatureFactory().CreateSymbol(Point(0, 0)), v);
    // Added after the feature was stored, so a computed field must also work for existing rows: 21
    // * 2 = 42.
    ds.AddField(QStringLiteral("num * 2"), QStringLiteral("num * 2"));
    EXPECT_EQ(ds.Value(f, QStringLiteral("num * 2")), QStringLiteral("42"));

    l.SetKeyField(QStringLiteral("name"));
    EXPECT_EQ(f.KeyValue(), QStringLiteral("a-1"));
    f.SetKeyValue(QStringLiteral("b-2"));
    f.Update();
    // Read from a newly fetched feature, which shows that the layer holds the new key and not just
    // f.
    EXPECT_EQ(l.GetFeatureByID(1).KeyValue(), QStringLiteral("b-2"));
    EXPECT_EQ(ds.Value(1, 2), QStringLiteral("21")); // other values kept
    EXPECT_THROW(l.SetKeyField(QStringLiteral("nosuch")), MapEngineError);
}

TEST(DatasetCollection, AddRemoveAndDuplicates)
{
    Map m;
    Layer& l = tableLayer(m);
    EXPECT_EQ(m.Datasets().Count(), 1);
    EXPECT_THROW(m.Datasets().Add(6, l, QStringLiteral("Участки")), MapEngineError);
    // One layer can carry several datasets as long as their names differ.
    Dataset& second = m.Datasets().Add(6, l, QStringLiteral("второй"));
    EXPECT_EQ(second.Layer(), &l);
    EXPECT_EQ(l.Datasets().size(), 2);
    EXPECT_THROW(m.Datasets().Item(QStringLiteral("ВТОРОЙ")), MapEngineError); // exact name
    m.Datasets().Remove(QStringLiteral("второй"));
    EXPECT_EQ(m.Datasets().Count(), 1);
    EXPECT_THROW(m.Datasets().Add(3, l), MapEngineError);
    m.Datasets().RemoveAll();
    EXPECT_EQ(m.Datasets().Count(), 0);
}
