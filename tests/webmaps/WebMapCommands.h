// The web-map commands in the real program: the main window with the table tools and the web maps
// installed, a map window on a small plan table with a chosen view, tables read back through GDAL.
#pragma once

#include "documents/TableToolCommandsSupport.h"

#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/layers/LayerLookup.h"
#include "engine/Map.h"
#include "webmaps/InstallWebMaps.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/wms/TFormOpenWMS.h"
#include "webmaps/wms/TWMSEngine.h"

#include <QMenu>
#include <ogrsf_frmts.h>

// One object of a table as GDAL reads it: its geometry name and points (every part in turn).
struct GdalShape {
    QString Type;
    QList<QPointF> Points;
};

inline QList<GdalShape> GdalShapes(const QString& Path)
{
    QList<GdalShape> shapes;
    engine::RegisterGdalDrivers();
    GDALDatasetUniquePtr ds(GDALDataset::Open(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds)
        return shapes;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    const auto addRing = [](const OGRSimpleCurve* Line, QList<QPointF>& Points) {
        for (int i = 0; i < Line->getNumPoints(); ++i)
            Points << QPointF(Line->getX(i), Line->getY(i));
    };
    while (OGRFeatureUniquePtr f{layer->GetNextFeature()}) {
        GdalShape s;
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            s.Type = QString::fromLatin1(g->getGeometryName());
            if (const auto* line = dynamic_cast<const OGRSimpleCurve*>(g))
                addRing(line, s.Points);
            else if (const auto* multi = dynamic_cast<const OGRMultiLineString*>(g))
                for (const OGRLineString* part : *multi)
                    addRing(part, s.Points);
            else if (const auto* polygon = dynamic_cast<const OGRPolygon*>(g))
                addRing(polygon->getExteriorRing(), s.Points);
        }
        shapes << s;
    }
    return shapes;
}

inline bool Near(const QPointF& A, const QPointF& B)
{
    return std::abs(A.x() - B.x()) < 1e-6 && std::abs(A.y() - B.y()) < 1e-6;
}

inline QString PointsText(const QList<QPointF>& Points)
{
    QStringList parts;
    for (const QPointF& p : Points)
        parts << QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 4).arg(p.y(), 0, 'f', 4);
    return parts.join(' ');
}

class WebMapCommands : public TableToolCommands {
protected:
    void SetUp() override
    {
        TableToolCommands::SetUp();
        InstallWebMaps();
    }
    void TearDown() override
    {
        DeleteWmsDialogs();
        WmsEngine.reset();
        delete FormCK63;
        TableToolCommands::TearDown();
    }
    // A map window on a small plan table (one 10 m square at (X0, Y0)) with its view on
    // X0..X0+Width, Y0..Y0+Height at one metre a pixel.
    std::unique_ptr<TFormMain> OpenView(double X0, double Y0, int Width, int Height)
    {
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        auto form = Open({Objects(QStringLiteral("base.tab"), fields, {Rect(X0, Y0, 10, 10)})});
        EXPECT_NE(Map, nullptr);
        if (Map)
            ShowView(X0, Y0, Width, Height);
        return form;
    }
    void ShowView(double X0, double Y0, int Width, int Height)
    {
        engine::Map& m = Map->Map();
        m.SetSize(Width, Height);
        m.SetCenterX(X0 + Width / 2.0);
        m.SetCenterY(Y0 + Height / 2.0);
        m.SetZoom(Width);
    }
    // The file a table's edits went to in the window (its working copy).
    QString EditedTable(const QString& Path)
    {
        const TMapXLayer* rec = Map ? FindLayerByFile(Map->FLayers, Path) : nullptr;
        return rec ? EditedFile(*rec) : QStringLiteral("<not open>");
    }
    // An item of a web menu of the main window, after the menu's aboutToShow.
    static QAction* WebMenuItem(TFormMain& Form, const char* Menu, const char* Item)
    {
        QMenu* menu = Form.WebMenu(QLatin1String(Menu));
        if (!menu)
            return nullptr;
        emit menu->aboutToShow();
        return menu->findChild<QAction*>(QLatin1String(Item));
    }
    QStringList ErrorBoxes() const { return Messages.TextsOfKind(platform::MessageKind::Error); }
};
