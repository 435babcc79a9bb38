// Shared set-up of the catalogue tests: the main window with real map windows and the catalogue
// routines installed, the parameter dialog of the run, catalogue fixtures in scratch folders and
// what GDAL and the ".tab" headers say of the tables written.
#pragma once

#include "app/RealMapWindowsTest.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CadastreHooks.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/CatalogueSchema.h"
#include "common/DialogScripts.h"
#include "common/TestSupport.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPointF>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

namespace cadastretest {

// The catalogue routines installed, the remembered catalogue parameters and the default projection
// put back afterwards, and the parameter dialog of the run made for the test.
// The plan system of the catalogue tests: metres, with bounds that keep a tenth of a millimetre.
inline mxProjection PlanProjection()
{
    mxProjection plan;
    plan.Params = QStringLiteral("0,7,-1000,-1000,9000,9000");
    EXPECT_TRUE(ParseProjectionParams(plan.Params, plan.CoordSys));
    return plan;
}

class CadastreScope {
public:
    CadastreScope()
        : Hooks_(MainWindowHooks()), MapHooks_(MapWindowHooks()), Remembered_(RememberedParams),
          CadastreRemembered_(CadastreParams), Default_(DefaultProjection), Catalogue_(ProjectionCatalogue),
          CoordDigits_(CoordDigits)
    {
        // The run's start values, as the program's start sets them.
        SetDefaultCadastreSettings();
        InstallCadastreHooks();
        Dialog_ = new TFormDialog();
        FormDialog = Dialog_;
    }
    ~CadastreScope()
    {
        delete Dialog_;
        MainWindowHooks() = Hooks_;
        MapWindowHooks() = MapHooks_;
        RememberedParams = Remembered_;
        CadastreParams = CadastreRemembered_;
        DefaultProjection = Default_;
        ProjectionCatalogue = Catalogue_;
        CoordDigits = CoordDigits_;
        CatalogueTableStagedHook = nullptr;
    }
    CadastreScope(const CadastreScope&) = delete;
    CadastreScope& operator=(const CadastreScope&) = delete;

private:
    TMainWindowHooks Hooks_;
    TMapWindowHooks MapHooks_;
    TRememberedParams Remembered_;
    TCadastreParams CadastreRemembered_;
    mxProjection Default_;
    QList<mxCoordSys> Catalogue_;
    int CoordDigits_;
    TFormDialog* Dialog_ = nullptr;
};

// The projection of the program's catalogue whose parameter text starts with Params.
inline mxProjection CatalogueProjection(const QString& Params)
{
    if (ProjectionCatalogue.isEmpty())
        LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")));
    for (const mxCoordSys& group : std::as_const(ProjectionCatalogue))
        for (const mxProjection& p : group.Projections)
            if (p.Params.startsWith(Params))
                return p;
    ADD_FAILURE() << "no projection " << Params.toStdString();
    return DefaultProjection;
}

// The field lines of a ".tab" header, blanks normalised: "nnn Integer", "fio Char (100)".
inline QStringList TabHeaderFields(const QString& TabFile)
{
    QFile f(TabFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines =
        QString::fromLatin1(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    QStringList fields;
    int count = -1;
    for (const QString& raw : lines) {
        const QString line = raw.simplified();
        if (count < 0) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^Fields (\\d+)$")).match(line);
            if (m.hasMatch())
                count = m.captured(1).toInt();
            continue;
        }
        if (fields.size() == count)
            break;
        QString field = line;
        if (field.endsWith(QLatin1Char(';')))
            field.chop(1);
        fields << field.trimmed();
    }
    return fields;
}

// The whole ".tab" header as text.
inline QString TabHeader(const QString& TabFile)
{
    QFile f(TabFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// A table as GDAL reads it from its files.
struct GdalTable {
    bool Opened = false;
    QStringList FieldNames;
    QList<OGRFieldType> FieldTypes;
    QList<int> FieldWidths;
    QList<QStringList> Rows; // values as GDAL's UTF-8 text
    QList<QPointF> Points;   // points of the rows holding a point
    std::unique_ptr<OGRSpatialReference> Srs;
};

inline GdalTable ReadWithGdal(const QString& Path)
{
    GdalTable t;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return t;
    OGRLayer* layer = ds->GetLayer(0);
    if (layer) {
        t.Opened = true;
        OGRFeatureDefn* defn = layer->GetLayerDefn();
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            t.FieldNames << QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef());
            t.FieldTypes << defn->GetFieldDefn(i)->GetType();
            t.FieldWidths << defn->GetFieldDefn(i)->GetWidth();
        }
        if (const OGRSpatialReference* srs = layer->GetSpatialRef())
            t.Srs.reset(srs->Clone());
        layer->ResetReading();
        while (OGRFeature* f = layer->GetNextFeature()) {
            QStringList row;
            for (int i = 0; i < defn->GetFieldCount(); ++i)
                row << QString::fromUtf8(f->GetFieldAsString(i));
            t.Rows << row;
            if (const OGRGeometry* g = f->GetGeometryRef();
                g && wkbFlatten(g->getGeometryType()) == wkbPoint) {
                const auto* p = g->toPoint();
                t.Points << QPointF(p->getX(), p->getY());
            }
            OGRFeature::DestroyFeature(f);
        }
    }
    GDALClose(ds);
    return t;
}

// Every file below Folder (hidden ones too) with its bytes, by path relative to Folder.
inline QMap<QString, QByteArray> FolderBytes(const QString& Folder)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(Folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QString relative = QDir(Folder).relativeFilePath(path);
        if (QFileInfo(path).isDir())
            result.insert(relative + QLatin1Char('/'), QByteArray());
        else if (f.open(QIODevice::ReadOnly))
            result.insert(relative, f.readAll());
    }
    return result;
}

// The names of the entries of Folder, hidden ones and folders too, sorted.
inline QStringList FilesIn(const QString& Folder)
{
    QStringList names =
        QDir(Folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The names of the files of the nine tables as they are made (nine sets of .tab, .dat, .map, .id).
inline QStringList CatalogueFileNames()
{
    QStringList names;
    for (const char* title : {"cadastre", "kvartal_cdb", "dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb",
                              "smezhiniki_cdb", "tohki_cdb", "uzly_cdb", "dliny_cdb"})
        for (const char* ext : {".dat", ".id", ".map", ".tab"})
            names << QLatin1String(title) + QLatin1String(ext);
    names.sort();
    return names;
}

// A working-set table Name ("dilanka", "smezhiniki", ...) held in memory on top of Window's map with
// the fields of its catalogue table, its record marked as the working set marks it.
inline TMapXLayer* AddWorkSetMemoryLayer(TFormMainMap& Window, const QString& Name)
{
    const TCatalogueTable* table = FindCatalogueTable(Name + QStringLiteral("_cdb"));
    EXPECT_NE(table, nullptr);
    if (!table)
        return nullptr;
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), Name);
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    info.AddParameter(QStringLiteral("Fields"), CatalogueFields(*table));
    info.AddParameter(QStringLiteral("CoordSys"), Window.Map().NumericCoordSys());
    info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
    info.AddParameter(QStringLiteral("DatasetName"), Name);
    Window.Map().Layers().Add(info, 1);
    TMapXLayer* record = Window.AddLayerRecord(Window.Map().Layers().ItemPtr(1));
    record->Name = Name;
    record->IsWorkSet = true;
    return record;
}

// Runs "Создать каталог" of Form through its action: the dialog gets File in "B0" and is accepted.
inline void TriggerCreateCatalogue(TFormMain& Form, testsupport::DialogScripts& Dialogs, const QString& File)
{
    Dialogs.Then([File](QDialog& d) {
        auto* edit = qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")));
        ASSERT_NE(edit, nullptr);
        edit->setText(File);
        FormDialog->BSave->click();
        if (d.isVisible())
            d.reject();
    });
    Form.Action(QStringLiteral("ACT_CAD_CATALOG_CREATE"))->trigger();
}

} // namespace cadastretest

// Main-window tests of the catalogue.
class CatalogueWindowTest : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        Scope = std::make_unique<cadastretest::CadastreScope>();
    }
    void TearDown() override
    {
        Scope.reset();
        RealMapWindows::TearDown();
    }
    // A folder of the scratch area that exists.
    QString Folder(const QString& Name)
    {
        const QString path = Scratch.file(Name);
        QDir().mkpath(path);
        return path;
    }
    // A new empty catalogue in the scratch folder Name, in the plan system, which becomes the
    // default projection as well; Folder := its folder.
    void MakeEmptyCatalogue(const QString& Name, QString& CatalogueFolder)
    {
        const mxProjection plan = cadastretest::PlanProjection();
        DefaultProjection = plan;
        CatalogueFolder = Folder(Name);
        ASSERT_TRUE(CreateCatalogueTables(nullptr, CatalogueFolder, plan)) << LastMessage.toStdString();
    }
    // The catalogue of CatalogueFolder opened in a new main window; Window := its map window.
    void OpenInNewMainWindow(const QString& CatalogueFolder, std::unique_ptr<TFormMain>& Form,
                             TFormMainMap*& Window)
    {
        Form = std::make_unique<TFormMain>();
        Form->OpenFiles({CatalogueFolder + QStringLiteral("/cadastre.tab")}, nullptr, 1, false);
        Window = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
        ASSERT_NE(Window, nullptr);
    }
    std::unique_ptr<cadastretest::CadastreScope> Scope;
};
