// Shared set-up of the code chooser and attribute editor tests: a program folder of the test's own
// (settings file, code lists), a real catalogue made by CatalogueCreation and opened in a map
// window, the editors' remembered values emptied and put back, and dialogs answered by scripts.
#pragma once

#include "CatalogueTestSupport.h"
#include "app/MainMapTestUtil.h"
#include "cadastre/TFormCadEditDilanka.h"
#include "cadastre/TFormCadEditDilankaUmovna.h"
#include "cadastre/TFormCadEditKvartal.h"
#include "cadastre/TFormCadEditOgranichenie.h"
#include "cadastre/TFormCadEditUgodie.h"
#include "cadastre/TFormDlgEditCode.h"
#include "common/DialogScripts.h"
#include "common/WidgetInput.h"
#include "core/base/GlobalVar.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/support/Cp1251.h"
#include "platform/RecordingMessageService.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

namespace editortest {

// The run's folders pointed at a scratch program folder and back afterwards.
class ProgramFolderScope {
public:
    explicit ProgramFolderScope(const QString& ProgramFile) : Saved_(GlobalVar.Settings)
    {
        // A writable program folder is the data folder itself.
        Made = QDir().mkpath(QFileInfo(ProgramFile).path()) && SetupGlobalVar(ProgramFile) &&
               GlobalVar.Settings.AppDir == QFileInfo(ProgramFile).path();
    }
    ~ProgramFolderScope() { GlobalVar.Settings = Saved_; }
    ProgramFolderScope(const ProgramFolderScope&) = delete;
    ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;
    bool Made = false;

private:
    TSettings Saved_;
};

// The editors' remembered values empty for the test (a fresh run) and put back afterwards.
class RememberedValuesScope {
public:
    RememberedValuesScope()
    {
        for (QString* v : values()) {
            Saved_ << *v;
            v->clear();
        }
    }
    ~RememberedValuesScope()
    {
        const QList<QString*> all = values();
        for (int i = 0; i < all.size(); ++i)
            *all[i] = Saved_[i];
    }
    RememberedValuesScope(const RememberedValuesScope&) = delete;
    RememberedValuesScope& operator=(const RememberedValuesScope&) = delete;

private:
    static QList<QString*> values()
    {
        return {&TFormCadEditKvartal::RememberedInfo,     &TFormCadEditDilanka::RememberedShifr,
                &TFormCadEditDilanka::RememberedCI,       &TFormCadEditDilankaUmovna::RememberedPF,
                &TFormCadEditUgodie::RememberedCode,      &TFormCadEditUgodie::RememberedBudLit,
                &TFormCadEditUgodie::RememberedBudTip,    &TFormCadEditUgodie::Remembered6zem,
                &TFormCadEditOgranichenie::RememberedInfo};
    }
    QStringList Saved_;
};

// A global flag set for a scope and put back afterwards.
class FlagScope {
public:
    FlagScope(bool& Flag, bool Value) : Flag_(Flag), Saved_(Flag) { Flag = Value; }
    ~FlagScope() { Flag_ = Saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& Flag_;
    bool Saved_;
};

// A file of the program folder written in the Windows code page with CRLF line ends.
inline QString WriteProgramFile(const QString& Name, const QStringList& Lines)
{
    const QString path = GlobalVar.Settings.AppDir + QLatin1Char('/') + Name;
    testsupport::writeBytes(
        path, engine::Cp1251Encode(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

// The texts of a tree's nodes in tree order, each indented by two blanks per level.
inline QStringList TreeTexts(const QTreeWidget& Tree)
{
    QStringList texts;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* Item, int Level) {
        texts << QString(Level * 2, QLatin1Char(' ')) + Item->text(0);
        for (int i = 0; i < Item->childCount(); ++i)
            walk(Item->child(i), Level + 1);
    };
    for (int i = 0; i < Tree.topLevelItemCount(); ++i)
        walk(Tree.topLevelItem(i), 0);
    return texts;
}

inline engine::Points Ring(const QList<QPointF>& Corners)
{
    engine::Points points;
    for (const QPointF& p : Corners)
        points.AddXY(p.x(), p.y());
    points.AddXY(Corners.first().x(), Corners.first().y());
    return points;
}

// Clockwise (x right, y up) and counter-clockwise rectangles.
inline engine::Points ClockwiseRect(double X1, double Y1, double X2, double Y2)
{
    return Ring({{X1, Y1}, {X1, Y2}, {X2, Y2}, {X2, Y1}});
}
inline engine::Points CounterClockwiseRect(double X1, double Y1, double X2, double Y2)
{
    return Ring({{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}});
}

inline QList<QPointF> PointsOf(const engine::Points& Points)
{
    QList<QPointF> list;
    for (int i = 1; i <= Points.Count(); ++i)
        list << QPointF(Points.X(i), Points.Y(i));
    return list;
}

// The rings of the regions of a table as GDAL reads them from the files, row by row (closing
// points included, in stored order).
inline QList<QList<QList<QPointF>>> GdalRings(const QString& Path)
{
    QList<QList<QList<QPointF>>> rows;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return rows;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        QList<QList<QPointF>> rings;
        auto addPolygon = [&](const OGRPolygon* polygon) {
            for (int r = 0; r <= polygon->getNumInteriorRings(); ++r) {
                const OGRLinearRing* ring =
                    r == 0 ? polygon->getExteriorRing() : polygon->getInteriorRing(r - 1);
                QList<QPointF> points;
                for (int i = 0; ring && i < ring->getNumPoints(); ++i)
                    points << QPointF(ring->getX(i), ring->getY(i));
                rings << points;
            }
        };
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            if (wkbFlatten(g->getGeometryType()) == wkbPolygon)
                addPolygon(g->toPolygon());
            else if (wkbFlatten(g->getGeometryType()) == wkbMultiPolygon)
                for (const OGRPolygon* p : *g->toMultiPolygon())
                    addPolygon(p);
        }
        rows << rings;
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

inline QList<QPointF> Reversed(QList<QPointF> Points)
{
    std::reverse(Points.begin(), Points.end());
    return Points;
}

} // namespace editortest

// A catalogue opened in a map window, with the program folder and remembered values of the test.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Program.Made) << LastMessage.toStdString();
        Folder = Scratch.file(QStringLiteral("catalogue"));
        QDir().mkpath(Folder);
        const mxProjection plan = cadastretest::PlanProjection();
        ASSERT_TRUE(CreateCatalogueTables(nullptr, Folder, plan)) << LastMessage.toStdString();
        TMapXLayer* cadastre = nullptr;
        ASSERT_TRUE(Window.OpenCatalogue(Folder + QStringLiteral("/cadastre.tab"), false, cadastre));
        Kvartal = Window.FindRecord(QStringLiteral("kvartal_cdb"));
        Dilanka = Window.FindRecord(QStringLiteral("dilanka_cdb"));
        Ugodie = Window.FindRecord(QStringLiteral("ugodie_cdb"));
        ASSERT_TRUE(Kvartal && Dilanka && Ugodie);
    }

    // Stores a region of the given rings in Layer, with the given row values (column order).
    engine::Feature Add(TMapXLayer* Layer, const QList<engine::Points>& Rings,
                        const QList<QVariant>& Row = {})
    {
        engine::Parts parts;
        for (const engine::Points& ring : Rings)
            parts.Add(ring);
        const engine::Feature region = Window.Map().FeatureFactory().CreateRegion(parts, engine::Style());
        Window.BeginUpdate();
        engine::Feature stored = Layer->Layer->AddFeature(region);
        if (!Row.isEmpty())
            Layer->Layer->WriteRowData(stored.FeatureKey(), Row);
        Window.EndUpdate();
        return Layer->Layer->GetFeatureByID(stored.FeatureKey());
    }

    // The rows of a catalogue table as GDAL reads them from the files the window writes (the
    // working copy), by field name.
    QList<QMap<QString, QString>> Rows(const QString& Table) const
    {
        const QString file = Window.FindRecord(Table)->Layer->FileSpec();
        EXPECT_TRUE(file.startsWith(GlobalVar.Settings.CacheDir)) << file.toStdString();
        const cadastretest::GdalTable t = cadastretest::ReadWithGdal(file);
        EXPECT_TRUE(t.Opened);
        QList<QMap<QString, QString>> rows;
        for (const QStringList& r : t.Rows) {
            QMap<QString, QString> row;
            for (int i = 0; i < t.FieldNames.size(); ++i)
                row.insert(t.FieldNames[i], r.value(i));
            rows << row;
        }
        return rows;
    }
    // The rings of a layer's regions as GDAL reads them from the working copy.
    static QList<QList<QList<QPointF>>> Rings(const TMapXLayer* Layer)
    {
        return editortest::GdalRings(Layer->Layer->FileSpec());
    }

    testsupport::ScratchDir Scratch;
    editortest::ProgramFolderScope Program{Scratch.file(QStringLiteral("prog/veldmark"))};
    editortest::RememberedValuesScope Remembered;
    cadastretest::CadastreScope Scope;
    platform::RecordingMessageService Messages;
    testsupport::DialogScripts Dialogs;
    mainmaptest::MainStandIn Main;
    TFormMainMap Window{&Main};
    QString Folder;
    TMapXLayer* Kvartal = nullptr;
    TMapXLayer* Dilanka = nullptr;
    TMapXLayer* Ugodie = nullptr;
};
