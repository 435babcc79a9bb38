// Survey pickets as a surveyor imports them: "Пикеты cvs (N,x,y,z)" and "Пикеты txt (N y x z)" from
// the main window, the picket table made, opened and filled; the points and their values read back
// from the table file through GDAL.
#include "ConstructionTestUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "common/EngineTables.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"
#include "core/tables/PicketFiles.h"
#include "documents/DocumentSettings.h"
#include "documents/TableTools.h"
#include "engine/support/Cp1251.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// One record of a table file as GDAL reads it: its point and every value as text.
struct PicketRow {
    double X = 0, Y = 0;
    QStringList Values;
};

// An empty result stands both for a file GDAL could not open and for a table without records. The
// tests therefore fix the row count with an ASSERT before they index the rows.
std::vector<PicketRow> ReadRows(const QString& Path)
{
    std::vector<PicketRow> rows;
    // GDAL opens nothing until its drivers are registered, so this comes before Open.
    engine::RegisterGdalDrivers();
    GDALDatasetUniquePtr ds(GDALDataset::Open(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds)
        return rows;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeatureUniquePtr f{layer->GetNextFeature()}) {
        PicketRow row;
        // wkbFlatten drops the Z and M flags of the type, so a point with a height is accepted
        // too. A record with another geometry, or none, keeps X and Y at 0 but still gives its
        // values.
        if (const OGRGeometry* g = f->GetGeometryRef(); g && wkbFlatten(g->getGeometryType()) == wkbPoint) {
            row.X = g->toPoint()->getX();
            row.Y = g->toPoint()->getY();
        }
        for (int i = 0; i < f->GetFieldCount(); ++i)
            row.Values << QString::fromUtf8(f->GetFieldAsString(i));
        rows.push_back(row);
    }
    return rows;
}

// The picket commands' remembered entries and the projection catalogue as a test found them.
struct PicketGlobalsScope {
    // Copied while the fixture is being constructed, before SetUp runs, so that a catalogue loaded
    // by SetUp and a projection set by a test are both undone at the end.
    TDocumentParams Documents = DocumentParams;
    QList<mxCoordSys> Catalogue = ProjectionCatalogue;
    bool Block = CanBlock;
    ~PicketGlobalsScope()
    {
        DocumentParams = Documents;
        ProjectionCatalogue = Catalogue;
        CanBlock = Block;
    }
};

} // namespace

// Drives the picket import from the outside: OpenBase shows the main window, Source writes the
// survey file, Import answers the command's dialog, and the test then reads the table from disk
// and the layer from W. OpenBase comes first in a test, because Import takes its action from Form.
class SurveyPickets : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        // Loaded only when the catalogue is empty. PicketGlobalsScope puts the earlier state back,
        // so the next test may have to load it again.
        if (ProjectionCatalogue.isEmpty())
            LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")));
        InstallConstruction();
        InstallTableTools();
        // Import finds the fields of the dialog through this global pointer, so it has to point at
        // the fixture's own dialog before a picket command runs.
        FormDialog = &Dialog;
        PointCoordRoundToUse = false;
        // The picket styles as the program starts with them.
        const auto picket = [](qint32 Colour) {
            engine::Style s;
            s.SetSymbolType(0);
            s.SetSymbolCharacter(37);
            s.SetSymbolFontName(QStringLiteral("ZAriruvavi"));
            s.SetSymbolFontSize(12);
            s.SetSymbolFontColor(Colour);
            return s;
        };
        // The two styles differ only in the font colour, 0 for comma files and blue for
        // blank-separated ones, so the colour alone shows which style an import applied.
        RememberedParams.PicketsCsvStyle = picket(0);
        RememberedParams.PicketsTxtStyle = picket(engine::ColorFromRgb(0, 0, 255));
    }

    // A main window showing one table with a square far from the pickets, so that the view is known.
    void OpenBase()
    {
        const QString base = Scratch.file(QStringLiteral("base.tab"));
        engine::Features squares;
        engine::Map m;
        squares.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(-5000, -5000, 100)));
        testsupport::WriteTable(base, engine::Fields(), squares);
        Form = std::make_unique<TFormMain>(QStringList{base});
        Form->resize(1000, 700);
        Form->show();
        // The map window may appear only after events have been processed, so its count is polled
        // instead of being read straight after show(). A failed ASSERT here leaves this helper
        // only, not the test that called it.
        ASSERT_TRUE(drawtest::WaitUntil([&] { return Form->MapWindows().size() == 1; }));
        W = dynamic_cast<TFormMainMap*>(Form->MapWindows().first());
        ASSERT_NE(W, nullptr);
        Form->ShowChildWindow(W);
    }
    // A survey file in the scratch folder, CP1251.
    QString Source(const QString& Name, const QString& Text)
    {
        const QString path = Scratch.file(Name);
        testsupport::writeBytes(path, engine::Cp1251Encode(Text));
        return path;
    }
    // The picket command with the file and the table; the projection from the file unless Own.
    void Import(const char* Action, const QString& File, const QString& Table, bool ProjectionFromFile = true)
    {
        // Queued before the action is triggered, because the dialog is answered while trigger() is
        // still running. The lambda copies its arguments, and B0 takes the survey file, B1 the
        // table and B4 the choice of projection.
        Dialogs.Then([=](QDialog&) {
            qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")))->setText(File);
            qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B1")))->setText(Table);
            qobject_cast<QCheckBox*>(FormDialog->FieldControl(QStringLiteral("B4")))
                ->setChecked(ProjectionFromFile);
            FormDialog->BSave->click();
        });
        QAction* action = Form->Action(QString::fromLatin1(Action));
        // Triggering a disabled QAction does nothing: without this wait the dialog might never
        // open and the script would stay in the queue.
        ASSERT_TRUE(drawtest::WaitUntil([&] { return action->isEnabled(); })) << Action;
        action->trigger();
        // Zero pending scripts proves that the dialog really came up and was filled in. Without
        // this check a command that did nothing would show only in later expectations.
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }

    // The order of these members matters: they are destroyed from the last to the first, so Form
    // goes while the dialog, the hooks and the tables still exist, and the saved globals are put
    // back after that.
    drawtest::SettingsScope Settings;
    constructiontest::GlobalsScope Globals;
    PicketGlobalsScope Pickets;
    TMapWindowHooksScope Hooks;
    TMainWindowHooksScope MainHooks;
    TOperationTablesScope Tables;
    TFormDialog Dialog;
    testsupport::DialogScripts Dialogs;
    std::unique_ptr<TFormMain> Form;
    // Taken from Form's window list by OpenBase and null until then; the fixture does not own it.
    TFormMainMap* W = nullptr;
};

TEST_F(SurveyPickets, CommaFileGivesOnePointPerLineWithItsValues)
{
    OpenBase();
    const QString file = Source(QStringLiteral("съёмка.csv"), QStringLiteral("N,X,Y,Z\r\n"
                                                                             "1,500.5,300.25,101.3,угол\r\n"
                                                                             "\r\n"
                                                                             "2,510,310\r\n"
                                                                             "3,abc,310,5\r\n"
                                                                             "4,520.75,320,высота\r\n"));
    const QString table = Scratch.file(QStringLiteral("пикеты.tab"));
    Import("ACT_GEOBUILD_PICKETS", file, table);

    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty())
        << Texts(platform::MessageKind::Error).join('|').toStdString();
    const auto rows = ReadRows(table);
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        double X, Y;
        QStringList Values;
    } const expected[] = {
        {500.5, 300.25, {"1", "500.5", "300.25", "101.3", "угол"}},
        {510, 310, {"2", "510", "310", "0", ""}},
        {520.75, 320, {"4", "520.75", "320", "0", ""}},
    };
    // The ASSERT on the size above keeps i within the three expected entries.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rows[i].X, expected[i].X, 1e-9);
        EXPECT_NEAR(rows[i].Y, expected[i].Y, 1e-9);
        EXPECT_EQ(rows[i].Values, expected[i].Values);
    }
    // In the picket style of the comma format, and the map shows them.
    TMapXLayer* rec = FindLayerByFile(W->FLayers, table);
    ASSERT_NE(rec, nullptr);
    // Engine collections count from 1, so Item(1) is the first picket, while rows[0] is the same
    // record in the vector.
    const engine::Feature first = rec->Layer->AllFeatures().Item(1);
    EXPECT_EQ(first.Style().SymbolCharacter(), 37);
    EXPECT_EQ(first.Style().SymbolFontName(), QStringLiteral("ZAriruvavi"));
    EXPECT_EQ(first.Style().SymbolFontColor(), 0);
    // The middle of the imported points: (500.5 + 520.75) / 2 = 510.625 and (300.25 + 320) / 2 =
    // 310.125. The base square near -5000 would pull the centre far away if it were included.
    EXPECT_NEAR(W->Map().CenterX(), 510.625, 1e-6);
    EXPECT_NEAR(W->Map().CenterY(), 310.125, 1e-6);
}

TEST_F(SurveyPickets, BlankFileTakesYBeforeXAndDecimalCommas)
{
    OpenBase();
    // number, two blanks, Y, a tab, X; then a height with a decimal comma; then a line without X.
    const QString file = Source(QStringLiteral("ход.txt"), QStringLiteral("1  300.25\t500.5\r\n"
                                                                          "2 300.25 500.5 101,3\r\n"
                                                                          "3 300.25\r\n"
                                                                          "\t 4\t\t310  510   7\r\n"));
    const QString table = Scratch.file(QStringLiteral("ход.tab"));
    Import("ACT_GEOBUILD_PICKETS2", file, table);

    const auto rows = ReadRows(table);
    ASSERT_EQ(rows.size(), 3u);
    // The table holds X before Y although the file has them the other way round, and there is no
    // note column as in the comma format. A run of blanks and tabs is one separator and leading
    // ones are skipped, so the last line reads as 4, Y 310, X 510, height 7.
    struct Expected {
        double X, Y;
        QStringList Values;
    } const expected[] = {
        {500.5, 300.25, {"1", "500.5", "300.25", "0"}},
        {500.5, 300.25, {"2", "500.5", "300.25", "101.3"}},
        {510, 310, {"4", "510", "310", "7"}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rows[i].X, expected[i].X, 1e-9);
        EXPECT_NEAR(rows[i].Y, expected[i].Y, 1e-9);
        EXPECT_EQ(rows[i].Values, expected[i].Values);
    }
    TMapXLayer* rec = FindLayerByFile(W->FLayers, table);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Layer->AllFeatures().Item(1).Style().SymbolFontColor(), engine::ColorFromRgb(0, 0, 255));
}

TEST_F(SurveyPickets, PointOutsideTheTableAsksAndCancelKeepsThePointsBefore)
{
    OpenBase();
    mxProjection plan;
    plan.Params = QStringLiteral("0,7,0,0,1000,1000");
    // The text and the parsed system are both filled in before the projection is stored. The last
    // four numbers are the bounds, 0 to 1000 on both axes, and the question below repeats them.
    ASSERT_TRUE(ParseProjectionParams(plan.Params, plan.CoordSys));
    DocumentParams.PicketsCsvProjection = plan;
    const QString file =
        Source(QStringLiteral("край.csv"), QStringLiteral("1,10,20\r\n2,1500,20\r\n3,30,40\r\n"));
    const QString table = Scratch.file(QStringLiteral("край.tab"));
    Messages.Answer(platform::MessageButton::Cancel);
    // The last argument leaves the projection box off, so the import uses the plan remembered
    // above. Its bounds are what makes the X of 1500 fall outside.
    Import("ACT_GEOBUILD_PICKETS", file, table, false);

    EXPECT_EQ(Texts(platform::MessageKind::Question),
              QStringList{QStringLiteral("Точка: \r1500, 20\rвыходит из координатной системы плана таблицы:\r"
                                         "0, 0; 1000, 1000\rПродолжить импорт?")});
    const auto rows = ReadRows(table);
    // Cancel ends the import at the second line: the first picket stays, and the third is not
    // added although (30, 40) lies within the bounds.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Values.first(), QStringLiteral("1"));

    // Yes takes the point and goes on.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    // A fresh table, so the picket kept by the cancelled import does not count among these three.
    const QString all = Scratch.file(QStringLiteral("все.tab"));
    Import("ACT_GEOBUILD_PICKETS", file, all, false);
    // One question for three lines, since only 1500 lies beyond the bound of 1000.
    EXPECT_EQ(Texts(platform::MessageKind::Question).size(), 1);
    const auto rows3 = ReadRows(all);
    ASSERT_EQ(rows3.size(), 3u);
    // The table's own bounds hold the object at their edge; its values keep the surveyed X.
    EXPECT_EQ(rows3[1].Values.mid(1, 2), (QStringList{"1500", "20"}));
}

TEST_F(SurveyPickets, NothingToImportLeavesTheViewAndFailuresSayWhy)
{
    OpenBase();
    const double zoom = W->Map().Zoom(), x = W->Map().CenterX(), y = W->Map().CenterY();
    // No line here has a number for both X and Y: a header, two words, and empty fields.
    const QString file = Source(QStringLiteral("пусто.csv"), QStringLiteral("N,X,Y,Z\r\nабв,где\r\n,,\r\n"));
    const QString table = Scratch.file(QStringLiteral("пусто.tab"));
    Import("ACT_GEOBUILD_PICKETS", file, table);
    EXPECT_EQ(ReadRows(table).size(), 0u);
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());
    // Compared exactly and not with a tolerance: with no pickets the view must not be set again at
    // all.
    EXPECT_EQ(W->Map().Zoom(), zoom);
    EXPECT_EQ(W->Map().CenterX(), x);
    EXPECT_EQ(W->Map().CenterY(), y);

    // The file gone before the construction reads it: the reading error, nothing added.
    const QString missing = Scratch.file(QStringLiteral("нет.csv"));
    // Called directly, past the command and its dialog, so that the construction itself meets the
    // absent file. The table is the one the import above has already opened.
    W->ImportPickets({TPicketFileKind::Csv, missing, table, RememberedParams.PicketsCsvStyle});
    EXPECT_EQ(Texts(platform::MessageKind::Error),
              QStringList{QStringLiteral("Операция: Построение пикетов\rОшибка: Ошибка чтения файла: \"") +
                          missing + QStringLiteral("\".")});
    EXPECT_EQ(ReadRows(table).size(), 0u);

    // A table whose first field takes no name: the picket is not left without its values.
    Messages.Clear();
    engine::Fields fields;
    // A picket name such as "пк1" is no date, so writing the values fails once there is an object
    // to give them to.
    fields.AddDateField(QStringLiteral("Name"));
    fields.AddFloatField(QStringLiteral("X"));
    fields.AddFloatField(QStringLiteral("Y"));
    const QString dated = Scratch.file(QStringLiteral("даты.tab"));
    testsupport::WriteTable(dated, fields, engine::Features());
    TMapXLayer* rec = nullptr;
    // The direct call below has no command in front of it to open the table, so the layer is
    // opened here.
    ASSERT_TRUE(W->OpenTableLayer(dated, false, rec, true));
    W->ImportPickets({TPicketFileKind::Csv,
                      Source(QStringLiteral("имена.csv"), QStringLiteral("пк1,10,20\r\npk2,30,40\r\n")),
                      dated, RememberedParams.PicketsCsvStyle});
    const QStringList errors = Texts(platform::MessageKind::Error);
    // Both lines carry a name the date field refuses, yet a single message is expected.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Операция: Создание объекта\rОшибка: ")))
        << errors[0].toStdString();
    // Looked up again by its file, so that the count comes from the layer the map holds after the
    // import and not from the earlier pointer.
    rec = FindLayerByFile(W->FLayers, dated);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Layer->FeatureCount(), 0);
}

TEST_F(SurveyPickets, OpenedSurveyFilesFillTheTableBesideThemInTheirStyle)
{
    OpenBase();
    struct Case {
        const char* file;
        const char* table;
        QString text;
        qint32 colour;
        QStringList first;
    } const cases[] = {
        {"открыт.csv",
         "открыт.tab",
         QStringLiteral("1,500.5,300.25,7,угол\r\n2,510,310\r\n"),
         0,
         {"1", "500.5", "300.25", "7", "угол"}},
        {"открыт2.txt",
         "открыт2.tab",
         QStringLiteral("1 300.25 500.5 7\r\n2 310 510\r\n"),
         engine::ColorFromRgb(0, 0, 255),
         {"1", "500.5", "300.25", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = Source(QString::fromUtf8(c.file), c.text);
        // No dialog script is queued: opening the survey file itself has to make the table, with
        // the same base name and the extension .tab. The two cases use different base names, so
        // their tables do not meet.
        Form->OpenFiles({file}, nullptr, 1, false);
        EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
        const QString table = Scratch.file(QString::fromUtf8(c.table));
        const auto rows = ReadRows(table);
        ASSERT_EQ(rows.size(), 2u);
        // Both cases expect the same point because the text of the second has Y before X.
        EXPECT_NEAR(rows[0].X, 500.5, 1e-9);
        EXPECT_NEAR(rows[0].Y, 300.25, 1e-9);
        EXPECT_EQ(rows[0].Values, c.first);
        TFormMainMap* shown = nullptr;
        // The opened table may be in a window other than W, so every map window is searched for
        // it.
        for (MapWindowHost* h : Form->MapWindows())
            if (auto* m = dynamic_cast<TFormMainMap*>(h); m && FindLayerByFile(m->FLayers, table))
                shown = m;
        ASSERT_NE(shown, nullptr);
        const engine::Feature first = FindLayerByFile(shown->FLayers, table)->Layer->AllFeatures().Item(1);
        EXPECT_EQ(first.Style().SymbolCharacter(), 37);
        EXPECT_EQ(first.Style().SymbolFontColor(), c.colour);
    }
}
