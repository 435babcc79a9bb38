// "Импорт из Mapinfo" through its action in the real main window: old projects written by GDAL, the
// catalogue read back through GDAL, the report read from the text window.
#include "OldProjectTestSupport.h"

#include "cadastre/CatalogueRowKeeper.h"
#include "core/tables/ObjectCounterLock.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/OpenTable.h"
#include "engine/storage/TableStorage.h"

#include <QLockFile>
#include <map>
#include <string>
#include <sys/stat.h>

using namespace oldprojecttest;

namespace {

// A quarter, two plots, a land use and a restriction, parents in that order: plot 101 of 24.69 × 50 m
// (1234.5 m²), plot 102 of 25 × 50 m (150 m around).
QList<OldObject> SmallProject()
{
    return {{100, -1, 2, Box(0, 0, 200, 200), QString(), QString()},
            {101, 100, 1, Box(10, 10, 34.69, 60), QStringLiteral("1.1"), QStringLiteral("02")},
            {102, 100, 1, Box(50, 10, 75, 60), QString(), QString()},
            {103, 101, 0, Box(10, 10, 20, 60), QStringLiteral("001.01"), QString()},
            {104, 101, 10, Box(20, 10, 30, 20), QStringLiteral("01.05"), QString()}};
}

// The entries of a project without adjoiners and numbered points.
const QString NothingMore =
    QStringLiteral("В каталоге не найдено смежников для импортирования.\n(Для импортированных "
                   "участков)\nПропускаем.\n\nВ каталоге не найдено нумерации для "
                   "импортирования.\n(Для импортированных участков)\nПропускаем.");

QString Value(const cadastretest::GRow& R, const char* Field)
{
    return R[Field];
}

} // namespace

TEST_F(OldProjectTest, ObjectsTakeFreshNumbersInIndexOrderWithParentsTranslated)
{
    // An owner on the west side of plot 102 and a numbered vertex of plot 101.
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject(),
                                         {{QString(), {"7", "102", "Петренко", "А", "Б", "50.00", "10.00"}},
                                          {QString(), {"7", "102", "Петренко", "А", "Б", "50.00", "60.00"}}},
                                         {{"POINT(10 60)", {"101", "1", "1", "10.00", "60.00", "", ""}}},
                                         {{Box(48, 10, 50, 60), {"1"}}}));
    // A table declared without alias is attached under its file's name for the run, and detached.
    ASSERT_NO_FATAL_FAILURE(WriteOldTable(Old + "/extra.tab", {{"n", OFTInteger}}, {{"POINT(1 1)", {"1"}}}));
    const QString wor = WriteWorkspace(Old + "/old.wor", ProjectWorkspaceLines()
                                                             << QStringLiteral("Open Table \"extra\" As"));
    const auto oldBytes = cadastretest::FolderBytes(Old);
    const QStringList layersBefore = MapLayerNames();
    ChooseWorkspace(wor);
    ChooseTables();
    ASSERT_NO_FATAL_FAILURE(Import());
    // Nothing went wrong: no report.
    EXPECT_EQ(Dialogs.Shown, (QStringList{"OpenDialogOldWorkspace", "FormDialog"}));
    EXPECT_EQ(ExchangeParams.LastOldWorkspaceFile, wor);

    const auto quarters = Rows("kvartal_cdb");
    ASSERT_EQ(quarters.size(), 1);
    EXPECT_EQ(Value(quarters[0], "obj_id"), "21");
    EXPECT_EQ(Value(quarters[0], "parent_id"), "-1");
    EXPECT_EQ(Value(quarters[0], "obj_sq"), "40000.0000");
    EXPECT_EQ(Value(quarters[0], "obj_perim"), "800.00");
    EXPECT_NEAR(RingArea(quarters[0]), 40000, 1e-6);

    const auto plots = Rows("dilanka_cdb");
    ASSERT_EQ(plots.size(), 2);
    EXPECT_EQ(Value(plots[0], "obj_id"), "22");
    EXPECT_EQ(Value(plots[0], "parent_id"), "21");
    EXPECT_EQ(Value(plots[0], "obj_sq"), "1234.5000");
    EXPECT_EQ(Value(plots[0], "code_shifr"), "1.1");
    EXPECT_EQ(Value(plots[0], "code_ci"), "02");
    EXPECT_NEAR(RingArea(plots[0]), 1234.5, 1e-6);
    EXPECT_EQ(Value(plots[1], "obj_id"), "23");
    EXPECT_EQ(Value(plots[1], "parent_id"), "21");
    EXPECT_EQ(Value(plots[1], "obj_perim"), "150.00");
    EXPECT_EQ(Value(plots[1], "obj_sq"), "1250.0000");
    EXPECT_EQ(plots[1].Parts.size(), 1);
    EXPECT_EQ(plots[1].Parts.value(0).value(0), QPointF(50, 10));

    const auto landUses = Rows("ugodie_cdb");
    ASSERT_EQ(landUses.size(), 1);
    EXPECT_EQ(Value(landUses[0], "obj_id"), "24");
    EXPECT_EQ(Value(landUses[0], "parent_id"), "22");
    EXPECT_EQ(Value(landUses[0], "code_6zem"), "001.01");
    const auto restrictions = Rows("ogranichenie_cdb");
    ASSERT_EQ(restrictions.size(), 1);
    EXPECT_EQ(Value(restrictions[0], "obj_id"), "25");
    EXPECT_EQ(Value(restrictions[0], "parent_id"), "22");
    EXPECT_EQ(Value(restrictions[0], "code_ogr"), "01.05");
    EXPECT_EQ(StoredCounter(), "26");
    // The owner, the numbered point, and four node marks and four side lengths for each plot.
    EXPECT_EQ(Rows("smezhiniki_cdb").size(), 8);
    ASSERT_EQ(Rows("tohki_cdb").size(), 1);
    EXPECT_EQ(Rows("tohki_cdb")[0]["parent_id"], "22");
    EXPECT_EQ(Rows("tohki_cdb")[0]["parent_node"], "1_2");
    QMap<QString, int> marks, lengths;
    for (const cadastretest::GRow& r : Rows("uzly_cdb"))
        ++marks[r["parent_id"]];
    for (const cadastretest::GRow& r : Rows("dliny_cdb"))
        ++lengths[r["parent_id"]];
    EXPECT_EQ(marks, (QMap<QString, int>{{"22", 4}, {"23", 4}}));
    EXPECT_EQ(lengths, (QMap<QString, int>{{"22", 4}, {"23", 4}}));

    // Empty codes are written as one blank, never as nothing.
    TMapXLayer* plotLayer = W->FindRecord(QStringLiteral("dilanka_cdb"));
    ASSERT_NE(plotLayer, nullptr);
    const engine::Features stored = plotLayer->Layer->AllFeatures();
    ASSERT_EQ(stored.Count(), 2);
    for (const char* field : {"code_shifr", "code_ci", "fio", "address", "cadnum"})
        EXPECT_EQ(plotLayer->GetDataset()->Value(stored.Item(2), QLatin1String(field)), QStringLiteral(" "))
            << field;

    // The old tables left the map and were not changed; the view shows the new plots.
    EXPECT_EQ(MapLayerNames(), layersBefore);
    EXPECT_EQ(cadastretest::FolderBytes(Old), oldBytes);
    const engine::Rectangle view = W->Map().Bounds();
    EXPECT_LE(view.XMin, 10);
    EXPECT_GE(view.XMax, 75);
    EXPECT_LE(view.YMin, 10);
    EXPECT_GE(view.YMax, 60);
    EXPECT_LT(view.Width(), 1000);
}

// Every catalogue table the run adds to is written once, anew, when the run is done (its files
// replaced as a whole rather than its rows added through GDAL's writer in place), and the window
// keeps the rows of every table as the files give them back, texts included, without reading them
// again.
TEST_F(OldProjectTest, EveryTableTheRunFillsIsWrittenInOneGo)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject(),
                                         {{QString(), {"7", "102", "Петренко", "А", "Б", "50.00", "10.00"}},
                                          {QString(), {"7", "102", "Петренко", "А", "Б", "50.00", "60.00"}}},
                                         {{"POINT(10 60)", {"101", "1", "1", "10.00", "60.00", "", ""}}},
                                         {{Box(48, 10, 50, 60), {"1"}}}));
    const QString wor = WriteWorkspace(Old + "/old.wor", ProjectWorkspaceLines());
    const char* const tables[] = {"kvartal_cdb",    "dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb",
                                  "smezhiniki_cdb", "tohki_cdb",   "uzly_cdb",   "dliny_cdb"};
    const auto mapInode = [this](const char* Table) {
        TMapXLayer* layer = W->FindRecord(QString::fromLatin1(Table));
        QString map = layer ? layer->Layer->FileSpec() : QString();
        map.replace(map.size() - 3, 3, QStringLiteral("map"));
        struct stat st {};
        return ::stat(QFile::encodeName(map).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    std::map<std::string, ino_t> before;
    for (const char* table : tables) {
        before[table] = mapInode(table);
        ASSERT_NE(before[table], ino_t(0)) << table;
        ASSERT_TRUE(Rows(table).isEmpty()) << table;
    }
    ChooseWorkspace(wor);
    ChooseTables();
    ASSERT_NO_FATAL_FAILURE(Import());
    EXPECT_EQ(Dialogs.Shown, (QStringList{"OpenDialogOldWorkspace", "FormDialog"}));
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        EXPECT_FALSE(Rows(table).isEmpty());
        EXPECT_NE(mapInode(table), before[table]) << "the table's files were written anew";
    }
    // The rows in memory are those a fresh load of the files gives, the texts of the owners' letters
    // and the side lengths included, and their captions those GDAL reads.
    int texts = 0, cyrillic = 0;
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        TMapXLayer* layer = W->FindRecord(QString::fromLatin1(table));
        ASSERT_NE(layer, nullptr);
        const std::shared_ptr<engine::TableStorage> storage = layer->Layer->Table()->Storage;
        EXPECT_TRUE(storage->MatchesFiles());
        const QList<cadastretest::GRow> rows = Rows(table);
        EXPECT_EQ(layer->Layer->AllFeatures().Count(), rows.size());
        const auto fresh = engine::MapInfoTable::Open(storage->FileSpec(), false);
        ASSERT_EQ(fresh->RowCount(), storage->RowCount());
        ASSERT_EQ(rows.size(), storage->RowCount());
        for (int key = 1; key <= storage->RowCount(); ++key) {
            SCOPED_TRACE(key);
            engine::Record memory, file;
            ASSERT_TRUE(storage->ReadRow(key, memory));
            ASSERT_TRUE(fresh->ReadRow(key, file));
            EXPECT_TRUE(memory.Geometry == file.Geometry);
            EXPECT_TRUE(memory.ObjectStyle == file.ObjectStyle);
            EXPECT_EQ(memory.Values, file.Values);
            EXPECT_EQ(memory.Geometry.Caption, rows[key - 1].Caption());
            texts += memory.Geometry.Type == engine::FeatureType::Text ? 1 : 0;
            cyrillic += memory.Geometry.Caption.contains(QRegularExpression(QStringLiteral("[А-я]"))) ? 1 : 0;
        }
    }
    EXPECT_GT(texts, 0);
    EXPECT_GT(cyrillic, 0) << "the owners' letters";
}

TEST_F(OldProjectTest, AChildListedBeforeItsParentGetsNoParent)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, {{103, 101, 0, Box(10, 10, 20, 60), QString(), QString()},
                                               {101, -1, 1, Box(10, 10, 34.69, 60), QString(), QString()}}));
    const QString wor = WriteWorkspace(Old + "/old.wor", ProjectWorkspaceLines());
    ChooseWorkspace(wor);
    ChooseTables();
    ReadReport();
    ASSERT_NO_FATAL_FAILURE(Import());
    EXPECT_EQ(Report, NothingMore);
    const auto landUses = Rows("ugodie_cdb");
    ASSERT_EQ(landUses.size(), 1);
    EXPECT_EQ(Value(landUses[0], "obj_id"), "21");
    EXPECT_EQ(Value(landUses[0], "parent_id"), "0");
    ASSERT_EQ(Rows("dilanka_cdb").size(), 1);
    EXPECT_EQ(Value(Rows("dilanka_cdb")[0], "parent_id"), "-1");
}

TEST_F(OldProjectTest, AWorkspaceWithoutTheIndexTableChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject()));
    const QString wor = WriteWorkspace(Old + "/plots.wor", {"Open Table \"plots\" As plots Interactive"});
    const auto catalogueBytes = cadastretest::FolderBytes(CatalogueFolder);
    const QStringList layersBefore = MapLayerNames();
    ChooseWorkspace(wor);
    ReadReport();
    ASSERT_NO_FATAL_FAILURE(Import());
    EXPECT_EQ(ReportCaption, QStringLiteral("Результат импортирования"));
    EXPECT_EQ(Report,
              QStringLiteral("Операция: Определение слоя \"регионы_oid\"\nОшибка: В рабочем наборе слой "
                             "не найден."));
    EXPECT_EQ(MapLayerNames(), layersBefore);
    EXPECT_FALSE(MapLayerNames().contains("plots"));
    EXPECT_EQ(cadastretest::FolderBytes(CatalogueFolder), catalogueBytes);
    EXPECT_EQ(StoredCounter(), "20");
}

// Once the counter is found the map window goes to the catalogue's work scale 1:5, before the project
// is read; a cancelled choice of the workspace leaves the view alone.
TEST_F(OldProjectTest, TheRunZoomsTheWindowToScaleOneToFiveOnceTheCounterIsRead)
{
    struct Case {
        const char* Name;
        QStringList Workspace; // empty: the choice is cancelled
        double Scale;          // map metres per metre of paper width afterwards
    };
    const QList<Case> cases{
        {"cancelled", {}, 250},
        {"a workspace without the index table", {"Open Table \"plots\" As plots Interactive"}, 5},
        {"a workspace with no table at all", {"!Workspace"}, 5},
    };
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject()));
    engine::Map& map = W->Map();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        map.SetZoom(250 * map.PaperWidth());
        ASSERT_NEAR(map.Zoom() / map.PaperWidth(), 250, 1e-6);
        if (c.Workspace.isEmpty()) {
            Dialogs.Then([](QDialog& D) { D.reject(); });
        } else {
            ChooseWorkspace(WriteWorkspace(Old + "/zoom.wor", c.Workspace));
            ReadReport();
        }
        ASSERT_NO_FATAL_FAILURE(Import());
        EXPECT_NEAR(map.Zoom() / map.PaperWidth(), c.Scale, 1e-6);
        EXPECT_EQ(StoredCounter(), "20");
    }
}

TEST_F(OldProjectTest, WithoutTheCounterTableNothingIsAttached)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject()));
    const QString wor = WriteWorkspace(Old + "/old.wor", ProjectWorkspaceLines());
    ASSERT_TRUE(W->RemoveLayer(QStringLiteral("cadastre")));
    ASSERT_EQ(W->FindRecord(QStringLiteral("cadastre")), nullptr);
    const QStringList layersBefore = MapLayerNames();
    ChooseWorkspace(wor);
    ReadReport();
    ASSERT_NO_FATAL_FAILURE(Import());
    EXPECT_EQ(Report, QStringLiteral("Операция: Импорт из Mapinfo\nОшибка: Не загружен слой \"cadastre\""));
    EXPECT_EQ(MapLayerNames(), layersBefore);
    EXPECT_TRUE(Rows("dilanka_cdb").isEmpty());
}

TEST_F(OldProjectTest, MissingTablesAreLocatedOrEndTheRunWhenTheFormIsClosed)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject()));
    // The object table lives elsewhere; the workspace names it by a Windows path.
    const QString moved = Folder(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(Old + "/plots.tab", moved + "/plots.tab"));
    for (const char* ext : {".dat", ".map", ".id"})
        ASSERT_TRUE(QDir().rename(Old + "/plots" + ext, moved + "/plots" + ext));
    QStringList lines = ProjectWorkspaceLines();
    lines[3] = QStringLiteral("open table \"C:\\old\\plots\" as plots");
    lines.insert(4, QStringLiteral("Open Table \"lost\""));
    lines.insert(5, QStringLiteral("Open Table \"missing\" As missing"));
    const QString wor = WriteWorkspace(Old + "/old.wor", lines);

    {
        SCOPED_TRACE("the form closed");
        ChooseWorkspace(wor);
        Dialogs.Then([](QDialog& D) {
            auto& locate = dynamic_cast<TFormWorkspaceLocateFile&>(D);
            EXPECT_EQ(locate.FFileNameIn, QStringLiteral("C:/old/plots.tab"));
            D.reject();
        });
        const QStringList layersBefore = MapLayerNames();
        ASSERT_NO_FATAL_FAILURE(Import());
        EXPECT_EQ(Dialogs.Shown, (QStringList{"OpenDialogOldWorkspace", "FormWorkspaceLocateFile"}));
        EXPECT_EQ(MapLayerNames(), layersBefore);
        EXPECT_TRUE(Rows("dilanka_cdb").isEmpty());
        EXPECT_EQ(StoredCounter(), "20");
    }
    {
        SCOPED_TRACE("found elsewhere, the next missing one skipped with all later ones");
        Dialogs.Shown.clear();
        // The open dialog starts at the workspace chosen last.
        ChooseWorkspace(wor, wor);
        Dialogs.Then([](QDialog& D) {
            auto& locate = dynamic_cast<TFormWorkspaceLocateFile&>(D);
            EXPECT_EQ(locate.FFileNameIn, QStringLiteral("C:/old/plots.tab"));
            locate.BBrowse->click();
        });
        Dialogs.Then([moved](QDialog& D) {
            auto* f = qobject_cast<QFileDialog*>(&D);
            ASSERT_NE(f, nullptr);
            f->setDirectory(moved);
            f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("plots.tab"));
            D.done(QDialog::Accepted);
        });
        Dialogs.Then([this](QDialog& D) {
            auto& locate = dynamic_cast<TFormWorkspaceLocateFile&>(D);
            // A line of two words names its table in the workspace's folder.
            EXPECT_EQ(locate.FFileNameIn, Old + "/lost.tab");
            locate.CheckBoxSkipAll->setChecked(true);
            locate.BSkip->click();
        });
        ChooseTables();
        ReadReport();
        ASSERT_NO_FATAL_FAILURE(Import());
        EXPECT_EQ(Report, NothingMore);
        const auto plots = Rows("dilanka_cdb");
        ASSERT_EQ(plots.size(), 2);
        EXPECT_EQ(Value(plots[0], "obj_id"), "22");
        EXPECT_FALSE(MapLayerNames().contains("plots"));
    }
}

// Objects that cannot be transferred are reported and leave nothing behind; the others are
// transferred all the same.
TEST_F(OldProjectTest, ObjectsThatCannotBeTransferredAreReportedOneByOne)
{
    struct Case {
        const char* Name;
        OldObject Object;
        const char* Entry;
    };
    const QList<Case> cases{
        {"unknown kind",
         {105, 101, 3, Box(40, 10, 45, 15), QString(), QString()},
         "Операция: Подготовка текущего каталога для копирования объекта с ID=105\nОшибка: Неизвестный тип "
         "объекта \"3\" для записи \"3\" в таблице \"plots\""},
        {"row beyond the table",
         {105, 101, 0, Box(40, 10, 45, 15), QString(), QString(), 9},
         "Операция: Извлечение графики (Запись \"9\" в таблице \"plots\") объекта с ID=105\nОшибка: Запись "
         "\"9\" в таблице \"plots\" не существует."},
        {"a point for a plot",
         {105, 100, 1, QStringLiteral("POINT(40 40)"), QString(), QString()},
         "Операция: Копирование графики объекта с ID=105\nОшибка: Площадь скопированного граф.объект =0, "
         "возможно объект вне пределов диапазона координат или является точкой/текстом"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = Folder(QStringLiteral("old%1").arg(++run));
        QList<OldObject> objects{{100, -1, 2, Box(0, 0, 200, 200), QString(), QString()},
                                 {101, 100, 1, Box(10, 10, 34.69, 60), QString(), QString()},
                                 c.Object};
        ASSERT_NO_FATAL_FAILURE(WriteProject(folder, objects));
        const QString wor = WriteWorkspace(folder + "/old.wor", ProjectWorkspaceLines());
        const int plotsBefore = int(Rows("dilanka_cdb").size());
        const int landUsesBefore = int(Rows("ugodie_cdb").size());
        const QString counterBefore = StoredCounter();
        ChooseWorkspace(wor);
        ChooseTables();
        ReadReport();
        ASSERT_NO_FATAL_FAILURE(Import());
        EXPECT_EQ(Report, QString::fromUtf8(c.Entry) + "\n\n" + NothingMore);
        // The quarter and the good plot came; the bad object left nothing and took no number.
        EXPECT_EQ(StoredCounter().toInt(), counterBefore.toInt() + 2);
        EXPECT_EQ(Rows("dilanka_cdb").size(), plotsBefore + 1);
        EXPECT_EQ(Rows("ugodie_cdb").size(), landUsesBefore);
        for (const cadastretest::GRow& r : Rows("dilanka_cdb"))
            EXPECT_NE(r["obj_id"], "0");
    }
}

TEST_F(OldProjectTest, AnObjectIdMetTwiceGetsANumberOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, {{101, -1, 1, Box(10, 10, 34.69, 60), QString(), QString()},
                                               {101, -1, 1, Box(50, 10, 75, 60), QString(), QString()},
                                               {103, 101, 0, Box(10, 10, 20, 60), QString(), QString()}}));
    const QString wor = WriteWorkspace(Old + "/old.wor", ProjectWorkspaceLines());
    ChooseWorkspace(wor);
    ChooseTables();
    ReadReport();
    ASSERT_NO_FATAL_FAILURE(Import());
    EXPECT_EQ(Report, QStringLiteral("Операция: Обновление полей объекта с ID=101\nОшибка: Повторный ID в "
                                     "индексной таблице.\n\n") +
                          NothingMore);
    const auto plots = Rows("dilanka_cdb");
    ASSERT_EQ(plots.size(), 2);
    EXPECT_EQ(plots[0]["obj_id"], "21");
    EXPECT_EQ(plots[1]["obj_id"], "22");
    // The children link to the first.
    ASSERT_EQ(Rows("ugodie_cdb").size(), 1);
    EXPECT_EQ(Rows("ugodie_cdb")[0]["parent_id"], "21");
    EXPECT_EQ(StoredCounter(), "23");
}

TEST_F(OldProjectTest, AReadOnlyPlotTableStopsOnlyThePlots)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject()));
    const QString wor = WriteWorkspace(Old + "/old.wor", ProjectWorkspaceLines());
    TMapXLayer* plots = W->FindRecord(QStringLiteral("dilanka_cdb"));
    ASSERT_NE(plots, nullptr);
    plots->ReadOnly = true;
    ChooseWorkspace(wor);
    ChooseTables();
    ReadReport();
    ASSERT_NO_FATAL_FAILURE(Import());
    const QString entry =
        QStringLiteral("Операция: Подготовка текущего каталога для копирования объекта с ID=%1\n"
                       "Ошибка: Слой \"dilanka_cdb\" открыт только для чтения.");
    EXPECT_EQ(Report, entry.arg(101) + "\n\n" + entry.arg(102) + "\n\n" + NothingMore);
    EXPECT_TRUE(Rows("dilanka_cdb").isEmpty());
    ASSERT_EQ(Rows("kvartal_cdb").size(), 1);
    ASSERT_EQ(Rows("ugodie_cdb").size(), 1);
    ASSERT_EQ(Rows("ogranichenie_cdb").size(), 1);
    EXPECT_EQ(Rows("kvartal_cdb")[0]["obj_id"], "21");
    EXPECT_EQ(Rows("ugodie_cdb")[0]["obj_id"], "22");
    // The land use's plot was not transferred: no parent.
    EXPECT_EQ(Rows("ugodie_cdb")[0]["parent_id"], "0");
    EXPECT_EQ(StoredCounter(), "23");
}

// A number refused in the middle of the run (a colleague keeps the counter when the owners are
// numbered) ends the run and puts the catalogue back whole; the numbers issued stay used.
TEST_F(OldProjectTest, ARefusedNumberPutsTheCatalogueBack)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject(),
                                         {{QString(), {"7", "102", "Петренко", "А", "Б", "50.00", "10.00"}},
                                          {QString(), {"7", "102", "Петренко", "А", "Б", "50.00", "60.00"}}},
                                         {}, {{Box(48, 10, 50, 60), {"1"}}}));
    const QString wor = WriteWorkspace(Old + "/old.wor", ProjectWorkspaceLines());
    const QStringList layersBefore = MapLayerNames();
    QLockFile colleague(ObjectCounterLockFile(CatalogueFolder + "/cadastre.tab"));
    const int savedWait = ObjectCounterLockWaitMs;
    ObjectCounterLockWaitMs = 100;
    int writes = 0;
    {
        // The lock is taken once the five objects are written (a copy and a row each).
        CatalogueWriteProbeScope probe([&](const engine::Feature&) {
            if (++writes == 10)
                ASSERT_TRUE(colleague.tryLock(0));
        });
        ChooseWorkspace(wor);
        ChooseTables();
        ReadReport();
        ASSERT_NO_FATAL_FAILURE(Import());
    }
    ObjectCounterLockWaitMs = savedWait;
    colleague.unlock();
    EXPECT_EQ(Report, QStringLiteral("Операция: Нумерация смежника с ID=7\nОшибка: Счетчик объектов каталога "
                                     "занят другим пользователем. Повторите операцию.\n\nИмпорт прерван: "
                                     "изменения каталога отменены."));
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Warning),
              QStringList{"Счетчик объектов каталога занят другим пользователем. Повторите операцию."});
    for (const char* table :
         {"kvartal_cdb", "dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb", "smezhiniki_cdb"})
        EXPECT_TRUE(Rows(table).isEmpty()) << table;
    EXPECT_EQ(StoredCounter(), "25");
    EXPECT_EQ(MapLayerNames(), layersBefore);
}

// A run that ends after the node marks and side lengths of the new plots were made (a write of the
// catalogue fails as the first length label is taken into the run) takes them out again with the
// objects; the marks and labels of a plot the catalogue had before stay as they were.
TEST_F(OldProjectTest, AFailureAfterTheMarksAndLengthsPutsThemBackWithTheObjects)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject()));
    const QString wor = WriteWorkspace(Old + "/old.wor", ProjectWorkspaceLines());
    // A mark and a length label of plot 5, made before the run.
    for (const char* table : {"uzly_cdb", "dliny_cdb"}) {
        TMapXLayer* layer = W->FindRecord(QString::fromLatin1(table));
        ASSERT_NE(layer, nullptr) << table;
        engine::RowValues values = layer->GetDataset()->RowValues(engine::Feature());
        values.Item(QStringLiteral("parent_id")).SetValue(5LL);
        layer->Layer->AddFeature(W->Map().FeatureFactory().CreateSymbol(engine::Point(3, 4)), values);
    }
    const auto marksBefore = Rows("uzly_cdb");
    const auto lengthsBefore = Rows("dliny_cdb");
    ASSERT_EQ(marksBefore.size(), 1);
    ASSERT_EQ(lengthsBefore.size(), 1);
    int marksMade = 0;
    bool refused = false;
    {
        CatalogueWriteProbeScope probe([&](const engine::Feature& Written) {
            const QString table = Written.LayerPtr() ? Written.LayerPtr()->Name().toLower() : QString();
            if (table == QStringLiteral("uzly_cdb"))
                ++marksMade;
            if (table == QStringLiteral("dliny_cdb") && !refused) {
                refused = true;
                throw engine::MapEngineError(QStringLiteral("Нет места на диске."));
            }
        });
        ChooseWorkspace(wor);
        ChooseTables();
        ReadReport();
        ASSERT_NO_FATAL_FAILURE(Import());
    }
    // Both plots had their four marks and the lengths were made when the write failed.
    EXPECT_EQ(marksMade, 8);
    EXPECT_TRUE(refused);
    EXPECT_EQ(Report, NothingMore + QStringLiteral("\n\nОперация: Импорт из Mapinfo\nОшибка: Нет места на "
                                                   "диске.\n\nИмпорт прерван: изменения каталога отменены."));
    for (const char* table : {"kvartal_cdb", "dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb"})
        EXPECT_TRUE(Rows(table).isEmpty()) << table;
    const auto marks = Rows("uzly_cdb");
    const auto lengths = Rows("dliny_cdb");
    ASSERT_EQ(marks.size(), 1);
    ASSERT_EQ(lengths.size(), 1);
    EXPECT_EQ(marks[0]["parent_id"], "5");
    EXPECT_EQ(marks[0].Parts, marksBefore[0].Parts);
    EXPECT_EQ(lengths[0]["parent_id"], "5");
    EXPECT_EQ(lengths[0].Parts, lengthsBefore[0].Parts);
    // The numbers were given; none is given twice later.
    EXPECT_EQ(StoredCounter(), "25");
}

// A row of the old adjoiners that cannot be read ends the run: the objects already written are
// taken out of the catalogue again.
TEST_F(OldProjectTest, AnUnreadableOwnerRowPutsTheCatalogueBack)
{
    ASSERT_NO_FATAL_FAILURE(WriteProject(Old, SmallProject()));
    // The owners' table of this project keeps its ids as text.
    QList<Field> fields = AdjoinerFields();
    fields[0].Type = OFTString;
    ASSERT_NO_FATAL_FAILURE(WriteOldTable(
        Old + "/смежники.tab", fields, {{QString(), {"7x", "102", "Петренко", "А", "Б", "50.00", "10.00"}}}));
    const QString wor = WriteWorkspace(Old + "/old.wor", ProjectWorkspaceLines());
    ChooseWorkspace(wor);
    ChooseTables();
    ReadReport();
    ASSERT_NO_FATAL_FAILURE(Import());
    EXPECT_EQ(Report,
              QStringLiteral("Операция: Извлечение значения полей смежника № 1\nОшибка: \"7x\" не является "
                             "целым числом.\n\nИмпорт прерван: изменения каталога отменены."));
    for (const char* table : {"kvartal_cdb", "dilanka_cdb", "ugodie_cdb", "ogranichenie_cdb",
                              "smezhiniki_cdb", "uzly_cdb", "dliny_cdb"})
        EXPECT_TRUE(Rows(table).isEmpty()) << table;
    // The five numbers were given; none is given twice later.
    EXPECT_EQ(StoredCounter(), "25");
}

// A project whose index finds nothing to transfer ends with one entry and changes nothing.
TEST_F(OldProjectTest, AnIndexWithNothingToTransferSaysSo)
{
    struct Case {
        const char* Name;
        QList<OldObject> Objects;
        const char* Entry;
    };
    OldObject elsewhere{101, -1, 1, Box(10, 10, 34.69, 60), QString(), QString()};
    elsewhere.Table = QStringLiteral("closed");
    const QList<Case> cases{
        {"an empty index", {}, "В каталоге не найдено объектов для импортирования."},
        {"objects only in tables the workspace does not open",
         {elsewhere},
         "В каталоге не найдено объектов для импортирования.\nС учетом текущих открытых таблиц."},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = Folder(QStringLiteral("old%1").arg(++run));
        ASSERT_NO_FATAL_FAILURE(WriteProject(folder, c.Objects));
        const QString wor = WriteWorkspace(folder + "/old.wor", ProjectWorkspaceLines());
        const QStringList layersBefore = MapLayerNames();
        ChooseWorkspace(wor);
        // An empty index ends the run before the tables are chosen.
        if (!c.Objects.isEmpty())
            ChooseTables();
        ReadReport();
        ASSERT_NO_FATAL_FAILURE(Import());
        EXPECT_EQ(Report, QString::fromUtf8(c.Entry));
        EXPECT_EQ(MapLayerNames(), layersBefore);
        EXPECT_TRUE(Rows("dilanka_cdb").isEmpty());
        EXPECT_EQ(StoredCounter(), "20");
    }
}
