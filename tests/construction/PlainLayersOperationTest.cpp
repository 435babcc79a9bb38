// The map operations need the layers, not the window: a table written by GDAL is opened in a plain
// engine map with no main or map window, its objects selected, the operations run through the
// dispatcher's frame, and the table read back as GDAL reads it.
#include "GdalShapes.h"
#include "common/ValueScope.h"
#include "construction/InstallConstruction.h"
#include "construction/MapOperation.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/layers/MapLayersHost.h"
#include "core/settings/MapGlobal.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Selection.h"
#include "platform/MessageService.h"
#include "platform/RecordingMessageService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Line = std::vector<std::pair<double, double>>;

// A MapInfo table at Path holding one line string per entry of Lines, written by GDAL.
::testing::AssertionResult WriteLines(const QString& Path, const std::vector<Line>& Lines)
{
    GDALDriver* driver = engine::GdalDriver("MapInfo File");
    if (!driver)
        return ::testing::AssertionFailure() << "no MapInfo driver";
    std::unique_ptr<GDALDataset> ds(driver->Create(Path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        return ::testing::AssertionFailure() << "cannot create the table";
    char** options = CSLSetNameValue(nullptr, "BOUNDS", "-10000,-10000,10000,10000");
    OGRLayer* layer = ds->CreateLayer("lines", nullptr, wkbLineString, options);
    CSLDestroy(options);
    OGRFieldDefn field("ID", OFTInteger);
    if (!layer || layer->CreateField(&field) != OGRERR_NONE)
        return ::testing::AssertionFailure() << "cannot create the layer";
    int id = 0;
    for (const Line& points : Lines) {
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetField("ID", ++id);
        OGRLineString line;
        for (const auto& [x, y] : points)
            line.addPoint(x, y);
        feature.SetGeometry(&line);
        if (layer->CreateFeature(&feature) != OGRERR_NONE)
            return ::testing::AssertionFailure() << "cannot write line " << id;
    }
    return ::testing::AssertionSuccess();
}

class PlainLayersOperation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        InstallConstruction();
        Path = Dir.filePath(QStringLiteral("lines.tab"));
    }

    // The table opened in a plain map, made editable, with every object selected.
    TMapXLayer* Open(engine::Map& Map, TPlainMapLayers*& Layers, std::unique_ptr<TPlainMapLayers>& Keep)
    {
        Map.Layers().Add(Path);
        Keep = std::make_unique<TPlainMapLayers>(Map);
        Layers = Keep.get();
        TMapXLayer* record = Layers->FindLayer(QStringLiteral("lines"));
        if (!record)
            return nullptr;
        record->SetEditable(true);
        const engine::Features all = record->Layer->AllFeatures();
        for (int i = 1; i <= all.Count(); ++i)
            record->Layer->Selection().Add(all.Item(i));
        return record;
    }

    QStringList Shown(platform::MessageKind Kind)
    {
        QStringList shown;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            shown << m.Text;
        return shown;
    }

    QTemporaryDir Dir;
    QString Path;
    platform::RecordingMessageService Messages;
    platform::ScopedMessageService MessagesScope{&Messages};
    TOperationTablesScope Tables;
};

} // namespace

TEST_F(PlainLayersOperation, DuplicateNodesAreRemovedWithoutAWindow)
{
    ASSERT_TRUE(WriteLines(Path, {{{0, 0}, {0.05, 0}, {5, 0}}, {{0, 10}, {0.5, 10}, {5, 10}}}));
    ValueScope<double> radius(FindDublsRadius, 0.1);
    {
        engine::Map map;
        TPlainMapLayers* layers = nullptr;
        std::unique_ptr<TPlainMapLayers> keep;
        ASSERT_NE(Open(map, layers, keep), nullptr);
        EXPECT_EQ(layers->EditableLayerName(), QStringLiteral("lines"));
        EXPECT_EQ(layers->SelectionLayerName(), QStringLiteral("lines"));
        const QString numericBefore = map.NumericCoordSys().Clause();

        RunGisOperationFrame(*layers, nullptr, moRemoveDuplicateNodes);
        EXPECT_EQ(Shown(platform::MessageKind::Information),
                  QStringList{QStringLiteral("Найдено и удалено узлов: 1")});
        EXPECT_TRUE(LastMessage.isEmpty()) << LastMessage.toStdString();
        EXPECT_EQ(layers->UpdateDepth, 0);
        EXPECT_EQ(map.NumericCoordSys().Clause(), numericBefore);
        map.Layers().RemoveAll();
    }
    const std::vector<gdalshapes::Shape> rows = gdalshapes::Read(Path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Points, (Line{{0, 0}, {5, 0}}));
    EXPECT_EQ(rows[1].Points, (Line{{0, 10}, {0.5, 10}, {5, 10}}));
}

// Polylines become regions over the plain layers; a long run stopped part way (as the window's
// "Стоп" stops it) keeps what it converted and leaves the rest as it was.
TEST_F(PlainLayersOperation, PolylinesBecomeRegionsAndAStoppedRunKeepsTheConvertedOnes)
{
    const struct {
        int StopAfter;
        size_t Regions;
    } cases[] = {{0, 12}, {5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.StopAfter);
        std::vector<Line> lines;
        for (int i = 0; i < 12; ++i)
            lines.push_back({{i * 10.0, 0}, {i * 10.0, 5}, {i * 10.0 + 5, 5}});
        QFile::remove(Path);
        for (const char* ext : {".dat", ".map", ".id"})
            QFile::remove(Dir.filePath(QStringLiteral("lines") + QLatin1String(ext)));
        ASSERT_TRUE(WriteLines(Path, lines));
        {
            engine::Map map;
            TPlainMapLayers* layers = nullptr;
            std::unique_ptr<TPlainMapLayers> keep;
            ASSERT_NE(Open(map, layers, keep), nullptr);
            layers->StopAfter = c.StopAfter;
            RunGisOperationFrame(*layers, nullptr, moToRegion);
            EXPECT_EQ(layers->LongMax, 12);
            EXPECT_EQ(layers->UpdateDepth, 0);
            map.Layers().RemoveAll();
        }
        const std::vector<gdalshapes::Shape> rows = gdalshapes::Read(Path);
        ASSERT_EQ(rows.size(), 12u);
        size_t regions = 0;
        for (const gdalshapes::Shape& row : rows)
            regions += row.Type == wkbPolygon ? 1 : 0;
        EXPECT_EQ(regions, c.Regions);
        EXPECT_EQ(rows[0].Type, wkbPolygon);
        EXPECT_EQ(rows[0].Area, 12.5);
        EXPECT_EQ(rows[11].Type, c.StopAfter ? wkbLineString : wkbPolygon);
    }
}

// An operation that waits for a click on the map cannot run on plain layers: it fails in the frame
// with the program's own words and changes nothing.
TEST_F(PlainLayersOperation, AnOperationOfTheWindowIsRefusedOnPlainLayers)
{
    ASSERT_TRUE(WriteLines(Path, {{{0, 0}, {5, 0}, {5, 5}}}));
    engine::Map map;
    TPlainMapLayers* layers = nullptr;
    std::unique_ptr<TPlainMapLayers> keep;
    ASSERT_NE(Open(map, layers, keep), nullptr);
    RunGisOperationFrame(*layers, nullptr, moSplitLineAtNode);
    EXPECT_EQ(LastMessage, QStringLiteral("Операция выполняется только в окне карты."));
    ASSERT_EQ(Shown(platform::MessageKind::Error).size(), 1);
    EXPECT_TRUE(Shown(platform::MessageKind::Error)[0].endsWith(
        QStringLiteral("Ошибка: Операция выполняется только в окне карты.")));
    EXPECT_EQ(layers->UpdateDepth, 0);
    map.Layers().RemoveAll();
    const std::vector<gdalshapes::Shape> rows = gdalshapes::Read(Path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Points, (Line{{0, 0}, {5, 0}, {5, 5}}));
}
