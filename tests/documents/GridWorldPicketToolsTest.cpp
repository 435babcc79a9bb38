// The grid commands, "tifw to tab" and the picket commands run from the main window's actions.
#include "TableToolCommandsSupport.h"
#include "app/mapwindow/MapFormAdapter.h"

#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/base/IniFiles.h"
#include "core/layers/LayerLookup.h"
#include "core/tables/PicketFiles.h"
#include "core/tables/TableFiles.h"
#include "documents/DocumentSettings.h"
#include "engine/support/Cp1251.h"

#include <cpl_string.h>
#include <optional>

namespace {

// A GeoTIFF-less TIFF image of Width x Height pixels written by GDAL.
void WriteTiff(const QString& Path, int Width, int Height)
{
    // GetDriverByName finds nothing until the drivers are registered.
    engine::RegisterGdalDrivers();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    ASSERT_NE(driver, nullptr);
    // The smart pointer closes the dataset at the end of the function, which completes the file.
    // No position is set, so the placement in the tests comes from the world file alone.
    GDALDatasetUniquePtr ds(driver->Create(Path.toUtf8().constData(), Width, Height, 1, GDT_Byte, nullptr));
    ASSERT_TRUE(ds);
}

// An unreadable file gives one marker line, so it cannot pass for an empty one. Empty lines are
// dropped, including the one after the final CRLF, so comparisons made with this helper do not
// notice blank lines.
QStringList FileLines(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    return engine::Cp1251Decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

TEST_F(TableToolCommands, CoordinateGridOpensItsTableInTheWindowAndDrawsThere)
{
    // The command is offered while a map window is open.
    auto form = Open({Table(QStringLiteral("base.tab"))});
    const QString path = Scratch.file(QStringLiteral("сетка.tab"));
    QList<TFormMainMap*> drawnOn;
    bool tableShown = false;
    // The drawing itself is replaced by a recorder. It looks for the table while the hook runs,
    // because a check after the command could not show that the layer was there before the drawing
    // began.
    MapWindowHooks().DrawCoordinateGrid = OnMapForm([&](TFormMainMap& W) {
        drawnOn << &W;
        tableShown = FindLayerByFile(W.FLayers, path) != nullptr;
    });
    // The answers are queued before the command is triggered, since the dialog runs inside
    // Trigger.
    FillParameters({{"B0", path}});
    Trigger(*form, "ACT_UTILS_GRID");
    ASSERT_EQ(Maps(*form).size(), 1);
    // The list holds exactly one window, so the grid was drawn once and in the window that was
    // already open.
    EXPECT_EQ(drawnOn, QList<TFormMainMap*>{Maps(*form)[0]});
    EXPECT_TRUE(tableShown);
    // The base table and the new grid table.
    EXPECT_EQ(DataLayerNames(Map->Map()).size(), 2);
    const GdalTable t = ReadGdal(path);
    ASSERT_EQ(t.Fields.size(), 1);
    // Fields are listed as name:type:width; only the name and type are fixed here, the width is
    // left open.
    EXPECT_TRUE(t.Fields[0].startsWith(QStringLiteral("nnn:Integer:"))) << t.Fields[0].toStdString();
    EXPECT_EQ(DocumentParams.CoordGridTableFile, path);
}

TEST_F(TableToolCommands, SheetGridDialogShowsTheRememberedBoundsEachTime)
{
    auto form = EmptyMain();
    mxProjection plan;
    // The last four numbers are the bounds of the projection, which the dialog shows in B4 to B7.
    plan.Params = QStringLiteral("0,7,100,200,300,400");
    ASSERT_TRUE(ParseProjectionParams(plan.Params, plan.CoordSys));
    DocumentParams.SheetGridProjection = plan;
    const QString path = Scratch.file(QStringLiteral("sheets.tab"));
    int drawn = 0;
    TFormMainMap* drawnOn = nullptr;
    MapWindowHooks().DrawSheetGrid = OnMapForm([&](TFormMainMap& W) {
        ++drawn;
        // The window is noted only if the table is already among its layers, so the later
        // comparison checks both the window and the order.
        if (FindLayerByFile(W.FLayers, path))
            drawnOn = &W;
    });
    // FormDialog is used while the dialog is up, so this must be called from inside a dialog
    // script.
    auto boundsShown = [] {
        QStringList texts;
        for (const char* name : {"B4", "B5", "B6", "B7"})
            texts << qobject_cast<QLineEdit*>(FormDialog->FieldControl(QLatin1String(name)))->text();
        return texts;
    };
    QStringList first, second;
    Dialogs.Then([&](QDialog&) {
        // The shown bounds are read before the script types over them.
        first = boundsShown();
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")))->setText(path);
        const char* typed[] = {"1", "2", "3", "4"};
        // Fields B4 to B7 receive 1 to 4, so B4 ends up as SheetGridMinX and B7 as SheetGridMaxY.
        for (int i = 0; i < 4; ++i)
            qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B%1").arg(i + 4)))
                ->setText(QLatin1String(typed[i]));
        FormDialog->BSave->click();
    });
    Trigger(*form, "ACT_UTILS_PLANSHETGRID");
    EXPECT_EQ(DocumentParams.SheetGridMinX, 1);
    EXPECT_EQ(DocumentParams.SheetGridMaxY, 4);
    EXPECT_EQ(drawn, 1);
    // Without a map window the table opened in a new one, and the grid was drawn there.
    ASSERT_EQ(Maps(*form).size(), 1);
    EXPECT_EQ(drawnOn, Maps(*form)[0]);
    const GdalTable t = ReadGdal(path);
    EXPECT_EQ(t.Fields, QStringList{QStringLiteral("nnn:String:50")});

    // The second dialog must show 100 to 400 again, taken from the projection, although 1 to 4
    // were saved a moment ago. It is cancelled, so the count of drawings stays at 1.
    Dialogs.Then([&](QDialog&) {
        second = boundsShown();
        FormDialog->BCancel->click();
    });
    Trigger(*form, "ACT_UTILS_PLANSHETGRID");
    const QStringList expected{"100", "200", "300", "400"};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(drawn, 1);
}

TEST_F(TableToolCommands, GridBySheetsWarnsWithoutTablesAndReportsFailingSheets)
{
    auto form = EmptyMain();
    QDir().mkpath(Scratch.file(QStringLiteral("empty")));
    // The grid file and then the folder of sheets are answered in advance, as the command asks for
    // both.
    ChooseFile(Scratch.file(QStringLiteral("grid.tab")));
    ChooseFolder(Scratch.file(QStringLiteral("empty")));
    Trigger(*form, "ACT_UTILS_GRID_FROM_TAB");
    EXPECT_EQ(Texts(platform::MessageKind::Warning), QStringList{QStringLiteral("Нет файлов tab.")});
    // The folder is found to hold no tables before anything is written, so no empty grid table is
    // left behind.
    EXPECT_FALSE(QFileInfo::exists(Scratch.file(QStringLiteral("grid.tab"))));

    // Drops the warning of the first run so that the texts below belong to the second run alone.
    Messages.Clear();
    // One sheet lies in a subfolder and the other directly in the root; both must be counted,
    // which shows that the search goes down the tree.
    const QString one = Table(QStringLiteral("sheets/a/one.tab"));
    const QString two = Table(QStringLiteral("sheets/two.tab"));
    QStringList added;
    MapWindowHooks().AddSheetOutline =
        OnMapForm([&](TFormMainMap&, TMapXLayer* Layer, const QString& Root, const QString& Sheet) {
            EXPECT_EQ(Layer->Name, QStringLiteral("grid"));
            EXPECT_EQ(QDir::cleanPath(Root), QDir::cleanPath(Scratch.file(QStringLiteral("sheets"))));
            added << QFileInfo(Sheet).fileName();
            if (Sheet.endsWith(QStringLiteral("two.tab"))) {
                // A hook that fails leaves its reason in LastMessage and returns false; the
                // command puts that reason into the error text checked below.
                LastMessage = QStringLiteral("не растр");
                return false;
            }
            return true;
        });
    ChooseFile(Scratch.file(QStringLiteral("grid.tab")));
    ChooseFolder(Scratch.file(QStringLiteral("sheets")));
    Messages.Answer(platform::MessageButton::Ok);
    Trigger(*form, "ACT_UTILS_GRID_FROM_TAB");
    EXPECT_EQ(Texts(platform::MessageKind::Question),
              QStringList{QStringLiteral("Найдено файлов: 2. Начать добавление?")});
    // Sorted because the order in which the sheets are visited is not part of the check.
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (QStringList{"one.tab", "two.tab"}));
    EXPECT_EQ(ErrorTexts(),
              QStringList{QStringLiteral("Операция: Сетка по проектам, добавление сетки\rОшибка: не растр")});
    EXPECT_EQ(ReadGdal(Scratch.file(QStringLiteral("grid.tab"))).Fields,
              QStringList{QStringLiteral("Name:String:50")});
    // Both sides are cleaned so that a trailing or doubled separator makes no difference.
    EXPECT_EQ(QDir::cleanPath(TabToGridSrcDir), QDir::cleanPath(Scratch.file(QStringLiteral("sheets"))));
    Q_UNUSED(one);
    Q_UNUSED(two);
}

TEST_F(TableToolCommands, WorldFilesBecomeRasterTablesAndFailuresAreListed)
{
    auto form = EmptyMain();
    // Each subfolder holds one case: decimal commas, decimal points with blank lines, two
    // candidate images, no image, and a table that already exists.
    const QString root = Scratch.file(QStringLiteral("images"));
    for (const char* dir : {"comma", "point", "both", "none", "old"})
        QDir().mkpath(root + "/" + dir);
    WriteTiff(root + "/comma/a.tif", 40, 20);
    // A world file holds the pixel width, two rotations, the pixel height and then X and Y. With
    // 0.5 units per pixel the 40 x 20 image spans 20 by 10, so X runs from 1000.25 to 1020.25 and
    // Y from 2000.75 down to 1990.75.
    testsupport::writeBytes(root + "/comma/a.tfw", "0,5\r\n0\r\n0\r\n-0,5\r\n1000,25\r\n2000,75\r\n");
    WriteTiff(root + "/point/b.tif", 40, 20);
    // The same values with decimal points and stray blank lines, so the table must equal that of
    // a.tif except for the file name.
    testsupport::writeBytes(root + "/point/b.tfw",
                            "\r\n0.5\r\n\r\n0\r\n0\r\n-0.5\r\n1000.25\r\n2000.75\r\n\r\n");
    WriteTiff(root + "/both/c.tif", 8, 4);
    // The world file has the .sdw ending, yet the table is expected to name c.tif and not this
    // file.
    testsupport::writeBytes(root + "/both/c.sid", "not an image");
    testsupport::writeBytes(root + "/both/c.sdw", "1\n0\n0\n-1\n10\n20\n");
    // There is no image beside this world file, so it is the one counted as failed and listed by
    // its path.
    testsupport::writeBytes(root + "/none/d.tfw", "1\n0\n0\n-1\n10\n20\n");
    WriteTiff(root + "/old/e.tif", 8, 4);
    testsupport::writeBytes(root + "/old/e.tfw", "1\n0\n0\n-1\n10\n20\n");
    // The content is no real table; it only shows afterwards whether the file was overwritten.
    testsupport::writeBytes(root + "/old/e.tab", "kept");

    ChooseFolder(root);
    Messages.Answer(platform::MessageButton::Ok); // start
    Messages.Answer(platform::MessageButton::No); // keep the existing raster table
    Trigger(*form, "ACT_UTILS_TIFW_TO_TAB");

    const QStringList questions = Texts(platform::MessageKind::Question);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0], QStringLiteral("Найдено файлов: 5. Начать добавление?"));
    EXPECT_EQ(questions[1], QStringLiteral("Найдено существующих таблиц привязки: 1. Перезаписать их?"));
    // Of the five world files a, b and c give tables and d fails. The kept table of e counts
    // neither as created nor as failed.
    EXPECT_EQ(Texts(platform::MessageKind::Information),
              QStringList{QStringLiteral("Завершено.\rСоздано: 3\rНе удалось: 1\r") + root + "/none/d.tfw"});
    const QStringList expectedA{"!table",
                                "!version 500",
                                "!charset WindowsCyrillic",
                                "Definition Table",
                                "FILE \"a.tif\"",
                                "Type \"RASTER\"",
                                "  (1000.25,2000.75) (0,0) Label \"A\",",
                                "  (1020.25,2000.75) (40,0) Label \"B\",",
                                "  (1000.25,1990.75) (0,20) Label \"C\",",
                                "  (1020.25,1990.75) (40,20) Label \"D\"",
                                "CoordSys NonEarth Units \"m\"",
                                "Units \"m\""};
    EXPECT_EQ(FileLines(root + "/comma/a.tab"), expectedA);
    QStringList expectedB = expectedA;
    // Index 4 is the FILE line, the only one that differs between the two tables.
    expectedB[4] = QStringLiteral("FILE \"b.tif\"");
    EXPECT_EQ(FileLines(root + "/point/b.tab"), expectedB);
    EXPECT_TRUE(FileLines(root + "/both/c.tab").contains(QStringLiteral("FILE \"c.tif\"")));
    EXPECT_FALSE(QFileInfo::exists(root + "/none/d.tab"));
    EXPECT_EQ(FileLines(root + "/old/e.tab"), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(QDir::cleanPath(TifwToTabSrcDir), QDir::cleanPath(root));

    Messages.Clear();
    QDir().mkpath(Scratch.file(QStringLiteral("bare")));
    ChooseFolder(Scratch.file(QStringLiteral("bare")));
    Trigger(*form, "ACT_UTILS_TIFW_TO_TAB");
    EXPECT_EQ(Texts(platform::MessageKind::Warning), QStringList{QStringLiteral("Нет файлов tifw|sdw|tfw.")});
}

TEST_F(TableToolCommands, PicketsOutsideTheProjectionAskAndTheTableOpensBeforeTheConstruction)
{
    auto form = EmptyMain();
    const QString source = Scratch.file(QStringLiteral("pts.csv"));
    // Both points lie far outside the bounds of 0 to 100 set below, which is what brings up the
    // question.
    testsupport::writeBytes(source, "1,5000.5,6000.25,10\r\n2,5001,6001,11\r\n");
    const QString table = Scratch.file(QStringLiteral("pts.tab"));
    mxProjection small;
    small.Params = QStringLiteral("0,7,0,0,100,100");
    ASSERT_TRUE(ParseProjectionParams(small.Params, small.CoordSys));
    DocumentParams.PicketsCsvProjection = small;
    // Stays empty unless the hook is called, so the later assertion also proves that the
    // construction was reached.
    std::optional<TPicketImportRun> run;
    bool open = false, editable = false;
    MapWindowHooks().ImportPickets = [&](MapWindowContext& W, const TPicketImportRun& Run) {
        run = Run;
        // Looked up inside the hook, because the table must already be open and writable when the
        // construction starts.
        TMapXLayer* rec = FindLayerByFile(W.LayerRecords(), table);
        open = rec != nullptr;
        editable = rec && !rec->ReadOnly;
    };
    FillParameters({{"B0", source}, {"B1", table}}, {{"B4", false}, {"B5", false}});
    QStringList again;
    // Answering Ok to the question brings the dialog back. This script records that the file names
    // and the unticked box were kept, then saves without a change, so the same projection raises
    // the same question again and Cancel lets the import go on.
    Dialogs.Then([&](QDialog&) {
        for (const char* name : {"B0", "B1"})
            again << qobject_cast<QLineEdit*>(FormDialog->FieldControl(QLatin1String(name)))->text();
        again << (FormDialog->FieldChecked(QStringLiteral("B4")) ? "on" : "off");
        FormDialog->BSave->click();
    });
    Messages.Answer(platform::MessageButton::Ok);     // another projection
    Messages.Answer(platform::MessageButton::Cancel); // go on with this one
    Trigger(*form, "ACT_GEOBUILD_PICKETS");

    const QString question = QStringLiteral(
        "Координата точки выходит за диапазон координат в указанной проекции.\rВыберите другую проекцию?");
    EXPECT_EQ(Texts(platform::MessageKind::Question), (QStringList{question, question}));
    EXPECT_EQ(again, (QStringList{source, table, "off"}));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->Kind, TPicketFileKind::Csv);
    EXPECT_EQ(run->SourceFile, source);
    EXPECT_EQ(run->TableFile, table);
    EXPECT_EQ(run->Style.SymbolCharacter(), RememberedParams.PicketsCsvStyle.SymbolCharacter());
    EXPECT_TRUE(open);
    EXPECT_TRUE(editable);
    // The default is an empty text, so a missing file or key would fail the comparison instead of
    // passing as 0.
    EXPECT_EQ(IniReadString(FindTableFile(table, QStringLiteral(".aaa")), QStringLiteral("PROPERTY"),
                            QStringLiteral("TableReadOnly"), QString()),
              QStringLiteral("0"));
    // The CSV import has a COD column that the TXT import in the next test does not have.
    EXPECT_EQ(ReadGdal(table).Fields,
              (QStringList{"Name:String:50", "X:Real:0", "Y:Real:0", "Z:Real:0", "COD:String:50"}));
    EXPECT_FALSE(DocumentParams.PicketsCsvReadOnly);
    EXPECT_EQ(DocumentParams.PicketsCsvSourceFile, source);
}

TEST_F(TableToolCommands, TxtPicketsTakeTheFilesPlanProjection)
{
    auto form = EmptyMain();
    const QString source = Scratch.file(QStringLiteral("pts.txt"));
    // number, tab, Y with a decimal comma, two blanks, X with a decimal comma, one blank, Z.
    testsupport::writeBytes(source, "7\t6000,5  5000,25 3\r\n");
    const QString table = Scratch.file(QStringLiteral("ptx.tab"));
    std::optional<TPicketImportRun> run;
    MapWindowHooks().ImportPickets = [&](MapWindowContext&, const TPicketImportRun& Run) { run = Run; };
    // Only the two file names are filled in. The check boxes are left as the dialog shows them,
    // and the table ends up marked read-only.
    FillParameters({{"B0", source}, {"B1", table}});
    Trigger(*form, "ACT_GEOBUILD_PICKETS2");
    // No projection was set by the test, and the absence of a question shows that the one used
    // already covers the point.
    EXPECT_TRUE(Texts(platform::MessageKind::Question).isEmpty());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->Kind, TPicketFileKind::Txt);
    EXPECT_EQ(run->SourceFile, source);
    EXPECT_EQ(run->TableFile, table);
    EXPECT_EQ(ReadGdal(table).Fields, (QStringList{"Name:String:50", "X:Real:0", "Y:Real:0", "Z:Real:0"}));
    EXPECT_EQ(IniReadString(FindTableFile(table, QStringLiteral(".aaa")), QStringLiteral("PROPERTY"),
                            QStringLiteral("TableReadOnly"), QString()),
              QStringLiteral("1"));
    // The plan projection holds the point.
    engine::CoordSys cs;
    // The projection is read back from the remembered parameters, so this also checks that the
    // import stored it there.
    ASSERT_TRUE(ProjectionToCoordSys(DocumentParams.PicketsTxtProjection, cs));
    EXPECT_TRUE(cs.Bounds().Contains(engine::Point(5000.25, 6000.5)));
}
