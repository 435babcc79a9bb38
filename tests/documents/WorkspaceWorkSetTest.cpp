// The cadastral working set of a window in its workspace part: the five lists of "/CADASTRE
// Params=" and the coordinate precision.
#include "WorkspaceTestSupport.h"

#include "app/mainwindow/TFormMain.h"
#include "core/base/Strings.h"
#include "documents/DocumentSettings.h"
#include "documents/WorkspaceFormat.h"
#include "documents/WorkspaceWriter.h"

#include <optional>

namespace {

// Each member copies its global as the object is built and the destructor writes it back, so a
// test declares this before it changes any of the three. The values return even when a failed
// ASSERT leaves the test body early.
struct WorkSetGlobals {
    int Precision = CoordPrecision;
    bool NoSaveWork = CadastreNoSaveWork;
    bool Compact = SaveGWPCompact;
    ~WorkSetGlobals()
    {
        CoordPrecision = Precision;
        CadastreNoSaveWork = NoSaveWork;
        SaveGWPCompact = Compact;
    }
};

// Values follow the column order WorkSetLayer builds: obj_id, parent_id, parent_rel. So {11, 7,
// "le1"} is object 11 of plot 7 with the relation "le1".
struct Row {
    engine::Feature Object;
    QList<QVariant> Values;
};

// A working-set layer of W held in memory: integer obj_id and parent_id (or a text one), text
// parent_rel; in the map's numeric system unless another is given.
TMapXLayer* WorkSetLayer(TFormMainMap& W, const QString& Name, const QList<Row>& Rows,
                         const std::optional<engine::CoordSys>& Sys = std::nullopt, bool TextParent = false)
{
    // The order of these three columns is fixed: Row::Values is written by position, so a column
    // added or moved here needs every row in the tests changed with it.
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    if (TextParent)
        fields.AddStringField(QStringLiteral("parent_id"), 10);
    else
        fields.AddIntegerField(QStringLiteral("parent_id"));
    fields.AddStringField(QStringLiteral("parent_rel"), 10);
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), Name);
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    info.AddParameter(QStringLiteral("CoordSys"), Sys ? *Sys : W.Map().NumericCoordSys());
    info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
    info.AddParameter(QStringLiteral("DatasetName"), Name);
    // The layer goes in at position 1, the top, and pushes the layers added before it down.
    engine::Layer& layer = W.Map().Layers().Add(info, 1);
    for (const Row& r : Rows) {
        // The values are written under the key of the feature the layer stored, not of the one
        // passed in, so shape and row stay together.
        const engine::Feature stored = layer.AddFeature(r.Object);
        layer.WriteRowData(stored.FeatureKey(), r.Values);
    }
    // Position 1 is still the layer just added; another insertion between the two steps would give
    // the record a wrong layer.
    TMapXLayer* rec = W.AddLayerRecord(W.Map().Layers().ItemPtr(1));
    rec->Name = Name;
    rec->IsWorkSet = true;
    return rec;
}

// The caption is the same "7" for all and shows up in no list; what the lists take from a text is
// its point, its font size and, for lengths, its rotation.
engine::Feature Text(engine::Map& Map, double X, double Y, int Size, int Rotation = 0)
{
    engine::Style s;
    s.SetTextFontSize(Size);
    s.SetTextRotation(Rotation);
    return Map.FeatureFactory().CreateText(engine::Point(X, Y), QStringLiteral("7"), 0, s);
}

engine::Feature Square(engine::Map& Map, double X)
{
    return Map.FeatureFactory().CreateRegion(testsupport::SquareCorners(X, 0, 10));
}

} // namespace

TEST_F(WorkspaceTest, TheWorkingSetIsWrittenAsItsFiveLists)
{
    // Declared ahead of the assignments below, or it would keep the test's values as the ones to
    // restore.
    WorkSetGlobals globals;
    SaveGWPCompact = false;
    CoordPrecision = 2;
    CadastreNoSaveWork = false;
    auto w = NewWindow();
    // The one layer here with a table file. The check on "/LAYER File=" lines at the end knows it
    // by the name cadastre.tab.
    Open(*w, Table(QStringLiteral("ws/cadastre.tab")));
    engine::Map& m = w->Map();
    WorkSetLayer(*w, "kvartal", {{Square(m, 0), {3, 0, ""}}, {Square(m, 20), {4, 0, ""}}});
    // Plots 7 and 8 give the second list, and their order also sets the order of the entries in
    // the point and length lists.
    WorkSetLayer(*w, "dilanka", {{Square(m, 0), {7, 3, ""}}, {Square(m, 20), {8, 4, ""}}});
    // 100.123456 is cut to 100.1234 and written 100.12; 0.99999 is cut to 0.9999 and rounds up to
    // 1.00. The third text belongs to 9, which is no plot here, so it is dropped, and plot 8
    // without points is left as "8-".
    WorkSetLayer(*w, "tohki",
                 {{Text(m, 100.123456, 200.5, 8), {1, 7, ""}},
                  {Text(m, 12.5, 0.99999, 10), {2, 7, ""}},
                  {Text(m, 5, 6, 9), {3, 9, ""}}});
    engine::Style symbol;
    // Rows of one obj_id join into one entry. Object 11 has a symbol, which gives an empty state,
    // and a text, which gives 1.00*2.00*10, hence "11-/1.00*2.00*10". The relation "xyz" gives the
    // bare id 12, while "brd" gives "13-/".
    WorkSetLayer(*w, "smezhiniki",
                 {{m.FeatureFactory().CreateSymbol(engine::Point(1, 1), symbol), {11, 7, "le1"}},
                  {Text(m, 1, 2, 10), {11, 7, "le2"}},
                  {Square(m, 0), {12, 7, "xyz"}},
                  {Square(m, 0), {13, 7, "brd"}}});
    // The only length is of plot 8, so plot 7 is written as "7-". A length has a fourth part, the
    // rotation 45.
    WorkSetLayer(*w, "dliny", {{Text(m, 3.14159, 2.71828, 6, 45), {1, 8, ""}}});
    // Coordinates are cut after four decimals, then rounded to the precision (0.99999 gives 1.00).
    const QString expected =
        QStringLiteral("3,4;7,8;7-100.12*200.50*8/12.50*1.00*10,8-;11-/1.00*2.00*10,12,13-/;"
                       "7-,8-3.14*2.72*6*45");
    EXPECT_EQ(WorkSetParams(*w).toStdString(), expected.toStdString());
    // Read back into its lists as the catalogue takes them.
    const TWorkSetLists lists = ParseWorkSetParams(expected);
    EXPECT_EQ(lists.Quarters, (QStringList{"3", "4"}));
    EXPECT_EQ(lists.Plots, (QStringList{"7", "8"}));
    ASSERT_EQ(lists.Points.size(), 2);
    EXPECT_EQ(lists.Points[0].Id, QStringLiteral("7"));
    EXPECT_EQ(lists.Points[0].States,
              (QList<QStringList>{{"100.12", "200.50", "8"}, {"12.50", "1.00", "10"}}));
    // "8-" reads as one state with no parts, not as no states. Only an id without a dash, such as
    // 12 below, has HasStates false.
    EXPECT_EQ(lists.Points[1].States, QList<QStringList>{QStringList()});
    ASSERT_EQ(lists.Adjoiners.size(), 3);
    EXPECT_EQ(lists.Adjoiners[0].States, (QList<QStringList>{QStringList(), {"1.00", "2.00", "10"}}));
    EXPECT_FALSE(lists.Adjoiners[1].HasStates);
    EXPECT_EQ(lists.Adjoiners[1].Id, QStringLiteral("12"));
    ASSERT_EQ(lists.Lengths.size(), 2);
    EXPECT_EQ(lists.Lengths[1].States, (QList<QStringList>{{"3.14", "2.72", "6", "45"}}));
    // A text with fewer than five lists is accepted, and the lists it lacks stay empty.
    const TWorkSetLists quartersOnly = ParseWorkSetParams(QStringLiteral("3,4"));
    EXPECT_EQ(quartersOnly.Quarters, (QStringList{"3", "4"}));
    EXPECT_TRUE(quartersOnly.Plots.isEmpty());

    const QStringList lines = Written(*w);
    // Stops the test before mid() could be given a negative start.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{"", "/CADASTRE Params=" + expected, "/CADASTRE CoordPre=2"}));
    // Working-set copies are not listed as layers.
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("/LAYER File=")) &&
                     !line.endsWith(QStringLiteral("cadastre.tab")))
            << line.toStdString();

    // Three decimals; with the states left out the line ends in ";;;".
    CoordPrecision = 3;
    // The cut to four decimals comes first here too: 100.1234 gives 100.123.
    EXPECT_TRUE(WorkSetParams(*w).startsWith(QStringLiteral("3,4;7,8;7-100.123*200.500*8/")));
    CadastreNoSaveWork = true;
    EXPECT_EQ(WorkSetParams(*w), QStringLiteral("3,4;7,8;;;"));
}

TEST_F(WorkspaceTest, ADeletedPointAndAPointOfAnotherPlotAreLeftOut)
{
    WorkSetGlobals globals;
    SaveGWPCompact = false;
    CoordPrecision = 2;
    CadastreNoSaveWork = false;
    auto w = NewWindow();
    Open(*w, Table(QStringLiteral("wd/cadastre.tab")));
    engine::Map& m = w->Map();
    WorkSetLayer(*w, "kvartal", {{Square(m, 0), {3, 0, ""}}});
    WorkSetLayer(*w, "dilanka", {{Square(m, 0), {7, 3, ""}}, {Square(m, 20), {8, 3, ""}}});
    // The rows are mixed on purpose of the check: the first point is of plot 8, yet plot 7 comes
    // first in the result, because entries follow the plots and only the states inside an entry
    // follow the points.
    TMapXLayer* points = WorkSetLayer(*w, "tohki",
                                      {{Text(m, 1, 2, 8), {1, 8, ""}},
                                       {Text(m, 3, 4, 8), {2, 7, ""}},
                                       {Text(m, 5, 6, 9), {3, 8, ""}},
                                       {Text(m, 7, 8, 9), {4, 9, ""}},
                                       {Text(m, 9, 10, 9), {5, 8, ""}}});
    // Takes out the third row, the point (5, 6) of plot 8. Plot 8 keeps its first and fifth
    // points, joined by "/", and the fourth goes because 9 is no plot. With no adjoiner or length
    // layer the fourth list is empty, but the fifth still names both plots.
    points->Layer->DeleteFeature(3);
    EXPECT_EQ(WorkSetParams(*w), QStringLiteral("3;7,8;7-3.00*4.00*8,8-1.00*2.00*8/9.00*10.00*9;;7-,8-"));
}

TEST_F(WorkspaceTest, QuartersWithoutPlotsWriteNoCadastreLines)
{
    WorkSetGlobals globals;
    SaveGWPCompact = false;
    auto w = NewWindow();
    Open(*w, Table(QStringLiteral("wq/cadastre.tab")));
    WorkSetLayer(*w, "kvartal", {{Square(w->Map(), 0), {3, 0, ""}}});
    // The plot layer exists but has no rows. That alone empties the whole result, although quarter
    // 3 is there, and the precision line is left out together with the lists.
    WorkSetLayer(*w, "dilanka", {});
    EXPECT_EQ(WorkSetParams(*w), QString());
    for (const QString& line : Written(*w))
        EXPECT_FALSE(line.startsWith(QStringLiteral("/CADASTRE"))) << line.toStdString();
}

TEST_F(WorkspaceTest, PointStatesAreTheObjectsAsTheLayerGivesThem)
{
    WorkSetGlobals globals;
    SaveGWPCompact = false;
    CoordPrecision = 2;
    CadastreNoSaveWork = false;
    auto w = NewWindow();
    Open(*w, Table(QStringLiteral("wp/cadastre.tab")));
    engine::Map& m = w->Map();
    WorkSetLayer(*w, "kvartal", {{Square(m, 0), {3, 0, ""}}});
    WorkSetLayer(*w, "dilanka", {{Square(m, 0), {7, 3, ""}}, {Square(m, 20), {8, 3, ""}}});
    // The points kept in kilometres: written in the map's metres. A half of the last decimal
    // goes away from zero; a region's state is its centre.
    const engine::CoordSys inKm = engine::CoordSys::NonEarth(1, engine::Rectangle(-1000, -1000, 1000, 1000));
    // If both systems were equal nothing would be converted, and the test would pass without
    // proving anything.
    ASSERT_FALSE(inKm == m.NumericCoordSys());
    // The texts are built in the map's units and the layer keeps them in its own, so 100.123456
    // must come out as 100.12 again. 12.345 gives 12.35 and -0.125 gives -0.13.
    WorkSetLayer(*w, "tohki",
                 {{Text(m, 100.123456, 200.5, 8), {1, 7, ""}},
                  {Text(m, 12.345, -0.125, 9), {2, 8, ""}},
                  {Square(m, 40), {3, 7, ""}}},
                 inKm);
    // Lengths under a text parent_id, spaces around it; a text's rotation is its angle.
    WorkSetLayer(*w, "dliny", {{Text(m, 1, 2, 6, 30), {1, " 8 ", ""}}, {Text(m, 3, 4, 6, 300), {2, "9", ""}}},
                 std::nullopt, true);
    const QString params = WorkSetParams(*w);
    const QStringList lists = params.split(QLatin1Char(';'));
    // The checks below index the third and fifth lists, so the count must hold first.
    ASSERT_EQ(lists.size(), 5) << params.toStdString();
    // The same square built afresh, to work out the expected centre and the font size its style
    // carries.
    const engine::Feature square = Square(m, 40);
    const QString centre = FloatToStrFixed(2, square.Center().X) + QLatin1Char('*') +
                           FloatToStrFixed(2, square.Center().Y) + QLatin1Char('*') +
                           QString::number(square.Style().TextFontSize());
    EXPECT_EQ(lists[2].toStdString(), ("7-100.12*200.50*8/" + centre + ",8-12.35*-0.13*9").toStdString());
    // The parent " 8 " finds plot 8 despite its spaces; "9" finds none, and its length is dropped.
    EXPECT_EQ(lists[4].toStdString(), "7-,8-1.00*2.00*6*30");
}
