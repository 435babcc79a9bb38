// Old cadastral projects written for the tests as another program leaves them: MapInfo tables
// written by GDAL (values in Windows-1251) and a ".wor" workspace in Windows-1251 with CRLF; the
// catalogue window of the catalogue tests with the exchange routines installed, and "Импорт из
// Mapinfo" run through its action with its dialogs answered.
#pragma once

#include "cadastre/CatalogueTestSupport.h"
#include "cadastre/GdalRows.h"
#include "cadastre/ObjectCounter.h"
#include "common/GdalTables.h"
#include "core/gui/TFormDlgEditFile.h"
#include "documents/TFormWorkspaceLocateFile.h"
#include "engine/support/Cp1251.h"
#include "engine/support/GdalDrivers.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/InstallExchange.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <ogr_geometry.h>

namespace oldprojecttest {

struct Field {
    const char* Name;
    OGRFieldType Type;
};

// One row of an old table: its object as WKT ("" for none) and its values in field order.
struct Row {
    QString Wkt;
    QStringList Values;
};

// A MapInfo table at Path written by GDAL in the catalogue tests' plan system (metres, no earth).
inline void WriteOldTable(const QString& Path, const QList<Field>& Fields, const QList<Row>& Rows)
{
    engine::RegisterGdalDrivers();
    QDir().mkpath(QFileInfo(Path).absolutePath());
    GDALDriver* driver = engine::GdalDriver("MapInfo File");
    ASSERT_NE(driver, nullptr);
    const char* dsOptions[] = {"ENCODING=CP1251", nullptr};
    std::unique_ptr<GDALDataset> ds(driver->Create(QFile::encodeName(Path).constData(), 0, 0, 0, GDT_Unknown,
                                                   const_cast<char**>(dsOptions)));
    ASSERT_NE(ds, nullptr) << Path.toStdString();
    const char* options[] = {"BOUNDS=-1000,-1000,9000,9000", "ENCODING=CP1251", nullptr};
    OGRLayer* layer = ds->CreateLayer("t", nullptr, wkbUnknown, const_cast<char**>(options));
    ASSERT_NE(layer, nullptr);
    for (const Field& f : Fields) {
        OGRFieldDefn defn(f.Name, f.Type);
        if (f.Type == OFTString)
            defn.SetWidth(50);
        ASSERT_EQ(layer->CreateField(&defn), OGRERR_NONE);
    }
    for (const Row& r : Rows) {
        OGRFeature feature(layer->GetLayerDefn());
        for (int i = 0; i < r.Values.size() && i < Fields.size(); ++i)
            feature.SetField(i, r.Values[i].toUtf8().constData());
        if (!r.Wkt.isEmpty()) {
            OGRGeometry* g = nullptr;
            const QByteArray wkt = r.Wkt.toUtf8();
            ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt.constData(), nullptr, &g), OGRERR_NONE)
                << r.Wkt.toStdString();
            feature.SetGeometryDirectly(g);
        }
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
}

// The rectangle from (X1, Y1) to (X2, Y2) as a WKT polygon.
inline QString Box(double X1, double Y1, double X2, double Y2)
{
    return QStringLiteral("POLYGON((%1 %2,%1 %4,%3 %4,%3 %2,%1 %2))").arg(X1).arg(Y1).arg(X2).arg(Y2);
}

// The fields of the old project's tables.
inline const QList<Field>& IndexFields()
{
    static const QList<Field> f{{"where_tabl", OFTString},    {"where_row", OFTInteger},
                                {"obj_id", OFTInteger},       {"parent_id", OFTInteger},
                                {"obj_hierarch", OFTInteger}, {"code_6zem", OFTString},
                                {"code_ci", OFTString}};
    return f;
}
inline const QList<Field>& AdjoinerFields()
{
    static const QList<Field> f{{"id", OFTInteger}, {"obj_id", OFTInteger}, {"name", OFTString},
                                {"L_1", OFTString}, {"L_2", OFTString},     {"pt_x", OFTString},
                                {"pt_y", OFTString}};
    return f;
}
inline const QList<Field>& PointFields()
{
    static const QList<Field> f{{"obj_id", OFTInteger}, {"pt_vis", OFTString}, {"pt_name", OFTString},
                                {"pt_x", OFTString},    {"pt_y", OFTString},   {"text_x", OFTString},
                                {"text_y", OFTString}};
    return f;
}

// One object of the old project: its index row and its graphic in the object table "plots".
struct OldObject {
    int ObjId;
    int ParentId;
    int Kind;
    QString Wkt;
    QString Code6zem;
    QString CodeCi;
    int Row = 0;                             // where_row; 0: its own row of "plots"
    QString Table = QStringLiteral("plots"); // where_tabl
};

// A workspace file: the lines in Windows-1251, each ended by CRLF.
inline QString WriteWorkspace(const QString& Path, const QStringList& Lines)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    EXPECT_TRUE(testsupport::writeBytes(
        Path, engine::Cp1251Encode(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
    return Path;
}

// The usual workspace of a project in Folder: every table opened under its alias.
inline QStringList ProjectWorkspaceLines()
{
    return {"!Workspace",
            "!Version 600",
            "!Charset WindowsCyrillic",
            "Open Table \"plots\" As plots Interactive",
            "Open Table \"регионы\" As регионы_oid Interactive",
            "Open Table \"смежники\" As смежники_pxy Interactive",
            "Open Table \"точки\" As точки_pxy Interactive",
            "Open Table \"м_границы\" As м_границы Interactive",
            "Open Table \"д_длины\" As д_длины Interactive",
            "Map From plots, м_границы"};
}

// The project's tables in Folder: the objects in "plots" (row by row, in order) and "регионы"
// (index rows in order), the adjoiners' and numbered points' rows, and the strips.
inline void WriteProject(const QString& Folder, const QList<OldObject>& Objects,
                         const QList<Row>& Adjoiners = {}, const QList<Row>& Points = {},
                         const QList<Row>& Strips = {})
{
    QList<Row> plots, index;
    for (const OldObject& o : Objects) {
        plots << Row{o.Wkt, {QString::number(o.ObjId)}};
        const int row = o.Row > 0 ? o.Row : int(plots.size());
        index << Row{QString(),
                     {o.Table, QString::number(row), QString::number(o.ObjId), QString::number(o.ParentId),
                      QString::number(o.Kind), o.Code6zem, o.CodeCi}};
    }
    ASSERT_NO_FATAL_FAILURE(WriteOldTable(Folder + "/plots.tab", {{"n", OFTInteger}}, plots));
    ASSERT_NO_FATAL_FAILURE(WriteOldTable(Folder + "/регионы.tab", IndexFields(), index));
    ASSERT_NO_FATAL_FAILURE(WriteOldTable(Folder + "/смежники.tab", AdjoinerFields(), Adjoiners));
    ASSERT_NO_FATAL_FAILURE(WriteOldTable(Folder + "/точки.tab", PointFields(), Points));
    ASSERT_NO_FATAL_FAILURE(WriteOldTable(Folder + "/м_границы.tab", {{"n", OFTInteger}}, Strips));
    ASSERT_NO_FATAL_FAILURE(
        WriteOldTable(Folder + "/д_длины.tab", {{"n", OFTInteger}}, {Row{"POINT(1 1)", {"1"}}}));
}

// The area enclosed by the first ring of Row's object (shoelace).
inline double RingArea(const cadastretest::GRow& Row)
{
    const QList<QPointF> ring = Row.Parts.value(0);
    double twice = 0;
    for (qsizetype i = 0; i + 1 < ring.size(); ++i)
        twice += ring[i].x() * ring[i + 1].y() - ring[i + 1].x() * ring[i].y();
    return std::abs(twice) / 2;
}

} // namespace oldprojecttest

// "Импорт из Mapinfo" in a main window on a new catalogue (counter 20).
class OldProjectTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        InstallExchange();
        ExchangeParams.LastOldWorkspaceFile.clear();
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(QStringLiteral("catalogue"), CatalogueFolder));
        ASSERT_NO_FATAL_FAILURE(OpenInNewMainWindow(CatalogueFolder, Form, W));
        ASSERT_TRUE(WriteObjectCounter(*W, 20));
        Old = Folder(QStringLiteral("old"));
    }
    void TearDown() override
    {
        Form.reset();
        CatalogueWindowTest::TearDown();
    }

    // The next dialog is the open dialog: it must start at Start (when given) and takes File.
    void ChooseWorkspace(const QString& File, const QString& Start = QString())
    {
        Dialogs.Then([File, Start](QDialog& D) {
            auto* f = qobject_cast<QFileDialog*>(&D);
            ASSERT_NE(f, nullptr) << D.objectName().toStdString();
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Открыть рабочий набор Mapinfo"));
            EXPECT_EQ(f->fileMode(), QFileDialog::ExistingFile);
            EXPECT_TRUE(f->nameFilters().value(0).contains(QStringLiteral("*.wor")))
                << f->nameFilters().join(";").toStdString();
            if (!Start.isEmpty()) {
                EXPECT_EQ(QFileInfo(f->selectedFiles().value(0)), QFileInfo(Start));
            }
            f->setDirectory(QFileInfo(File).absolutePath());
            f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(File).fileName());
            D.done(QDialog::Accepted);
        });
    }
    // The next dialog is "Выбрать таблицу с ...": the proposals are checked, Strip and Distance
    // typed when given, and the dialog accepted.
    void ChooseTables(const QString& ProposedStrip = QStringLiteral("м_границы"),
                      const QString& ProposedDistance = QStringLiteral("д_длины"))
    {
        Dialogs.Then([ProposedStrip, ProposedDistance](QDialog& D) {
            EXPECT_EQ(D.windowTitle(), QStringLiteral("Выбрать таблицу с ..."));
            QString strip, distance;
            FormDialog->GetFieldText(QStringLiteral("B0"), strip);
            FormDialog->GetFieldText(QStringLiteral("B1"), distance);
            EXPECT_EQ(strip, ProposedStrip);
            EXPECT_EQ(distance, ProposedDistance);
            FormDialog->BSave->click();
            if (D.isVisible())
                D.reject();
        });
    }
    // The next dialog is the report: its caption and text (lines joined by "\n") are kept.
    void ReadReport()
    {
        Dialogs.Then([this](QDialog& D) {
            ReportCaption = D.windowTitle();
            auto& viewer = dynamic_cast<TFormDlgEditFile&>(D);
            Report = viewer.Lines().join('\n');
            D.reject();
        });
    }
    void Import()
    {
        QAction* action = Form->Action(QStringLiteral("ACT_CAD_IMPORT_MAPINFO"));
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    // The names of the map's layers, lower case.
    QStringList MapLayerNames() const
    {
        QStringList names;
        for (int i = 1; i <= W->Map().Layers().Count(); ++i)
            names << W->Map().Layers().ItemPtr(i)->Name().toLower();
        return names;
    }
    // The rows of a catalogue table as GDAL reads them from the files of its layer.
    QList<cadastretest::GRow> Rows(const char* Table) const
    {
        TMapXLayer* layer = W->FindRecord(QString::fromLatin1(Table));
        EXPECT_NE(layer, nullptr) << Table;
        return layer ? cadastretest::ReadRows(layer->Layer->FileSpec()) : QList<cadastretest::GRow>();
    }
    // The counter as GDAL reads it from cadastre.tab.
    QString StoredCounter() const
    {
        const auto rows = cadastretest::ReadRows(CatalogueFolder + "/cadastre.tab");
        return rows.isEmpty() ? QString() : rows.first()["nnn"];
    }

    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
    QString CatalogueFolder;
    QString Old;
    testsupport::DialogScripts Dialogs;
    QString Report, ReportCaption;
};
