// The DMF export of a map window's catalogue: DMF files built byte by byte, imported into tables,
// opened through their workspace in a real map window, exported and read back (and imported again).
#include "exchange/dmf/DmfExchangeTestSupport.h"
#include "exchange/dmf/DmfLibraryTestSupport.h"

#include "app/mainwindow/MainActionStates.h"
#include "common/ValueScope.h"
#include "core/layers/LayerLookup.h"
#include "documents/WorkspaceTestSupport.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "exchange/dmf/catalogue/DmfExport.h"
#include "exchange/dmf/catalogue/DmfImport.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/commands/InstallDmfCatalogue.h"
#include "exchange/dmf/library/TDMFLibrary.h"
#include "exchange/dmf/model/DmfTypes.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapObject.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TVectorMap.h"

using dmflibtest::Layer;
using dmflibtest::Param;

namespace {

// A feedback that can break off a run. A negative count is never decremented, so the default of -1
// lets the run finish. With 2, the first Step brings Left to 1 and answers true, and the second
// brings it to 0 and answers false.
class StopAfter : public TDmfFeedback {
public:
    explicit StopAfter(int Steps = -1) : Left(Steps) {}
    bool Step() override { return Left < 0 || --Left > 0; }
    int Left;
};

// LayerIndex counts as TVectorMap does, from 0 with the default layers included, while the file
// record holds that index less 3: layer [5] is written as 2 and [6] as 3. Text is the raw bytes of
// the object's labels, joined one after another by the caller.
dmffixture::Object ObjectOn(int LayerIndex, const std::vector<std::pair<double, double>>& Points,
                            const QByteArray& Text = QByteArray())
{
    dmffixture::Object o;
    o.LayerNumber = LayerIndex - 3;
    o.Text = Text;
    for (auto [x, y] : Points)
        o.Points.push_back(dmffixture::P(x, y));
    return o;
}

// A closed ring: the first point is repeated at the end, so it holds five points for four corners.
const std::vector<std::pair<double, double>> Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

// [5] "Будівлі" (id 10, kind 1) with "Номер" and "Поверхи", [6] "Дороги" (id 11, kind 2) with "Z".
dmffixture::FileSpec TwoLayers()
{
    // The numbers given to Param are the ones the tests pass to Label: Label(2, "3") is a value of
    // "Поверхи" and Label(3, "12.5") a value of "Z".
    dmffixture::FileSpec f;
    f.Layers.push_back(Layer(QStringLiteral("Будівлі"), 10, 1, "00 18"));
    f.Layers.push_back(Layer(QStringLiteral("Дороги"), 11, 2, "00 20"));
    f.Params.push_back(Param(QStringLiteral("Номер"), 1));
    f.Params.push_back(Param(QStringLiteral("Поверхи"), 2));
    f.Params.push_back(Param(QStringLiteral("Z"), 3));
    return f;
}

// Takes a DMF file through the whole round: ImportAndOpen writes the bytes to File, imports them
// and opens the resulting workspace in Window, Export writes that window's layers to a target, and
// ReadDmf loads the result from disk for checking. Export and LayerOf work on Window, so
// ImportAndOpen has to come first.
class DmfExport : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        InstallDmfCatalogue();
        D = Scratch.file(QStringLiteral("d"));
        QDir().mkpath(D);
        File = D + QStringLiteral("/t.dmf");
    }
    void TearDown() override
    {
        // The window goes first, while the DMF library and what the base fixture set up still
        // exist.
        Window.reset();
        DmfLibrary.reset();
        WorkspaceTest::TearDown();
    }
    // The DMF file of Bytes imported into D/t and opened in a window through its workspace.
    void ImportAndOpen(const QByteArray& Bytes)
    {
        ASSERT_TRUE(testsupport::writeBytes(File, Bytes));
        engine::Map work;
        TDmfFeedback feedback;
        QStringList files;
        {
            TDmfImport run(work, feedback, TDmfImportOptions());
            ASSERT_TRUE(run.Load(File));
            ASSERT_TRUE(run.Run(D + QStringLiteral("/t"), false, files));
        }
        ASSERT_EQ(files, QStringList{D + QStringLiteral("/t.gwp")});
        int number = 1;
        bool ok = false;
        Window = Read(files.first(), number, &ok);
        ASSERT_TRUE(ok) << LastMessage.toStdString();
        // Export takes the library from the window, so a window opened without one could not be
        // exported by these tests.
        ASSERT_NE(WindowDmfLibrary(*Window), nullptr);
    }
    // Closed: the records the window is taken not to have (their tables closed).
    bool Export(const QString& Target, TDmfFeedback* Feedback = nullptr, const QStringList& Closed = {})
    {
        TDmfExportSource source;
        source.Map = &Window->Map();
        for (TMapXLayer* rec : Window->FLayers)
            if (!Closed.contains(rec->Name, Qt::CaseInsensitive))
                source.Layers << rec;
        source.Library = WindowDmfLibrary(*Window);
        // The linked file is always the imported one, whatever Target is; a test that passes File
        // as Target overwrites the file the window came from.
        source.LinkedFile = File;
        StopAfter none;
        return ExportDmfFile(source, Target, Feedback ? *Feedback : none);
    }
    // The layer returned is the window's own, so a feature added through it is part of the next
    // Export.
    engine::Layer& LayerOf(const QString& Name)
    {
        TMapXLayer* rec = FindLayerByTableName(Window->FLayers, Name);
        EXPECT_NE(rec, nullptr) << Name.toStdString();
        return *rec->Layer;
    }
    std::unique_ptr<TVectorMap> ReadDmf(const QString& Path)
    {
        auto map = std::make_unique<TVectorMap>();
        map->LoadFromFile(Path);
        return map;
    }
    // Leaves out Z and the point kind. The coordinates used here are small whole numbers, which
    // survive the way from extended to double exactly, so the lists can be compared for equality.
    static QList<QPointF> PlanePoints(const TMapObject& O)
    {
        QList<QPointF> out;
        for (const T3DPoint& p : O.Points)
            out << QPointF(p.X.ToDouble(), p.Y.ToDouble());
        return out;
    }

    // Both settings are global. They are blanked before SetUp runs and put back once the test is
    // over, so what one import leaves in them does not reach the next test.
    ValueScope<QString> CatalogueDir{DmfCatalogueDir, QString()};
    ValueScope<QString> LastFile{LastDmfFile, QString()};
    std::unique_ptr<TFormMainMap> Window;
    QString D, File;
};

} // namespace

TEST_F(DmfExport, ValuesBecomeLabelsAndTheWindowsLabelItsPlacement)
{
    using dmffixture::Key;
    using dmffixture::Label;
    dmffixture::FileSpec f = TwoLayers();
    f.Objects.push_back(ObjectOn(
        5, Square,
        Label(2, "3", Key('X', "1.5") + Key('Y', "-2") + Key('O', "455") + Key('L', "257")) + Label(1, "0")));
    f.Objects.push_back(ObjectOn(5, {{20, 20}, {30, 20}, {30, 30}, {20, 20}}, Label(1, "00")));
    ImportAndOpen(dmffixture::Build(f));
    const QString out = D + QStringLiteral("/out.dmf");
    const QByteArray linked = testsupport::readBytes(File);
    ASSERT_TRUE(Export(out));
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Information),
              QStringList{QStringLiteral("Завершено.")});
    // Exporting to another path must leave the linked file byte for byte as it was.
    EXPECT_EQ(testsupport::readBytes(File), linked);

    const auto map = ReadDmf(out);
    ASSERT_EQ(map->ObjectCount(), 2);
    const TMapObject& first = *map->Objects(0);
    EXPECT_EQ(first.Id, 1);
    EXPECT_EQ(map->Objects(1)->Id, 2);
    EXPECT_EQ(first.Layer()->Name, QStringLiteral("Будівлі"));
    EXPECT_EQ(PlanePoints(first), (QList<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    // "0" gives no label; "3" of the label field gets the window's label back: 45 degrees, (1.5, -2).
    ASSERT_EQ(first.LabelCount(), 1);
    const TMapLabel& label = *first.Labels(0);
    EXPECT_EQ(label.Param()->Name, QStringLiteral("Поверхи"));
    EXPECT_EQ(label.Text, QStringLiteral("3"));
    ASSERT_EQ(label.PlacementCount(), 1);
    EXPECT_EQ(label.Placements[0].O, 450);
    EXPECT_DOUBLE_EQ(label.Placements[0].X.ToDouble(), 1.5);
    EXPECT_DOUBLE_EQ(label.Placements[0].Y.ToDouble(), -2);
    EXPECT_EQ(label.Placements[0].HAlign, 1);
    EXPECT_EQ(label.Placements[0].VAlign, 1);
    EXPECT_TRUE(label.Visible);
    // 257 is 256 + 1 and reads as 1 for both alignments above. The raw bytes are searched as well,
    // to see that the key is written as that same number.
    EXPECT_TRUE(testsupport::readBytes(out).contains("\x05L257"));
    // "00" is a value: a label without placement.
    ASSERT_EQ(map->Objects(1)->LabelCount(), 1);
    EXPECT_EQ(map->Objects(1)->Labels(0)->Text, QStringLiteral("00"));
    EXPECT_EQ(map->Objects(1)->Labels(0)->PlacementCount(), 0);
}

TEST_F(DmfExport, PartsAreSeparatedAndZComesFromTheFieldZ)
{
    using dmffixture::Label;
    dmffixture::FileSpec f = TwoLayers();
    f.Objects.push_back(ObjectOn(6, {{0, 0}, {5, 5}}, Label(3, "12.5")));
    f.Objects.push_back(ObjectOn(5, Square));
    ImportAndOpen(dmffixture::Build(f));
    // A region with a hole drawn in the window.
    engine::Layer& buildings = LayerOf(QStringLiteral("Будівлі"));
    engine::Points outer, hole;
    for (auto [x, y] :
         std::vector<std::pair<double, double>>{{100, 0}, {140, 0}, {140, 40}, {100, 40}, {100, 0}})
        outer.AddXY(x, y);
    for (auto [x, y] : std::vector<std::pair<double, double>>{{110, 10}, {120, 10}, {120, 20}, {110, 10}})
        hole.AddXY(x, y);
    engine::Feature region = Window->Map().FeatureFactory().CreateRegion(outer);
    // The order of the parts shows in the exported points: the outer ring first, then the hole.
    region.Parts().Add(hole);
    buildings.AddFeature(region);

    ASSERT_TRUE(Export(File));
    const auto map = ReadDmf(File);
    ASSERT_EQ(map->ObjectCount(), 3);
    // The map's layer order: "Дороги" was imported last, so it lies on top and comes first.
    const TMapObject& road = *map->Objects(0);
    EXPECT_EQ(road.Layer()->Name, QStringLiteral("Дороги"));
    ASSERT_EQ(road.PointCount(), 2);
    for (const T3DPoint& p : road.Points)
        EXPECT_EQ(p.Z.ToDouble(), 12.5);
    // The road is object 0 and the imported square object 1; the holed region was added to its
    // layer last, so it is object 2.
    const TMapObject& holed = *map->Objects(2);
    // Five points of the outer ring, one separator and four points of the hole, which puts the
    // separator at index 5.
    ASSERT_EQ(holed.PointCount(), 5 + 1 + 4);
    int separators = 0;
    for (const T3DPoint& p : holed.Points)
        separators += IsSeparatorPoint(p) ? 1 : 0;
    EXPECT_EQ(separators, 1);
    EXPECT_TRUE(IsSeparatorPoint(holed.Points[5]));
    // Stricter than IsSeparatorPoint, which also accepts the double widened to extended: the value
    // written must be the extended nearest to the decimal text.
    EXPECT_EQ(holed.Points[5].X, TExtended::FromDecimal("-2684354.56"));

    // Imported again, the region with a hole is a line of two parts.
    Window.reset();
    engine::Map work;
    TDmfFeedback feedback;
    QStringList files;
    TDmfImport run(work, feedback, TDmfImportOptions());
    ASSERT_TRUE(run.Load(File));
    ASSERT_TRUE(run.Run(D + QStringLiteral("/t"), false, files));
    const QStringList geometries =
        dmfexchangetest::Geometries(dmfexchangetest::ReadTable(D + QStringLiteral("/t/Будівлі.tab")));
    ASSERT_EQ(geometries.size(), 2);
    EXPECT_EQ(
        geometries[1],
        QStringLiteral("MULTILINESTRING ((100 0,140 0,140 40,100 40,100 0),(110 10,120 10,120 20,110 10))"));
}

TEST_F(DmfExport, ObjectsOfClosedTablesAreNamedBeforeAnythingIsWritten)
{
    dmffixture::FileSpec f = TwoLayers();
    f.Objects.push_back(ObjectOn(6, {{0, 0}, {5, 5}}));
    f.Objects.push_back(ObjectOn(5, Square));
    ImportAndOpen(dmffixture::Build(f));
    // Export skips closed names by comparison and would silently ignore one that matches nothing,
    // so the layer is first shown to be there.
    ASSERT_NE(FindLayerByName(Window->FLayers, QStringLiteral("Дороги")), nullptr);
    const QStringList closed{QStringLiteral("Дороги")};
    const QByteArray linked = testsupport::readBytes(File);
    const QString question = QStringLiteral(
        "Объекты слоёв DMF, таблицы которых не открыты в окне, не будут записаны:\rДороги\rПродолжить?");

    // The answer is set before the call because the question is asked inside Export. Cancel makes
    // Export return false with the file unchanged; Ok, further down, writes what is left.
    Messages.Answer(platform::MessageButton::Cancel);
    EXPECT_FALSE(Export(File, nullptr, closed));
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Question), QStringList{question});
    EXPECT_EQ(testsupport::readBytes(File), linked);

    // Drops the question recorded by the first run along with its answer.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Ok);
    EXPECT_TRUE(Export(File, nullptr, closed));
    const auto map = ReadDmf(File);
    ASSERT_EQ(map->ObjectCount(), 1);
    EXPECT_EQ(map->Objects(0)->Layer()->Name, QStringLiteral("Будівлі"));
    // The default layers [0] to [4] and the two of TwoLayers make seven. Only the objects of the
    // closed table are gone.
    EXPECT_EQ(map->LayerCount(), 7); // the layer itself stays
}

TEST_F(DmfExport, StopLeavesTheLinkedFileAsItWas)
{
    dmffixture::FileSpec f = TwoLayers();
    for (int i = 0; i < 4; ++i)
        f.Objects.push_back(ObjectOn(5, {{double(i), 0}, {double(i), 5}}));
    ImportAndOpen(dmffixture::Build(f));
    const QByteArray linked = testsupport::readBytes(File);
    // The second Step is refused, so the export breaks off with four objects to write and not
    // after the last.
    StopAfter stop(2);
    EXPECT_FALSE(Export(File, &stop));
    EXPECT_EQ(testsupport::readBytes(File), linked);
    EXPECT_TRUE(Messages.TextsOfKind(platform::MessageKind::Information).isEmpty());
    // No half-written or temporary file may stay beside the linked one. The imported tables lie in
    // the subfolder t, which a listing of files alone does not show.
    EXPECT_EQ(QDir(D).entryList(QDir::Files),
              (QStringList{QStringLiteral("t.dmf"), QStringLiteral("t.gwp")}));
}
