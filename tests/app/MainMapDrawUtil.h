// Pieces of the drawing and mouse tests of the map window: a shown window with a real MapInfo
// table (written through GDAL in a scratch folder) as its editable layer and a known view, the
// scopes that put the global settings back, and the table's objects as GDAL reads them.
#pragma once

#include "MainMapTestUtil.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "common/TextPromptScope.h"
#include "common/WidgetInput.h"
#include "core/settings/MapGlobal.h"
#include "core/geometry/ToolFeatures.h"
#include "engine/support/GdalDrivers.h"
#include "engine/view/MapView.h"
#include "platform/RecordingMessageService.h"

#include <gdal_priv.h>
#include <memory>
#include <ogrsf_frmts.h>
#include <vector>

namespace drawtest {

using mainmaptest::CacheScope;
using mainmaptest::MainStandIn;

// The globals the handlers read, put back afterwards.
struct SettingsScope {
    int Tool = CurrentMapTool;
    int RoundTo = PointCoordRoundTo;
    bool RoundUse = PointCoordRoundToUse;
    int EditMode = DefaultFeatureEditMode;
    bool UseDirection = AdjoinBorderUseDirection;
    ~SettingsScope()
    {
        CurrentMapTool = Tool;
        PointCoordRoundTo = RoundTo;
        PointCoordRoundToUse = RoundUse;
        DefaultFeatureEditMode = EditMode;
        AdjoinBorderUseDirection = UseDirection;
    }
};

// Answers the text tool's prompt for one test.
using PromptScope = testsupport::TextPromptScope;

// Input and waiting, from the shared test helpers.
using testsupport::DoubleClick;
using testsupport::KeyClick;
using testsupport::MoveTo;
using testsupport::Press;
using testsupport::Release;
using testsupport::SendMouse;
using testsupport::WaitUntil;

inline const QString TableName = QStringLiteral("участки");

// A shown map window holding the MapInfo table "участки" (file in the scratch folder), made
// editable unless asked otherwise. The view shows 0.1 metre per pixel around (150, 150).
class DrawWindow {
public:
    CacheScope Cache;
    MainStandIn Main;
    SettingsScope Settings;
    TMapWindowHooksScope Hooks;
    platform::RecordingMessageService Messages;
    std::unique_ptr<TFormMainMap> W;
    QString TablePath;
    TMapXLayer* Record = nullptr;

    explicit DrawWindow(int PreferredKind = 0, bool Editable = true, const QString& File = QString())
    {
        PointCoordRoundToUse = false;
        W = std::make_unique<TFormMainMap>(&Main);
        W->setAttribute(Qt::WA_DeleteOnClose, false);
        W->resize(600, 400);
        W->show();
        // Lays the window out: the view's map takes the view's size.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        engine::Map& map = W->Map();
        if (File.isEmpty()) {
            TablePath = Cache.Dir.file(QStringLiteral("участки.tab"));
            engine::Fields fields;
            fields.AddIntegerField(QStringLiteral("obj_id"));
            engine::LayerInfo info(engine::LayerInfo::NewTable);
            info.AddParameter(QStringLiteral("FileSpec"), TablePath);
            info.AddParameter(QStringLiteral("Name"), TableName);
            info.AddParameter(QStringLiteral("Fields"), fields);
            info.AddParameter(QStringLiteral("CoordSys"),
                              engine::CoordSys::NonEarth(
                                  engine::unit::Meter, engine::Rectangle(-100000, -100000, 100000, 100000)));
            info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
            map.Layers().Add(info, 1);
        } else {
            TablePath = File;
            engine::LayerInfo info(engine::LayerInfo::Table);
            info.AddParameter(QStringLiteral("FileSpec"), TablePath);
            info.AddParameter(QStringLiteral("Name"), TableName);
            map.Layers().Add(info, 1);
        }
        Record = W->AddLayerRecord(map.Layers().ItemPtr(1));
        Record->FileName = TablePath;
        Record->PreferredKind = PreferredKind;
        W->InitAfterOpen();
        if (Editable)
            W->SetEditableLayer(TableName, 0, false);
        map.ZoomTo(0.1 * map.Width(), 150, 150);
        Main.Log.clear();
    }
    ~DrawWindow() { W.reset(); }

    void UseTool(int Tool)
    {
        CurrentMapTool = Tool;
        W->Map1->SetCurrentTool(Tool);
    }
    // The view pixel of a map point.
    QPoint Pixel(double X, double Y) const { return W->Map().MapToScreen(engine::Point(X, Y)).toPoint(); }
    void Click(double X, double Y, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        Press(W->Map1, Pixel(X, Y), Mods);
        Release(W->Map1, Pixel(X, Y), Mods);
    }
    void Move(double X, double Y) { MoveTo(W->Map1, Pixel(X, Y)); }
    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) { KeyClick(W->Map1, K, Mods); }
    int Stored() const { return Record->Layer->FeatureCount(); }
    int Previews() const
    {
        engine::Layer* create = W->CreationLayer();
        return create ? create->FeatureCount() : -1;
    }
};

// One object of a table as GDAL reads it from the files: its geometry type and the points of its
// first ring or line (a text or symbol: its point).
struct GdalObject {
    OGRwkbGeometryType Type = wkbUnknown;
    std::vector<std::pair<double, double>> Points;
};

inline std::vector<GdalObject> ReadWithGdal(const QString& Path)
{
    std::vector<GdalObject> result;
    engine::RegisterGdalDrivers();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return result;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        GdalObject o;
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            o.Type = wkbFlatten(g->getGeometryType());
            const OGRLineString* line = nullptr;
            if (o.Type == wkbPolygon)
                line = g->toPolygon()->getExteriorRing();
            else if (o.Type == wkbLineString)
                line = g->toLineString();
            else if (o.Type == wkbPoint)
                o.Points.emplace_back(g->toPoint()->getX(), g->toPoint()->getY());
            if (line)
                for (int i = 0; i < line->getNumPoints(); ++i)
                    o.Points.emplace_back(line->getX(i), line->getY(i));
        }
        result.push_back(o);
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return result;
}

} // namespace drawtest
