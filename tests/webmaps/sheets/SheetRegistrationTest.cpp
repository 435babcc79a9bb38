// Batch registration of sheet scans ("Пакетная привязка планшетов") and the grid made back from
// sheet tables ("Сетка по планшетам"): the tables written line by line, the result lines, the
// replace question, and the sheet-table reader's rules.
#include "webmaps/WebMapCommands.h"

#include "core/base/Files.h"
#include "core/base/IniFiles.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layers.h"
#include "engine/support/Cp1251.h"
#include "webmaps/sheets/SheetRegistration.h"
#include "webmaps/sheets/TFormAutoRasterize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>

using platform::MessageKind;

namespace {

// Splitting at CR LF checks the line ends as well: a file with bare LF would come back as one long
// line. A missing file gives a text no table contains, so the comparison fails and shows why.
QStringList Lines(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    QStringList lines = engine::Cp1251Decode(f.readAll()).split(QStringLiteral("\r\n"));
    // A file whose last line is closed by CR LF splits into one empty piece too many; it is
    // dropped so that expected lists need no empty end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A closed outline as the sheet grid draws it: from the lower-left corner clockwise.
engine::Points SheetOutline(double X, double Y, double D)
{
    // Nodes count from 1: lower left, upper left, upper right, lower right, and node 5 on top of
    // node 1. Start node 2 is therefore the upper-left corner, where an image has its pixel (0,
    // 0).
    engine::Points p;
    p.AddXY(X, Y);
    p.AddXY(X, Y + D);
    p.AddXY(X + D, Y + D);
    p.AddXY(X + D, Y);
    p.AddXY(X, Y);
    return p;
}

} // namespace

class SheetRegistration : public WebMapCommands {
protected:
    void SetUp() override
    {
        WebMapCommands::SetUp();
        // The command changes both globals, so they are kept here and put back in TearDown. The
        // parameters also start from their defaults, which the first test expects to see in the
        // dialog.
        SavedParams = SheetRegisterParams;
        SavedDir = AutoRasterizeRastreDir;
        SheetRegisterParams = TSheetRegisterParams();
    }
    void TearDown() override
    {
        SheetRegisterParams = SavedParams;
        AutoRasterizeRastreDir = SavedDir;
        WebMapCommands::TearDown();
    }
    // A grid table of the given objects with a character field "nnn" holding Numbers.
    QString WriteGrid(const QString& Relative, const QList<engine::Feature>& Objects_,
                      const QStringList& Numbers)
    {
        // Objects and Numbers are matched by position: the n-th number belongs to the n-th object.
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("nnn"), 50);
        QList<QList<QVariant>> values;
        for (const QString& n : Numbers)
            values << QList<QVariant>{n};
        return Objects(Relative, fields, Objects_, values);
    }
    engine::Feature Line(const engine::Points& Points) { return Factory.FeatureFactory().CreateLine(Points); }
    engine::Feature Region(const engine::Points& Points)
    {
        return Factory.FeatureFactory().CreateRegion(Points);
    }
    // The grid table opened in a map of its own.
    engine::Layer& OpenGrid(const QString& Path)
    {
        // The reference holds as long as GridMap keeps the layer. The loops below therefore call
        // RemoveAll at the end of a case, after the last use of the layer.
        engine::LayerInfo info(engine::LayerInfo::Table);
        info.AddParameter(QStringLiteral("FileSpec"), Path);
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("grid"));
        return GridMap.Layers().Add(info);
    }
    // A run over Folder with a fixed 1000 x 1000 size, start node 2, the answers given in turn.
    TSheetRegisterRun Run(const QString& Folder, QList<int> Answers = {})
    {
        TSheetRegisterRun run;
        run.Folder = Folder;
        // The folder is listed here and now, so files have to be put into it before Run is called.
        run.Files = ListFolderFiles(Folder, QStringLiteral("*.*"), false);
        // The lambda owns a copy of the answers and takes them from the front; it is mutable
        // because that copy shrinks. Once they run out it answers mrCancel, so a question the test
        // didn't expect ends the run instead of passing unnoticed. It captures this, so the run
        // must not outlive the fixture.
        run.AskReplace = [this, Answers](const QString& Question) mutable {
            Asked << Question;
            return Answers.isEmpty() ? int(mrCancel) : Answers.takeFirst();
        };
        return run;
    }
    // The default bytes are no image. A run over such files succeeds only with a given size, as
    // reading the size from the file fails.
    void Touch(const QString& Path, const QByteArray& Bytes = "scan")
    {
        QDir().mkpath(QFileInfo(Path).absolutePath());
        testsupport::writeBytes(Path, Bytes);
    }

    engine::Map GridMap;
    QStringList Asked;
    TSheetRegisterParams SavedParams;
    QString SavedDir;
};

TEST_F(SheetRegistration, CommandWritesASheetTablePerImageAndTheGridComesBackFromThem)
{
    const QString folder = Scratch.file("scans");
    // "notes.txt" belongs to no object of the grid and must leave no trace in the result.
    for (const char* n : {"101.jpg", "102.jpg", "103.jpg", "notes.txt"})
        Touch(folder + "/" + n);
    const QString grid = WriteGrid("grid.tab",
                                   {Line(SheetOutline(1000, 0, 1000)), Line(SheetOutline(2000, 0, 1000)),
                                    Line(SheetOutline(3000, 0, 1000))},
                                   {"101", "102", "103"});
    auto form = Open({grid});
    ASSERT_NE(Map, nullptr);

    QString caption, result, proposed;
    // Two dialogs follow each other within one command, so both handlers are set up before the
    // trigger, in the order they will be needed.
    Dialogs.Then([&](QDialog& D) {
        auto& f = dynamic_cast<TFormAutoRasterize&>(D);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Пакетная привязка планшетов"));
        EXPECT_EQ(f.ComboBoxTables->currentText(), QStringLiteral("grid"));
        EXPECT_EQ(f.ComboBoxField->currentText(), QStringLiteral("nnn"));
        EXPECT_TRUE(f.CheckBoxUseWH->isChecked());
        EXPECT_EQ(f.EditWidth->text(), QStringLiteral("1000"));
        EXPECT_EQ(f.EditNode->text(), QStringLiteral("2"));
        // Everything else is filled in already, so the folder is all the form still lacks.
        f.EditDirName->setText(folder);
        f.BOk->click();
    });
    Dialogs.Then([&](QDialog& D) {
        auto& editor = dynamic_cast<TFormDlgEditFile&>(D);
        caption = editor.windowTitle();
        result = editor.Lines().join('\n');
        proposed = editor.FileName;
        D.reject();
    });
    Trigger(*form, "ACT_UTILS_AUTO_RASTERIZE");
    EXPECT_EQ(Dialogs.Shown, (QStringList{"FormAutoRasterize", "TFormDlgEditFile"}));
    EXPECT_EQ(caption, QStringLiteral("Результат создания"));
    EXPECT_EQ(result, QStringLiteral("Объект № 1, файл \"101\". ок\nОбъект № 2, файл \"102\". ок\n"
                                     "Объект № 3, файл \"103\". ок"));
    // Both sides are cleaned because the paths may differ in their separators and still mean the
    // same file.
    EXPECT_EQ(QDir::cleanPath(proposed), QDir::cleanPath(GlobalVar.Settings.AppDir + "/Tmp/log.txt"));
    // The first square runs from (1000, 0) to (2000, 1000). From start node 2 its nodes 2, 3 and 4
    // go to three corners of the 1000 x 1000 image: (1000,1000) to pixel (0,0), (2000,1000) to
    // (1000,0) and (2000,0) to (1000,1000).
    EXPECT_EQ(
        Lines(folder + "/101.tab"),
        (QStringList{"!table", "!version 300", "!charset WindowsCyrillic", "", "Definition Table",
                     "  File \"101.jpg\"", "  Type \"RASTER\"", "  (1000,1000) (0,0) Label \"Точка 1\",",
                     "  (2000,1000) (1000,0) Label \"Точка 2\",", "  (2000,0) (1000,1000) Label \"Точка 3\"",
                     "  CoordSys NonEarth Units \"m\"", "  Units \"m\""}));
    // The third square covers 3000 to 4000, so its lower-right corner is (4000,0).
    EXPECT_TRUE(Lines(folder + "/103.tab").contains("  (4000,0) (1000,1000) Label \"Точка 3\""));
    EXPECT_EQ(IniReadString(GlobalVar.Settings.IniFile, "VARS", "AutoRasterizeRastreDir", ""), folder);

    // "Сетка по планшетам" over that folder: one region per sheet table, named by its image.
    const QString sheets = Scratch.file("Сетка.tab");
    // The answers for the file, the folder and the message are laid out before the trigger, since
    // the command asks for them while it runs.
    ChooseFile(sheets);
    ChooseFolder(folder);
    Messages.Answer(platform::MessageButton::Ok);
    Trigger(*form, "ACT_UTILS_GRID_FROM_TAB");
    EXPECT_EQ(ErrorBoxes(), QStringList());
    const QString edited = EditedTable(sheets);
    const QList<GdalShape> shapes = GdalShapes(edited);
    ASSERT_EQ(shapes.size(), 3);
    // The names come without the images' extension, so they equal the numbers of the grid the
    // tables were made from.
    EXPECT_EQ(GdalColumn(edited, "Name"), (QStringList{"101", "102", "103"}));
    EXPECT_EQ(shapes[0].Type, QStringLiteral("POLYGON"));
    // Three points in the table are enough for the box 1000..2000 by 0..1000. The region is drawn
    // from that box, starting at the upper left and closed by a fifth point, and not from the
    // lower left as the first grid was.
    const QList<QPointF> ring{{1000, 1000}, {2000, 1000}, {2000, 0}, {1000, 0}, {1000, 1000}};
    ASSERT_EQ(shapes[0].Points.size(), ring.size()) << PointsText(shapes[0].Points).toStdString();
    for (int i = 0; i < ring.size(); ++i)
        EXPECT_TRUE(Near(shapes[0].Points[i], ring[i])) << PointsText(shapes[0].Points).toStdString();
}

// Every row gets its own folder and grid and goes through RegisterSheetRasters directly, without
// the dialog.
TEST_F(SheetRegistration, ResultLinesFollowEachObjectsCase)
{
    struct Case {
        const char* Name;
        QStringList Files; // in the folder
        QList<engine::Feature> Objects;
        QStringList Numbers;
        // These defaults let a row stop after the values it cares about.
        bool UseSize = true;
        int Width = 1000, Height = 1000;
        int StartNode = 2;
        QList<int> Answers; // to the replace questions
        QStringList Result; // lines
        int Questions = 0;
        TSheetRegisterEnd End = TSheetRegisterEnd::Done;
        QStringList Table; // "file: line" expected in a written table
    };
    // This ring has four nodes and no closing one, unlike SheetOutline. Counting wraps round at
    // the end: from start node 4 the nodes used are 4, 1 and 2, so (0,100) goes to pixel (0,0),
    // (0,0) to (10,0) and (100,0) to (10,20) for a 10 x 20 image. On a closed line start node 5
    // wraps to node 1 at the same place, hence the distance of 0.
    const engine::Points square = testsupport::SquareCorners(0, 0, 100); // (0,0) (100,0) (100,100) (0,100)
    // Skipped objects still count: after "0" and an empty number the third object is reported as №
    // 3. Numbers match file names regardless of case, the table takes the file's spelling ("a"
    // gives "A.tab"), and "A.jpg" wins over "A.tif" by name order. Text files don't count as
    // images, so "104.txt" leaves number 104 without a file. Most refusals cost one line and the
    // run goes on; a start node the object lacks fails the whole run and leaves no result.
    const QList<Case> cases = {
        {"number 0 and empty numbers are skipped silently",
         {"0.jpg", "5.jpg"},
         {Line(SheetOutline(0, 0, 100)), Line(SheetOutline(100, 0, 100)), Line(SheetOutline(200, 0, 100))},
         {"0", "", "5"},
         true,
         1000,
         1000,
         2,
         {},
         {"Объект № 3, файл \"5\". ок"}},
        {"only a text file of the number",
         {"101.jpg", "104.txt"},
         {Line(SheetOutline(0, 0, 100)), Line(SheetOutline(0, 100, 100)), Line(SheetOutline(0, 200, 100)),
          Line(SheetOutline(0, 300, 100))},
         {"101", "0", "0", "104"},
         true,
         1000,
         1000,
         2,
         {},
         {"Объект № 1, файл \"101\". ок", "Объект № 4\". Ошибка: не найдено файла \"104\""}},
        {"the first image in name order",
         {"A.tif", "A.jpg"},
         {Line(SheetOutline(0, 0, 100))},
         {"a"},
         true,
         1000,
         1000,
         2,
         {},
         {"Объект № 1, файл \"a\". ок"},
         0,
         TSheetRegisterEnd::Done,
         {"A.tab:  File \"A.jpg\""}},
        {"start node 4 of a region of four nodes",
         {"7.png"},
         {Region(square)},
         {"7"},
         true,
         10,
         20,
         4,
         {},
         {"Объект № 1, файл \"7\". ок"},
         0,
         TSheetRegisterEnd::Done,
         {"7.tab:  (0,100) (0,0) Label \"Точка 1\",", "7.tab:  (0,0) (10,0) Label \"Точка 2\",",
          "7.tab:  (100,0) (10,20) Label \"Точка 3\""}},
        {"an image that does not read",
         {"8.png"},
         {Region(square)},
         {"8"},
         false,
         0,
         0,
         2,
         {},
         {"Объект № 1, файл \"8\". Ошибка: чтение граф.файла"}},
        {"no height",
         {"9.png"},
         {Region(square)},
         {"9"},
         true,
         10,
         0,
         2,
         {},
         {"Объект № 1, файл \"9\". Ошибка: чтение граф.файла"}},
        {"coinciding first nodes",
         {"1.jpg"},
         {Line(SheetOutline(0, 0, 100))},
         {"1"},
         true,
         1000,
         1000,
         5,
         {},
         {"Объект № 1, файл \"1\". Пропущено: расстояние между узлами 1 и 2 равно 0."}},
        {"a point is not a nodal object",
         {"1.jpg"},
         {Factory.FeatureFactory().CreateSymbol(engine::Point(1, 1))},
         {"1"},
         true,
         1000,
         1000,
         2,
         {},
         {"Объект № 1\". Ошибка: объект не узлового типа."}},
        {"a start node the object lacks",
         {"1.jpg"},
         {Region(square)},
         {"1"},
         true,
         1000,
         1000,
         9,
         {},
         {},
         0,
         TSheetRegisterEnd::Failed},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // With a folder of its own a case doesn't find tables written by an earlier one, which
        // would bring up the replace question.
        const QString folder = Scratch.file(QStringLiteral("case%1").arg(++n));
        for (const QString& f : c.Files)
            Touch(folder + "/" + f);
        engine::Layer& grid = OpenGrid(WriteGrid(QStringLiteral("grid%1.tab").arg(n), c.Objects, c.Numbers));
        TSheetRegisterRun run = Run(folder, c.Answers);
        run.UseSize = c.UseSize;
        run.Width = c.Width;
        run.Height = c.Height;
        run.StartNode = c.StartNode;
        QString result;
        // Cleared so that a message found after a failed run can only come from this case.
        LastMessage.clear();
        EXPECT_EQ(RegisterSheetRasters(grid, run, result), c.End);
        // The result lines are separated by a single CR. Splitting an empty text would give a list
        // of one empty string, so that case is handled apart.
        EXPECT_EQ(result.isEmpty() ? QStringList() : result.split('\r'), c.Result);
        if (c.End == TSheetRegisterEnd::Failed)
            EXPECT_FALSE(LastMessage.isEmpty());
        for (const QString& expected : c.Table) {
            // The part before the first colon is the file, all after it the line, with its two
            // leading blanks kept because the comparison is exact.
            const QString file = expected.section(':', 0, 0);
            EXPECT_TRUE(Lines(folder + "/" + file).contains(expected.section(':', 1)))
                << expected.toStdString() << "\n"
                << Lines(folder + "/" + file).join('\n').toStdString();
        }
        // The next case opens another table under the same name "grid".
        GridMap.Layers().RemoveAll();
    }
}

// Three objects meet three tables that exist already. The answers decide which are replaced, and
// whether the question comes up again.
TEST_F(SheetRegistration, ExistingTablesAreReplacedOnlyAsAnswered)
{
    struct Case {
        const char* Name;
        QList<int> Answers;
        int Questions;
        QStringList Kept; // tables still "old"
        TSheetRegisterEnd End;
        int Lines;
    };
    // A table that is kept still has its line, so a finished run gives 3 lines whatever was
    // answered. A cancelled run gives none, although in the last row "1.tab" has been replaced by
    // then: cancelling doesn't undo what was written.
    const Case cases[] = {
        {"no to all asks once", {mrNoToAll}, 1, {"1.tab", "2.tab", "3.tab"}, TSheetRegisterEnd::Done, 3},
        {"yes to all asks once", {mrYesToAll}, 1, {}, TSheetRegisterEnd::Done, 3},
        {"no, yes, no", {mrNo, mrYes, mrNo}, 3, {"1.tab", "3.tab"}, TSheetRegisterEnd::Done, 3},
        {"cancel ends the run with nothing to show",
         {mrYes, mrCancel},
         2,
         {"2.tab", "3.tab"},
         TSheetRegisterEnd::Cancelled,
         0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = Scratch.file(QStringLiteral("old%1").arg(++n));
        for (const char* name : {"1", "2", "3"}) {
            Touch(folder + "/" + name + ".jpg");
            // The bytes "old" are a mark: a table that still holds exactly these was not touched.
            Touch(folder + "/" + name + ".tab", "old");
        }
        engine::Layer& grid = OpenGrid(WriteGrid(
            QStringLiteral("old%1.tab").arg(n),
            {Line(SheetOutline(0, 0, 100)), Line(SheetOutline(100, 0, 100)), Line(SheetOutline(200, 0, 100))},
            {"1", "2", "3"}));
        // Run adds the questions to this list, so without clearing it the count would include
        // those of earlier cases.
        Asked.clear();
        QString result;
        EXPECT_EQ(RegisterSheetRasters(grid, Run(folder, c.Answers), result), c.End);
        EXPECT_EQ(Asked.size(), c.Questions);
        EXPECT_EQ(Asked.value(0), QStringLiteral("Таблица \"1\" уже существует. Заменить?"));
        for (const char* name : {"1.tab", "2.tab", "3.tab"}) {
            const bool kept = testsupport::readBytes(folder + "/" + name) == "old";
            EXPECT_EQ(kept, c.Kept.contains(QLatin1String(name))) << name;
        }
        // Splitting an empty text gives one piece, so an empty result is counted as 0 separately.
        EXPECT_EQ(result.isEmpty() ? 0 : int(result.split('\r').size()), c.Lines);
        // Holds for "no to all" alone. The third object, for which nothing was asked, must still
        // be reported as skipped; value(2) gives an empty string instead of failing if the line is
        // missing.
        if (c.Kept.size() == 3)
            EXPECT_EQ(result.split('\r').value(2),
                      QStringLiteral("Объект № 3, файл \"3\". Пропущено: таблица существует."));
        GridMap.Layers().RemoveAll();
    }
}

// The type line has to come first: without one, or with another type, the file is refused as no
// raster registration. Points above it are passed over, so a file with none below it is refused
// for having no points.
TEST_F(SheetRegistration, SheetTableReaderTakesOnlyPointsAfterARasterType)
{
    struct Case {
        const char* Name;
        QByteArray Text;
        bool Ok;
        const char* Message; // after "Файл "t.tab""
        double MinX, MinY, MaxX, MaxY;
    };
    // The outline is the box around the points: (10,20), (30,20) and (30,5) give 10..30 by 5..20,
    // and a single point gives a box of no size. The message for a bad point quotes its line
    // trimmed and in lower case, so "Label" is expected as "label". Rows that fail leave their
    // four numbers at zero, and the loop doesn't look at them.
    const Case cases[] = {
        {"sheet form",
         "!table\r\n!version 300\r\n\r\nDefinition Table\r\n  File \"X-1.SID\"\r\n  Type \"RASTER\"\r\n"
         "  (10,20) (0,0) Label \"Точка 1\",\r\n  (30,20) (5,0) Label \"Точка 2\",\r\n  (30,5) (5,5) Label "
         "\"Точка 3\"\r\n",
         true, "", 10, 5, 30, 20},
        {"program's own form, any case and blanks",
         "Definition Table\nFILE   \"a.jpg\"\nTYPE  \"raster\"\n(1.5,-2) (0,0) LABEL \"A\"\n", true, "", 1.5,
         -2, 1.5, -2},
        {"no type line", "Definition Table\r\n  File \"a.jpg\"\r\n  (1,2) (0,0) Label \"A\"\r\n", false,
         " не является привязкой растра"},
        {"points before the type line",
         "Definition Table\r\n  File \"a.jpg\"\r\n  (1,2) (0,0) Label \"A\"\r\n  Type \"RASTER\"\r\n", false,
         " не имеет точек"},
        {"a type other than raster", "File \"a\"\nType \"wms\"\n(1,2) (0,0) Label \"A\"\n", false,
         " не является привязкой растра"},
        {"a point that is no number", "Type \"RASTER\"\n(x,2) (0,0) Label \"A\"\n", false,
         " содержит неверную точку: (x,2) (0,0) label \"a\""},
        {"empty", "", false, " не является привязкой растра"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSheetTableOutline outline;
        LastMessage.clear();
        // The name is given apart from the text and serves for the messages; no file "t.tab" is
        // needed.
        EXPECT_EQ(ReadSheetTableText(c.Text, "t.tab", outline), c.Ok) << LastMessage.toStdString();
        if (!c.Ok) {
            EXPECT_EQ(LastMessage, QStringLiteral("Файл \"t.tab\"") + QString::fromUtf8(c.Message));
            continue;
        }
        EXPECT_DOUBLE_EQ(outline.MinX, c.MinX);
        EXPECT_DOUBLE_EQ(outline.MinY, c.MinY);
        EXPECT_DOUBLE_EQ(outline.MaxX, c.MaxX);
        EXPECT_DOUBLE_EQ(outline.MaxY, c.MaxY);
    }
}

TEST_F(SheetRegistration, OutlineOfASheetBelowTheFolderIsNamedWithItsSubFolder)
{
    const QString root = Scratch.file("sheets");
    // Two opposite corners are enough: (0,100) and (100,0) give the box from 0 to 100 both ways.
    Touch(root + "/2000/x-1.tab", "!table\r\nDefinition Table\r\n  File \"X-1.SID\"\r\n  Type \"RASTER\"\r\n"
                                  "  (0,100) (0,0) Label \"1\",\r\n  (100,0) (9,9) Label \"2\"\r\n");
    Touch(root + "/top.tab",
          "File \"Top.jpg\"\nType \"RASTER\"\n(5,5) (0,0) Label \"1\",\n(6,7) (1,1) Label \"2\"\n");
    // Has a point but no type line, so it must be refused.
    Touch(root + "/bad.tab", "File \"b.jpg\"\n(5,5) (0,0) Label \"1\"\n");
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("Name"), 50);
    const QString path = Objects("outlines.tab", fields, {});
    engine::LayerInfo info(engine::LayerInfo::Table);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("outlines"));
    // The record shares ownership of the layer with GridMap, which is why it is given a shared
    // pointer and not the reference Add returns.
    TMapXLayer record(GridMap.Layers().Add(info).shared_from_this());
    // The folder is given with a closing slash here and without one below; the name made from the
    // path must not depend on that.
    ASSERT_TRUE(AddSheetOutlineToGrid(GridMap, record, root + "/", root + "/2000/x-1.tab", engine::Style()))
        << LastMessage.toStdString();
    ASSERT_TRUE(AddSheetOutlineToGrid(GridMap, record, root, root + "/top.tab", engine::Style()));
    EXPECT_FALSE(AddSheetOutlineToGrid(GridMap, record, root, root + "/bad.tab", engine::Style()));
    EXPECT_EQ(LastMessage, "Файл \"" + root + "/bad.tab\" не является привязкой растра");
    EXPECT_FALSE(AddSheetOutlineToGrid(GridMap, record, root, root + "/none.tab", engine::Style()));
    EXPECT_EQ(LastMessage, "Ошибка открытия файла \"" + root + "/none.tab\"");
    // Adding an outline marks the record for reloading; the two refused tables don't take the mark
    // back.
    EXPECT_TRUE(record.ForceReload);
    // The layer is taken out of the map before GDAL reads the table, so the checks below are made
    // on the file itself.
    GridMap.Layers().RemoveAll();
    // The name is the table's path below the folder, with a backslash and without extension. It
    // doesn't come from the File line, which would have given "X-1" and "Top". Two names also show
    // that the refused tables added no row.
    EXPECT_EQ(GdalColumn(path, "Name"), (QStringList{"2000\\x-1", "top"}));
    const QList<GdalShape> shapes = GdalShapes(path);
    ASSERT_EQ(shapes.size(), 2);
    // The ring starts at the upper left, so point 2 is the opposite corner at the lower right.
    EXPECT_TRUE(Near(shapes[0].Points.value(0), QPointF(0, 100)));
    EXPECT_TRUE(Near(shapes[0].Points.value(2), QPointF(100, 0)));
}
