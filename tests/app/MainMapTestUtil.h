// Shared pieces of the map-window tests: a main window stand-in that records the messages it
// receives, a cache folder for the run, and tables made through the engine.
#pragma once

#include "app/mapwindow/TFormMainMap.h"
#include "app/commands/WindowMessages.h"
#include "common/EngineTables.h"
#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "engine/MapEngine.h"

#include <QWidget>

namespace mainmaptest {

struct Received {
    unsigned Msg;
    quintptr WParam;
    qintptr LParam;
    QString Text; // MessageTextArg at the time of the call
};

// Records every message; answers WM_MAIN_WATCH_TABLES like the main window's watch switch.
class MainStandIn : public QWidget, public WindowMessageTarget {
public:
    QList<Received> Log;
    int WatchStops = 0;
    bool WatchRunning = true;

    qintptr HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam) override
    {
        Log.append({Msg, WParam, LParam, MessageTextArg});
        if (Msg == WM_MAIN_WATCH_TABLES) {
            WatchRunning = LParam == 1;
            if (LParam == 0)
                ++WatchStops;
        }
        return 1;
    }
    int Count(unsigned Msg) const
    {
        int n = 0;
        for (const Received& r : Log)
            n += r.Msg == Msg ? 1 : 0;
        return n;
    }
    QList<Received> Of(unsigned Msg) const
    {
        QList<Received> result;
        for (const Received& r : Log)
            if (r.Msg == Msg)
                result << r;
        return result;
    }
};

// Points GlobalVar's cache folder at a scratch folder for one test and back afterwards.
class CacheScope {
public:
    CacheScope() : Saved_(GlobalVar.Settings.CacheDir)
    {
        GlobalVar.Settings.CacheDir = Dir.file(QStringLiteral("Cashe/20261213093000"));
    }
    ~CacheScope() { GlobalVar.Settings.CacheDir = Saved_; }
    testsupport::ScratchDir Dir;

private:
    QString Saved_;
};

inline engine::Feature Square(engine::Map& Map, double X, double Y, double Side, qint32 Color)
{
    const engine::Points p = testsupport::SquareCorners(X, Y, Side);
    engine::Style style;
    style.SetRegionPattern(2);
    style.SetRegionColor(Color);
    style.SetRegionBorderStyle(0);
    return Map.FeatureFactory().CreateRegion(p, style);
}

// A MapInfo table at Path holding one square of the given colour (red in the low byte).
inline void MakeSquareTable(const QString& Path, double X, double Y, double Side, qint32 Color)
{
    engine::Map m;
    testsupport::WriteSquareTable(Path, X, Y, Side, Square(m, X, Y, Side, Color).Style());
}

// An in-memory data layer of the window with a record, at the top.
inline TMapXLayer* AddMemoryLayer(TFormMainMap& W, const QString& Name)
{
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("id"));
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), Name);
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    info.AddParameter(QStringLiteral("CoordSys"),
                      engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(0, 0, 1000, 1000)));
    W.Map().Layers().Add(info, 1);
    engine::Layer& layer = W.Map().Layers().Item(1);
    layer.AddFeature(Square(W.Map(), 10, 10, 100, 0x00FF00));
    return W.AddLayerRecord(W.Map().Layers().ItemPtr(1));
}

inline QStringList LayerOrder(const engine::Map& Map)
{
    QStringList names;
    for (const auto& layer : Map.Layers())
        names << layer->Name();
    return names;
}

} // namespace mainmaptest
