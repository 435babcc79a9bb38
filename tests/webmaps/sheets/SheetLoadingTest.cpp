// Map sheets: the sets of "WndPlanshet.ini" loaded by view from the sheet-set menu and closed
// again, "Настройка планшетов", "Открыть планшет" with the folders of the section "PLANSHET", and
// the sheet paths that never lead out of their folder.
#include "webmaps/WebMapCommands.h"

#include "core/base/IniDocument.h"
#include "core/base/IniFiles.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/raster/RasterTableWriter.h"
#include "engine/Layers.h"
#include "engine/view/Labels.h"
#include "engine/support/Cp1251.h"
#include "webmaps/sheets/SheetLoading.h"
#include "webmaps/sheets/SheetSets.h"
#include "webmaps/sheets/TFormOpenPlanshet.h"
#include "webmaps/sheets/TFormOpenPlanshetSettings.h"

#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>

using platform::MessageKind;

// GoogleTest finds this overload by the argument's type and uses it when a comparison of sets
// fails. Set("Село", "/data/g.tab", "/data") prints as "Село|/data/g.tab|/data|", the last part
// being the empty ShowGrid.
void PrintTo(const TPrePlanshetInfo& Set, std::ostream* Out)
{
    *Out << (QStringList{Set.Description, Set.SetkaFileName, Set.PlanshetPath, Set.ShowGrid}.join('|')).toStdString();
}

class SheetLoading : public WebMapCommands {
protected:
    void SetUp() override
    {
        WebMapCommands::SetUp();
        // This global outlives a test. At -1 no folder has been used yet, so a folder choice left
        // by one test cannot steer what "Открыть планшет" proposes in the next.
        LastSheetLocation = -1;
    }
    // A sheet: a small image and its raster table Name.tab in Folder, over X..X+100, Y..Y+100.
    void WriteSheet(const QString& Folder, const QString& Name, double X = 0, double Y = 0)
    {
        QDir().mkpath(Folder);
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::gray);
        // A failed ASSERT in a helper returns from the helper alone; the test itself goes on and
        // fails later on the missing sheet.
        ASSERT_TRUE(image.save(Folder + "/" + Name + ".png"));
        // The points tie the image's four corners to the ground. Pixel rows grow downwards, so the
        // upper edge Y + 100 belongs to row 0: with X = 200 and Y = 0 the pixel (10, 0) lies at
        // (300, 100).
        const TRasterTablePoints points{
            {X, Y + 100, 0, 0}, {X + 100, Y + 100, 10, 0}, {X, Y, 0, 10}, {X + 100, Y, 10, 10}};
        ASSERT_TRUE(WriteRasterTable(Folder + "/" + Name + ".tab", Name + ".png", points));
    }
    // A grid of 100 m squares in a row from (X0, 0), the names in its first column "Name".
    QString WriteGrid(const QString& Relative, double X0, const QStringList& Names)
    {
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("Name"), 50);
        QList<engine::Feature> squares;
        QList<QList<QVariant>> values;
        // Square i covers X0 + 100 * i to X0 + 100 * (i + 1). Eleven names from X0 = 0 therefore
        // reach from 0 to 1100, which the tests use to choose how many outlines a view meets.
        for (int i = 0; i < Names.size(); ++i) {
            squares << Rect(X0 + 100 * i, 0, 100, 100);
            values << QList<QVariant>{Names[i]};
        }
        return Objects(Relative, fields, squares, values);
    }
    static TPrePlanshetInfo Set(const QString& Name, const QString& Grid, const QString& Folder,
                                const QString& ShowGrid = QString())
    {
        return {Name, Grid, Folder, ShowGrid};
    }
    // Gives file names without their folders, in the order of the map's records. Records without a
    // file are left out. Tests that don't care about the order sort the result first.
    QStringList LayerFiles() const
    {
        QStringList files;
        for (const TMapXLayer* rec : std::as_const(Map->FLayers))
            if (!rec->FileName.isEmpty())
                files << QFileInfo(rec->FileName).fileName();
        return files;
    }
    // The map's layers top down, leaving out the cosmetic layer.
    QStringList MapLayerNames() const
    {
        QStringList names;
        engine::Layers& layers = Map->Map().Layers();
        // Layer positions count from 1. Besides layers whose record has a file, names starting
        // with '$' are kept, so such a layer left behind by a command would break a comparison
        // with "base" alone.
        for (int i = 1; i <= layers.Count(); ++i)
            if (Map->FindRecord(layers.Item(i).Name()) && !Map->FindRecord(layers.Item(i).Name())->FileName.isEmpty())
                names << layers.Item(i).Name();
            else if (layers.Item(i).Name().startsWith('$'))
                names << layers.Item(i).Name();
        return names;
    }
    // Runs the sheet-set menu's item.
    void LoadSet(TFormMain& Form, int Index)
    {
        // Index counts from 0 as the list of sets does, while the menu items count from 1:
        // LoadSet(form, 0) triggers "POPUP_PLANSHET_1".
        QAction* item = WebMenuItem(Form, "PopupMenuWndPlanshet", qPrintable(QStringLiteral("POPUP_PLANSHET_%1").arg(Index + 1)));
        ASSERT_NE(item, nullptr);
        item->trigger();
    }
    // The next text viewer's caption and text.
    void ReadViewer(QString& Caption, QString& Text)
    {
        // Nothing is read yet; the handler waits for the dialog, so this has to be called before
        // the command that opens the viewer. Both strings are captured by reference and must live
        // until then. The cast to a reference throws if another kind of dialog turns up.
        Dialogs.Then([&Caption, &Text](QDialog& D) {
            Caption = D.windowTitle();
            auto& viewer = dynamic_cast<TFormDlgEditFile&>(D);
            Text = viewer.Lines().join('\n');
            EXPECT_EQ(viewer.Memo->font().family(), QStringLiteral("Arial"));
            D.reject();
        });
    }
};

// Reading stops at the empty Description2, so "Лишний" under number 3 is never reached.
TEST_F(SheetLoading, SetsAreReadUpToTheFirstEmptyNameWithTheirPathsInThisSystemsForm)
{
    const QString file = GlobalVar.Settings.AppDir + "/WndPlanshet.ini";
    // As the program's settings files are: Windows-1251.
    testsupport::writeBytes(file, engine::Cp1251Encode("[WndPlanshet]\r\n"
                                  "Description0=Город\r\nSetkaFileName0=C:\\sheets\\grid.tab\r\n"
                                  "PlanshetPath0=C:\\sheets\\2000\\\r\nShowGrid0=1\r\n"
                                  "Description1=Село\r\nSetkaFileName1=/data/g.tab\r\nPlanshetPath1=/data\r\n"
                                  "Description2=\r\n"
                                  "Description3=Лишний\r\n"));
    EXPECT_EQ(SheetSetsFile(), file);
    const QList<TPrePlanshetInfo> sets = ReadSheetSets(file);
    ASSERT_EQ(sets.size(), 2);
    // Backslashes become slashes and the closing one is dropped: "C:\sheets\2000\" is read as
    // "C:/sheets/2000".
    EXPECT_EQ(sets[0], Set("Город", "C:/sheets/grid.tab", "C:/sheets/2000", "1"));
    EXPECT_EQ(sets[1], Set("Село", "/data/g.tab", "/data", ""));

    // Written back whole: the fourth set is gone, the order kept.
    QList<TPrePlanshetInfo> changed{sets[1], sets[0]};
    ASSERT_TRUE(WriteSheetSets(file, changed));
    EXPECT_EQ(ReadSheetSets(file), changed);
    // Two sets of four keys make 8, so the empty ShowGrid of "Село" has its key too. A
    // Description2 or Description3 left over from the old text would raise the count.
    EXPECT_EQ(IniDocument::fromBytes(testsupport::readBytes(file)).keys("WndPlanshet").size(), 8);
}

// The value is lowered in case and loses one image extension at most: "c.sid.tif" becomes "c.sid",
// while "x.sidney" keeps its ending because that is a different extension. What counts for the
// folder is where the path ends up, not whether it has dots: "a/../b" comes down to "b" and is
// accepted, "../x" leaves the folder and is refused.
TEST_F(SheetLoading, SheetPathsStayInsideTheirFolder)
{
    struct Case {
        const char* Value;
        const char* Path; // under the folder; empty: refused
    };
    const Case cases[] = {
        {"X-1.SID", "x-1.tab"},    {"a.tiff", "a.tab"},         {"b.TIF", "b.tab"},
        {"x.sidney", "x.sidney.tab"}, {"c.sid.tif", "c.sid.tab"}, {"2000\\x-1.sid", "2000/x-1.tab"},
        {"..\\..\\x", ""},         {"../x", ""},                {"/etc/passwd", ""},
        {"", ""},                  {"a/../b", "b.tab"},
    };
    const QString folder = Scratch.file("sheets");
    for (const Case& c : cases) {
        // The first call turns a grid value into a sheet name, the second puts it under the folder
        // and adds ".tab". A refused name comes back as an empty string, which callers must tell
        // from a path.
        const QString path = SheetTablePath(folder, SheetNameOfGridValue(QString::fromUtf8(c.Value)));
        const QString expected = *c.Path ? folder + "/" + QString::fromUtf8(c.Path) : QString();
        EXPECT_EQ(path, expected) << c.Value;
    }
    EXPECT_EQ(SplitSheetNumbers("12, 13"), (QStringList{"12", "13"}));
    // Blanks around a number are trimmed and empty pieces between commas dropped, so stray commas
    // don't turn into sheets without a name.
    EXPECT_EQ(SplitSheetNumbers(" ,7,, 8 ,"), (QStringList{"7", "8"}));
    // The alias is made of the last two parts of the path joined by a slash, whichever separator
    // the path came with. A path of one part is its own alias.
    EXPECT_EQ(SheetFolderAlias("D:\\Maps\\Sheets\\2000"), QStringLiteral("Sheets/2000"));
    EXPECT_EQ(SheetFolderAlias("/srv/2000"), QStringLiteral("srv/2000"));
    EXPECT_EQ(SheetFolderAlias("sheets"), QStringLiteral("sheets"));
}

// The limit counts the outlines that meet the view, not the files found: there are eleven outlines
// but only ten sheets on disk. The grid holds "S-1.SID" and the file is "s-1.tab", so loading also
// depends on the name rules checked above.
TEST_F(SheetLoading, MenuLoadsTheSheetsMeetingTheViewAndRefusesMoreThanTen)
{
    QStringList names;
    for (int i = 1; i <= 11; ++i)
        names << QStringLiteral("S-%1.SID").arg(i);
    const QString grid = WriteGrid("grids/row.tab", 0, names);
    const QString folder = Scratch.file("sheets");
    for (int i = 1; i <= 10; ++i)
        WriteSheet(folder, QStringLiteral("s-%1").arg(i), 100 * (i - 1));
    ASSERT_TRUE(WriteSheetSets(SheetSetsFile(), {Set("Ряд", grid, folder)}));
    // The eleventh square covers 1000 to 1100, so a view up to 1050 meets all eleven.
    auto form = OpenView(0, 0, 1050, 100);
    ASSERT_NE(Map, nullptr);

    // Eleven outlines meet the view: nothing is loaded.
    LoadSet(*form, 0);
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
              QStringList{"Попытка открыть более 10 планшетов сразу заблокирована."});
    EXPECT_TRUE(Map->FSheets.isEmpty());
    EXPECT_EQ(LayerFiles(), QStringList{"base.tab"});
    // The hidden grid is gone from the map.
    EXPECT_EQ(MapLayerNames(), (QStringList{"base"}));

    // Ten: all of them, below the table.
    Messages.Clear();
    // The tenth square covers 900 to 1000 and the eleventh starts at 1000, so a view up to 950
    // meets exactly ten. The messages are cleared first, or the earlier warning would spoil the
    // check for none.
    ShowView(0, 0, 950, 100);
    LoadSet(*form, 0);
    EXPECT_EQ(Messages.Shown.size(), 0) << Messages.TextsOfKind(MessageKind::Error).join('|').toStdString()
                                        << Messages.TextsOfKind(MessageKind::Warning).join('|').toStdString();
    ASSERT_EQ(Map->FSheets.size(), 10);
    EXPECT_EQ(Map->FSheets.first(), folder + "/s-1.tab");
    // Ten sheets and "base.tab". The grid has no entry here, as its set doesn't ask for it to be
    // shown.
    EXPECT_EQ(LayerFiles().size(), 11);
    // Under the table.
    const QStringList order = MapLayerNames();
    // The list runs top down, so "base" in first place means the ten sheets went under it and
    // don't cover its objects.
    ASSERT_EQ(order.size(), 11);
    EXPECT_EQ(order.first(), QStringLiteral("base"));

    // "Закрыть планшеты" is offered now and takes them out again.
    QAction* close = WebMenuItem(*form, "PopupMenuWndPlanshet", "POPUP_PLANSHET_CLOSE");
    ASSERT_NE(close, nullptr);
    close->trigger();
    EXPECT_TRUE(Map->FSheets.isEmpty());
    EXPECT_EQ(LayerFiles(), QStringList{"base.tab"});
    // The item is there only while sheets are open, so after closing, looking it up finds nothing.
    EXPECT_EQ(WebMenuItem(*form, "PopupMenuWndPlanshet", "POPUP_PLANSHET_CLOSE"), nullptr);
}

// Three sets are loaded one after the other into the same map, so each step also depends on what
// the one before left there.
TEST_F(SheetLoading, MissingAndOutsideSheetsAreListedAndASecondSetReplacesTheFirst)
{
    const QString folder = Scratch.file("sheets");
    WriteSheet(folder, "x-1");
    WriteSheet(folder, "a", 200);
    WriteSheet(Scratch.file("x"), "x"); // what "..\..\x" would reach from a deeper folder
    const QString first = WriteGrid("grids/first.tab", 200, {"a"});
    // The squares lie side by side from 0 to 300, all in the view: one sheet that exists, one that
    // leads out of the folder and one without a file.
    const QString second = WriteGrid("grids/second.tab", 0, {"X-1.SID", "..\\x\\x", "none"});
    const QString far = WriteGrid("grids/far.tab", 50000, {"a"});
    // The second folder ends in a backslash, yet the sheet is expected under the plain path below.
    // The second and third sets ask for their grid to be shown, the first does not.
    ASSERT_TRUE(WriteSheetSets(SheetSetsFile(), {Set("Первый", first, folder), Set("Второй", second, folder + "\\", "1"),
                                                 Set("Далеко", far, folder, "1")}));
    auto form = OpenView(0, 0, 300, 100);
    ASSERT_NE(Map, nullptr);

    LoadSet(*form, 0);
    EXPECT_EQ(Map->FSheets, QStringList{folder + "/a.tab"});

    QString caption, text;
    // Has to come before LoadSet, which opens the viewer while it runs.
    ReadViewer(caption, text);
    LoadSet(*form, 1);
    EXPECT_EQ(caption, QStringLiteral("Ошибки загрузки"));
    // x.tab does exist beside the folder, yet it is reported as not found, just like "none": a
    // refused path gets no message of its own. The text names the value as the grid holds it,
    // backslashes included.
    EXPECT_EQ(text.split('\n'),
              (QStringList{"Операция: Загрузка файла \"" + folder + "/..\\x\\x.tab\". Подробнее: Файл не найден.",
                           "Операция: Загрузка файла \"" + folder + "/none.tab\". Подробнее: Файл не найден."}));
    // The first set's sheet is closed, the grid shown with the new one.
    EXPECT_EQ(Map->FSheets, QStringList{folder + "/x-1.tab"});
    QStringList files = LayerFiles();
    files.sort();
    EXPECT_EQ(files, (QStringList{"base.tab", "second.tab", "x-1.tab"}));
    // Nothing pending means the viewer did open and its handler ran, so the caption and text
    // compared above came from it.
    EXPECT_EQ(Dialogs.Pending(), 0);

    // No sheet in the view: said so, and the grid is still shown.
    Messages.Clear();
    // This grid's one square lies at 50000, far outside the view of 0 to 300.
    LoadSet(*form, 2);
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information),
              QStringList{"Не найдено планшетов в пределах этого окна."});
    // The sheet of the second set is closed although the third has nothing to put in its place.
    EXPECT_TRUE(Map->FSheets.isEmpty());
    files = LayerFiles();
    files.sort();
    // "second.tab" is still there: loading another set closes the sheets of the last one but
    // leaves a grid that was shown.
    EXPECT_EQ(files, (QStringList{"base.tab", "far.tab", "second.tab"}));
}

TEST_F(SheetLoading, SettingsDialogEditsAndSavesTheSets)
{
    const QString grid = WriteGrid("grids/Город.tab", 0, {"a"});
    ASSERT_TRUE(WriteSheetSets(SheetSetsFile(), {Set("Старый", "/old/g.tab", "/old")}));
    auto form = OpenView(0, 0, 300, 100);
    ASSERT_NE(Map, nullptr);
    QAction* settings = WebMenuItem(*form, "PopupMenuWndPlanshet", "POPUP_PLANSHET_SETT");
    ASSERT_NE(settings, nullptr);

    Dialogs.Then([&](QDialog& D) {
        auto& f = dynamic_cast<TFormOpenPlanshetSettings&>(D);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Настройка планшетов"));
        // The button stays disabled until something has changed; further down, after the edits, it
        // is enabled.
        EXPECT_FALSE(f.BOk->isEnabled());
        EXPECT_EQ(f.EditDesc->text(), QStringLiteral("Старый"));
        // Supplies the answer to the file dialog, so it must come before the click that opens it.
        ChooseFile(grid);
        f.BAddFile->click();
        // A new set gets its description from the grid's file name, lowered in case and without
        // extension, and its sheet folder from the folder the grid lies in.
        EXPECT_EQ(f.EditDesc->text(), QStringLiteral("город"));
        EXPECT_EQ(f.EditPlanshetPath->text(), QFileInfo(grid).absolutePath());
        EXPECT_FALSE(f.EditShowGrid->isChecked());
        f.EditShowGrid->click();
        f.EditDesc->setText("Город 2000");
        // The added set comes after "Старый"; one step up puts it first, and the saved order below
        // shows that the file follows the tree.
        f.BMoveUp->click();
        EXPECT_EQ(f.TreeViewLayers->topLevelItem(0)->text(0), QStringLiteral("Город 2000"));
        EXPECT_TRUE(f.BOk->isEnabled());
        f.BOk->click();
    });
    settings->trigger();
    EXPECT_EQ(Dialogs.Shown, (QStringList{"FormOpenPlanshetSettings", "OpenDialogTable"}));
    EXPECT_EQ(ReadSheetSets(SheetSetsFile()),
              (QList<TPrePlanshetInfo>{Set("Город 2000", grid, QFileInfo(grid).absolutePath(), "1"),
                                       Set("Старый", "/old/g.tab", "/old")}));

    // Cancel writes nothing.
    const QByteArray before = testsupport::readBytes(SheetSetsFile());
    // Deletes a set and then cancels. Comparing bytes instead of sets also catches a file
    // rewritten with the same content in another form.
    Dialogs.Then([](QDialog& D) {
        auto& f = dynamic_cast<TFormOpenPlanshetSettings&>(D);
        f.BDel->click();
        f.BCancel->click();
    });
    WebMenuItem(*form, "PopupMenuWndPlanshet", "POPUP_PLANSHET_SETT")->trigger();
    EXPECT_EQ(testsupport::readBytes(SheetSetsFile()), before);
}

TEST_F(SheetLoading, OpenSheetCommandProposesNumbersAndOpensTheTypedSheets)
{
    const QString folder = Scratch.file("maps/2000");
    WriteSheet(folder, "12");
    WriteSheet(folder, "13", 100);
    // A text "7" on the map, selected.
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("n"));
    auto form = OpenView(0, 0, 300, 100);
    ASSERT_NE(Map, nullptr);
    engine::Layer& base = Map->Map().Layers().Item(QStringLiteral("base"));
    engine::Feature text = base.AddFeature(Map->Map().FeatureFactory().CreateText(engine::Point(5, 5), "7"));
    base.Selection().Add(text);
    // The selection was changed directly on the layer, so the map's own selection state has to be
    // refreshed before the command can see it; the next line makes sure it did.
    Map->UpdateSelectionInfo(true);
    ASSERT_EQ(Map->GetSelectedLayerName(), QStringLiteral("base"));

    // No folder yet: "Открыть" says so and the dialog stays.
    Dialogs.Then([&](QDialog& D) {
        auto& f = dynamic_cast<TFormOpenPlanshet&>(D);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Открыть планшет"));
        // A number shorter than three characters is filled up with zeros in front: "7" is proposed
        // as "007".
        EXPECT_EQ(f.ENums->text(), QStringLiteral("007"));
        EXPECT_EQ(f.CBAlias->count(), 0);
        f.BOk->click();
        // The click must leave the dialog open. The handler then cancels it itself, so that the
        // command can return.
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Balloon), QStringList{"Месторасположение не указано."});
        f.BCancel->click();
    });
    Trigger(*form, "ACT_UTILS_PLANSHET");
    EXPECT_EQ(LayerFiles(), QStringList{"base.tab"});

    // Two folders kept; at the first use in a run the one whose alias holds "2000" is proposed;
    // "12, 13" opens both.
    LastSheetLocation = -1;
    ASSERT_TRUE(IniWriteString(GlobalVar.Settings.IniFile, "DEFAULTS", "Keep", "this"));
    // The aliases are "maps/500" and "maps/2000"; the second holds "2000" and is proposed although
    // it isn't first.
    ASSERT_TRUE(WriteSheetFolders(GlobalVar.Settings.IniFile, {Scratch.file("maps/500"), folder}));
    Dialogs.Then([&](QDialog& D) {
        auto& f = dynamic_cast<TFormOpenPlanshet&>(D);
        EXPECT_EQ(f.CBAlias->currentText(), QStringLiteral("maps/2000"));
        // There is no sheet 99. It is named in one warning while 12 and 13 are opened all the
        // same.
        f.ENums->setText("12, 13, 99");
        f.BOk->click();
    });
    Messages.Clear();
    Trigger(*form, "ACT_UTILS_PLANSHET");
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning), QStringList{"Планшеты с номерами \"99\" не найдены."});
    QStringList files = LayerFiles();
    files.sort();
    EXPECT_EQ(files, (QStringList{"12.tab", "13.tab", "base.tab"}));
    // The position of the folder used, counted from 0, is kept for the next call.
    EXPECT_EQ(LastSheetLocation, 1);
}

// The list ends at the empty Item3, so "/lost" is not read and is gone after saving.
TEST_F(SheetLoading, FoldersAreSavedExactlyAndTheRestOfTheSettingsFileStays)
{
    const QString ini = GlobalVar.Settings.IniFile;
    testsupport::writeBytes(ini, "[DEFAULTS]\r\nCanBlock=1\r\n[PLANSHET]\r\nItem0=/a\r\nItem1=/b\\2000\r\n"
                                 "Item2=/c\r\nItem3=\r\nItem4=/lost\r\n[VARS]\r\nX=y\r\n");
    // The folders are read when the dialog is built, so the settings file has to be written before
    // this line.
    TFormOpenPlanshet f;
    EXPECT_EQ(f.Folders(), (QStringList{"/a", "/b/2000", "/c"}));
    EXPECT_EQ(f.CBAlias->currentIndex(), 1); // "b/2000"
    // Takes out "/b/2000" at position 1. "/c" moves up into that place and becomes the current
    // entry.
    f.BDirDelete->click();
    EXPECT_EQ(f.CBAlias->count(), 2);
    EXPECT_EQ(f.CBAlias->currentIndex(), 1);
    // The list's pop-up menu adds a folder as "Добавить путь" does.
    ChooseFolder(Scratch.file("new"));
    QDir().mkpath(Scratch.file("new"));
    f.PopupMenu->findChild<QAction*>("MenuAdd")->trigger();
    EXPECT_EQ(f.CBAlias->count(), 3);
    EXPECT_EQ(f.CBAlias->currentIndex(), 2);
    f.ENums->setText("1");
    f.BOk->click();
    const IniDocument doc = IniDocument::fromBytes(testsupport::readBytes(ini));
    // The keys are numbered anew without gaps: "/a", "/c" and the new folder. The old Item3 and
    // Item4 must not survive, or the next reading could pick up a stale folder.
    EXPECT_EQ(doc.keys("PLANSHET"), (QStringList{"Item0", "Item1", "Item2"}));
    EXPECT_EQ(doc.value("PLANSHET", "Item2", ""), QDir::cleanPath(Scratch.file("new")));
    EXPECT_EQ(doc.value("DEFAULTS", "CanBlock", ""), QStringLiteral("1"));
    EXPECT_EQ(doc.value("VARS", "X", ""), QStringLiteral("y"));
}

TEST_F(SheetLoading, GridThatIsNoVectorTableEndsTheCommandInItsBox)
{
    const QString folder = Scratch.file("sheets");
    WriteSheet(folder, "a");
    // A proper raster table: it can be opened as a layer, so what refuses it as a grid is its kind
    // and not a failure to open.
    WriteSheet(Scratch.file("rasters"), "picture");
    const QString grid = WriteGrid("grids/row.tab", 0, {"a"});
    ASSERT_TRUE(WriteSheetSets(SheetSetsFile(), {Set("Ряд", grid, folder), Set("Растр", Scratch.file("rasters/picture.tab"), folder),
                                                 Set("Нет", Scratch.file("grids/none.tab"), folder)}));
    auto form = OpenView(0, 0, 300, 100);
    ASSERT_NE(Map, nullptr);
    // Loads a good set first, so that there is a sheet for the failing set to close.
    LoadSet(*form, 0);
    ASSERT_EQ(Map->FSheets.size(), 1);

    // A raster table as the grid: the box, and the sheets loaded before are closed.
    LoadSet(*form, 1);
    const QList<platform::ShownMessage> boxes = Messages.OfKind(MessageKind::Error);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, QStringLiteral("Открыть планшет"));
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Операция: Открывание файла сетки. Подробнее: Файл сетки не векторный слой."));
    EXPECT_TRUE(Map->FSheets.isEmpty());
    // The table that was refused must not stay in the map either.
    EXPECT_EQ(MapLayerNames(), QStringList{"base"});

    // A grid that is not there.
    Messages.Clear();
    LoadSet(*form, 2);
    ASSERT_EQ(ErrorBoxes().size(), 1);
    // Only the start is compared, as the rest is the reason given by whatever failed to open the
    // file.
    EXPECT_TRUE(ErrorBoxes()[0].startsWith("Операция: Открывание файла сетки. Подробнее: ")) << ErrorBoxes()[0].toStdString();
    EXPECT_EQ(MapLayerNames(), QStringList{"base"});
}

// Nothing is selected here, so the numbers come from the labels. "12" is filled up to "012",
// "1234" is long enough to stay as it is, and the hidden "99" is left out.
TEST_F(SheetLoading, ShownLabelsAreProposedAsSheetNumbers)
{
    auto form = OpenView(0, 0, 300, 100);
    ASSERT_NE(Map, nullptr);
    engine::Layer& base = Map->Map().Layers().Item(QStringLiteral("base"));
    engine::Label label;
    label.SetCaption("12");
    label.SetVisible(true);
    base.Labels().Add(label);
    engine::Label hidden;
    hidden.SetCaption("99");
    hidden.SetVisible(false);
    base.Labels().Add(hidden);
    engine::Label long_;
    long_.SetCaption("1234");
    long_.SetVisible(true);
    base.Labels().Add(long_);
    QString proposed;
    Dialogs.Then([&](QDialog& D) {
        proposed = dynamic_cast<TFormOpenPlanshet&>(D).ENums->text();
        // Closing the dialog unconfirmed lets the command end with no sheet opened.
        D.reject();
    });
    Trigger(*form, "ACT_UTILS_PLANSHET");
    EXPECT_EQ(proposed, QStringLiteral("012,1234"));
    EXPECT_EQ(LayerFiles(), QStringList{"base.tab"});
}
