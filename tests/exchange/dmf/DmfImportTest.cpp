// The DMF import without a window: tables, sidecars, labels, layer order and the workspace made from
// DMF files built byte by byte, read back through GDAL.
#include "exchange/dmf/DmfExchangeTestSupport.h"
#include "exchange/dmf/DmfLibraryTestSupport.h"

#include "app/mainwindow/MainActionStates.h"
#include "common/ValueScope.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "engine/Datasets.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/dmf/catalogue/DmfImport.h"
#include "exchange/dmf/model/DmfTypes.h"
#include "platform/RecordingMessageService.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ogr_api.h>
#include <ogr_geometry.h>

using dmfexchangetest::Geometries;
using dmfexchangetest::ReadTable;
using dmfexchangetest::WorkspaceLines;
using dmflibtest::Layer;
using dmflibtest::Param;

namespace {

// A feedback that can press Stop after a number of objects.
class StopAfter : public TDmfFeedback {
public:
    explicit StopAfter(int Steps = -1) : Left(Steps) {}
    bool Step() override { return Left < 0 || --Left > 0; }
    void CloseTable(const QString& Table) override { Closed << Table; }
    int Left;
    QStringList Closed;
};

// An object of the layer with list index LayerIndex (file number LayerIndex - 3).
dmffixture::Object ObjectOn(int LayerIndex, const std::vector<std::pair<double, double>>& Points,
                            const QByteArray& Text = QByteArray())
{
    dmffixture::Object o;
    o.LayerNumber = LayerIndex - 3;
    o.LayerId = 0;
    o.Text = Text;
    for (auto [x, y] : Points)
        o.Points.push_back(dmffixture::P(x, y));
    return o;
}

const std::vector<std::pair<double, double>> Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

class DmfImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupGlobalVar(Scratch.file(QStringLiteral("veldmark"))));
        D = Scratch.file(QStringLiteral("d"));
        QDir().mkpath(D);
    }
    // D/<Name> holding Bytes.
    QString Dmf(const QByteArray& Bytes, const QString& Name = QStringLiteral("t.dmf"))
    {
        const QString file = D + QLatin1Char('/') + Name;
        EXPECT_TRUE(testsupport::writeBytes(file, Bytes));
        return file;
    }
    // The whole run on File with the proposed projection; Files receives what it gives.
    bool Import(const QString& File, QStringList& Files, bool Clear = false, TDmfFeedback* Feedback = nullptr)
    {
        StopAfter none;
        TDmfImport run(Work, Feedback ? *Feedback : none, Options);
        if (!run.Load(File))
            return false;
        return run.Run(D + QLatin1Char('/') + QFileInfo(File).completeBaseName().toLower(), Clear, Files);
    }
    QString Table(const QString& Name) const
    {
        return D + QStringLiteral("/t/") + Name + QStringLiteral(".tab");
    }

    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
    ValueScope<QString> CatalogueDir{DmfCatalogueDir, QString()};
    engine::Map Work;
    TDmfImportOptions Options;
    QString D;
};

} // namespace

// A file damaged in its objects is imported as far as it is sound, after a warning that names what
// was not read.
TEST_F(DmfImport, ADamagedFileIsImportedAsFarAsItIsSoundAfterAWarning)
{
    dmffixture::FileSpec f;
    f.Objects = {dmffixture::SquareObject(), dmffixture::SquareObject(), dmffixture::SquareObject()};
    const QByteArray bytes = dmffixture::Build(f);
    QStringList files;
    ASSERT_TRUE(Import(Dmf(bytes.left(bytes.size() - 10)), files));
    EXPECT_EQ(
        Messages.TextsOfKind(platform::MessageKind::Warning),
        QStringList{QStringLiteral("Файл повреждён: запись объекта № 3 обрывается: файл кончается. Объект № "
                                   "3 не прочитан.")});
    EXPECT_EQ(ReadTable(Table(QStringLiteral("DefaultLayer"))).Rows.size(), 2);
}

TEST_F(DmfImport, TheFixtureBecomesOneRegionTableAndItsWorkspace)
{
    const QString file = Dmf(dmffixture::TDmf());
    QStringList files;
    ASSERT_TRUE(Import(file, files));
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    const QString folder = D + QStringLiteral("/t");
    EXPECT_EQ(files, QStringList{D + QStringLiteral("/t.gwp")});
    EXPECT_EQ(DmfCatalogueDir, folder);

    const dmfexchangetest::GdalTable t = ReadTable(Table(QStringLiteral("DefaultLayer")));
    ASSERT_TRUE(t.Opened);
    EXPECT_EQ(t.Fields, QStringList{QStringLiteral("id:200")});
    EXPECT_TRUE(t.Projection.contains(QStringLiteral("LOCAL_CS")) || t.Projection.isEmpty())
        << t.Projection.toStdString();
    EXPECT_EQ(Geometries(t), QStringList{QStringLiteral("POLYGON ((0 0,0 10,10 10,10 0,0 0))")});
    EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/DefaultLayer.aaa")),
              QByteArray("[PROPERTY]\r\nTablePreferObj=10\r\n"));

    const QStringList ws = WorkspaceLines(D + QStringLiteral("/t.gwp"));
    ASSERT_GE(ws.size(), 4);
    EXPECT_EQ(ws.mid(0, 3),
              (QStringList{QStringLiteral("!LAYER 1"),
                           QStringLiteral("/LAYER File=") + Table(QStringLiteral("DefaultLayer")),
                           QStringLiteral("/LAYER Visible=1")}));
    for (const char* line : {"/LAYER LabelProperties.LineType=0", "/LAYER LabelProperties.Duplicate=1",
                             "/LAYER LabelProperties.Overlap=1", "/LAYER LabelProperties.LabelMax=100",
                             "/LAYER LabelProperties.Position=5", "/LAYER LabelProperties.Offset=3",
                             "/LAYER LabelProperties.Parallel=1", "/LAYER LabelProperties.DataField=",
                             "/LAYER LabelProperties.LabelPartialObjects=1"})
        EXPECT_TRUE(ws.contains(QString::fromLatin1(line))) << line;
    EXPECT_FALSE(ws.join(QLatin1Char('\n')).contains(QStringLiteral("!version")));
    EXPECT_FALSE(ws.join(QLatin1Char('\n')).contains(QStringLiteral("!LABEL"))); // no label placed
    EXPECT_EQ(ws.mid(ws.size() - 3),
              (QStringList{QString(), QStringLiteral("/MAP Zoom=100,5.0000005,5.0000005"),
                           QStringLiteral("/DMF Catalog=") + folder}));
    EXPECT_EQ(Work.Layers().Count(), 0);
    EXPECT_EQ(Work.Datasets().Count(), 0);
    // The folder's manifest names the table made.
    EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/dmfimport.lst")),
              QByteArray("DefaultLayer\r\n"));
}

namespace {

// Three layers after the five default ones: [5] "Будівлі" (id 10, kind 1, the parameters "Номер"
// and "Поверхи"), [6] "Дороги" (id 11, kind 2), [7] "Знаки" (id 0, kind 4, "Номер").
dmffixture::FileSpec ThreeLayers()
{
    dmffixture::FileSpec f;
    f.Layers.push_back(Layer(QStringLiteral("Будівлі"), 10, 1, "00 18"));
    f.Layers.push_back(Layer(QStringLiteral("Дороги"), 11, 2));
    f.Layers.push_back(Layer(QStringLiteral("Знаки"), 0, 4, "00 08"));
    f.Params.push_back(Param(QStringLiteral("Номер"), 1));
    f.Params.push_back(Param(QStringLiteral("Поверхи"), 2));
    return f;
}

QByteArray Text(const QString& S)
{
    return engine::Cp1251Encode(S);
}

} // namespace

// The main window's command rules set the program's catalogue folder from the active child; a
// progress window shown during the run changes the active child, and the rules empty the folder.
// The workspace still names the catalogue the run made.
TEST_F(DmfImport, TheWorkspaceNamesItsCatalogueWhateverTheRulesDoMeanwhile)
{
    class ActivationDuringTheRun : public TDmfFeedback {
    public:
        bool Step() override
        {
            DmfCatalogueDir.clear();
            return true;
        }
    } feedback;
    QStringList files;
    ASSERT_TRUE(Import(Dmf(dmffixture::TDmf()), files, false, &feedback));
    const QStringList ws = WorkspaceLines(D + QStringLiteral("/t.gwp"));
    ASSERT_FALSE(ws.isEmpty());
    EXPECT_EQ(ws.last(), QStringLiteral("/DMF Catalog=") + D + QStringLiteral("/t"));
}

TEST_F(DmfImport, LabelsGiveFieldValuesAndOneLabelPlacedFromTheFirstVisible)
{
    dmffixture::FileSpec f = ThreeLayers();
    using dmffixture::Key;
    using dmffixture::Label;
    // The first visible label ("Поверхи", O 455) is placed; "Номер" is visible too but comes later;
    // a text with "|" gives no value.
    f.Objects.push_back(
        ObjectOn(5, Square,
                 Label(2, "3", Key('X', "1.5") + Key('Y', "-2") + Key('O', "455") + Key('L', "257")) +
                     Label(1, Text(QStringLiteral("12а")), Key('X', "9") + Key('L', "257"))));
    f.Objects.push_back(
        ObjectOn(5, {{20, 20}, {30, 20}, {30, 30}, {20, 20}}, Label(1, "a|b") + Label(2, "5")));
    const QString file = Dmf(dmffixture::Build(f));

    for (const bool noLabels : {false, true}) {
        SCOPED_TRACE(noLabels);
        Options.LabelsNoBuild = noLabels;
        QStringList files;
        ASSERT_TRUE(Import(file, files));
        const dmfexchangetest::GdalTable t = ReadTable(Table(QStringLiteral("Будівлі")));
        ASSERT_EQ(t.Rows.size(), 2);
        EXPECT_EQ(t.Fields, (QStringList{QStringLiteral("Номер:100"), QStringLiteral("Поверхи:100")}));
        EXPECT_EQ(t.Rows[0].Values.value(QStringLiteral("Номер")), QStringLiteral("12а"));
        EXPECT_EQ(t.Rows[0].Values.value(QStringLiteral("Поверхи")), QStringLiteral("3"));
        EXPECT_EQ(t.Rows[1].Values.value(QStringLiteral("Номер")), QString());
        EXPECT_EQ(t.Rows[1].Values.value(QStringLiteral("Поверхи")), QStringLiteral("5"));

        const QStringList ws = WorkspaceLines(D + QStringLiteral("/t.gwp"));
        const qsizetype layer = ws.indexOf(QStringLiteral("/LAYER File=") + Table(QStringLiteral("Будівлі")));
        ASSERT_GE(layer, 0);
        const QStringList rest = ws.mid(layer);
        if (noLabels) {
            EXPECT_TRUE(rest.contains(QStringLiteral("/LAYER LabelProperties.DataField=")));
            EXPECT_FALSE(rest.contains(QStringLiteral("!LABEL 1")));
        } else {
            // The label field is the field of the first object's visible label.
            EXPECT_TRUE(rest.contains(QStringLiteral("/LAYER LabelProperties.DataField=Поверхи")));
            const qsizetype label = rest.indexOf(QStringLiteral("!LABEL 1"));
            ASSERT_GE(label, 0);
            // The square's centre (5, 5) moved by the placement's Y (east) and X (north); 455 gives 45.
            EXPECT_EQ(rest.mid(label, 5),
                      (QStringList{QStringLiteral("!LABEL 1"), QStringLiteral("/LABEL Index=1"),
                                   QStringLiteral("/LABEL AnchorX=3"), QStringLiteral("/LABEL AnchorY=6.5"),
                                   QStringLiteral("/LABEL Angle=45")}));
            EXPECT_FALSE(rest.contains(QStringLiteral("!LABEL 2"))); // the second object has no visible label
        }
    }
}

// A layer of many labelled objects has the centres of its labels found on several threads: each
// label sits at its own feature's centre moved by its placement, whether the centre is the
// centroid (squares), a point on the surface where the centroid falls outside (U shapes) or the
// point of a one-point object; the table's geometries are read back through GDAL.
TEST_F(DmfImport, EveryLabelOfAManyObjectLayerSitsAtItsOwnFeaturesCentre)
{
    constexpr int Count = 600;
    dmffixture::FileSpec f = ThreeLayers();
    using dmffixture::Key;
    using dmffixture::Label;
    const std::vector<std::pair<double, double>> u{{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 2},
                                                   {2, 2}, {2, 10}, {0, 10},  {0, 0}};
    const auto kindOf = [](int i) { return i % 100 == 33 ? 'p' : i % 50 == 7 ? 'u' : 's'; };
    for (int i = 0; i < Count; ++i) {
        const double ox = (i % 30) * 20;
        const double oy = (i / 30) * 20;
        std::vector<std::pair<double, double>> points;
        if (kindOf(i) == 'p')
            points = {{3, 4}};
        else
            points = kindOf(i) == 'u' ? u : Square;
        for (auto& [x, y] : points) {
            x += ox;
            y += oy;
        }
        f.Objects.push_back(
            ObjectOn(5, points,
                     Label(2, QByteArray::number(i),
                           Key('X', "1.5") + Key('Y', "-2") + Key('O', "0") + Key('L', "257"))));
    }
    QStringList files;
    ASSERT_TRUE(Import(Dmf(dmffixture::Build(f)), files));
    const dmfexchangetest::GdalTable t = ReadTable(Table(QStringLiteral("Будівлі")));
    ASSERT_EQ(t.Rows.size(), Count);

    const QStringList ws = WorkspaceLines(D + QStringLiteral("/t.gwp"));
    const qsizetype layer = ws.indexOf(QStringLiteral("/LAYER File=") + Table(QStringLiteral("Будівлі")));
    ASSERT_GE(layer, 0);
    // Index -> (AnchorX, AnchorY) of the layer's labels.
    std::map<int, std::pair<double, double>> anchors;
    int index = 0;
    for (qsizetype k = layer + 1; k < ws.size() && !ws[k].startsWith(QStringLiteral("!LAYER")); ++k) {
        const QString& line = ws[k];
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QStringLiteral("/LABEL Index=")))
            index = value.toInt();
        else if (line.startsWith(QStringLiteral("/LABEL AnchorX=")))
            anchors[index].first = value.toDouble();
        else if (line.startsWith(QStringLiteral("/LABEL AnchorY=")))
            anchors[index].second = value.toDouble();
    }
    ASSERT_EQ(anchors.size(), std::size_t(Count));

    int outside = 0;
    for (int i = 0; i < Count; ++i) {
        SCOPED_TRACE(i);
        const double ox = (i % 30) * 20;
        const double oy = (i / 30) * 20;
        // Table axes: X is the DMF Y; the placement moves by its Y (-2) east and its X (1.5) north.
        double x = 5 + oy, y = 5 + ox;
        if (kindOf(i) == 'p') {
            x = 4 + oy;
            y = 3 + ox;
        } else if (kindOf(i) == 'u') {
            OGRGeometry* g = nullptr;
            const QByteArray wkt = t.Rows[i].Wkt.toUtf8();
            ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt.constData(), nullptr, &g), OGRERR_NONE);
            std::unique_ptr<OGRGeometry> geometry(g);
            OGRPoint centroid;
            ASSERT_EQ(geometry->Centroid(&centroid), OGRERR_NONE);
            outside += geometry->Intersects(&centroid) ? 0 : 1;
            // GEOS's point on the surface, through GDAL.
            const std::unique_ptr<OGRGeometry> surface(
                OGRGeometry::FromHandle(OGR_G_PointOnSurface(OGRGeometry::ToHandle(geometry.get()))));
            ASSERT_TRUE(surface && wkbFlatten(surface->getGeometryType()) == wkbPoint);
            x = surface->toPoint()->getX();
            y = surface->toPoint()->getY();
        }
        ASSERT_TRUE(anchors.count(i + 1));
        EXPECT_NEAR(anchors[i + 1].first, x - 2, 1e-6);
        EXPECT_NEAR(anchors[i + 1].second, y + 1.5, 1e-6);
    }
    EXPECT_EQ(outside, 12); // every U shape's centroid lies in its gap
}

TEST_F(DmfImport, ObjectsBecomeSymbolsRegionsAndMultiPartLines)
{
    dmffixture::FileSpec f = ThreeLayers();
    // Two closed rings: a line of two parts, not a region with a hole.
    dmffixture::Object rings = ObjectOn(6, Square);
    rings.Points.push_back(dmffixture::P(-DmfSeparatorValue, -DmfSeparatorValue));
    for (auto [x, y] : std::vector<std::pair<double, double>>{{2, 2}, {4, 2}, {4, 4}, {2, 2}})
        rings.Points.push_back(dmffixture::P(x, y));
    f.Objects.push_back(rings);
    // An open line, and a deleted object of three points: a line through them.
    f.Objects.push_back(ObjectOn(6, {{0, 0}, {5, 5}, {0, 9}}));
    dmffixture::Object deleted = ObjectOn(6, {{1, 1}, {2, 1}, {2, 3}});
    deleted.Flags = 2;
    f.Objects.push_back(deleted);
    // A first point of kind 4 drops an object of several points.
    dmffixture::Object skipped = ObjectOn(6, {{7, 7}, {8, 8}});
    skipped.Points[0].Kind = 4;
    f.Objects.push_back(skipped);
    // One point: a symbol at (Y, X).
    f.Objects.push_back(ObjectOn(7, {{100.25, 200.5}}));
    const QString file = Dmf(dmffixture::Build(f));

    QStringList files;
    ASSERT_TRUE(Import(file, files));
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    EXPECT_EQ(Geometries(ReadTable(Table(QStringLiteral("Дороги")))),
              (QStringList{QStringLiteral("MULTILINESTRING ((0 0,0 10,10 10,10 0,0 0),(2 2,2 4,4 4,2 2))"),
                           QStringLiteral("LINESTRING (0 0,5 5,9 0)"),
                           QStringLiteral("LINESTRING (1 1,1 2,3 2)")}));
    EXPECT_EQ(Geometries(ReadTable(Table(QStringLiteral("Знаки")))),
              QStringList{QStringLiteral("POINT (200.5 100.25)")});
    // Without parameters a layer gets "id"; with them, their fields.
    EXPECT_EQ(ReadTable(Table(QStringLiteral("Знаки"))).Fields, QStringList{QStringLiteral("Номер:100")});
    EXPECT_EQ(testsupport::readBytes(D + QStringLiteral("/t/Знаки.aaa")),
              QByteArray("[PROPERTY]\r\nTablePreferObj=1\r\n"));
    // "Будівлі" has no objects: no table.
    EXPECT_FALSE(QFile::exists(Table(QStringLiteral("Будівлі"))));
}

TEST_F(DmfImport, TheWorkspaceListsRegionsLinesAndSymbolsFromTheBottomUp)
{
    // Layers in file order: "Я лінії" (kind 2, a line), "Б площі" (a region), "А знаки" (a symbol),
    // "Нуль" (id 0, a region: ordered as a symbol layer), "Порожній" (kind 1, only a dropped object).
    dmffixture::FileSpec f;
    const QStringList names{QStringLiteral("Я лінії"), QStringLiteral("Б площі"), QStringLiteral("А знаки"),
                            QStringLiteral("Нуль"), QStringLiteral("Порожній")};
    const int ids[] = {21, 22, 23, 0, 24};
    const int kinds[] = {2, 1, 4, 1, 1};
    for (int i = 0; i < 5; ++i)
        f.Layers.push_back(Layer(names[i], ids[i], kinds[i]));
    f.Objects.push_back(ObjectOn(5, {{0, 0}, {5, 5}}));
    f.Objects.push_back(ObjectOn(6, Square));
    f.Objects.push_back(ObjectOn(7, {{1, 1}}));
    f.Objects.push_back(ObjectOn(8, Square));
    dmffixture::Object dropped = ObjectOn(9, {{7, 7}, {8, 8}});
    dropped.Points[0].Kind = 4;
    f.Objects.push_back(dropped);
    QStringList files;
    ASSERT_TRUE(Import(Dmf(dmffixture::Build(f)), files));

    QStringList order;
    for (const QString& line : WorkspaceLines(D + QStringLiteral("/t.gwp")))
        if (line.startsWith(QStringLiteral("/LAYER File=")))
            order << QFileInfo(line.mid(12)).completeBaseName();
    // From the bottom: regions, lines, then symbols and the layers of key 0, each group by name with
    // the first name on top.
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("Б площі"), QStringLiteral("Я лінії"), QStringLiteral("Порожній"),
                           QStringLiteral("Нуль"), QStringLiteral("А знаки")}));
}

TEST_F(DmfImport, AOnePointObjectGetsANodeSymbolOnTopWhenTheLibrarySaysNodes)
{
    // "Знаки" with fill settings "Nodes" (the library file beside the program).
    QString style;
    StyleToText(CurrentStyle, StylePartAll, style);
    ASSERT_TRUE(
        testsupport::writeBytes(GlobalVar.Settings.AppDir + QStringLiteral("/dmflib.dat"),
                                Text(QStringLiteral("Знаки=") + style + QStringLiteral("=0,0,0,0,1\r\n"))));
    dmffixture::FileSpec f = ThreeLayers();
    f.Objects.push_back(ObjectOn(7, {{10, 20}}));
    QStringList files;
    ASSERT_TRUE(Import(Dmf(dmffixture::Build(f)), files));
    EXPECT_EQ(Geometries(ReadTable(Table(QStringLiteral("Знаки")))),
              (QStringList{QStringLiteral("POINT (20 10)"), QStringLiteral("POINT (20 10)")}));
}

TEST_F(DmfImport, OnlyServiceEmptyOrOtherLayersGiveNoTableAndSucceed)
{
    dmffixture::FileSpec f;
    f.Layers.push_back(Layer(QStringLiteral("Рельєф"), 30, 3)); // kind 3: no table
    f.Layers.push_back(Layer(QStringLiteral("Порожній"), 31, 1));
    f.Objects.push_back(ObjectOn(0, Square)); // the service layers hold objects
    f.Objects.push_back(ObjectOn(3, Square));
    f.Objects.push_back(ObjectOn(5, Square));
    QStringList files;
    ASSERT_TRUE(Import(Dmf(dmffixture::Build(f)), files));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_FALSE(QFile::exists(D + QStringLiteral("/t.gwp")));
    EXPECT_TRUE(QDir(D + QStringLiteral("/t")).entryList(QDir::Files).isEmpty());
}

TEST_F(DmfImport, ClearingAFolderRemovesOnlyTheTablesOfTheImport)
{
    const QString file = Dmf(dmffixture::TDmf());
    QStringList files;
    ASSERT_TRUE(Import(file, files));
    const QString folder = D + QStringLiteral("/t");
    // A table an earlier import made (in the manifest), one it did not make, and other files.
    ASSERT_TRUE(
        testsupport::writeBytes(folder + QStringLiteral("/dmfimport.lst"), "DefaultLayer\r\nOld\r\n"));
    for (const char* name :
         {"Old.TAB", "Old.dat", "old.aaa", "Mine.tab", "Mine.aaa", "notes.txt", "sub/kept.tab"}) {
        QDir().mkpath(folder + QStringLiteral("/sub"));
        ASSERT_TRUE(testsupport::writeBytes(folder + QLatin1Char('/') + QLatin1String(name), "x"));
    }
    files.clear();
    ASSERT_TRUE(Import(file, files, true));
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("DefaultLayer.aaa"), QStringLiteral("DefaultLayer.dat"),
                                 QStringLiteral("DefaultLayer.id"), QStringLiteral("DefaultLayer.map"),
                                 QStringLiteral("DefaultLayer.tab"), QStringLiteral("Mine.aaa"),
                                 QStringLiteral("Mine.tab"), QStringLiteral("dmfimport.lst"),
                                 QStringLiteral("notes.txt"), QStringLiteral("sub")}));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/sub/kept.tab")));
    EXPECT_EQ(ReadTable(Table(QStringLiteral("DefaultLayer"))).Rows.size(), 1);
}

TEST_F(DmfImport, StopEndsTheRunWithoutAWorkspaceAndCleansTheWorkMap)
{
    dmffixture::FileSpec f;
    for (int i = 0; i < 5; ++i)
        f.Objects.push_back(ObjectOn(4, {{double(i), 0}}));
    StopAfter stop(2);
    QStringList files;
    EXPECT_FALSE(Import(Dmf(dmffixture::Build(f)), files, false, &stop));
    EXPECT_FALSE(QFile::exists(D + QStringLiteral("/t.gwp")));
    EXPECT_EQ(stop.Closed, QStringList{Table(QStringLiteral("DefaultLayer"))});
    EXPECT_EQ(ReadTable(Table(QStringLiteral("DefaultLayer"))).Rows.size(), 2);
    EXPECT_EQ(Work.Layers().Count(), 0);
    EXPECT_EQ(Work.Datasets().Count(), 0);
}

TEST_F(DmfImport, ABrokenFileShowsTheReadErrorAndMakesNothing)
{
    QByteArray bytes = dmffixture::TDmf();
    bytes.truncate(100);
    QStringList files;
    EXPECT_FALSE(Import(Dmf(bytes), files));
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_TRUE(Messages.Shown[0].Text.startsWith(QStringLiteral("Операция: Загрузить DMF файл. Ошибка: ")))
        << Messages.Shown[0].Text.toStdString();
    EXPECT_FALSE(QDir(D + QStringLiteral("/t")).exists());
}

TEST_F(DmfImport, DamagedFilesGiveAMessageOrWholeTablesButNeverACrash)
{
    using dmffixture::Key;
    using dmffixture::Label;
    dmffixture::FileSpec f = ThreeLayers();
    f.Objects.push_back(
        ObjectOn(5, Square, Label(2, "3", Key('X', "1.5") + Key('O', "455") + Key('L', "257"))));
    f.Objects.push_back(ObjectOn(6, {{0, 0}, {5, 5}, {0, 9}}));
    f.Objects.push_back(ObjectOn(7, {{1, 2}}, Label(1, "x")));
    const QByteArray whole = dmffixture::Build(f);
    Options.NoError = true;
    // Cut at points across the header, the sections and the records, and bytes changed in turn.
    QList<QByteArray> damaged;
    for (const qsizetype cut : {qsizetype(40), qsizetype(900), whole.size() / 2, whole.size() - 200,
                                whole.size() - 40, whole.size() - 1})
        damaged << whole.left(cut);
    std::uint32_t seed = 12345;
    for (int k = 0; k < 8; ++k) {
        QByteArray changed = whole;
        for (int i = 0; i < 6; ++i) {
            seed = seed * 1103515245u + 12345u;
            const qsizetype at = 32 + qsizetype(seed % std::uint32_t(whole.size() - 32));
            changed[at] = char(changed[at] ^ char(1 << (seed >> 28 & 7)));
        }
        damaged << changed;
    }
    for (int i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        QDir(D + QStringLiteral("/t")).removeRecursively();
        QStringList files;
        Messages.Clear();
        const bool done = Import(Dmf(damaged[i]), files);
        if (!done)
            EXPECT_FALSE(Messages.Shown.isEmpty());
        for (const QString& file : files)
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_EQ(Work.Layers().Count(), 0);
        EXPECT_EQ(Work.Datasets().Count(), 0);
    }
}
