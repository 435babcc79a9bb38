// Shared pieces of the tests of the table tools run from the main window's actions: the run's
// parameters, hooks, parameter dialog and work map put back afterwards; scripts for the parameter
// dialog, the file dialogs and the folder chooser; tables and shapefiles read back through GDAL.
#pragma once

#include "TableToolsTestSupport.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/open/TFormOpenDir.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDialog.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentSettings.h"

#include <QCheckBox>
#include <QFileDialog>

// The run's state the table tools change, put back when the test ends.
class TableToolState {
public:
    TableToolState()
        : Hooks_(MainWindowHooks()), MapHooks_(MapWindowHooks()), Remembered_(RememberedParams),
          DocumentRemembered_(DocumentParams), Default_(DefaultProjection), Tifw_(TifwToTabSrcDir),
          TabGrid_(TabToGridSrcDir), Work_(WorkMap), Folder_(SelectFolderExec), LastFolder_(LastChosenFolder),
          SavedDialog_(FormDialog), Catalogue_(ProjectionCatalogue)
    {
        // New tables take the catalogue projection of their system: the program's own catalogue.
        if (ProjectionCatalogue.isEmpty())
            LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")));
        Dialog_ = new TFormDialog();
        FormDialog = Dialog_;
        if (!WorkMap)
            WorkMap = &OwnWork_;
    }
    ~TableToolState()
    {
        delete Dialog_;
        FormDialog = SavedDialog_;
        MainWindowHooks() = Hooks_;
        MapWindowHooks() = MapHooks_;
        RememberedParams = Remembered_;
        DocumentParams = DocumentRemembered_;
        DefaultProjection = Default_;
        TifwToTabSrcDir = Tifw_;
        TabToGridSrcDir = TabGrid_;
        WorkMap = Work_;
        SelectFolderExec = Folder_;
        LastChosenFolder = LastFolder_;
        ProjectionCatalogue = Catalogue_;
    }
    TableToolState(const TableToolState&) = delete;
    TableToolState& operator=(const TableToolState&) = delete;

private:
    TMainWindowHooks Hooks_;
    TMapWindowHooks MapHooks_;
    TRememberedParams Remembered_;
    TDocumentParams DocumentRemembered_;
    mxProjection Default_;
    QString Tifw_, TabGrid_;
    QPointer<engine::Map> Work_;
    engine::Map OwnWork_;
    std::function<int(TFormOpenDir&)> Folder_;
    QString LastFolder_;
    QPointer<TFormDialog> SavedDialog_;
    QList<mxCoordSys> Catalogue_;
    TFormDialog* Dialog_ = nullptr;
};

// One field as GDAL describes it: "name:type:width".
struct GdalTable {
    QStringList Fields;
    int Features = -1;
    QString Srs; // the layer's system as WKT
};

class TableToolCommands : public TableToolsTest {
protected:
    void SetUp() override
    {
        TableToolsTest::SetUp();
        State = std::make_unique<TableToolState>();
        InstallDocumentRoutines();
    }
    void TearDown() override
    {
        State.reset();
        TableToolsTest::TearDown();
    }

    // A main window without documents, shown.
    std::unique_ptr<TFormMain> EmptyMain()
    {
        auto form = std::make_unique<TFormMain>();
        form->resize(1000, 700);
        form->show();
        return form;
    }

    // The next file dialog chooses Path.
    void ChooseFile(const QString& Path, const QString& DialogName = QString())
    {
        Dialogs.Then([Path, DialogName](QDialog& D) {
            auto* files = qobject_cast<QFileDialog*>(&D);
            ASSERT_NE(files, nullptr) << D.objectName().toStdString();
            if (!DialogName.isEmpty())
                EXPECT_EQ(D.objectName(), DialogName);
            // A shown dialog keeps the typed name while its edit has the focus: typed, as a user would.
            files->setDirectory(QFileInfo(Path).absolutePath());
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QFileInfo(Path).fileName());
            D.done(QDialog::Accepted);
        });
    }
    // The next parameter dialog gets these texts (edits and file fields) and check marks, then OK.
    void FillParameters(const QList<std::pair<QString, QString>>& Texts,
                        const QList<std::pair<QString, bool>>& Checks = {})
    {
        Dialogs.Then([Texts, Checks](QDialog&) {
            for (const auto& [name, text] : Texts) {
                auto* edit = qobject_cast<QLineEdit*>(FormDialog->FieldControl(name));
                ASSERT_NE(edit, nullptr) << name.toStdString();
                edit->setText(text);
            }
            for (const auto& [name, on] : Checks) {
                auto* box = qobject_cast<QCheckBox*>(FormDialog->FieldControl(name));
                ASSERT_NE(box, nullptr) << name.toStdString();
                box->setChecked(on);
            }
            FormDialog->BSave->click();
        });
    }
    // The folder chooser answers Folder.
    void ChooseFolder(const QString& Folder)
    {
        SelectFolderExec = [Folder](TFormOpenDir& D) {
            D.SetFolder(Folder);
            D.BOk->click();
            return D.result();
        };
    }

    static GdalTable ReadGdal(const QString& Path)
    {
        GdalTable t;
        engine::RegisterGdalDrivers();
        GDALDatasetUniquePtr ds(
            GDALDataset::Open(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        if (!ds)
            return t;
        OGRLayer* layer = ds->GetLayer(0);
        OGRFeatureDefn* defn = layer->GetLayerDefn();
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            OGRFieldDefn* f = defn->GetFieldDefn(i);
            t.Fields << QStringLiteral("%1:%2:%3")
                            .arg(QString::fromUtf8(f->GetNameRef()),
                                 QString::fromUtf8(OGRFieldDefn::GetFieldTypeName(f->GetType())))
                            .arg(f->GetWidth());
        }
        t.Features = int(layer->GetFeatureCount());
        if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
            char* wkt = nullptr;
            srs->exportToWkt(&wkt);
            t.Srs = QString::fromUtf8(wkt);
            CPLFree(wkt);
        }
        return t;
    }
    // Every record's value of Field as GDAL reads it, in record order.
    static QStringList GdalColumn(const QString& Path, const char* Field)
    {
        QStringList values;
        engine::RegisterGdalDrivers();
        GDALDatasetUniquePtr ds(
            GDALDataset::Open(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        if (!ds)
            return {QStringLiteral("<no file>")};
        OGRLayer* layer = ds->GetLayer(0);
        layer->ResetReading();
        while (OGRFeatureUniquePtr f{layer->GetNextFeature()}) {
            const int i = f->GetFieldIndex(Field);
            values << (i < 0 ? QStringLiteral("<no field>") : QString::fromUtf8(f->GetFieldAsString(i)));
        }
        return values;
    }

    // A table of squares with a name and an area per record.
    QString NamedTable(const QString& Relative, const engine::Fields& Fields,
                       const QList<QList<QVariant>>& Values)
    {
        QList<engine::Feature> squares;
        for (int i = 0; i < Values.size(); ++i)
            squares << Rect(20.0 * i, 0, 10, 10);
        return Objects(Relative, Fields, squares, Values);
    }

    std::unique_ptr<TableToolState> State;
};
