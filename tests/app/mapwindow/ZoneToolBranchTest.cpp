// The restriction-zone tools on a real map window: the layer checks of the first click, the line
// and the zone strip stored in their MapInfo tables with the zone's six attributes, read back
// through GDAL, and a layer lost while drawing.
#include "app/mapwindow/ZoneToolBranch.h"
#include "app/MainMapDrawUtil.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/settings/MapGlobal.h"
#include "engine/Datasets.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QDir>
#include <algorithm>

using namespace drawtest;

namespace {

const char* const ZoneFields[] = {"code_ogr", "code_pi", "termin_pi", "date_pi", "nomer_pi", "inn_pi"};

// The zone widths as the test found them.
struct WidthsScope {
    double Saved[OgranichenieKindCount];
    WidthsScope()
    {
        std::copy(std::begin(OgranichenieBorderHeights), std::end(OgranichenieBorderHeights), Saved);
    }
    ~WidthsScope() { std::copy(std::begin(Saved), std::end(Saved), OgranichenieBorderHeights); }
};

// One object of a table as GDAL reads it: type, area, the points of its line or outer ring and
// the texts of the zone fields.
struct ZoneRow {
    OGRwkbGeometryType Type = wkbUnknown;
    double Area = 0;
    std::vector<std::pair<double, double>> Points;
    QStringList Texts;
};

std::vector<ZoneRow> ReadRows(const QString& Path)
{
    std::vector<ZoneRow> rows;
    engine::RegisterGdalDrivers();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return rows;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        ZoneRow row;
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            row.Type = wkbFlatten(g->getGeometryType());
            const OGRLineString* line = nullptr;
            if (row.Type == wkbPolygon) {
                row.Area = g->toPolygon()->get_Area();
                line = g->toPolygon()->getExteriorRing();
            } else if (row.Type == wkbLineString) {
                line = g->toLineString();
            }
            if (line)
                for (int i = 0; i < line->getNumPoints(); ++i)
                    row.Points.emplace_back(line->getX(i), line->getY(i));
        }
        for (const char* field : ZoneFields) {
            const int index = f->GetFieldIndex(field);
            // The driver hands the table's CP1251 texts over as UTF-8.
            row.Texts << (index < 0 ? QStringLiteral("<none>")
                                    : QString::fromUtf8(f->GetFieldAsString(index)));
        }
        rows.push_back(row);
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

// A map window without an editable layer, with the tables of a zone kind beside "участки"; the
// view shows 0.5 metre per pixel around (150, 150).
class ZoneWindow : public DrawWindow {
public:
    WidthsScope Widths;
    QString LinePath, ZonePath;

    ZoneWindow() : DrawWindow(0, false)
    {
        InstallZoneToolBranch();
        W->Map().ZoomTo(0.5 * W->Map().Width(), 150, 150);
    }
    // A new table Name in the scratch folder, opened as a layer; the zone tables get the six fields.
    TMapXLayer* AddTable(const QString& Name, bool ZoneFieldsToo)
    {
        const QString path = Cache.Dir.file(Name + QStringLiteral(".tab"));
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        if (ZoneFieldsToo)
            for (const char* field : ZoneFields)
                fields.AddStringField(QString::fromLatin1(field), 40);
        engine::LayerInfo info(engine::LayerInfo::NewTable);
        info.AddParameter(QStringLiteral("FileSpec"), path);
        info.AddParameter(QStringLiteral("Name"), Name);
        info.AddParameter(QStringLiteral("Fields"), fields);
        info.AddParameter(QStringLiteral("CoordSys"),
                          engine::CoordSys::NonEarth(engine::unit::Meter,
                                                     engine::Rectangle(-100000, -100000, 100000, 100000)));
        info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
        engine::Map& map = W->Map();
        map.Layers().Add(info, 1);
        TMapXLayer* rec = W->AddLayerRecord(map.Layers().ItemPtr(1));
        rec->FileName = path;
        // The dataset of the layer's name, as opening a table makes it.
        map.Datasets().Add(6, *rec->Layer, Name);
        W->RaiseServiceLayers();
        return rec;
    }
    void OpenKind(const QString& LineLayer)
    {
        LinePath = AddTable(LineLayer, false)->FileName;
        ZonePath = AddTable(QStringLiteral("зона_") + LineLayer, true)->FileName;
    }
    void Draw(const QList<std::pair<double, double>>& Points)
    {
        for (const auto& [x, y] : Points)
            Click(x, y);
        Move(Points.last().first, Points.last().second);
        Key(Qt::Key_Return);
    }
};

} // namespace

TEST(ZoneToolBranch, AMissingOrReadOnlyLayerIsNamedAndNothingIsDrawn)
{
    struct Case {
        bool LineOpen, ZoneOpen, LineReadOnly, ZoneReadOnly;
        const char* Warning;
    };
    const Case cases[] = {
        {true, false, false, false, "Слой: \"зона_газ\" не открыт."},
        {false, true, false, false, "Слой: \"газ\" не открыт."},
        {true, true, true, false, "Слой: \"газ\" открыт для чтения."},
        {true, true, false, true, "Слой: \"зона_газ\" открыт для чтения."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Warning);
        ZoneWindow d;
        if (c.LineOpen)
            d.AddTable(QStringLiteral("газ"), false)->ReadOnly = c.LineReadOnly;
        if (c.ZoneOpen)
            d.AddTable(QStringLiteral("зона_газ"), true)->ReadOnly = c.ZoneReadOnly;
        d.UseTool(mtZoneGaz);
        d.Click(120, 150);
        EXPECT_FALSE(d.W->FDrawing);
        EXPECT_TRUE(d.W->FPoints.isEmpty());
        const auto warnings = d.Messages.OfKind(platform::MessageKind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0].Text, QString::fromUtf8(c.Warning));
        d.Click(180, 150);
        d.Key(Qt::Key_Return);
        for (const QString& name : {QStringLiteral("газ"), QStringLiteral("зона_газ")})
            if (TMapXLayer* rec = d.W->FindRecord(name))
                EXPECT_EQ(rec->Layer->FeatureCount(), 0);
    }
}

TEST(ZoneToolBranch, AGasLineStoresTheLineAndItsZoneWithTheSettingsTexts)
{
    ZoneWindow d;
    d.OpenKind(QStringLiteral("газ"));
    OgranichenieBorderHeights[okGAZ] = 2;
    const TZoneAttributes texts{QStringLiteral("112"),       QStringLiteral("7"),
                                QStringLiteral("бессрочно"), QStringLiteral("01.02.2026"),
                                QStringLiteral("№ 15-в"),    QStringLiteral("1234567890")};
    MapWindowHooks().ZoneAttributes = [&texts] { return texts; };
    d.UseTool(mtZoneGaz);
    d.Click(100, 150);
    // The first click made the line and zone previews on the creation layer.
    EXPECT_TRUE(d.W->FQueryMarker.has_value());
    EXPECT_TRUE(d.W->FDraftFeature.has_value());
    d.Click(150, 150);
    d.Move(170, 150);
    EXPECT_EQ(d.Previews(), 2);
    d.Click(200, 150);
    d.Key(Qt::Key_Return);
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(d.Previews(), 0);
    EXPECT_TRUE(d.Messages.Shown.isEmpty());

    const auto lines = ReadRows(d.LinePath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Type, wkbLineString);
    EXPECT_EQ(lines[0].Points, (std::vector<std::pair<double, double>>{{100, 150}, {150, 150}, {200, 150}}));
    const auto zones = ReadRows(d.ZonePath);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].Type, wkbPolygon);
    // Two metres on each side of 100 metres.
    EXPECT_NEAR(zones[0].Area, 400, 1e-6);
    EXPECT_EQ(zones[0].Texts, (QStringList{texts.Code, texts.CodePI, texts.TerminPI, texts.DatePI,
                                           texts.NomerPI, texts.INNPI}));
    // The tool stays: the next click starts the next line.
    EXPECT_EQ(CurrentMapTool, mtZoneGaz);
}

TEST(ZoneToolBranch, TheWaterProtectionStripLiesLeftOfTheLineOnly)
{
    ZoneWindow d;
    d.OpenKind(QStringLiteral("водоохранка"));
    OgranichenieBorderHeights[okVODOOHR] = 2;
    d.UseTool(mtZoneVodoohr);
    // Drawn eastwards: the left side is the north.
    d.Draw({{100, 150}, {150, 150}, {200, 150}});
    const auto zones = ReadRows(d.ZonePath);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_NEAR(zones[0].Area, 200, 1e-6);
    double minY = 1e9, maxY = -1e9;
    for (const auto& [x, y] : zones[0].Points) {
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    EXPECT_NEAR(minY, 150, 1e-9);
    EXPECT_NEAR(maxY, 152, 1e-9);
    // The line is one edge of the strip.
    for (const std::pair<double, double> p : {std::pair<double, double>{100, 150}, {200, 150}})
        EXPECT_NE(std::find(zones[0].Points.begin(), zones[0].Points.end(), p), zones[0].Points.end());
    // Without the settings window the attributes are blank.
    for (const QString& text : zones[0].Texts)
        EXPECT_TRUE(text.trimmed().isEmpty()) << text.toStdString();
    EXPECT_EQ(ReadRows(d.LinePath).size(), 1u);
}

TEST(ZoneToolBranch, ALayerClosedWhileDrawingStoresNothing)
{
    for (const char* closed : {"газ", "зона_газ"}) {
        SCOPED_TRACE(closed);
        ZoneWindow d;
        d.OpenKind(QStringLiteral("газ"));
        OgranichenieBorderHeights[okGAZ] = 2;
        d.UseTool(mtZoneGaz);
        d.Click(100, 150);
        d.Click(150, 150);
        ASSERT_TRUE(d.W->RemoveLayer(QString::fromUtf8(closed)));
        d.Click(200, 150);
        d.Key(Qt::Key_Return);
        const auto warnings = d.Messages.OfKind(platform::MessageKind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0].Text, QStringLiteral("Слой ограничений потерян."));
        EXPECT_TRUE(ReadRows(d.LinePath).empty());
        EXPECT_TRUE(ReadRows(d.ZonePath).empty());
        EXPECT_FALSE(d.W->FDrawing);
        EXPECT_EQ(d.Previews(), 0);
    }
}

TEST(ZoneToolBranch, ALineOfOnePointStoresNothingAndSaysNothing)
{
    ZoneWindow d;
    d.OpenKind(QStringLiteral("газ"));
    d.UseTool(mtZoneGaz);
    d.Click(100, 150);
    d.Key(Qt::Key_Return);
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_TRUE(ReadRows(d.LinePath).empty());
    EXPECT_TRUE(ReadRows(d.ZonePath).empty());
    EXPECT_TRUE(d.Messages.Shown.isEmpty());
}
