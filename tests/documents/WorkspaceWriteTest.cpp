// A map window's part of a workspace: the keys and their order, compact mode, rasters, labels, the
// view lines, and every key read back into a new window.
#include "WorkspaceTestSupport.h"
#include "app/mapwindow/MapFormAdapter.h"

#include "core/coords/Projections.h"
#include "core/settings/StyleText.h"
#include "documents/WorkspaceFormat.h"
#include "documents/WorkspaceWriter.h"
#include "engine/view/Labels.h"

#include <QImage>

namespace {

// The projection list of the program and the compact switch, put back after the test.
struct WriterGlobals {
    // Copied when the object is built, so a test declares it before it loads another projection
    // list or switches compact mode.
    QList<mxCoordSys> Catalogue = ProjectionCatalogue;
    bool Compact = SaveGWPCompact;
    ~WriterGlobals()
    {
        ProjectionCatalogue = Catalogue;
        SaveGWPCompact = Compact;
    }
};

// The part of each line before its first "=". A line without one, such as "!LAYER 1", "/LAYER
// Empty" or a blank line, is kept whole, so block headers can be compared along with the keys.
QStringList Keys(const QStringList& Lines)
{
    QStringList keys;
    for (const QString& line : Lines)
        keys << line.section(QLatin1Char('='), 0, 0);
    return keys;
}

// A raster table of a 40 x 20 picture, 1 m per pixel.
QString RasterTable(const QString& Folder)
{
    // The size must agree with the control points in the table text below, which name the pixels
    // (40,0) and (0,20).
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // QImage::save makes no folders, so Folder has to exist before the call.
    EXPECT_TRUE(picture.save(Folder + QStringLiteral("/plan.png")));
    // Three points tie pixels to the plan: 40 pixels to the right go from x 1000 to 1040, and 20
    // pixels down go from y 2000 to 1980. The picture is named without a path, so it has to lie
    // beside the table.
    const QByteArray tab = "!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\nDefinition Table\r\n"
                           "  File \"plan.png\"\r\n  Type \"RASTER\"\r\n"
                           "  (1000,2000) (0,0) Label \"Pt 1\",\r\n"
                           "  (1040,2000) (40,0) Label \"Pt 2\",\r\n"
                           "  (1000,1980) (0,20) Label \"Pt 3\"\r\n"
                           "  CoordSys NonEarth Units \"m\"\r\n  Units \"m\"\r\n";
    const QString path = Folder + QStringLiteral("/plan.tab");
    EXPECT_TRUE(testsupport::writeBytes(path, tab));
    return path;
}

// Three 10 m squares 20 m apart in a table at File of one text column "name" holding Names.
void WriteThreeSquares(const QString& File, const QList<QList<QVariant>>& Names)
{
    // This map only lends its feature factory; the table is written from the collected features,
    // not from a layer of it.
    engine::Map m;
    engine::Features fs;
    // The squares start at x 0, 20 and 40, so their centres are at x 5, 25 and 45 with y 5. The
    // label tests look for labels at these points.
    for (int i = 0; i < 3; ++i)
        fs.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(i * 20, 0, 10)));
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 20);
    testsupport::WriteTable(File, fields, fs, Names);
}

// The keys of one vector layer in full mode, in the order they are written. The list is compared
// whole, so a new key in the writer needs its place here, and the length of this list also tells
// where the view lines begin.
const QStringList VectorKeys = {
    "!LAYER 1",
    "/LAYER File",
    "/LAYER Visible",
    "/LAYER Selectable",
    "/LAYER AutoLabel",
    "/LAYER LabelProperties.Style",
    "/LAYER LabelProperties.Visible",
    "/LAYER LabelProperties.LabelZoom",
    "/LAYER LabelProperties.LabelZoomMin",
    "/LAYER LabelProperties.LabelZoomMax",
    "/LAYER LabelProperties.LineType",
    "/LAYER LabelProperties.Offset",
    "/LAYER LabelProperties.Parallel",
    "/LAYER LabelProperties.Duplicate",
    "/LAYER LabelProperties.Overlap",
    "/LAYER LabelProperties.LabelMax",
    "/LAYER LabelProperties.DataField",
    "/LAYER LabelProperties.Position",
    "/LAYER LabelProperties.LabelPartialObjects",
    "/LAYER ZoomLayer",
    "/LAYER ZoomMin",
    "/LAYER ZoomMax",
    "/LAYER OverrideStyle",
    "/LAYER Style",
    "/LAYER ShowLineDirection",
    "/LAYER ShowCentroids",
    "/LAYER ShowNodes",
    "/LAYER Cadastre",
    "/LAYER Hidden",
};

} // namespace

TEST_F(WorkspaceTest, AWindowWithOneTableWritesTheKeysInOrderAndTheView)
{
    WriterGlobals globals;
    SaveGWPCompact = false;
    // The projection list has to be in place before writing, since the display system expected
    // below is taken from it.
    ASSERT_TRUE(
        LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ"))));
    const QString plots = Table(QStringLiteral("w/plots.tab"));
    auto w = NewWindow();
    Open(*w, plots);
    // The zoom is written as map width per centimetre of paper: 100 across 20 cm gives the 5 in
    // "/MAP Zoom=5,12.5,7.25". With another paper width that line would differ.
    ASSERT_NEAR(w->Map().PaperWidth(), 20, 1e-9);
    w->Map().ZoomTo(100, 12.5, 7.25);

    const QStringList lines = Written(*w);
    // Makes sure the vector keys and the seven lines after them are there before lines are taken
    // by index.
    ASSERT_GE(lines.size(), VectorKeys.size() + 7);
    EXPECT_EQ(Keys(lines.mid(0, VectorKeys.size())), VectorKeys);
    EXPECT_EQ(lines[1], QStringLiteral("/LAYER File=") + plots);
    EXPECT_EQ(lines[2], QStringLiteral("/LAYER Visible=1"));
    const QStringList tail = lines.mid(VectorKeys.size());
    // One blank line that closes the layers, then the six view lines.
    ASSERT_EQ(tail.size(), 7) << tail.join("|").toStdString();
    EXPECT_EQ(tail[0], QString());
    EXPECT_EQ(tail[1], QStringLiteral("/MAP Zoom=5,12.5,7.25"));
    EXPECT_EQ(tail[2], QStringLiteral("/MAP Rotation=0"));
    // The display system is the list's plan system in metres.
    EXPECT_TRUE(tail[3].startsWith(QStringLiteral("/MAP DisplayCoordSys=NonEarth Units \"m\"")))
        << tail[3].toStdString();
    EXPECT_EQ(tail[4], QStringLiteral("/MAP MapUnit=7"));
    EXPECT_EQ(tail[5], QStringLiteral("/MAP AreaUnit=21"));
    EXPECT_EQ(tail[6], QStringLiteral("/DMF Catalog="));

    // Compact mode: the file name and the visibility, nothing else; query layers left out.
    SaveGWPCompact = true;
    // An ordinary table layer becomes a query layer for the writer once its record has a query
    // text. In compact mode it is passed over without using up a number, so plots is still "!LAYER
    // 1".
    TMapXLayer* query = Open(*w, Table(QStringLiteral("w/q.tab"), 30, 30));
    query->Query = QStringLiteral("Select * From plots Into q");
    w->Map().Layers().Item(QStringLiteral("plots")).SetVisible(false);
    EXPECT_EQ(Written(*w), (QStringList{"!LAYER 1", "/LAYER File=plots.tab", "/LAYER Visible=0"}));
    // In full mode the query layer is written by its query.
    SaveGWPCompact = false;
    EXPECT_TRUE(Written(*w).contains(QStringLiteral("/LAYER Query=Select * From plots Into q")));
}

TEST_F(WorkspaceTest, RastersLayersWithoutDatasetAndEmptyWindows)
{
    WriterGlobals globals;
    SaveGWPCompact = false;
    ASSERT_TRUE(
        LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ"))));
    // RasterTable writes straight into this folder and doesn't make it.
    QDir().mkpath(Scratch.file(QStringLiteral("r")));
    const QString raster = RasterTable(Scratch.file(QStringLiteral("r")));
    auto w = NewWindow();
    // Opened read-only, which is what puts " [readonly]" after the file name.
    TMapXLayer* rec = Open(*w, raster, true);
    ASSERT_EQ(rec->LayerType, 2);
    const QStringList lines = Written(*w);
    // A raster has no selection, label or style keys; the zoom limits follow the visibility
    // directly.
    EXPECT_EQ(Keys(lines.mid(0, 8)),
              (QStringList{"!LAYER 1", "/LAYER File", "/LAYER Visible", "/LAYER ZoomLayer", "/LAYER ZoomMin",
                           "/LAYER ZoomMax", "/LAYER Cadastre", "/LAYER Hidden"}));
    EXPECT_EQ(lines[1], QStringLiteral("/LAYER File=") + raster + QStringLiteral(" [readonly]"));
    EXPECT_EQ(lines[8], QString());
    // The display system is left out for this raster window, although the projection list is
    // loaded as in the test above.
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("/MAP DisplayCoordSys="))) << line.toStdString();

    // A vector layer whose datasets are gone has no label keys.
    auto v = NewWindow();
    TMapXLayer* plain = Open(*v, Table(QStringLiteral("r/plain.tab")));
    // Datasets are removed from the map by name, and the layer's own list shrinks with them. The
    // first one is asked for anew each time round, since the one before is gone.
    while (!plain->Layer->Datasets().isEmpty())
        v->Map().Datasets().Remove(plain->Layer->Datasets().first()->Name());
    const QStringList plainKeys = Keys(Written(*v));
    EXPECT_FALSE(plainKeys.contains(QStringLiteral("/LAYER AutoLabel")));
    EXPECT_FALSE(plainKeys.contains(QStringLiteral("/LAYER LabelProperties.Style")));
    // Only the label keys depend on a dataset; the display keys are still written.
    EXPECT_TRUE(plainKeys.contains(QStringLiteral("/LAYER ShowNodes")));

    // A window without data layers: "/LAYER Empty", and it reads back to the cosmetic layer alone
    // with the saved view.
    auto e = NewWindow();
    e->InitAfterOpen();
    e->Map().ZoomTo(300, 1000, 2000);
    const QStringList empty = Written(*e);
    EXPECT_EQ(empty.mid(0, 3), (QStringList{"!LAYER 1", "/LAYER Empty", ""}));
    const QString file = Scratch.file(QStringLiteral("r/empty.gwp"));
    // Written() takes the version line off, so it goes back in front before the lines can be read
    // as a workspace.
    testsupport::writeBytes(file, WorkspaceLinesBytes(QStringList{"!version 1"} + empty));
    int number = 1;
    bool ok = false;
    auto back = Read(file, number, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(LayerNames(back->Map()), QStringList{CosmeticLayerName});
    // The zoom went through the file as 15, that is 300 over 20 cm, and is multiplied out again by
    // a window of the same paper width. The tolerance is for this arithmetic and the passage
    // through text.
    EXPECT_NEAR(back->Map().Zoom(), 300, 1e-6);
    EXPECT_NEAR(back->Map().CenterX(), 1000, 1e-6);
    EXPECT_NEAR(back->Map().CenterY(), 2000, 1e-6);
}

// Sets the layer, label and map properties, writes the window, reads the part into a new window
// and compares them one by one. A new workspace key should be added to the setting and to the
// checking half.
TEST_F(WorkspaceTest, EveryLayerKeyComesBack)
{
    WriterGlobals globals;
    SaveGWPCompact = false;
    const QString plots = Table(QStringLiteral("k/plots.tab"));
    auto w = NewWindow();
    TMapXLayer* rec = Open(*w, plots);
    // A reference to the layer in the map, so each call below changes what the writer will see.
    engine::Layer& l = *rec->Layer;
    l.SetVisible(false);
    l.SetSelectable(false);
    l.SetAutoLabel(true);
    engine::LabelProperties& lp = l.LabelProperties();
    // The style is changed in a local variable and takes effect only when it is handed back with
    // SetStyle.
    engine::Style labelStyle = lp.Style();
    labelStyle.SetTextFontSize(14);
    labelStyle.SetTextFontColor(0x0000FF);
    lp.SetStyle(labelStyle);
    lp.SetVisible(false);
    lp.SetLabelZoom(true);
    // The label zoom limits differ from the layer's own limits set below, so a mix-up of the two
    // pairs would show.
    lp.SetLabelZoomMin(10);
    lp.SetLabelZoomMax(5000.5);
    lp.SetLineType(1);
    lp.SetOffset(7);
    lp.SetParallel(false);
    lp.SetDuplicate(true);
    lp.SetOverlap(true);
    lp.SetLabelMax(50);
    lp.SetDataField(QStringLiteral("obj_id"));
    lp.SetPosition(5);
    lp.SetLabelPartialObjects(true);
    l.SetZoomLayer(true);
    // Small enough to be written with an exponent; the reader has to take "1E-7" back as the same
    // number.
    l.SetZoomMin(0.0000001);
    l.SetZoomMax(2500);
    l.SetOverrideStyle(true);
    engine::Style style = l.Style();
    style.SetRegionColor(0x00FF00);
    style.SetLineWidth(3);
    l.SetStyle(style);
    l.SetShowLineDirection(true);
    l.SetShowCentroids(true);
    l.SetShowNodes(true);
    rec->IsCatalogue = true;
    rec->Hidden = true;
    // Both units differ from the 7 and 21 an untouched window writes in the first test, so a unit
    // that isn't read back can't pass unnoticed.
    w->Map().SetMapUnit(1);
    w->Map().SetAreaUnit(29);
    w->Map().SetRotation(0.5);

    const QStringList lines = Written(*w);
    EXPECT_TRUE(lines.contains(QStringLiteral("/LAYER ZoomMin=1E-7")));
    const QString file = Scratch.file(QStringLiteral("k/all.gwp"));
    testsupport::writeBytes(file, WorkspaceLinesBytes(QStringList{"!version 1"} + lines));
    int number = 1;
    auto back = Read(file, number);
    // Read() is called without its success flag here; finding the record is what shows that the
    // layer was opened.
    TMapXLayer* r = back->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(r, nullptr);
    const engine::Layer& b = *r->Layer;
    EXPECT_FALSE(b.Visible());
    EXPECT_FALSE(b.Selectable());
    EXPECT_TRUE(b.AutoLabel());
    const engine::LabelProperties& bp = b.LabelProperties();
    EXPECT_EQ(bp.Style().TextFontSize(), 14);
    EXPECT_EQ(bp.Style().TextFontColor(), 0x0000FF);
    EXPECT_FALSE(bp.Visible());
    EXPECT_TRUE(bp.LabelZoom());
    EXPECT_EQ(bp.LabelZoomMin(), 10);
    // 5000.5, like the rotation 0.5 further down, has an exact binary form, so plain equality is
    // enough.
    EXPECT_EQ(bp.LabelZoomMax(), 5000.5);
    EXPECT_EQ(bp.LineType(), 1);
    EXPECT_EQ(bp.Offset(), 7);
    EXPECT_FALSE(bp.Parallel());
    EXPECT_TRUE(bp.Duplicate());
    EXPECT_TRUE(bp.Overlap());
    EXPECT_EQ(bp.LabelMax(), 50);
    EXPECT_EQ(bp.DataField(), QStringLiteral("obj_id"));
    EXPECT_EQ(bp.Position(), 5);
    EXPECT_TRUE(bp.LabelPartialObjects());
    EXPECT_TRUE(b.ZoomLayer());
    EXPECT_DOUBLE_EQ(b.ZoomMin(), 0.0000001);
    EXPECT_EQ(b.ZoomMax(), 2500);
    EXPECT_TRUE(b.OverrideStyle());
    EXPECT_EQ(b.Style().RegionColor(), 0x00FF00);
    EXPECT_EQ(b.Style().LineWidth(), 3);
    EXPECT_TRUE(b.ShowLineDirection());
    EXPECT_TRUE(b.ShowCentroids());
    EXPECT_TRUE(b.ShowNodes());
    EXPECT_TRUE(r->IsCatalogue);
    EXPECT_TRUE(r->Hidden);
    EXPECT_EQ(back->Map().MapUnit(), 1);
    EXPECT_EQ(back->Map().AreaUnit(), 29);
    EXPECT_EQ(back->Map().Rotation(), 0.5);
    // Written again, the part is the same (the view included: the zoom is applied in the map unit
    // the window ends up with).
    const QStringList again = Written(*back);
    // The sizes have to match before the loop indexes both lists. Comparing line by line also
    // covers keys without a check of their own above.
    ASSERT_EQ(again.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(again[i].toStdString(), lines[i].toStdString());
}

TEST_F(WorkspaceTest, EachLabelIsWrittenWithItsOwnStyle)
{
    WriterGlobals globals;
    SaveGWPCompact = false;
    const QString file = Scratch.file(QStringLiteral("s/three.tab"));
    WriteThreeSquares(file, {{"a"}, {"b"}, {"c"}});
    auto w = NewWindow();
    TMapXLayer* rec = Open(*w, file);
    engine::Layer& l = *rec->Layer;
    l.SetAutoLabel(true);
    // Automatic labels and their column are set before the labels are asked for at the squares'
    // centres.
    l.LabelProperties().SetDataField(QStringLiteral("name"));
    // Two labels of one style around one of another: every label's lines carry its own.
    engine::Style first = l.LabelProperties().Style();
    first.SetTextFontSize(14);
    // The two styles differ in bold type only, so the check depends on the whole style being
    // written and not just its size.
    engine::Style second = first;
    second.SetTextFontBold(true);
    // The order is first, second, first. A writer that carried a style over from the label before,
    // or wrote one for all, would fail on the second or the third.
    const engine::Style styles[] = {first, second, first};
    QStringList expected;
    for (int i = 0; i < 3; ++i) {
        // The centres (5, 5), (25, 5) and (45, 5) of the three squares.
        engine::Label* label = l.LabelAtPoint(i * 20 + 5, 5);
        ASSERT_NE(label, nullptr);
        label->SetStyle(styles[i]);
        QString text;
        // The expected text comes from the program's own StyleToText, so this test is about which
        // style goes with which label and not about how a style is spelt.
        ASSERT_TRUE(StyleToText(styles[i], -1, text));
        expected << QStringLiteral("/LABEL Style=") + text;
    }
    // With equal texts the comparison below could not tell the labels apart.
    ASSERT_NE(expected[0], expected[1]);

    QStringList written;
    for (const QString& line : Written(*w))
        if (line.startsWith(QStringLiteral("/LABEL Style=")))
            written << line;
    // Both marks of a changed style give a line each.
    EXPECT_EQ(written,
              (QStringList{expected[0], expected[0], expected[1], expected[1], expected[2], expected[2]}));
}

TEST_F(WorkspaceTest, OnlyLabelsThatDifferAreWrittenAndTheyComeBack)
{
    WriterGlobals globals;
    SaveGWPCompact = false;
    const QString file = Scratch.file(QStringLiteral("l/three.tab"));
    WriteThreeSquares(file, {{"один"}, {"два"}, {"три"}});
    auto w = NewWindow();
    TMapXLayer* rec = Open(*w, file);
    engine::Layer& l = *rec->Layer;
    l.SetAutoLabel(true);
    l.LabelProperties().SetDataField(QStringLiteral("name"));
    // Label 1 only moved: not written.
    engine::Label* moved = l.LabelAtPoint(5, 5);
    ASSERT_NE(moved, nullptr);
    moved->SetAnchor(6, 7);
    // Label 2 hidden on a labelled layer, no marks: Index and Visible=0 only.
    engine::Label* hidden = l.LabelAtPoint(25, 5);
    ASSERT_NE(hidden, nullptr);
    hidden->SetVisible(false);
    // Label 3 with a two-line caption, moved and turned.
    engine::Label* edited = l.LabelAtPoint(45, 5);
    ASSERT_NE(edited, nullptr);
    // The line break is a carriage return in memory, a backslash and "n" in the file, and a
    // carriage return again after reading. A raw one would break the caption across lines of the
    // workspace.
    edited->SetCaption(QStringLiteral("Участок 3\r12 га"));
    edited->SetAnchor(41.5, 3.25);
    edited->SetAngle(30);

    const QStringList lines = Written(*w);
    const qsizetype at = lines.indexOf(QStringLiteral("!LABEL 1"));
    // Without the block indexOf gives -1, and the lines taken from there would mean nothing.
    ASSERT_GE(at, 0);
    // The number after "!LABEL" counts the labels written, while Index is the number of the
    // feature. So the second square is "!LABEL 1" with Index=2, and the skipped first label uses
    // up no number.
    EXPECT_EQ(lines.mid(at, 10),
              (QStringList{"!LABEL 1", "/LABEL Index=2", "/LABEL Visible=0", "!LABEL 2", "/LABEL Index=3",
                           "/LABEL AnchorX=41.5", "/LABEL AnchorY=3.25", "/LABEL Angle=30",
                           "/LABEL Caption=Участок 3\\n12 га", "/LABEL Visible=1"}));
    EXPECT_FALSE(lines.contains(QStringLiteral("!LABEL 3")));

    const QString ws = Scratch.file(QStringLiteral("l/labels.gwp"));
    testsupport::writeBytes(ws, WorkspaceLinesBytes(QStringList{"!version 1"} + lines));
    int number = 1;
    auto back = Read(ws, number);
    engine::Layer& b = *back->FindRecord(QStringLiteral("three"))->Layer;
    // Looked up by feature number, the same number the Index key holds.
    engine::Label* l2 = b.Labels().ForFeature(2);
    ASSERT_NE(l2, nullptr);
    EXPECT_FALSE(l2->Visible());
    engine::Label* l3 = b.Labels().ForFeature(3);
    ASSERT_NE(l3, nullptr);
    EXPECT_EQ(l3->Caption(), QStringLiteral("Участок 3\r12 га"));
    EXPECT_EQ(l3->AnchorX(), 41.5);
    EXPECT_EQ(l3->AnchorY(), 3.25);
    EXPECT_EQ(l3->Angle(), 30);
    // The first label was only moved, so nothing of it reached the file and the new window holds
    // no label for that feature.
    EXPECT_EQ(b.Labels().ForFeature(1), nullptr);
}

// Saves over an existing workspace through the main window while the map window's writer fails
// halfway. The old file has to stay as it was, the error has to be told, and no working file may
// be left behind.
TEST_F(WorkspaceTest, AWindowThatFailsLeavesThePreviousWorkspaceByteIdentical)
{
    testsupport::DialogScripts dialogs;
    const QString plots = Table(QStringLiteral("f/plots.tab"));
    const QString ws =
        Workspace(QStringLiteral("f/keep.gwp"), {"!version 1", "!LAYER 1", "/LAYER File=plots.tab"});
    // Read before the save, as the exact bytes to compare with afterwards.
    const QByteArray before = testsupport::readBytes(ws);
    TFormMain form({plots});
    form.resize(800, 600);
    form.show();
    // The map window for the given table may come up only as events are handled, so the test waits
    // for it before using Maps(form).first().
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Maps(form).size() == 1; }));
    // The window fails after appending part of its lines.
    MapWindowHooks().WriteWorkspace = OnMapForm([](TFormMainMap&, const QString& File) {
        QFile f(File);
        f.open(QIODevice::Append);
        f.write("!LAYER 1\r\n/LAYER Fi");
        LastMessage = QStringLiteral("Ошибка записи слоя.");
        return false;
    });
    // The save action is waited for after the map window is brought up, since triggering a
    // disabled action does nothing.
    form.ShowChildWindow(Maps(form).first());
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return form.Action(QStringLiteral("ACT_WORKSPACE_SAVE"))->isEnabled(); }));
    // The answer has to be queued before the trigger, because the file dialog is opened and waited
    // for inside that call.
    dialogs.Then(ChooseFile(ws));
    form.Action(QStringLiteral("ACT_WORKSPACE_SAVE"))->trigger();
    EXPECT_EQ(testsupport::readBytes(ws), before);
    // The one message joins the name of the operation with the text the failed writer left in
    // LastMessage.
    EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral(
                                "Операция: Сохранение рабочего набора\rОшибка: Ошибка записи слоя.")});
    EXPECT_FALSE(QFileInfo::exists(ws + QStringLiteral(".writing")));
    // A save that failed doesn't make the chosen file the current workspace.
    EXPECT_TRUE(form.FCurrentWorkspace.isEmpty());
}
