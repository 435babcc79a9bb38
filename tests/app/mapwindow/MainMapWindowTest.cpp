// The map window's lifetime, layer roles and editable layer.
#include "app/MainMapTestUtil.h"

#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/MapView.h"
#include "platform/RecordingMessageService.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace mainmaptest;

namespace {
// The text the window keeps in its role name fields when no layer has the role. The tests compare
// it literally with FSelectionLayerName, FEditLayerName and FModifiedLayerName, so it must stay
// equal to the window's own wording.
const QString NoLayer = QStringLiteral("(нет)");

// Carries out deferred deletions at once. The tests run no event loop of their own, so an object
// given to deleteLater() would otherwise still exist when a QPointer to it is checked. The null
// receiver takes in the pending deletions of all objects of this thread.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Puts the global current tool back at the end of a test. The value is taken when the object is
// made, so it has to be declared before the test sets CurrentMapTool; the destructor also runs
// when a failed ASSERT leaves the test early.
struct ToolScope {
    int Saved = CurrentMapTool;
    ~ToolScope() { CurrentMapTool = Saved; }
};
} // namespace

TEST(MainMapWindow, NewWindowHasItsFolderInTheCacheAndStartValues)
{
    // The order of these declarations matters: locals are destroyed in reverse, so the windows go
    // first, then the main window they point to, and the cache scope last.
    CacheScope cache;
    MainStandIn main;
    TFormMainMap a(&main);
    TFormMainMap b(&main);

    // Both windows are alive at the same time, so the comparison of their folders after the loop
    // is between two folders in use.
    for (TFormMainMap* w : {&a, &b}) {
        const QFileInfo dir(w->FTempDir);
        EXPECT_TRUE(dir.isDir()) << w->FTempDir.toStdString();
        // absolutePath() gives the path without its last part, here the parent of the window's
        // folder. cleanPath() on both sides keeps a trailing slash or a doubled one from making
        // equal folders look different.
        EXPECT_EQ(QDir::cleanPath(dir.absolutePath()), QDir::cleanPath(GlobalVar.Settings.CacheDir));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{10}$")).match(dir.fileName()).hasMatch());
        EXPECT_EQ(w->FLockedScale, -1);
        EXPECT_EQ(w->FPrevZoom, -1);
        EXPECT_TRUE(w->FIsNew);
        EXPECT_FALSE(w->FBusy);
        EXPECT_EQ(w->property("Tag").toInt(), 1);
        EXPECT_EQ(w->Map().Layers().Count(), 0);
    }
    EXPECT_NE(a.FTempDir, b.FTempDir);
    // The styles differ from the current style where the window needs its own.
    EXPECT_EQ(a.FNumberStyles[4].SymbolCharacter(), 63);
    EXPECT_EQ(a.FNodeStyle.SymbolVectorSize(), 6);
    // Colours here hold red in the lowest byte, so 0x0000FF is red; read as a Qt RGB value it
    // would be blue.
    EXPECT_EQ(a.FRedFillStyle.RegionColor(), 0x0000FF);
}

TEST(MainMapWindow, TakenFolderNameIsNotReused)
{
    testsupport::ScratchDir dir;
    const QString taken = dir.file(QStringLiteral("1111111111"));
    ASSERT_TRUE(QDir().mkpath(taken));
    testsupport::writeBytes(taken + QStringLiteral("/plots.txt"), "other window");
    // The first name drawn is the folder that exists already, the second is free. The list holds
    // just these two, so MakeTempDir may draw no more than twice: takeFirst() must not be called
    // on an empty list.
    QStringList draws{QStringLiteral("1111111111"), QStringLiteral("2222222222")};
    const QString made = TFormMainMap::MakeTempDir(dir.path(), [&draws]() { return draws.takeFirst(); });
    EXPECT_EQ(made, dir.file(QStringLiteral("2222222222")));
    EXPECT_TRUE(QFileInfo(made).isDir());
    // The other window's file still has its content, so the taken folder was neither emptied nor
    // made anew.
    EXPECT_EQ(testsupport::readBytes(taken + QStringLiteral("/plots.txt")), QByteArray("other window"));
    // No cache folder: no folder and no crash.
    EXPECT_TRUE(TFormMainMap::MakeTempDir(QString()).isEmpty());
}

TEST(MainMapWindow, AfterOpenNamesAreNoneAndCosmeticLayerExists)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    AddMemoryLayer(w, QStringLiteral("a"));
    w.InitAfterOpen();
    EXPECT_EQ(w.FSelectionLayerName, NoLayer);
    EXPECT_EQ(w.FEditLayerName, NoLayer);
    EXPECT_EQ(w.FModifiedLayerName, NoLayer);
    EXPECT_EQ(w.FInfoLayer, nullptr);
    // The cosmetic layer has a record in the window, unlike the service layers, for which
    // FindRecord gives null.
    ASSERT_NE(w.FindRecord(CosmeticLayerName), nullptr);
    EXPECT_EQ(w.Map().Layers().Item(1).Name(), CosmeticLayerName);
    // A second call makes no second cosmetic layer.
    w.InitAfterOpen();
    EXPECT_EQ(LayerOrder(w.Map()).count(CosmeticLayerName), 1);
    // The map holds two layers by now, the cosmetic one and "a"; only "a" counts as data.
    EXPECT_EQ(w.CountDataLayers(), 1);
    EXPECT_EQ(w.FLengthUnitText, DistanceUnitShortName(w.Map().MapUnit()));
}

TEST(MainMapWindow, ServiceLayersStayOnTopInTheirOrder)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    AddMemoryLayer(w, QStringLiteral("a"));
    w.InitAfterOpen();
    // The calls make the layers in the order create, analitic, cut. The order expected below is
    // create, cut, analitic, so the stacking is fixed by role and does not follow from the order
    // of creation.
    ASSERT_TRUE(w.CreateServiceLayer(ObjProcessCreateLayerName, 0, nullptr));
    ASSERT_TRUE(w.CreateServiceLayer(ObjProcessAnaliticLayerName, 0, nullptr));
    ASSERT_TRUE(w.CreateServiceLayer(ObjProcessCutLayerName, 0, nullptr));
    AddMemoryLayer(w, QStringLiteral("b")); // a new table comes in at the top
    // Until this call "b" lies above the service layers, as a new layer enters at position 1.
    // Raising them puts all three back on top and leaves cosmetic, b, a in their order beneath.
    w.RaiseServiceLayers();
    EXPECT_EQ(LayerOrder(w.Map()),
              (QStringList{ObjProcessCreateLayerName, ObjProcessCutLayerName, ObjProcessAnaliticLayerName,
                           CosmeticLayerName, QStringLiteral("b"), QStringLiteral("a")}));
    // Service layers: no record, not selectable, the one field "nnn", metres, non-earth.
    engine::Layer& create = w.Map().Layers().Item(1);
    EXPECT_EQ(w.FindRecord(ObjProcessCreateLayerName), nullptr);
    EXPECT_FALSE(create.Selectable());
    ASSERT_EQ(create.Columns().size(), 1);
    EXPECT_EQ(create.Columns()[0].Name, QStringLiteral("nnn"));
    EXPECT_FALSE(create.CoordSys().IsEarth());
    EXPECT_EQ(create.CoordSys().Units(), engine::unit::Meter);
    EXPECT_EQ(w.CountDataLayers(), 2);
    // Re-making a service layer leaves one of that name.
    ASSERT_TRUE(w.CreateServiceLayer(ObjProcessCutLayerName, 0, nullptr));
    EXPECT_EQ(LayerOrder(w.Map()).count(ObjProcessCutLayerName), 1);
    // With 1 as the second argument the layer of that name is removed and no new one made; the
    // call still returns true.
    ASSERT_TRUE(w.CreateServiceLayer(ObjProcessCutLayerName, 1, nullptr));
    EXPECT_EQ(LayerOrder(w.Map()).count(ObjProcessCutLayerName), 0);
    // None of the calls above may leave the window busy or the main window's file watch stopped.
    EXPECT_FALSE(w.FBusy);
    EXPECT_TRUE(main.WatchRunning);
}

TEST(MainMapWindow, CoordSysBoundsWidenToEveryLayer)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    AddMemoryLayer(w, QStringLiteral("a")); // its system: 0..1000
    w.InitAfterOpen();
    // The map holds "a" and the cosmetic layer by now. The result is exactly 0 to 1000, so the
    // cosmetic layer adds nothing to the range.
    w.FitCoordSysBounds();
    const engine::Rectangle b = w.Map().NumericCoordSys().Bounds();
    EXPECT_EQ(b.XMin, 0);
    EXPECT_EQ(b.XMax, 1000);
    EXPECT_EQ(w.Map().NumericCoordSys().Units(), engine::unit::Meter);
}

TEST(MainMapWindow, ClosingTheLastDataLayerClosesTheWindowUnlessKept)
{
    for (const bool keep : {false, true}) {
        CacheScope cache;
        MainStandIn main;
        // The window is made on the heap because closing deletes it; a window on the stack would
        // be destroyed twice. The QPointer turns null once that has happened, which is how the
        // test sees it.
        QPointer<TFormMainMap> w = new TFormMainMap(&main);
        w->show();
        AddMemoryLayer(*w, QStringLiteral("a"));
        w->InitAfterOpen();
        w->FKeepOpen = keep;
        // The last argument is the silent switch. With false the main window hears of the outcome
        // by exactly one of two messages: layers changed if the window stays, closing if it goes.
        w->CloseLayers({QStringLiteral("a")}, false);
        FlushDeletes();
        if (keep) {
            ASSERT_FALSE(w.isNull());
            EXPECT_EQ(LayerOrder(w->Map()), QStringList{CosmeticLayerName});
            EXPECT_EQ(main.Count(WM_MAP_CLOSING), 0);
            EXPECT_EQ(main.Count(WM_MAP_LAYERS_CHANGED), 1);
            // A window that was kept open does not delete itself, so the test does, before the
            // main window and the cache of this round go out of scope.
            delete w.data();
        } else {
            EXPECT_TRUE(w.isNull());
            ASSERT_EQ(main.Count(WM_MAP_CLOSING), 1);
            EXPECT_EQ(main.Count(WM_MAP_LAYERS_CHANGED), 0);
        }
        EXPECT_TRUE(main.WatchRunning);
    }
}

TEST(MainMapWindow, ModifiedTableRefusedAtCloseKeepsWindowOpen)
{
    CacheScope cache;
    MainStandIn main;
    QPointer<TFormMainMap> w = new TFormMainMap(&main);
    w->show();
    TMapXLayer* rec = AddMemoryLayer(*w, QStringLiteral("a"));
    w->InitAfterOpen();
    rec->Modified = true;
    rec->WorkFile = cache.Dir.file(QStringLiteral("copy/a.tab"));
    platform::RecordingMessageService messages;
    // The answer has to be set before close(), since the question is asked and answered inside
    // that call.
    messages.Answer(platform::MessageButton::Cancel);
    w->close();
    FlushDeletes();
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(messages.OfKind(platform::MessageKind::Question).size(), 1);
    EXPECT_EQ(w->CountDataLayers(), 1);
    EXPECT_EQ(main.Count(WM_MAP_CLOSING), 0);
    EXPECT_EQ(main.Count(WM_MAP_LAYERS_CHANGED), 1); // caption and layer list refreshed
    EXPECT_TRUE(main.WatchRunning);
    // Answered No, the table goes unsaved and the window closes.
    messages.Answer(platform::MessageButton::No);
    w->close();
    FlushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(main.Count(WM_MAP_CLOSING), 1);
}

TEST(MainMapWindow, EditableLayerModes)
{
    CacheScope cache;
    ToolScope tool;
    // The tool is global and an earlier test may have left another one, so the test starts from a
    // known tool.
    CurrentMapTool = mtSelectPoint;
    MainStandIn main;
    TFormMainMap w(&main);
    AddMemoryLayer(w, QStringLiteral("a"));
    TMapXLayer* b = AddMemoryLayer(w, QStringLiteral("b"));
    w.InitAfterOpen();

    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("a"), 0, false));
    EXPECT_EQ(w.FEditLayerName, QStringLiteral("a"));
    EXPECT_TRUE(w.FindRecord(QStringLiteral("a"))->Editable);
    EXPECT_EQ(main.Count(WM_MAP_EDIT_LAYER_CHANGED), 1);
    EXPECT_EQ(main.Count(WM_LAYER_TREE_REPAINT), 1);
    // Giving a layer the editable role also makes the creation service layer, which lands at the
    // top of the map.
    EXPECT_EQ(w.Map().Layers().Item(1).Name(), ObjProcessCreateLayerName);

    // The already editable layer: False and not a message.
    main.Log.clear();
    EXPECT_FALSE(w.SetEditableLayer(QStringLiteral("a"), 0, false));
    EXPECT_TRUE(main.Log.isEmpty());

    // Another layer takes the role; only one is editable.
    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("B"), 0, false));
    EXPECT_EQ(w.FEditLayerName, QStringLiteral("b"));
    EXPECT_FALSE(w.FindRecord(QStringLiteral("a"))->Editable);
    EXPECT_TRUE(b->Editable);

    // Mode 1 on the visible editable layer changes nothing.
    main.Log.clear();
    EXPECT_FALSE(w.SetEditableLayer(QStringLiteral("b"), 1, true));
    EXPECT_TRUE(main.Log.isEmpty());

    // Mode 2 without Force drops the role.
    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("b"), 2, false));
    EXPECT_EQ(w.FEditLayerName, NoLayer);
    EXPECT_FALSE(b->Editable);

    // "(выделенный)" without a selection names no layer: none editable.
    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("b"), 2, true));
    EXPECT_TRUE(w.SetEditableLayer(QStringLiteral("(выделенный)"), 0, false));
    EXPECT_EQ(w.FEditLayerName, NoLayer);
    EXPECT_FALSE(b->Editable);

    // A name that no record bears clears the role.
    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("b"), 0, false));
    // True here means that the role changed, not that the named layer was found: the name is
    // unknown, yet "b" loses the role.
    EXPECT_TRUE(w.SetEditableLayer(QStringLiteral("нет такого"), 0, false));
    EXPECT_EQ(w.FEditLayerName, NoLayer);
    EXPECT_FALSE(b->Editable);
}

TEST(MainMapWindow, HidingTheEditableLayerFallsBackToTheSelectTool)
{
    CacheScope cache;
    ToolScope tool;
    MainStandIn main;
    TFormMainMap w(&main);
    TMapXLayer* a = AddMemoryLayer(w, QStringLiteral("a"));
    w.InitAfterOpen();
    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("a"), 0, false));
    // The drawing tool is chosen after the role is given and before the layer is hidden, so the
    // window has a reason to ask for another tool.
    CurrentMapTool = mtPolygon;
    main.Log.clear();
    a->Layer->SetVisible(false);
    // By the end of this call the hidden layer has lost the role, both in the window's name field
    // and in the record's flag.
    w.LayersChanged();
    EXPECT_EQ(w.FEditLayerName, NoLayer);
    EXPECT_FALSE(a->Editable);
    const QList<Received> tools = main.Of(WM_MAIN_SET_TOOL);
    // The size is asserted, not merely expected, because tools[0] below would be out of range on
    // an empty list.
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools[0].LParam, 1007);
    EXPECT_EQ(tools[0].WParam, MessageParam(&w));

    // With a select tool no tool change is asked for.
    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("a"), 2, true) == false); // hidden: cannot edit
    a->Layer->SetVisible(true);
    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("a"), 0, false));
    CurrentMapTool = mtSelectPoint;
    main.Log.clear();
    a->Layer->SetVisible(false);
    w.LayersChanged();
    EXPECT_EQ(main.Count(WM_MAIN_SET_TOOL), 0);
    // The loss of the role is still announced once, even though no tool change is asked for.
    EXPECT_EQ(main.Count(WM_MAP_EDIT_LAYER_CHANGED), 1);
}

TEST(MainMapWindow, PopupRulesWithoutSelection)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    AddMemoryLayer(w, QStringLiteral("a"));
    w.InitAfterOpen();
    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("a"), 0, false));
    // The menu handler is called directly, without showing a menu; it sets the visibility and
    // enabled state of the actions that are checked next.
    w.PopupMenuMapPopup();
    EXPECT_FALSE(w.Action(QStringLiteral("ACT_NOSEL"))->isVisible());
    EXPECT_FALSE(w.Action(QStringLiteral("ACT_GOTOFRAME"))->isVisible());
    EXPECT_FALSE(w.Action(QStringLiteral("ACT_COPY"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("ACT_OBJ_GEO"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("ACT_OBJ_DB"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("ACT_PASTE"))->isEnabled()); // empty clipboard
    EXPECT_FALSE(w.Action(QStringLiteral("ACT_OBJ_CAD"))->isVisible());

    // With a selection on the editable layer copy and delete are offered.
    engine::Layer& layer = *w.FindRecord(QStringLiteral("a"))->Layer;
    // Features are numbered from 1, so this selects the first one.
    layer.Selection().Add(layer.AllFeatures().Item(1));
    main.Log.clear(); // the view's own selection event has told the main window already
    w.UpdateSelectionInfo(false);
    EXPECT_EQ(w.FSelectionLayerName, QStringLiteral("a"));
    EXPECT_EQ(w.FSelCount, 1);
    EXPECT_EQ(main.Count(WM_MAP_SELECTION_CHANGED), 1);
    w.PopupMenuMapPopup();
    EXPECT_TRUE(w.Action(QStringLiteral("ACT_NOSEL"))->isVisible());
    EXPECT_TRUE(w.Action(QStringLiteral("ACT_COPY"))->isEnabled());
    EXPECT_TRUE(w.Action(QStringLiteral("ACT_DELETE"))->isEnabled());

    // "Очистить выделение" clears it inside a bracket and tells the main window.
    w.ACT_NOSELExecute();
    EXPECT_EQ(w.FSelectionLayerName, NoLayer);
    EXPECT_EQ(layer.Selection().Count(), 0);
    // The log was not cleared in between, so the count runs on: one message from
    // UpdateSelectionInfo, one from clearing the selection.
    EXPECT_EQ(main.Count(WM_MAP_SELECTION_CHANGED), 2);
    EXPECT_TRUE(main.WatchRunning);
}

TEST(MainMapWindow, ClosingCadastreTakesTheCatalogueAndWorkSetAndTheFolder)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    // This layer carries no flag and is not named in the closing call. It stays behind as the data
    // layer that keeps the window open.
    AddMemoryLayer(w, QStringLiteral("other"));
    AddMemoryLayer(w, QStringLiteral("dilanka_cdb"))->IsCatalogue = true;
    AddMemoryLayer(w, QStringLiteral("dilanka"))->IsWorkSet = true;
    AddMemoryLayer(w, QStringLiteral("cadastre"))->IsCatalogue = true;
    w.InitAfterOpen();
    w.FPrintPlots << QStringLiteral("1");
    // With a file inside, the folder can only disappear if its contents are removed too.
    ASSERT_TRUE(testsupport::writeBytes(w.FTempDir + QStringLiteral("/dilanka.tab"), "x"));

    // Only one name is given, in other letter case, yet three layers go: "cadastre" itself and the
    // two flagged layers "dilanka_cdb" and "dilanka".
    w.CloseLayers({QStringLiteral("Cadastre")}, true);
    EXPECT_EQ(LayerOrder(w.Map()), (QStringList{CosmeticLayerName, QStringLiteral("other")}));
    EXPECT_FALSE(QFileInfo::exists(w.FTempDir));
    EXPECT_TRUE(w.FPrintPlots.isEmpty());
    EXPECT_EQ(main.Count(WM_MAP_LAYERS_CHANGED), 0); // silent
    EXPECT_TRUE(main.WatchRunning);
}

TEST(MainMapWindow, CreationLayerTakesTheEditableLayersBounds)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    AddMemoryLayer(w, QStringLiteral("a")); // 0..1000 metres
    w.InitAfterOpen();
    // The window's own bounds are made much narrower than those of "a". A creation layer built on
    // the window's system would end at 5, one built on the editable layer's at 1000, so the two
    // cases can be told apart.
    w.Map().SetNumericCoordSys(
        engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-5, -5, 5, 5)));
    ASSERT_TRUE(w.SetEditableLayer(QStringLiteral("a"), 0, false));
    engine::Layer* create = w.Map().Layers().Find(ObjProcessCreateLayerName);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->CoordSys().Bounds().XMax, 1000);
    // The window's own numeric system is put back.
    EXPECT_EQ(w.Map().NumericCoordSys().Bounds().XMax, 5);
}

TEST(MainMapWindow, SmallLongOperationShowsNothing)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    // The main window is disabled only for an operation of enough steps: 50 leaves it enabled, 200
    // disables it until EndLongOperation.
    w.BeginLongOperation(50, true);
    EXPECT_TRUE(main.isEnabled());
    // Sixty steps are taken although 50 were announced: going past the total must not make
    // StepLongOperation report a stop.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(w.StepLongOperation());
    w.EndLongOperation();
    w.BeginLongOperation(200, true);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(w.StepLongOperation());
    w.EndLongOperation();
    EXPECT_TRUE(main.isEnabled());
}

TEST(MainMapWindow, ToolBroadcastReachesTheView)
{
    CacheScope cache;
    ToolScope tool;
    MainStandIn main;
    TFormMainMap w(&main);
    CurrentMapTool = mtPan;
    // Setting the global tool is followed by this message, after which the view has the new tool.
    // The result 1 shows that the window handled it; the same message sent to a null window gives
    // 0.
    EXPECT_EQ(SendWindowMessage(&w, WM_CHILD_TOOL_CHANGED, 0, 0), 1);
    EXPECT_EQ(w.Map1->CurrentTool(), mtPan);
    EXPECT_EQ(SendWindowMessage(nullptr, WM_CHILD_TOOL_CHANGED, 0, 0), 0);
}
