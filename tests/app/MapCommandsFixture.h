// The map-window commands as a user reaches them: a real main window, shown offscreen, with one
// of the program's own map windows holding real MapInfo tables (written through the engine into
// a scratch folder and opened through working copies), and the main window's actions triggered.
#pragma once

#include "MainMapDrawUtil.h"
#include "RealMapWindowsTest.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/EngineTables.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/MapView.h"

#include <QAction>
#include <QDir>
#include <memory>

namespace mapcommands {

// A table object: a region (Points, 4 or more), a polyline (2 or 3 points, Line set), a symbol
// (one point) or a text (Text set), with its row values.
struct TObject {
    QList<engine::Point> Points;
    bool Line = false;
    QString Text;
    QList<QVariant> Values;
};

inline engine::Feature MakeFeature(engine::Map& Map, const TObject& O)
{
    engine::Points pts;
    for (const engine::Point& p : O.Points)
        pts.AddXY(p.X, p.Y);
    engine::Style style;
    if (!O.Text.isEmpty())
        return Map.FeatureFactory().CreateText(O.Points.first(), O.Text, 0, style);
    if (O.Points.size() == 1)
        return Map.FeatureFactory().CreateSymbol(O.Points.first(), style);
    if (O.Line)
        return Map.FeatureFactory().CreateLine(pts, style);
    style.SetRegionPattern(2);
    style.SetRegionColor(0x00FF00);
    return Map.FeatureFactory().CreateRegion(pts, style);
}

inline QList<engine::Point> Square(double X, double Y, double Side)
{
    return {{X, Y}, {X + Side, Y}, {X + Side, Y + Side}, {X, Y + Side}};
}

class MapCommands : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        // The unit table the program builds at start.
        if (DistanceUnits.isEmpty())
            DistanceUnits = BuildDistanceUnits();
    }
    void TearDown() override
    {
        Form.reset();
        RealMapWindows::TearDown();
    }

    // A table in the shared folder with these fields and objects.
    QString MakeTable(const QString& Name, const engine::Fields& Fields, const QList<TObject>& Objects)
    {
        const QString path = Scratch.file(QStringLiteral("shared/") + Name + QStringLiteral(".tab"));
        QDir().mkpath(QFileInfo(path).path());
        engine::Map m;
        engine::Features fs;
        QList<QList<QVariant>> values;
        for (const TObject& o : Objects) {
            fs.Add(MakeFeature(m, o));
            values << o.Values;
        }
        bool anyValues = false;
        for (const auto& v : values)
            anyValues = anyValues || !v.isEmpty();
        testsupport::WriteTable(path, Fields, fs, anyValues ? values : QList<QList<QVariant>>{});
        return path;
    }
    // A table with one integer field "obj_id" and the objects.
    QString MakeTable(const QString& Name, const QList<TObject>& Objects)
    {
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        return MakeTable(Name, fields, Objects);
    }

    // A shown main window with one map window holding Files (the first file on top).
    TFormMainMap* Open(const QStringList& Files)
    {
        Form = std::make_unique<TFormMain>();
        Form->resize(1000, 700);
        Form->show();
        Form->OpenFiles(Files, nullptr, 1, false);
        if (Form->MapForms().isEmpty())
            return nullptr;
        W = Form->MapForms().last();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return W;
    }
    void Trigger(const char* Name)
    {
        QAction* action = Form->Action(QString::fromLatin1(Name));
        ASSERT_NE(action, nullptr) << Name;
        action->setEnabled(true);
        action->trigger();
    }
    // A map window's own action (popup items and hidden key items).
    void TriggerWindow(const char* Name)
    {
        QAction* action = W->Action(QString::fromLatin1(Name));
        ASSERT_NE(action, nullptr) << Name;
        action->setEnabled(true);
        action->trigger();
    }
    engine::Layer& Layer(const QString& Name)
    {
        TMapXLayer* rec = W->FindRecord(Name);
        EXPECT_NE(rec, nullptr) << Name.toStdString();
        return *rec->Layer;
    }
    TMapXLayer* Record(const QString& Name) { return W->FindRecord(Name); }
    // Selects the objects of a layer with these keys (replacing its selection) and lets the window
    // read the selection.
    void Select(const QString& Name, const QList<int>& Keys)
    {
        engine::Layer& layer = Layer(Name);
        engine::Features fs = layer.NoFeatures();
        for (int key : Keys)
            fs.Add(layer.GetFeatureByID(key));
        layer.Selection().Replace(fs);
        W->UpdateSelectionInfo(true);
    }
    engine::Map& Map() { return W->Map(); }

    drawtest::SettingsScope Settings;
    TMapWindowHooksScope MapHooks;
    TMainWindowHooksScope MainHooks;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
};

} // namespace mapcommands
