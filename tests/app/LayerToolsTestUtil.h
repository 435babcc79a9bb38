// Shared set-up of the tests of the cosmetic layer, "Сохранить слой как" and the selection tools:
// the real main window with the program's own map windows on MapInfo tables in a shared folder,
// dialogs answered through the engine's dialog runner, tables read back through GDAL.
#pragma once

#include "MainMapDrawUtil.h"
#include "RealMapWindowsTest.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/EngineTables.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace layertools {

// Puts the engine's dialog runner back when it goes.
struct DialogRunnerScope {
    explicit DialogRunnerScope(engine::DialogRunner Runner) { engine::SetDialogRunner(std::move(Runner)); }
    ~DialogRunnerScope() { engine::SetDialogRunner({}); }
};

// A file dialog answered with File; other dialogs go to Other (rejected when none).
inline engine::DialogRunner AnswerFileDialog(const QString& File,
                                             std::function<int(QDialog&)> Other = nullptr)
{
    return [File, Other](QDialog& Dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&Dialog)) {
            files->selectFile(File);
            return int(QDialog::Accepted);
        }
        return Other ? Other(Dialog) : int(QDialog::Rejected);
    };
}

inline void Trigger(TFormMain& Form, const char* Name)
{
    QAction* action = Form.Action(QString::fromLatin1(Name));
    ASSERT_NE(action, nullptr) << Name;
    action->setEnabled(true);
    action->trigger();
}

// A table's columns and rows as GDAL reads them from the files ("name:type" per column, every
// value as text).
struct GdalTable {
    bool Opened = false;
    QStringList Columns;
    QList<QStringList> Rows;
};

inline GdalTable ReadTable(const QString& Path)
{
    GdalTable t;
    engine::RegisterGdalDrivers();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return t;
    t.Opened = true;
    OGRLayer* layer = ds->GetLayer(0);
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i)
        t.Columns << QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef()) + QLatin1Char(':') +
                         QString::fromLatin1(
                             OGRFieldDefn::GetFieldTypeName(defn->GetFieldDefn(i)->GetType()));
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        QStringList row;
        for (int i = 0; i < defn->GetFieldCount(); ++i)
            row << QString::fromUtf8(f->GetFieldAsString(i));
        t.Rows << row;
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return t;
}

// The bytes of every file of a table's set, by name.
inline QMap<QString, QByteArray> TableBytes(const QString& TabFile)
{
    QMap<QString, QByteArray> bytes;
    const QFileInfo info(TabFile);
    for (const QFileInfo& f :
         QDir(info.absolutePath()).entryInfoList({info.completeBaseName() + ".*"}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            bytes.insert(f.fileName(), file.readAll());
    }
    return bytes;
}

inline engine::Feature Rect(engine::Map& Map, double X, double Y, double W, double H)
{
    engine::Points p;
    p.AddXY(X, Y);
    p.AddXY(X + W, Y);
    p.AddXY(X + W, Y + H);
    p.AddXY(X, Y + H);
    return Map.FeatureFactory().CreateRegion(p);
}

class LayerTools : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        Shared = Scratch.file(QStringLiteral("shared"));
        QDir().mkpath(Shared);
    }
    // A table in the shared folder: one column "obj_id" and a square per entry of Squares (x, side).
    QString Table(const QString& Name, const QList<std::pair<double, double>>& Squares = {{0, 100}})
    {
        engine::Map m;
        engine::Features fs;
        for (const auto& [x, side] : Squares)
            fs.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(x, 0, side)));
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        const QString path = QDir(Shared).filePath(Name + QStringLiteral(".tab"));
        testsupport::WriteTable(path, fields, fs);
        return path;
    }
    // A new map window of Form on Files, the active child.
    TFormMainMap* Open(TFormMain& Form, const QStringList& Files)
    {
        const int before = static_cast<int>(Form.MapForms().size());
        Form.OpenFiles(Files, nullptr, 1, false);
        const QList<TFormMainMap*> maps = Form.MapForms();
        return static_cast<int>(maps.size()) > before ? maps.last() : nullptr;
    }

    drawtest::SettingsScope Settings;
    TMapWindowHooksScope Hooks;
    QString Shared;
};

} // namespace layertools
