// "Сохранить слой как" from the real layer panel in the real main window: an edited table copied
// with its unsaved edits under lower-case names, a layer kept in memory written as a table, and a
// raster table copied with its image; old targets stay whole when a copy fails.
#include "app/LayerToolsTestUtil.h"
#include "app/layerpanel/TFrameLayers.h"
#include "core/base/Messages.h"
#include "core/tables/TableFiles.h"

#include <QImage>

using namespace layertools;
using testsupport::WaitUntil;

namespace {

// Runs the save-as command of the layer panel end to end and judges it by the files it leaves. A
// test writes its source tables, opens them through OpenWithPanel, which returns once the panel
// follows the new window, and then lets SaveAs select a layer, trigger the action and answer the
// file dialog. The outcome is read back as a folder listing, as raw bytes or through GDAL.
// Messages.Shown gathers messages over a whole test, so a check for one message relies on the list
// having been empty before that save.
class SaveLayerAs : public LayerTools {
protected:
    // Form shown with its layer panel bound to a new map window on Files.
    TFormMainMap* OpenWithPanel(TFormMain& Form, const QStringList& Files)
    {
        Form.resize(1000, 700);
        Form.show();
        QCoreApplication::processEvents();
        TFormMainMap* w = Open(Form, Files);
        // The panel may bind to the window later than Open returns, so the helper waits for it. A
        // failed open and a panel that does not follow both give nullptr, which lets a test check
        // a single result.
        if (!w || !WaitUntil([&] { return Form.FrameLayers()->MapWindow() == w; }))
            return nullptr;
        return w;
    }
    // "Сохранить слой как" of the panel on the layer Name, the file dialog answered with File.
    static void SaveAs(TFormMain& Form, const QString& Name, const QString& File)
    {
        TFrameLayers& f = *Form.FrameLayers();
        // The action takes no layer argument and works on the panel's current node, so the node
        // must be found and made current before the trigger.
        const QModelIndex node = f.NodeOf(Name);
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but goes
        // on to its next statement.
        ASSERT_TRUE(node.isValid()) << Name.toStdString();
        f.SetCurrentNode(node);
        // Has to exist before trigger(), because the file dialog is opened and answered inside
        // that call.
        DialogRunnerScope runner(AnswerFileDialog(File));
        QAction* action = f.Action(QStringLiteral("ACT_LAYER_SAVEAS"));
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would break the
    // exact comparisons. Subfolders are left out, and the order is by name.
    static QStringList Files(const QString& Folder)
    {
        return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A file that cannot be opened reads as an empty array, the same as an empty file, so a
    // comparison of contents needs the file's presence checked as well.
    static QByteArray Bytes(const QString& Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A raster table Folder/Name.tab over a small picture Folder/plan.png; ImageLine names it.
    static QString RasterTable(const QString& Folder, const QString& Name, const QByteArray& ImageLine)
    {
        QDir().mkpath(Folder);
        // The size agrees with the control points below: pixel (40,0) is the right end of the top
        // edge and (0,20) the bottom of the left edge.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // EXPECT and not ASSERT, since a function that returns a value cannot hold a fatal
        // assertion.
        EXPECT_TRUE(picture.save(QDir(Folder).filePath(QStringLiteral("plan.png"))));
        // The three points put one metre on each pixel: 40 pixels right is x 1000 to 1040, 20
        // pixels down is y 2000 to 1980. ImageLine goes in unchanged, so the caller decides the
        // case of the keyword and whether the path has a folder.
        const QByteArray tab =
            "!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\nDefinition Table\r\n  " + ImageLine +
            "\r\n  Type \"RASTER\"\r\n"
            "  (1000,2000) (0,0) Label \"Pt 1\",\r\n"
            "  (1040,2000) (40,0) Label \"Pt 2\",\r\n"
            "  (1000,1980) (0,20) Label \"Pt 3\"\r\n"
            "  CoordSys NonEarth Units \"m\"\r\n  Units \"m\"\r\n";
        const QString path = QDir(Folder).filePath(Name + QStringLiteral(".tab"));
        EXPECT_TRUE(testsupport::writeBytes(path, tab));
        return path;
    }
};

} // namespace

TEST_F(SaveLayerAs, AnEditedTableIsCopiedWithItsEditsUnderLowerCaseNames)
{
    const QString a = Table(QStringLiteral("a"));
    const QString out = Scratch.file(QStringLiteral("out"));
    QDir().mkpath(out);
    // An older table of the target's name, with three objects, is replaced whole.
    engine::Map m;
    // Three objects, because the copy is expected to hold two: a target left alone would show
    // three, and one that was appended to would show five.
    engine::Features three;
    for (int i = 0; i < 3; ++i)
        three.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(i * 200, 0, 10)));
    engine::Fields other;
    // A column the source does not have, so remains of the old table would show up in the column
    // list.
    other.AddStringField(QStringLiteral("old"), 10, false);
    testsupport::WriteTable(QDir(out).filePath(QStringLiteral("new.tab")), other, three);

    TFormMain form;
    TFormMainMap* w = OpenWithPanel(form, {a, Table(QStringLiteral("b"))});
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord(QStringLiteral("a"));
    ASSERT_NE(rec, nullptr);
    // The window works on a file of its own, which is why edits can exist in the layer while the
    // shared table stays unchanged.
    ASSERT_FALSE(rec->WorkFile.isEmpty());
    w->MakeLayerEditable(QStringLiteral("a"));
    // The object is put straight into the engine layer, past the window's editing commands, so the
    // test sets the Modified flag itself.
    rec->Layer->AddFeature(Rect(w->Map(), 400, 400, 20, 20));
    rec->Modified = true;
    // Taken after the edit and before the save, so the later comparison shows that saving a copy
    // does not push the edits into the shared table.
    const auto shared = TableBytes(a);

    SaveAs(form, QStringLiteral("a"), QDir(out).filePath(QStringLiteral("New.tab")));
    EXPECT_TRUE(Messages.Shown.isEmpty());
    const QStringList files = Files(out);
    for (const char* name : {"new.tab", "new.dat", "new.map", "new.id"})
        EXPECT_TRUE(files.contains(QLatin1String(name))) << name;
    // The names come from the folder listing, which gives them as stored. On a file system that
    // ignores case, a plain existence check would accept "New.tab" as well.
    for (const QString& f : files)
        EXPECT_EQ(f, f.toLower()) << f.toStdString();
    const GdalTable copied = ReadTable(QDir(out).filePath(QStringLiteral("new.tab")));
    EXPECT_EQ(copied.Columns, QStringList{QStringLiteral("obj_id:Integer")});
    EXPECT_EQ(drawtest::ReadWithGdal(QDir(out).filePath(QStringLiteral("new.tab"))).size(), 2u);
    // The shared table and the layer are as they were; no marker is left.
    EXPECT_EQ(TableBytes(a), shared);
    // The save makes a copy and does not move the layer: the edits still count as unsaved, and the
    // record still points at its first file.
    EXPECT_TRUE(rec->Modified);
    EXPECT_EQ(rec->FileName, a);
    EXPECT_FALSE(files.contains(QStringLiteral("new.wait")));

    // The same name in other letters: nothing happens.
    const QStringList before = Files(Shared);
    SaveAs(form, QStringLiteral("a"), QDir(Shared).filePath(QStringLiteral("A.TAB")));
    EXPECT_EQ(Files(Shared), before);
    EXPECT_EQ(TableBytes(a), shared);
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // The cosmetic layer has no table to copy.
    SaveAs(form, CosmeticLayerName, QDir(out).filePath(QStringLiteral("c.tab")));
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text,
              QStringLiteral("Слой \"") + CosmeticLayerName + QStringLiteral("\" нельзя пересохранить"));
    EXPECT_FALSE(QFile::exists(QDir(out).filePath(QStringLiteral("c.tab"))));
}

TEST_F(SaveLayerAs, ASelectionCopyKeptInMemoryIsWrittenWithItsFieldsObjectsAndValues)
{
    engine::Map m;
    engine::Features objects;
    objects.Add(Rect(m, 0, 0, 50, 100));
    objects.Add(Rect(m, 200, 0, 70, 100));
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    fields.AddStringField(QStringLiteral("name"), 20, false);
    fields.AddFloatField(QStringLiteral("area"), false);
    const QString parcels = QDir(Shared).filePath(QStringLiteral("parcels.tab"));
    testsupport::WriteTable(parcels, fields, objects,
                            {{7, QStringLiteral("Северный"), 5000.5}, {9, QStringLiteral("Южный"), 7000.25}});

    TFormMain form;
    TFormMainMap* w = OpenWithPanel(form, {parcels});
    ASSERT_NE(w, nullptr);
    engine::Layer& layer = *w->FindRecord(QStringLiteral("parcels"))->Layer;
    layer.Selection().SelectAll();
    // The selection was changed directly on the engine layer, so the window is told to bring its
    // own selection data up to date before the command runs.
    w->UpdateSelectionInfo(true);
    Trigger(form, "ACT_SELECT_TOTAB");
    ASSERT_NE(w->FindRecord(QStringLiteral("выделение")), nullptr);
    // SaveAs looks the layer up by its panel node, so the new layer has to appear in the panel
    // first.
    form.RefreshLayerFrame();
    ASSERT_TRUE(WaitUntil([&] { return form.FrameLayers()->NodeOf(QStringLiteral("выделение")).isValid(); }));

    // This layer has no table on disk behind it, so the columns, rows and shapes must all be
    // written from memory. The answer "Sel.tab" is read back as "sel.tab".
    SaveAs(form, QStringLiteral("выделение"), QDir(Shared).filePath(QStringLiteral("Sel.tab")));
    EXPECT_TRUE(Messages.Shown.isEmpty());
    const QString sel = QDir(Shared).filePath(QStringLiteral("sel.tab"));
    const GdalTable written = ReadTable(sel);
    ASSERT_TRUE(written.Opened);
    EXPECT_EQ(written.Columns, (QStringList{QStringLiteral("obj_id:Integer"), QStringLiteral("name:String"),
                                            QStringLiteral("area:Real")}));
    EXPECT_EQ(written.Rows, (QList<QStringList>{
                                {QStringLiteral("7"), QStringLiteral("Северный"), QStringLiteral("5000.5")},
                                {QStringLiteral("9"), QStringLiteral("Южный"), QStringLiteral("7000.25")}}));
    const auto shapes = drawtest::ReadWithGdal(sel);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1].Type, wkbPolygon);
    ASSERT_FALSE(shapes[1].Points.empty());
    // The second rectangle starts at x = 200, so this ties the second shape to the second row and
    // shows that the objects kept their order.
    EXPECT_NEAR(shapes[1].Points[0].first, 200, 1e-6);
}

TEST_F(SaveLayerAs, ARasterTableGoesWithItsImageAndAReadOnlyTargetImageStopsTheSave)
{
    const QString plan =
        RasterTable(QDir(Shared).filePath(QStringLiteral("r")), QStringLiteral("plan"), "File \"plan.png\"");
    TFormMain form;
    TFormMainMap* w = OpenWithPanel(form, {plan});
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord(QStringLiteral("plan"));
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->LayerType, 2);

    // Saved into another folder: the ".tab" and the image it names without a folder.
    const QString out = Scratch.file(QStringLiteral("out"));
    QDir().mkpath(out);
    SaveAs(form, QStringLiteral("plan"), QDir(out).filePath(QStringLiteral("copy.tab")));
    EXPECT_TRUE(Messages.Shown.isEmpty());
    // The exact list also proves that no ".dat", ".map" or ".id" appears for a raster.
    EXPECT_EQ(Files(out), (QStringList{QStringLiteral("copy.tab"), QStringLiteral("plan.png")}));
    // The text can be copied unchanged although the table gets a new name: its image line has no
    // folder, so it finds the "plan.png" copied beside it.
    EXPECT_EQ(Bytes(QDir(out).filePath(QStringLiteral("copy.tab"))), Bytes(plan));
    EXPECT_EQ(Bytes(QDir(out).filePath(QStringLiteral("plan.png"))),
              Bytes(QDir(Shared).filePath(QStringLiteral("r/plan.png"))));

    // A target image that may not be replaced: the error, and the old target as it was.
    const QString locked = Scratch.file(QStringLiteral("locked"));
    QDir().mkpath(locked);
    const QString oldImage = QDir(locked).filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(testsupport::writeBytes(oldImage, "old"));
    // Without write permission the existing image cannot be overwritten, which makes the image
    // step of the save fail.
    ASSERT_TRUE(QFile::setPermissions(oldImage, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    SaveAs(form, QStringLiteral("plan"), QDir(locked).filePath(QStringLiteral("copy.tab")));
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text,
              QStringLiteral("Операция: Сохранить слой\rОшибка: Ошибка копирования растра в файл \"") +
                  oldImage + QLatin1Char('"'));
    // No "copy.tab" may remain, since it would be a table whose image was not copied with it.
    EXPECT_EQ(Files(locked), QStringList{QStringLiteral("plan.png")});
    EXPECT_EQ(Bytes(oldImage), QByteArray("old"));
    // Write permission is given back so that the file can be deleted later, also on systems that
    // refuse to delete read-only files.
    QFile::setPermissions(oldImage, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(SaveLayerAs, ARasterWhoseImageLineNamesAFolderGetsOnlyItsTab)
{
    const QString folder = QDir(Shared).filePath(QStringLiteral("r"));
    const QString images = QDir(Shared).filePath(QStringLiteral("img"));
    QDir().mkpath(images);
    // The image line has a full path and an upper-case keyword here, so the save has to recognise
    // "FILE" as well as "File".
    const QString plan =
        RasterTable(folder, QStringLiteral("plan"),
                    "FILE \"" + QDir(images).filePath(QStringLiteral("plan.png")).toUtf8() + "\"");
    // RasterTable puts the picture beside the table, so it is moved to the folder the image line
    // names before the window opens it.
    ASSERT_TRUE(QFile::rename(QDir(folder).filePath(QStringLiteral("plan.png")),
                              QDir(images).filePath(QStringLiteral("plan.png"))));
    TFormMain form;
    TFormMainMap* w = OpenWithPanel(form, {plan});
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->FindRecord(QStringLiteral("plan")), nullptr);
    const QString out = Scratch.file(QStringLiteral("out"));
    QDir().mkpath(out);
    SaveAs(form, QStringLiteral("plan"), QDir(out).filePath(QStringLiteral("copy.tab")));
    EXPECT_TRUE(Messages.Shown.isEmpty());
    // With a full path in its text the copied table still reaches the image where it lies, so a
    // second picture would be needless.
    EXPECT_EQ(Files(out), QStringList{QStringLiteral("copy.tab")});
    EXPECT_EQ(Bytes(QDir(out).filePath(QStringLiteral("copy.tab"))), Bytes(plan));
}
