// Shapefile and MIF import and export run from the main window's actions: shapefiles made by
// GDAL with Cyrillic values, tables compared object by object after a round trip.
#include "TableToolCommandsSupport.h"

#include "documents/TFormGetTables.h"
#include "engine/storage/MapInfoTable.h"

#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <cpl_string.h>

namespace {

// A shapefile of Names.size() squares with a text field "name" and a real "area", in CP1251.
void WriteShape(const QString& Path, const QStringList& Names, double X0)
{
    // Registration has to precede the lookup by name, which otherwise returns null.
    engine::RegisterGdalDrivers();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    // A failed ASSERT leaves only this helper. The calling test runs on and fails later on the
    // missing or partial shapefile.
    ASSERT_NE(driver, nullptr);
    // The smart pointer closes the dataset when the function returns, and this finishes the files
    // on disk. A test can therefore import the shapefile straight after the call.
    GDALDatasetUniquePtr ds(driver->Create(Path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(ds);
    CPLStringList lco;
    // GDAL takes field text as UTF-8 and, with this option, converts it to CP1251 when it writes
    // the .dbf.
    lco.SetNameValue("ENCODING", "CP1251");
    OGRLayer* layer = ds->CreateLayer("t", nullptr, wkbPolygon, lco.List());
    ASSERT_NE(layer, nullptr);
    OGRFieldDefn name("name", OFTString);
    name.SetWidth(40);
    layer->CreateField(&name);
    OGRFieldDefn area("area", OFTReal);
    area.SetWidth(12);
    // Two decimals are stored, so an area of 10 reads back as the text "10.00".
    area.SetPrecision(2);
    layer->CreateField(&area);
    for (int i = 0; i < Names.size(); ++i) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField(0, Names[i].toUtf8().constData());
        f.SetField(1, 10.0 * (i + 1));
        // The squares are 10 wide and start 20 apart, so they never touch. With X0 = 100 the first
        // spans 100..110 and the second 120..130.
        const double x = X0 + 20.0 * i;
        OGRPolygon poly;
        OGRLinearRing ring;
        // The points run clockwise, as the shapefile format wants for an outer ring, and the last
        // repeats the first to close it.
        ring.addPoint(x, 0);
        ring.addPoint(x, 10);
        ring.addPoint(x + 10, 10);
        ring.addPoint(x + 10, 0);
        ring.addPoint(x, 0);
        // addRing and SetGeometry both store copies, so the local ring, polygon and feature may go
        // out of scope on each pass.
        poly.addRing(&ring);
        f.SetGeometry(&poly);
        ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
}

// Every live row of a table through the engine.
QList<engine::Record> Rows(const QString& Path)
{
    QList<engine::Record> rows;
    auto t = engine::MapInfoTable::Open(Path, false);
    t->ForEachRow([&](int, const engine::Record& r) {
        // The record is copied into the list, so the result stays usable after the table is closed
        // at the end of the function.
        rows << r;
        return true;
    });
    return rows;
}

} // namespace

TEST_F(TableToolCommands, ShapeImportMergesIntoTheFirstTableAndOpensOnlyIt)
{
    auto form = EmptyMain();
    const QString b = Scratch.file(QStringLiteral("Бета.shp"));
    const QString a = Scratch.file(QStringLiteral("альфа.shp"));
    const QString c = Scratch.file(QStringLiteral("в.shp"));
    WriteShape(b, {QStringLiteral("Б1"), QStringLiteral("Б2")}, 100);
    WriteShape(a, {QStringLiteral("Аист")}, 0);
    WriteShape(c, {QStringLiteral("Ворона")}, 200);
    // B0 takes several files joined by semicolons. Here they are given as Бета, альфа, в, which is
    // not their alphabetical order.
    FillParameters({{"B0", b + ";" + a + ";" + c}}, {{"B1", true}});
    Trigger(*form, "ACT_IMPORT_SHP");

    EXPECT_EQ(Texts(platform::MessageKind::Information),
              QStringList{QStringLiteral("Всего файлов обработано: 3\rИз них с ошибками: 0\r")});
    const QString main = Scratch.file(QStringLiteral("альфа.tab"));
    // The rows follow the file names sorted without regard to case: альфа, Бета, в. A plain
    // comparison of character codes would put the capital Б first and make Бета the target.
    EXPECT_EQ(GdalColumn(main, "name"), (QStringList{"Аист", "Б1", "Б2", "Ворона"}));
    // WriteShape numbers the areas anew in each file, so 20.00 occurs only for Б2, the second
    // square of its file. This shows that values stayed with their rows.
    EXPECT_EQ(GdalColumn(main, "area"), (QStringList{"10.00", "10.00", "20.00", "10.00"}));
    // The merged sources must leave no tables of their own, only the common one.
    EXPECT_FALSE(QFileInfo::exists(Scratch.file(QStringLiteral("Бета.tab"))));
    EXPECT_FALSE(QFileInfo::exists(Scratch.file(QStringLiteral("в.tab"))));
    // The raw bytes of the table are CP1251.
    EXPECT_TRUE(ReadGdal(main).Fields.contains(QStringLiteral("name:String:40")));
    ASSERT_EQ(Maps(*form).size(), 1);
    EXPECT_EQ(DataLayerNames(Maps(*form)[0]->Map()), QStringList{QStringLiteral("альфа")});
    // Files whose names start with a tilde are leftovers of the work, and none may remain after
    // the import.
    EXPECT_TRUE(QDir(Scratch.path()).entryList({QStringLiteral("~*")}, QDir::Files).isEmpty());
}

TEST_F(TableToolCommands, QuietShapeImportListsABrokenFileAndRemovesItsTarget)
{
    auto form = EmptyMain();
    const QString good = Scratch.file(QStringLiteral("good.shp"));
    WriteShape(good, {QStringLiteral("Ок")}, 0);
    const QString broken = Scratch.file(QStringLiteral("broken.shp"));
    // A shapefile starts with a fixed file code, which 300 bytes of 7 do not contain. The file
    // exists, so the dialog accepts it, and it fails only when it is read.
    testsupport::writeBytes(broken, QByteArray(300, '\x07'));
    FillParameters({{"B0", good + ";" + broken}}, {{"B2", true}});
    Trigger(*form, "ACT_IMPORT_SHP");

    const QString brokenTab = Scratch.file(QStringLiteral("broken.tab"));
    // In a quiet run the failure raises no question. It is counted in the closing message, and the
    // path of the target table is listed after the totals.
    EXPECT_EQ(Texts(platform::MessageKind::Information),
              QStringList{QStringLiteral("Всего файлов обработано: 2\rИз них с ошибками: 1\r") + brokenTab +
                          QStringLiteral("\r")});
    EXPECT_TRUE(Texts(platform::MessageKind::Question).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(brokenTab));
    // The broken file does not stop the run or harm the result of the good one.
    EXPECT_EQ(GdalColumn(Scratch.file(QStringLiteral("good.tab")), "name"),
              QStringList{QStringLiteral("Ок")});
}

TEST_F(TableToolCommands, ShapeImportAsksBeforeReplacingAndReportsAMissingSource)
{
    auto form = EmptyMain();
    const QString kept = Scratch.file(QStringLiteral("kept.shp"));
    WriteShape(kept, {QStringLiteral("новое")}, 0);
    // The table already standing at the import target holds another value than the shapefile, so
    // an overwrite would show at once.
    const QString keptTab = NamedTable(QStringLiteral("kept.tab"),
                                       [] {
                                           engine::Fields f;
                                           f.AddStringField(QStringLiteral("name"), 10);
                                           return f;
                                       }(),
                                       {{QStringLiteral("старое")}});
    QByteArray before;
    {
        // The file is read in a block of its own, so that it is closed again before the import
        // runs.
        QFile f(keptTab);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    const QString missing = Scratch.file(QStringLiteral("missing.shp"));
    const QString missingTab = Scratch.file(QStringLiteral("missing.tab"));
    // The parameter dialog checks that its files exist: the source goes after that check.
    testsupport::writeBytes(missing, "x");
    // Saving comes first, while the file still exists, and the removal second. In the reverse
    // order the dialog would refuse the path and the import would never start.
    Dialogs.Then([&](QDialog&) {
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")))
            ->setText(kept + ";" + missing);
        FormDialog->BSave->click();
        QFile::remove(missing);
    });
    // The answers are used in the order of the questions, and these follow the order of the files
    // in B0.
    Messages.Answer(platform::MessageButton::No); // keep kept.tab
    Messages.Answer(platform::MessageButton::Ok); // go on after the missing source
    Trigger(*form, "ACT_IMPORT_SHP");

    const QStringList questions = Texts(platform::MessageKind::Question);
    // The two questions are indexed next, so a wrong count has to end the test here.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0], QStringLiteral("Файл существует: \"") + QFileInfo(keptTab).absoluteFilePath() +
                                QStringLiteral("\"\rПерезаписать его?"));
    EXPECT_EQ(questions[1], QStringLiteral("Операция: Импорт ESRI Shape \"") + missingTab +
                                QStringLiteral("\"\rОшибка: Открыть исходный файл.\r\rПродолжить?"));
    QFile f(keptTab);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The bytes compared above are those of the .tab file alone, so the stored value is read back
    // as well.
    EXPECT_EQ(GdalColumn(keptTab, "name"), QStringList{QStringLiteral("старое")});
    // Both files count as processed. Neither the declined overwrite nor the failure already
    // answered in a question adds to the errors, unlike in the quiet run.
    EXPECT_EQ(Texts(platform::MessageKind::Information),
              QStringList{QStringLiteral("Всего файлов обработано: 2\rИз них с ошибками: 0\r")});
}

TEST_F(TableToolCommands, MifExportAndImportGiveBackTheTable)
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 20);
    fields.AddIntegerField(QStringLiteral("cnt"));
    fields.AddFloatField(QStringLiteral("area"));
    engine::Style region;
    region.SetRegionPattern(2);
    region.SetRegionColor(0x00FF00);
    region.SetRegionBorderColor(0x0000FF);
    engine::Style line;
    line.SetLineColor(0xFF0000);
    line.SetLineWidth(3);
    engine::Style symbol;
    symbol.SetSymbolType(0);
    symbol.SetSymbolCharacter(36);
    symbol.SetSymbolFontColor(0x00FFFF);
    engine::Style text;
    text.SetTextFontName(QStringLiteral("Arial"));
    text.SetTextFontSize(12);
    engine::Points linePoints;
    linePoints.AddXY(0, 50);
    linePoints.AddXY(30, 60);
    linePoints.AddXY(50, 40);
    // Objects and value rows are paired by position: the region gets "Участок", the line "Дорога",
    // the symbol "Столб" and the text "Подпись".
    const QString source = Objects(
        QStringLiteral("plan.tab"), fields,
        {Rect(0, 0, 10, 10, region), Factory.FeatureFactory().CreateLine(linePoints, line),
         Factory.FeatureFactory().CreateSymbol(engine::Point(5, 5), symbol),
         Factory.FeatureFactory().CreateText(engine::Point(7, 8), QStringLiteral("Надпись"), 0, text)},
        {{QStringLiteral("Участок"), 1, 1.5},
         {QStringLiteral("Дорога"), 2, 0.0},
         {QStringLiteral("Столб"), 3, 0.0},
         {QStringLiteral("Подпись"), 4, 0.0}});
    auto form = Open({source});
    const QString mif = Scratch.file(QStringLiteral("export/plan.mif"));
    QDir().mkpath(Scratch.file(QStringLiteral("export")));
    // The table list and then the file name are answered in the order in which the export asks for
    // them, and both must be queued before Trigger.
    Dialogs.Then([](QDialog& D) {
        auto& pick = dynamic_cast<TFormGetTables&>(D);
        ASSERT_EQ(pick.ListBoxFiles->count(), 1);
        pick.ListBoxFiles->item(0)->setSelected(true);
        pick.BOk->click();
    });
    ChooseFile(mif);
    Trigger(*form, "ACT_EXPORT_MIF");
    EXPECT_EQ(Texts(platform::MessageKind::Information),
              QStringList{QStringLiteral("Файл \"") + mif + QStringLiteral("\" успешно создан.")});

    const QString back = Scratch.file(QStringLiteral("back.tab"));
    // In this dialog B1 is the path of the target table, whereas in the shapefile import it is a
    // check box.
    FillParameters({{"B0", mif}, {"B1", back}});
    Trigger(*form, "ACT_IMPORT_MIF");
    // If the import failed there may be no table to read, so the test stops before opening it.
    ASSERT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join('|').toStdString();

    const QList<engine::Record> original = Rows(source);
    const QList<engine::Record> again = Rows(back);
    ASSERT_EQ(again.size(), original.size());
    // Rows are compared by index, so the round trip must keep their order as well as their
    // content.
    for (int i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i].Geometry, original[i].Geometry);
        // Styles are compared through the OGR string built for each row's own geometry, that is,
        // by what the string expresses for that kind of object.
        EXPECT_EQ(again[i].ObjectStyle.ToOgrStyleString(again[i].Geometry),
                  original[i].ObjectStyle.ToOgrStyleString(original[i].Geometry));
        EXPECT_EQ(again[i].Values, original[i].Values);
    }
    // The imported table opened beside the source.
    EXPECT_EQ(DataLayerNames(Map->Map()).size(), 2);
}

TEST_F(TableToolCommands, ShapeExportWritesTheUnsavedEditsWithCyrillicValues)
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 20);
    const QString source = NamedTable(QStringLiteral("parcels.tab"), fields,
                                      {{QStringLiteral("Первый")}, {QStringLiteral("Второй")}});
    auto form = Open({source});
    // Row 2 is changed in the open layer and not saved. The export must therefore read the layer:
    // the file on disk still says "Второй".
    LayerOf(QStringLiteral("parcels")).WriteRowData(2, {QStringLiteral("Изменён")});
    const QString shp = Scratch.file(QStringLiteral("parcels.shp"));
    Dialogs.Then([](QDialog& D) {
        auto& pick = dynamic_cast<TFormGetTables&>(D);
        pick.ListBoxFiles->item(0)->setSelected(true);
        pick.BOk->click();
    });
    ChooseFile(shp);
    Trigger(*form, "ACT_EXPORT_SHP");

    EXPECT_EQ(Texts(platform::MessageKind::Information),
              QStringList{QStringLiteral("Файл \"") + shp + QStringLiteral("\" успешно создан.")});
    EXPECT_EQ(GdalColumn(shp, "name"), (QStringList{"Первый", "Изменён"}));
    QFile cpg(Scratch.file(QStringLiteral("parcels.cpg")));
    ASSERT_TRUE(cpg.open(QIODevice::ReadOnly));
    // The .cpg file tells readers the code page of the .dbf. The whole content is compared, so
    // even a trailing line break would fail.
    EXPECT_EQ(cpg.readAll(), QByteArray("1251"));
    // The shared table itself is untouched.
    EXPECT_EQ(GdalColumn(source, "name"), (QStringList{"Первый", "Второй"}));

    // ogrinfo, an outside reader, sees the same values.
    QProcess ogrinfo;
    ogrinfo.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), shp});
    // The wait fails if ogrinfo cannot be started or runs longer than 20 seconds, so the test
    // needs the program on the search path.
    ASSERT_TRUE(ogrinfo.waitForFinished(20000));
    const QString out = QString::fromUtf8(ogrinfo.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("name (String) = Изменён"))) << out.toStdString();
}

TEST_F(TableToolCommands, ShapeExportRefusesAMixedTableAndLeavesNoFiles)
{
    engine::Points pts;
    pts.AddXY(0, 0);
    pts.AddXY(5, 5);
    // A shapefile holds a single kind of geometry, so a table with a region and a line cannot
    // become one.
    const QString source = Objects(QStringLiteral("mixed.tab"), engine::Fields(),
                                   {Rect(0, 0, 1, 1), Factory.FeatureFactory().CreateLine(pts)});
    auto form = Open({source});
    const QString shp = Scratch.file(QStringLiteral("mixed.shp"));
    Dialogs.Then([](QDialog& D) {
        auto& pick = dynamic_cast<TFormGetTables&>(D);
        pick.ListBoxFiles->item(0)->setSelected(true);
        pick.BOk->click();
    });
    ChooseFile(shp);
    Trigger(*form, "ACT_EXPORT_SHP");
    EXPECT_EQ(ErrorTexts(),
              QStringList{QStringLiteral("Операция: Экспорт ESRI Shape\rОшибка: Конвертировать слой.")});
    // The refusal must also clean up: no part of the shapefile and no file starting with a tilde
    // may stay in the folder.
    EXPECT_TRUE(
        QDir(Scratch.path())
            .entryList({QStringLiteral("*.shp"), QStringLiteral("*.dbf"), QStringLiteral("~*")}, QDir::Files)
            .isEmpty());
}
