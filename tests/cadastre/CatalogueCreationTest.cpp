// "Создать каталог" in the main window with real map windows: the nine tables as GDAL and their
// headers show them, the dialog's memory, the window the catalogue opens in, and replacing a
// catalogue only when confirmed and only as a whole.
#include "CatalogueTestSupport.h"
#include "app/MainMapTestUtil.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/ObjectCounter.h"
#include "core/gui/TFormDlgMapProj.h"
#include "engine/Map.h"

#include <QComboBox>
#include <QLabel>
#include <stdexcept>

using namespace cadastretest;

namespace {

// The same word is searched for as raw CP1251 bytes in the saved ".dat" file, so changing it means
// changing that byte string too.
const QString Cyrillic = QStringLiteral("Иванов");

// Null when no map window is active or the active one is of another class; the tests stop on a
// null before using it.
TFormMainMap* ActiveMap(TFormMain& Form)
{
    return dynamic_cast<TFormMainMap*>(Form.ActiveMapWindow());
}

} // namespace

// The scripts for the dialogs are queued first and the action is triggered once. When the trigger
// returns, the test checks the files through GDAL, then the raw headers, then the window. The
// read-only checks come first because issuing a number and adding a point change the tables.
TEST_F(CatalogueWindowTest, AnyNameInAnEmptyFolderMakesTheNineTablesOpenedInANewZoomedWindow)
{
    const QString folder = Folder(QStringLiteral("catalogue"));
    TFormMain form;
    testsupport::DialogScripts dialogs;
    // The projection chosen in the dialog: the first of the UTM group of the program's catalogue.
    CatalogueProjection(QStringLiteral("0,7"));
    // The condition on utmGroup keeps the first match while the loop runs on to the end. The index
    // is used twice, for the expected projection and for the combo box of the picker, so both must
    // list the groups in the same order.
    int utmGroup = -1;
    for (int i = 0; i < ProjectionCatalogue.size(); ++i)
        if (utmGroup < 0 && ProjectionCatalogue.at(i).Name.startsWith(QStringLiteral("UTM")))
            utmGroup = i;
    // With no UTM group the index would stay -1 and the next line would read outside the list.
    ASSERT_GE(utmGroup, 0);
    const mxProjection utm = ProjectionCatalogue.at(utmGroup).Projections.at(0);
    // Both expected texts come from ProjectionClause itself, so the dialog is compared with the
    // clause of a projection and not with a text typed in here.
    QString defaultClause;
    ProjectionClause(DefaultProjection, defaultClause);
    QString utmClause;
    ProjectionClause(utm, utmClause);

    // This script is queued before the picker's because the picker opens from inside it, during
    // FieldPick(1). The line after FieldPick therefore sees the projection already chosen. The
    // lambda holds the locals by reference, which works because the trigger below runs it before
    // the test ends.
    dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Создание кадастрового каталога"));
        auto* b0 = qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")));
        auto* b1 = qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B1")));
        // An ASSERT inside the lambda leaves just the lambda, not the test; here it keeps the null
        // pointers below from being used.
        ASSERT_TRUE(b0 && b1);
        EXPECT_EQ(FormDialog->FieldLabel(QStringLiteral("B0"))->text(),
                  QStringLiteral("Сохранить каталог в"));
        EXPECT_EQ(FormDialog->FieldLabel(QStringLiteral("B1"))->text(), QStringLiteral("Проекция"));
        EXPECT_EQ(b0->text(), QStringLiteral("cadastre.tab"));
        EXPECT_EQ(b1->text(), defaultClause);
        EXPECT_EQ(FormDialog->SaveDialog1.Filter,
                  QStringLiteral("Таблицы Mapinfo (cadastre.tab)|cadastre.tab"));
        EXPECT_EQ(FormDialog->SaveDialog1.DefaultExt, QStringLiteral("tab"));
        // The name differs from cadastre.tab on purpose: the folder must count and the name must
        // not, which the file list below proves.
        b0->setText(folder + QStringLiteral("/x.tab"));
        FormDialog->FieldPick(1);
        EXPECT_EQ(b1->text(), utmClause);
        FormDialog->BSave->click();
    });
    dialogs.Then([&](QDialog& d) {
        auto& picker = static_cast<TFormDlgMapProj&>(d);
        // Just the group is set here. The expected clause is that of Projections.at(0), so saving
        // straight away must give the group's first projection.
        picker.ComboBoxCoordSys->setCurrentIndex(utmGroup);
        picker.BSave->click();
    });
    form.Action(QStringLiteral("ACT_CAD_CATALOG_CREATE"))->trigger();
    // Zero pending scripts proves that both dialogs opened. In the next check value(0) yields an
    // empty message when the list is empty, so building the failure text is harmless.
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();

    // Exactly the nine file sets; no table of the chosen name, nothing temporary.
    EXPECT_EQ(FilesIn(folder), CatalogueFileNames());

    // The headers: the fields in order with their types, CP1251, no index.
    const QStringList dilanka = {"nnn Integer",           "obj_id Integer",     "parent_id Integer",
                                 "erase_id Integer",      "fio Char (100)",     "address Char (100)",
                                 "code_shifr Char (100)", "code_ci Char (100)", "cadnum Char (20)",
                                 "obj_sq Char (20)",      "obj_perim Char (20)"};
    EXPECT_EQ(TabHeaderFields(folder + QStringLiteral("/dilanka_cdb.tab")), dilanka);
    const QStringList ogr = TabHeaderFields(folder + QStringLiteral("/ogranichenie_cdb.tab"));
    // The size is asserted before at() is used, since at() must not be given an index past the
    // end. The positions checked frame two blocks of 17 fields, 13 to 29 with the prefix "pi_" and
    // 30 to 46 without it; with the 13 fields before them and the 2 measures after them that makes
    // 49.
    ASSERT_EQ(ogr.size(), 49);
    EXPECT_EQ(ogr.at(13), QStringLiteral("pi_person_jur_phiz Char (3)"));
    EXPECT_EQ(ogr.at(29), QStringLiteral("pi_person_grazhdanstvo Char (50)"));
    EXPECT_EQ(ogr.at(30), QStringLiteral("jur_phiz Char (3)"));
    EXPECT_EQ(ogr.at(46), QStringLiteral("grazhdanstvo Char (50)"));
    EXPECT_EQ(ogr.at(47), QStringLiteral("obj_sq Char (20)"));
    EXPECT_EQ(ogr.at(48), QStringLiteral("obj_perim Char (20)"));
    const QStringList smezh = TabHeaderFields(folder + QStringLiteral("/smezhiniki_cdb.tab"));
    ASSERT_EQ(smezh.size(), 28);
    // mid(24) of 28 fields is the last four, 24 to 27, so this also fixes that nothing follows
    // them.
    EXPECT_EQ(smezh.mid(24),
              QStringList({"pt_x Char (20)", "pt_y Char (20)", "L_1 Char (2)", "L_2 Char (2)"}));
    EXPECT_EQ(smezh.at(7), QStringLiteral("jur_phiz Char (3)"));
    EXPECT_EQ(TabHeaderFields(folder + QStringLiteral("/tohki_cdb.tab")),
              QStringList({"nnn Integer", "parent_id Integer", "parent_node Char (10)", "pt_vis Logical",
                           "pt_name Char (20)", "pt_x Char (20)", "pt_y Char (20)"}));
    EXPECT_EQ(TabHeaderFields(folder + QStringLiteral("/cadastre.tab")), QStringList({"nnn Integer"}));
    EXPECT_EQ(TabHeaderFields(folder + QStringLiteral("/kvartal_cdb.tab")).size(), 7);
    EXPECT_EQ(TabHeaderFields(folder + QStringLiteral("/ugodie_cdb.tab")).size(), 8);
    EXPECT_EQ(TabHeaderFields(folder + QStringLiteral("/uzly_cdb.tab")),
              QStringList({"nnn Integer", "parent_id Integer"}));
    EXPECT_EQ(TabHeaderFields(folder + QStringLiteral("/dliny_cdb.tab")),
              QStringList({"nnn Integer", "parent_id Integer", "parent_rel Char (3)"}));

    // GDAL gives an empty table no coordinate system (it has no geometry column); the empty tables
    // of one system have the same ".map" file, and the counter's first point shows that system.
    QFile cadastreMap(folder + QStringLiteral("/cadastre.map"));
    // Read before any number is issued: the first number puts a point into cadastre.tab, and from
    // then on its ".map" file could no longer serve as the pattern for an empty table.
    ASSERT_TRUE(cadastreMap.open(QIODevice::ReadOnly));
    const QByteArray emptyMap = cadastreMap.readAll();
    for (const char* title : {"cadastre", "kvartal_cdb", "dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb",
                              "smezhiniki_cdb", "tohki_cdb", "uzly_cdb", "dliny_cdb"}) {
        SCOPED_TRACE(title);
        const QString tab = folder + QLatin1Char('/') + QLatin1String(title) + QStringLiteral(".tab");
        const QString header = TabHeader(tab);
        EXPECT_TRUE(header.contains(QStringLiteral("Charset \"WindowsCyrillic\""))) << header.toStdString();
        EXPECT_FALSE(header.contains(QStringLiteral("Index"))) << header.toStdString();
        const GdalTable t = ReadWithGdal(tab);
        // Having no rows counts as a result just for a table GDAL could open.
        ASSERT_TRUE(t.Opened);
        EXPECT_TRUE(t.Rows.isEmpty());
        QFile map(folder + QLatin1Char('/') + QLatin1String(title) + QStringLiteral(".map"));
        ASSERT_TRUE(map.open(QIODevice::ReadOnly));
        EXPECT_EQ(map.readAll(), emptyMap);
    }

    // A new window showing the catalogue, zoomed to 5 paper widths in metres.
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* map = ActiveMap(form);
    ASSERT_NE(map, nullptr);
    TMapXLayer* cadastre = map->FindRecord(QStringLiteral("cadastre"));
    ASSERT_NE(cadastre, nullptr);
    EXPECT_TRUE(cadastre->IsCatalogue);
    EXPECT_TRUE(map->FindRecord(QStringLiteral("dliny_cdb")));
    // The unit is checked along with the zoom because 5 * PaperWidth() is a distance in metres and
    // the bare number would mean something else in another unit.
    EXPECT_EQ(map->Map().MapUnit(), engine::unit::Meter);
    EXPECT_NEAR(map->Map().Zoom(), 5 * map->Map().PaperWidth(), 1e-6);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/cadastre.wait")));
    int number = 0;
    // The new counter table has no row, and the first number issued is 1. GDAL reads the file
    // right after the call with no save in between, so the number must already be on disk when
    // IssueObjectNumber returns.
    ASSERT_TRUE(IssueObjectNumber(*map, number));
    EXPECT_EQ(number, 1);
    const GdalTable counter = ReadWithGdal(folder + QStringLiteral("/cadastre.tab"));
    ASSERT_EQ(counter.Rows.size(), 1);
    EXPECT_EQ(counter.Rows.first(), QStringList{QStringLiteral("1")});
    ASSERT_TRUE(counter.Srs);
    OGRSpatialReference expected;
    // The expected system is built by GDAL from the clause the dialog showed, which ties the file
    // on disk to the projection picked and not to the default one.
    ASSERT_EQ(expected.importFromMICoordSys(utmClause.toLatin1().constData()), OGRERR_NONE);
    EXPECT_TRUE(counter.Srs->IsSame(&expected));

    // Values written in Cyrillic reach the file in CP1251; a logical written "1" reads "T" in GDAL.
    TMapXLayer* points = map->FindRecord(QStringLiteral("tohki_cdb"));
    ASSERT_NE(points, nullptr);
    map->BeginUpdate();
    // The row is written under the key of the stored feature that AddFeature returns, not of the
    // square passed in. The values follow the field order checked above: nnn 0, parent_id 7,
    // parent_node "1_2", pt_vis, pt_name, pt_x, pt_y.
    engine::Feature added = points->Layer->AddFeature(mainmaptest::Square(map->Map(), 10, 10, 5, 0xFF));
    points->Layer->WriteRowData(added.FeatureKey(),
                                {0, 7, QStringLiteral("1_2"), CatalogueLogicalValue(true), Cyrillic,
                                 QStringLiteral("10.00"), QStringLiteral("10.00")});
    map->EndUpdate();
    // The window's own dataset gives the logical as "1", while GDAL shows the same value as "T"
    // once the table is saved.
    EXPECT_EQ(CatalogueLogicalText(points->GetDataset()->Value(added, QStringLiteral("pt_vis"))), "1");
    map->SaveTables(points);
    const GdalTable saved = ReadWithGdal(folder + QStringLiteral("/tohki_cdb.tab"));
    ASSERT_EQ(saved.Rows.size(), 1);
    EXPECT_EQ(saved.Rows.first().at(3), QStringLiteral("T"));
    EXPECT_EQ(saved.Rows.first().at(4), Cyrillic);
    // GDAL decodes the text by the charset in the header, so the bytes themselves are looked at as
    // well: six letters, six bytes.
    QFile dat(folder + QStringLiteral("/tohki_cdb.dat"));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dat.readAll().contains(QByteArray("\xC8\xE2\xE0\xED\xEE\xE2"))); // "Иванов" in CP1251

    // The next use offers the last choice; Cancel makes nothing.
    const auto before = FolderBytes(folder);
    dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")))->text(),
                  folder + QStringLiteral("/x.tab"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B1")))->text(),
                  utmClause);
        d.reject();
    });
    form.Action(QStringLiteral("ACT_CAD_CATALOG_CREATE"))->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(FolderBytes(folder), before);
}

// The counterpart of the new window case: an open window keeps its own layers and its zoom and
// gains the catalogue's.
TEST_F(CatalogueWindowTest, WithAMapWindowActiveTheCatalogueJoinsItUnzoomed)
{
    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 0, 0, 100, 0x0000FF);
    TFormMain form;
    form.OpenFiles({plots}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* map = ActiveMap(form);
    ASSERT_NE(map, nullptr);
    // Read before the catalogue is made; the comparison at the end is for the same value, since no
    // zooming at all is expected here.
    const double zoom = map->Map().Zoom();

    const QString folder = Folder(QStringLiteral("catalogue"));
    testsupport::DialogScripts dialogs;
    TriggerCreateCatalogue(form, dialogs, folder + QStringLiteral("/cadastre.tab"));
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    EXPECT_EQ(form.MapWindows().size(), 1);
    EXPECT_TRUE(map->FindRecord(QStringLiteral("cadastre")));
    EXPECT_TRUE(map->FindRecord(QStringLiteral("kvartal_cdb")));
    EXPECT_TRUE(map->FindRecord(QStringLiteral("plots")));
    EXPECT_DOUBLE_EQ(map->Map().Zoom(), zoom);
    // Reading the counter of a catalogue without a counter row gives 0 and uses up no number, so
    // the next number issued is still 1.
    EXPECT_EQ(ReadObjectCounter(*map), 0);
    int number = 0;
    ASSERT_TRUE(IssueObjectNumber(*map, number));
    EXPECT_EQ(number, 1);
}

// Four attempts on one catalogue: two cancelled, one failing midway, one confirmed. After each of
// the first three the folder must match the bytes saved in "old".
TEST_F(CatalogueWindowTest, AnExistingCatalogueIsReplacedOnlyWhenConfirmedAndOnlyWhole)
{
    const QString folder = Folder(QStringLiteral("catalogue"));
    const QString cadastreFile = folder + QStringLiteral("/cadastre.tab");
    TFormMain form;
    testsupport::DialogScripts dialogs;
    TriggerCreateCatalogue(form, dialogs, folder + QStringLiteral("/cadastre.tab"));
    TFormMainMap* map = ActiveMap(form);
    ASSERT_NE(map, nullptr);
    int number = 0;
    // Reserving 7 numbers returns the first of them, 1, and leaves the counter at the last, 7.
    // That makes the old catalogue differ from an empty one, so a replacement could not pass
    // unnoticed.
    ASSERT_TRUE(ReserveObjectNumbers(*map, 7, number));
    EXPECT_EQ(number, 1);
    ASSERT_EQ(ReadObjectCounter(*map), 7);
    Messages.Clear();
    // The snapshot has to follow the reservation, or the counter's own row would show up as a
    // difference.
    const auto old = FolderBytes(folder);
    const QString question = QStringLiteral("Файл: \"%1\" существует. Перезаписать?").arg(cadastreFile);

    // "x.tab" does not exist, so the dialog asked nothing: the question names cadastre.tab.
    Messages.Answer(platform::MessageButton::Cancel);
    TriggerCreateCatalogue(form, dialogs, folder + QStringLiteral("/x.tab"));
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question).first().Text, question);
    EXPECT_EQ(FolderBytes(folder), old);

    // cadastre.tab chosen: the dialog's own check asks, and only once.
    Messages.Clear();
    // The clearing above drops the question of the first attempt; without it the count below would
    // be 2.
    Messages.Answer(platform::MessageButton::Cancel);
    TriggerCreateCatalogue(form, dialogs, cadastreFile);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), 1);
    EXPECT_EQ(FolderBytes(folder), old);

    // A failure made at the sixth table leaves the old catalogue as it was.
    Messages.Clear();
    // The hook gets the index of a table counted from 0, so 5 is the sixth. By then five tables
    // have passed it, and none of them may reach the old files. The text of the exception is what
    // the error message shows after "Ошибка:".
    CatalogueTableStagedHook = [](int Index) {
        if (Index == 5)
            throw std::runtime_error("диск полон");
    };
    Messages.Answer(platform::MessageButton::Yes);
    TriggerCreateCatalogue(form, dialogs, folder + QStringLiteral("/x.tab"));
    // Reset at once, since the confirmed creation further down would otherwise fail at the same
    // table.
    CatalogueTableStagedHook = nullptr;
    const auto errors = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().Text,
              QStringLiteral("Операция: Создание каталога, создание таблицы\rОшибка: диск полон"));
    EXPECT_EQ(FolderBytes(folder), old);
    EXPECT_EQ(ReadObjectCounter(*map), 7);

    // Confirmed: nine empty tables, while this window shows the old catalogue.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    TriggerCreateCatalogue(form, dialogs, folder + QStringLiteral("/x.tab"));
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty())
        << Messages.OfKind(platform::MessageKind::Error).value(0).Text.toStdString();
    EXPECT_EQ(FilesIn(folder), CatalogueFileNames());
    EXPECT_TRUE(ReadWithGdal(cadastreFile).Rows.isEmpty());
    // The window was open all along, and its counter drops from 7 to 0 with the files. The next
    // number is therefore 1 and not 8, so the window has taken over the new table.
    EXPECT_EQ(ReadObjectCounter(*map), 0);
    ASSERT_TRUE(IssueObjectNumber(*map, number));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(form.MapWindows().size(), 1);
}

TEST_F(CatalogueWindowTest, EveryAnnouncedTableIsReleasedWhateverWayTheCreationEnds)
{
    const QString folder = Folder(QStringLiteral("catalogue"));
    // -1 stands for no failure and comes first, because the failing runs are checked against the
    // catalogue it leaves.
    for (int failAt : {-1, 0, 5, 8}) {
        SCOPED_TRACE(failAt);
        mainmaptest::MainStandIn main;
        static int failing;
        // Assigned apart from the declaration: a static is initialised once, so an initialiser
        // would keep -1 for all the runs. Being static also lets the lambda read it without a
        // capture.
        failing = failAt;
        CatalogueTableStagedHook = [](int Index) {
            if (Index == failing)
                throw std::runtime_error("сбой");
        };
        const bool made = CreateCatalogueTables(&main, folder, DefaultProjection);
        CatalogueTableStagedHook = nullptr;
        EXPECT_EQ(made, failAt < 0);
        const auto watch = main.Of(WM_MAIN_WATCH_TABLES);
        // A table is announced before its hook is called, so the failing one counts too. A failure
        // at 5 gives 6 announcements and 12 messages, the first 6 announcing and the other 6
        // releasing.
        const int announced = failAt < 0 ? 9 : failAt + 1;
        ASSERT_EQ(watch.size(), 2 * announced);
        for (int i = 0; i < announced; ++i) {
            EXPECT_EQ(watch.at(i).LParam, 0);
            const QString table = watch.at(i).Text;
            int released = 0;
            // The second half is searched as a whole, so the releases may come in another order
            // than the announcements.
            for (int j = announced; j < watch.size(); ++j)
                released += watch.at(j).LParam == 1 && watch.at(j).Text == table ? 1 : 0;
            EXPECT_EQ(released, 1) << table.toStdString();
        }
        // Even a failure at index 8, with all nine tables announced, must report no file as
        // rewritten.
        EXPECT_EQ(main.Count(WM_TABLE_FILE_REWRITTEN), failAt < 0 ? 9 : 0);
        EXPECT_TRUE(main.WatchRunning);
        // The first run made the catalogue; the failing ones leave it and nothing temporary.
        EXPECT_EQ(FilesIn(folder), CatalogueFileNames());
    }
}
