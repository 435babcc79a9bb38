/*
 * Checks snapshots: copies of a feature's geometry, style text and field values that can be
 * written into another layer later. ReadFeatures fills a TMapXFeatures list from engine features,
 * SetSourceFields notes the structure of their dataset, and AddToLayer writes the list through a
 * TMapXLayer record and collects the features it made. Read and write failures go to the message
 * service, so the tests script the answers with RecordingMessageService and then look at what was
 * asked. The style and rounding settings are globals, which the fixture resets before each test.
 */
#include "core/geometry/FeatureSnapshots.h"
#include "common/TestSupport.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "engine/MapEngine.h"
#include "platform/RecordingMessageService.h"

#include <gtest/gtest.h>
#include <memory>

using namespace engine;
using platform::MessageKind;
using platform::RecordingMessageService;

namespace {

// NewTable uses this system for all its tables. MapInfo tables keep coordinates on an integer grid
// spread over the bounds, so source and copy need equal bounds if their points are to compare as
// exactly equal.
const CoordSys Plan = CoordSys::NonEarth(7, Rectangle(-1e6, -1e6, 1e6, 1e6));

// Takes the points as given and adds no closing point. Callers repeat the first point when they
// want a closed ring, and leave it out for lines and for open rings.
Points Ring(std::initializer_list<std::pair<double, double>> xy)
{
    Points p;
    for (const auto& [x, y] : xy)
        p.AddXY(x, y);
    return p;
}

// The order of the fields matters, because FillSourceTable sets its values by position, from 1 to
// 5. The five fields have five different types, so the round trip covers each conversion to text
// and back.
Fields PlotFields()
{
    Fields f;
    f.AddIntegerField(QStringLiteral("nomer"));
    f.AddStringField(QStringLiteral("Владелец"), 40);
    f.AddFloatField(QStringLiteral("area"));
    f.AddDateField(QStringLiteral("dt"));
    f.AddLogicalField(QStringLiteral("ok"));
    return f;
}

// A new MapInfo table with the given fields, opened on the map with a dataset.
Layer& NewTable(Map& M, const testsupport::ScratchDir& Dir, const QString& Name, const Fields& F)
{
    LayerInfo info(LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), Dir.file(Name + QStringLiteral(".tab")));
    info.AddParameter(QStringLiteral("Name"), Name);
    info.AddParameter(QStringLiteral("Fields"), F);
    info.AddParameter(QStringLiteral("CoordSys"), Plan);
    // Lets a table be created over a file of the same name.
    info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
    Layer& l = M.Layers().Add(info);
    // The tests find a table's dataset by name through M.Datasets(), and AddToLayer writes values
    // just for layers that have a dataset. Without this line the copies would arrive blank.
    M.Datasets().Add(6, l);
    return l;
}

// Every object kind a snapshot carries, with values, as the table stores them.
void FillSourceTable(Map& M, Layer& L)
{
    FeatureFactory& f = M.FeatureFactory();
    Style regionStyle;
    regionStyle.SetRegionPattern(2);
    regionStyle.SetRegionColor(ColorFromRgb(200, 100, 50));
    regionStyle.SetRegionBorderColor(ColorFromRgb(0, 0, 255));
    Parts withHole;
    // The second ring lies inside the first and the third stands apart with fractional
    // coordinates, so the region has three parts that must all survive in order.
    withHole.Add(Ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}));
    withHole.Add(Ring({{20, 20}, {20, 40}, {40, 40}, {40, 20}, {20, 20}}));
    withHole.Add(Ring({{200.1234, 0}, {200, 50.5}, {250, 50}, {200.1234, 0}}));
    // The pointer is used without a test, so L has to come from NewTable, which adds the dataset
    // under the layer's name.
    Dataset& ds = *M.Datasets().Find(L.Name());
    // Builds one row for the table. All values are handed over as text, including the number, the
    // date and the logical value; an empty string is passed for the date in three of the four
    // rows.
    auto values = [&ds](int n, const QString& owner, const QString& area, const QString& date,
                        const QString& ok) {
        RowValues rv(ds.Fields());
        rv.Item(1).SetValue(QString::number(n));
        rv.Item(2).SetValue(owner);
        rv.Item(3).SetValue(area);
        rv.Item(4).SetValue(date);
        rv.Item(5).SetValue(ok);
        return rv;
    };
    L.AddFeature(f.CreateRegion(withHole, regionStyle),
                 values(1, QStringLiteral("Іваненко"), QStringLiteral("0.75"), QStringLiteral("01.02.2020"),
                        QStringLiteral("T")));
    Style lineStyle;
    lineStyle.SetLineColor(ColorFromRgb(255, 0, 0));
    lineStyle.SetLineStyle(3);
    Parts sections;
    sections.Add(Ring({{0, 0}, {10, 10}, {20, 0}}));
    sections.Add(Ring({{30, 30}, {40, 45.25}}));
    L.AddFeature(f.CreateLine(sections, lineStyle),
                 values(2, QStringLiteral("дорога"), QStringLiteral("12.5"), QString(), QStringLiteral("F")));
    Style symbolStyle;
    symbolStyle.SetSymbolCharacter(40);
    symbolStyle.SetSymbolVectorColor(ColorFromRgb(0, 128, 0));
    L.AddFeature(f.CreateSymbol(Point(5.5, 6.25), symbolStyle),
                 values(3, QStringLiteral("знак"), QStringLiteral("0"), QString(), QStringLiteral("T")));
    Style textStyle;
    textStyle.SetTextFontName(QStringLiteral("Times New Roman"));
    textStyle.SetTextFontSize(14);
    textStyle.SetTextFontColor(ColorFromRgb(10, 20, 30));
    Feature text = f.CreateText(Point(50, 60), QStringLiteral("Ділянка 7"), 5, textStyle);
    // The angle is set on the feature itself, not through the style, so the snapshot has to carry
    // it separately from the style text.
    text.SetTextAngle(30);
    L.AddFeature(text,
                 values(4, QStringLiteral("надпись"), QStringLiteral("1"), QString(), QStringLiteral("F")));
}

// Turns a whole style into text, so that two styles can be compared in one check and a mismatch is
// readable. It uses EXPECT_TRUE because the ASSERT macros of GoogleTest work only in functions
// that return void.
QString StyleTextOf(const Feature& F)
{
    QString s;
    EXPECT_TRUE(StyleToText(F.Style(), StylePartAll, s));
    return s;
}

// Wraps a layer in the record that AddToLayer expects. The layer must belong to M, since its
// pointer is fetched by its index there, and Map is filled in by hand because the constructor
// receives just the layer.
std::unique_ptr<TMapXLayer> RecordOf(Map& M, Layer& L)
{
    auto r = std::make_unique<TMapXLayer>(M.Layers().ItemPtr(M.Layers().IndexOf(&L)));
    r->Map = &M;
    return r;
}

class FeatureSnapshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both are globals, so a style or a rounding switch left by an earlier test would
        // otherwise carry over into this one.
        CurrentStyle = Style();
        PointCoordRoundToUse = false;
    }
    // Declared before the map so that it is destroyed after it: members go in reverse order, and
    // the map may still hold tables open in this directory.
    testsupport::ScratchDir Dir;
    Map M;
};

} // namespace

TEST_F(FeatureSnapshots, RoundTripThroughANewTableKeepsGeometryStyleAndValues)
{
    Layer& source = NewTable(M, Dir, QStringLiteral("источник"), PlotFields());
    FillSourceTable(M, source);
    // Reopen so that everything compared is what the table really holds.
    M.Layers().RemoveAll();
    // The datasets belonged to the layers just removed, so they go too. The reference named source
    // must not be used from here on.
    M.Datasets().RemoveAll();
    Layer& reopened = M.Layers().Add(Dir.file(QStringLiteral("источник.tab")));
    Dataset& ds = M.Datasets().Add(6, reopened);

    TMapXFeatures snaps;
    snaps.ReadFeatures(reopened.AllFeatures(), &ds);
    // AddToLayer compares this structure with the target's. Equal lists are copied by position,
    // different ones by field name.
    snaps.SetSourceFields(&ds);
    ASSERT_EQ(snaps.Count(), 4);
    EXPECT_EQ(snaps.GetItem(0)->Parts.Count, 3);
    // GetItem counts from 0, unlike the engine's Item, which counts from 1. The text was added
    // fourth, so it is item 3.
    EXPECT_EQ(snaps.GetItem(3)->Caption, QStringLiteral("Ділянка 7"));
    EXPECT_EQ(snaps.GetItem(3)->TextAngle, 30);

    Layer& target = NewTable(M, Dir, QStringLiteral("копия"), PlotFields());
    auto record = RecordOf(M, target);
    Features made;
    snaps.AddToLayer(*record, M, made);
    EXPECT_EQ(made.Count(), 4);

    // The copy is closed and opened again for the same reason as the source. The record still
    // refers to the removed layer and is not used after this.
    M.Layers().Remove(QStringLiteral("копия"));
    Layer& copy = M.Layers().Add(Dir.file(QStringLiteral("копия.tab")));
    Dataset& copyDs = M.Datasets().Add(6, copy);
    const Features a = reopened.AllFeatures();
    const Features b = copy.AllFeatures();
    // Stops here on a mismatch, because the loop below reads b with the indexes of a. It also
    // relies on both tables returning their rows in the order they were added.
    ASSERT_EQ(b.Count(), a.Count());
    for (int i = 1; i <= a.Count(); ++i) {
        const Feature& fa = a.Item(i);
        const Feature& fb = b.Item(i);
        EXPECT_EQ(fb.TypeCode(), fa.TypeCode()) << i;
        EXPECT_EQ(fb.Parts(), fa.Parts()) << i;
        EXPECT_EQ(fb.Point(), fa.Point()) << i;
        EXPECT_EQ(fb.Caption(), fa.Caption()) << i;
        EXPECT_DOUBLE_EQ(fb.TextAngle(), fa.TextAngle()) << i;
        EXPECT_DOUBLE_EQ(fb.TextHeight(), fa.TextHeight()) << i;
        EXPECT_EQ(StyleTextOf(fb), StyleTextOf(fa)) << i;
        for (int f = 1; f <= ds.Fields().Count(); ++f)
            EXPECT_EQ(copyDs.Value(fb, f), ds.Value(fa, f)) << i << " field " << f;
    }
}

TEST_F(FeatureSnapshots, OnlyRegionsPolylinesSymbolsAndTextsAreRead)
{
    Layer& l = M.Layers().CreateLayer(QStringLiteral("смесь"));
    l.AddFeature(M.FeatureFactory().CreateRegion(Ring({{0, 0}, {0, 10}, {10, 10}, {0, 0}})));
    l.AddFeature(M.FeatureFactory().CreateSymbol(Point(1, 2)));
    // The multipoint is assembled from raw geometry data, as a kind that snapshots do not carry.
    GeometryData multi;
    multi.Type = FeatureType::MultiPoint;
    multi.Parts.append(PointList({Point(1, 1), Point(2, 2)}));
    l.AddFeature(Feature(multi));
    l.Selection().Add(l.AllFeatures());
    // Makes sure the multipoint really is in the selection, so that its absence below is the work
    // of ReadFeatures.
    ASSERT_EQ(l.Selection().Count(), 3);
    RecordingMessageService messages;
    TMapXFeatures snaps;
    snaps.ReadFeatures(l.Selection().Clone(), nullptr);
    EXPECT_EQ(snaps.Count(), 2);
    EXPECT_EQ(snaps.GetItem(0)->FeatureType, 0);
    EXPECT_EQ(snaps.GetItem(1)->FeatureType, 2);
    // An unsupported kind is skipped silently. It is not a read failure, which would bring up a
    // question.
    EXPECT_TRUE(messages.Shown.isEmpty());
}

TEST_F(FeatureSnapshots, PointsAreKeptInTheFourDecimalForm)
{
    Feature region = M.FeatureFactory().CreateRegion(Ring({{1.234567, -5.000071}, {3, 4}, {5, 0}}));
    TMapXFeature s(&region);
    ASSERT_EQ(s.Parts.Count, 1);
    TMapPoint p;
    s.Parts.GetPart(1)->GetPoint(0, p);
    // The fourth decimal is rounded: 1.234567 becomes 1.2346 and -5.000071 becomes -5.0001. This
    // happens although PointCoordRoundToUse is off, so the snapshot's form does not depend on that
    // setting.
    EXPECT_DOUBLE_EQ(p.X, 1.2346);
    EXPECT_DOUBLE_EQ(p.Y, -5.0001);
    // Parts are numbered from 1 and points inside a part from 0. A part number past the end gives
    // null, so callers must test it.
    EXPECT_EQ(s.Parts.GetPart(2), nullptr);
    TMapXFeature empty(nullptr);
    // A null feature gives type 0, the same as a region, so an empty snapshot is recognised by
    // having no parts.
    EXPECT_EQ(empty.FeatureType, 0);
    EXPECT_EQ(empty.Parts.Count, 0);
}

TEST_F(FeatureSnapshots, ARegionIntoASymbolLayerWarnsAndStopsTheBatch)
{
    Layer& symbols = M.Layers().CreateLayer(QStringLiteral("знаки"));
    auto record = RecordOf(M, symbols);
    // With this value the layer accepts symbols and refuses other kinds, as the warning text says.
    record->PreferredKind = 1;
    TMapXFeatures snaps;
    const Feature region = M.FeatureFactory().CreateRegion(Ring({{0, 0}, {0, 10}, {10, 10}, {0, 0}}));
    const Feature symbol = M.FeatureFactory().CreateSymbol(Point(3, 3));
    // The region goes first on purpose. The symbol after it would be allowed, so an empty layer
    // shows that the refusal ended the whole batch and did not just skip one object.
    snaps.Add(std::make_unique<TMapXFeature>(&region));
    snaps.Add(std::make_unique<TMapXFeature>(&symbol));
    RecordingMessageService messages;
    Features made;
    snaps.AddToLayer(*record, M, made);
    EXPECT_EQ(symbols.FeatureCount(), 0);
    EXPECT_EQ(made.Count(), 0);
    const auto warnings = messages.OfKind(MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].Text,
              QStringLiteral("Для слоя \"знаки\" разрешено создавать только объекты \"Символ\"."));
    // A refused kind gives one warning and no choice, whereas a failed write asks whether to go
    // on.
    EXPECT_TRUE(messages.OfKind(MessageKind::Question).isEmpty());
}

TEST_F(FeatureSnapshots, RegionsKeepAllPartsAndAnOpenRingIsStoredClosed)
{
    Layer& l = M.Layers().CreateLayer(QStringLiteral("слой"));
    auto record = RecordOf(M, l);
    // FeatureType is not set: a new snapshot is written as a region unless told otherwise.
    TMapXFeature two;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}, {0.0, 0.0}})
        two.Parts.AddPoint(1, x, y);
    for (auto [x, y] : {std::pair{20.0, 0.0}, {20.0, 10.0}, {30.0, 10.0}, {20.0, 0.0}})
        two.Parts.AddPoint(2, x, y);
    Feature stored;
    ASSERT_TRUE(two.AddToLayer(*record, M, stored, false));
    ASSERT_EQ(stored.Parts().Count(), 2);
    EXPECT_EQ(stored.Parts().Item(2).Item(2), Point(20, 10));

    TMapXFeature open;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}})
        open.Parts.AddPoint(1, x, y);
    ASSERT_TRUE(open.AddToLayer(*record, M, stored, false));
    // The ring is read back from the layer by key, so the check sees what was stored. Three points
    // went in, and the last stored one equals the first.
    const Points ring = l.GetFeatureByID(stored.FeatureKey()).Parts().Item(1);
    EXPECT_EQ(ring.Item(ring.Count()), Point(0, 0));

    TMapXFeature noPoints;
    // Without points there is nothing to create, and the call reports this with false. The type 7
    // snapshot below has a point, but its kind is not one the writer creates.
    EXPECT_FALSE(noPoints.AddToLayer(*record, M, stored, false));
    TMapXFeature multipoint;
    multipoint.FeatureType = 7;
    multipoint.Parts.AddPoint(1, 1, 1);
    EXPECT_FALSE(multipoint.AddToLayer(*record, M, stored, false));
}

TEST_F(FeatureSnapshots, ValuesGoToFieldsOfTheSameNameUnlessTheFieldListsAreEqual)
{
    Fields sourceFields;
    sourceFields.AddIntegerField(QStringLiteral("a"));
    sourceFields.AddStringField(QStringLiteral("b"), 20);
    Layer& source = NewTable(M, Dir, QStringLiteral("src"), sourceFields);
    Dataset& sourceDs = *M.Datasets().Find(QStringLiteral("src"));
    RowValues rv(sourceDs.Fields());
    rv.Item(1).SetValue(QStringLiteral("17"));
    rv.Item(2).SetValue(QStringLiteral("текст"));
    source.AddFeature(M.FeatureFactory().CreateSymbol(Point(1, 1)), rv);
    TMapXFeatures snaps;
    snaps.ReadFeatures(source.AllFeatures(), &sourceDs);
    snaps.SetSourceFields(&sourceDs);

    // Another field list: b and a find their fields by name wherever they stand; c stays blank.
    Fields otherFields;
    otherFields.AddStringField(QStringLiteral("c"), 20);
    // The capital letter shows that names are matched without regard to case. Field a moves from
    // position 1 to 3 and from integer to float, so its text 17 must arrive as the number 17.0.
    otherFields.AddStringField(QStringLiteral("B"), 20);
    otherFields.AddFloatField(QStringLiteral("a"));
    Layer& other = NewTable(M, Dir, QStringLiteral("other"), otherFields);
    auto otherRecord = RecordOf(M, other);
    Features made;
    snaps.AddToLayer(*otherRecord, M, made);
    ASSERT_EQ(made.Count(), 1);
    Dataset& otherDs = *M.Datasets().Find(QStringLiteral("other"));
    const Feature got = other.AllFeatures().Item(1);
    // No source field is called c, so it must stay empty and not receive the value that stood at
    // its position.
    EXPECT_EQ(otherDs.Value(got, QStringLiteral("c")), QString());
    EXPECT_EQ(otherDs.Value(got, QStringLiteral("B")), QStringLiteral("текст"));
    EXPECT_DOUBLE_EQ(otherDs.Value(got, QStringLiteral("a")).toDouble(), 17.0);

    // The same field list: by position, as texts.
    Layer& same = NewTable(M, Dir, QStringLiteral("same"), sourceFields);
    auto sameRecord = RecordOf(M, same);
    Features made2;
    snaps.AddToLayer(*sameRecord, M, made2);
    Dataset& sameDs = *M.Datasets().Find(QStringLiteral("same"));
    const Feature got2 = same.AllFeatures().Item(1);
    EXPECT_EQ(sameDs.Value(got2, 1), QStringLiteral("17"));
    EXPECT_EQ(sameDs.Value(got2, 2), QStringLiteral("текст"));

    // A layer without a dataset gets the object without values.
    Layer& bare = M.Layers().CreateLayer(QStringLiteral("bare"));
    auto bareRecord = RecordOf(M, bare);
    Features made3;
    snaps.AddToLayer(*bareRecord, M, made3);
    EXPECT_EQ(bare.FeatureCount(), 1);
}

TEST_F(FeatureSnapshots, FieldSignaturesAndClones)
{
    Fields a;
    a.AddIntegerField(QStringLiteral("x"));
    Fields b;
    b.AddLogicalField(QStringLiteral("x"));
    NewTable(M, Dir, QStringLiteral("ta"), a);
    NewTable(M, Dir, QStringLiteral("tb"), b);
    // The starting text shows that a null dataset clears the output instead of leaving the old
    // contents in place.
    QString sa, sb, none = QStringLiteral("junk");
    DatasetStructureText(M.Datasets().Find(QStringLiteral("ta")), sa);
    DatasetStructureText(M.Datasets().Find(QStringLiteral("tb")), sb);
    DatasetStructureText(nullptr, none);
    // Each field adds a bar, its name and the word for its type. Since the type is part of the
    // text, an integer x and a logical x give different signatures and are not copied by position.
    EXPECT_EQ(sa, QStringLiteral("|xЦелое"));
    EXPECT_NE(sa, sb);
    EXPECT_TRUE(none.isEmpty());

    Layer& l = *M.Layers().Find(QStringLiteral("ta"));
    RowValues rv(M.Datasets().Find(QStringLiteral("ta"))->Fields());
    rv.Item(1).SetValue(QStringLiteral("5"));
    l.AddFeature(M.FeatureFactory().CreateLine(Ring({{0, 0}, {1, 1}})), rv);
    Feature line = l.AllFeatures().Item(1);
    // Set on the feature just before the snapshot is taken, so that the clone has a value other
    // than the default to carry over.
    line.SetSmooth(true);
    TMapXFeature snap(&line, M.Datasets().Find(QStringLiteral("ta")));
    EXPECT_EQ(snap.Values, QStringList({QStringLiteral("5")}));
    // The snapshot keeps the engine's type name here, not the Russian word used in the signature.
    EXPECT_EQ(snap.FieldTypes, QStringList({QStringLiteral("Integer")}));
    const auto clone = snap.Clone();
    // A clone takes geometry, smoothing and style text but leaves out values and field types, so
    // writing it to a table brings no field values along.
    EXPECT_TRUE(clone->Values.isEmpty());
    EXPECT_TRUE(clone->FieldTypes.isEmpty());
    EXPECT_TRUE(clone->Smooth);
    EXPECT_EQ(clone->StyleText, snap.StyleText);
    ASSERT_EQ(clone->Parts.Count, 1);
    EXPECT_EQ(clone->Parts.GetPart(1)->Count, 2);
}

TEST_F(FeatureSnapshots, ReadFailuresAskAndCancelStopsReading)
{
    Layer& l = M.Layers().CreateLayer(QStringLiteral("слой"));
    Style bad;
    bad.SetSymbolFontName(QStringLiteral("Шрифт, с запятой")); // no style text can hold it
    for (int i = 0; i < 4; ++i)
        l.AddFeature(M.FeatureFactory().CreateSymbol(Point(i, i), i == 1 || i == 2 ? bad : Style()));
    {
        RecordingMessageService messages;
        // Answers are used in the order they are queued. Object 2 gets No: it is skipped and the
        // next failure asks again. Object 3 gets Cancel, so the sound object 4 is not read.
        messages.Answer(platform::MessageButton::No);
        messages.Answer(platform::MessageButton::Cancel);
        TMapXFeatures snaps;
        snaps.ReadFeatures(l.AllFeatures(), nullptr);
        EXPECT_EQ(snaps.Count(), 1); // the first; the third question was a Cancel
        const auto questions = messages.OfKind(MessageKind::Question);
        ASSERT_EQ(questions.size(), 2);
        EXPECT_TRUE(questions[0].Text.startsWith(QStringLiteral("Ошибка чтения объекта № 2: ")));
        EXPECT_TRUE(questions[0].Text.endsWith(QStringLiteral("\rИгнорировать следующие ошибки?")));
        EXPECT_EQ(questions[0].Buttons, platform::MessageButton::No | platform::MessageButton::Cancel |
                                            platform::MessageButton::Ignore);
    }
    {
        RecordingMessageService messages;
        // Ignore skips the failed object and silences later questions. Object 3 then fails without
        // asking, and objects 1 and 4 are read.
        messages.Answer(platform::MessageButton::Ignore);
        TMapXFeatures snaps;
        snaps.ReadFeatures(l.AllFeatures(), nullptr);
        EXPECT_EQ(snaps.Count(), 2);
        EXPECT_EQ(messages.OfKind(MessageKind::Question).size(), 1);
    }
}

TEST_F(FeatureSnapshots, WriteFailuresAskIgnoreGoesOnCancelKeepsWhatWasMade)
{
    Layer& l = M.Layers().CreateLayer(QStringLiteral("слой"));
    auto record = RecordOf(M, l);
    // Gives each run a fresh list of four symbols, the middle two with a style text that cannot be
    // read back into a style. The failures therefore come at the second and third object.
    auto batch = [this] {
        auto snaps = std::make_unique<TMapXFeatures>();
        for (int i = 0; i < 4; ++i) {
            const Feature s = M.FeatureFactory().CreateSymbol(Point(i, i));
            snaps->Add(std::make_unique<TMapXFeature>(&s));
            if (i == 1 || i == 2)
                snaps->GetItem(i)->StyleText = QStringLiteral("a,b,c,");
        }
        return snaps;
    };
    {
        RecordingMessageService messages;
        messages.Answer(platform::MessageButton::Ignore);
        Features made;
        batch()->AddToLayer(*record, M, made);
        // Objects 0 and 3 are written. The failure of object 2 raises no second question, because
        // Ignore was already given for object 1.
        EXPECT_EQ(made.Count(), 2);
        const auto questions = messages.OfKind(MessageKind::Question);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].Text.startsWith(QStringLiteral("Ошибка создания объекта: ")));
        EXPECT_TRUE(questions[0].Text.endsWith(QStringLiteral("\rИгнорировать ошибки?")));
    }
    // The first run left two symbols in the layer, so the second run is measured against this
    // count.
    const int before = l.FeatureCount();
    {
        RecordingMessageService messages;
        // Cancel comes at the second object. The first is already written and stays in both the
        // layer and the result; nothing is rolled back.
        messages.Answer(platform::MessageButton::Cancel);
        Features made;
        batch()->AddToLayer(*record, M, made);
        EXPECT_EQ(made.Count(), 1);
        EXPECT_EQ(l.FeatureCount(), before + 1);
    }
}

TEST_F(FeatureSnapshots, WritersRestoreTheNumericSystemAndTextsKeepTheirSize)
{
    Layer& l = M.Layers().CreateLayer(QStringLiteral("слой"));
    auto record = RecordOf(M, l);
    // Its bounds differ from those of Plan, and it is set by the test itself, so a writer that
    // switched the numeric system and did not switch back would be noticed.
    const CoordSys before = CoordSys::NonEarth(7, Rectangle(-5e6, -5e6, 5e6, 5e6));
    M.SetNumericCoordSys(before);
    Style textStyle;
    textStyle.SetTextFontSize(11);
    const Feature text =
        M.FeatureFactory().CreateText(Point(1000.5, 2000.25), QStringLiteral("A"), 5, textStyle);
    TMapXFeature snap(&text);
    Feature stored;
    ASSERT_TRUE(snap.AddToLayer(*record, M, stored, false));
    // The style's font size and the text's height on the map are kept separately, so both are
    // compared.
    EXPECT_EQ(stored.Style().TextFontSize(), 11);
    EXPECT_DOUBLE_EQ(stored.TextHeight(), text.TextHeight());
    EXPECT_EQ(M.NumericCoordSys(), before);
    Feature geometryOnly;
    // This writer takes the layer and map directly, without a record, and has to restore the
    // numeric system on its own path. The batch further down is the third path checked.
    ASSERT_TRUE(snap.AddGeometryToLayer(l, M, geometryOnly));
    EXPECT_EQ(geometryOnly.Style().TextFontSize(), 11);
    EXPECT_EQ(M.NumericCoordSys(), before);
    TMapXFeatures batch;
    // The list takes ownership of what it is given, so it gets a clone while snap stays with the
    // test.
    batch.Add(snap.Clone());
    Features made;
    batch.AddToLayer(*record, M, made);
    EXPECT_EQ(M.NumericCoordSys(), before);
}

TEST_F(FeatureSnapshots, GeometryOnlyRoundsByTheSettingAndReportsFailures)
{
    Layer& l = M.Layers().CreateLayer(QStringLiteral("слой"));
    PointCoordRoundToUse = true;
    PointCoordRoundTo = 1;
    TMapXFeature snap;
    // Points added directly to Parts keep their full value, and rounding happens on writing: to
    // one decimal, 0.04 becomes 0.0 and 10.26 becomes 10.3.
    for (auto [x, y] : {std::pair{0.04, 0.0}, {0.0, 10.26}, {10.0, 10.0}, {0.04, 0.0}})
        snap.Parts.AddPoint(1, x, y);
    Feature stored;
    ASSERT_TRUE(snap.AddGeometryToLayer(l, M, stored));
    EXPECT_EQ(stored.Parts().Item(1).Item(1), Point(0.0, 0.0));
    EXPECT_EQ(stored.Parts().Item(1).Item(2), Point(0.0, 10.3));
    PointCoordRoundToUse = false;
    // SetUp resets the switch but not the number of decimals, so the test puts this one back
    // itself.
    PointCoordRoundTo = 4;

    RecordingMessageService messages;
    snap.StyleText = QStringLiteral("x,y,");
    // An unreadable style text makes this writer show an error and return false. It asks no
    // question, unlike the batch writer.
    EXPECT_FALSE(snap.AddGeometryToLayer(l, M, stored));
    const auto errors = messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("MapX \"Cтворення об`єкта\""));
}

TEST_F(FeatureSnapshots, OffsetAndTheListOfMarkedObjects)
{
    TMapXFeatures snaps;
    const Feature s = M.FeatureFactory().CreateSymbol(Point(1, 2));
    snaps.Add(std::make_unique<TMapXFeature>(&s));
    snaps.Offset(0.00001, -3);
    TMapPoint p;
    // A symbol keeps its position as point 0 of part 1, so Offset can move it in the same way as
    // the points of a line or region.
    snaps.GetItem(0)->Parts.GetPart(1)->GetPoint(0, p);
    EXPECT_DOUBLE_EQ(p.X, 1.00001); // moved without rounding
    EXPECT_DOUBLE_EQ(p.Y, -1);
    snaps.SourceFields = QStringLiteral("|a");
    snaps.Clear();
    EXPECT_EQ(snaps.Count(), 0);
    // Clear drops the snapshots but keeps the noted structure. Before the list is reused for
    // another table, SetSourceFields has to be called again.
    EXPECT_EQ(snaps.SourceFields, QStringLiteral("|a"));

    Layer& l = M.Layers().CreateLayer(QStringLiteral("слой"));
    l.AddFeature(s);
    l.AddFeature(s);
    TMapXFeaturesList list;
    list.AddAll(l.AllFeatures());
    // This copy has not been stored in a layer; the list takes it alongside the stored ones.
    list.Add(s);
    EXPECT_EQ(list.Count(), 3);
    Feature got;
    list.GetItem(1, got);
    // Adding the same symbol twice made two rows with keys 1 and 2. GetItem counts from 0, so item
    // 1 is the second row.
    EXPECT_EQ(got.FeatureKey(), 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}
